/*
 * Checks AppendXmlText for element content and attribute values: &, <, > and " become entities
 * while ' stays as it is. Tab, newline and carriage return pass in content but become spaces in
 * attributes, other control bytes including NUL become spaces in both, and UTF-8 bytes and DEL
 * pass unchanged.
 */
#include "platform/xml_text.h"

#include <gtest/gtest.h>

using qm::platform::AppendXmlText;
using qm::platform::TXmlPlace;

TEST(XmlText, EscapesWhatXmlReservesAndDropsWhatItCannotHold) {
  struct Case {
    std::string in;
    const char* content;
    const char* attribute;
  } cases[] = {
      {"plain /dirs", "plain /dirs", "plain /dirs"},
      {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
      {"t\tl\nr\r", "t\tl\nr\r", "t l r "},
      {std::string("\x01x\x1f", 3) + std::string(1, '\0'), " x  ", " x  "},
      {"Caf\xC3\xA9 \x7F", "Caf\xC3\xA9 \x7F", "Caf\xC3\xA9 \x7F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // Non-empty starting strings show that the text is appended, not assigned.
    std::string content = "<", attribute = "=";
    AppendXmlText(content, c.in, TXmlPlace::Content);
    AppendXmlText(attribute, c.in, TXmlPlace::Attribute);
    EXPECT_EQ(content, std::string("<") + c.content);
    EXPECT_EQ(attribute, std::string("=") + c.attribute);
  }
}
