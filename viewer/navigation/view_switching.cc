// View switching and tracking. The cycle runs Logical Tree, Logical File,
// Physical Tree, Physical File and back; a file view holds one source file
// at a time and loads another only when the line it must show is in
// another file. A load that fails leaves the view without a file, so the
// next step into it tries again.
#include "navigation/view_switching.h"

#include <cstring>
#include <string>

#include "keyboard.h"
#include "line_lists.h"
#include "navigation/marks.h"
#include "navigation/scrolling.h"
#include "pages.h"
#include "rendering.h"
#include "source_loading.h"

namespace viewer {

namespace {

using console::ATTR_NORMAL;

const char* source_name(const ViewerState& state, const analyser::TreeEntry& entry) {
  const analyser::SourceSet* set = state.source_set;
  if (set == nullptr || entry.file_index < 0 || entry.file_index >= set->count) return "";
  return set->names[entry.file_index];
}

void shown_status(const char* message) {
  uint8_t page;
  console::get_page(page);
  show_status(page, message);
}

void forget_place(ViewerState& state, int view) {
  state.cursor_line[view] = state.page_top[view] = state.page_bottom[view] = LineRef{};
}

// Puts the file view on the line numbered as `entry` is, in the entry's
// file, loading that file when the view holds another.
bool track_file(ViewerState& state, int view, const analyser::TreeEntry* entry,
                const char* loading_message, const char* not_found_message) {
  if (entry == nullptr) {
    shown_status(not_found_message);
    return false;
  }
  char* held = view == LOGICAL_FILE ? state.logical_file_name : state.physical_file_name;
  const char* wanted = source_name(state, *entry);
  if (std::strncmp(held, wanted, analyser::NAME_BYTES) != 0) {
    uint8_t page;
    console::get_page(page);
    show_status(page, loading_message);
    console::set_cursor(page, PROMPT_ROW, PROMPT_COLUMN);
    free_view_lines(state, view);
    clear_marks(state, view);
    forget_place(state, view);
    std::memset(held, 0, analyser::NAME_BYTES);
    if (load_view_lines(state, view, wanted) != LOAD_DONE) {
      std::string message = std::string("Unable to open ") + wanted;
      if (message.size() > 72) message.resize(72);
      show_status(page, message.c_str());
      return false;
    }
    console::clear_to_eol(page, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
    console::set_cursor(page, PROMPT_ROW, PROMPT_COLUMN);
    std::strncpy(held, wanted, analyser::NAME_BYTES - 1);
  }
  TextLine* line = find_line(lines_of(state, view), entry->line);
  state.cursor_line[view].text = line;
  if (line == nullptr) {
    shown_status(not_found_message);
    return false;
  }
  return true;
}

// The view of the cycle's step made the shown one.
void show_view(ViewerState& state, int view, int16_t key) {
  show_cursor_page(state, view);
  state.view = static_cast<uint8_t>(view);
  state.last_key = key;
  update_header(state, view);
  console::set_page(static_cast<uint8_t>(view));
}

bool track_logical_file(ViewerState& state) {
  return track_file(state, LOGICAL_FILE, state.cursor_line[LOGICAL_TREE].entry,
                    "Loading Logical Tree Source File ",
                    "Unable to find Logical Tree Function in Logical File");
}

bool track_physical_tree(ViewerState& state) {
  const analyser::TreeEntry* e = state.cursor_line[LOGICAL_TREE].entry;
  if (e == nullptr || !(e->kind == analyser::CALL || e->kind == analyser::DEFN ||
                        e->kind == analyser::RECUR || e->kind == analyser::REF)) {
    shown_status("Gotos and Labels cannot be used to find functions in Physical Tree ");
    return false;
  }
  // The definition the Logical Tree expanded under this line, else the
  // macro of that name in the line's own file, else the first one.
  if (state.definitions.entries.empty() &&
      !analyser::build_index_table(*state.trees, state.definitions)) {
    shown_status("Unable to create physical tree index table ");
    return false;
  }
  // A call through a member goes to no function or macro of its name.
  analyser::TreeEntry* found = analyser::resolve_entry(*e, state.definitions);
  if (found == nullptr && e->target != analyser::CALLS_MEMBER) {
    analyser::TreeEntry* first = nullptr;
    for (analyser::TreeEntry* p = state.trees->physical_head; found == nullptr && p != nullptr;
         p = p->next) {
      if (p->kind != analyser::MACRO || std::strcmp(p->name, e->name) != 0) continue;
      if (first == nullptr) first = p;
      if (p->file_index == e->file_index) found = p;
    }
    if (found == nullptr) found = first;
  }
  state.cursor_line[PHYSICAL_TREE].entry = found;
  if (found == nullptr) {
    shown_status("Unable to find Function Macro or Definition in Physical Tree ");
    return false;
  }
  return true;
}

bool track_physical_file(ViewerState& state) {
  return track_file(state, PHYSICAL_FILE, state.cursor_line[PHYSICAL_TREE].entry,
                    "Loading Physical Tree Source File ",
                    "Unable to find Function Definition in Physical File ");
}

// One tracking step: 1 Logical Tree to Logical File, 2 to Physical Tree,
// 3 Physical Tree to Physical File. True when the new cursor line was
// found; otherwise the step has written its message.
bool track_view(ViewerState& state, int step) {
  switch (step) {
    case LOGICAL_FILE:
      return track_logical_file(state);
    case PHYSICAL_TREE:
      return track_physical_tree(state);
    case PHYSICAL_FILE:
      return track_physical_file(state);
    default:
      return true;
  }
}

}  // namespace

void next_view(ViewerState& state) {
  state.f2_step = state.f2_step == 3 ? 0 : state.f2_step + 1;
  if (state.f2_step != 0 && !track_view(state, state.f2_step)) {
    state.no_source = true;
    state.f2_step = 3;
    return;
  }
  state.no_source = false;
  show_view(state, state.f2_step, console::SCAN_F2);
}

void previous_view(ViewerState& state) {
  if (state.no_source) {
    show_status(state.view, "No function name or source file is available. Please press F2 ");
    return;
  }
  if (state.f2_step == 0) return;
  --state.f2_step;
  show_view(state, state.f2_step, console::SCAN_SHIFT_F2);
}

}  // namespace viewer
