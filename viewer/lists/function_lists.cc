// F3's three lists, built from the Physical Tree and, for the counts by
// call level, the Logical Tree, shown in the shared list window.
#include "lists/function_lists.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "trees/index_table.h"
#include "lists/list_window.h"
#include "pages.h"
#include "prompt_line.h"
#include "rendering.h"

namespace viewer {

namespace {

using analyser::TreeEntry;
using console::ATTR_NORMAL;

const char* const LIST_QUESTION =
    "Enter: 1. Definitions by file. 2. Calls by file. 3. Calls by level. Or ESC.: ";

// The list chosen at the F3 question: 1, 2 or 3, or 0 after Esc. Other
// answers are refused and the question is asked again.
int ask_list_choice(uint8_t page) {
  for (;;) {
    console::write_attr_string(page, ATTR_NORMAL, LIST_QUESTION, PROMPT_ROW, PROMPT_COLUMN);
    int16_t number = 0;
    int16_t answer = read_number_answer(page, number);
    blank_prompt_and_status(page);
    if (answer == ANSWER_ESC) return 0;
    if (answer == ANSWER_RETRY || answer == ANSWER_EMPTY) continue;
    if (answer == ANSWER_GIVEN && number >= 1 && number <= 3) return number;
    console::write_attr_string(page, ATTR_NORMAL, "Press 1, 2 or 3 ", STATUS_ROW, STATUS_COLUMN);
  }
}

// The level of the calls-by-level list into state.list_level; false after
// Esc. Levels outside 1 to max_level are refused and asked again.
bool ask_list_level(uint8_t page, ViewerState& state) {
  char question[80];
  std::snprintf(question, sizeof question,
                "Enter the level to be displayed between 1 and %d or ESC: ", state.max_level);
  char refusal[48];
  std::snprintf(refusal, sizeof refusal, "Enter a level between 1 and %d: ", state.max_level);
  for (;;) {
    console::write_string(page, question, PROMPT_ROW, PROMPT_COLUMN);
    int16_t number = 0;
    int16_t answer = read_number_answer(page, number);
    blank_prompt_and_status(page);
    if (answer == ANSWER_ESC) return false;
    if (answer == ANSWER_RETRY || answer == ANSWER_EMPTY) continue;
    if (answer == ANSWER_GIVEN && number >= 1 && number <= state.max_level) {
      state.list_level = number;
      return true;
    }
    console::write_string(page, refusal, STATUS_ROW, STATUS_COLUMN);
  }
}

// A reference counts as a call: the function may run from there.
bool is_call(const TreeEntry& e) {
  return e.kind == analyser::CALL || e.kind == analyser::RECUR || e.kind == analyser::REF;
}

// Walks the Physical Tree over the entries that `wanted` takes, file by
// file: a new file asks for the next page first and starts a page of its
// own. `listed` decides whether a wanted entry is written.
template <typename Wanted, typename Listed>
void list_by_file(uint8_t page, const ViewerState& state, ListKind kind, Wanted wanted,
                  Listed listed) {
  const char* current = nullptr;
  int n = 0;
  for (const TreeEntry* e = state.trees->physical_head; e != nullptr; e = e->next) {
    if (!wanted(*e)) continue;
    const char* file = entry_file_name(state, e);
    bool new_file = current != nullptr && std::strcmp(file, current) != 0;
    if (current == nullptr || new_file) current = file;
    if (new_file) {
      n = 0;
      if (!ask_next_page(page)) return;
    }
    if (!listed(*e, new_file)) continue;
    if (add_list_entry(page, *e, state, n, kind)) return;
  }
}

}  // namespace

void list_definitions_by_file(uint8_t page, const ViewerState& state) {
  list_by_file(
      page, state, LIST_FUNCTIONS_AND_LABELS,
      [](const TreeEntry& e) { return e.kind == analyser::DEFN || e.kind == analyser::LABEL; },
      [](const TreeEntry&, bool) { return true; });
}

void list_calls_by_file(uint8_t page, const ViewerState& state) {
  // The names already listed for the current file.
  std::unordered_set<std::string_view> seen;
  list_by_file(page, state, LIST_CALLED_FUNCTIONS, is_call,
               [&seen](const TreeEntry& e, bool new_file) {
                 if (new_file) seen.clear();
                 return seen.insert(e.name).second;
               });
}

void list_level_counts(uint8_t page, ViewerState& state) {
  analyser::IndexTable table;
  // Counts in 32 bits, beside the trees: one level of a large tree may call
  // a function far more often than a 16-bit field holds. A definition's
  // count sits at the place of its address in `definitions`.
  std::vector<const TreeEntry*> definitions;
  std::vector<int32_t> counts;
  bool built = false;
  try {
    built = analyser::build_index_table(*state.trees, table);
    if (built) {
      for (const analyser::IndexEntry& ie : table.entries) definitions.push_back(ie.definition);
      counts.assign(definitions.size(), 0);
    }
  } catch (const std::bad_alloc&) {
    built = false;
  }
  if (!built) {
    analyser::release_index_table(table);
    console::clear_to_eol(page, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
    console::write_attr_string(page, ATTR_NORMAL, "Unable to create physical tree index table ",
                               STATUS_ROW, STATUS_COLUMN);
    return;
  }
  std::sort(definitions.begin(), definitions.end(), std::less<const TreeEntry*>());
  auto place_of = [&definitions](const TreeEntry* definition) {
    auto at = std::lower_bound(definitions.begin(), definitions.end(), definition,
                               std::less<const TreeEntry*>());
    return at != definitions.end() && *at == definition ? at - definitions.begin() : -1;
  };
  blank_prompt_and_status(page);
  for (const TreeEntry* e = state.trees->logical_head; e != nullptr; e = e->next) {
    if (e->level != state.list_level || !is_call(*e)) continue;
    const TreeEntry* definition = analyser::resolve_entry(*e, table);
    if (definition != nullptr) {
      int32_t& count = counts[static_cast<size_t>(place_of(definition))];
      if (count < INT32_MAX) ++count;
    } else {
      console::clear_to_eol(page, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
      console::write_attr_string(page, ATTR_NORMAL,
                                 "Warning: Some physical tree function definition(s) not found ",
                                 STATUS_ROW, STATUS_COLUMN);
    }
  }
  int n = 0;
  write_list_entry(page, nullptr, state, n, LIST_LEVEL_COUNTS);
  n = 1;
  for (const TreeEntry* e = state.trees->physical_head; e != nullptr; e = e->next) {
    if (e->kind != analyser::DEFN) continue;
    auto place = place_of(e);
    if (place < 0 || counts[static_cast<size_t>(place)] == 0) continue;
    state.list_count = counts[static_cast<size_t>(place)];
    if (add_list_entry(page, *e, state, n, LIST_LEVEL_COUNTS)) break;
  }
  console::clear_to_eol(page, PROMPT_ROW, PROMPT_COLUMN, ATTR_NORMAL);
  console::write_string(page, "Press ESC to continue ", PROMPT_ROW, PROMPT_COLUMN);
  analyser::release_index_table(table);
}

namespace {

// Asks for the level (none asked when the deepest level is 1), then lists
// the counts of the calls at it. A missing index table or a call without a
// definition is reported on the status line. Never fails.
void list_calls_by_level(uint8_t page, ViewerState& state) {
  if (state.max_level <= 0) {
    console::write_string(page, "No levels are available to display...Press ESC ", STATUS_ROW,
                          STATUS_COLUMN);
    return;
  }
  if (state.max_level == 1)
    state.list_level = 1;
  else if (!ask_list_level(page, state))
    return;
  list_level_counts(page, state);
}

}  // namespace

void list_functions(ViewerState& state) {
  uint8_t page = state.view;
  int choice = ask_list_choice(page);
  if (choice == 0) return;
  static const struct {
    int title;
    const char* exit_text;
  } WINDOWS[] = {
      {TITLE_DEFINED_FUNCTIONS, "Press ESC to exit DEFINITIONS BY FILE "},
      {TITLE_CALLED_FUNCTIONS, "Press ESC to exit CALLS BY FILE "},
      {TITLE_CALLED_FUNCTIONS, "Press ESC to exit CALLS BY LEVEL "},
  };
  open_list_window(page, WINDOWS[choice - 1].title, WINDOWS[choice - 1].exit_text);
  if (choice == 1)
    list_definitions_by_file(page, state);
  else if (choice == 2)
    list_calls_by_file(page, state);
  else
    list_calls_by_level(page, state);
  close_list(page);
  blank_prompt_and_status(page);
  redraw_view(state, state.view);
}

}  // namespace viewer
