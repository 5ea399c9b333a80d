/*
 * Fills a SourceSet from the program's arguments or from the words of a command file, and ends the
 * run on a refusal. An "@" in the first argument selects the command file. Both routes pass
 * accepted words, the switch included, through add_checked, but the argument route checks the
 * whole list first while the command file is checked and added word by word.
 */
#include "command_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "fatal.h"
#include "regular_files.h"

namespace analyser {

namespace {

[[noreturn]] void usage_error() { report_and_exit(USAGE_MESSAGE); }

bool contains(const char* text, const char* pattern) {
  return std::strstr(text, pattern) != nullptr;
}

bool is_switch(const char* word) { return contains(word, "/NORECUR"); }

// Adds one word and stops the run once the slots are exhausted.
void add_checked(SourceSet& set, const char* word) {
  add_source_name(set, word);
  if (set.count > MAX_SOURCES) report_and_exit("\nToo many .c files\n");
}

}  // namespace

void parse_command_line(int argc, char** argv, SourceSet& set) {
  int switches = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (is_switch(arg)) {
      ++switches;
      // With argc at 2 the switch is the only argument, so no source was named.
      if (argc == 2 || switches > 1) usage_error();
      continue;
    }
    size_t len = std::strlen(arg);
    // a.c and a.cc pass; a.h and a.c.txt do not. An empty argument is caught before arg[len - 1]
    // is evaluated.
    if (contains(arg, "@") || !contains(arg, ".c") || len == 0 ||
        arg[len - 1] != 'c' || len > NAME_SLOT - 1)
      usage_error();
  }
  for (int i = 1; i < argc; ++i) add_checked(set, argv[i]);
}

void read_command_file(int argc, char** argv, SourceSet& set) {
  if (argc > 2) usage_error();
  // Needs the "@" that fill_source_set found. Text before the last one is ignored: x@list opens
  // list.
  const char* at = std::strrchr(argv[1], '@');
  const char* file_name = at + 1;
  if (std::strlen(file_name) > NAME_SLOT - 1) usage_error();
  std::FILE* f = fopen_regular(file_name);
  if (f == nullptr) report_and_exit("\nUnable to open command file\n");
  std::string word;
  auto take_word = [&]() {
    if (word.empty()) return;
    // Looser than the argument list: ".c" may stand anywhere, so x.cpp is accepted here.
    if (!contains(word.c_str(), ".c") && !is_switch(word.c_str())) {
      std::fclose(f);
      usage_error();
    }
    if (!is_switch(word.c_str()) && word.size() > NAME_SLOT - 1) {
      std::fclose(f);
      usage_error();
    }
    add_checked(set, word.c_str());
    word.clear();
  };
  // An int, so that EOF stays distinct from the byte 0xFF.
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
        c == '\f') {
      take_word();
    } else if (c == 0) {
      // A NUL cannot be part of a name that the slots can hold.
      std::fclose(f);
      usage_error();
    } else if (word.size() >= NAME_SLOT - 1) {
      // No word longer than a slot's 39 characters is accepted, the
      // switch included: reading stops here.
      std::fclose(f);
      usage_error();
    } else {
      word.push_back(static_cast<char>(c));
    }
  }
  // The last word may end at the end of the file with no white space after it.
  take_word();
  std::fclose(f);
  if (set.count == 0) usage_error();
}

void fill_source_set(int argc, char** argv, SourceSet& set) {
  if (argc < 2) usage_error();
  if (contains(argv[1], "@"))
    read_command_file(argc, argv, set);
  else
    parse_command_line(argc, argv, set);
}

}  // namespace analyser
