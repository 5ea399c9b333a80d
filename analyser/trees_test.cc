// The tree records: duplicate definitions within a file, level resets that
// keep the kinds, and pool records that never move.
#include "trees.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using analyser::TreeEntry;
using analyser::TreeLists;

// Appends one record at the tail of the physical list. Definitions and macros get level 0 and
// every other kind level 1, the same levels ResetLevelsKeepsKinds expects to get back.
void add(TreeLists& lists, int16_t kind, const char* name, int16_t file, int32_t line) {
  TreeEntry* e = analyser::pool_new_entry(lists.physical_pool);
  e->kind = kind;
  e->name = analyser::pool_copy_name(lists.names, name, std::strlen(name));
  e->file_index = file;
  e->line = line;
  e->level = (kind == analyser::DEFN || kind == analyser::MACRO) ? 0 : 1;
  analyser::append_entry(lists, e);
}

TEST(Trees, DuplicateDefinitionsWithinAFileJoinTheFirst) {
  TreeLists lists;
  add(lists, analyser::CALL, "z", 0, 1);  // before any definition: stays first
  add(lists, analyser::DEFN, "f", 0, 2);  // kept, with the calls of both
  add(lists, analyser::CALL, "a", 0, 3);
  add(lists, analyser::DEFN, "main", 0, 4);
  add(lists, analyser::DEFN, "f", 0, 8);  // removed: its calls join the first f
  add(lists, analyser::CALL, "b", 0, 9);
  add(lists, analyser::MACRO, "M", 0, 10);
  add(lists, analyser::DEFN, "f", 1, 1);  // other file: kept
  add(lists, analyser::DEFN, "g", 1, 5);
  add(lists, analyser::CALL, "c", 1, 6);
  add(lists, analyser::DEFN, "g", 1, 7);  // removed, nothing to move
  add(lists, analyser::DEFN, "g", 1, 9);  // removed, and it is the tail
  add(lists, analyser::CALL, "d", 1, 10);
  analyser::remove_duplicate_definitions(lists);
  EXPECT_EQ(testing_support::describe(lists.physical_head),
            (std::vector<std::string>{"CALL z 1 1", "DEFN f 2 0", "CALL a 3 1", "CALL b 9 1",
                                      "MACRO M 10 0", "DEFN main 4 0", "DEFN f 1 0", "DEFN g 5 0",
                                      "CALL c 6 1", "CALL d 10 1"}));
  EXPECT_STREQ(lists.physical_tail->name, "d");
  EXPECT_EQ(lists.physical_tail->next, nullptr);
  EXPECT_EQ(lists.physical_head->prev, nullptr);
  EXPECT_EQ(lists.physical_tail->prev->line, 6);
}

TEST(Trees, ResetLevelsKeepsKinds) {
  TreeLists lists;
  add(lists, analyser::DEFN, "f", 0, 1);
  add(lists, analyser::RECUR, "f", 0, 2);
  add(lists, analyser::LABEL, "x", 0, 3);
  add(lists, analyser::MACRO, "M", 0, 4);
  // add() never gives level -7, so a record the reset passes over shows up in the strings below.
  for (TreeEntry* e = lists.physical_head; e; e = e->next) e->level = -7;
  analyser::reset_physical_levels(lists);
  EXPECT_EQ(testing_support::describe(lists.physical_head),
            (std::vector<std::string>{"DEFN f 1 0", "RECUR f 2 1", "LABEL x 3 1", "MACRO M 4 0"}));
}

TEST(Trees, PoolRecordsNeverMove) {
  TreeLists lists;
  std::vector<TreeEntry*> seen;
  for (int i = 0; i < 5000; ++i) {
    add(lists, analyser::CALL, "c", 0, static_cast<int16_t>(i));
    // append_entry has just made the new record the tail, so this saves its address while the pool
    // is still growing.
    seen.push_back(lists.physical_tail);
  }
  int i = 0;
  for (TreeEntry* e = lists.physical_head; e; e = e->next, ++i)
    ASSERT_EQ(e, seen[static_cast<size_t>(i)]);
  // The loop alone would also pass on a list that ended early, so the number of records walked is
  // checked too.
  EXPECT_EQ(i, 5000);
}

}  // namespace
