// The save file's primitives, shared by every module's record of the save: scrambled
// bytes, five-byte integers and the streams under them. A leaf: it includes nothing of
// the game, so the world model and the entities can write their own records.
#ifndef VANTOREL_RECORD_H
#define VANTOREL_RECORD_H

#include <stddef.h>

#include <vector>

// The first content byte of every save, and the mask every stored byte is XORed with
// (together with the byte's position modulo 256).
#define SAVE_MARKER 0xA7
#define SAVE_MASK 0x5C
// A stored integer: its magnitude in four bytes from the lowest up, then 1 for a
// negative value.
#define SAVED_INT_BYTES 5

// A record's layout from its field table: an enum entry prefix##name for each saved
// field (whatever the table calls its ways of saving one), none for the others.
#define RECORD_SLOT_SAVED(prefix, name) prefix##name,
#define RECORD_SLOT_SELF(prefix, name) prefix##name,
#define RECORD_SLOT_AT_RESPAWN_X(prefix, name) prefix##name,
#define RECORD_SLOT_AT_RESPAWN_Y(prefix, name) prefix##name,
#define RECORD_SLOT_ROOM_KIND(prefix, name) prefix##name,
#define RECORD_SLOT_DOOR_LIST(prefix, name) prefix##name,
#define RECORD_SLOT_NOT_SAVED(prefix, name)

// The key a content byte at this position is stored with.
inline int SaveKey(size_t position) { return (int)(position & 255) ^ SAVE_MASK; }

// The magnitude and sign of the stored integer whose first byte p is at position at.
inline void UnscrambleInt(const unsigned char* p, size_t at, unsigned* magnitude, unsigned* sign) {
  unsigned a = (unsigned)(at & 255);
  if (a <= 251) {
    // The five keys without a wrap: those of a .. a + 3 as one word.
    const unsigned key = (a * 0x01010101u + 0x03020100u) ^ (SAVE_MASK * 0x01010101u);
    *magnitude = (p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24) ^ key;
    *sign = (p[4] ^ (a + 4) ^ SAVE_MASK) & 255;
  } else {
    unsigned m = 0;
    for (int i = 0; i < 4; i++) m |= (unsigned)((p[i] ^ SaveKey(at + (size_t)i)) & 255) << (8 * i);
    *magnitude = m;
    *sign = (unsigned)((p[4] ^ SaveKey(at + 4)) & 255);
  }
}

// The module's state: the one open stream.
struct RecordState {
  // Content bytes written or read so far in the open stream.
  int save_counter = 0;
  // Writing: the whole content is kept in memory (the save module checks it there
  // before any of it may replace a save), then compressed into the file in one pass.
  int out_fd = -1;
  int out_failed = 0;
  unsigned char* out_bytes = nullptr;
  size_t out_size = 0, out_cap = 0;
  // Reading: the decompressed contents of a checked save.
  unsigned char* in_bytes = nullptr;
  size_t in_size = 0;
  size_t in_pos = 0;
  // What went into the file: its length and the CRC-32 of its (compressed) bytes.
  size_t out_file_size = 0;
  unsigned long out_file_crc = 0;
};
extern RecordState record_state;
inline int& save_counter = record_state.save_counter;

// The primitives. With no stream open, writes are dropped and reads give -1 (bytes)
// or 0 (integers).
void WriteByte(int value);
int ReadByte();
void WriteInt(int value);
int ReadInt();
// n bytes at once, for a record of many: WriteRaw gives room for them in the stream, to be
// filled with stored bytes (each value XOR SaveKey of its position; the first is at the
// save_counter before the call), nullptr when nothing is kept (no stream, no memory);
// ReadRaw gives the n stored bytes there, nullptr (nothing read) when fewer are left.
// The counter moves on by n.
unsigned char* WriteRaw(size_t n);
const unsigned char* ReadRaw(size_t n);
// n stored bytes of content position at on, unscrambled into out. A word at a time when
// out and stored lie alike modulo 4 (UnscrambledRow gives such a place).
void Unscramble(const unsigned char* stored, size_t at, size_t n, unsigned char* out);
// A place for n unscrambled bytes of stored, lying alike modulo 4; the buffer is the
// caller's and grows as needed.
unsigned char* UnscrambledRow(const unsigned char* stored, size_t at, size_t n, std::vector<unsigned char>& buffer);

// The streams under the primitives. BeginSaveStream creates path as a new file (a file
// or link left under that name is removed, never written through) and returns 0 when it
// cannot; the content written is kept in memory (SaveStreamContent shows it, 0 when it
// did not fit) until EndSaveStream compresses it into the file as a gzip stream at level
// 9 and closes it, returning 1 only when every byte reached the file (SaveStreamFile then
// gives the file's length and the CRC-32 of its bytes); AbandonSaveStream drops an
// unfinished one. BeginLoadStream reads from a copy of bytes already decompressed (the
// contents of a save), AdoptLoadStream from the bytes themselves (malloc'd; freed when
// the stream ends); CloseSaveFile ends it.
int BeginSaveStream(const char* path);
int SaveStreamContent(const unsigned char** bytes, size_t* size);
int EndSaveStream();
void SaveStreamFile(size_t* size, unsigned long* crc);
void AbandonSaveStream();
int BeginLoadStream(const unsigned char* bytes, size_t size);
void AdoptLoadStream(unsigned char* bytes, size_t size);
void CloseSaveFile();
// Both streams closed and their memory freed, the state as at program start.
void ResetRecord();

#endif
