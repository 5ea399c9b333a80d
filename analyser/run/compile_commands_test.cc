// A build's list of files: one well-formed list (arguments and a command
// line, a C++ file left out, -I folders in both spellings), the faults of
// malformed ones with their places, and a whole run from such a list with
// switches after it.
#include "run/compile_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "velmor_runs.h"

namespace {

using analyser::read_build_list;
using testing_support::run_velmor;
using testing_support::write_file;

// Four entries cover both ways of giving the command, and absolute as well as relative files. The
// paths need not exist, since read_build_list works on text alone.
TEST(CompileCommands, AWellFormedList) {
  auto list = read_build_list(R"([
  {"directory": "/w/b", "file": "/w/src/main.c",
   "arguments": ["cc", "-I", "../inc", "-I/opt/x", "-c", "/w/src/main.c"]},
  {"directory": "/w/b", "command": "cc '-I/w/my dir' -Iinc -c ../src/util.c", "file": "../src/util.c"},
  {"directory": "/w/b", "command": "c++ -c x.cc", "file": "x.cc"},
  {"directory": "/w/b", "file": "/w/src/main.c", "arguments": ["cc", "-DX", "-c", "main.c"]}
])",
                              "/w");
  EXPECT_EQ(list.fault, "");
  // Four entries leave two sources: x.cc is passed over, and the last entry repeats the first.
  // "/w/b" joined to "../src/util.c" loses only its leading "/w/", so the ".." remains.
  EXPECT_EQ(list.sources, (std::vector<std::string>{"src/main.c", "b/../src/util.c"}));
  // The folders come in the order they are met. /opt/x lies outside "/w" and stays absolute, and
  // the quoted "my dir" shows that the space did not split the word.
  EXPECT_EQ(list.folders, (std::vector<std::string>{"b/../inc", "/opt/x", "my dir", "b/inc"}));
}

// Each row holds a text and the whole message expected for it. The first two include the JSON
// library's own wording, so a release that words its errors differently would fail here.
TEST(CompileCommands, MalformedListsNameTheFirstFault) {
  struct Case {
    const char* text;
    const char* fault;
  } cases[] = {
      {"[\n  {\"directory\": \"/w\", \"file\": \"a.c\",\n   \"command\": cc }\n]",
       "line 3, column 15: syntax error while parsing value - invalid literal; last read: "
       "'\"command\": c'"},
      {"",
       "line 1, column 1: syntax error while parsing value - unexpected end of input; "
       "expected '[', '{', or a literal"},
      {"  {\"a\": 1}", "line 1, column 3: a list of entries is expected"},
      {"[{\"directory\": \"/w\", \"file\": \"a.c\", \"command\": \"cc a.c\"},\n 7]",
       "line 2, column 2: entry 2 is not an object"},
      {"[\n  {\"file\": \"a.c\"}]", "line 2, column 3: entry 1 has no \"directory\" string"},
      {"[{\"directory\": \"/w\", \"file\": 3}]",
       "line 1, column 2: entry 1 has no \"file\" string"},
      {"[{\"directory\": \"/w\", \"file\": \"a.c\"}]",
       "line 1, column 2: entry 1 has neither \"arguments\" nor a \"command\" string"},
      {"[{\"directory\": \"/w\", \"file\": \"a.c\", \"arguments\": [\"cc\", 1]}]",
       "line 1, column 2: entry 1 has an argument that is not a string"},
      {"[{\"directory\": \"/w\", \"file\": \"a.cc\", \"command\": \"c++ a.cc\"}]",
       "line 1, column 1: no entry names a .c file"},
  };
  // The text is printed with a failure, since the rows have no names.
  for (const Case& c : cases) EXPECT_EQ(read_build_list(c.text, "/w").fault, c.fault) << c.text;
}

TEST(CompileCommands, AWholeRunFromTheList) {
  testing_support::ScratchDir dir;
  mkdir("inc", 0755);
  // main.c reaches worker only through the macro in inc/api.h, so the reference checked below
  // depends on the -Iinc folder being followed.
  write_file("main.c", "#include <api.h>\nint main(void)\n{\n  return CALL_IT(1);\n}\n");
  write_file("inc/api.h", "#define CALL_IT(x) worker(x)\n");
  write_file("util.c", "int worker(int x) { return x; }\n");
  char cwd[4096];
  // The entries need the absolute path of the current directory, so the test cannot go on without
  // it.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::string here = cwd;
  // One entry names its file by an absolute path and the other by a relative one; both should come
  // out as bare names.
  write_file("compile_commands.json", "[{\"directory\": \"" + here + "\", \"file\": \"" + here +
                                          "/main.c\", \"command\": \"cc -Iinc -c main.c\"},\n"
                                          " {\"directory\": \"" +
                                          here +
                                          "\", \"file\": \"util.c\", \"arguments\": "
                                          "[\"cc\", \"-c\", \"util.c\"]}]\n");
  auto r = run_velmor({"--export", "json", "@compile_commands.json", "/REFS", "/BRIEF"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The header follows the two .c files, named from the current directory though the list gave its
  // folder as "inc" under an absolute one.
  EXPECT_NE(r.out.find("\"sources\": [\n  \"main.c\",\n  \"util.c\",\n  \"inc/api.h\"\n]"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("{\"level\":1,\"kind\":\"ref\",\"name\":\"worker\""), std::string::npos);
  // The list is read before the words after it are checked, so this fault shows only because the
  // list is sound.
  auto bad = run_velmor({"@compile_commands.json", "extra.c"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("  extra.c: only switches may follow a build's list of files\n"),
            std::string::npos)
      << bad.err;
  // A "directory" that is there but is a number gets the same message as one left out. The brace
  // stands after two spaces on the second line, hence column 3.
  write_file("broken.json", "[\n  {\"directory\": 1, \"file\": \"a.c\"}\n]\n");
  auto broken = run_velmor({"@broken.json"});
  EXPECT_NE(broken.err.find("  broken.json: line 2, column 3: entry 1 has no \"directory\" "
                            "string\n"),
            std::string::npos)
      << broken.err;
}

}  // namespace
