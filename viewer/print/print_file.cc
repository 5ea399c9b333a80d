// Printing one source file, whole or a range of its lines, with real line
// numbers and form feeds.
#include "print/print_file.h"

#include <cstdio>
#include <memory>
#include <string>

#include "keyboard.h"
#include "prompt_line.h"
#include "rendering.h"
#include "source/regular_files.h"

namespace viewer {

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// True when the user pressed Esc; any other waiting key is dropped whole
// (an extended key's second half too, so it never answers a later question).
bool esc_pressed() {
  if (console::key_hit() == 0) return false;
  int character = console::get_key();
  if (character == 0) console::get_key();
  return character == console::ESC_CHARACTER;
}

// Reads the next line of `source` into `line` without its end: LF, CR LF
// or a lone CR, as the file views take them, so a printed line carries the
// number the views show. False at the end of the file. Cannot fail.
bool read_print_line(FILE* source, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(source)) != EOF) {
    if (c == '\n') return true;
    if (c == '\r') {
      int next = std::getc(source);
      if (next != '\n' && next != EOF) std::ungetc(next, source);
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  return !line.empty();
}

}  // namespace

int printer_lines_of(size_t characters) {
  return static_cast<int>((characters + 8 + PRINTER_WIDTH - 1) / PRINTER_WIDTH);
}

namespace {

// Sends one numbered line (the newline is added here), preceded by the
// opening newlines or a form feed as the page needs. False once the
// command no longer takes what is sent.
bool print_line(PrintJob& job, PrintedPage& page, long number, const char* text, size_t length) {
  if (!page.started) {
    page.started = true;
    if (!send_to_printer(job, "\n\n\n", 3)) return false;
  }
  if (page.lines >= PRINTER_PAGE_LINES) {
    page.lines = 0;
    if (!send_to_printer(job, &FORM_FEED, 1)) return false;
  }
  char prefix[24];
  int prefix_length = std::snprintf(prefix, sizeof prefix, "%ld\t", number);
  page.lines += printer_lines_of(length + 1);
  return send_to_printer(job, prefix, static_cast<size_t>(prefix_length)) &&
         send_to_printer(job, text, length) && send_to_printer(job, "\n", 1);
}

// print_lines for a file already open.
int send_file(FILE* source, int view, long first, long last) {
  PrintJob job;
  if (!open_printer(job, esc_pressed)) {
    show_status(view, "Open on printer failed ");
    return PRINT_FAILED;
  }
  show_status(view, PRINTING_MESSAGE);
  bool all = first == 0 && last == 0;
  PrintedPage page;
  int result = PRINT_DONE;
  std::string line;  // one buffer for every line, grown as needed
  long number = 0;
  while (read_print_line(source, line)) {
    ++number;
    if (all || (number >= first && number <= last)) {
      if (!print_line(job, page, number, line.data(), line.size())) break;
    }
    if (esc_pressed()) {
      result = PRINT_CANCELLED;
      break;
    }
    if (!all && number >= last) break;  // nothing further is wanted
  }
  bool unreadable = result == PRINT_DONE && std::ferror(source);
  send_to_printer(job, &FORM_FEED, 1);
  bool printed = close_printer(job);
  if (unreadable) {
    show_status(view, "Open on file to be printed failed ");
    return PRINT_FAILED;
  }
  if (job.given_up) {  // Esc while the command did not go on
    show_status(view, "");
    return PRINT_CANCELLED;
  }
  if (!printed) {
    // The command's own word on what went wrong, when it said one.
    std::string message = job.error_line.empty() ? std::string("Open on printer failed ")
                                                 : "Print command failed: " + job.error_line;
    show_status(view, message.c_str());
    if (result != PRINT_CANCELLED) result = PRINT_FAILED;
  } else {
    show_status(view, "");
  }
  return result;
}

using SourceFile = std::unique_ptr<FILE, FileCloser>;

// Opens a source for printing as the analyser opens it: a regular file
// only, without waiting (a source that has become a FIFO would hold the
// viewer in open() for good), with the reason on the status line when it
// is not a regular file.
SourceFile open_source(const char* file_name, int view) {
  SourceFile source(analyser::fopen_regular(file_name));
  if (!source) {
    std::string reason = analyser::open_reason();
    show_status(view, reason == "not a regular file"
                          ? "Open on file to be printed failed: not a regular file "
                          : "Open on file to be printed failed ");
  }
  return source;
}

}  // namespace

int print_stream(std::FILE* source, int view) {
  std::rewind(source);
  return send_file(source, view, 0, 0);
}

int print_lines(const char* file_name, int view, long first, long last) {
  SourceFile source = open_source(file_name, view);
  return source ? send_file(source.get(), view, first, last) : PRINT_FAILED;
}

int print_file(const char* file_name, int view, bool whole) {
  SourceFile source = open_source(file_name, view);
  if (!source) return PRINT_FAILED;
  int32_t first = 0;
  int32_t last = 0;
  if (!whole) {
    uint8_t page = static_cast<uint8_t>(view);
    int16_t answer = prompt_line_number(page, first, 0);
    if (answer == ANSWER_ESC) return PRINT_CANCELLED;
    if (answer == ANSWER_EMPTY) {
      first = 0;
    } else {
      answer = prompt_line_number(page, last, 1);
      if (answer == ANSWER_ESC) return PRINT_CANCELLED;
      if (answer != ANSWER_GIVEN || first >= last) {
        show_status(view, "Beginning line number must be less than ending line number ");
        return PRINT_CANCELLED;
      }
    }
  }
  return send_file(source.get(), view, first, last);
}

}  // namespace viewer
