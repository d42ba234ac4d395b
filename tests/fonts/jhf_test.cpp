#include "fonts/jhf.h"

#include <gtest/gtest.h>

namespace qm::fonts {
namespace {

// Glyph lines for codes 32.. with the given lines at their codes; the rest
// are empty glyphs.
std::string Jhf(std::initializer_list<std::pair<int, std::string>> glyphs, int last = 'H') {
  std::string text;
  for (int code = 32; code <= last; ++code) {
    std::string line = "12345  1JZ";
    for (const auto& [c, l] : glyphs)
      if (c == code) line = l;
    text += line + "\n";
  }
  return text;
}

TEST(Jhf, StrokesBecomeOpenContoursScaledByTheCapHeight) {
  // "H" spans y −12..9 and x −7..7; "A" (wrapped over two lines) has a
  // zero-length step and a one-point stroke, both dropped.
  const auto r = ConvertJhf(Jhf({{'A', "12345  9I[RFJ[ RRFR\nFZ[ RMT"}, {'H', "12345  9G]KFK[ RYFY[ RKPYP"}}), "Test");
  ASSERT_NE(r.font, nullptr) << r.message;
  EXPECT_EQ(r.font->Name, "Test");
  EXPECT_EQ(r.font->DirectionCode, kLeftToRight);
  const TLetter* h = r.font->GetLetter('H', 4, false);
  ASSERT_NE(h, nullptr);
  EXPECT_FLOAT_EQ(h->Width, 14.0f / 21.0f);
  ASSERT_EQ(h->Contours.size(), 3u);
  for (const auto& c : h->Contours) {
    EXPECT_FALSE(c->Closed);
    EXPECT_EQ(c->Elements.size(), 1u);
  }
  EXPECT_EQ(h->Contours[0]->Elements[0]->GetStartPoint(), (TPointD{0, 1}));
  EXPECT_EQ(h->Contours[0]->Elements[0]->GetEndPoint(), (TPointD{0, 0}));
  EXPECT_EQ(h->Contours[2]->Elements[0]->GetEndPoint(), (TPointD{1, 11.0f / 21.0f}));
  EXPECT_FALSE(h->KernOutline.empty());

  const TLetter* a = r.font->GetLetter('A', 4, false);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->Contours.size(), 2u);
  EXPECT_EQ(a->Contours[1]->Elements.size(), 1u);
  // The space: no vertices, width 0, no contours, still a letter.
  const TLetter* space = r.font->GetLetter(32, 4, false);
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->Width, 0);
}

TEST(Jhf, DamagedInputIsRefused) {
  const std::string cases[] = {
      Jhf({}, 'G'),                                   // no "H"
      Jhf({{'H', "12345 99G]KFK["}}),                 // fewer vertices than announced
      Jhf({{'H', "12345 x9G]KFK["}}),                 // no count
      Jhf({{'H', "12345  3G]KFKF"}}),                 // an "H" without height
  };
  for (const auto& text : cases) {
    const auto r = ConvertJhf(text, "T");
    EXPECT_EQ(r.font, nullptr);
    EXPECT_FALSE(r.message.empty());
  }
}

}  // namespace
}  // namespace qm::fonts
