// Helpers shared by the export tests: what a writer puts on a FILE, and
// whether an outside checking tool is on the PATH.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

namespace export_testing {

// Runs `write` on an in-memory FILE; returns what it wrote, and in `ok`
// what `write` returned.
template <typename Write>
std::string written(Write write, bool& ok) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* file = open_memstream(&data, &size);
  ok = write(file);
  std::fclose(file);
  std::string text(data, size);
  std::free(data);
  return text;
}

// True when `tool` can be run from the PATH.
inline bool tool_installed(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace export_testing
