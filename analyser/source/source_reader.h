// The source reader: brings a source file into memory whole (when small) or
// in chunks that always end right after a line end, and hands out its lines
// one at a time, each whole whatever its length.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "fatal.h"
#include "source_set.h"

namespace analyser {

inline constexpr int32_t WHOLE_FILE_LIMIT = 32768;
inline constexpr int32_t CHUNK_WINDOW = 32900;
inline constexpr int32_t LINE_END_SEARCH_START = 32634;
// The largest source file read; offsets within a file are 32-bit.
inline constexpr int64_t MAX_SOURCE_BYTES = INT32_MAX;

struct SourceReader {
  std::FILE* handle = nullptr;
  int32_t file_size = 0;
  int32_t chunk_offset = 0;
  unsigned char* chunk = nullptr;
  int32_t chunk_length = 0;
  int32_t position = 0;
  int32_t buffer_size = 0;  // bytes allocated for `chunk`
  // The chunk's copy that next_line_in_place hands lines out from, and
  // whether it is the copy of the chunk now loaded.
  char* work = nullptr;
  int32_t work_size = 0;
  uint64_t* stop_marks = nullptr;  // the copy's line stops (mark_line_stops)
  bool work_copied = false;
  bool chunk_loaded = false;
  // What the file system said of the file when it was opened.
  SourceFacts facts;
  // A stop thrown back to a caller while a file is read (the fuzz targets
  // and tests set such a handler) leaves neither the file nor the chunk.
  SourceReader() = default;
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;
  ~SourceReader();
};

// Loads the whole file or its next chunk; `more` is true when more chunks
// follow. A chunk ends after the first line end at or past
// LINE_END_SEARCH_START; a line longer than the window makes the chunk
// grow until its end, so that every line lies whole in one chunk. Open,
// empty, too-large and memory failures come back as the stop, with the
// file and the chunk given back already.
[[nodiscard]] Status load_source_chunk(SourceReader& reader, const char* file_name, bool& more);

// Copies the next line, whole, into `line` (its line end left out; any
// byte kept, NUL included). A line ends at CR LF, a lone LF or a lone CR.
// True when the chunk holds more bytes after this line. The one stop of a
// line, memory for its copy, ends the run (it lies on every line's path).
bool read_source_line(SourceReader& reader, std::string& line);

// Bytes readable past the end of the last line that next_line_in_place
// hands out, for searches that read sixteen bytes a step.
inline constexpr int32_t LINE_SLACK = 16;

// The next line in place, the fast way to the same line: the chunk is
// copied once into the reader's `work` buffer (at its first line), and
// each line is handed out there, at `line`, `length` bytes, its NUL bytes
// made blanks (as the compiler reads them) and a NUL where its line end
// was, so that the caller may write into it. The raw chunk stays as it
// was. True when the chunk holds more bytes after this line. Memory for
// the copy is a stop of its own, as for read_source_line.
bool next_line_in_place(SourceReader& reader, char*& line, int32_t& length);

// Frees the chunk buffer and its copy and closes the file if still open.
void release_source(SourceReader& reader);

}  // namespace analyser
