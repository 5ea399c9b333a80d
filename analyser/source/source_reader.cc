// Reading a source file for the scanner: the whole file in one buffer when
// it is small, else chunks that end after a line end (a chunk grows until
// a long line's end); lines handed out whole; a file that does not open, is
// empty or is not a regular file is a stop given back to the caller.
#include "source/source_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "fatal.h"
#include "source/line_stops.h"
#include "source/regular_files.h"
#include "source/source_facts.h"

namespace analyser {

namespace {

const char* const OPEN_FAILURE = "\nUnable to open input source file\n";

const char* const MEMORY_FAILURE = "\nUnable to allocate required memory\n";

// Gives back what the reader holds (its file and its chunk buffer), so that
// nothing is left behind the stop `status` that the caller is given.
Status closed_with(SourceReader& reader, Status status) {
  release_source(reader);
  return status;
}

// A chunk buffer of at least `size` bytes; false when memory cannot be had.
bool allocate_chunk(SourceReader& reader, int32_t size) {
  if (reader.chunk != nullptr && reader.buffer_size >= size) return true;
  delete[] reader.chunk;
  reader.buffer_size = 0;
  reader.chunk = new (std::nothrow) unsigned char[static_cast<size_t>(size)];
  if (reader.chunk == nullptr) return false;
  reader.buffer_size = size;
  return true;
}

// Reads exactly `count` bytes at `offset` into the chunk from `into` on; a
// short read ends the text there.
int32_t read_at(SourceReader& reader, int32_t offset, int32_t count, int32_t into = 0) {
  if (std::fseek(reader.handle, offset, SEEK_SET) != 0) return 0;
  size_t got = std::fread(reader.chunk + into, 1, static_cast<size_t>(count), reader.handle);
  return static_cast<int32_t>(got);
}

bool is_line_end(unsigned char c) { return c == '\r' || c == '\n'; }

// A larger chunk buffer that keeps the first `keep` bytes of the old one;
// false (the old one kept) when memory cannot be had.
bool grow_chunk(SourceReader& reader, int32_t size, int32_t keep) {
  unsigned char* grown = new (std::nothrow) unsigned char[static_cast<size_t>(size)];
  if (grown == nullptr) return false;
  std::memcpy(grown, reader.chunk, static_cast<size_t>(keep));
  delete[] reader.chunk;
  reader.chunk = grown;
  reader.buffer_size = size;
  return true;
}

// The number of the line that starts at byte `offset` of the file (1 for
// the first), its line ends counted as the reader takes them.
int64_t line_number_at(SourceReader& reader, int32_t offset) {
  int64_t line = 1;
  unsigned char block[65536];
  bool after_cr = false;
  if (std::fseek(reader.handle, 0, SEEK_SET) != 0) return 0;
  for (int32_t at = 0; at < offset;) {
    size_t want = static_cast<size_t>(std::min<int32_t>(offset - at, sizeof block));
    size_t got = std::fread(block, 1, want, reader.handle);
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i) {
      if (block[i] == '\n' && after_cr) {
        after_cr = false;
        continue;
      }
      after_cr = block[i] == '\r';
      if (block[i] == '\n' || block[i] == '\r') ++line;
    }
    at += static_cast<int32_t>(got);
  }
  return line;
}

// A line too long for the memory at hand: the stop names the file, the
// line and how far it was read.
Status long_line_status(SourceReader& reader, const char* file_name, int32_t start, int32_t read) {
  char reason[128];
  std::snprintf(reason, sizeof reason,
                "line %lld is longer than the memory allows (%ld bytes read)",
                static_cast<long long>(line_number_at(reader, start)), static_cast<long>(read));
  return closed_with(reader, file_stop_status(MEMORY_FAILURE, file_name, reason));
}

// The chunk's text ends here: the file is read to its end (or it shrank).
Status last_chunk(SourceReader& reader, int32_t length, bool& more) {
  reader.chunk_length = length;
  std::fclose(reader.handle);
  reader.handle = nullptr;
  more = false;
  return {};
}

}  // namespace

