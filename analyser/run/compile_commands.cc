// Reading a compilation database: the JSON parsed by a well-kept library,
// each entry's file and -I folders taken from its "arguments" (or its
// "command", split as a shell splits words), made relative to the
// current directory where they lie under it; the faults reported with
// their line and column.
#include "run/compile_commands.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fatal.h"
#include "run/command_line.h"
#include "source/regular_files.h"

namespace analyser {

namespace {

// The words of a command line as a POSIX shell splits them (quotes and
// backslashes; nothing is expanded).
std::vector<std::string> shell_words(const std::string& command) {
  // A quote that is never closed runs to the end of the text, so no input is refused. "cc '-I/w/my
  // dir' -c" gives three words, the second without its quotes.
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (size_t i = 0; i < command.size(); ++i) {
    char c = command[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
      continue;
    }
    // Set before the quotes are looked at, so that '' standing alone still gives an empty word.
    in_word = true;
    if (c == '\\' && i + 1 < command.size()) {
      word += command[++i];
    } else if (c == '\'') {
      while (++i < command.size() && command[i] != '\'') word += command[i];
    } else if (c == '"') {
      // Between double quotes a backslash is dropped only before the four characters listed;
      // before another it stays in the word.
      while (++i < command.size() && command[i] != '"') {
        if (command[i] == '\\' && i + 1 < command.size() &&
            std::strchr("\"\\$`", command[i + 1]) != nullptr)
          ++i;
        word += command[i];
      }
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// An absolute or empty path comes back unchanged. Nothing resolves "..": "/w/b" and "../inc" give
// "/w/b/../inc".
std::string joined(const std::string& folder, const std::string& path) {
  if (path.empty() || path[0] == '/' || folder.empty()) return path;
  return folder.back() == '/' ? folder + path : folder + '/' + path;
}

// A path under the current directory is named from it.
std::string from_current(const std::string& path, const std::string& current_dir) {
  // The slash after the prefix must be there: with "/w" as the current directory, "/work/a.c"
  // would otherwise be cut in the middle of a name. The path "/w" itself is also given back whole.
  if (current_dir.empty() || path.size() <= current_dir.size() ||
      path.compare(0, current_dir.size(), current_dir) != 0 || path[current_dir.size()] != '/')
    return path;
  return path.substr(current_dir.size() + 1);
}

bool ends_with(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  // The size is tested first, since the subtraction would wrap round for a string shorter than the
  // tail.
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Where the `n`th element (from 0) of the top-level array begins.
size_t element_offset(const std::string& text, size_t n) {
  // Walks the raw text beside the parsed values to find a place for a message. It counts on a text
  // that has already parsed, with its brackets balanced and its strings closed; 0 comes back when
  // there is no such element.
  int depth = 0;
  size_t seen = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      // The escaped character is stepped over, so that \" does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    // An element begins at depth 1, just inside the outer bracket, which is itself met at depth 0
    // and not counted. In "[{}, 7]" with n = 1 the brace raises `seen` to 1, and the 7 is then the
    // match.
    if (c == '"' || c == '{' || c == '[' || (depth == 1 && c != ',' && c != ']' && c > ' ')) {
      if (depth == 1 && seen++ == n) return i;
      if (depth == 1 && c != '"' && c != '{' && c != '[') {
        // A bare value: passed over to its end.
        while (i + 1 < text.size() && text[i + 1] != ',' && text[i + 1] != ']') ++i;
      }
    }
    if (c == '"') in_string = true;
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
  }
  return 0;
}

std::string at_place(const std::string& text, size_t offset, const std::string& what) {
  TextPlace p = place_of(text, offset);
  return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column) + ": " + what;
}

}  // namespace

bool is_compile_commands(const char* argument) {
  const char* at = std::strrchr(argument, '@');
  return at != nullptr && ends_with(at + 1, ".json");
}

TextPlace place_of(const std::string& text, size_t offset) {
  TextPlace p;
  // Bytes are counted, not characters: a tab is one column, a two-byte letter two. An offset past
  // the end gives the place of the end.
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
  }
  return p;
}

// Stops at the first fault, and what earlier entries added stays in the lists, so the caller must
// look at `fault` before using them.
BuildList read_build_list(const std::string& text, const std::string& current_dir) {
  BuildList list;
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The library's byte is 1-based and names the byte where the fault
    // showed; its own text after the position says what was wrong.
    std::string what = e.what();
    // Cuts the library's own position off the message, leaving the text from "syntax error" on.
    // The inner find may give npos, which makes the outer one fail too and leads to the "] " after
    // the exception's name. Both separators are two characters long, hence the + 2 for either.
    size_t colon = what.find(": ", what.find("column"));
    if (colon == std::string::npos) colon = what.find("] ");
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    list.fault = at_place(text, e.byte > 0 ? e.byte - 1 : 0, reason);
    return list;
  }
  if (!j.is_array()) {
    size_t first = text.find_first_not_of(" \t\r\n");
    list.fault =
        at_place(text, first == std::string::npos ? 0 : first, "a list of entries is expected");
    return list;
  }
  for (size_t n = 0; n < j.size(); ++n) {
    const nlohmann::json& entry = j[n];
    // The raw text is walked only once a fault is found. Entries are counted from 0 in the code
    // but from 1 in the message.
    auto fault = [&](const std::string& what) {
      list.fault =
          at_place(text, element_offset(text, n), "entry " + std::to_string(n + 1) + " " + what);
    };
    if (!entry.is_object()) {
      fault("is not an object");
      return list;
    }
    auto directory = entry.find("directory");
    auto file = entry.find("file");
    if (directory == entry.end() || !directory->is_string()) {
      fault("has no \"directory\" string");
      return list;
    }
    if (file == entry.end() || !file->is_string()) {
      fault("has no \"file\" string");
      return list;
    }
    std::vector<std::string> words;
    auto arguments = entry.find("arguments");
    auto command = entry.find("command");
    // "arguments" wins when both are there: "command" is then not looked at, even if the arguments
    // turn out to be malformed.
    if (arguments != entry.end()) {
      if (!arguments->is_array()) {
        fault("has \"arguments\" that are not a list");
        return list;
      }
      for (const auto& a : *arguments) {
        if (!a.is_string()) {
          fault("has an argument that is not a string");
          return list;
        }
        words.push_back(a.get<std::string>());
      }
    } else if (command != entry.end() && command->is_string()) {
      words = shell_words(command->get<std::string>());
    } else {
      fault("has neither \"arguments\" nor a \"command\" string");
      return list;
    }
    std::string dir = directory->get<std::string>();
    std::string path = from_current(joined(dir, file->get<std::string>()), current_dir);
    // The test comes after the checks above, so a malformed C++ entry is still a fault, while a
    // sound one is passed over along with its -I folders.
    if (!ends_with(path, ".c")) continue;
    bool known = false;
    // Names are compared as text and keep the order of their first appearance. A repeated source
    // is not added again, but its folders are still read below.
    for (const std::string& s : list.sources) known = known || s == path;
    if (!known) list.sources.push_back(path);
    // The words are searched for -I alone, in both spellings: after a separate "-I" the next word
    // is used up as its folder, and a "-I" that ends the list is passed over.
    for (size_t w = 0; w < words.size(); ++w) {
      std::string folder;
      if (words[w] == "-I" && w + 1 < words.size())
        folder = words[++w];
      else if (words[w].size() > 2 && words[w].compare(0, 2, "-I") == 0)
        folder = words[w].substr(2);
      else
        continue;
      // Taken from the entry's directory, not the current one: "-Iinc" in "/w/b" becomes
      // "/w/b/inc", then "b/inc" when the run is in "/w".
      folder = from_current(joined(dir, folder), current_dir);
      bool have = false;
      for (const std::string& f : list.folders) have = have || f == folder;
      if (!have) list.folders.push_back(folder);
    }
  }
  if (list.sources.empty()) list.fault = at_place(text, 0, "no entry names a .c file");
  return list;
}

Status read_compile_commands(int argc, char** argv, SourceSet& set) {
  // argv[1] must hold an '@', as is_compile_commands checks; without one there would be no pointer
  // to add 1 to.
  const char* file_name = std::strrchr(argv[1], '@') + 1;
  std::FILE* f = fopen_regular(file_name);
  if (f == nullptr)
    return file_stop_status("\nUnable to open command file\n", file_name, open_reason());
  std::string text;
  char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, got);
  std::fclose(f);
  char cwd[4096];
  // When the current directory cannot be had, the empty string makes from_current leave each path
  // as it is.
  std::string current = ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
  BuildList list = read_build_list(text, current);
  if (!list.fault.empty()) return usage_status(file_name, list.fault.c_str());
  // The switches are checked before the first name goes into `set`, so a wrong word leaves it
  // untouched.
  for (int i = 2; i < argc; ++i) {
    if (!is_switch_word(argv[i]))
      return usage_status(argv[i], "only switches may follow a build's list of files");
    // Words are compared whole with those before them. /REFS given twice is an error, but the same
    // /I= folder may come again.
    for (int k = 2; k < i; ++k)
      if (std::strcmp(argv[k], argv[i]) == 0 && std::strncmp(argv[i], "/I=", 3) != 0)
        return usage_status(argv[i], "the switch may be given once");
    if (std::strncmp(argv[i], "/I=", 3) == 0 && argv[i][3] == '\0')
      return usage_status(argv[i], "/I= names a folder: at least one character, at most 255");
  }
  // A name too long or one too many stops the loop with the earlier names already in `set`.
  for (const std::string& source : list.sources) {
    if (source.size() > static_cast<size_t>(MAX_MANY_NAME))
      return usage_status(source, "a source name has at most 255 characters");
    if (!add_source_name(set, source.c_str())) return stop_status("\nToo many .c files\n");
  }
  for (const std::string& folder : list.folders) {
    set.headers = true;
    set.include_dirs.push_back(folder);
  }
  // Turned on even when no entry gave a folder.
  set.headers = true;
  for (int i = 2; i < argc; ++i) add_source_name(set, argv[i]);
  // The list has no room for /MANY: it is implied when the names need it.
  if (set.count > MAX_SOURCES) set.many = true;
  // Done once the names are all in; a single long one is enough.
  for (const std::string& name : set.names.text)
    if (name.size() > static_cast<size_t>(NAME_SLOT - 1)) set.many = true;
  return {};
}

}  // namespace analyser
