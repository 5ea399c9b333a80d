// The command line of velmor: the check of every argument against the
// rules for names and the switch, the command file read word by word, and
// the --help and --version answers. A refusal names the argument and the
// rule it breaks on the line after the usage line.
#include "run/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core_tally.h"
#include "fatal.h"
#include "trees.h"
#include "run/compile_commands.h"
#include "source/include_files.h"
#include "source/regular_files.h"
#include "shown_names.h"

namespace analyser {

namespace {

const char HELP_TEXT[] = VELMOR_USAGE_LINES
    "      velmor --help | --version\n"
    "\n"
    "Analyses the C files of one program (at most 20 without /MANY): records\n"
    "every function definition, macro, call, goto and label (the Physical\n"
    "Tree), expands the calls from main() level by level (the Logical Tree),\n"
    "and shows both trees and the sources in a full-screen viewer (Esc, then\n"
    "y, leaves it).\n"
    "\n"
    "  file.c        a source file: the name contains \".c\" and ends in a\n"
    "                lower-case c, or ends in \".C\"; at most 39 characters\n"
    "  @cmdfile      take the names and switches from cmdfile, separated by\n"
    "                white space (there a name only has to contain \".c\"\n"
    "                or end in \".C\");\n"
    "                it must be the only argument\n"
    "  /NORECUR      no recursion check while expanding (for measuring)\n"
    "  /BRIEF        copy each function's body under its first call only; later\n"
    "                calls show \"...\" (for call trees too large to expand)\n"
    "  /REFS         also follow functions named without a call: handed over as\n"
    "                pointers, or held in tables initialised with their names\n"
    "  /MANY         a program of more than 20 files: up to 32767 names of up\n"
    "                to 255 characters\n"
    "  /ROOT=name    grow the Logical Tree from the function name, not main()\n"
    "  /ROOT=file.c:name\n"
    "                the same from the definition of name in file.c, as it is\n"
    "                named among the sources\n"
    "  /HEADERS      also read the files the sources include (\"name\" beside\n"
    "                the including file, then in the /I= folders)\n"
    "  /I=DIR        look for included files in DIR too (\"name\" and <name>);\n"
    "                any number, in order; implies /HEADERS\n"
    "  @compile_commands.json\n"
    "                take the .c files and -I folders of a build's list (the\n"
    "                switches may follow it)\n"
    "  --export json write both trees as JSON on standard output, no viewer\n"
    "  --export dot  write the call graph for Graphviz; --no-external leaves\n"
    "                out the names that no source defines\n"
    "  --export html write the Logical Tree as one page for a browser\n"
    "  --from name   with --export dot or json: only what name calls, to\n"
    "                --depth levels (3 unless told); --to name: who calls it\n"
    "  --help, -h    show this text\n"
    "  --version     show the version\n"
    "\n"
    "Files, all in the current directory: the trees are kept in STEM.dtp and\n"
    "STEM.dtl, STEM being the name of the source file that holds main(); the\n"
    "print menu's tree listings are nameless files in TMPDIR (or /tmp). The\n"
    "help file velmor.hlp is read from the current directory when it is\n"
    "there, else from where velmor is installed (share/velmor). See velmor(1).\n";

bool contains(const char* text, const char* pattern) {
  return std::strstr(text, pattern) != nullptr;
}

// A name that ends in ".C": a C file of a system whose names ignored
// letter case, taken as it is typed.
bool has_upper_case_c_ending(const char* name) {
  size_t len = std::strlen(name);
  return len >= 2 && name[len - 2] == '.' && name[len - 1] == 'C';
}

const char* const TOO_LONG = "a source name has at most 39 characters";
const char* const TOO_LONG_MANY = "a source name has at most 255 characters";
const char* const TOO_LONG_SWITCH = "a switch word has at most 39 characters";
const char* const BAD_ROOT =
    "/ROOT= names a function: letters, digits and _, at most 255 characters";

// What followed "/ROOT=" in the switch that set the root.
std::string root_switch_text(const SourceSet& set) {
  return set.root_file.empty() ? set.root : set.root_file + ":" + set.root;
}

// Shown for a word that is too long to be taken: its first 40 characters.
std::string cut_for_showing(const std::string& word) {
  return word.size() < NAME_SLOT ? word : word.substr(0, NAME_SLOT) + "...";
}

bool is_root_switch(const char* word) { return std::strncmp(word, "/ROOT=", 6) == 0; }

// A folder switch may be as long as a name with /MANY.
bool is_folder_switch(const char* word) { return std::strncmp(word, "/I=", 3) == 0; }

const char* const BAD_FOLDER = "/I= names a folder: at least one character, at most 255";

bool valid_folder(const char* word) {
  size_t len = std::strlen(word + 3);
  return len != 0 && len <= static_cast<size_t>(MAX_MANY_NAME);
}

// The function a "/ROOT=" word names must be one the scanner can record;
// a file before it ("/ROOT=FILE:NAME") is a name of at most 255 characters.
bool valid_root(const char* word) {
  const char* name = word + 6;
  if (const char* colon = std::strrchr(name, ':')) {
    size_t file = static_cast<size_t>(colon - name);
    if (file == 0 || file > static_cast<size_t>(MAX_MANY_NAME)) return false;
    name = colon + 1;
  }
  size_t len = std::strlen(name);
  if (len == 0 || len > MAX_NAME || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (size_t i = 0; i < len; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i])) && name[i] != '_') return false;
  return true;
}

