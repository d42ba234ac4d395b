// The fonts the build converts into bin/fonts.
#include <gtest/gtest.h>

#include "fonts/vek_file.h"
#include "platform/atomic_file.h"

namespace qm::fonts {
namespace {

const std::string kDir = QM_SHIPPED_FONTS_DIR;

TEST(ShippedFonts, FiveHersheyFontsLoadWithTheirNames) {
  const std::pair<const char*, const char*> fonts[] = {
      {"hershey-sans.vek", "Hershey Sans"},
      {"hershey-sans-duplex.vek", "Hershey Sans Duplex"},
      {"hershey-script.vek", "Hershey Script"},
      {"hershey-script-duplex.vek", "Hershey Script Duplex"},
      {"hershey-serif.vek", "Hershey Serif"},
  };
  // Every font must share the same header and code range, so one loop checks all five; ASSERT
  // stops on a failed load because later checks dereference font.
  for (const auto& [file, name] : fonts) {
    std::unique_ptr<TvekFont> font;
    const TVekStatus st = LoadVekFont(kDir + "/" + file, font);
    ASSERT_TRUE(st.ok()) << file << ": " << st.message;
    EXPECT_EQ(font->Name, name);
    EXPECT_EQ(font->Version, 5.0f);
    EXPECT_EQ(font->DirectionCode, 1);
    std::uint16_t lo, hi;
    font->GetCodeRange(lo, hi);
    EXPECT_EQ(lo, 32);
    EXPECT_EQ(hi, 126);
    // 95 is 126 − 32 + 1: one letter for every code in the range, none missing.
    EXPECT_EQ(font->LetterCount(), 95u);
    // The cap height is 1: the "H" spans 0..1 in y.
    const TLetter* h = font->GetLetter('H', 4, false);
    ASSERT_NE(h, nullptr);
    // The starting values lie outside 0..1, so any element's bounds replace them; a letter with no
    // elements would keep them and fail both checks.
    double top = -1, bottom = 2;
    for (const auto& c : h->Contours)
      for (const auto& e : c->Elements) {
        double x0, y0, x1, y1;
        e->GetBounds(x0, y0, x1, y1);
        top = std::max(top, y1);
        bottom = std::min(bottom, y0);
      }
    EXPECT_NEAR(top, 1, 1e-4) << file;
    EXPECT_NEAR(bottom, 0, 1e-4) << file;
  }
  // Sans is loaded again for checks only it meets: the H's width as a fraction of its cap height,
  // and three open contours of one element each.
  std::unique_ptr<TvekFont> sans;
  ASSERT_TRUE(LoadVekFont(kDir + "/hershey-sans.vek", sans).ok());
  const TLetter* h = sans->GetLetter('H', 4, false);
  EXPECT_NEAR(h->Width, 14.0 / 21.0, 1e-7);
  ASSERT_EQ(h->Contours.size(), 3u);
  for (const auto& c : h->Contours) {
    EXPECT_FALSE(c->Closed);
    EXPECT_EQ(c->Elements.size(), 1u);
  }
}

TEST(ShippedFonts, NoticeShipsVerbatim) {
  std::string notice, copyright;
  ASSERT_EQ(platform::ReadWholeFile(kDir + "/HERSHEY-NOTICE", notice), 0);
  EXPECT_NE(notice.find("The Hershey Fonts were originally created by Dr."), std::string::npos);
  if (platform::ReadWholeFile("/usr/share/doc/hershey-fonts-data/copyright", copyright) == 0) {
    EXPECT_NE(copyright.find(notice), std::string::npos);
  }
}

}  // namespace
}  // namespace qm::fonts
