// Scenes of vantorel-profile that run the game's own code once (or once a seed, a frame,
// a track) between frame marks; each returns the program's exit status.
#ifndef VANTOREL_PROFILE_SCENES_H
#define VANTOREL_PROFILE_SCENES_H

// SaveGame on a game continued from the save at path, with no SaveFile.sav in the
// working directory, or (over) with a copy of that save there.
int ProfileSave(const char* path, int over);
// The whole Continue of the save at path (StartGame).
int ProfileContinue(const char* path);
// PrepareWorld for every seed first..last, one mark each.
int ProfileWorldgen(unsigned first, unsigned last);
// The ending (with or without the Agate Knife) and its credits, one mark a frame, for
// frames frames; print: each frame's checksums on the standard output.
int ProfileEnding(int knife, int frames, int print);
// Each track started while the one before plays: loaded ahead first (AHEAD: the start
// frames marked; SLICES: each slice of the loads marked) or on its frame (COLD).
enum TrackStartHow { TRACK_STARTS_AHEAD, TRACK_STARTS_SLICES, TRACK_STARTS_COLD };
int ProfileTrackStarts(TrackStartHow how);
// Each track loaded ahead while another plays against the same track loaded on its
// frame, mixed here with the mixer's thread paused: 1 when any sounds different
// (profile_sound.cpp; builds that load every track on their frame have nothing to check).
int ProfileTrackSound();
// Each track played for seconds seconds: one mark for every buffer the mixer's thread
// mixes (its whole work for the buffer); prints the buffer's bytes, rate and channels.
int ProfileMixer(int seconds);

#endif
