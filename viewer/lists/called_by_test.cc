// F5, called by: the users in two files each listed once, a name nobody
// uses, a name without a definition, more users than a page holds, Esc
// during the search, the finished window waiting for a key, and F5 from
// its key with Esc at the prompt.
#include "lists/called_by.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "list_test_fixture.h"
#include "lists/list_window.h"
#include "rendering.h"

namespace {

using namespace list_testing;
using namespace viewer;

class CalledBy : public ListFixture {
 protected:
  void search(const char* name, bool completes = true) {
    std::strcpy(state.called_by_name, name);
    open_list_window(0, TITLE_CALLED_BY, "Press ESC to exit CALLED BY ");
    EXPECT_EQ(search_called_by(0, state), completes);
    EXPECT_TRUE(keys_used());
  }
  std::vector<std::string> rows(int first, int last, int column = 0) {
    std::vector<std::string> out;
    for (int r = first; r <= last; ++r) {
      std::string s = row_text(0, r).substr(static_cast<size_t>(column), 40);
      s.erase(s.find_last_not_of(' ') + 1);
      out.push_back(s);
    }
    return out;
  }
};

const char* const FIRST =
    "int main(void) { helper(); other(); helper(); }\n"
    "int other(void) { return 0; }\n"
    "int twice(void) { helper(); helper(); }\n";
const char* const SECOND =
    "#define helper_like(x) (x)\n"
    "#define helper(x) (x)\n"
    "int last(void) { goto helper; helper: return 0; }\n"
    "int helper(void) { return 0; }\n";

// With references followed, a function that names the function without
// calling it is listed beside its callers.
TEST_F(CalledBy, ReferrersBesideCallers) {
  refs = true;
  start({{"r.c",
          "int main(void) { atexit(helper); }\nint other(void) { return helper(); }\n"
          "static const fn table[] = { helper };\nint user(void) { run(table); }\n"
          "int helper(void) { return 0; }\n"}});
  search("helper");
  EXPECT_EQ(rows(5, 8), (std::vector<std::string>{"main", "other", "user", ""}));
}

TEST_F(CalledBy, UsersInTwoFilesEachOnce) {
  start({{"one.c", FIRST}, {"two.c", SECOND}});
  search("helper");
  EXPECT_EQ(row_trimmed(0, 3), std::string(30, '\xcd') + "CALLED BY" + std::string(41, '\xcd'));
  EXPECT_EQ(row_trimmed(0, 4), "helper  called by:");
  // twice holds the macro defined at the top of two.c; last its goto and
  // label; helper's own definition is not a use.
  EXPECT_EQ(rows(5, 9), (std::vector<std::string>{"main", "twice", "last", "", ""}));
  EXPECT_EQ(row_trimmed(0, 24), "Status:");
  EXPECT_EQ(row_trimmed(0, 23), ">Press ESC to exit CALLED BY");
}

// F5 takes the whole name, however long; the list cuts a long user's
// name at its column's edge.
TEST_F(CalledBy, LongNamesWholeInTheSearchCutInTheList) {
  const std::string callee(60, 'c'), user(50, 'u');
  start({{"l.c", "int main(void) { " + user + "(); }\nint " + user + "(void) { " + callee +
                     "(); }\nint " + callee + "(void) { return 0; }\n"}});
  search(callee.c_str());
  EXPECT_EQ(row_trimmed(0, 4), callee + "  called by:");
  EXPECT_EQ(row_text(0, 5).substr(0, 40), user.substr(0, 39) + " ");
  search(callee.substr(0, 59).c_str());
  EXPECT_EQ(row_trimmed(0, 24), "Status: No function name found in Physical Tree");
}

TEST_F(CalledBy, NobodyUsesIt) {
  start({{"one.c", FIRST}, {"two.c", SECOND}});
  search("other_thing");
  EXPECT_EQ(row_trimmed(0, 4), "other_thing  called by:");
  EXPECT_EQ(row_trimmed(0, 5), "");
  EXPECT_EQ(row_trimmed(0, 24), "Status: No function name found in Physical Tree");
  search("main");  // defined, never called
  EXPECT_EQ(row_trimmed(0, 24), "Status: No function name found in Physical Tree");
}

TEST_F(CalledBy, NoDefinitionAtAll) {
  start({{"one.c", FIRST}});
  trees.physical_head = nullptr;
  search("helper");
  EXPECT_EQ(row_trimmed(0, 4), "");
  EXPECT_EQ(row_trimmed(0, 24), "Status: No definitions found in Physical Tree");
}

// Each user's only entry is x: the search finds it without looking at the
// keyboard, so the scripted keys are left for the page question.
std::string many_users(int count) {
  std::string text = "int main(void) { return 0; }\n";
  for (int i = 1; i <= count; ++i) {
    char fn[64];
    std::snprintf(fn, sizeof fn, "int u%02d(void) { x(); }\n", i);
    text += fn;
  }
  return text;
}

TEST_F(CalledBy, MoreUsersThanAPageHolds) {
  start({{"many.c", many_users(36)}});
  keys({ENTER_KEY});
  search("x");
  EXPECT_EQ(row_trimmed(0, 4), "x  called by:");
  // The 35th user, which asked for the page, heads the new page.
  EXPECT_EQ(rows(5, 7), (std::vector<std::string>{"u35", "u36", ""}));
  EXPECT_EQ(row_trimmed(0, 23), ">Press ESC to exit");

  keys({console::key_word_for_char('q')});
  search("x");
  EXPECT_EQ(rows(5, 6), (std::vector<std::string>{"u01", "u02"}));
  EXPECT_EQ(rows(21, 21, 40), (std::vector<std::string>{"u34"}));
  EXPECT_EQ(row_trimmed(0, 23), ">Press ESC to exit");
}

TEST_F(CalledBy, EscStopsTheSearchOtherKeysDoNot) {
  start({{"many.c", many_users(5) + "int v(void) { a(); b(); c(); }\n"}});
  // An arrow key and Alt ] (scan code 27, the code of the Esc character)
  // during the search are dropped; Esc then closes the window at once and
  // the view is back.
  state.view = LOGICAL_TREE;
  std::strcpy(state.called_by_name, "nothing");
  keys({console::key_word(console::SCAN_DOWN, 0), console::key_word(27, 0), ESC_KEY});
  called_by_window(state);
  EXPECT_TRUE(keys_used());
  EXPECT_EQ(row_trimmed(0, 3), std::string(30, '\xcd') + "LOGICAL TREE" + std::string(38, '\xcd'));
  EXPECT_EQ(row_trimmed(0, 23), ">");
}

TEST_F(CalledBy, CompletedWindowStaysUntilAKey) {
  start({{"many.c", many_users(5)}});
  state.view = LOGICAL_TREE;
  std::strcpy(state.called_by_name, "x");
  keys({console::key_word(console::SCAN_F1, 0)});
  called_by_window(state);
  EXPECT_TRUE(keys_used());
  EXPECT_EQ(console::keyboard().pending_scan, -1);
  EXPECT_EQ(row_trimmed(0, 3), std::string(30, '\xcd') + "LOGICAL TREE" + std::string(38, '\xcd'));
}

}  // namespace

