// The expansion against a deliberately plain one: vectors instead of
// links, a linear search for definitions, and the callers found by walking
// back from the node being expanded for every check. Both run on random
// programs with recursion, repeated calls, macros, labels and calls of
// undefined functions, and must give the same trees and data files.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data_files/data_files.h"
#include "trees/index_table.h"
#include "trees/logical_tree.h"
#include "scan/scanner.h"
#include "test_support.h"

namespace {

using analyser::TreeEntry;

struct Plain {
  int16_t level, kind;
  int32_t line;
  int16_t tally, file_index;
  std::string name;
  uint8_t target;  // a use of a macro that hides a function calls none
};

// The definition a call of `name` in file `file` goes to: the one in that
// file, else the first.
int definition_for(const std::vector<Plain>& physical, const std::string& name, int16_t file) {
  int first = -1;
  for (size_t i = 0; i < physical.size(); ++i)
    if (physical[i].kind == analyser::DEFN && physical[i].name == name) {
      if (physical[i].file_index == file) return static_cast<int>(i);
      if (first < 0) first = static_cast<int>(i);
    }
  return first;
}

// C's main: the first definition named exactly main.
bool is_main(const Plain& entry) { return entry.kind == analyser::DEFN && entry.name == "main"; }

std::vector<Plain> plain_expansion(std::vector<Plain>& physical) {
  std::vector<Plain> tree;
  size_t start = 0;
  while (!is_main(physical[start])) ++start;
  // A body is the entries up to the next definition, of its own file.
  auto in_body = [&physical](size_t i, size_t definition) {
    return physical[i].kind != analyser::DEFN &&
           physical[i].file_index == physical[definition].file_index;
  };
  tree.push_back(physical[start]);
  for (size_t i = start + 1; i < physical.size() && in_body(i, start); ++i)
    tree.push_back(physical[i]);
  for (int16_t level = 1;; ++level) {
    std::vector<Plain> next;
    bool expanded = false;
    for (const Plain& node : tree) {
      next.push_back(node);
      if (node.level != level) continue;
      int d = node.target != analyser::CALLS_NAMED
                  ? -1
                  : definition_for(physical, node.name, node.file_index);
      if (d < 0 || d + 1 >= static_cast<int>(physical.size()) ||
          !in_body(static_cast<size_t>(d) + 1, static_cast<size_t>(d)))
        continue;
      expanded = true;
      size_t cursor = next.size() - 1;
      for (size_t i = static_cast<size_t>(d) + 1;
           i < physical.size() && in_body(i, static_cast<size_t>(d)); ++i) {
        Plain& e = physical[i];
        // The callers: for each lower level, walk back to the nearest
        // node of that level that is no macro.
        auto defined = [&](const Plain& p) {
          if (p.target != analyser::CALLS_NAMED) return -1;
          return definition_for(physical, p.name, p.file_index);
        };
        std::vector<int> chain{defined(next[cursor])};
        for (int want = level - 1; want >= 0; --want)
          for (size_t j = cursor; j-- > 0;)
            if (next[j].level == want && next[j].kind != analyser::MACRO) {
              chain.push_back(defined(next[j]));
              break;
            }
        bool recursive = false;
        for (int c : chain) recursive |= c == defined(e);
        recursive &= defined(e) >= 0;
        recursive |= e.kind == analyser::RECUR;  // once RECUR, always RECUR
        if (recursive) {
          e.level = static_cast<int16_t>(-(level + 1));
          e.kind = analyser::RECUR;
        } else {
          e.level = static_cast<int16_t>(level + 1);
        }
        next.push_back(e);
      }
    }
    tree = std::move(next);
    if (!expanded) break;
  }
  for (Plain& p : tree)
    if (p.level < 0) p.level = static_cast<int16_t>(-p.level);
  for (Plain& p : physical)
    p.level = (p.kind == analyser::DEFN || p.kind == analyser::MACRO) ? 0 : 1;
  return tree;
}

std::vector<std::string> describe_plain(const std::vector<Plain>& list) {
  static const char* const kinds[] = {"PROTO", "CALL", "DEFN", "MACRO", "RECUR", "GOTO", "LABEL"};
  std::vector<std::string> out;
  for (const Plain& p : list)
    out.push_back(std::string(kinds[p.kind]) + " " + p.name + " " + std::to_string(p.line) + " " +
                  std::to_string(p.level) + (p.target == analyser::CALLS_MACRO ? " macro" : "") +
                  " " + std::to_string(p.file_index));
  return out;
}

std::vector<std::string> describe_with_files(const TreeEntry* head) {
  std::vector<std::string> out = testing_support::describe(head);
  size_t i = 0;
  for (const TreeEntry* e = head; e; e = e->next, ++i)
    out[i] += " " + std::to_string(e->file_index);
  return out;
}

// A random program in up to three files.
std::vector<std::string> random_program(std::mt19937& rng) {
  int functions = 3 + static_cast<int>(rng() % 8);
  int files = 1 + static_cast<int>(rng() % 3);
  std::vector<std::string> text(static_cast<size_t>(files));
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int f = -1; f < functions; ++f) {
    std::string& out = text[static_cast<size_t>(pick(files))];
    out += f < 0 ? "int main()\n{\n" : "f" + std::to_string(f) + "()\n{\n";
    int entries = pick(6);
    for (int k = 0; k < entries; ++k) {
      switch (pick(6)) {
        case 0:
          out += "  u" + std::to_string(pick(3)) + "();\n";
          break;
        case 1:
          out += "l" + std::to_string(k) + ":\n";
          break;
        case 2:
          out += "  goto l" + std::to_string(pick(3)) + ";\n";
          break;
        case 3:
          out += "  main();\n";
          break;
        default:
          out += "  f" + std::to_string(pick(functions)) + "();\n";
          break;
      }
    }
    out += "}\n";
    if (pick(4) == 0) out += "#define M" + std::to_string(f + 1) + "(a) (a)\n";
    // A macro of a function's name: its uses are the macro's once the file
    // defined the function before it, else they are expanded like calls.
    if (pick(6) == 0) out += "#define f" + std::to_string(pick(functions)) + "(a) (a)\n";
    if (pick(8) == 0)  // a second definition of the same name in this file
      out += "f" + std::to_string(pick(functions)) + "()\n{\n  f0();\n}\n";
  }
  // A file may begin with a macro: it belongs to no function.
  for (size_t i = 1; i < text.size(); ++i)
    if (pick(3) == 0) text[i] = "#define Q" + std::to_string(i) + "(a) (a)\n" + text[i];
  return text;
}

