// The font editor with installed faces: a TrueType face stored as a vector
// font through Save keeps the characters it outlines, by character, and
// reads back as it was written; and what the editor's window shows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "fonts/font_editor.h"
#include "fonts/font_editor_view.h"
#include "fonts/ttf_font.h"
#include "fonts/vek_file.h"

namespace qm::fonts {
namespace {

namespace fs = std::filesystem;

class TNoDrawing : public TFontEditorHost {
 public:
  void ImportLetter(const std::string&) override {}
  void TypeCode(std::uint16_t) override {}
  void WriteMarked(const std::string&) override {}
};

std::unique_ptr<TttfFont> Face(const std::string& file, const std::string& family, std::uint8_t charSet) {
  platform::TFaceInfo info;
  EXPECT_EQ(platform::ReadFaceInfo(file, 0, info), "") << file;
  TLogFont lf;
  lf.lfWeight = 400;
  lf.lfCharSet = charSet;
  lf.lfFaceName = family;
  std::string error;
  auto font = TttfFont::Create(family, -2048, lf, {info}, error);
  EXPECT_TRUE(font) << error;
  return font;
}

std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Two letters alike: width, contours and every element's points, these
// as close as the file's packed points keep them.
void ExpectSameLetter(const TLetter& a, const TLetter& b) {
  const auto near = [](const TPointD& p, const TPointD& q) {
    const double step = 1.0 / 16384;  // coarser than a packed point's step
    return (p == q) || (std::abs(p.x - q.x) <= step && std::abs(p.y - q.y) <= step);
  };
  EXPECT_FLOAT_EQ(a.Width, b.Width);
  ASSERT_EQ(a.Contours.size(), b.Contours.size());
  for (std::size_t i = 0; i < a.Contours.size(); ++i) {
    const auto& ea = a.Contours[i]->Elements;
    const auto& eb = b.Contours[i]->Elements;
    ASSERT_EQ(ea.size(), eb.size());
    for (std::size_t k = 0; k < ea.size(); ++k) {
      TPointD a1, a2, a3, b1, b2, b3;
      double wa = 0, wb = 0;
      ea[k]->GetGeometry(a1, a2, a3, wa);
      eb[k]->GetGeometry(b1, b2, b3, wb);
      EXPECT_EQ(ea[k]->TypeId(), eb[k]->TypeId());
      EXPECT_TRUE(near(a1, b1) && near(a2, b2) && near(a3, b3)) << k;
      EXPECT_NEAR(wa, wb, 1e-3) << k;  // weights follow the points
    }
  }
}

class FaceStore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qm-faces-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  TNoDrawing drawing_;
};

// A Western, a Hebrew and a Cyrillic face: each character the face outlines
// among its codes 33–256 is stored at the code that means the same
// character in the vector font (Windows-1252, or 1255 right to left), so
// text typed with either gives the same letters; the stored file reads
// back, and storing what was read writes the same bytes.
TEST_F(FaceStore, AStoredFaceKeepsItsCharactersAndRoundTrips) {
  const std::string lib = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  struct Case {
    const char* what;
    std::string file, family;
    std::uint8_t charSet;
    bool rightToLeft;
    std::vector<char32_t> kept;     // characters the stored font has
    std::vector<std::uint16_t> absent;  // codes of the stored font left empty
  } cases[] = {
      {"Western", lib, "Liberation Sans", 0, false, {U'A', U'é', U'€', U'ß', U'ÿ', U' '}, {0x81, 0x8D, 0x90}},
      {"Hebrew", dejavu, "DejaVu Sans", 177, true, {U'א', U'ת', U'A', U'₪'}, {0xFB, 0xFC}},
      // Cyrillic is no character of Windows-1252: the letters are stored at
      // the characters themselves, where typed text finds them.
      {"Cyrillic", dejavu, "DejaVu Sans", 204, false, {U'Ж', U'я', U'Ё', U'A'}, {0xC6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto face = Face(c.file, c.family, c.charSet);
    ASSERT_TRUE(face);
    auto reference = Face(c.file, c.family, c.charSet);
    TFontEditor editor(drawing_, dir_.string());
    editor.SetFont(std::move(face), false, "");
    EXPECT_EQ(editor.RightToLeft(), c.rightToLeft);
    EXPECT_FALSE(editor.IsVector());
    const std::string file = (dir_ / (std::string(c.what) + ".vek")).string();
    ASSERT_TRUE(editor.Save(c.what, file, platform::Flush::No).ok());
    EXPECT_TRUE(editor.IsVector());
    EXPECT_FALSE(editor.Modified());

    TFontEditor reader(drawing_, dir_.string());
    ASSERT_TRUE(reader.LoadVek(file).ok());
    EXPECT_EQ(reader.RightToLeft(), c.rightToLeft);
    const TFont& stored = *reader.Font();
    EXPECT_EQ(stored.DirectionCode, c.rightToLeft ? kRightToLeft : kLeftToRight);
    const std::uint8_t storedSet = FontCharSet(stored);
    for (char32_t ch : c.kept) {
      SCOPED_TRACE(static_cast<std::uint32_t>(ch));
      const std::uint16_t faceCode = UnicodeToCode(ch, c.charSet), storedCode = UnicodeToCode(ch, storedSet);
      ASSERT_NE(faceCode, 0);
      ASSERT_NE(storedCode, 0);
      const TLetter* want = reference->GetLetter(faceCode, 4, false);
      ASSERT_TRUE(want);
      const TLetter* got = nullptr;
      for (const auto& l : stored.Letters())
        if (l->Code == storedCode) got = l.get();
      ASSERT_TRUE(got);
      ExpectSameLetter(*want, *got);
    }
    for (std::uint16_t code : c.absent)
      for (const auto& l : stored.Letters()) EXPECT_NE(l->Code, code);
    for (const auto& l : stored.Letters()) EXPECT_TRUE(l->Code == 32 || !l->Contours.empty()) << l->Code;

    // What was read, stored again, is the same file.
    const std::string again = (dir_ / (std::string(c.what) + "-again.vek")).string();
    ASSERT_TRUE(reader.Save(c.what, again, platform::Flush::No).ok());
    EXPECT_EQ(Bytes(again), Bytes(file));
  }
}

TEST(FontEditorView, MapCellsAndWhatTheyShow) {
  // The map's cells; the last row's cells past 65535 are no codes.
  struct Cell {
    int column, row;
    std::int32_t code;
  } cells[] = {{0, 0, 0}, {5, 6, 65}, {9, 6552, 65529}, {5, 6553, 65535}, {6, 6553, -1}, {9, 6553, -1},
               {10, 0, -1}, {0, 6554, -1}, {-1, 3, -1}};
  for (const Cell& c : cells) EXPECT_EQ(MapCellCode(c.column, c.row), c.code) << c.column << "," << c.row;

  TvekFont font(kLeftToRight, "Square");
  auto letter = std::make_unique<TLetter>(65, &font);
  auto contour = std::make_unique<TChain>();
  contour->AddSegment(1, {0, 0}, {1, 0}, kFarPoint, FarValue);
  contour->AddSegment(1, {1, 0}, {1, 1}, kFarPoint, FarValue);
  letter->AddContour(std::move(contour));
  letter->Width = 0.5f;
  font.AddLetter(std::move(letter));
  // Half the cell high, 2 pixels in from the left and above the bottom.
  const std::vector<TPixelSegment> s = MapCellSegments(font, 65, 48, 24);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].p1, (TPointD{50, 46}));
  EXPECT_EQ(s[0].p2, (TPointD{56, 46}));
  EXPECT_EQ(s[1].p2, (TPointD{56, 34}));
  EXPECT_TRUE(MapCellSegments(font, 66, 0, 0).empty());
  const TPreviewPicture p = PreviewPicture(font, 65, 200, 100);
  EXPECT_EQ(p.baseline, 75);
  EXPECT_EQ(p.capLine, 25);
  ASSERT_EQ(p.glyph.size(), 2u);
  EXPECT_EQ(p.glyph[0].p1, (TPointD{87.5, 75}));  // 25 wide, centred

  TNoDrawing drawing;
  TFontEditor editor(drawing, "");
  EXPECT_EQ(FontEditorCaption(editor), "Font Editor");
  editor.New();
  EXPECT_EQ(FontEditorCaption(editor), "Font Editor - No-Name");
  EXPECT_EQ(ProposedVekFile(editor, "/f", "/s"), "/f/No-Name.vek");
}

}  // namespace
}  // namespace qm::fonts
