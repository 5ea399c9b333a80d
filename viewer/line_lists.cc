// Loading a source file into a line list, linking it backwards, freeing it,
// and finding a line by its number. The lines and their texts live in
// blocks that never move; every line is counted in the caller's CoreTally
// counter as its own record and text would be.
#include "line_lists.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core_tally.h"

namespace viewer {

namespace {

constexpr size_t LINE_BLOCK = 4096;
constexpr size_t TEXT_BLOCK = 1 << 16;
constexpr size_t READ_BUFFER = 1 << 16;
// U+2400 SYMBOL FOR NULL in UTF-8: what a NUL byte of a source shows as.
constexpr char NUL_SYMBOL[] = "\xE2\x90\x80";

TextLine* new_line(LineList& list) {
  if (list.line_blocks.empty() || list.lines_used == LINE_BLOCK) {
    TextLine* block = new (std::nothrow) TextLine[LINE_BLOCK];
    if (block == nullptr) return nullptr;
    list.line_blocks.emplace_back(block);
    list.lines_used = 0;
  }
  return &list.line_blocks.back()[list.lines_used++];
}

char* text_room(LineList& list, size_t length) {
  if (list.text_blocks.empty() || list.text_used + length + 1 > TEXT_BLOCK) {
    char* block = new (std::nothrow) char[TEXT_BLOCK];
    if (block == nullptr) return nullptr;
    list.text_blocks.emplace_back(block);
    list.text_used = 0;
  }
  char* room = &list.text_blocks.back()[list.text_used];
  list.text_used += length + 1;
  return room;
}

// The state of one load, shared by the steps that store its lines.
struct Load {
  LineList& list;
  int64_t& counter;
  const LoadProgress& progress;
};

// Stores one piece of a line, counts it and tells the watcher.
LoadResult add_line(Load& load, const char* piece, size_t length, int32_t number) {
  // A NUL byte is stored as the symbol for null, so that it shows and the
  // text stays zero-terminated (the scanner reads it as a blank).
  size_t nuls = 0;
  for (const char* p = piece;
       (p = static_cast<const char*>(std::memchr(p, 0, length - static_cast<size_t>(p - piece)))) !=
       nullptr;
       ++p)
    ++nuls;
  size_t stored = length + nuls * (sizeof NUL_SYMBOL - 2);
  int32_t bytes = static_cast<int32_t>(stored) + LINE_OVERHEAD;
  if (!analyser::core_allows(bytes)) return LOAD_OUT_OF_MEMORY;
  TextLine* line = new_line(load.list);
  char* text = line != nullptr ? text_room(load.list, stored) : nullptr;
  if (text == nullptr) return LOAD_OUT_OF_MEMORY;
  if (nuls == 0) {
    std::memcpy(text, piece, length);
  } else {
    char* out = text;
    for (size_t i = 0; i < length; ++i)
      if (piece[i] == '\0') {
        std::memcpy(out, NUL_SYMBOL, sizeof NUL_SYMBOL - 1);
        out += sizeof NUL_SYMBOL - 1;
      } else {
        *out++ = piece[i];
      }
  }
  text[stored] = '\0';
  line->text = text;
  load.counter += bytes;
  analyser::total_core();
  if (load.progress.line_stored != nullptr && !load.progress.line_stored(load.progress.context))
    return LOAD_STOPPED;
  line->line_number = number;
  line->next = line->prev = nullptr;
  LineList& list = load.list;
  if (list.tail == nullptr)
    list.head = line;
  else
    list.tail->next = line;
  list.tail = line;
  list.walk = line;
  return LOAD_DONE;
}

// Where a full piece is cut before byte `next`: at its end, or before a
// UTF-8 sequence that began in it and goes on with `next`.
size_t utf8_cut(const char* piece, size_t length, char next) {
  auto byte = [](char c) { return static_cast<unsigned char>(c); };
  if ((byte(next) & 0xC0) != 0x80) return length;
  for (size_t back = 1; back <= 3 && back < length; ++back) {
    unsigned char b = byte(piece[length - back]);
    if ((b & 0xC0) == 0x80) continue;
    size_t needs = b >= 0xF0 && b <= 0xF4   ? 4
                   : b >= 0xE0 && b <= 0xEF ? 3
                   : b >= 0xC2 && b < 0xE0  ? 2
                                            : 0;
    return needs > back ? length - back : length;
  }
  return length;
}

LoadResult read_lines(Load& load, std::FILE* f) {
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[READ_BUFFER]);
  if (!buffer) return LOAD_OUT_OF_MEMORY;
  char piece[LOAD_PIECE];
  size_t length = 0;
  int32_t number = 1;
  bool after_cr = false;  // the last byte was a CR: an LF now is its partner
  bool pending = false;   // a line has begun and is not stored yet
  LoadResult result = LOAD_DONE;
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
        if ((result = add_line(load, piece, length, number)) != LOAD_DONE) return result;
        ++number;
        length = 0;
        pending = false;
        continue;
      }
      if (length == LOAD_PIECE) {
        // A UTF-8 character that the cut would part goes whole into the
        // next piece, so each piece shows it.
        size_t cut = utf8_cut(piece, length, c);
        if ((result = add_line(load, piece, cut, number)) != LOAD_DONE) return result;
        std::memmove(piece, piece + cut, length - cut);
        length -= cut;
      }
      piece[length++] = c;
      pending = true;
    }
  }
  if (pending || length > 0) result = add_line(load, piece, length, number);
  if (result == LOAD_DONE && std::ferror(f) != 0) result = LOAD_UNREADABLE;
  return result;
}

}  // namespace

