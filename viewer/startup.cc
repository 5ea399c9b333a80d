// The viewer's start-up: the frame of the four pages, the file holding
// main() in both line lists, every view placed on main().
#include "startup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "pages.h"
#include "rendering.h"
#include "screen.h"
#include "source_loading.h"
#include "terminal.h"

namespace viewer {

namespace {

using console::ATTR_HIGHLIGHT;
using console::ATTR_NORMAL;

// Zero-fills the whole slot and copies at most NAME_BYTES - 1 bytes, so the last byte stays zero:
// a longer name is cut silently but still ends properly.
void copy_name(char* slot, const char* name) {
  std::memset(slot, 0, analyser::NAME_BYTES);
  std::strncpy(slot, name, analyser::NAME_BYTES - 1);
}

// The root's definition, as the analysis found it (find_root).
analyser::TreeEntry* first_main(analyser::TreeEntry* head, const analyser::SourceSet& set) {
  return const_cast<analyser::TreeEntry*>(analyser::find_root(head, set));
}

void draw_frame() {
  console::set_video_mode(console::TEXT_MODE);
  for (int view = 0; view < VIEWS; ++view) {
    uint8_t page = static_cast<uint8_t>(view);
    console::clear_rows(page, 0, static_cast<uint8_t>(console::rows() - 1), ATTR_NORMAL);
    console::write_attr_string(page, ATTR_NORMAL, function_key_row(view, 0).c_str(), 0, 0);
    console::write_attr_string(page, ATTR_NORMAL, function_key_row(view, 1).c_str(), 1, 0);
    console::write_attr_string(page, ATTR_HIGHLIGHT, header_template(view).c_str(), HEADER_ROW, 0);
    std::string title = title_row(view == LOGICAL_TREE ? TITLE_SEPARATOR : view);
    console::write_attr_string(page, ATTR_NORMAL, title.c_str(), TITLE_ROW, 0);
    console::write_attr_string(page, ATTR_NORMAL, title_row(TITLE_SEPARATOR).c_str(), SEPARATOR_ROW,
                               0);
    console::write_attr_string(page, ATTR_NORMAL, ">", PROMPT_ROW, 0);
    console::write_attr_string(page, ATTR_NORMAL, "Status:", STATUS_ROW, 0);
  }
  console::set_page(0);
  console::set_cursor(0, PROMPT_ROW, 1);
}

// Draws 20 rows from TITLE_ROW on page 0, rows 3 to 22, so it covers the title and separator rows
// but leaves the prompt row free for the loading progress.
void draw_title_box() {
  const char* inner[] = {
      "VELMOR C Program Flow Analyzer Version 1.0",
      "",
      "Follows the calls of a C program from main() down, level by level.",
      "",
      "F1        help: every key and what it does",
      "F2        the next view: Logical Tree, Logical File, Physical Tree,",
      "          Physical File; Shift F2 goes back",
      "Arrows    scroll one line;  PgUp, PgDn: one page",
      "Ctrl-S    stands in for Scroll Lock: line by line or page by page",
      "Esc       leave the program",
  };
  const int inner_count = sizeof inner / sizeof inner[0];
  for (int r = 0; r < 20; ++r) {
    std::string row(80, ' ');
    if (r == 0 || r == 19) {
      row.assign(80, static_cast<char>(205));
      row[0] = static_cast<char>(r == 0 ? 201 : 200);
      row[79] = static_cast<char>(r == 0 ? 187 : 188);
    } else {
      row[0] = row[79] = static_cast<char>(186);
      // Box row 1 takes inner[0] and row 10 takes inner[9]; rows 11 to 18 stay blank. A text
      // running past column 79 would lengthen the row and overwrite the border, hence the resize
      // and the second write of the right edge.
      if (r - 1 < inner_count) row.replace(2, std::strlen(inner[r - 1]), inner[r - 1]);
      row.resize(80);
      row[79] = static_cast<char>(186);
    }
    console::write_string(0, row.c_str(), static_cast<uint8_t>(TITLE_ROW + r), 0);
  }
}

}  // namespace

// The steps keep level times unit within 48 up to level 24: 16 levels at 3 and 24 levels at 2 both
// give 48.
int16_t indent_unit_for(int16_t max_level) {
  if (max_level <= 16) return 3;
  if (max_level <= 24) return 2;
  return 1;
}

int16_t number_width_for(const analyser::TreeLists& trees) {
  int32_t largest = 0;
  for (const analyser::TreeEntry* head : {trees.logical_head, trees.physical_head})
    for (const analyser::TreeEntry* e = head; e != nullptr; e = e->next)
      largest = std::max(largest, e->line);
  // Counts digits by dividing by ten: 99999 gives 5, 123456 gives 6. Empty trees leave largest at
  // 0, width 1, which the minimum raises to 5.
  int16_t width = 1;
  for (int32_t n = largest; n >= 10; n /= 10) ++width;
  return std::max<int16_t>(width, 5);
}

namespace {

// Places the Physical Tree's page on the first entry named main() and the
// Physical File's page on its line. Two fatal stops, through abort_viewer:
// no main() in the Physical Tree, or its line not in the Physical File's
// lines.
void locate_physical_main(ViewerState& state) {
  analyser::TreeEntry* physical_main = first_main(state.trees->physical_head, *state.source_set);
  if (physical_main == nullptr) abort_viewer("main() not found in physical tree\n", state);
  state.page_top[PHYSICAL_TREE].entry = physical_main;
  state.page_bottom[PHYSICAL_TREE] = bottom_from(PHYSICAL_TREE, state.page_top[PHYSICAL_TREE]);
}

void locate_physical_line(ViewerState& state) {
  const analyser::TreeEntry* physical_main = state.page_top[PHYSICAL_TREE].entry;
  TextLine* physical_line = find_line(state.sources->physical_lines, physical_main->line);
  if (physical_line == nullptr)
    abort_viewer("main() formal definition not found in source listing\n", state);
  state.page_top[PHYSICAL_FILE].text = physical_line;
  state.page_bottom[PHYSICAL_FILE] = bottom_from(PHYSICAL_FILE, state.page_top[PHYSICAL_FILE]);
}

// Places the two trees' pages on the first entry named main() and the two
// file views' pages on its line in the loaded lines (the Physical Tree's
// two while it is to come, place_physical_views). Four fatal stops,
// through abort_viewer: no main() in the Logical Tree, none in the
// Physical Tree, the Logical Tree main()'s line not in the Logical File's
// lines, or the Physical Tree main()'s line not in the Physical File's.
void locate_main(ViewerState& state) {
  analyser::TreeLists& trees = *state.trees;
  analyser::TreeEntry* logical_main = first_main(trees.logical_head, *state.source_set);
  if (logical_main == nullptr) abort_viewer("main() not found in logical tree\n", state);
  state.page_top[LOGICAL_TREE].entry = logical_main;
  state.page_bottom[LOGICAL_TREE] = bottom_from(LOGICAL_TREE, state.page_top[LOGICAL_TREE]);

  if (!trees.physical_later) locate_physical_main(state);

  TextLine* logical_line = find_line(state.sources->logical_lines, logical_main->line);
  if (logical_line == nullptr) abort_viewer("main() not found in source listing\n", state);
  state.page_top[LOGICAL_FILE].text = logical_line;
  state.page_bottom[LOGICAL_FILE] = bottom_from(LOGICAL_FILE, state.page_top[LOGICAL_FILE]);

  if (!trees.physical_later) locate_physical_line(state);
}

bool physical_view(int view) { return view == PHYSICAL_TREE || view == PHYSICAL_FILE; }

}  // namespace

void start_viewer(ViewerState& state, analyser::TreeLists& trees, SourceLists& sources,
                  const analyser::SourceSet& set, const char* main_file) {
  state.trees = &trees;
  state.sources = &sources;
  state.source_set = &set;
  save_screen(state);
  draw_frame();
  console::clear_to_eol(0, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);
  console::write_string(0, "Loading source file containing main() ", STATUS_ROW, STATUS_COLUMN);
  console::set_cursor(0, PROMPT_ROW, 1);
  draw_title_box();
  // Both file views start on main()'s file: it is read once and copied.
  if (load_view_lines(state, LOGICAL_FILE, main_file) != LOAD_DONE)
    abort_viewer("Open failed on srcfile or srcfile line has too many characters\n", state);
  copy_view_lines(state, LOGICAL_FILE, PHYSICAL_FILE);
  console::clear_to_eol(0, STATUS_ROW, STATUS_COLUMN, ATTR_NORMAL);

  state.view = LOGICAL_TREE;
  state.max_level = 0;
  for (const analyser::TreeEntry* e = trees.logical_head; e != nullptr; e = e->next)
    if (e->level > state.max_level) state.max_level = e->level;
  state.selected_level = state.max_level;
  state.last_key = -1;
  state.scroll_mode = 1;
  state.level_mode = LEVEL_UP_TO;
  state.list_level = 1;
  state.list_count = 0;
  state.indent_unit = indent_unit_for(state.max_level);
  state.number_width = number_width_for(trees);
  copy_name(state.logical_file_name, main_file);
  copy_name(state.physical_file_name, main_file);
  for (int i = 0; i < 2; ++i) {
    copy_name(state.mark_a_file[i], main_file);
    copy_name(state.mark_b_file[i], main_file);
  }
  state.find_name[0] = state.called_by_name[0] = state.search_string[0] = '\0';
  state.last_accepted = nullptr;
  for (int v = 0; v < VIEWS; ++v) {
    state.cursor_line[v] = state.page_top[v] = state.page_bottom[v] = LineRef{};
    state.mark_a[v] = state.mark_b[v] = LineRef{};
  }
  locate_main(state);
  for (int v = 0; v < VIEWS; ++v) {
    if (trees.physical_later && physical_view(v)) continue;
    state.cursor_line[v] = state.page_top[v];
    update_header(state, v);
  }
  console::write_attr_string(0, ATTR_NORMAL, title_row(TITLE_LOGICAL_TREE).c_str(), TITLE_ROW, 0);
  console::write_attr_string(0, ATTR_NORMAL, title_row(TITLE_SEPARATOR).c_str(), SEPARATOR_ROW, 0);
}

void place_physical_views(ViewerState& state) {
  if (state.page_top[PHYSICAL_TREE].entry != nullptr) return;
  locate_physical_main(state);
  locate_physical_line(state);
  for (int v : {PHYSICAL_TREE, PHYSICAL_FILE}) {
    state.cursor_line[v] = state.page_top[v];
    update_header(state, v);
  }
  int16_t width = number_width_for(*state.trees);
  if (width == state.number_width) return;
  state.number_width = width;
  paint_page(state, state.view);
  console::show_visible_page();
}

}  // namespace viewer
