// A viewer started on a small program of one or more files, for the tests
// of the list windows: the screen read back as text, keys scripted.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core_tally.h"
#include "key_decoder.h"
#include "keyboard.h"
#include "pages.h"
#include "startup.h"
#include "test_support.h"

namespace list_testing {

inline std::string row_text(int page, int row) {
  std::string s;
  for (const auto& c : console::screen().pages[page].cells[row]) s += static_cast<char>(c.character);
  return s;
}

// The row without its trailing blanks.
inline std::string row_trimmed(int page, int row) {
  std::string s = row_text(page, row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

inline bool row_all(int page, int row, uint8_t attribute, int from = 0, int to = 79) {
  for (int c = from; c <= to; ++c)
    if (console::screen().pages[page].cells[row][c].attribute != attribute) return false;
  return true;
}

inline const uint16_t ENTER_KEY = console::key_word(28, 13);
inline const uint16_t ESC_KEY = console::key_word(console::SCAN_ESC, 27);

class ListFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    console::reset_screen();
    console::reset_keyboard();
    analyser::core() = analyser::CoreTally{};
  }
  // Analyses the files (the first of them, or another, holds main()) and
  // starts the viewer on them.
  void start(const std::vector<std::pair<std::string, std::string>>& files) {
    main_file = testing_support::analyse_files(files, trees);
    for (const auto& f : files) analyser::add_source_name(set, f.first.c_str());
    viewer::start_viewer(state, trees, sources, set, main_file.c_str());
  }
  void keys(std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) console::script_key(w);
  }
  void type(const char* text) { console::script_text(text); }
  bool keys_used() const { return console::keyboard().script.empty(); }

  testing_support::ScratchDir dir;
  analyser::TreeLists trees;
  analyser::SourceSet set;
  viewer::SourceLists sources;
  viewer::ViewerState state;
  std::string main_file;
};

}  // namespace list_testing
