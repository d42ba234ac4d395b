#include <gtest/gtest.h>

#include <cstring>

#include "platform/codepage.h"

using qm::platform::AnyTextToUtf8;
using qm::platform::Cp1252ToUtf8;
using qm::platform::Utf8ToCp1252;

TEST(Codepage, Windows1252ToUtf8AndBack) {
  struct Case {
    std::string cp1252, utf8;
  } cases[] = {
      {"Layer 1", "Layer 1"},
      {"Caf\xE9", "Caf\xC3\xA9"},                                 // é: the Latin-1 half
      {"\x80 5", "\xE2\x82\xAC 5"},                               // €
      {"\x84quoted\x93", "\xE2\x80\x9Equoted\xE2\x80\x9C"},     // „ “
      {"\x85", "\xE2\x80\xA6"},                                   // …
      {"\x8A\x9A\x8C\x9C\x8E\x9E\x9F", "\xC5\xA0\xC5\xA1\xC5\x92\xC5\x93\xC5\xBD\xC5\xBE\xC5\xB8"},  // Š š Œ œ Ž ž Ÿ
      {"\x99", "\xE2\x84\xA2"},                                   // ™
      {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},                           // no-break space, ÿ
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      // The five unassigned bytes pass through as the C1 controls, so every
      // byte comes back as it was.
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8) << c.cp1252;
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.cp1252;
  }
  // Every byte survives the round trip.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Codepage, Utf8OutsideTheCodePageBecomesTheReplacement) {
  struct Case {
    std::string utf8, cp1252;
  } cases[] = {
      {"\xE4\xB8\xAD", "?"},                  // 中: not in the code page
      {"\xF0\x9F\x98\x80!", "?!"},            // an emoji, four bytes, one character
      {"\xC2\x80", "?"},                      // U+0080 has no byte (0x80 is €)
      {"a\xFF" "b", "a?b"},                     // not UTF-8 at all
      {"\xC3", "?"},                          // cut short
      {"\xC0\xAF", "??"},                     // over-long form of '/'
      {"\xED\xA0\x80", "???"},                // a surrogate
      {"\xE2\x82", "?"},                      // € cut short
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD", '_'), "_");
}

TEST(Codepage, AnyTextKeepsUtf8AndReadsTheRestAsTheCodePage) {
  struct Case {
    std::string text, utf8;
  } cases[] = {
      {"/home/j\xC3\xBCrgen/mail", "/home/j\xC3\xBCrgen/mail"},        // UTF-8 passes unchanged
      {"\xE4\xB8\xAD \xF0\x9F\x98\x80", "\xE4\xB8\xAD \xF0\x9F\x98\x80"},  // also outside the code page
      {"J\xFCrgen \x80", "J\xC3\xBCrgen \xE2\x82\xAC"},              // single bytes: the code page
      {"\xC3\xBC\xFC", "\xC3\xBC\xC3\xBC"},                           // both in one text
      {"\xC3", "\xC3\x83"},                                      // cut short: the code page
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                           // over-long form: not UTF-8
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},              // a surrogate: not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(AnyTextToUtf8(c.text), c.utf8) << c.text;
  // Whatever the bytes, the result is UTF-8 that reads back to characters.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(AnyTextToUtf8(all), Cp1252ToUtf8(all));
  EXPECT_EQ(AnyTextToUtf8(AnyTextToUtf8(all)), AnyTextToUtf8(all));
}

TEST(Codepage, CodePointsAsUtf8) {
  struct Case {
    char32_t c;
    const char* utf8;
  } cases[] = {
      {0, "\0"},           {0x41, "A"},          {0x7F, "\x7F"},         {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"}, {0x800, "\xE0\xA0\x80"}, {0x20AC, "\xE2\x82\xAC"}, {0xD800, "\xED\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    std::string out = "x";
    qm::platform::AppendUtf8(out, c.c);
    EXPECT_EQ(out, "x" + std::string(c.utf8, c.c == 0 ? 1 : std::strlen(c.utf8)));
  }
}
