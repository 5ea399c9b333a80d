// --help and --version of the srclines program: on standard output, exit
// status 0, wherever they stand among the file names.
#include "command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Answer {
  int status = -1;
  std::string out;
};

// Runs srclines with `args` (plain words) through the shell, standard
// error joined to standard output. The program's path is quoted: the build
// may lie under a folder with a blank in its name.
Answer run(const std::string& args) {
  Answer a;
  std::string command = "'" + std::string(SRCLINES_BINARY) + "' " + args + " 2>&1 </dev/null";
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return a;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, p)) > 0) a.out.append(buffer, got);
  int status = pclose(p);
  a.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return a;
}

TEST(SrclinesCommandLine, HelpAndVersion) {
  for (const char* args : {"--help", "no-such-file --help", "--help --version"}) {
    Answer a = run(args);
    EXPECT_EQ(a.status, 0) << args;
    EXPECT_EQ(a.out.rfind("Usage srclines [file ...]\n", 0), 0u) << args << ": " << a.out;
    for (const char* word : {"--version", "#if 0", ".CPP", "standard input"})
      EXPECT_NE(a.out.find(word), std::string::npos) << word;
  }
  Answer v = run("--version no-such-file");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "srclines " SRCLINES_VERSION "\n");
}

TEST(SrclinesCommandLine, OtherDashedWordsAreFileNames) {
  Answer a = run("--helpx");
  EXPECT_EQ(a.status, 1);
  EXPECT_EQ(a.out, "\n\nError: Unable to open --helpx\n");
}

}  // namespace
