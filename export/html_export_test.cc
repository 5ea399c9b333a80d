// The page export: one file that asks for nothing outside itself, its data
// readable as JSON, names that cannot leave their strings, and the source
// lines it carries. The page's behaviour is tested in a browser
// (page/page_test.js).
#include "html_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>

#include "export_test_support.h"
#include "source_excerpts.h"
#include "test_support.h"

namespace {

using nlohmann::json;

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The JSON between the data element's tags.
json page_data(const std::string& page) {
  const std::string open = "<script type=\"application/json\" id=\"velmor-data\">";
  size_t start = page.find(open);
  EXPECT_NE(start, std::string::npos);
  start += open.size();
  return json::parse(page.substr(start, page.find("</script>", start) - start));
}

TEST(HtmlExport, OnePageWithItsDataAndNothingToFetch) {
  testing_support::ScratchDir dir;
  analyser::TreeLists lists;
  testing_support::analyse_files(
      {{"p.c",
        "int main(void)\n{\n  helper();\n  helper();\n}\nvoid helper(void)\n{\n  leaf();\n}\n"
        "void leaf(void)\n{\n}\n"}},
      lists);
  analyser::SourceSet set;
  const std::string hostile = "</script><script>alert(1)</script>&\".c";
  analyser::add_source_name(set, hostile.c_str());
  exporter::CallGraph graph = exporter::build_call_graph(lists);
  bool ok = false;
  std::string page = export_testing::written(
      [&](std::FILE* f) { return exporter::write_html(f, lists, set, graph); }, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  // The page's own two scripts and nothing else: the name stays in its
  // string, and no address is named.
  EXPECT_EQ(count_of(page, "<script"), 2u);
  EXPECT_EQ(count_of(page, "</script>"), 2u);
  for (const char* outside : {"http:", "https:", "url(", "<link", "src=", "@import"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  EXPECT_NE(page.find("content=\"default-src 'none'"), std::string::npos);
  // Only the page's own script may run: the policy names its digest.
  size_t digest = page.find("script-src 'sha256-");
  ASSERT_NE(digest, std::string::npos);
  EXPECT_EQ(page.substr(digest + 19 + 43, 2), "='");
  EXPECT_NE(page.find("<title>main() in &lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;&amp;"
                      "&quot;.c - Logical Tree</title>"),
            std::string::npos);

  json data = page_data(page);
  EXPECT_EQ(data["files"], json({hostile}));
  EXPECT_EQ(data["root"], "main");
  std::vector<std::string> tree;
  for (size_t i = 0; i < data["level"].size(); ++i)
    tree.push_back(data["names"][data["name"][i].get<size_t>()].get<std::string>() + " " +
                   std::to_string(data["level"][i].get<int>()));
  EXPECT_EQ(tree, std::vector<std::string>({"main 0", "helper 1", "leaf 2", "helper 1", "leaf 2"}));
  // helper is used in main, leaf in helper; helper calls leaf.
  auto name_id = [&](const char* name) {
    for (size_t i = 0; i < data["names"].size(); ++i)
      if (data["names"][i] == name) return i;
    return size_t{0};
  };
  EXPECT_EQ(data["used_in"][name_id("helper")], json::array({0}));
  EXPECT_EQ(data["used_in"][name_id("leaf")], json::array({1}));
  EXPECT_EQ(data["calls"][1], json::array({name_id("leaf")}));
  // The source named no file that can be read: no lines.
  EXPECT_EQ(data["sources"], json::parse("[[]]"));
}

TEST(HtmlExport, TextForMarkupAndScripts) {
  EXPECT_EQ(exporter::html_escaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
  EXPECT_EQ(exporter::html_escaped("caf\xE9"), "caf\\xE9");
  EXPECT_EQ(exporter::html_escaped("t\033]2;X\007.c"), "t\\x1B]2;X\\x07.c");
  EXPECT_EQ(exporter::script_safe_json("[\"</script><!--\"]"), "[\"\\u003c/script>\\u003c!--\"]");
}

TEST(HtmlExport, ExcerptsHoldTheLinesAroundEachEntry) {
  testing_support::ScratchDir dir;
  std::string text;
  for (int i = 1; i <= 30; ++i) {
    if (i == 10)
      text += "void f(void)\n";
    else if (i == 11)
      text += "{\n";
    else if (i == 12)
      text += "  g();\r\n";
    else if (i == 13)
      text += "}\n";
    else if (i == 25)
      text += std::string(400, 'x') + "\n";
    else
      text += "/* line " + std::to_string(i) + " */\n";
  }
  text += "int main(void)\n{\n  f();\n}\n";
  analyser::TreeLists lists;
  testing_support::analyse_files({{"p.c", text}}, lists);
  analyser::SourceSet set;
  analyser::add_source_name(set, "p.c");
  std::vector<std::vector<exporter::ExcerptRun>> excerpts = exporter::read_excerpts(set, lists);
  ASSERT_EQ(excerpts.size(), 1u);
  // Lines 7 to 15 around f and its call of g, then 28 to 34 around main.
  ASSERT_EQ(excerpts[0].size(), 2u);
  EXPECT_EQ(excerpts[0][0].first_line, 7);
  ASSERT_EQ(excerpts[0][0].lines.size(), 9u);
  EXPECT_EQ(excerpts[0][0].lines[0], "/* line 7 */");
  EXPECT_EQ(excerpts[0][0].lines[5], "  g();");
  EXPECT_EQ(excerpts[0][1].first_line, 28);
  EXPECT_EQ(excerpts[0][1].lines.back(), "}");

  // A long line is cut; a source that is no longer a regular file has none.
  analyser::TreeLists far;
  testing_support::analyse_files({{"q.c", text + "void h(void)\n{\n}\n"}}, far);
  for (analyser::TreeEntry* e = far.physical_head; e != nullptr; e = e->next)
    if (e->line == 34 + 1) e->line = 25;
  analyser::SourceSet q;
  analyser::add_source_name(q, "q.c");
  excerpts = exporter::read_excerpts(q, far);
  bool cut = false;
  for (const exporter::ExcerptRun& run : excerpts[0])
    for (const std::string& line : run.lines)
      cut |= line == std::string(exporter::EXCERPT_LINE_BYTES, 'x') + "...";
  EXPECT_TRUE(cut);
  // A line number far past the file's end (a damaged data file) asks for
  // nothing more.
  far.physical_head->line = 2000000000;
  excerpts = exporter::read_excerpts(q, far);
  EXPECT_FALSE(excerpts[0].empty());
  std::remove("q.c");
  ASSERT_EQ(mkfifo("q.c", 0600), 0);
  excerpts = exporter::read_excerpts(q, far);
  EXPECT_TRUE(excerpts[0].empty());
}

}  // namespace
