// The list windows of the function lists, called by and string found in:
// a window over the page area of the current view with a heading on row 4
// and names in two columns on the rows under it (17 on rows 5 to 21 of 25),
// and the question that comes before every further page.
#pragma once
#include <cstdint>

#include "view_lines.h"
#include "viewer_state.h"

namespace viewer {

enum ListKind : uint8_t {
  LIST_FUNCTIONS_AND_LABELS = 0,
  LIST_FOUND_IN = 1,
  LIST_CALLED_BY = 2,
  LIST_CALLED_FUNCTIONS = 3,
  LIST_LEVEL_COUNTS = 4,
};

inline constexpr uint8_t LIST_HEADING_ROW = 4;

// The names of a page of a list: two columns, each as long as the rows
// under the heading (17 of 25 rows, 34 names).
inline int list_page_entries() { return 2 * (page_lines() - 1); }

// The name of the file that holds `entry` as the SourceSet has it; empty
// for no entry or an index outside the set. Never fails.
const char* entry_file_name(const ViewerState& state, const analyser::TreeEntry* entry);

// Opens a list window on `page`: blanks the page rows, writes the title row
// of the title table entry `title` on row 3 and `exit_text` on the prompt
// line. Never fails.
void open_list_window(uint8_t page, int title, const char* exit_text);

// The question between two pages on the prompt line. Enter: the names of
// the page are blanked, "Press ESC to exit " is shown and the answer is
// true; after a resize to a page that holds fewer names than it showed, the
// rest come first on pages of their own, each with the question. Any other key: "Press ESC to exit
// " and false. Never fails.
bool ask_next_page(uint8_t page);

// The wait for the key that closes a list at its end. A resize while the
// list's last page is up lays its names out for the new size; when the page
// then holds fewer than it showed, Enter shows the rest first. Never fails.
void close_list(uint8_t page);

// Writes one step of a list. With n 0 the heading (for `entry`, which may
// be none for the headings that name no file); with n 1 to list_page_entries() the entry's
// name at place n, a LABEL marked in the functions and labels list and the
// state's list_count beside it in the level counts; above that the page
// question first, then the heading of the new page with n back at 0.
// Returns true when the user declined the next page. Never fails.
bool write_list_entry(uint8_t page, const analyser::TreeEntry* entry, const ViewerState& state,
                      int& n, ListKind kind);

// Adds `entry` to a list the way every list does it: one step, and a second
// one when the first only wrote a heading, so the entry that began a page
// is on that page. n is the place of the next entry afterwards. Returns
// true when the user declined the next page. Never fails.
bool add_list_entry(uint8_t page, const analyser::TreeEntry& entry, const ViewerState& state,
                    int& n, ListKind kind);

// Blanks the prompt line from column 1 and the status line from column 8.
// Never fails.
void blank_prompt_and_status(uint8_t page);

// Waits for a whole key (an extended key is taken with its scan code) and
// returns its key word. Never fails.
uint16_t wait_whole_key();

// The key word of the key waiting, taken from the keyboard, or 0 when none
// is waiting. Never waits.
uint16_t take_waiting_key();

// True for the key word of Esc itself (an extended key never is).
bool is_esc_key(uint16_t word);

}  // namespace viewer
