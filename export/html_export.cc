// The page export: the data as one JSON object inside the page, written
// piece by piece (a tree of millions of nodes is a few arrays of numbers),
// between the page's fixed parts: its markup, style and script.
#include "html_export.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "file_output.h"
#include "page_assets.h"
#include "source_excerpts.h"
#include "utf8_text.h"

namespace exporter {

namespace {

using analyser::TreeEntry;

using Output = FileOutput;

void put_number(Output& out, long value) { out.put(std::to_string(value)); }
// A JSON string of `bytes` (made valid UTF-8), safe inside <script>.
void put_string(Output& out, std::string_view bytes) {
  out.put(script_safe_json(nlohmann::json(as_valid_utf8(bytes)).dump()));
}

// Writes `"key": [item, item, ...]` with `item(i)` writing the i-th one.
template <typename Item>
void put_list(Output& out, const char* key, size_t count, Item item) {
  // The comma comes first, so a member must already have been written to the object before any
  // call of this.
  out.put(",\n\"");
  out.put(key);
  out.put("\": [");
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out.put(",");
    item(i);
  }
  out.put("]");
}

void put_numbers(Output& out, const std::vector<int32_t>& numbers) {
  out.put("[");
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out.put(",");
    put_number(out, numbers[i]);
  }
  out.put("]");
}

// Every name the page shows, once, by number.
struct NameTable {
  // The keys are views of the callers' own characters, not copies, so the entries whose names were
  // added must outlive the table. Equal text at two addresses still gets one number.
  std::unordered_map<std::string_view, int32_t> ids;
  std::vector<const char*> names;

  int32_t id(const char* name) {
    // The next free number is the count of names so far. The first name gets 0, a second name 1,
    // and a repeat of the first returns 0 and leaves `names` as it is.
    auto [it, added] = ids.try_emplace(name, static_cast<int32_t>(names.size()));
    if (added) names.push_back(name);
    return it->second;
  }
};

// The page's data object, from "title" to "sources".
void put_data(Output& out, const analyser::TreeLists& lists, const analyser::SourceSet& set,
              const CallGraph& graph) {
  // All names are numbered before anything is written, because "names" goes out ahead of the lists
  // that refer to it. The later calls of id() only look numbers up; a name first added there would
  // have a number but no text in the page.
  NameTable names;
  std::vector<const TreeEntry*> nodes;
  for (const TreeEntry* e = lists.logical_head; e != nullptr; e = e->next) {
    nodes.push_back(e);
    names.id(e->name);
  }
  std::vector<std::vector<int32_t>> calls(graph.functions.size()), refs(graph.functions.size());
  for (size_t f = 0; f < graph.functions.size(); ++f) {
    names.id(graph.functions[f].definition->name);
    for (const char* name : graph.functions[f].calls) calls[f].push_back(names.id(name));
    for (const char* name : graph.functions[f].refs) refs[f].push_back(names.id(name));
  }
  // The functions whose part of the Physical Tree uses each name, as F5
  // lists them: once each, in Physical Tree order.
  std::vector<std::vector<int32_t>> used_in;
  // The number of the latest definition, counted from 0 in Physical Tree order; -1 until the first
  // one, and entries met before it are skipped.
  int32_t current = -1;
  for (const TreeEntry* e = lists.physical_head; e != nullptr; e = e->next) {
    if (e->kind == analyser::DEFN) {
      ++current;
      continue;
    }
    if (current < 0) continue;
    size_t name = static_cast<size_t>(names.id(e->name));
    if (used_in.size() <= name) used_in.resize(name + 1);
    // `current` never falls, so uses within one function reach a name's list one after another and
    // comparing with the last element is enough. If function 0 calls helper twice, helper's list
    // is just [0].
    if (used_in[name].empty() || used_in[name].back() != current) used_in[name].push_back(current);
  }
  // Names that no definition uses get empty lists, so that used_in[i] always belongs to names[i].
  used_in.resize(names.names.size());

  // "root" is written by hand because put_list would put a comma before the first member.
  out.put("{\"root\": ");
  put_string(out, analyser::root_name(set));
  put_list(out, "files", static_cast<size_t>(set.count),
           [&](size_t i) { put_string(out, set.names[i]); });
  put_list(out, "names", names.names.size(), [&](size_t i) { put_string(out, names.names[i]); });
  // The nodes go out as parallel lists: position i in "level", "kind", "name", "file" and "line"
  // describes the same node. The nesting is held by order and level alone, so main 0, helper 1,
  // leaf 2, helper 1 makes both helpers children of main. Changing the order or length of one list
  // breaks the tree.
  put_list(out, "level", nodes.size(), [&](size_t i) { put_number(out, nodes[i]->level); });
  put_list(out, "kind", nodes.size(), [&](size_t i) { put_number(out, nodes[i]->kind); });
  put_list(out, "name", nodes.size(), [&](size_t i) { put_number(out, names.id(nodes[i]->name)); });
  put_list(out, "file", nodes.size(), [&](size_t i) { put_number(out, nodes[i]->file_index); });
  put_list(out, "line", nodes.size(), [&](size_t i) { put_number(out, nodes[i]->line); });
  // Positions in the node lists, not a flag per node, so it costs nothing where no body is left
  // out.
  std::vector<int32_t> seen;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i]->body_elsewhere) seen.push_back(static_cast<int32_t>(i));
  out.put(",\n\"seen\": ");
  put_numbers(out, seen);
  put_list(out, "functions", graph.functions.size(), [&](size_t i) {
    const TreeEntry& d = *graph.functions[i].definition;
    out.put("[");
    put_number(out, names.id(d.name));
    out.put(",");
    put_number(out, d.file_index);
    out.put(",");
    put_number(out, d.line);
    out.put("]");
  });
  put_list(out, "calls", calls.size(), [&](size_t i) { put_numbers(out, calls[i]); });
  put_list(out, "refs", refs.size(), [&](size_t i) { put_numbers(out, refs[i]); });
  put_list(out, "used_in", used_in.size(), [&](size_t i) { put_numbers(out, used_in[i]); });
  std::vector<std::vector<ExcerptRun>> excerpts = read_excerpts(set, lists);
  put_list(out, "sources", excerpts.size(), [&](size_t file) {
    out.put("[");
    for (size_t r = 0; r < excerpts[file].size(); ++r) {
      const ExcerptRun& run = excerpts[file][r];
      out.put(r > 0 ? ",[" : "[");
      put_number(out, run.first_line);
      out.put(",[");
      for (size_t l = 0; l < run.lines.size(); ++l) {
        if (l > 0) out.put(",");
        // Unlike put_string, this does not repair the text, so it relies on the excerpt lines
        // being valid UTF-8 already; dump() throws otherwise.
        out.put(script_safe_json(nlohmann::json(run.lines[l]).dump()));
      }
      out.put("]]");
    }
    out.put("]");
  });
  out.put("}");
}