namespace {

using namespace list_testing;
using namespace viewer;

class CalledByCommand : public ListFixture {};

TEST_F(CalledByCommand, FromTheKey) {
  start({{"one.c", FIRST}, {"two.c", SECOND}});
  enter_view(PHYSICAL_TREE);
  feed_text(2, "helper\rk");
  press(console::SCAN_F5);
  EXPECT_TRUE(fed_all());
  size_t window = KeyFeeder::seen.size() - 1;
  EXPECT_EQ(seen_row(0, 23), ">Enter function name, label, or ESC to cancel:");
  EXPECT_EQ(seen_row(window, 4), "helper  called by:");
  EXPECT_EQ(seen_row(window, 7), "last");
  EXPECT_EQ(seen_row(window, 23), ">Press ESC to exit CALLED BY");
  EXPECT_EQ(std::string(state.called_by_name), "helper");
  EXPECT_EQ(row_trimmed(2, 3), std::string(30, '\xcd') + "PHYSICAL TREE" + std::string(37, '\xcd'));
  EXPECT_EQ(state.last_key, console::SCAN_F5);

  // Esc at the prompt: nothing is drawn.
  std::string title = row_trimmed(2, 3), first = row_trimmed(2, 4);
  feed_text(2, "ab\x1b");
  press(console::SCAN_F5);
  EXPECT_TRUE(fed_all());
  EXPECT_TRUE(state.called_by_name_cancelled);
  EXPECT_EQ(row_trimmed(2, 3), title);
  EXPECT_EQ(row_trimmed(2, 4), first);
  EXPECT_EQ(row_trimmed(2, 23), ">");
}

}  // namespace
