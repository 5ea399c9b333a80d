#include "line_lists.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "keyboard.h"
#include "pages.h"
#include "core_tally.h"
#include "startup.h"
#include "viewer_state.h"

namespace viewer {

namespace {

constexpr size_t LINE_BLOCK = 4096;
constexpr size_t TEXT_BLOCK = 1 << 16;
constexpr size_t READ_BUFFER = 1 << 16;

int32_t& counter_of(const LineList& list, const ViewerState& state) {
  analyser::CoreTally& t = analyser::core();
  return &list == &state.sources->logical_lines ? t.logical_file_bytes
                                                : t.physical_file_bytes;
}

[[noreturn]] void out_of_memory(ViewerState& state) {
  abort_viewer("\nCannot allocate any more memory", state);
}

TextLine* new_line(LineList& list, ViewerState& state) {
  if (list.line_blocks.empty() || list.lines_used == LINE_BLOCK) {
    try {
      list.line_blocks.push_back(std::make_unique<TextLine[]>(LINE_BLOCK));
    } catch (const std::bad_alloc&) {
      out_of_memory(state);
    }
    list.lines_used = 0;
  }
  return &list.line_blocks.back()[list.lines_used++];
}

const char* copy_text(LineList& list, const char* text, size_t length,
                      ViewerState& state) {
  if (list.text_blocks.empty() || list.text_used + length + 1 > TEXT_BLOCK) {
    try {
      list.text_blocks.push_back(std::make_unique<char[]>(TEXT_BLOCK));
    } catch (const std::bad_alloc&) {
      out_of_memory(state);
    }
    list.text_used = 0;
  }
  char* copy = &list.text_blocks.back()[list.text_used];
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  list.text_used += length + 1;
  return copy;
}

// Stores one piece of a line, after the counting and the Esc test.
void add_line(LineList& list, const char* piece, size_t length,
              int32_t number, ViewerState& state, uint8_t page) {
  // The text ends at a NUL byte, as in a zero-terminated line buffer.
  const void* nul = std::memchr(piece, 0, length);
  if (nul != nullptr) length = static_cast<size_t>(static_cast<const char*>(nul) - piece);
  int32_t bytes = static_cast<int32_t>(length) + 15;
  if (!analyser::core_allows(bytes)) out_of_memory(state);
  TextLine* line = new_line(list, state);
  line->text = copy_text(list, piece, length, state);
  counter_of(list, state) += bytes;
  analyser::total_core();
  char total[24];
  std::snprintf(total, sizeof total, "%ldK",
                static_cast<long>(analyser::core().total_bytes / 1024));
  console::write_string(page, total, 23, 54);
  if (console::key_hit()) {
    if (console::get_key() == 27) {
      console::clear_to_eol(page, 23, 1, console::ATTR_NORMAL);
      abort_viewer("\nUser aborted...Cannot allocate any more memory.", state);
    }
  }
  line->line_number = number;
  line->next = line->prev = nullptr;
  if (list.tail == nullptr)
    list.head = line;
  else
    list.tail->next = line;
  list.tail = line;
  list.walk = line;
}

}  // namespace

int load_lines(LineList& list, const char* file_name, ViewerState& state) {
  list.head = list.tail = nullptr;
  std::FILE* f = std::fopen(file_name, "rb");
  if (f == nullptr) return 1;
  uint8_t page;
  console::get_page(page);
  const char* note = &list == &state.sources->logical_lines
                         ? "You may press ESC to abort velmor. Total core used: "
                         : "You may press ESC to abort velmor.  Total core used: ";
  console::write_string(page, note, 23, 1);

  // Lines end at CR LF, a lone LF or a lone CR, as the scanner reads them;
  // a longer line is kept in pieces that all carry its number.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[READ_BUFFER]);
  if (!buffer) {
    std::fclose(f);
    out_of_memory(state);
  }
  char piece[LOAD_PIECE];
  size_t length = 0;
  int32_t number = 1;
  bool after_cr = false;   // the last byte was a CR: an LF now is its partner
  bool pending = false;    // a line has begun and is not stored yet
  size_t got;
  while ((got = std::fread(buffer.get(), 1, READ_BUFFER, f)) > 0) {
    for (size_t i = 0; i < got; ++i) {
      char c = buffer[i];
      if (c == '\n' && after_cr) {
        after_cr = false;
        continue;
      }
      after_cr = c == '\r';
      if (c == '\r' || c == '\n') {
        add_line(list, piece, length, number, state, page);
        ++number;
        length = 0;
        pending = false;
        continue;
      }
      if (length == LOAD_PIECE) {
        add_line(list, piece, length, number, state, page);
        length = 0;
      }
      piece[length++] = c;
      pending = true;
    }
  }
  if (pending || length > 0) add_line(list, piece, length, number, state, page);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  console::clear_to_eol(page, 23, 1, console::ATTR_NORMAL);
  console::set_cursor(page, 23, 1);
  return failed ? 1 : 0;
}

void link_back(LineList& list) {
  TextLine* before = nullptr;
  for (TextLine* l = list.head; l != nullptr; l = l->next) {
    l->prev = before;
    before = l;
  }
}

void free_lines(LineList& list, const ViewerState& state) {
  list.head = nullptr;
  list.line_blocks.clear();
  list.text_blocks.clear();
  list.lines_used = list.text_used = 0;
  if (state.sources != nullptr) counter_of(list, state) = 0;
  analyser::total_core();
}

}  // namespace viewer
