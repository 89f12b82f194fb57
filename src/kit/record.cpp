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

#include "state.h"

RecordState record_state;

// Deflate's output, a block at a time.
struct RecordScratch {
  unsigned char block[1 << 16] = {};
};
static RecordScratch record_scratch;

// ---------------------------------------------------------------- streams

// Writing: compressed exactly as zlib's gzip file functions write it at level 9.
static int& out_fd = record_state.out_fd;
static int& out_failed = record_state.out_failed;
static unsigned char*& out_bytes = record_state.out_bytes;
static size_t& out_size = record_state.out_size;
static size_t& out_cap = record_state.out_cap;
static unsigned char*& in_bytes = record_state.in_bytes;
static size_t& in_size = record_state.in_size;
static size_t& in_pos = record_state.in_pos;
static size_t& out_file_size = record_state.out_file_size;
static unsigned long& out_file_crc = record_state.out_file_crc;

static int GrowOut(size_t need) {
  if (out_failed) return 0;
  size_t cap = out_cap ? out_cap : (size_t)1 << 20;
  while (cap - out_size < need) cap *= 2;
  unsigned char* grown = (unsigned char*)realloc(out_bytes, cap);
  if (!grown) {
    out_failed = 1;
    return 0;
  }
  out_bytes = grown;
  out_cap = cap;
  return 1;
}

static void DropOut() {
  if (out_fd >= 0) close(out_fd);
  out_fd = -1;
  free(out_bytes);
  out_bytes = nullptr;
  out_size = out_cap = 0;
  out_failed = 0;
}

int BeginSaveStream(const char* path) {
  DropOut();  // only one stream at a time: an unfinished one is abandoned
  save_counter = 0;
  out_file_size = 0;
  out_file_crc = 0;
  // Always a new file: whatever is left under the name from an earlier attempt (a
  // link to the save itself, say) is taken away, never written through.
  if (unlink(path) != 0 && errno != ENOENT) return 0;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  out_fd = fd;
  return 1;
}

int SaveStreamContent(const unsigned char** bytes, size_t* size) {
  if (out_fd < 0 || out_failed) return 0;
  *bytes = out_bytes;
  *size = out_size;
  return 1;
}

static int WriteAll(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    ssize_t done = write(fd, p, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return 0;
    out_file_crc = crc32(out_file_crc, p, (uInt)done);
    out_file_size += (size_t)done;
    p += done;
    n -= (size_t)done;
  }
  return 1;
}

