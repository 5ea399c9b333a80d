// Writes a generated C program for the comparisons of scripts/bench.sh and
// prints its file names on one line.
//
//   program_generator DIR LINES
//
// The program has about LINES lines in files of at most 15,000 lines (up
// to 20; past 300,000 lines the 20 files grow); function i calls functions 4i+1 .. 4i+4, so every
// function is reached once and the Logical Tree holds each call once.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr long FILE_LINES = 15000;
constexpr int MAX_FILES = 20;
constexpr long FUNCTION_LINES = 16;  // lines per generated function

// main for 0, else step_I.
std::string function_name(long i) { return i == 0 ? "main" : "step_" + std::to_string(i); }

// One function of the tree-shaped program: comments, a loop, a condition,
// literals that hide brackets, calls of its children and of two helpers
// that the program does not define.
std::string tree_function(long i, long count) {
  std::string s = "/* " + function_name(i) + ": one step of the work */\n";
  s += "int " + function_name(i) + "(int depth)\n{\n";
  s += "  int total = 0;  // (running) total\n";
  s += "  for (int k = 0; k < depth; k++) {\n";
  s += "    total += check_value(k, \"{(\");\n  }\n";
  long first = 4 * i + 1;
  for (long c = first; c < first + 4; ++c)
    s += c < count ? "  total += " + function_name(c) + "(depth - 1);\n" : "  total += 1;\n";
  s += "  if (total < 0)\n    log_step('}', total);\n";
  s += "  return total;\n}\n\n";
  return s;
}

// Writes the files into `dir` and prints their names; 1 when a file cannot
// be written.
int tree_program(const std::string& dir, long lines) {
  long count = lines / FUNCTION_LINES;
  if (count < 1) count = 1;
  long files = (lines + FILE_LINES - 1) / FILE_LINES;
  if (files < 1) files = 1;
  if (files > MAX_FILES) files = MAX_FILES;  // larger files then
  long per_file = (count + files - 1) / files;
  std::vector<std::string> names;
  for (long f = 0; f < files; ++f) {
    std::string name = "g" + std::to_string(f) + ".c";
    std::string path = dir + "/" + name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
      std::perror(path.c_str());
      return 1;
    }
    std::fputs("#include <stdio.h>\n\n", out);
    for (long i = f * per_file; i < count && i < (f + 1) * per_file; ++i)
      std::fputs(tree_function(i, count).c_str(), out);
    std::fclose(out);
    names.push_back(name);
  }
  for (size_t n = 0; n < names.size(); ++n) std::printf("%s%s", n ? " " : "", names[n].c_str());
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) return tree_program(argv[1], std::atol(argv[2]));
  std::fprintf(stderr, "usage: program_generator DIR LINES\n");
  return 2;
}
