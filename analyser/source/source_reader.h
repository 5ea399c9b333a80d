// The source reader: brings a source file into memory whole (when small) or
// in chunks that always end right after a line end, and hands out its lines
// one at a time in a fixed buffer.
#pragma once
#include <cstdint>
#include <cstdio>

namespace analyser {

inline constexpr int32_t WHOLE_FILE_LIMIT = 32768;
inline constexpr int32_t CHUNK_WINDOW = 32900;
inline constexpr int32_t LINE_END_SEARCH_START = 32634;
inline constexpr int LINE_BUFFER_CHARS = 133;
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
  bool chunk_loaded = false;
  // The last piece returned was cut at 133 characters, not at a line end:
  // the next piece continues the same source line.
  bool line_continues = false;
  // A stop thrown back to a caller while a file is read (the fuzz targets
  // and tests set such a handler) leaves neither the file nor the chunk.
  SourceReader() = default;
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;
  ~SourceReader();
};

// Loads the whole file or its next chunk; true when more chunks follow.
// Open, empty, memory and overlong-line failures are fatal.
bool load_source_chunk(SourceReader& reader, const char* file_name);

// Copies the next line (or 133-character piece of one) into `line`,
// zero-terminated. A line ends at CR LF, a lone LF or a lone CR. True when
// the chunk holds more bytes after this line.
bool read_source_line(SourceReader& reader, char* line);

// Frees the chunk buffer and closes the file if still open.
void release_source(SourceReader& reader);

}  // namespace analyser
