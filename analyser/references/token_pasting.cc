// Names made by pasting ("##") in macros, where the arguments are plain
// names written at the use: the macro's replacement text with the
// arguments put in, pasted and rescanned for the function-like macros it
// uses (a few levels deep), without the rest of a preprocessor. A use in a
// body refers to the names it makes; a use at file scope that expands to
// function definitions gives those functions, each with the calls and the
// references of its part of the text.
#include <atomic>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "references/references_rules.h"

namespace analyser {

namespace referencing {

namespace {

bool name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }

// A token of a replacement text: a name (made: it came from an argument or
// a paste), "##", "#", another punctuator, or a literal or number (no
// name). An empty name stands for an argument that was no plain name.
struct Token {
  enum Kind : uint8_t { NAME, PASTE, HASH, PUNCT, OTHER };
  Kind kind = OTHER;
  std::string text;
  bool made = false;
};

std::vector<Token> tokens_of(const std::string& text) {
  std::vector<Token> out;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (name_start(c)) {
      size_t j = i;
      while (j < text.size() && name_char(text[j])) ++j;
      out.push_back({Token::NAME, text.substr(i, j - i), false});
      i = j;
    } else if (c >= '0' && c <= '9') {
      while (i < text.size() && (name_char(text[i]) || text[i] == '.')) ++i;
      out.push_back({Token::OTHER, "0", false});
    } else if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < text.size() && text[j] != c) j += text[j] == '\\' ? 2 : 1;
      i = j + 1;
      out.push_back({Token::OTHER, "\"\"", false});
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
    } else if (c == '#' && i + 1 < text.size() && text[i + 1] == '#') {
      out.push_back({Token::PASTE, "##", false});
      i += 2;
    } else if (c == '#') {
      out.push_back({Token::HASH, "#", false});
      ++i;
    } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '>') {
      out.push_back({Token::PUNCT, ".", false});  // "->" as "."
      i += 2;
    } else {
      out.push_back({Token::PUNCT, std::string(1, c), false});
      ++i;
    }
  }
  return out;
}

// The arguments of a use that starts at tokens[open] ("("), each a plain
// name or empty; `close` is set to the matching ")". False when it does
// not close.
bool arguments_at(const std::vector<Token>& tokens, size_t open, std::vector<std::string>& args,
                  size_t& close) {
  int depth = 0;
  size_t start = open + 1;
  for (size_t i = open; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == Token::PUNCT && t.text == "(") ++depth;
    bool ends = t.kind == Token::PUNCT && t.text == ")" && --depth == 0;
    if (ends || (depth == 1 && t.kind == Token::PUNCT && t.text == ",")) {
      if (i > start || !ends || !args.empty())
        args.push_back(i == start + 1 && tokens[start].kind == Token::NAME ? tokens[start].text
                                                                           : std::string());
      start = i + 1;
      if (ends) {
        close = i;
        return true;
      }
    }
  }
  return false;
}

struct Expander {
  const ReferenceStore& store;
  // The function-like macros by name, shared by the expanders side by side.
  const std::unordered_map<std::string, std::vector<size_t>>& by_name;
  std::unordered_map<size_t, std::vector<Token>> tokens;  // each macro's, once

  int find(const std::string& name, int16_t file) const {
    auto it = by_name.find(name);
    if (it == by_name.end()) return -1;
    for (size_t m : it->second)
      if (store.macros[m].file_index == file) return static_cast<int>(m);
    return static_cast<int>(it->second.front());
  }

  // The macro's text with `args` put in and pasted, its uses of other
  // function-like macros expanded in turn.
  std::vector<Token> expand(size_t m, const std::vector<std::string>& args, int16_t file,
                            int levels, size_t& budget) {
    const ReferenceMacro& macro = store.macros[m];
    auto known = tokens.find(m);
    if (known == tokens.end()) known = tokens.emplace(m, tokens_of(macro.text)).first;
    const std::vector<Token>& raw = known->second;
    std::vector<Token> put;
    for (size_t i = 0; i < raw.size(); ++i) {
      Token t = raw[i];
      if (t.kind == Token::HASH && i + 1 < raw.size() && raw[i + 1].kind == Token::NAME) {
        ++i;  // "#x": a string
        put.push_back({Token::OTHER, "\"\"", false});
        continue;
      }
      if (t.kind == Token::NAME) {
        for (size_t p = 0; p < macro.parameters.size(); ++p)
          if (macro.parameters[p] == t.text) {
            t.text = p < args.size() ? args[p] : std::string();
            t.made = true;
            break;
          }
      }
      put.push_back(std::move(t));
    }
    // Pasting: the names on both sides of "##" join.
    std::vector<Token> pasted;
    for (size_t i = 0; i < put.size(); ++i) {
      if (put[i].kind == Token::PASTE && !pasted.empty() && i + 1 < put.size()) {
        Token& left = pasted.back();
        const Token& right = put[++i];
        bool names = left.kind == Token::NAME && right.kind == Token::NAME;
        bool whole = names && !left.text.empty() && !right.text.empty();
        left.text = whole ? left.text + right.text : std::string();
        left.kind = names ? Token::NAME : Token::OTHER;
        left.made = true;
        continue;
      }
      if (put[i].kind != Token::PASTE) pasted.push_back(std::move(put[i]));
    }
    if (levels == 0) return pasted;
    // Rescanning: a function-like macro used with arguments is expanded.
    std::vector<Token> out;
    for (size_t i = 0; i < pasted.size(); ++i) {
      const Token& t = pasted[i];
      int inner = -1;
      if (t.kind == Token::NAME && !t.text.empty() && i + 1 < pasted.size() &&
          pasted[i + 1].kind == Token::PUNCT && pasted[i + 1].text == "(" && budget > 0)
        inner = find(t.text, file);
      std::vector<std::string> inner_args;
      size_t close = 0;
      if (inner >= 0 && static_cast<size_t>(inner) != m &&
          arguments_at(pasted, i + 1, inner_args, close)) {
        --budget;
        std::vector<Token> more =
            expand(static_cast<size_t>(inner), inner_args, file, levels - 1, budget);
        out.push_back(t);  // the macro's own name stays, for its other uses
        out.insert(out.end(), more.begin(), more.end());
        i = close;
        continue;
      }
      out.push_back(t);
    }
    return out;
  }
};

