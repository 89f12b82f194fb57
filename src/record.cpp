// The save file's primitives, shared by every module's record: scrambled bytes and
// five-byte integers, and the streams under them (a new gzip file for writing, the
// checked contents of a save for reading).
#include "record.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif
#include <zlib.h>

int save_counter;

// ---------------------------------------------------------------- streams

// Writing: a gzip file, fed through a small buffer.
static gzFile out_file;
static int out_failed;
static unsigned char out_buf[1 << 16];
static size_t out_used;

// Reading: the decompressed contents of a checked save.
static unsigned char* in_bytes;
static size_t in_size;
static size_t in_pos;

static void FlushOut() {
  if (!out_file || out_used == 0) return;
  if (gzwrite(out_file, out_buf, (unsigned)out_used) != (int)out_used) out_failed = 1;
  out_used = 0;
}

int BeginSaveStream(const char* path) {
  if (out_file) {
    // Only one stream at a time: an unfinished one is abandoned.
    gzclose(out_file);
    out_file = nullptr;
  }
  save_counter = 0;
  out_used = 0;
  out_failed = 0;
  // Always a new file: whatever is left under the name from an earlier attempt (a
  // link to the save itself, say) is taken away, never written through.
  if (unlink(path) != 0 && errno != ENOENT) return 0;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  out_file = gzdopen(fd, "wb9");
  if (!out_file) {
    close(fd);
    return 0;
  }
  return 1;
}

int EndSaveStream() {
  if (!out_file) return 0;
  FlushOut();
  int ok = !out_failed;
  // Closing finishes the compressed stream and writes its trailer.
  if (gzclose(out_file) != Z_OK) ok = 0;
  out_file = nullptr;
  return ok;
}

int BeginLoadStream(const unsigned char* bytes, size_t size) {
  CloseSaveFile();
  unsigned char* copy = (unsigned char*)malloc(size ? size : 1);
  if (!copy) return 0;
  if (size) memcpy(copy, bytes, size);
  in_bytes = copy;
  in_size = size;
  return 1;
}

void AdoptLoadStream(unsigned char* bytes, size_t size) {
  CloseSaveFile();
  in_bytes = bytes;
  in_size = size;
}

void AbandonSaveStream() {
  if (out_file) gzclose(out_file);
  out_file = nullptr;
  out_used = 0;
  out_failed = 0;
}

void CloseSaveFile() {
  free(in_bytes);
  in_bytes = nullptr;
  in_size = 0;
  in_pos = 0;
  save_counter = 0;
}

void WriteByte(int value) {
  int stored = (value ^ SaveKey((unsigned)save_counter)) & 255;
  save_counter++;
  if (!out_file) return;
  out_buf[out_used++] = (unsigned char)stored;
  if (out_used == sizeof out_buf) FlushOut();
}

// The part of a save's contents already read goes back to the system, a quarter
// megabyte at a time: the map is most of the file, and the world read after it needs
// the room. Only whole pages inside the block are released (they are never read
// again); the block itself is freed as usual.
static void ReleaseReadPart() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  const uintptr_t from = ((uintptr_t)in_bytes + page - 1) / page * page;
  const uintptr_t to = ((uintptr_t)in_bytes + in_pos) / page * page;
  if (page > 1 && to > from) madvise((void*)from, to - from, MADV_DONTNEED);
#endif
}

int ReadByte() {
  if (!in_bytes || in_pos >= in_size) return -1;
  int value = (in_bytes[in_pos++] ^ SaveKey((unsigned)save_counter)) & 255;
  save_counter++;
  if ((in_pos & 0x3ffff) == 0) ReleaseReadPart();
  return value;
}

// Five bytes: the magnitude from the lowest byte up, then 1 for a negative value. The
// magnitude is taken in unsigned arithmetic, so the most negative int survives too.
void WriteInt(int value) {
  unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
  for (int i = 0; i < 4; i++) WriteByte((int)((magnitude >> (8 * i)) & 255));
  WriteByte(value < 0 ? 1 : 0);
}

int ReadInt() {
  unsigned magnitude = 0;
  for (int i = 0; i < 4; i++) {
    int b = ReadByte();
    if (b < 0) return 0;
    magnitude |= (unsigned)b << (8 * i);
  }
  int sign = ReadByte();
  if (sign < 0) return 0;
  return (int)(sign ? 0u - magnitude : magnitude);
}
