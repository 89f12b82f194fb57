// The game's own mix, rendered faster than real time: SDL_mixer on SDL's disk-writer
// driver (no delay), the game's PlaySound, and the mixer's output caught after mixing.
// Effects start from the mixer's thread at the buffer their time falls in, so a render
// is the same on every run whatever the machine's speed.
#include <SDL.h>
#include <SDL_mixer.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "assets.h"
#include "audio.h"
#include "input.h"
#include "soundcheck.h"

namespace {

const int MIX_RATE = 22050;

struct MixState {
  const std::vector<MixEvent>* events = nullptr;
  size_t next_event = 0;
  long frames = 0, wanted = 0;  // stereo frames caught, and how many are wanted
  long next_update = 0;         // where the next 33 ms frame of the game begins
  int master = 128;
  MusicPlay how = MUSIC_ONCE;
  int music_playing = 0;
  MixRender* out = nullptr;
  volatile int done = 0;
};
MixState state;

void CatchMix(void*, Uint8* stream, int len) {
  MixState& st = state;
  if (st.done) return;
  const Sint16* s = (const Sint16*)stream;
  int n = len / 4;
  for (int i = 0; i < n && st.frames < st.wanted; i++, st.frames++) {
    st.out->left.push_back(s[2 * i] / 32768.0f);
    st.out->right.push_back(s[2 * i + 1] / 32768.0f);
    st.out->clipped += (s[2 * i] >= 32767 || s[2 * i] <= -32768) + (s[2 * i + 1] >= 32767 || s[2 * i + 1] <= -32768);
  }
  if (st.frames >= st.wanted) {
    st.done = 1;
    return;
  }
  for (int c = 8; c < 16; c++) st.out->busy_channels += Mix_Playing(c) != 0;
  const int playing = Mix_PlayingMusic();
  if (st.music_playing && !playing) st.out->ends.push_back(st.frames);
  st.music_playing = playing;
  st.out->buffers++;
  // What the game does between this buffer and the next: its frames' UpdateAudio (every
  // channel back to the master volume), the frame's look at whether the music has ended,
  // and the effects that fall in.
  while (st.next_update <= st.frames) {
    SetMasterVolume(st.master);
    if (st.how == MUSIC_GAME_LOOP) {
      KeepMusicLooping();
      if (!st.music_playing && Mix_PlayingMusic()) st.out->restarts.push_back(st.frames);
      st.music_playing = Mix_PlayingMusic();
    }
    st.next_update += MIX_RATE * 33 / 1000;
  }
  while (st.next_event < st.events->size() &&
         (*st.events)[st.next_event].at * MIX_RATE <= st.frames) {
    const MixEvent& e = (*st.events)[st.next_event++];
    int before = 0;
    for (int c = 8; c < 16; c++) before += Mix_Playing(c) != 0;
    PlaySound(e.path.c_str(), e.volume, e.distance);
    int after = 0;
    for (int c = 8; c < 16; c++) after += Mix_Playing(c) != 0;
    st.out->effects_played += after > before;
  }
}

}  // namespace

