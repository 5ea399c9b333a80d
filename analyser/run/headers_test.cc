// Included files read with /HEADERS and /I=: a small program whose
// headers hold an inline function, macros (one of them object-like, one
// defined in two branches), a table kept in a ".def" file, and whose main
// file holds a table with a directive inside and a function pointer set at
// file scope; the lookup's rules; the change check of a header.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <fcntl.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "velmor_runs.h"

namespace {

using testing_support::run_velmor;
using testing_support::write_file;

void write_program() {
  mkdir("inc", 0755);
  write_file("main.c",
             "#include \"local.h\"\n"
             "#include <api.h>\n"
             "#include \"missing.h\"\n"
             "struct cmd { const char *name; int (*fn)(int); };\n"
             "static struct cmd commands[] = {\n"
             "#include \"commands.def\"\n"
             "  { 0, 0 }\n"
             "};\n"
             "static int (*hook)(int) = default_hook;\n"
             "static int (*steps[])(int) = { step_a,\n"
             "#if FAST\n"
             "  step_b,\n"
             "#else\n"
             "  step_c,\n"
             "#endif\n"
             "  step_d };\n"
             "static int run_table(int a)\n"
             "{\n"
             "  return commands[0].fn(a) + twice(a) + API_CALL(a) + steps[0](a);\n"
             "}\n"
             "int main(void)\n"
             "{\n"
             "  return run_table(1) + EMIT(2) + hook(3) + PICK(4);\n"
             "}\n");
  write_file("local.h",
             "#ifdef __cplusplus\n"
             "extern \"C\" {\n"
             "#endif\n"
             "static inline int twice(int x) { return helper(x) * 2; }\n"
             "#ifdef __cplusplus\n"
             "}\n"
             "#endif\n");
  write_file("inc/api.h",
             "#define API_CALL(x) api_impl(x)\n"
             "#define EMIT emit_checked\n"
             "#if FAST\n"
             "#define PICK(x) pick_fast(x)\n"
             "#else\n"
             "#define PICK(x) pick_slow(x)\n"
             "#endif\n");
  write_file("commands.def",
             "  { \"get\", get_command },\n"
             "  { \"set\", set_command },\n");
  std::string other;
  for (const char* f :
       {"helper", "api_impl", "emit_checked", "get_command", "set_command", "default_hook",
        "step_a", "step_b", "step_c", "step_d", "pick_fast", "pick_slow"})
    other += std::string("int ") + f + "(int x) { return x; }\n";
  write_file("other.c", other);
}

// The names of the functions in the Logical Tree of an export.
std::set<std::string> tree_names(const std::string& json) {
  std::set<std::string> names;
  auto j = nlohmann::json::parse(json);
  for (const auto& node : j["logical"]) names.insert(node["name"].get<std::string>());
  return names;
}

TEST(Headers, IncludedFilesAreReadOnceAndInPlace) {
  testing_support::ScratchDir dir;
  write_program();
  auto r = run_velmor({"--export", "json", "main.c", "other.c", "/REFS", "/I=inc"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["sources"], nlohmann::json::parse(
                              R"(["main.c", "other.c", "local.h", "inc/api.h", "commands.def"])"));
  std::set<std::tuple<std::string, std::string, int, int>> physical;
  for (const auto& e : j["physical"])
    physical.emplace(e["kind"], e["name"], e["file"].get<int>(), e["line"].get<int>());
  // The inline function inside a block of linkage is a definition of the
  // header; the .def table's entries belong to main.c at the include.
  EXPECT_TRUE(physical.count({"defn", "twice", 2, 4}));
  EXPECT_TRUE(physical.count({"call", "helper", 2, 4}));
  EXPECT_TRUE(physical.count({"macro", "API_CALL", 3, 1}));
  EXPECT_TRUE(physical.count({"ref", "get_command", 0, 19}));
  EXPECT_TRUE(physical.count({"ref", "set_command", 0, 19}));
  EXPECT_NE(r.err.find("Quoted includes not found = 1\n"), std::string::npos);
  std::set<std::string> names = tree_names(r.out);
  for (const char* f : {"twice", "helper", "api_impl", "get_command", "set_command"})
    EXPECT_TRUE(names.count(f)) << f;

  // Without /I= the header in angle brackets is not looked for; without
  // /HEADERS nothing is included.
  auto quoted = run_velmor({"--export", "json", "main.c", "other.c", "/REFS", "/HEADERS"});
  ASSERT_EQ(quoted.status, 0) << quoted.err;
  EXPECT_EQ(nlohmann::json::parse(quoted.out)["sources"],
            nlohmann::json::parse(R"(["main.c", "other.c", "local.h", "commands.def"])"));
  auto plain = run_velmor({"--export", "json", "main.c", "other.c", "/REFS"});
  EXPECT_EQ(nlohmann::json::parse(plain.out)["sources"].size(), 2u);
  EXPECT_FALSE(tree_names(plain.out).count("helper"));  // only the header calls it
}

// What the headers' macros stand for is followed at each use: an
// object-like macro naming a function, every branch of a macro defined in
// two; a table with directives inside keeps every branch's names; a call
// through a function pointer set at file scope reaches its function.
TEST(Headers, MacrosTablesAndPointersAreFollowed) {
  testing_support::ScratchDir dir;
  write_program();
  auto r = run_velmor({"--export", "json", "main.c", "other.c", "/REFS", "/BRIEF", "/I=inc"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> names = tree_names(r.out);
  for (const char* f : {"emit_checked", "pick_fast", "pick_slow", "step_a", "step_b", "step_c",
                        "step_d", "default_hook"})
    EXPECT_TRUE(names.count(f)) << f;
  // Without /REFS a call written through the object-like macro is a call
  // of the function it names.
  auto calls = run_velmor({"--export", "json", "main.c", "other.c", "/I=inc"});
  ASSERT_EQ(calls.status, 0) << calls.err;
  EXPECT_NE(calls.out.find("{\"level\":1,\"kind\":\"call\",\"name\":\"emit_checked\",\"file\":0,"
                           "\"line\":23}"),
            std::string::npos)
      << calls.out;
}

TEST(Headers, TheReportCountsWhatWasReadAndMissed) {
  testing_support::ScratchDir dir;
  write_program();
  auto r = run_velmor({"main.c", "other.c", "/I=inc"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  Processing local.h\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Processing inc/api.h\n"), std::string::npos);
  EXPECT_EQ(r.out.find("  Processing commands.def\n"), std::string::npos);  // read in place
  EXPECT_NE(r.out.find("  Included files read = 3\n  Quoted includes not found = 1\n"),
            std::string::npos);
  // The switch is given once; a folder needs a name.
  EXPECT_EQ(run_velmor({"main.c", "/HEADERS", "/HEADERS"}).status, 1);
  auto empty = run_velmor({"main.c", "/I="});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("/I=: /I= names a folder"), std::string::npos) << empty.err;
}

// More files than the original layout holds, all but one included, and
// the folder named in a command file: the wide layout, and a reload.
TEST(Headers, IncludedFilesPastTwentyTakeTheWideLayout) {
  testing_support::ScratchDir dir;
  mkdir("include", 0755);
  std::string main_text, calls;
  std::vector<std::string> files = {"main.c"};
  for (int i = 0; i < 24; ++i) {
    std::string n = std::to_string(i);
    main_text += "#include <part" + n + ".h>\n";
    write_file("include/part" + n + ".h",
               "static inline int part" + n + "(void) { return " + n + "; }\n");
    files.push_back("include/part" + n + ".h");
    calls += "  part" + n + "();\n";
  }
  write_file("main.c", main_text + "int main(void)\n{\n" + calls + "}\n");
  write_file("cmd", "main.c\n/I=include\n");
  testing_support::wait_past(files);
  auto first = run_velmor({"@cmd"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("  Included files read = 24\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("  Total number of function definitions = 25\n"), std::string::npos);
  auto again = run_velmor({"@cmd"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("  No C files have changed...\n"), std::string::npos) << again.out;
}

TEST(Headers, AChangedHeaderAnalysesAnew) {
  testing_support::ScratchDir dir;
  write_program();
  testing_support::wait_past({"main.c", "other.c", "local.h", "inc/api.h", "commands.def"});
  const std::string reloaded = "  No C files have changed...\n";
  std::vector<std::string> args = {"main.c", "other.c", "/I=inc"};
  EXPECT_EQ(run_velmor(args).out.find(reloaded), std::string::npos);
  EXPECT_NE(run_velmor(args).out.find(reloaded), std::string::npos);
  // /HEADERS is stored: the same files without it are another analysis.
  EXPECT_EQ(run_velmor({"main.c", "other.c"}).out.find(reloaded), std::string::npos);
  EXPECT_EQ(run_velmor(args).out.find(reloaded), std::string::npos);
  EXPECT_NE(run_velmor(args).out.find(reloaded), std::string::npos);
  // A header saved again (its change time moves) is a change, one read in
  // place as well as one read at file scope.
  for (const char* header : {"commands.def", "inc/api.h"}) {
    testing_support::write_source(header, testing_support::read_file(header));
    EXPECT_EQ(run_velmor(args).out.find(reloaded), std::string::npos) << header;
    EXPECT_NE(run_velmor(args).out.find(reloaded), std::string::npos) << header;
  }
}

}  // namespace

namespace {

// A header's object-like macro that hides a function which a source also
// defines (`#define is_error err_is_error`, the function kept for callers
// that undefine the macro): a call in a file that includes the header is a
// call of the function the macro names; in the file that undefines it, of
// the function of its own name. Without /HEADERS the macro is unknown.
TEST(Headers, AHeadersMacroHidesADefinedFunctionWhereItIsIncluded) {
  testing_support::ScratchDir dir;
  write_file("common.h",
             "#define is_error err_is_error\n"
             "static inline int err_is_error(int c) { return c < 0; }\n");
  write_file("util.c",
             "#include \"common.h\"\n"
             "#undef is_error\n"
             "int is_error(int c) { return err_is_error(c); }\n"
             "int check(int c) { return is_error(c); }\n");
  write_file("main.c",
             "#include \"common.h\"\n"
             "int main(void) { return is_error(-1) + check(1); }\n");
  auto calls_of = [](const std::string& json) {
    std::set<std::tuple<std::string, int, int>> calls;
    const nlohmann::json document = nlohmann::json::parse(json);
    for (const auto& e : document["physical"])
      if (e["kind"] == "call")
        calls.emplace(e["name"].get<std::string>(), e["file"].get<int>(), e["line"].get<int>());
    return calls;
  };
  auto r = run_velmor({"--export", "json", "main.c", "util.c", "/HEADERS"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto calls = calls_of(r.out);
  EXPECT_TRUE(calls.count({"err_is_error", 0, 2})) << r.out;
  EXPECT_TRUE(calls.count({"is_error", 1, 4})) << r.out;
  auto plain = run_velmor({"--export", "json", "main.c", "util.c"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_TRUE(calls_of(plain.out).count({"is_error", 0, 2})) << plain.out;
}

}  // namespace