// The bytes that `hex` spells, in base64, as a content security policy
// wants a digest.
std::string base64_of_hex(std::string_view hex) {
  static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Setting bit 0x20 folds "A" to "a", so both cases of hex digit work. Other characters are not
  // detected.
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string bytes;
  // Digits are taken in pairs; an odd one at the end is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(nibble(hex[i]) << 4 | nibble(hex[i + 1]));
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0u);
    // A group of n bytes gives n + 1 digits, padded to four with "=". The single byte 4D becomes
    // "TQ==", and a 32-byte digest becomes 43 digits and one "=".
    for (size_t k = 0; k < 4; ++k) out += k <= n ? DIGITS[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

// Writes the markup `PAGE_HTML` with each of its places filled.
void put_page(Output& out, const std::string& title, const std::function<void()>& data) {
  struct Place {
    std::string_view mark;
    std::function<void()> fill;
  };
  // The policy's digest must be that of the script exactly as written, or the browser refuses to
  // run it, so PAGE_JS and PAGE_JS_SHA256 have to change together.
  const Place places[] = {
      {"@TITLE@", [&] { out.put(html_escaped(title)); }},
      {"@STYLE@", [&] { out.put(PAGE_CSS); }},
      {"@DATA@", data},
      {"@SCRIPT@", [&] { out.put(PAGE_JS); }},
      {"@SCRIPT_HASH@", [&] { out.put(base64_of_hex(PAGE_JS_SHA256)); }},
  };
  std::string_view page = PAGE_HTML;
  // Each round fills the earliest mark left and then drops the markup up to its end. Only the
  // markup is searched, never the text filled in, so a file name containing "@DATA@" stays plain
  // text. The closing "@" keeps "@SCRIPT@" from matching inside "@SCRIPT_HASH@".
  for (;;) {
    const Place* first = nullptr;
    size_t first_at = std::string_view::npos;
    for (const Place& place : places) {
      size_t at = page.find(place.mark);
      // npos is the largest size_t, so a mark that is not found can never win.
      if (at < first_at) {
        first_at = at;
        first = &place;
      }
    }
    if (first == nullptr) break;
    out.put(page.substr(0, first_at));
    first->fill();
    page.remove_prefix(first_at + first->mark.size());
  }
  out.put(page);
}

}  // namespace

std::string html_escaped(std::string_view text) {
  std::string out;
  // One pass over the text, so the "&" of a reference just written is not escaped again. Bytes of
  // multi-byte characters match no case and are copied unchanged.
  for (char c : as_visible_utf8(text)) switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  return out;
}

std::string script_safe_json(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  // In valid JSON a "<" can occur only inside a string, where the escape parses back to the same
  // character, so the data does not change.
  for (char c : json)
    if (c == '<')
      out += "\\u003c";
    else
      out += c;
  return out;
}

bool write_html(std::FILE* file, const analyser::TreeLists& lists, const analyser::SourceSet& set,
                const CallGraph& graph) {
  Output out{file, {}};
  // The root and the file that holds it.
  std::string title = std::string(analyser::root_name(set)) + "()";
  const TreeEntry* root = lists.logical_head;
  // With an empty tree or a file index outside the set, the title stays at the root's name and
  // "()".
  if (root != nullptr && root->file_index >= 0 && root->file_index < set.count)
    title += " in " + std::string(set.names[root->file_index]);
  put_page(out, title, [&] { put_data(out, lists, set, graph); });
  // No single put is checked; the result for the whole page is taken here.
  return out.finish();
}

}  // namespace exporter
