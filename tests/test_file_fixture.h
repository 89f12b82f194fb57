// Whole files read back, plain or through gzip: for the tests and the fuzz targets
// (no test framework needed here).
#ifndef VANTOREL_TEST_FILE_FIXTURE_H
#define VANTOREL_TEST_FILE_FIXTURE_H

#include <stdio.h>
#include <zlib.h>

#include <string>

namespace file_test {

inline std::string ReadFile(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

// The decompressed contents of a gzip file.
inline std::string Gunzip(const std::string& path) {
  std::string s;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) s.append(buf, (size_t)n);
  gzclose(f);
  return s;
}

}  // namespace file_test

#endif
