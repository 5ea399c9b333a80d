// The scan side by side against the scan on one processor: the same
// report, Physical and Logical Trees and data files, byte for byte, on
// generated programs and the examples, with each switch that changes what
// the scan keeps (and a file whose braces do not balance, a warning); and
// the stops of a run, which come in the files' order with the same
// messages.
#include "run/file_scans.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "core_tally.h"
#include "data_files/data_files.h"
#include "references/references.h"
#include "run/analysis.h"
#include "test_support.h"
#include "threads/worker_threads.h"
#include "source/include_files.h"
#include "velmor_runs.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

// What one analysis left: its report, both trees described, and both data
// files' bytes.
struct Outcome {
  std::string report;
  std::vector<std::string> physical, logical, warnings;
  std::string physical_file, logical_file;
};

Outcome analyse_on(int processors, const analyser::SourceSet& set) {
  analyser::set_worker_limit(processors);
  // On several processors the references are resolved in pieces of one name.
  analyser::set_reference_piece_items(processors > 1 ? 1 : 16384);
  analyser::core() = analyser::CoreTally{};
  analyser::core().budget_bytes = 1LL << 30;
  Outcome out;
  analyser::TreeLists lists;
  char* text = nullptr;
  size_t size = 0;
  std::FILE* report = open_memstream(&text, &size);
  std::string main_source;
  EXPECT_TRUE(analyser::analyse_sources(set, lists, report, main_source, &out.warnings).ok());
  std::fclose(report);
  out.report.assign(text, size);
  std::free(text);
  out.physical = testing_support::describe(lists.physical_head);
  out.logical = testing_support::describe(lists.logical_head);
  const analyser::Stamp stamp{1700000000, 0};
  EXPECT_TRUE(analyser::write_data_file("out.dtp", analyser::WhichTree::PHYSICAL, lists, set,
                                        nullptr, &stamp)
                  .ok());
  EXPECT_TRUE(analyser::write_data_file("out.dtl", analyser::WhichTree::LOGICAL, lists, set,
                                        "out.dtp", &stamp)
                  .ok());
  out.physical_file = read_file("out.dtp");
  out.logical_file = read_file("out.dtl");
  analyser::set_worker_limit(0);
  analyser::set_reference_piece_items(16384);
  return out;
}

void expect_same_on_many(const analyser::SourceSet& set, const std::string& what) {
  Outcome one = analyse_on(1, set);
  ASSERT_NE(one.report.find("Total number of function definitions"), std::string::npos) << what;
  if (what.rfind("generated", 0) == 0) {
    EXPECT_EQ(one.warnings.size(), 1u) << what;
  }
  for (int processors : {2, 5}) {
    Outcome many = analyse_on(processors, set);
    EXPECT_EQ(many.report, one.report) << what << " on " << processors;
    EXPECT_EQ(many.physical, one.physical) << what << " on " << processors;
    EXPECT_EQ(many.logical, one.logical) << what << " on " << processors;
    EXPECT_EQ(many.warnings, one.warnings) << what << " on " << processors;
    EXPECT_TRUE(many.physical_file == one.physical_file) << what << " on " << processors;
    EXPECT_TRUE(many.logical_file == one.logical_file) << what << " on " << processors;
  }
}

// A program of `files` files whose functions call across files, pass
// functions as pointers and fill tables with them, with a static helper of
// the same name in every file, macros per file (one naming a function, one
// renaming a definition), conditional braces, comments and literals that
// hold names, a redefinition, and one file whose braces do not balance.
std::vector<std::string> generated_program(int files) {
  std::vector<std::string> names;
  unsigned seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  for (int f = 0; f < files; ++f) {
    // Half the files have a pointer to a function, which a body hands on.
    std::string t = f % 2 == 0 ? "" : "void (*first" + std::to_string(f) + ")(void) = f0_1;\n";
    t += "/* file " + std::to_string(f) + " calls f0_0() in a comment */\n";
    t += "#define CALL" + std::to_string(f) + "(x) f" + std::to_string(next(files)) + "_0(x)\n";
    t += "#define ALIAS" + std::to_string(f) + " f" + std::to_string(next(files)) + "_1\n";
    t += "static void helper(void)\n{\n  puts(\"helper() in a string\");\n  ALIAS" +
         std::to_string(f) + "();\n}\n";
    if (f == 0) t += "int main(void)\n{\n  f1_0();\n  helper();\n  atexit(f2_1);\n}\n";
    // A macro that pastes, defined in the first file and used in all.
    if (f == 0) t += "#define PICK(n) n##_3\n";
    // Headers: one included by every file, a table read in place.
    t += "#include \"common.h\"\n";
    if (f % 5 == 2) t += "static const handler cmds[] = {\n#include \"cmds.def\"\n};\n";
    for (int i = 0; i < 4; ++i) {
      t += "void f" + std::to_string(f) + "_" + std::to_string(i) + "(void)\n{\n";
      for (int c = 0; c < 2; ++c)
        t += "  f" + std::to_string(next(files)) + "_" + std::to_string(next(4)) + "();\n";
      t += "  helper();\n  CALL" + std::to_string(f) + "(1);\n";
      if (i == 0) t += "  use(PICK(f" + std::to_string(next(files)) + "));\n";
      if (f % 2 == 1 && i == 0) t += "  hand(first" + std::to_string(f) + ");\n";
      t += "#if A\n  if (x) {\n#else\n  if (y) {\n#endif\n    run(f" + std::to_string(next(files)) +
           "_1);\n  }\n}\n";
    }
    t += "static const handler table" + std::to_string(f) + "[] = { f" + std::to_string(f) +
         "_1, f" + std::to_string(next(files)) + "_2 };\n";
    if (f % 7 == 3) t += "void f" + std::to_string(f) + "_0(void)\n{\n  again();\n}\n";
    // A definition written through a macro's name, which the macro renames.
    if (f % 6 == 4)
      t += "#define start" + std::to_string(f) + " start_impl" + std::to_string(f) +
           "\nvoid start" + std::to_string(f) + "(void)\n{\n  f0_2();\n}\n";
    // Braces that balance no way the #if branches are read: a warning.
    if (f == 11) t += "void unbalanced(void)\n{\n  if (x) {\n  f0_1();\n}\n";
    std::string name = "g" + std::to_string(f) + ".c";
    write_file("common.h",
               "#define TWICE(x) f1_2(x)\nstatic inline int shared(void) { f0_3(); }\n");
    write_file("cmds.def", "  f1_1, f2_2,\n");
    write_file(name, t);
    names.push_back(name);
  }
  return names;
}

