// The string-found-in window: the Physical Tree gives the function ranges
// of a file, the view's line list gives their text. The ranges follow the
// real line numbers, so the pieces of a long line stay in the function of
// the line.
#include "lists/string_found_in.h"

#include <cstring>

#include "lists/list_window.h"
#include "pages.h"
#include "prompt_line.h"
#include "rendering.h"
#include "text_search.h"

namespace viewer {

namespace {

using analyser::TreeEntry;
using console::ATTR_NORMAL;

constexpr const char* ALL_FOUND = "All occurances in current file found ";

// The next definition of `file` after `from` (from itself included).
const TreeEntry* definition_of_file(const ViewerState& state, const TreeEntry* from,
                                    const char* file) {
  for (const TreeEntry* e = from; e != nullptr; e = e->next)
    if (e->kind == analyser::DEFN && std::strcmp(entry_file_name(state, e), file) == 0) return e;
  return nullptr;
}

// From `line` on, the first line numbered `number`; none when the list
// passes that number or ends.
TextLine* advance_to(TextLine* line, int32_t number) {
  while (line != nullptr && line->line_number < number) line = line->next;
  return line != nullptr && line->line_number == number ? line : nullptr;
}

// Whether a line holds the string; the empty string is held by every line
// that is not empty. Never fails.
bool line_holds(const char* text, const char* string) {
  if (string[0] == '\0') return text[0] != '\0';
  return text_contains(text, string);
}

}  // namespace

const char* search_string_found_in(uint8_t page, ViewerState& state) {
  bool logical = state.view == LOGICAL_FILE;
  LineList& list = logical ? state.sources->logical_lines : state.sources->physical_lines;
  const char* file = logical ? state.logical_file_name : state.physical_file_name;
  const char* no_line_match =
      logical ? "No line number match between Physical tree and Source file found "
              : "No line number match between Physical tree and DEFN file found ";
  const TreeEntry* definition = definition_of_file(state, state.trees->physical_head, file);
  if (definition == nullptr) {
    show_status(page, "Unable to find file name in Physical tree ");
    return "No Physical tree file name and DEFN found ";
  }
  const TreeEntry* next = definition_of_file(state, definition->next, file);
  list.walk = advance_to(list.head, definition->line);
  if (list.walk == nullptr) return no_line_match;
  show_status(page, "Finding strings... ");
  int n = 0;
  for (;;) {
    // The range of `definition` ends where the line of `next` begins.
    while (list.walk != nullptr && (next == nullptr || list.walk->line_number < next->line) &&
           !line_holds(list.walk->text, state.search_string))
      list.walk = list.walk->next;
    // The list ends before the next definition's line: that line is missing.
    if (list.walk == nullptr) return next == nullptr ? ALL_FOUND : no_line_match;
    if (next == nullptr || list.walk->line_number < next->line) {
      if (add_list_entry(page, *definition, state, n, LIST_FOUND_IN)) break;
    }
    if (next == nullptr) break;
    definition = next;
    list.walk = advance_to(list.walk, definition->line);
    if (list.walk == nullptr) return no_line_match;
    next = definition_of_file(state, definition->next, file);
  }
  return ALL_FOUND;
}

void string_found_in_window(ViewerState& state) {
  uint8_t page = state.view;
  open_list_window(page, TITLE_CALLED_BY, "Press ESC to exit STRING FOUND IN ");
  const char* message = search_string_found_in(page, state);
  show_status(page, message);
  close_list(page);
  blank_prompt_and_status(page);
  redraw_view(state, state.view);
}

void show_string_found_in(ViewerState& state) {
  if (state.view == LOGICAL_TREE) {
    show_status(state.view, "String Found In does not work on Logical Tree ");
    return;
  }
  if (state.view == PHYSICAL_TREE) {
    show_status(state.view, "String Found In does not work on Physical Tree ");
    return;
  }
  prompt_name(state.view, state, PROMPT_SEARCH_STRING);
  if (prompt_cancelled(state, PROMPT_SEARCH_STRING)) return;
  string_found_in_window(state);
}

}  // namespace viewer