LoadResult load_lines(LineList& list, const char* file_name, int64_t& counter,
                      const LoadProgress& progress) {
  list.head = list.tail = nullptr;
  std::FILE* f = std::fopen(file_name, "rb");
  if (f == nullptr) return LOAD_UNREADABLE;
  if (progress.opened != nullptr) progress.opened(progress.context);
  Load load{list, counter, progress};
  LoadResult result = read_lines(load, f);
  std::fclose(f);
  // A list that failed part-way is never left half there.
  if (result != LOAD_DONE) free_lines(list, counter);
  return result;
}

LoadResult copy_lines(const LineList& from, int64_t from_counter, LineList& to, int64_t& counter) {
  to.head = to.tail = to.walk = nullptr;
  if (!analyser::core_allows(from_counter)) return LOAD_OUT_OF_MEMORY;
  // The texts: each block copied as it is, so a text keeps its offset.
  for (const auto& block : from.text_blocks) {
    char* copy = new (std::nothrow) char[TEXT_BLOCK];
    if (copy == nullptr) {
      free_lines(to, counter);
      return LOAD_OUT_OF_MEMORY;
    }
    to.text_blocks.emplace_back(copy);
    size_t used = &block == &from.text_blocks.back() ? from.text_used : TEXT_BLOCK;
    std::memcpy(copy, block.get(), used);
  }
  to.text_used = from.text_used;
  // The lines, in the order made (the list's order): texts lie in the
  // blocks in the same order, so the block a text is in only moves on.
  size_t text_block = 0;
  TextLine* before = nullptr;
  for (size_t b = 0; b < from.line_blocks.size(); ++b) {
    TextLine* copy = new (std::nothrow) TextLine[LINE_BLOCK];
    if (copy == nullptr) {
      free_lines(to, counter);
      return LOAD_OUT_OF_MEMORY;
    }
    to.line_blocks.emplace_back(copy);
    size_t used = b + 1 == from.line_blocks.size() ? from.lines_used : LINE_BLOCK;
    const TextLine* line = from.line_blocks[b].get();
    for (size_t i = 0; i < used; ++i) {
      const char* text = line[i].text;
      auto inside = [&](size_t k) {
        const char* start = from.text_blocks[k].get();
        return text >= start && text < start + TEXT_BLOCK;
      };
      while (!inside(text_block)) ++text_block;
      copy[i].text = to.text_blocks[text_block].get() + (text - from.text_blocks[text_block].get());
      copy[i].line_number = line[i].line_number;
      copy[i].prev = before;
      copy[i].next = nullptr;
      if (before == nullptr)
        to.head = &copy[i];
      else
        before->next = &copy[i];
      before = &copy[i];
    }
  }
  to.tail = to.walk = before;
  to.lines_used = from.lines_used;
  counter += from_counter;
  analyser::total_core();
  return LOAD_DONE;
}

void link_back(LineList& list) {
  TextLine* before = nullptr;
  for (TextLine* l = list.head; l != nullptr; l = l->next) {
    l->prev = before;
    before = l;
  }
}

void free_lines(LineList& list, int64_t& counter) {
  list.head = list.tail = list.walk = nullptr;
  list.line_blocks.clear();
  list.text_blocks.clear();
  list.lines_used = list.text_used = 0;
  counter = 0;
  analyser::total_core();
}

TextLine* find_line(const LineList& list, int32_t number) {
  for (TextLine* l = list.head; l != nullptr; l = l->next)
    if (l->line_number == number) return l;
  return nullptr;
}

}  // namespace viewer
