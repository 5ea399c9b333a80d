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

// Selection numbers beside the source files' own (0 to n - 1).
inline constexpr int SELECT_PHYSICAL_TREE = 20;
inline constexpr int SELECT_LOGICAL_TREE = 21;
inline constexpr int SELECT_BOTH_TREES = 22;
inline constexpr int SELECT_ALL_SOURCES = 23;
inline constexpr int SELECT_EVERYTHING = 24;

// Draws the menu on the page of `view`: the title, the source files
// numbered in two columns (13 in the first, 7 more in the second), each
// name cut to its column, and the tree selections. Never fails.
void draw_print_menu(int view, const analyser::SourceSet& set);

// PrtSc*: the menu and its selection loop on the current view, until Esc
// (or A at the printer question, or Esc at a call level question); the
// view is repainted at the end. Every failure is a status line message.
void print_menu(ViewerState& state);

}  // namespace viewer
