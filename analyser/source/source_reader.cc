// Reading a source file for the scanner: the whole file in one buffer when
// it is small, else chunks that end after a line end; lines handed out in
// pieces of at most 133 characters; a file that does not open, is empty or
// is not a regular file stops the run.
#include "source/source_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "fatal.h"
#include "source/regular_files.h"

namespace analyser {

namespace {

const char* const OPEN_FAILURE = "\nUnable to open input source file\n";

// Gives back what the reader holds (its file and its chunk buffer), then
// the fatal stop, so that nothing is left behind it. Never returns.
[[noreturn]] void fail_closed(SourceReader& reader, const char* message) {
  release_source(reader);
  report_and_exit(message);
}

void allocate_chunk(SourceReader& reader, int32_t size) {
  if (reader.chunk != nullptr && reader.buffer_size == size) return;
  delete[] reader.chunk;
  reader.chunk = nullptr;
  reader.buffer_size = 0;
  try {
    reader.chunk = new unsigned char[static_cast<size_t>(size)];
  } catch (const std::bad_alloc&) {
    fail_closed(reader, "\nUnable to allocate required memory\n");
  }
  reader.buffer_size = size;
}

// Reads exactly `count` bytes at `offset`; a short read ends the text there.
int32_t read_at(SourceReader& reader, int32_t offset, int32_t count) {
  if (std::fseek(reader.handle, offset, SEEK_SET) != 0) return 0;
  size_t got = std::fread(reader.chunk, 1, static_cast<size_t>(count), reader.handle);
  return static_cast<int32_t>(got);
}

bool is_line_end(unsigned char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool load_source_chunk(SourceReader& reader, const char* file_name) {
  if (reader.file_size == 0) {
    reader.handle = fopen_regular(file_name);
    if (reader.handle == nullptr)
      report_file_failure_and_exit(OPEN_FAILURE, file_name, open_reason());
    struct stat st;
    if (fstat(fileno(reader.handle), &st) != 0) {
      const char* reason = std::strerror(errno);
      std::fclose(reader.handle);
      reader.handle = nullptr;
      report_file_failure_and_exit(OPEN_FAILURE, file_name, reason);
    }
    if (st.st_size == 0) fail_closed(reader, "\nInput source file is 0 length\n");
    if (st.st_size > MAX_SOURCE_BYTES) {
      // Offsets into a source are 32-bit: a larger one is refused whole.
      char reason[96];
      std::snprintf(reason, sizeof reason, "%lld bytes, at most %ld (2 GiB less one byte)",
                    static_cast<long long>(st.st_size), static_cast<long>(MAX_SOURCE_BYTES));
      release_source(reader);
      report_file_failure_and_exit("\nInput source file too large\n", file_name, reason);
    }
    reader.file_size = static_cast<int32_t>(st.st_size);
  }
  reader.position = 0;
  if (reader.file_size < WHOLE_FILE_LIMIT && !reader.chunk_loaded) {
    allocate_chunk(reader, reader.file_size);
    reader.chunk_length = read_at(reader, 0, reader.file_size);
    reader.chunk_offset = 0;
    reader.chunk_loaded = true;
    std::fclose(reader.handle);
    reader.handle = nullptr;
    return false;
  }
  allocate_chunk(reader, CHUNK_WINDOW);
  reader.chunk_loaded = true;
  if (reader.file_size - reader.chunk_offset <= CHUNK_WINDOW) {
    reader.chunk_length =
        read_at(reader, reader.chunk_offset, reader.file_size - reader.chunk_offset);
    std::fclose(reader.handle);
    reader.handle = nullptr;
    return false;
  }
  int32_t got = read_at(reader, reader.chunk_offset, CHUNK_WINDOW);
  if (got < CHUNK_WINDOW) {
    // The file shrank while being read: what was read is its last chunk.
    reader.chunk_length = got;
    std::fclose(reader.handle);
    reader.handle = nullptr;
    return false;
  }
  int32_t index = LINE_END_SEARCH_START;
  while (index < CHUNK_WINDOW && !is_line_end(reader.chunk[index])) ++index;
  if (index < CHUNK_WINDOW && reader.chunk[index] == '\r') ++index;
  if (index < CHUNK_WINDOW && reader.chunk[index] == '\n') ++index;
  if (index == CHUNK_WINDOW) fail_closed(reader, "\nLine buffer size exceded\n");
  reader.chunk_length = index;
  reader.chunk_offset += index;
  return true;
}

bool read_source_line(SourceReader& reader, char* line) {
  const unsigned char* chunk = reader.chunk;
  int32_t length = reader.chunk_length;
  int32_t pos = reader.position;
  int32_t limit = length - pos < LINE_BUFFER_CHARS ? length - pos : LINE_BUFFER_CHARS;
  const unsigned char* start = chunk + pos;
  int32_t count = limit;
  const void* lf = std::memchr(start, '\n', static_cast<size_t>(limit));
  if (lf != nullptr) count = static_cast<int32_t>(static_cast<const unsigned char*>(lf) - start);
  const void* cr = std::memchr(start, '\r', static_cast<size_t>(count));
  if (cr != nullptr) count = static_cast<int32_t>(static_cast<const unsigned char*>(cr) - start);
  std::memcpy(line, start, static_cast<size_t>(count));
  line[count] = '\0';
  pos += count;
  bool ended = false;
  if (count < limit) {  // stopped at a line end
    if (chunk[pos] == '\r' && pos + 1 < length && chunk[pos + 1] == '\n') ++pos;
    ++pos;
    ended = true;
  }
  reader.position = pos;
  reader.line_continues = !ended && count == LINE_BUFFER_CHARS;
  return pos < length;
}

SourceReader::~SourceReader() { release_source(*this); }

void release_source(SourceReader& reader) {
  delete[] reader.chunk;
  reader.chunk = nullptr;
  reader.buffer_size = 0;
  if (reader.handle) std::fclose(reader.handle);
  reader.handle = nullptr;
}

}  // namespace analyser