const char* const TOO_MANY_WITH_HINT =
    "\nToo many .c files\n  Use /MANY for a program of more than 20 files.\n";

const char* const TOO_MANY = "\nToo many .c files\n";

// The number of names a run may give, known once every switch is in.
Status check_count(const SourceSet& set) {
  if (set.count > (set.many ? MAX_MANY_SOURCES : MAX_SOURCES))
    return stop_status(set.many ? TOO_MANY : TOO_MANY_WITH_HINT);
  return {};
}

}  // namespace

Status usage_status(const std::string& argument, const char* rule) {
  std::string shown = argument.empty() ? "\"\"" : text::shown_name(argument);
  return stop_status((std::string(USAGE_MESSAGE) + "  " + shown + ": " + rule + "\n").c_str());
}

bool print_help_or_version(int argc, char** argv) {
  const char* answer = nullptr;
  for (int i = 1; i < argc && answer == nullptr; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
      answer = HELP_TEXT;
    else if (std::strcmp(argv[i], "--version") == 0)
      answer = "velmor " VELMOR_VERSION "\n";
  }
  if (answer == nullptr) return false;
  std::fputs(answer, stdout);
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    report_file_failure_and_exit("\nUnable to write standard output\n", "standard output",
                                 errno != 0 ? std::strerror(errno) : "write error");
  return true;
}

namespace {

// The two ways of naming the sources but a build's list; fill_source_set
// picks one. Both give back the stop that fill_source_set gives.
Status parse_command_line(int argc, char** argv, SourceSet& set) {
  int no_recursion = 0, brief = 0, many = 0, root = 0, refs = 0, headers = 0, sources = 0;
  for (int i = 1; i < argc; ++i) {
    if (!is_switch_word(argv[i])) ++sources;
    if (std::strcmp(argv[i], "/MANY") == 0) ++many;
  }
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (is_switch_word(arg)) {
      if (contains(arg, "/NORECUR")) ++no_recursion;
      if (contains(arg, "/BRIEF")) ++brief;
      if (contains(arg, "/REFS")) ++refs;
      if (is_root_switch(arg)) ++root;
      if (std::strcmp(arg, "/HEADERS") == 0) ++headers;
      if (sources == 0) return usage_status(arg, "the switch needs a source name beside it");
      if (no_recursion > 1 || brief > 1 || refs > 1 || many > 1 || root > 1 || headers > 1)
        return usage_status(arg, "the switch may be given once");
      if (is_root_switch(arg) && !valid_root(arg)) return usage_status(arg, BAD_ROOT);
      if (is_folder_switch(arg) && !valid_folder(arg)) return usage_status(arg, BAD_FOLDER);
      continue;
    }
    size_t len = std::strlen(arg);
    if (contains(arg, "@"))
      return usage_status(arg, "only the first argument may name a command file");
    if (!has_upper_case_c_ending(arg)) {
      if (len == 0 || arg[len - 1] != 'c')
        return usage_status(arg, "a source name must end in a lower-case c or in .C");
      if (!contains(arg, ".c")) return usage_status(arg, "a source name must contain .c");
    }
    if (many == 0 && len > NAME_SLOT - 1) {
      // With more than 20 names as well, /MANY is the answer to both.
      if (sources > MAX_SOURCES) return stop_status(TOO_MANY_WITH_HINT);
      return usage_status(arg, TOO_LONG);
    }
    if (len > MAX_MANY_NAME) return usage_status(arg, TOO_LONG_MANY);
  }
  for (int i = 1; i < argc; ++i)
    if (!add_source_name(set, argv[i])) return stop_status(TOO_MANY);
  return check_count(set);
}