// The content through deflate (gzip wrapper, level 9, zlib's default window and
// memory: the settings of gzopen's "wb9"), out to the file a block at a time.
static int CompressOut() {
  z_stream z = {};
  if (deflateInit2(&z, 9, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
  unsigned char (&block)[1 << 16] = record_scratch.block;
  z.next_in = out_bytes;
  int ok = 1, code = Z_OK;
  size_t left = out_size;
  while (ok && code != Z_STREAM_END) {
    uInt chunk = left > ((size_t)1 << 30) ? (uInt)1 << 30 : (uInt)left;
    z.avail_in = chunk;
    z.next_out = block;
    z.avail_out = sizeof block;
    code = deflate(&z, chunk == left ? Z_FINISH : Z_NO_FLUSH);
    left -= chunk - z.avail_in;
    if (code == Z_STREAM_ERROR) ok = 0;
    else ok = WriteAll(out_fd, block, sizeof block - z.avail_out);
  }
  deflateEnd(&z);
  return ok;
}

int EndSaveStream() {
  if (out_fd < 0) return 0;
  int ok = !out_failed && CompressOut();
  if (close(out_fd) != 0) ok = 0;
  out_fd = -1;
  DropOut();
  return ok;
}

void SaveStreamFile(size_t* size, unsigned long* crc) {
  *size = out_file_size;
  *crc = out_file_crc;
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

void AbandonSaveStream() { DropOut(); }

void CloseSaveFile() {
  free(in_bytes);
  in_bytes = nullptr;
  in_size = 0;
  in_pos = 0;
  save_counter = 0;
}

void ResetRecord() {
  DropOut();
  CloseSaveFile();
  ResetState(record_state);
}

void WriteByte(int value) {
  size_t at = (unsigned)save_counter++;
  if (out_fd < 0 || (out_size == out_cap && !GrowOut(1))) return;
  out_bytes[out_size++] = (unsigned char)((value ^ SaveKey(at)) & 255);
}

// The part of a save's contents already read goes back to the system, a quarter
// megabyte at a time: the map is most of the file, and the world read after it needs
// the room. Only whole pages inside the block are released (they are never read
// again); the block itself is freed as usual.
static void ReleaseReadPart(size_t upto) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  const uintptr_t from = ((uintptr_t)in_bytes + page - 1) / page * page;
  const uintptr_t to = ((uintptr_t)in_bytes + upto) / page * page;
  if (page > 1 && to > from) madvise((void*)from, to - from, MADV_DONTNEED);
#else
  (void)upto;
#endif
}

int ReadByte() {
  if (!in_bytes || in_pos >= in_size) return -1;
  int value = (in_bytes[in_pos++] ^ SaveKey((unsigned)save_counter)) & 255;
  save_counter++;
  if ((in_pos & 0x3ffff) == 0) ReleaseReadPart(in_pos);
  return value;
}

unsigned char* WriteRaw(size_t n) {
  save_counter += (int)n;
  if (out_fd < 0 || (out_cap - out_size < n && !GrowOut(n))) return nullptr;
  unsigned char* p = out_bytes + out_size;
  out_size += n;
  return p;
}

const unsigned char* ReadRaw(size_t n) {
  if (!in_bytes || in_size - in_pos < n) return nullptr;
  const unsigned char* p = in_bytes + in_pos;
  size_t before = in_pos;
  in_pos += n;
  save_counter += (int)n;
  // What was read before this block goes back to the system; the block stays for the
  // caller.
  if ((before >> 18) != (in_pos >> 18)) ReleaseReadPart(before);
  return p;
}

// The keys of positions 0..255, four to a word (in memory order, as the bytes lie).
typedef uint32_t __attribute__((may_alias)) AliasedWord;
static const struct KeyTable {
  alignas(4) unsigned char key[256];
  KeyTable() {
    for (int i = 0; i < 256; i++) key[i] = (unsigned char)SaveKey((size_t)i);
  }
} record_tables;

void Unscramble(const unsigned char* stored, size_t at, size_t n, unsigned char* out) {
  size_t i = 0;
  for (; i < n && ((at + i) & 3) != 0; i++) out[i] = stored[i] ^ record_tables.key[(at + i) & 255];
  if ((((uintptr_t)(stored + i)) & 3) == 0 && (((uintptr_t)(out + i)) & 3) == 0) {
    // From a position that is a multiple of 4 on, a word at a time, a lap of the table
    // (64 words) at most between wraps of the key.
    const AliasedWord* from = (const AliasedWord*)(stored + i);
    AliasedWord* to = (AliasedWord*)(out + i);
    size_t words = (n - i) / 4, k = ((at + i) & 255) / 4;
    i += words * 4;
    while (words > 0) {
      size_t run = 64 - k < words ? 64 - k : words;
      const AliasedWord* key = (const AliasedWord*)record_tables.key + k;
      for (size_t j = 0; j < run; j++) to[j] = from[j] ^ key[j];
      from += run;
      to += run;
      words -= run;
      k = 0;
    }
  }
  for (; i < n; i++) out[i] = stored[i] ^ record_tables.key[(at + i) & 255];
}

unsigned char* UnscrambledRow(const unsigned char* stored, size_t at, size_t n, std::vector<unsigned char>& buffer) {
  if (buffer.size() < n + 4) buffer.resize(n + 4);
  uintptr_t base = (uintptr_t)buffer.data();
  unsigned char* out = buffer.data() + ((((uintptr_t)stored & 3) - (base & 3)) & 3);
  Unscramble(stored, at, n, out);
  return out;
}

// Five bytes: the magnitude from the lowest byte up, then 1 for a negative value. The
// magnitude is taken in unsigned arithmetic, so the most negative int survives too.
void WriteInt(int value) {
  unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
  size_t at = (unsigned)save_counter;
  save_counter += SAVED_INT_BYTES;
  if (out_fd < 0 || (out_cap - out_size < SAVED_INT_BYTES && !GrowOut(SAVED_INT_BYTES))) return;
  unsigned char* p = out_bytes + out_size;
  for (int i = 0; i < 4; i++) p[i] = (unsigned char)(((magnitude >> (8 * i)) ^ SaveKey(at + (size_t)i)) & 255);
  p[4] = (unsigned char)(((value < 0 ? 1 : 0) ^ SaveKey(at + 4)) & 255);
  out_size += SAVED_INT_BYTES;
}

int ReadInt() {
  if (!in_bytes || in_size - in_pos < SAVED_INT_BYTES) {
    // Whatever is left is used up, as byte by byte.
    if (in_bytes) {
      save_counter += (int)(in_size - in_pos);
      in_pos = in_size;
    }
    return 0;
  }
  const unsigned char* p = in_bytes + in_pos;
  size_t at = (unsigned)save_counter;
  unsigned magnitude, sign;
  UnscrambleInt(p, at, &magnitude, &sign);
  in_pos += SAVED_INT_BYTES;
  save_counter += SAVED_INT_BYTES;
  if ((in_pos & 0x3ffff) < SAVED_INT_BYTES) ReleaseReadPart(in_pos);
  return (int)(sign ? 0u - magnitude : magnitude);
}
