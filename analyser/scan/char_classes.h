// What each byte is to the scanner's character loop (scanner_line.cc): a
// class per byte, read from one table.
#pragma once
#include <array>
#include <cstdint>

namespace analyser::scanning {

enum CharClass : uint8_t {
  C_OTHER,  // no rule of its own: a name ends here
  C_IDENT,  // letter, digit or underscore
  C_EO,     // e E o O: identifier characters that end "case"/"goto"
  C_RESET,  // ! % & + , - < = > ^ | ~
  C_QUESTION,
  C_SQUOTE,
  C_DQUOTE,
  C_SLASH,
  C_STAR,
  C_HASH,
  C_LBRACE,
  C_RBRACE,
  C_LPAREN,
  C_RPAREN,
  C_SEMI,
  C_COLON,
  C_BLANK,  // space, tab
  C_BACKSLASH,
};

constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = C_IDENT;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = C_IDENT;
  for (int c = '0'; c <= '9'; ++c) t[c] = C_IDENT;
  t['_'] = C_IDENT;
  t['e'] = t['E'] = t['o'] = t['O'] = C_EO;
  for (char c : {'!', '%', '&', '+', ',', '-', '<', '=', '>', '^', '|', '~'})
    t[static_cast<uint8_t>(c)] = C_RESET;
  t['?'] = C_QUESTION;
  t['\''] = C_SQUOTE;
  t['"'] = C_DQUOTE;
  t['/'] = C_SLASH;
  t['*'] = C_STAR;
  t['#'] = C_HASH;
  t['{'] = C_LBRACE;
  t['}'] = C_RBRACE;
  t['('] = C_LPAREN;
  t[')'] = C_RPAREN;
  t[';'] = C_SEMI;
  t[':'] = C_COLON;
  t[' '] = t['\t'] = C_BLANK;
  t['\\'] = C_BACKSLASH;
  return t;
}

constexpr std::array<uint8_t, 256> CLASS = make_classes();

inline uint8_t class_of(char c) { return CLASS[static_cast<uint8_t>(c)]; }

// Characters that do nothing inside a comment or literal but be blanked
// (letters, digits, blanks, characters of no rule) or stay (e E o O, #).
constexpr bool plain_inside(uint8_t k) {
  return k == C_IDENT || k == C_BLANK || k == C_OTHER || k == C_EO || k == C_HASH;
}
constexpr bool kept_inside(uint8_t k) { return k == C_EO || k == C_HASH; }

}  // namespace analyser::scanning