bool RenderGameMix(const std::string& music_path, const std::vector<MixEvent>& events,
                   double seconds, int master_volume, MixRender* out, MusicPlay how,
                   int start_order) {
  *out = MixRender();
  if (Mix_QuerySpec(nullptr, nullptr, nullptr)) return false;  // the game's own mixer is open
  int keep_master = MusicVolume();  // the closed mixer's volume, given back at the end
  // The disk writer runs the mixer as fast as it can and throws the sound away.
  const char* keep_driver = getenv("SDL_AUDIODRIVER");
  std::string saved = keep_driver ? keep_driver : "";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  OpenAudio();
  bool opened = Mix_QuerySpec(nullptr, nullptr, nullptr) == 1;
  if (keep_driver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  if (!opened) return false;
  SDL_PauseAudio(1);
  int keep_volume = volume, keep_offset = volume_offset;
  volume = master_volume;
  volume_offset = 128 - master_volume;
  SetMasterVolume(master_volume);
  Mix_Music* music = nullptr;
  if (how == MUSIC_GAME_LOOP) {
    // The game's own track start: loaded and played by the mixer module.
    int track = TRACK_NONE;
    for (int t = 0; t < MUSIC_TRACKS; t++)
      if (music_path == music_tracks[t]) track = t;
    current_track = TRACK_NONE;
    PlayTrack(track);
  } else if (!music_path.empty()) {
    music = Mix_LoadMUS(music_path.c_str());
    if (music) Mix_FadeInMusicPos(music, how == MUSIC_MIXER_LOOP ? -1 : 0, 0, start_order);
  }
  state = MixState();
  state.how = how;
  state.music_playing = Mix_PlayingMusic();
  state.events = &events;
  state.wanted = (long)(seconds * MIX_RATE);
  state.master = master_volume;
  state.out = out;
  out->left.reserve(state.wanted);
  out->right.reserve(state.wanted);
  Mix_SetPostMix(CatchMix, nullptr);
  SDL_PauseAudio(0);
  while (!state.done) SDL_Delay(1);
  SDL_PauseAudio(1);
  Mix_SetPostMix(nullptr, nullptr);
  if (music) {
    Mix_HaltMusic();
    Mix_FreeMusic(music);
  }
  CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  volume = keep_volume;
  volume_offset = keep_offset;
  SetMasterVolume(keep_master);
  if (out->buffers) out->busy_channels /= out->buffers;
  return true;
}

namespace {

// xorshift32, as the generator's own random source.
struct Draw {
  uint32_t s;
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
  int Below(int n) { return (int)(Next() % (uint32_t)n); }
};

void Add(std::vector<MixEvent>& ev, double at, const std::string& path, int volume, int distance) {
  ev.push_back({at, path, volume, distance});
}

}  // namespace

std::vector<MixEvent> BusyFight(double seconds, uint32_t seed) {
  Draw d = {seed ? seed : 1u};
  std::vector<MixEvent> ev;
  // Volleys: one sound at a time, the next when the last one's gap has passed; the deeper
  // kinds, at their volumes and gaps (ms).
  static const int volley_volume[10] = {48, 112, 110, 110, 110, 80, 110, 110, 110, 110};
  static const int volley_gap[10] = {200, 500, 1000, 500, 900, 60, 1000, 600, 700, 242};
  for (double t = 0.1; t < seconds;) {
    int k = 3 + d.Below(7);
    char path[32];
    snprintf(path, sizeof path, "dat/a/mons%dshot.wav", k);
    Add(ev, t, path, volley_volume[k], 60 + d.Below(300));
    t += volley_gap[k] / 1000.0 + d.Unit() * 0.15;
  }
  // Shots thrown back by the shield: the game plays at most one every 150 ms.
  for (double t = 0.05; t < seconds; t += 0.15 + d.Unit() * 0.1) Add(ev, t, DAT_A_SHIELDHIT, 50, 0);
  // The circuit released every one and a half to two and a half seconds, the monsters
  // it strikes (one blow sound every 100 ms at most), the hearts they leave; the player
  // hurt every few seconds.
  for (double t = 1.0; t < seconds; t += 1.5 + d.Unit()) {
    Add(ev, t, DAT_A_CIRCUITRELEASE, 100, 0);
    for (int i = 1; i <= 6; i++) Add(ev, t + 0.11 * i, DAT_A_ENEMYHIT, 128, 40 + d.Below(200));
    if (d.Below(2)) Add(ev, t + 0.5, d.Below(2) ? DAT_A_CRYSTAL : DAT_A_TONE, 64, 0);
  }
  for (double t = 2.5; t < seconds; t += 3.0 + d.Unit() * 2) Add(ev, t, DAT_A_PLAYERHURT, 128, 0);
  std::stable_sort(ev.begin(), ev.end(), [](const MixEvent& a, const MixEvent& b) { return a.at < b.at; });
  return ev;
}

std::vector<MixEvent> LoudestBarrage(const std::string& dat_a, double seconds, double every) {
  // Every effect the game plays, ranked by its peak.
  static const char* const names[] = {
    "crystal", "crystal2", "tone", "enemyhit", "playerhurt", "shieldhit", "mons0shot",
    "mons1shot", "mons2shot", "mons3shot", "mons4shot", "mons5shot", "mons6shot",
    "mons7shot", "mons8shot", "mons9shot", "circuitrelease"};
  std::vector<std::pair<double, std::string>> ranked;
  for (const char* n : names) {
    Wav w;
    if (ReadWav(dat_a + "/" + n + ".wav", &w)) ranked.push_back({PeakDb(w.s), n});
  }
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (ranked.size() > 8) ranked.resize(8);
  std::vector<MixEvent> ev;
  for (double t = 0.05; t < seconds; t += every)
    for (const auto& r : ranked) ev.push_back({t, "dat/a/" + r.second + ".wav", 128, 0});
  return ev;
}

// The longest run of silence (every sample zero) in frames [from, to) of a render.
static long SilentRun(const MixRender& r, long from, long to) {
  long longest = 0, run = 0;
  for (long i = std::max(0L, from); i < to && i < (long)r.left.size(); i++) {
    run = r.left[i] == 0 && r.right[i] == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

bool MusicLoopSeam(const std::string& path, MusicPlay how, LoopSeamReading* out) {
  *out = LoopSeamReading();
  const double pass = ModuleSeconds(path);
  // The game's loop shows where the first pass ends, the same in both.
  MixRender game, mixer;
  if (pass < 4 || !RenderGameMix(path, {}, pass + 2.6, 128, &game, MUSIC_GAME_LOOP)) return false;
  if (game.ends.empty() || game.restarts.empty() || game.restarts[0] < game.ends[0]) return false;
  if (how == MUSIC_MIXER_LOOP && !RenderGameMix(path, {}, pass + 2.6, 128, &mixer, how)) return false;
  const MixRender& r = how == MUSIC_MIXER_LOOP ? mixer : game;
  const long seam = how == MUSIC_MIXER_LOOP ? game.ends[0] : game.restarts[0];
  const double at = (double)seam / MIX_RATE;
  if (at < 2 || (size_t)((at + 2) * MIX_RATE) > r.left.size()) return false;
  auto level = [&](double from, double to) {
    size_t a = (size_t)(from * MIX_RATE), b = (size_t)(to * MIX_RATE);
    std::vector<float> both(r.left.begin() + a, r.left.begin() + b);
    both.insert(both.end(), r.right.begin() + a, r.right.begin() + b);
    return RmsDb(both);
  };
  out->before_db = level(at - 2, at);
  out->after_db = level(at, at + 2);
  const long half = MIX_RATE / 2;
  out->silent_ms = 1000.0 * SilentRun(r, seam - half, seam + half) / MIX_RATE;
  out->late_ms = how == MUSIC_MIXER_LOOP ? 0 : 1000.0 * (game.restarts[0] - game.ends[0]) / MIX_RATE;
  out->at_seconds = at;
  out->restart_order = how == MUSIC_GAME_LOOP ? ModuleFileRestartOrder(path.c_str()) : 0;
  return true;
}

bool MusicLoopLevels(const std::string& path, double* before_db, double* after_db) {
  LoopSeamReading s;
  if (!MusicLoopSeam(path, MUSIC_GAME_LOOP, &s)) return false;
  *before_db = s.before_db;
  *after_db = s.after_db;
  return true;
}