Status load_source_chunk(SourceReader& reader, const char* file_name, bool& more) {
  more = false;
  if (reader.file_size == 0) {
    reader.handle = fopen_regular(file_name);
    if (reader.handle == nullptr) return file_stop_status(OPEN_FAILURE, file_name, open_reason());
    struct stat st;
    if (fstat(fileno(reader.handle), &st) != 0) {
      const char* reason = std::strerror(errno);
      std::fclose(reader.handle);
      reader.handle = nullptr;
      return file_stop_status(OPEN_FAILURE, file_name, reason);
    }
    if (st.st_size == 0)
      return closed_with(reader, stop_status("\nInput source file is 0 length\n"));
    if (st.st_size > MAX_SOURCE_BYTES) {
      // Offsets into a source are 32-bit: a larger one is refused whole.
      char reason[96];
      std::snprintf(reason, sizeof reason, "%lld bytes, at most %ld (2 GiB less one byte)",
                    static_cast<long long>(st.st_size), static_cast<long>(MAX_SOURCE_BYTES));
      return closed_with(reader,
                         file_stop_status("\nInput source file too large\n", file_name, reason));
    }
    reader.file_size = static_cast<int32_t>(st.st_size);
    reader.facts = facts_of(st);
  }
  reader.position = 0;
  reader.work_copied = false;
  if (reader.file_size < WHOLE_FILE_LIMIT && !reader.chunk_loaded) {
    if (!allocate_chunk(reader, reader.file_size))
      return closed_with(reader, stop_status(MEMORY_FAILURE));
    reader.chunk_length = read_at(reader, 0, reader.file_size);
    reader.chunk_offset = 0;
    reader.chunk_loaded = true;
    std::fclose(reader.handle);
    reader.handle = nullptr;
    return {};
  }
  if (!allocate_chunk(reader, CHUNK_WINDOW))
    return closed_with(reader, stop_status(MEMORY_FAILURE));
  reader.chunk_loaded = true;
  int32_t rest = reader.file_size - reader.chunk_offset;
  if (rest <= CHUNK_WINDOW)
    return last_chunk(reader, read_at(reader, reader.chunk_offset, rest), more);
  int32_t window = read_at(reader, reader.chunk_offset, CHUNK_WINDOW);
  // The file shrank while being read: what was read is its last chunk.
  if (window < CHUNK_WINDOW) return last_chunk(reader, window, more);
  int32_t index = LINE_END_SEARCH_START;
  for (;;) {
    while (index < window && !is_line_end(reader.chunk[index])) ++index;
    if (index + 1 < window || (index < window && reader.chunk[index] == '\n')) break;
    // No line end (or a CR whose LF may follow) before the window's end:
    // a long line, and the window doubles until it holds the line's end.
    if (window == rest) return last_chunk(reader, window, more);
    int32_t grown = static_cast<int32_t>(std::min<int64_t>(rest, int64_t{window} * 2));
    if (!grow_chunk(reader, grown, window)) {
      int32_t start = index;  // where the long line begins in the chunk
      while (start > 0 && !is_line_end(reader.chunk[start - 1])) --start;
      return long_line_status(reader, file_name, reader.chunk_offset + start, window - start);
    }
    int32_t got = read_at(reader, reader.chunk_offset + window, grown - window, window);
    if (got < grown - window) return last_chunk(reader, window + got, more);
    window = grown;
  }
  if (reader.chunk[index] == '\r') ++index;
  if (index < window && reader.chunk[index] == '\n') ++index;
  reader.chunk_length = index;
  reader.chunk_offset += index;
  more = true;
  return {};
}