analyser::SourceSet set_of(const std::vector<std::string>& names, bool brief, bool refs) {
  analyser::SourceSet set;
  for (const auto& n : names) analyser::add_source_name(set, n.c_str());
  set.many = true;
  set.brief = brief;
  set.refs = refs;
  if (refs) analyser::gather_pasting_macros(set);
  return set;
}

analyser::SourceSet with_headers(analyser::SourceSet set) {
  set.headers = true;
  analyser::gather_included_files(set);
  return set;
}

TEST(FileScans, SideBySideAsOnOneProcessor) {
  testing_support::ScratchDir dir;
  std::vector<std::string> generated = generated_program(30);
  std::vector<std::string> examples;
  for (const char* n : {"calc.c", "lexer.c", "parser.c", "report.c"}) {
    write_file(n, read_file(std::string(EXAMPLES_DIR) + "/" + n));
    examples.push_back(n);
  }
  for (bool refs : {false, true}) {
    for (bool brief : {false, true}) {
      std::string what = std::string(refs ? "/REFS " : "") + (brief ? "/BRIEF " : "");
      expect_same_on_many(set_of(generated, brief, refs), "generated " + what);
      expect_same_on_many(with_headers(set_of(generated, brief, refs)),
                          "generated /HEADERS " + what);
      expect_same_on_many(set_of(examples, brief, refs), "examples " + what);
    }
  }
}

// The report with the figures that differ between two processes (the
// executable's own size, and so every total after it) taken out.
std::string without_core_figures(const std::string& report) {
  return std::regex_replace(report, std::regex("core used(:| =) [0-9]+K"), "core used");
}

testing_support::RunResult run_on(const char* jobs, const std::vector<std::string>& args) {
  return testing_support::run_velmor_with("VELMOR_JOBS", jobs, args);
}

// A file among many that cannot be scanned stops the run in that file's
// turn, with the report of the files before it; a budget too small stops
// it with the memory message, at a file that may differ. A bad
// VELMOR_JOBS is a usage error.
TEST(FileScans, StopsInTheFilesOrder) {
  testing_support::ScratchDir dir;
  std::vector<std::string> names = generated_program(40);
  write_file("g17.c", "");
  std::vector<std::string> args = names;
  args.push_back("/MANY");
  auto one = run_on("1", args);
  auto many = run_on("4", args);
  EXPECT_EQ(one.status, 1);
  EXPECT_NE(one.out.find("  Processing g17.c\n"), std::string::npos) << one.out;
  EXPECT_EQ(one.out.find("Processing g18.c"), std::string::npos);
  EXPECT_NE(one.err.find("Input source file is 0 length"), std::string::npos) << one.err;
  EXPECT_EQ(many.status, 1);
  EXPECT_EQ(without_core_figures(many.out), without_core_figures(one.out));
  EXPECT_EQ(many.err, one.err);

  write_file("g17.c", "void fine(void)\n{\n}\n");
  std::string big;
  for (int i = 0; i < 60000; ++i) big += "  call" + std::to_string(i % 5000) + "();\n";
  for (int f = 0; f < 8; ++f)
    write_file("big" + std::to_string(f) + ".c",
               "void b" + std::to_string(f) + "(void)\n{\n" + big + "}\n");
  for (int f = 0; f < 8; ++f) args.push_back("big" + std::to_string(f) + ".c");
  setenv("VELMOR_MEMORY", "16M", 1);
  auto short_one = run_on("1", args);
  auto short_many = run_on("4", args);
  unsetenv("VELMOR_MEMORY");
  // (A sanitized build's own memory may spend the budget sooner.)
  for (const auto& r : {short_one, short_many}) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, analyser::MEMORY_MESSAGE);
  }
  struct stat st;
  EXPECT_NE(stat("g0.dtp", &st), 0);

  auto refused = run_on("many", args);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("VELMOR_JOBS=many: VELMOR_JOBS is a number of processors"),
            std::string::npos)
      << refused.err;
}

}  // namespace