Status read_command_file(int argc, char** argv, SourceSet& set) {
  if (argc > 2) return usage_status(argv[2], "nothing may follow a command file");
  const char* at = std::strrchr(argv[1], '@');
  const char* file_name = at + 1;
  if (std::strlen(file_name) > NAME_SLOT - 1)
    return usage_status(argv[1], "a command file name has at most 39 characters");
  std::FILE* f = fopen_regular(file_name);
  if (f == nullptr)
    return file_stop_status("\nUnable to open command file\n", file_name, open_reason());
  std::string word;
  // A refusal closes the file: the stop is all the caller gets back.
  auto refuse = [&](const std::string& argument, const char* rule) {
    std::fclose(f);
    return usage_status(argument, rule);
  };
  auto take_word = [&]() -> Status {
    if (word.empty()) return {};
    const char* w = word.c_str();
    if (!contains(w, ".c") && !has_upper_case_c_ending(w) && !is_switch_word(w))
      return refuse(word, "a name in a command file must contain .c or end in .C");
    if (is_switch_word(w) && !is_root_switch(w) && !is_folder_switch(w) &&
        word.size() > NAME_SLOT - 1)
      return refuse(cut_for_showing(word), TOO_LONG_SWITCH);
    if (is_folder_switch(w) && !valid_folder(w)) return refuse(cut_for_showing(word), BAD_FOLDER);
    if (is_root_switch(w)) {
      if (!valid_root(w)) return refuse(word, BAD_ROOT);
      if (!set.root.empty() && root_switch_text(set) != w + 6)
        return refuse(word, "the root function may be named once");
    }
    if (!add_source_name(set, w)) {
      std::fclose(f);
      return stop_status(TOO_MANY);
    }
    word.clear();
    return {};
  };
  // What the word read so far is, kept as it grows by one character at a
  // time rather than searched again at each: a root or folder switch once
  // its first characters say so; and, once as long as a switch word may
  // be, whether it is one: past that length it stays one as it grows (the
  // names of its switches are found anywhere in it or begin it), and a new
  // one can only end at its last character.
  bool root_word = false, folder_word = false, long_switch = false;
  auto is_root_word = [&]() {
    if (word.size() == 6) root_word = is_root_switch(word.c_str());
    return word.size() >= 6 && root_word;
  };
  auto is_folder_word = [&]() {
    if (word.size() == 3) folder_word = is_folder_switch(word.c_str());
    return word.size() >= 3 && folder_word;
  };
  auto long_switch_word = [&]() {
    if (word.size() < NAME_SLOT) return false;
    if (word.size() == NAME_SLOT) {
      long_switch = is_switch_word(word.c_str());
    } else if (!long_switch && (word.back() == 'R' || word.back() == 'F' || word.back() == 'S')) {
      std::string_view w = word;
      long_switch = w.ends_with("/NORECUR") || w.ends_with("/BRIEF") || w.ends_with("/REFS");
    }
    return long_switch;
  };
  int c;
  // The file is read by this thread alone: no lock per character.
  while ((c = getc_unlocked(f)) != EOF) {
    Status taken;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      taken = take_word();
    } else if (c == 0) {
      // A NUL cannot be part of a name.
      taken = refuse(file_name, "a command file holds text, not a NUL byte");
    } else if (is_root_word()) {
      // The root's name may be as long as any name the scanner keeps.
      // (with "FILE:" before it, as long as a name on a command line)
      size_t colon = word.rfind(':');
      size_t limit = (colon == std::string::npos ? 6 : colon + 1) + static_cast<size_t>(MAX_NAME);
      if (word.size() > limit)
        taken = refuse(cut_for_showing(word), BAD_ROOT);
      else
        word.push_back(static_cast<char>(c));
    } else if (long_switch_word() && !is_folder_word()) {
      // Too long for a switch already: reading stops here instead of
      // growing the word without bound.
      taken = refuse(cut_for_showing(word), TOO_LONG_SWITCH);
    } else if (word.size() > MAX_MANY_NAME + (is_folder_word() ? 3u : 0u)) {
      taken = refuse(cut_for_showing(word), is_folder_word() ? BAD_FOLDER
                                            : set.many       ? TOO_LONG_MANY
                                                             : TOO_LONG);
    } else {
      word.push_back(static_cast<char>(c));
    }
    if (!taken.ok()) return taken;
  }
  Status last = take_word();
  if (!last.ok()) return last;
  std::fclose(f);
  if (set.count == 0) return usage_status(file_name, "the command file names no source file");
  // Whether /MANY is given is known only now: the names are held to the
  // limits of the run, their number first (its hint helps with both).
  Status count = check_count(set);
  if (!count.ok()) return count;
  if (!set.many)
    for (int i = 0; i < set.count; ++i)
      if (std::strlen(set.names[i]) > NAME_SLOT - 1)
        return usage_status(cut_for_showing(set.names.text[i]), TOO_LONG);
  return {};
}

}  // namespace

Status fill_source_set(int argc, char** argv, SourceSet& set) {
  if (argc < 2) return usage_status("velmor", "name at least one source file or @cmdfile");
  Status named = is_compile_commands(argv[1]) ? read_compile_commands(argc, argv, set)
                 : contains(argv[1], "@")     ? read_command_file(argc, argv, set)
                                              : parse_command_line(argc, argv, set);
  if (!named.ok()) return named;
  gather_included_files(set);
  return {};
}

}  // namespace analyser
