// The help on a view's page: the key list, and for each key listed its
// topic from the help file. Esc on the key list ends the help; a change of
// Scroll Lock shows the topic about Scroll Lock. The help file is read
// each time the help opens and let go when it closes.
#pragma once
#include <cstdint>
#include <string>

#include "help/help_file.h"
#include "key_row.h"

namespace viewer {

// The topic index of a key of `keys` by its scan code, or nullptr for a
// key that has no topic.
const char* help_index_of(KeyRows keys, uint8_t scan);
inline constexpr const char* SCROLL_LOCK_TOPIC = "#SSWITCH";

// Blanks the page rows and draws the key list page on the page of `view`,
// each key's line taken from its row of `keys`.
void draw_key_list(int view, KeyRows keys);

// Shows the topic `index` on rows 4 to 21 (at most 18 lines, each cut to
// 80 columns) and waits for Esc. A topic the buffer lacks, or a buffer
// that ends inside the topic, is a status line message instead (the wait
// is then left out).
void show_topic(int view, const char* index, const HelpBuffer& buffer);

// The help as F1 opens it, from the velmor.hlp found in help_file_places.
// A help file that cannot be read is a status line message. The view is
// left for the caller to repaint. The key list and the topics are those
// of the rows of `keys`.
void show_help(int view, KeyRows keys);

// The same with the help file at `path`.
void show_help_file(int view, const std::string& path, KeyRows keys);

}  // namespace viewer
