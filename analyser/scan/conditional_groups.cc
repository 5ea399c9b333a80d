// The conditional groups of a file as the scanner follows them: each
// branch of #if, #ifdef, #ifndef, #elif and #else read from the brace
// depth at its #if, the depth after #endif as the reading says, and the
// definition the entries after a branch's end belong to (alternative
// heads of one body in the branches of a group share it).
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "core_tally.h"
#include "scan/scanner.h"
#include "scan/scanner_rules.h"
#include "trees.h"

namespace analyser {

namespace scanning {

namespace {

// At the end of a later branch of `g`: the branch that moved the depth
// most so far.
void note_branch_end(const ScanState& s, ConditionalGroup& g) {
  int32_t moved = s.brace_depth - g.depth_at_if;
  int32_t widest = g.widest_depth - g.depth_at_if;
  if ((moved < 0 ? -moved : moved) > (widest < 0 ? -widest : widest)) {
    g.widest_depth = s.brace_depth;
    g.widest_open_line = s.last_top_open_line;
    g.widest_region = s.region;
    g.widest_owner = s.owner;
  }
}

// The depth, the open line, the region and their owner put back as they
// were at a branch's end (or at the #if).
void restore(ScanState& s, int32_t depth, int32_t open_line, uint8_t region, TreeEntry* owner) {
  s.brace_depth = depth;
  s.last_top_open_line = open_line;
  s.region = region;
  s.owner = owner;
}

// After a branch's end: what follows belongs to the definition whose body
// the reading has open (or whose head it read). When a branch recorded
// another definition since, its head is appended again so that the entries
// follow it: in "#if A" "int main(void) {" "#else" "int wmain(void) {"
// "#endif" the one body after the group is main's, as a build where A
// holds compiles it (wmain gets a copy where it ends: share_body). Heads
// of one name need none: they are one function.
void continue_owner(ScanState& s, TreeLists& lists, int16_t file_index) {
  if (s.owner == nullptr || s.owner == s.last_definition) return;
  if (s.region != REGION_FUNCTION && !s.body_next) return;
  const char* name = s.owner->name;
  if (s.last_definition != nullptr && std::strcmp(name, s.last_definition->name) == 0) return;
  TreeEntry* e = append_recorded(name, std::strlen(name), s.owner->line, DEFN, lists, file_index);
  s.owner = s.last_definition = e;
  ++s.continuations;
}

// Whether `s` stands where a branch's head may have left it: its body open
// (opened since the #if) or its body next.
bool head_left_open(const ScanState& s, const ConditionalGroup& g) {
  if (s.owner == nullptr) return false;
  if (g.owner_at_if != nullptr && std::strcmp(s.owner->name, g.owner_at_if->name) == 0)
    return false;
  return (g.region_at_if == REGION_NONE && s.region == REGION_FUNCTION) ||
         (s.region == REGION_NONE && s.body_next);
}

// At a branch's end: its head, if it left one open.
void note_branch_head(const ScanState& s, ConditionalGroup& g) {
  if (!head_left_open(s, g)) return;
  try {
    g.heads.push_back(s.owner);
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

// After #endif, the group's first (or widest) branch's head owning the
// body: the other branches' heads of other names share it.
void note_sharers(ScanState& s, const ConditionalGroup& g, const TreeLists& lists) {
  s.sharers.clear();
  if (!head_left_open(s, g)) return;
  try {
    for (TreeEntry* head : g.heads) {
      if (std::strcmp(head->name, s.owner->name) == 0) continue;
      bool known = false;
      for (const TreeEntry* other : s.sharers) known |= std::strcmp(head->name, other->name) == 0;
      if (!known) s.sharers.push_back(head);
    }
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  s.shared_from = lists.physical_tail;
}

}  // namespace

void follow_conditional(ScanState& s, const char* line, TreeLists& lists, int16_t file_index) {
  if (s.reading == EVERY_BRANCH) return;
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '#') return;
  ++p;
  while (*p == ' ' || *p == '\t') ++p;
  const char* word = p;
  while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
         *p == '_')
    ++p;
  std::string_view w(word, static_cast<size_t>(p - word));
  if (w == "if" || w == "ifdef" || w == "ifndef") {
    ConditionalGroup g;
    g.depth_at_if = s.brace_depth;
    g.open_line_at_if = s.last_top_open_line;
    g.region_at_if = s.region;
    g.body_next_at_if = s.body_next;
    g.owner_at_if = s.owner;
    try {
      s.conditionals.push_back(std::move(g));
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
  } else if (w == "elif" || w == "elifdef" || w == "elifndef" || w == "else") {
    if (s.conditionals.empty()) return;
    ConditionalGroup& g = s.conditionals.back();
    note_branch_head(s, g);
    if (!g.has_alternative) {
      g.first_branch_depth = s.brace_depth;
      g.first_branch_open_line = s.last_top_open_line;
      g.first_branch_region = s.region;
      g.first_branch_owner = s.owner;
      g.first_branch_body_next = s.body_next;
      g.has_alternative = true;
      g.widest_depth = s.brace_depth;
      g.widest_open_line = s.last_top_open_line;
      g.widest_region = s.region;
      g.widest_owner = s.owner;
    } else {
      note_branch_end(s, g);
    }
    restore(s, g.depth_at_if, g.open_line_at_if, g.region_at_if, g.owner_at_if);
    s.body_next = g.body_next_at_if;
    continue_owner(s, lists, file_index);
  } else if (w == "endif") {
    if (s.conditionals.empty()) return;
    ConditionalGroup& g = s.conditionals.back();
    if (g.has_alternative) note_branch_head(s, g);
    TreeEntry* current = s.owner;
    bool first_or_widest = false;
    if (s.reading == WIDEST_BRANCH && g.has_alternative) {
      note_branch_end(s, g);
      restore(s, g.widest_depth, g.widest_open_line, g.widest_region, g.widest_owner);
      first_or_widest = true;
    } else if (s.reading == FIRST_BRANCH && g.has_alternative) {
      restore(s, g.first_branch_depth, g.first_branch_open_line, g.first_branch_region,
              g.first_branch_owner);
      first_or_widest = true;
    } else if (s.reading == OTHER_BRANCH && !g.has_alternative) {
      // The other branch of a group without #else is empty.
      restore(s, g.depth_at_if, g.open_line_at_if, g.region_at_if, g.owner_at_if);
    }
    // Outside every body, a head read waits for its body: alternative
    // heads of one body ("#ifdef __STDC__" "int f(int a)" "#else" "int
    // f(a) int a;" "#endif" "{") give it to the first branch's head when
    // that branch ended with one, else to the head read last.
    if (s.region == REGION_NONE) {
      if (first_or_widest && g.first_branch_body_next) {
        s.body_next = true;
        s.owner = g.first_branch_owner;
      } else {
        s.owner = current;
      }
    }
    continue_owner(s, lists, file_index);
    if (first_or_widest && !g.heads.empty()) note_sharers(s, g, lists);
    s.conditionals.pop_back();
  }
}

void share_body(ScanState& s, TreeLists& lists, int16_t file_index) {
  TreeEntry* last = lists.physical_tail;
  std::vector<TreeEntry*> sharers;
  sharers.swap(s.sharers);
  for (const TreeEntry* head : sharers) {
    append_recorded(head->name, std::strlen(head->name), head->line, DEFN, lists, file_index);
    ++s.continuations;
    if (s.shared_from == nullptr || s.shared_from == last) continue;
    for (const TreeEntry* e = s.shared_from->next;; e = e->next) {
      TreeEntry* copy =
          append_recorded(e->name, std::strlen(e->name), e->line, e->kind, lists, file_index);
      copy->target = e->target;
      copy->level = e->level;
      if (e == last) break;
    }
  }
  s.shared_from = nullptr;
}

}  // namespace scanning

}  // namespace analyser
