// Finding the included files: a quick read of each file for its "#include"
// lines (nothing else of it is looked at), the lookup of each name in the
// including file's folder and the /I= folders, and the list of the files
// found, each once by its device and inode.
#include "source/include_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "source/regular_files.h"

namespace analyser {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A path with "." and "name/.." taken out where the text allows, so that
// one file reached from two folders is named alike.
std::string tidy_path(const std::string& path) {
  bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
      continue;
    }
    if (part == ".." && absolute) continue;
    parts.push_back(std::move(part));
  }
  std::string out = absolute ? "/" : "";
  for (size_t p = 0; p < parts.size(); ++p) {
    if (p != 0) out += '/';
    out += parts[p];
  }
  return out.empty() ? "." : out;
}

std::string folder_of(const std::string& file) {
  size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

bool is_regular(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty() || name[0] == '/') return tidy_path(name);
  return tidy_path(folder.back() == '/' ? folder + name : folder + '/' + name);
}

// A "#define NAME(" whose text (with its continued lines, from `hash` to
// `end`) pastes with "##": its name, else empty.
std::string pasting_macro(const char* hash, const char* end) {
  const char* p = hash + 1;
  while (p < end && is_blank(*p)) ++p;
  if (end - p < 6 || std::memcmp(p, "define", 6) != 0) return "";
  p += 6;
  while (p < end && is_blank(*p)) ++p;
  const char* name = p;
  while (p < end && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')) ++p;
  if (p == name || p == end || *p != '(') return "";
  std::string found(name, static_cast<size_t>(p - name));
  for (const char* q = p; q + 1 < end; ++q) {
    if (*q == '\n' && (q == p || q[-1] != '\\') && !(q - 1 > p && q[-1] == '\r' && q[-2] == '\\'))
      return "";
    if (q[0] == '#' && q[1] == '#') return found;
  }
  return "";
}

// The include lines of one file, in order; nothing when it cannot be read.
// The names of the macros that paste go to `pasting`.
std::vector<IncludedName> includes_of(const char* file_name, std::vector<std::string>& pasting) {
  std::vector<IncludedName> found;
  int fd = open_regular(file_name);
  if (fd < 0) return found;
  std::string text;
  char block[65536];
  ssize_t got;
  while ((got = ::read(fd, block, sizeof block)) > 0) text.append(block, static_cast<size_t>(got));
  ::close(fd);
  const char* start = text.data();
  const char* end = start + text.size();
  for (const char* hash = start;
       (hash = static_cast<const char*>(std::memchr(hash, '#', static_cast<size_t>(end - hash))));
       ++hash) {
    const char* p = hash;
    while (p > start && is_blank(p[-1])) --p;
    if (p != start && p[-1] != '\n' && p[-1] != '\r') continue;
    const char* line_end =
        static_cast<const char*>(std::memchr(hash, '\n', static_cast<size_t>(end - hash)));
    if (line_end == nullptr) line_end = end;
    IncludedName name;
    if (parse_include_line(hash, static_cast<size_t>(line_end - hash), name))
      found.push_back(std::move(name));
    else if (std::string macro = pasting_macro(hash, end); !macro.empty())
      pasting.push_back(std::move(macro));
    hash = line_end - 1;
  }
  return found;
}

}  // namespace

bool parse_include_line(const char* line, size_t length, IncludedName& out) {
  const char* p = line;
  const char* end = line + length;
  while (p < end && is_blank(*p)) ++p;
  if (p == end || *p != '#') return false;
  ++p;
  while (p < end && is_blank(*p)) ++p;
  if (end - p < 7 || std::memcmp(p, "include", 7) != 0) return false;
  p += 7;
  while (p < end && is_blank(*p)) ++p;
  if (p == end || (*p != '"' && *p != '<')) return false;
  char close = *p == '"' ? '"' : '>';
  out.quoted = *p == '"';
  const char* name = ++p;
  while (p < end && *p != close && *p != '\n' && *p != '\r') ++p;
  if (p == end || *p != close || p == name) return false;
  out.name.assign(name, static_cast<size_t>(p - name));
  return true;
}

namespace {

// Where an include is found: a quoted name beside the including file,
// then in each /I= folder in order; a name in angle brackets only in the
// /I= folders (the system's own headers are never read). Empty when none
// is a regular file.
std::string find_included_file(const SourceSet& set, const std::string& includer,
                               const IncludedName& included) {
  struct stat st;
  if (included.name[0] == '/') return is_regular(included.name, st) ? included.name : "";
  if (included.quoted) {
    std::string beside = joined(folder_of(includer), included.name);
    if (is_regular(beside, st)) return beside;
  }
  for (const std::string& folder : set.include_dirs) {
    std::string path = joined(folder, included.name);
    if (is_regular(path, st)) return path;
  }
  return "";
}

}  // namespace

void gather_pasting_macros(SourceSet& set) {
  set.pasting_macros.clear();
  for (int16_t i = 0; i < set.count; ++i) includes_of(set.names[i], set.pasting_macros);
}

void gather_included_files(SourceSet& set) {
  if (!set.headers) return;
  set.named = set.count;
  set.includes.clear();
  set.missing_includes = 0;
  set.pasting_macros.clear();
  // Each file by its device and inode: the named ones first.
  std::map<std::pair<dev_t, ino_t>, int16_t> known;
  for (int16_t i = 0; i < set.count; ++i) {
    struct stat st;
    if (::stat(set.names[i], &st) == 0) known.try_emplace({st.st_dev, st.st_ino}, i);
  }
  // The same name from the same folder is looked up once.
  std::unordered_map<std::string, int16_t> looked_up;
  for (int16_t i = 0; i < set.count; ++i) {
    std::string includer = set.names.text[static_cast<size_t>(i)];
    std::string folder = folder_of(includer);
    for (IncludedName& inc : includes_of(includer.c_str(), set.pasting_macros)) {
      std::string spelled = (inc.quoted ? '"' : '<') + inc.name;
      std::string key = (inc.quoted ? folder : std::string()) + '\n' + spelled;
      auto seen = looked_up.find(key);
      int16_t file = -1;
      if (seen != looked_up.end()) {
        file = seen->second;
      } else {
        std::string path = find_included_file(set, includer, inc);
        struct stat st;
        if (!path.empty() && path.size() <= static_cast<size_t>(MAX_MANY_NAME) &&
            ::stat(path.c_str(), &st) == 0) {
          auto [it, added] = known.try_emplace({st.st_dev, st.st_ino}, set.count);
          if (!added) {
            file = it->second;
          } else if (set.count < MAX_MANY_SOURCES) {
            set.names.text.push_back(path);
            file = set.count++;
          } else {
            known.erase(it);
          }
        }
        looked_up.emplace(key, file);
      }
      if (file >= 0)
        set.includes.push_back({i, file, std::move(spelled)});
      else if (inc.quoted)
        ++set.missing_includes;
    }
  }
  if (set.count > MAX_SOURCES) set.many = true;
  for (int16_t i = set.named; i < set.count; ++i)
    if (std::strlen(set.names[i]) > NAME_SLOT - 1) set.many = true;
}

}  // namespace analyser
