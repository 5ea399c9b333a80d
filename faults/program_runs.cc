// The fault tests' helpers (see program_runs.h).
#include "program_runs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace faults {

std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives entries in no set order; sorted, the list can be compared directly
  // with the names write_sources returns.
  std::sort(names.begin(), names.end());
  return names;
}

// `files` must be at least 1, for main() goes into sources[0] and the file index is taken modulo
// `files`. Each function calls the whole next layer, so the text grows with depth * fan_out but
// the tree by powers: depth 5 and fan_out 8 give 40 functions beside main(), and 8^6 = 262144 leaf
// calls.
SourceFiles layered_program(int files, int depth, int fan_out, int padding) {
  SourceFiles sources(static_cast<size_t>(files));
  for (int f = 0; f < files; ++f)
    sources[static_cast<size_t>(f)].first = "g" + std::to_string(f) + ".c";
  auto name = [](int layer, int i) {
    return "f" + std::to_string(layer) + "_" + std::to_string(i);
  };
  std::string pad;
  for (int p = 0; p < padding; ++p) pad += "  total = total * 3 + " + std::to_string(p) + ";\n";
  std::string& first = sources[0].second;
  first += "int total;\nint main()\n{\n";
  for (int i = 0; i < fan_out; ++i) first += "  " + name(0, i) + "();\n";
  first += "  return 0;\n}\n";
  int next_file = 0;
  for (int layer = 0; layer < depth; ++layer)
    for (int i = 0; i < fan_out; ++i) {
      // Functions are dealt out in turn, so with two or more files calls cross from one to
      // another.
      std::string& text = sources[static_cast<size_t>(next_file++ % files)].second;
      text += "void " + name(layer, i) + "()\n{\n" + pad;
      // The last layer calls leaf_0, leaf_1 and so on, which get no definition here.
      for (int j = 0; j < fan_out; ++j)
        text += "  " + (layer + 1 < depth ? name(layer + 1, j) : "leaf_" + std::to_string(j)) +
                "();\n";
      text += "}\n";
    }
  return sources;
}

std::vector<std::string> write_sources(const std::string& dir, const SourceFiles& sources) {
  std::vector<std::string> names;
  for (const auto& [name, text] : sources) {
    write_file(dir + "/" + name, text);
    names.push_back(name);
  }
  return names;
}

// A data file's bytes less what differs between two copies of the same
// sources: the digest of their sizes and change times (in the second
// record) and the checksum that covers it (in the first).
std::string same_trees(std::string bytes) {
  auto le16 = [&bytes](size_t at) {
    return static_cast<size_t>(static_cast<unsigned char>(bytes[at]) |
                               (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  if (bytes.size() < 2) return bytes;
  // A 16-bit little-endian count, then 40 bytes for each: a count of 3 puts `first` at 122.
  size_t first = 2 + 40 * le16(0);
  if (first + 2 > bytes.size()) return bytes;
  size_t body = first + 2 + le16(first) + 1;
  if (body + 22 + 2 > bytes.size()) return bytes;
  // Zeroed rather than erased, so later offsets and the total size stay comparable.
  bytes.replace(body + 18, 4, 4, '\0');
  size_t second = body + 22;
  size_t body2 = second + 2 + le16(second) + 1;
  if (body2 + 22 <= bytes.size()) bytes.replace(body2 + 17, 4, 4, '\0');
  return bytes;
}

}  // namespace faults
