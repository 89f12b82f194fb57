/*
 * Builds the state dump as JSON text in one growing string. Members go through Key, which places
 * commas by a single flag: opening a level sets it, and a member or a closing bracket clears it.
 * DumpState runs the sections in a fixed order and WriteDump saves the text. Nothing checks the
 * nesting, so callers must pair each begin with its end.
 */
#include "dump.h"

#include <math.h>
#include <stdio.h>

#include "pngio.h"

JsonWriter::JsonWriter() : out_("{") {}

void JsonWriter::Key(const char* name) {
  if (!first_) out_ += ",";
  first_ = false;
  out_ += "\n";
  if (name) {
    out_ += "\"";
    out_ += name;
    out_ += "\": ";
  }
}

void JsonWriter::Int(const char* name, long long v) {
  Key(name);
  out_ += std::to_string(v);
}

void JsonWriter::Float(const char* name, double v) {
  Key(name);
  // JSON has no spelling for NaN or infinity, so null stands in for them.
  if (!isfinite(v)) {
    out_ += "null";
    return;
  }
  char buf[64];
  snprintf(buf, sizeof buf, "%.9g", v);
  out_ += buf;
}

void JsonWriter::Str(const char* name, const char* v) {
  Key(name);
  out_ += "\"";
  for (const char* p = v ? v : ""; *p; p++) {
    unsigned char c = (unsigned char)*p;
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += (char)c;
    } else if (c < 32) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", c);
      out_ += buf;
    } else {
      out_ += (char)c;
    }
  }
  out_ += "\"";
}

void JsonWriter::BeginObject(const char* name) {
  Key(name);
  out_ += "{";
  first_ = true;
}

void JsonWriter::EndObject() {
  out_ += "}";
  // The closed object was itself a member of the level around it, so the next Key there needs a
  // comma.
  first_ = false;
}

void JsonWriter::BeginArray(const char* name) {
  Key(name);
  out_ += "[";
  first_ = true;
}

void JsonWriter::EndArray() {
  out_ += "]";
  first_ = false;
}

void JsonWriter::IntArray(const char* name, const int* v, int n) {
  BeginArray(name);
  for (int i = 0; i < n; i++) Int(nullptr, v[i]);
  EndArray();
}

std::string JsonWriter::Finish() { return out_ + "\n}\n"; }

std::string DumpState() {
  JsonWriter j;
  DumpShell(j);
  DumpPlayer(j);
  DumpEntities(j);
  return j.Finish();
}

int WriteDump(const char* path) {
  FILE* f = fopen(path, "w");
  if (!f) {
    fprintf(stderr, "cannot write dump %s\n", path);
    return 1;
  }
  std::string s = DumpState();
  bool written = fwrite(s.data(), 1, s.size(), f) == s.size();
  return CloseWrittenFile(f, path, !written) ? 0 : 1;
}
