// The pitch of every melodic instrument of a module: libxmp plays the instrument alone
// (on a sound-effect channel, the song's own channels muted) at the notes the song gives
// it, and the rendered sound is measured against the nearest note of equal temperament
// (A = 440 Hz). The writers transpose notes per sample, so the file's note numbers are
// not the notes heard; an instrument in tune sounds on the tempered grid at every note.
#include <math.h>
#include <stdio.h>
#include <strings.h>
#include <unistd.h>
#include <xmp.h>

#include <algorithm>
#include <map>

#include "soundcheck.h"

namespace {

const int RENDER_RATE = 22050;

// Renders `seconds` of instrument `ins` (0-based) at libxmp note `note` on a free
// channel of a loaded module whose own channels are muted.
std::vector<float> PlayAlone(xmp_context ctx, int ins, int note, double seconds) {
  xmp_smix_play_instrument(ctx, ins, note, 64, 0);
  std::vector<float> pcm;
  xmp_frame_info fi;
  while (pcm.size() < seconds * RENDER_RATE && xmp_play_frame(ctx) == 0) {
    xmp_get_frame_info(ctx, &fi);
    const int16_t* s = (const int16_t*)fi.buffer;
    for (int i = 0; i < fi.buffer_size / 2; i++) pcm.push_back(s[i] / 32768.0f);
  }
  return pcm;
}

bool StartAlone(xmp_context ctx, const std::string& path) {
  if (xmp_load_module(ctx, (char*)path.c_str()) != 0) return false;
  xmp_start_smix(ctx, 1, 0);
  if (xmp_start_player(ctx, RENDER_RATE, XMP_FORMAT_MONO) != 0) {
    xmp_release_module(ctx);
    return false;
  }
  xmp_module_info mi;
  xmp_get_module_info(ctx, &mi);
  for (int ch = 0; ch < mi.mod->chn; ch++) xmp_channel_mute(ctx, ch, 1);
  return true;
}

void StopAlone(xmp_context ctx) {
  xmp_end_player(ctx);
  xmp_end_smix(ctx);
  xmp_release_module(ctx);
}

}  // namespace

bool IsMelodicName(const std::string& name, bool* struck) {
  static const char* const sustained[] = {
    "warm pad", "glass pad", "choir", "dark pad", "strings", "organ", "sub bass", "pluck bass",
    "grit bass", "flute", "square lead", "brass", "saw lead", "hollow drone", "wind", "pluck", "keys"};
  static const char* const struck_names[] = {"bell", "marimba", "music box", "glockenspiel"};
  for (const char* n : sustained)
    if (name == n) {
      *struck = false;
      return true;
    }
  for (const char* n : struck_names)
    if (name == n) {
      *struck = true;
      return true;
    }
  return false;
}

bool ModulePitches(const std::string& path, std::vector<PitchReading>* out) {
  xmp_context ctx = xmp_create_context();
  if (!StartAlone(ctx, path)) {
    xmp_free_context(ctx);
    return false;
  }
  xmp_module_info mi;
  xmp_get_module_info(ctx, &mi);
  const xmp_module* m = mi.mod;
  // How often the song plays each instrument at each note.
  std::map<int, std::map<int, int>> uses;
  for (int pos = 0; pos < m->len; pos++) {
    if (m->xxo[pos] >= m->pat) continue;  // an order marker, not a pattern
    const xmp_pattern* p = m->xxp[m->xxo[pos]];
    for (int ch = 0; ch < m->chn; ch++) {
      if (p->index[ch] >= m->trk) continue;
      const xmp_track* t = m->xxt[p->index[ch]];
      for (int row = 0; row < t->rows; row++) {
        const xmp_event& e = t->event[row];
        if (e.note > 0 && e.note <= 0x80 && e.ins > 0) uses[e.ins - 1][e.note]++;
      }
    }
  }
  for (const auto& u : uses) {
    int ins = u.first;
    if (ins >= m->ins) continue;
    std::string name = m->xxi[ins].name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    bool struck = false;
    if (!IsMelodicName(name, &struck)) continue;
    int lowest = u.second.begin()->first, highest = u.second.rbegin()->first, common = lowest;
    for (const auto& n : u.second)
      if (n.second > u.second.at(common)) common = n.first;
    std::vector<int> notes = {lowest, common, highest};
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    for (int event_note : notes) {
      PitchReading r;
      r.instrument = name;
      r.struck = struck;
      bool sustained = !struck && name != "pluck" && name != "keys";
      double skip = sustained ? 0.3 : 0.03;
      std::vector<float> pcm = PlayAlone(ctx, ins, event_note - 1, sustained ? 1.0 : 0.5);
      if (pcm.size() > skip * RENDER_RATE) pcm.erase(pcm.begin(), pcm.begin() + (size_t)(skip * RENDER_RATE));
      // A bar or a bell sounds its note as its strongest, lowest partial.
      r.measured_hz = struck ? PeakFrequency(pcm, RENDER_RATE, 40, 5000, nullptr)
                             : Fundamental(pcm, RENDER_RATE, 30, 2500);
      if (r.measured_hz > 0) {
        double m = 69 + 12 * log2(r.measured_hz / 440.0);
        r.midi = (int)lround(m);
        r.expected_hz = MidiHz(r.midi);
        r.cents = Cents(r.measured_hz, r.expected_hz);
      }
      out->push_back(r);
    }
  }
  StopAlone(ctx);
  xmp_free_context(ctx);
  return true;
}

double ModuleSeconds(const std::string& path) {
  xmp_context ctx = xmp_create_context();
  double s = 0;
  if (xmp_load_module(ctx, (char*)path.c_str()) == 0) {
    if (xmp_start_player(ctx, 8000, XMP_FORMAT_MONO) == 0) {
      xmp_frame_info fi;
      xmp_get_frame_info(ctx, &fi);
      s = fi.total_time / 1000.0;
      xmp_end_player(ctx);
    }
    xmp_release_module(ctx);
  }
  xmp_free_context(ctx);
  return s;
}

double DrumHitsPerSecond(const std::string& path) {
  double seconds = ModuleSeconds(path);
  xmp_context ctx = xmp_create_context();
  long hits = 0;
  if (seconds > 0 && xmp_load_module(ctx, (char*)path.c_str()) == 0) {
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    const xmp_module* m = mi.mod;
    for (int pos = 0; pos < m->len; pos++) {
      if (m->xxo[pos] >= m->pat) continue;
      const xmp_pattern* p = m->xxp[m->xxo[pos]];
      for (int ch = 0; ch < m->chn; ch++) {
        if (p->index[ch] >= m->trk) continue;
        const xmp_track* t = m->xxt[p->index[ch]];
        for (int row = 0; row < t->rows && row < p->rows; row++) {
          const xmp_event& e = t->event[row];
          bool struck;
          if (e.note > 0 && e.note <= 0x80 && e.ins > 0 && e.ins <= m->ins &&
              !IsMelodicName(m->xxi[e.ins - 1].name, &struck))
            hits++;
        }
      }
    }
    xmp_release_module(ctx);
  }
  xmp_free_context(ctx);
  return seconds > 0 ? hits / seconds : 0;
}
