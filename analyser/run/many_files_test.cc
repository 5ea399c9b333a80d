// A whole program of 300 files as users meet it with /MANY: the report,
// the data files with their wide name slots, the reload, the export, and
// the same program refused without the switch.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "velmor_runs.h"

namespace {

using testing_support::read_file;
using testing_support::run_velmor;
using testing_support::write_file;

// main.c calls one function of each other file; each file calls the next
// file's function. The later names are longer than 39 characters.
std::vector<std::string> write_program(int files) {
  std::vector<std::string> names = {"main.c"};
  mkdir("src", 0755);
  std::string main_text = "int main()\n{\n  m1();\n}\n";
  write_file("main.c", main_text);
  for (int i = 1; i < files; ++i) {
    std::string n = std::to_string(i);
    std::string name = "src/" + std::string(i < 200 ? 1 : 40, 'm') + "odule" + n + ".c";
    std::string text = "m" + n + "()\n{\n";
    if (i + 1 < files) text += "  m" + std::to_string(i + 1) + "();\n";
    write_file(name, text + "}\n");
    names.push_back(name);
  }
  // The next run after the analysis reloads.
  testing_support::wait_past(names);
  return names;
}

TEST(ManyFiles, AWholeProgramOfThreeHundredFiles) {
  testing_support::ScratchDir dir;
  std::vector<std::string> names = write_program(300);
  std::string list;
  for (const auto& name : names) list += name + "\n";
  write_file("without", list);
  write_file("with", list + "/MANY\n");

  auto refused = run_velmor({"@without"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "\nToo many .c files\n  Use /MANY for a program of more than 20 files.\n");

  auto first = run_velmor({"@with"});
  ASSERT_EQ(first.status, 0) << first.err;
  size_t at = 0;
  for (const auto& name : names) {
    at = first.out.find("  Processing " + name + "\n", at);
    ASSERT_NE(at, std::string::npos) << name;
  }
  EXPECT_NE(first.out.find("  Total of all source lines = " + std::to_string(4 + 299 * 4 - 1)),
            std::string::npos)
      << first.out.substr(first.out.size() - 600);
  EXPECT_NE(first.out.find("  Total number of function definitions = 300\n"), std::string::npos);
  EXPECT_NE(first.out.find("    Level 299 was processed : Number of calls = 1"), std::string::npos);
  EXPECT_NE(first.out.find("  Creating startup Logical Tree file main.dtl\n"), std::string::npos);

  // 300 name slots as wide as the longest name and its zero byte.
  size_t width = names.back().size() + 1;
  for (const char* file : {"main.dtp", "main.dtl"}) {
    std::string bytes = read_file(file);
    ASSERT_GT(bytes.size(), 2 + 300 * width);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\x2c\x01", 2));
    EXPECT_EQ(bytes.substr(2 + 299 * width, width), names.back() + '\0');
    EXPECT_EQ(bytes.substr(2 + 300 * width, 6), std::string("\x04\x00main", 6));
  }

  auto second = run_velmor({"@with"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("  No C files have changed...\n"), std::string::npos);
  auto exported = run_velmor({"--export", "json", "@with"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.out.find("  \"" + names[298] + "\",\n  \"" + names[299] + "\"\n],"),
            std::string::npos);
  EXPECT_NE(exported.out.find("{\"level\":299,\"kind\":\"call\",\"name\":\"m299\",\"file\":298,"),
            std::string::npos);
}

}  // namespace