TEST(ExpansionReference, SameTreesAndDataFilesAsThePlainWay) {
  testing_support::ScratchDir dir;
  std::mt19937 rng(20261222);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> program = random_program(rng);
    analyser::SourceSet set;
    analyser::TreeLists lists;
    int32_t total = 0;
    for (size_t i = 0; i < program.size(); ++i) {
      std::string name = "r" + std::to_string(i) + ".c";
      testing_support::write_file(name, program[i] + "\n");
      analyser::add_source_name(set, name.c_str());
      int32_t count = 0;
      EXPECT_TRUE(
          analyser::scan_source_file(name.c_str(), lists, static_cast<int16_t>(i), total, count)
              .status.ok());
    }
    analyser::link_back(lists.physical_head);
    analyser::remove_duplicate_definitions(lists);
    std::vector<Plain> physical;
    for (const TreeEntry* e = lists.physical_head; e; e = e->next)
      physical.push_back({e->level, e->kind, e->line, e->tally, e->file_index, e->name, e->target});
    std::vector<Plain> expected = plain_expansion(physical);

    analyser::IndexTable table;
    ASSERT_TRUE(analyser::build_index_table(lists, table));
    ::testing::internal::CaptureStdout();
    analyser::build_logical_tree(lists, set, true, nullptr);
    ::testing::internal::GetCapturedStdout();
    analyser::reset_physical_levels(lists);
    ASSERT_EQ(describe_with_files(lists.logical_head), describe_plain(expected))
        << "round " << round << "\n"
        << program[0];
    // A RECUR node is never expanded: the node after it is no deeper.
    for (const TreeEntry* e = lists.logical_head; e; e = e->next)
      if (e->kind == analyser::RECUR && e->next != nullptr) {
        ASSERT_LE(e->next->level, e->level) << "round " << round << " " << e->name;
      }
    ASSERT_EQ(describe_with_files(lists.physical_head), describe_plain(physical));

    // The plain trees written through the same writer give the same bytes.
    analyser::TreeLists plain_lists;
    auto fill = [&](const std::vector<Plain>& from, bool logical) {
      TreeEntry* tail = nullptr;
      for (const Plain& p : from) {
        TreeEntry* e = analyser::pool_new_entry(plain_lists.physical_pool);
        *e = TreeEntry{p.level,
                       p.kind,
                       p.line,
                       p.tally,
                       p.file_index,
                       false,
                       p.target,
                       analyser::pool_copy_name(plain_lists.names, p.name.c_str(), p.name.size()),
                       nullptr,
                       nullptr};
        if (tail)
          tail->next = e;
        else if (logical)
          plain_lists.logical_head = e;
        else
          plain_lists.physical_head = e;
        tail = e;
      }
    };
    fill(physical, false);
    fill(expected, true);
    ASSERT_TRUE(
        analyser::write_data_file("real.dtl", analyser::WhichTree::LOGICAL, lists, set).ok());
    ASSERT_TRUE(
        analyser::write_data_file("plain.dtl", analyser::WhichTree::LOGICAL, plain_lists, set)
            .ok());
    ASSERT_TRUE(
        analyser::write_data_file("real.dtp", analyser::WhichTree::PHYSICAL, lists, set).ok());
    ASSERT_TRUE(
        analyser::write_data_file("plain.dtp", analyser::WhichTree::PHYSICAL, plain_lists, set)
            .ok());
    ASSERT_EQ(testing_support::read_file("real.dtl"), testing_support::read_file("plain.dtl"));
    ASSERT_EQ(testing_support::read_file("real.dtp"), testing_support::read_file("plain.dtp"));
  }
}

}  // namespace