bool is_keyword(const std::string& n) {
  return statement_word(n) || expression_keyword(n) || n == "defined" || n == "__typeof__" ||
         n == "typeof" || n == "__attribute__";
}

}  // namespace

void note_macro_use(ReferenceStore& store, std::string_view name, const char* open, int32_t line,
                    TreeEntry* after, bool file_scope) {
  // The arguments, when they close on this line.
  std::vector<std::string> args;
  int depth = 0;
  const char* start = open + 1;
  for (const char* p = open; *p != '\0'; ++p) {
    if (*p == '"' || *p == '\'') {
      char q = *p;
      for (++p; *p != '\0' && *p != q; ++p)
        if (*p == '\\' && p[1] != '\0') ++p;
      if (*p == '\0') return;
      continue;
    }
    if (*p == '(') ++depth;
    bool ends = *p == ')' && --depth == 0;
    if (ends || (depth == 1 && *p == ',')) {
      const char* a = start;
      const char* b = p;
      while (a < b && (*a == ' ' || *a == '\t')) ++a;
      while (b > a && (b[-1] == ' ' || b[-1] == '\t')) --b;
      bool plain = a < b && name_start(*a);
      for (const char* q = a; plain && q < b; ++q) plain = name_char(*q);
      if (a < b || !ends || !args.empty()) args.emplace_back(plain ? std::string(a, b) : "");
      start = p + 1;
      if (ends) break;
    }
  }
  if (depth != 0) return;
  // A file-scope statement of a name and plain names only: most such are
  // declarations, which a macro's absence makes nothing of later.
  bool any = false;
  for (const std::string& a : args) any = any || !a.empty();
  if (!any) return;
  try {
    make_room(store.uses, 1, sizeof(MacroUse));
    store.uses.push_back({std::string(name), std::move(args), store.file_index, line,
                          store.line_state.body, after, file_scope, store.candidates.size()});
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

void expand_macro_uses(ReferenceStore& store, TreeLists& lists,
                       const NameMap<const TreeEntry*>& defined,
                       std::vector<const TreeEntry*>& generated_entries) {
  if (store.uses.empty() || store.macros.empty()) return;
  std::unordered_map<std::string, std::vector<size_t>> by_name;
  for (size_t m = 0; m < store.macros.size(); ++m)
    if (!store.macros[m].object_like) by_name[store.macros[m].name].push_back(m);
  // Each use expanded side by side, an expander to each piece of the uses;
  // only macros that paste, here or in what they use, make new names, and
  // only those expansions are kept. Memory short in a piece stops the run
  // here.
  std::vector<std::vector<Token>> expanded;
  make_room(expanded, store.uses.size(), sizeof(std::vector<Token>));
  expanded.resize(store.uses.size());
  std::atomic<bool> short_of_memory{false};
  in_ranges(store.uses.size(), [&](size_t from, size_t to) {
    try {
      Expander x{store, by_name, {}};
      for (size_t u = from; u < to; ++u) {
        const MacroUse& use = store.uses[u];
        int m = x.find(use.name, use.file_index);
        if (m < 0) continue;
        size_t budget = 64;
        std::vector<Token> tokens =
            x.expand(static_cast<size_t>(m), use.arguments, use.file_index, 6, budget);
        bool made = false;
        for (const Token& t : tokens) made = made || (t.kind == Token::NAME && t.made);
        if (made) expanded[u] = std::move(tokens);
      }
    } catch (const std::bad_alloc&) {
      short_of_memory = true;
    }
  });
  if (short_of_memory) out_of_memory();
  struct Expansion {
    const MacroUse* use;
    std::vector<Token> tokens;
  };
  std::vector<Expansion> expansions;
  std::unordered_set<std::string> generated;
  for (size_t u = 0; u < store.uses.size(); ++u) {
    if (expanded[u].empty()) continue;
    const MacroUse& use = store.uses[u];
    std::vector<Token> tokens = std::move(expanded[u]);
    if (use.file_scope) {
      // The definitions it makes: a name, a parameter list, a body.
      int depth = 0;
      for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::PUNCT && (t.text == "{" || t.text == "(")) ++depth;
        if (t.kind == Token::PUNCT && (t.text == "}" || t.text == ")")) --depth;
        if (depth != 0 || t.kind != Token::NAME || t.text.empty() || is_keyword(t.text)) continue;
        std::vector<std::string> ignored;
        size_t close = 0;
        if (tokens[i + 1].kind == Token::PUNCT && tokens[i + 1].text == "(" &&
            arguments_at(tokens, i + 1, ignored, close) && close + 1 < tokens.size() &&
            tokens[close + 1].kind == Token::PUNCT && tokens[close + 1].text == "{")
          generated.insert(t.text);
      }
    }
    expansions.push_back({&use, std::move(tokens)});
  }
  int64_t& counter = core().physical_tree_bytes;
  auto insert_after = [&](TreeEntry* after, const std::string& name, int16_t kind,
                          const MacroUse& use) {
    TreeEntry* e = counted_entry(lists.physical_pool, counter, counted_entry_bytes(name.size()));
    e->name = pool_copy_name(lists.names, name.c_str(), name.size());
    if (e->name == nullptr) out_of_memory();
    e->kind = kind;
    e->level = kind == DEFN ? 0 : 1;
    e->line = use.line;
    e->file_index = use.file_index;
    insert_entry_after(lists, after, e);
    return e;
  };
  // In a body: the names a use made are references at the use, among the
  // candidates in their place (put there once all are known).
  const size_t scanned = store.candidates.size();
  std::vector<std::pair<size_t, ReferenceCandidate>> at_uses;
  for (const Expansion& ex : expansions) {
    const MacroUse& use = *ex.use;
    if (use.file_scope) continue;
    for (const Token& t : ex.tokens) {
      if (t.kind != Token::NAME || !t.made || t.text.empty() || is_keyword(t.text)) continue;
      add_candidate(store, t.text, use.line, use.after);
      ReferenceCandidate c = store.candidates.back();
      store.candidates.pop_back();
      c.body = use.body;
      c.file_index = use.file_index;
      make_room(at_uses, 1, sizeof(at_uses[0]));
      at_uses.push_back({use.candidates_before, c});
    }
  }
  if (!at_uses.empty()) {
    // Merged in place from the back: at each place the names of the uses
    // there come before the candidate kept there.
    make_room(store.candidates, at_uses.size(), sizeof(ReferenceCandidate));
    std::vector<ReferenceCandidate>& all = store.candidates;
    all.resize(scanned + at_uses.size());
    size_t write = all.size();
    size_t next = at_uses.size();
    for (size_t c = scanned + 1; c-- > 0;) {
      if (c < scanned) all[--write] = all[c];
      while (next > 0 && at_uses[next - 1].first == c) all[--write] = at_uses[--next].second;
    }
  }
  for (const Expansion& ex : expansions) {
    const MacroUse& use = *ex.use;
    const std::vector<Token>& tokens = ex.tokens;
    if (!use.file_scope) continue;
    TreeEntry* place = use.after;
    int parens = 0, braces = 0;
    bool in_function = false, head = false;
    uint32_t body = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      if (t.kind == Token::PUNCT) {
        if (t.text == "(") ++parens;
        if (t.text == ")" && parens > 0) --parens;
        if (t.text == "{" && ++braces == 1 && head) {
          in_function = true;
          head = false;
        }
        if (t.text == "}" && braces > 0 && --braces == 0) in_function = false;
        if (t.text == ";" && braces == 0) head = false;
        continue;
      }
      int depth = parens + braces;
      if (t.kind != Token::NAME || t.text.empty() || is_keyword(t.text)) continue;
      bool member = i > 0 && tokens[i - 1].kind == Token::PUNCT && tokens[i - 1].text == ".";
      bool called = i + 1 < tokens.size() && tokens[i + 1].kind == Token::PUNCT &&
                    tokens[i + 1].text == "(";
      if (depth == 0 && called && generated.count(t.text) != 0) {
        place = insert_after(place, t.text, DEFN, use);
        try {
          generated_entries.push_back(place);
        } catch (const std::bad_alloc&) {
          out_of_memory();
        }
        head = true;
        body = ++store.bodies;
        continue;
      }
      if (!in_function || member) continue;
      if (called && (name_map_find(defined, t.text) != nullptr || generated.count(t.text) != 0)) {
        place = insert_after(place, t.text, CALL, use);
      } else if (!called) {
        add_candidate(store, t.text, use.line, place);
        store.candidates.back().body = body;
        store.candidates.back().file_index = use.file_index;
      }
    }
  }
}

}  // namespace referencing

}  // namespace analyser
