// Printing one file: each line as its real line number, a tab and its
// text, after three newlines, with a form feed whenever a page of the
// printer is full and one at the end. Esc stops a print between lines.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "print/printer.h"

namespace viewer {

// What print_file and print_lines give back.
inline constexpr int PRINT_CANCELLED = 27;  // Esc, or a wrong line range
inline constexpr int PRINT_DONE = -1;       // the end of the file was printed
inline constexpr int PRINT_FAILED = 0;      // the file or the printer failed

inline constexpr int PRINTER_PAGE_LINES = 56;  // a form feed at this count
inline constexpr int PRINTER_WIDTH = 80;
inline constexpr char FORM_FEED = '\f';

// The status line while the print command runs.
inline constexpr const char* PRINTING_MESSAGE = "Printing: press Esc to cancel ";

// The printer lines a printed line takes: the text of `characters` bytes
// (its newline included) after a number and a tab that fill 8 columns.
int printer_lines_of(size_t characters);

// Where the listing stands on the printer's paper.
struct PrintedPage {
  bool started = false;  // the three newlines have been sent
  int lines = 0;         // printer lines on the page so far
};

// Prints the lines numbered `first` to `last` of the file (both 0: every
// line) through the print command, numbering the lines as the views do.
// A key waiting between two lines is read; Esc ends the listing with a
// form feed. Esc also ends a print whose command stops taking the listing
// or does not end (the command is then stopped). Failures to open the file, to start the command,
// or a command that fails are messages on the status line of `view`. Returns PRINT_DONE,
// PRINT_CANCELLED or PRINT_FAILED.
int print_lines(const char* file_name, int view, long first, long last);

// Prints every line of an open stream from its start, as print_lines does
// (a listing written for the printer).
int print_stream(std::FILE* source, int view);

// A print of one file as the print menu starts it: unless `whole`, the
// starting and ending line numbers are asked first on the prompt line
// (Enter at the first question prints every line). Esc at a question, or
// a start not below the end, cancels (the latter with a message). The
// print command is started only once the lines are known, so a cancelled
// print sends nothing. Returns as print_lines.
int print_file(const char* file_name, int view, bool whole);

}  // namespace viewer
