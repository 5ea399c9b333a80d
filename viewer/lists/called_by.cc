// The called-by window: every function that uses a name, in Physical Tree
// order, each once; the search looks at the keyboard between entries so
// that Esc can stop it on a large tree.
#include "lists/called_by.h"

#include <cstring>

#include "lists/list_window.h"
#include "pages.h"
#include "prompt_line.h"
#include "rendering.h"

namespace viewer {

namespace {

using analyser::TreeEntry;
using console::ATTR_NORMAL;

const TreeEntry* next_definition(const TreeEntry* e) {
  while (e != nullptr && e->kind != analyser::DEFN) e = e->next;
  return e;
}

}  // namespace

bool search_called_by(uint8_t page, const ViewerState& state) {
  const TreeEntry* definition = next_definition(state.trees->physical_head);
  if (definition == nullptr) {
    console::write_string(page, "No definitions found in Physical Tree ", STATUS_ROW,
                          STATUS_COLUMN);
    return true;
  }
  int n = 0;
  write_list_entry(page, nullptr, state, n, LIST_CALLED_BY);
  n = 1;
  bool listed = false;
  const char* name = state.called_by_name;
  while (definition != nullptr) {
    const TreeEntry* e = definition->next;
    for (; e != nullptr && e->kind != analyser::DEFN; e = e->next) {
      if (std::strcmp(e->name, name) == 0) break;
      uint16_t key = take_waiting_key();
      if (key != 0) {
        blank_prompt_and_status(page);
        if (is_esc_key(key)) return false;
      }
    }
    if (e != nullptr && e->kind != analyser::DEFN) {  // the name is used here
      listed = true;
      if (add_list_entry(page, *definition, state, n, LIST_CALLED_BY)) return true;
      e = e->next;
    }
    definition = next_definition(e);
  }
  if (!listed)
    console::write_string(page, "No function name found in Physical Tree ", STATUS_ROW,
                          STATUS_COLUMN);
  return true;
}

void called_by_window(ViewerState& state) {
  uint8_t page = state.view;
  open_list_window(page, TITLE_CALLED_BY, "Press ESC to exit CALLED BY ");
  if (search_called_by(page, state)) {
    close_list(page);
    blank_prompt_and_status(page);
  }
  redraw_view(state, state.view);
}

void show_called_by(ViewerState& state) {
  prompt_name(state.view, state, PROMPT_CALLED_BY_NAME);
  if (prompt_cancelled(state, PROMPT_CALLED_BY_NAME)) return;
  called_by_window(state);
}

}  // namespace viewer