namespace {

// Copies the `count` bytes at the reader's position into `line` and moves
// past them and the line end after them; true when the chunk holds more.
bool take_line(SourceReader& reader, std::string& line, int32_t count) {
  const unsigned char* chunk = reader.chunk;
  int32_t length = reader.chunk_length;
  int32_t pos = reader.position;
  try {
    line.assign(reinterpret_cast<const char*>(chunk + pos), static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    // Every line passes here: its memory stop stays a stop of its own.
    release_source(reader);
    report_and_exit(MEMORY_FAILURE);
  }
  pos += count;
  if (pos < length) {  // stopped at a line end
    if (chunk[pos] == '\r' && pos + 1 < length && chunk[pos + 1] == '\n') ++pos;
    ++pos;
  }
  reader.position = pos;
  return pos < length;
}

}  // namespace

bool read_source_line(SourceReader& reader, std::string& line) {
  const unsigned char* start = reader.chunk + reader.position;
  int32_t count = reader.chunk_length - reader.position;
  const void* lf = std::memchr(start, '\n', static_cast<size_t>(count));
  if (lf != nullptr) count = static_cast<int32_t>(static_cast<const unsigned char*>(lf) - start);
  const void* cr = std::memchr(start, '\r', static_cast<size_t>(count));
  if (cr != nullptr) count = static_cast<int32_t>(static_cast<const unsigned char*>(cr) - start);
  return take_line(reader, line, count);
}

namespace {

// The reader's copy of its chunk, made once per chunk: its text, a NUL,
// and zeros to the end of its last block of 64 bytes and for LINE_SLACK
// bytes after that; and the marks of its line stops (mark_line_stops),
// that NUL the last.
void copy_chunk(SourceReader& reader) {
  const int32_t blocks = (reader.chunk_length + 1 + 63) / 64;
  const int32_t need = blocks * 64 + LINE_SLACK;
  if (reader.work_size < need) {
    delete[] reader.work;
    delete[] reader.stop_marks;
    reader.work_size = 0;
    reader.work = new (std::nothrow) char[static_cast<size_t>(need)];
    reader.stop_marks = new (std::nothrow) uint64_t[static_cast<size_t>(blocks)];
    if (reader.work == nullptr || reader.stop_marks == nullptr) {
      release_source(reader);
      report_and_exit(MEMORY_FAILURE);
    }
    reader.work_size = need;
  }
  std::memcpy(reader.work, reader.chunk, static_cast<size_t>(reader.chunk_length));
  std::memset(reader.work + reader.chunk_length, 0,
              static_cast<size_t>(need - reader.chunk_length));
  mark_line_stops(reinterpret_cast<const unsigned char*>(reader.work), static_cast<size_t>(blocks),
                  reader.stop_marks);
  reader.work_copied = true;
}

}  // namespace

bool next_line_in_place(SourceReader& reader, char*& line, int32_t& length) {
  if (!reader.work_copied) copy_chunk(reader);
  char* work = reader.work;
  const unsigned char* chunk = reader.chunk;
  const int32_t chunk_length = reader.chunk_length;
  const int32_t pos = reader.position;
  int32_t end = pos;
  for (;;) {
    end = static_cast<int32_t>(next_line_stop(reader.stop_marks, static_cast<size_t>(end)));
    if (end == chunk_length || chunk[end] != '\0') break;
    work[end++] = ' ';  // a NUL byte inside the line
  }
  work[end] = '\0';
  line = work + pos;
  length = end - pos;
  if (end < chunk_length) {  // stopped at a line end
    if (chunk[end] == '\r' && end + 1 < chunk_length && chunk[end + 1] == '\n') ++end;
    ++end;
  }
  reader.position = end;
  return end < chunk_length;
}

SourceReader::~SourceReader() { release_source(*this); }

void release_source(SourceReader& reader) {
  delete[] reader.chunk;
  reader.chunk = nullptr;
  reader.buffer_size = 0;
  delete[] reader.work;
  reader.work = nullptr;
  delete[] reader.stop_marks;
  reader.stop_marks = nullptr;
  reader.work_size = 0;
  reader.work_copied = false;
  if (reader.handle) std::fclose(reader.handle);
  reader.handle = nullptr;
}

}  // namespace analyser
