// VELMOR_MEMORY: reading a size with its unit and making it the budget
// that every counted allocation is held to.
#include "run/memory_setting.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "run/command_line.h"
#include "core_tally.h"
#include "fatal.h"

namespace analyser {

bool parse_memory_size(const char* text, int64_t& bytes) {
  const int64_t LIMIT = int64_t{1} << 62;
  const char* p = text;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  int64_t number = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    if (number > (LIMIT - (*p - '0')) / 10) return false;
    number = number * 10 + (*p - '0');
  }
  int shift = 0;
  switch (*p) {
    case '\0':
      break;
    case 'K':
    case 'k':
      shift = 10;
      break;
    case 'M':
    case 'm':
      shift = 20;
      break;
    case 'G':
    case 'g':
      shift = 30;
      break;
    default:
      return false;
  }
  if (*p != '\0' && p[1] != '\0') return false;
  if (number > (LIMIT >> shift)) return false;
  number <<= shift;
  if (number < MIN_MEMORY_BYTES) return false;
  bytes = number;
  return true;
}

namespace {

// The first few kilobytes of a file the kernel shows; empty when it cannot
// be read.
std::string small_file(const std::string& path) {
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "re");
  if (f == nullptr) return text;
  char buffer[4096];
  size_t got = std::fread(buffer, 1, sizeof buffer, f);
  std::fclose(f);
  text.assign(buffer, got);
  return text;
}

// A limit file's number of bytes; 0 for "max", for nothing readable and
// for the huge values that mean none.
int64_t limit_in(const std::string& path) {
  std::string text = small_file(path);
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return 0;
  unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (value == 0 || value >= (1ULL << 62)) return 0;
  return static_cast<int64_t>(value);
}

// The lowest limit of the group at `path` (as /proc/self/cgroup gives it,
// from "/") and every parent, each in `mount`/.../`file`; where the group
// is not found under the mount (a container shows its own groups as the
// mount's root), the mount's own file counts.
int64_t lowest_limit(const std::string& mount, std::string path, const char* file) {
  int64_t lowest = 0;
  auto take = [&](int64_t limit) {
    if (limit != 0 && (lowest == 0 || limit < lowest)) lowest = limit;
  };
  while (!path.empty() && path.back() == '/') path.pop_back();
  for (;;) {
    take(limit_in(mount + path + "/" + file));
    if (path.empty()) break;
    path.erase(path.rfind('/'));
  }
  return lowest;
}

}  // namespace

MemoryLimits read_memory_limits(const std::string& root) {
  MemoryLimits limits;
  std::string meminfo = small_file(root + "/proc/meminfo");
  size_t at = meminfo.find("MemTotal:");
  if (at != std::string::npos)
    limits.physical_bytes =
        static_cast<int64_t>(std::strtoull(meminfo.c_str() + at + 9, nullptr, 10)) * 1024;
  std::string groups = small_file(root + "/proc/self/cgroup");
  int64_t lowest = 0;
  size_t start = 0;
  while (start < groups.size()) {
    size_t end = groups.find('\n', start);
    if (end == std::string::npos) end = groups.size();
    std::string line = groups.substr(start, end - start);
    start = end + 1;
    // "ID:CONTROLLERS:PATH": version 2 has no controllers, version 1 names
    // "memory" among them.
    size_t first = line.find(':');
    size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    if (path.empty() || path[0] != '/') continue;
    int64_t limit = 0;
    if (controllers.empty()) {
      limit = lowest_limit(root + "/sys/fs/cgroup", path, "memory.max");
    } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
      limit = lowest_limit(root + "/sys/fs/cgroup/memory", path, "memory.limit_in_bytes");
    }
    if (limit != 0 && (lowest == 0 || limit < lowest)) lowest = limit;
  }
  limits.group_limit_bytes = lowest;
  return limits;
}

int64_t default_memory_budget(const MemoryLimits& limits) {
  int64_t usable = limits.physical_bytes;
  if (limits.group_limit_bytes != 0 && (usable == 0 || limits.group_limit_bytes < usable))
    usable = limits.group_limit_bytes;
  return std::max(CORE_BUDGET_BYTES, usable / 4);
}

void apply_memory_setting() {
  const char* text = std::getenv("VELMOR_MEMORY");
  if (text == nullptr || *text == '\0') {
    core().budget_bytes = default_memory_budget(read_memory_limits(""));
    return;
  }
  int64_t bytes = 0;
  if (!parse_memory_size(text, bytes))
    report_and_exit(
        (std::string(USAGE_MESSAGE) + "  VELMOR_MEMORY=" + text + ": " + MEMORY_SIZE_RULE + "\n")
            .c_str());
  core().budget_bytes = bytes;
}

}  // namespace analyser
