// Definitions written through an object-like macro's name take the name the
// macro stands for only where the macro stands: in its own file, from its
// "#define" to its "#undef" (a macro of a .c file renames nothing in
// another), so a program whose test file renames its main() around an
// include keeps the main() after the "#undef" and every other file's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testing_support::describe;
using Entries = std::vector<std::string>;

TEST(ObjectMacros, ADefinitionIsRenamedOnlyWhereTheMacroStands) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  testing_support::analyse_files(
      {{"all.c",
        "#define main main_test_one\n"
        "int main(void) { return one(); }\n"
        "#undef main\n"
        "int main(void) { return main_test_one() + two(); }\n"
        "int one(void) { return 1; }\n"
        "int two(void) { return start(); }\n"},
       {"other.c",
        "#define start start_other\n"
        "int start(void) { return 3; }\n"},
       {"more.c", "int start(void) { return later(); }\nint later(void) { return 4; }\n"}},
      lists);
  EXPECT_EQ(describe(lists.logical_head),
            (Entries{"DEFN main 4 0", "CALL main_test_one 4 1", "CALL one 2 2", "CALL two 4 1",
                     "CALL start 6 2", "CALL later 1 3"}));
}

// A macro defined in two branches, once function-like and once naming a
// function (`debug(...)` compiled away, or `debug` standing for `eprint`):
// a call stays the macro's, as the configuration decides.
TEST(ObjectMacros, AFunctionLikeBranchKeepsTheCallAsWritten) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  testing_support::analyse_files(
      {{"d.c",
        "#ifdef NDEBUG\n#define debug(...)\n#else\n#define debug eprint\n#endif\n"
        "void eprint(const char *s) { write_out(s); }\n"
        "int main(void) { debug(\"x\"); return 0; }\n"}},
      lists);
  EXPECT_EQ(describe(lists.logical_head), (Entries{"DEFN main 7 0", "CALL debug 7 1"}));
}

}  // namespace
