// Fuzz target: how velmor is told its sources. An input whose first byte is
// even is a command file ("@" and its name); otherwise the rest is a
// command line, its arguments separated by zero bytes. Refusals are read
// as the Status they give back; anything accepted must fill the SourceSet
// within its limits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "run/command_line.h"
#include "fuzz_support.h"
#include "source_set.h"

namespace {

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "source set check failed: %s\n", what);
  std::abort();
}

// Aborts unless the accepted set is within its limits.
void check_set(const analyser::SourceSet& set) {
  int most = set.many ? analyser::MAX_MANY_SOURCES : analyser::MAX_SOURCES;
  size_t longest = set.many ? analyser::MAX_MANY_NAME : analyser::NAME_SLOT - 1;
  if (set.count < 0 || set.count > most) broken("count");
  if (static_cast<size_t>(set.count) != set.names.text.size()) broken("count of names");
  for (int i = 0; i < set.count; ++i) {
    const char* name = set.names[i];
    if (std::strlen(name) > longest) broken("name too long");
    if (name[0] == '\0') broken("empty name");
    size_t len = std::strlen(name);
    bool upper_c = len >= 2 && std::strcmp(name + len - 2, ".C") == 0;
    if (std::strstr(name, ".c") == nullptr && !upper_c) broken("name without .c or .C");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> words = {"velmor"};
  if (data[0] % 2 == 0) {
    std::string path = fuzzing::scratch_file("c", data + 1, size - 1);
    words.push_back("@" + path);
  } else {
    std::string word;
    for (size_t i = 1; i < size; ++i) {
      if (data[i] == 0) {
        words.push_back(word);
        word.clear();
      } else {
        word.push_back(static_cast<char>(data[i]));
      }
    }
    words.push_back(word);
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  analyser::SourceSet set;
  // Every refusal comes back as a value: a stop of its own here ends the
  // process, a finding.
  bool accepted = analyser::fill_source_set(static_cast<int>(words.size()), argv.data(), set).ok();
  if (accepted) {
    if (set.count == 0 && !set.no_recursion_check) broken("nothing named");
    check_set(set);
  }
  return 0;
}
