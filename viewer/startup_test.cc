// The start-up after a reload: the first screen is the Logical Tree's, up
// before the Physical Tree is built; the Physical Tree's two views are
// placed once it is, and every page then shows what a start with both
// trees shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_loop.h"
#include "key_words.h"
#include "pages.h"
#include "startup.h"
#include "test_support.h"
#include "viewer_fixture.h"

namespace {

using console::screen;

// Every cell of a page, characters and attributes, a row a string.
std::vector<std::string> page_cells(int page) {
  std::vector<std::string> rows;
  for (const auto& row : screen().pages[page].cells) {
    std::string cells;
    for (const auto& c : row) {
      cells += static_cast<char>(c.character);
      cells += static_cast<char>(c.attribute);
    }
    rows.push_back(cells);
  }
  return rows;
}

// The rows where two pages differ, for a failure's message.
std::vector<int> differing_rows(const std::vector<std::string>& a,
                                const std::vector<std::string>& b) {
  std::vector<int> rows;
  for (size_t r = 0; r < a.size() && r < b.size(); ++r)
    if (a[r] != b[r]) rows.push_back(static_cast<int>(r));
  return rows;
}

class PhysicalTreeLater : public viewer_testing::ViewerTest {
 protected:
  // The four pages of a start with both trees there.
  void start_with_both(const std::string& text) {
    start({{"prog.c", text}});
    viewer::show_first_screen(state);
    physical_top = state.page_top[viewer::PHYSICAL_TREE].entry->name;
    physical_file_top = state.page_top[viewer::PHYSICAL_FILE].text->line_number;
    shown = views_shown();
    restart();
  }
  // The first screen, then each view as F2 shows it, the last the Logical
  // Tree's again.
  std::vector<std::vector<std::string>> views_shown() {
    std::vector<std::vector<std::string>> pages = {page_cells(0)};
    for (int view = 1; view <= 4; ++view) {
      press(console::SCAN_F2);
      pages.push_back(page_cells(view % 4));
    }
    return pages;
  }
  // A start as after a reload: the Physical Tree comes after the first
  // screen, built when `build` is called.
  void start_before_the_physical_tree(const std::string& text) {
    main_file = testing_support::analyse_files({{"prog.c", text}}, trees, true);
    analyser::add_source_name(set, "prog.c");
    built = trees.physical_head;
    trees.physical_head = nullptr;
    trees.physical_later = true;
    viewer::start_viewer(state, trees, sources, set, main_file.c_str());
    viewer::show_first_screen(state);
  }
  void build() {
    trees.physical_head = built;
    trees.physical_later = false;
    viewer::place_physical_views(state);
  }
  std::vector<std::vector<std::string>> shown;
  std::string physical_top;
  int physical_file_top = 0;
  analyser::TreeEntry* built = nullptr;
};

TEST_F(PhysicalTreeLater, TheFirstScreenComesFirstAndThePagesEndTheSame) {
  const std::string program = "int main()\n{\n  helper();\n}\nhelper()\n{\n}\n";
  // A function past line 99,999 that main() never calls: only the Physical
  // Tree knows its line, which widens both trees' number column.
  const std::string far = program + std::string(100000, '\n') + "far()\n{\n}\n";
  for (bool widened : {false, true}) {
    const std::string& text = widened ? far : program;
    start_with_both(text);
    start_before_the_physical_tree(text);
    EXPECT_EQ(state.page_top[viewer::PHYSICAL_TREE].entry, nullptr);
    EXPECT_EQ(state.page_top[viewer::PHYSICAL_FILE].text, nullptr);
    EXPECT_EQ(page_cells(0) == shown[0], !widened);
    EXPECT_EQ(state.number_width, 5);
    build();
    EXPECT_EQ(state.page_top[viewer::PHYSICAL_TREE].entry->name, physical_top);
    EXPECT_EQ(state.page_top[viewer::PHYSICAL_FILE].text->line_number, physical_file_top);
    EXPECT_EQ(state.number_width, widened ? 6 : 5);
    EXPECT_EQ(differing_rows(page_cells(0), shown[0]), std::vector<int>{});
    // Placed once: a second call changes nothing.
    viewer::place_physical_views(state);
    auto later = views_shown();
    for (size_t k = 0; k < later.size(); ++k)
      EXPECT_EQ(differing_rows(later[k], shown[k]), std::vector<int>{}) << k;
    restart();
  }
}

// The Physical Tree's stops come when it is placed, with its messages.
TEST_F(PhysicalTreeLater, ItsStopsComeWhenItIsPlaced) {
  start_before_the_physical_tree("int main()\n{\n}\n");
  for (analyser::TreeEntry* e = built; e != nullptr; e = e->next) e->line = 50;
  EXPECT_EXIT(build(), ::testing::ExitedWithCode(1),
              "main\\(\\) formal definition not found in source listing");
  built = nullptr;
  EXPECT_EXIT(build(), ::testing::ExitedWithCode(1), "main\\(\\) not found in physical tree");
}

}  // namespace
