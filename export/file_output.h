// What an export writes, collected in memory and handed to the file in
// large pieces; a failed write is remembered, so the writer can go on and
// read one answer at the end.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace exporter {

struct FileOutput {
  std::FILE* file;
  std::string buffer;
  bool failed = false;

  void flush() {
    if (!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size())
      failed = true;
    buffer.clear();
  }
  void put(std::string_view text) {
    buffer += text;
    if (buffer.size() >= (1u << 16)) flush();
  }
  // Hands the rest to the file and flushes it: true when all of it got there.
  bool finish() {
    flush();
    if (std::fflush(file) != 0 || std::ferror(file)) failed = true;
    return !failed;
  }
};

}  // namespace exporter
