// The print menu (PrtSc*): on the current view's page it lists the source
// files by number with the tree selections beside them, and prints what
// the user picks: one source file (whole or a range of its lines), every
// source file, the Physical Tree, the Logical Tree (the call levels chosen
// as with F7), both trees, or all of it. A tree is written to its listing
// file, printed like a source file and deleted.
#pragma once
#include "source_set.h"
#include "viewer_state.h"

namespace viewer {

// What a selection means beside the source files' own (0 to n - 1); the
// numbers typed are these for a program of at most 20 files, and follow
// the last file's number for more (first_tree_number and on).
inline constexpr int SELECT_PHYSICAL_TREE = 20;
inline constexpr int SELECT_LOGICAL_TREE = 21;
inline constexpr int SELECT_BOTH_TREES = 22;
inline constexpr int SELECT_ALL_SOURCES = 23;
inline constexpr int SELECT_EVERYTHING = 24;

// The number typed for the Physical Tree; the other trees and "all" follow
// it: 20 with at most 20 files, else the number of files.
int first_tree_number(int files);

// Draws the menu on the page of `view`: the title, 20 source files from
// `first_file` numbered in two columns (13 in the first, 7 more in the
// second), each long name shown by its end, and the tree selections; with
// more than 20 files, a line saying which are shown and that Enter at the
// question shows the next ones. Never fails.
void draw_print_menu(int view, const analyser::SourceSet& set, int first_file = 0);

// PrtSc*: the menu and its selection loop on the current view, until Esc
// (or A at the printer question, or Esc at a call level question); the
// view is repainted at the end. Every failure is a status line message.
void print_menu(ViewerState& state);

}  // namespace viewer
