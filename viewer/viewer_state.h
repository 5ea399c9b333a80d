// The ViewerState: everything the viewer remembers between two keys.
#pragma once
#include <cstdint>
#include <string>

#include "trees/index_table.h"
#include "line_lists.h"
#include "source_set.h"
#include "trees.h"

namespace viewer {

inline constexpr int VIEWS = 4;
inline constexpr int SEARCH_STRING_SIZE = 133;  // 132 characters and a zero byte
enum View : uint8_t { LOGICAL_TREE = 0, LOGICAL_FILE = 1, PHYSICAL_TREE = 2, PHYSICAL_FILE = 3 };

inline bool is_tree_view(int view) { return view == LOGICAL_TREE || view == PHYSICAL_TREE; }

// A line of a view: a tree entry in the tree views, a source line in the
// file views. Only the one that fits the view is used.
struct LineRef {
  analyser::TreeEntry* entry = nullptr;
  TextLine* text = nullptr;
  bool empty() const { return entry == nullptr && text == nullptr; }
  bool operator==(const LineRef&) const = default;
};

// The call level selection (F7): which Logical Tree levels stop the cursor
// (F9, F10) and go into a printed listing.
enum LevelMode : int16_t {
  LEVEL_ONE = 1,    // the selected level only
  LEVEL_UP_TO = 2,  // levels up to the selected one
  LEVEL_FROM = 3,   // levels from the selected one on
};

// Whether `level` passes the selection of `mode` (a LevelMode) at level
// `selected`.
inline bool level_passes(int level, int mode, int selected) {
  switch (mode) {
    case LEVEL_ONE:
      return level == selected;
    case LEVEL_UP_TO:
      return level <= selected;
    case LEVEL_FROM:
      return level >= selected;
    default:
      return false;
  }
}

struct ViewerState {
  uint8_t view = LOGICAL_TREE;
  uint8_t saved_mode = 0;
  uint8_t saved_page = 0;
  int16_t max_level = 0;
  int16_t selected_level = 0;
  int16_t last_key = -1;
  int16_t scroll_mode = 1;
  int16_t level_mode = LEVEL_UP_TO;
  int16_t list_level = 1;
  int16_t indent_unit = 3;
  int16_t number_width = 5;  // columns of a tree line's number
  int32_t list_count = 0;    // counts of calls run past 16 bits in large trees
  char logical_file_name[analyser::NAME_BYTES] = {};
  char physical_file_name[analyser::NAME_BYTES] = {};
  char find_name[analyser::MAX_NAME + 1] = {};
  char called_by_name[analyser::MAX_NAME + 1] = {};
  char search_string[SEARCH_STRING_SIZE] = {};
  // A prompt left with Esc: the field keeps its old text but matches
  // nothing until it is entered again.
  bool find_name_cancelled = false;
  bool called_by_name_cancelled = false;
  bool search_string_cancelled = false;
  char mark_a_file[2][analyser::NAME_BYTES] = {};
  char mark_b_file[2][analyser::NAME_BYTES] = {};
  analyser::TreeEntry* last_accepted = nullptr;
  LineRef cursor_line[VIEWS];
  LineRef page_top[VIEWS];
  LineRef page_bottom[VIEWS];
  LineRef mark_a[VIEWS];
  LineRef mark_b[VIEWS];
  bool mark_stored[2][VIEWS] = {};  // [Mark][view]: stored at least once

  // What the viewer was handed: the trees, the line lists, the sources and
  // the names of the listing files. Not owned.
  analyser::TreeLists* trees = nullptr;
  SourceLists* sources = nullptr;
  const analyser::SourceSet* source_set = nullptr;
  std::string physical_listing;
  std::string logical_listing;
  // The definitions of `trees`, made at the first tracking step that needs
  // them, for finding the definition a Logical Tree call goes to.
  analyser::IndexTable definitions;

  // The key loop's own: the F2 cycle (its step, and whether the last step
  // failed to reach its view), the Scroll Lock state last sensed, and
  // whether the loop goes on.
  int f2_step = 0;
  bool no_source = false;
  int16_t sensed_scroll_mode = -1;  // none sensed yet
  bool running = true;
  // The pages changed size since the current view's page was painted.
  bool page_stale = false;
};

}  // namespace viewer
