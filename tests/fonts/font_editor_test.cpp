// The font editor without its window, over a host that plays the drawing,
// and the letters file.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <unistd.h>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "fonts/font_editor.h"
#include "fonts/letters_file.h"
#include "fonts/vek_file.h"

namespace qm::fonts {
namespace {

namespace fs = std::filesystem;

// The drawing: "marked" is a list of polygons in drawing units; writing
// them is what the main window does with the marked entities.
class TFakeDrawing : public TFontEditorHost {
 public:
  // Set by Mark(); WriteMarked turns each polygon into one chain of straight segments.
  std::vector<std::vector<TPointD>> marked;
  bool anything = false;  // something is marked (even without outline)
  // Codes received by TypeCode, in the order they arrived.
  std::vector<std::uint16_t> typed;
  // The last mail file handed to ImportLetter.
  std::string imported;
  void ImportLetter(const std::string& mailFile) override { imported = mailFile; }
  void TypeCode(std::uint16_t code) override { typed.push_back(code); }
  // With anything false nothing is written, so a file already at mailFile stays; the refusal test
  // relies on this to show a stale file is ignored.
  void WriteMarked(const std::string& mailFile) override {
    if (!anything) return;
    if (marked.empty()) {
      // Marked, but nothing that makes an outline: a piece without a
      // usable point.
      TCommonGalaxy galaxy(0, kCommonVersionLetters);
      auto group = std::make_unique<TCommonGroup>("Letter", 0, 0);
      auto chain = std::make_unique<TCommonChain>(1, 0, 0, &group->Root());
      const float nan = std::numeric_limits<float>::quiet_NaN();
      chain->AddEntity(std::make_unique<TCommonLine>(Vec3f{nan, 0, 0}, 0, Vec3f{nan, 1, 0}));
      group->AddChain(std::move(chain), false);
      galaxy.AddGroup(std::move(group));
      ASSERT_EQ(SaveCommonFile(mailFile, &galaxy), 0);
      return;
    }
    // Code 0 and no font: only the contours go into the mail file.
    TLetter l(0, nullptr);
    for (const auto& poly : marked) {
      auto c = std::make_unique<TChain>();
      // Each pair of neighbouring points becomes one segment, so Box's five points give four.
      for (std::size_t i = 0; i + 1 < poly.size(); ++i) c->AddSegment(1, poly[i], poly[i + 1], kFarPoint, FarValue);
      l.AddContour(std::move(c));
    }
    ASSERT_EQ(l.ExportToMailFile(mailFile), 0);
  }
  // Sets both fields, so a test marks shapes with one call.
  void Mark(std::vector<std::vector<TPointD>> polys) {
    marked = std::move(polys);
    anything = true;
  }
};

// The first corner repeats at the end, so the four segments close the rectangle.
std::vector<TPointD> Box(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

class FontEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qm-fontedit-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // An empty vector font, so Insert has a font to add letters to.
    editor_.New();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  // Declared before editor_, which is built holding a reference to it; editor_'s mail directory is
  // the same pid-based path as dir_.
  TFakeDrawing drawing_;
  TFontEditor editor_{drawing_, (fs::temp_directory_path() / ("qm-fontedit-" + std::to_string(::getpid()))).string()};
};

TEST_F(FontEditor, InsertNormalisesAndReplaces) {
  drawing_.Mark({Box(20, 0, 80, 100)});
  ASSERT_TRUE(editor_.Select(65).ok());
  ASSERT_TRUE(editor_.Insert().ok());
  EXPECT_TRUE(editor_.Modified());
  ASSERT_EQ(editor_.Font()->LetterCount(), 1u);
  const TLetter& a = *editor_.Font()->Letters()[0];
  EXPECT_EQ(a.Code, 65);
  // A box from x 20 to 80 at height 100 gives width (80−20)/100 = 0.6, and the outline is moved
  // and scaled to fill 0..1 both ways.
  EXPECT_FLOAT_EQ(a.Width, 0.6f);
  double x0 = 9, y0 = 9, x1 = -9, y1 = -9;
  for (const auto& c : a.Contours)
    for (const auto& e : c->Elements) {
      double a0, b0, a1, b1;
      e->GetBounds(a0, b0, a1, b1);
      x0 = std::min(x0, a0), y0 = std::min(y0, b0), x1 = std::max(x1, a1), y1 = std::max(y1, b1);
    }
  EXPECT_NEAR(x0, 0, 1e-6);
  EXPECT_NEAR(x1, 1, 1e-6);
  EXPECT_NEAR(y0, 0, 1e-6);
  EXPECT_NEAR(y1, 1, 1e-6);
  EXPECT_FALSE(a.KernOutline.empty());
  // No mail file is left behind after a successful insert.
  EXPECT_FALSE(fs::exists(MailLetPath(editor_.MailDir())));

  // The same code again: replaced, not added.
  drawing_.Mark({Box(0, 0, 50, 100)});
  ASSERT_TRUE(editor_.Insert().ok());
  ASSERT_EQ(editor_.Font()->LetterCount(), 1u);
  // The replacing box is 50 wide, so the width is 50/100 = 0.5.
  EXPECT_FLOAT_EQ(editor_.Font()->Letters()[0]->Width, 0.5f);
}

TEST_F(FontEditor, RefusalsLeaveTheFontAsItWas) {
  drawing_.Mark({Box(20, 0, 80, 100)});
  ASSERT_TRUE(editor_.Insert().ok());
  const std::string mail = MailLetPath(editor_.MailDir());
  struct Case {
    const char* name;
    bool anything;
    std::vector<std::vector<TPointD>> marked;
    TFontEditorResult result;
  };
  // Insert accepts y from −100 to 200; a box reaching 250 or −101 is refused as OutOfRange.
  const Case cases[] = {
      {"nothing marked (a stale mail.let does not count)", false, {}, TFontEditorResult::NothingMarked},
      {"marked, no outline", true, {}, TFontEditorResult::NoOutline},
      {"beyond y 200", true, {Box(0, 0, 10, 250)}, TFontEditorResult::OutOfRange},
      {"below y -100", true, {Box(0, -101, 10, 0)}, TFontEditorResult::OutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier exchange's file lies about.
    drawing_.anything = true;
    drawing_.marked = {Box(0, 0, 30, 100)};
    drawing_.WriteMarked(mail);
    drawing_.anything = c.anything;
    drawing_.marked = c.marked;
    const TFontEditorStatus st = editor_.Insert();
    EXPECT_EQ(st.result, c.result) << st.message;
    ASSERT_EQ(editor_.Font()->LetterCount(), 1u);
    // After every refusal the single letter keeps its 0.6 width.
    EXPECT_FLOAT_EQ(editor_.Font()->Letters()[0]->Width, 0.6f);
  }
  drawing_.anything = false;
  EXPECT_EQ(editor_.Insert().message, "Nothing is marked");

  // 65536 is one past the 16-bit range, so Select refuses and the code stays 65.
  EXPECT_EQ(editor_.Select(65536).result, TFontEditorResult::BadCode);
  EXPECT_EQ(editor_.Code(), 65);
  ASSERT_TRUE(editor_.Select(66).ok());
  // 66 has no letter, so both Delete and Edit refuse.
  EXPECT_EQ(editor_.Delete().result, TFontEditorResult::NoLetter);
  EXPECT_EQ(editor_.Edit().result, TFontEditorResult::NoLetter);

  // A face loaded from elsewhere takes no letters.
  auto face = std::make_unique<TvekFont>(kLeftToRight, "Face");
  // After this SetFont, Insert and Delete refuse even with a box marked, and Modified stays false.
  editor_.SetFont(std::move(face), false, "");
  drawing_.Mark({Box(0, 0, 10, 10)});
  EXPECT_EQ(editor_.Insert().result, TFontEditorResult::NotVector);
  EXPECT_EQ(editor_.Delete().result, TFontEditorResult::NotVector);
  EXPECT_FALSE(editor_.Modified());
}

TEST_F(FontEditor, EditSendsTheLetterAndKeyboardTypes) {
  drawing_.Mark({Box(20, 0, 80, 100)});
  ASSERT_TRUE(editor_.Insert().ok());
  ASSERT_TRUE(editor_.Edit().ok());
  ASSERT_EQ(drawing_.imported, MailLetPath(editor_.MailDir()));
  TLetter back(0, nullptr);
  double minX = 0, maxX = 0;
  ASSERT_EQ(back.ImportFromMailFile(drawing_.imported, minX, maxX), 0);
  EXPECT_NEAR(minX, 0, 1e-4);
  EXPECT_NEAR(maxX, 60, 1e-4);  // at the design height: 100 × Width

  // Outside editor mode, Edit types the selected code instead of sending the letter; 8, 13, 127
  // and 31 are not typed, so only 65 and 0x5D0 reach TypeCode.
  editor_.SetEditorMode(false);
  for (std::uint32_t code : {65u, 8u, 13u, 127u, 31u, 0x5D0u}) {
    ASSERT_TRUE(editor_.Select(code).ok());
    EXPECT_TRUE(editor_.Edit().ok());
  }
  EXPECT_EQ(drawing_.typed, (std::vector<std::uint16_t>{65, 0x5D0}));
}

TEST_F(FontEditor, SaveKeepsTheFontWhenTheWriteFails) {
  drawing_.Mark({Box(20, 0, 80, 100)});
  ASSERT_TRUE(editor_.Insert().ok());
  ASSERT_TRUE(editor_.Select(66).ok());
  // The box spans y −50 to 150, inside the accepted range; its width 40/100 = 0.4 is checked after
  // reloading.
  drawing_.Mark({Box(0, -50, 40, 150)});
  ASSERT_TRUE(editor_.Insert().ok());

  // An empty name is refused with BadName.
  EXPECT_EQ(editor_.Save("", (dir_ / "x.vek").string()).result, TFontEditorResult::BadName);
  // A missing directory makes the write fail; the letters and the new name stay, and the font is
  // still modified.
  const TFontEditorStatus failed = editor_.Save("Mine", (dir_ / "no/such/dir/x.vek").string(), platform::Flush::No);
  EXPECT_EQ(failed.result, TFontEditorResult::CannotWrite);
  EXPECT_TRUE(editor_.Modified());
  EXPECT_EQ(editor_.Font()->LetterCount(), 2u);
  EXPECT_EQ(editor_.Font()->Name, "Mine");

  editor_.SetRightToLeft(true);
  const std::string file = (dir_ / "mine.vek").string();
  ASSERT_TRUE(editor_.Save("Mine", file, platform::Flush::No).ok());
  EXPECT_FALSE(editor_.Modified());
  // A successful save clears Modified and records the file name.
  EXPECT_EQ(editor_.FileName(), file);

  TFakeDrawing other;
  TFontEditor reader(other, dir_.string());
  ASSERT_TRUE(reader.LoadVek(file).ok());
  EXPECT_TRUE(reader.RightToLeft());
  EXPECT_EQ(reader.Font()->DirectionCode, kRightToLeft);
  ASSERT_EQ(reader.Font()->LetterCount(), 2u);
  EXPECT_FLOAT_EQ(reader.Font()->Letters()[1]->Width, 0.4f);

  // A damaged file keeps the editor's font.
  const std::string bad = (dir_ / "bad.vek").string();
  platform::WriteFileAtomically(bad, "not a font", platform::Flush::No);
  EXPECT_EQ(reader.LoadVek(bad).result, TFontEditorResult::CannotRead);
  EXPECT_EQ(reader.Font()->LetterCount(), 2u);
}

// The first line is numbered 1; a letter's code may be a number, U+ hex or a quoted character, and
// # starts a comment.
TEST(LettersFile, ParsesAndRefusesByLine) {
  TLettersFile f;
  std::string error;
  ASSERT_TRUE(ParseLettersFile("# a box\nletter 65\nline 0 0 10 0\narc 10 0 10 100 0.5 # bulge\n"
                               "letter U+0042\ncircle 50 50 20\nletter \"C\"\ndelete 68\n",
                               1, f, error))
      << error;
  ASSERT_EQ(f.letters.size(), 3u);
  EXPECT_EQ(f.letters[0].code, 65);
  EXPECT_EQ(f.letters[0].shapes.size(), 2u);
  EXPECT_EQ(f.letters[1].code, 66);
  EXPECT_EQ(f.letters[2].code, 67);
  EXPECT_EQ(f.letters[2].line, 7);
  ASSERT_EQ(f.deletes.size(), 1u);
  // second holds the deleted code.
  EXPECT_EQ(f.deletes[0].second, 68);

  // Each bad text must fail with one message of the form line number, colon, reason; f and error
  // are reused from case to case.
  const std::pair<const char*, const char*> bad[] = {
      {"line 0 0 1 1\n", "1: line before any letter"},
      {"letter 65\nline 0 0 1\n", "2: line wants 4 numbers"},
      {"letter 65\nline 0 0 1 nan\n", "2: \"nan\" is not a number within ±1e6"},
      {"letter 65\nline 0 0 1 2e6\n", "2: \"2e6\" is not a number within ±1e6"},
      {"letter 70000\n", "1: letter wants one code: a number 0..65535, U+XXXX or a quoted character"},
      {"letter \"AB\"\n", "1: letter wants one code: a number 0..65535, U+XXXX or a quoted character"},
      {"letter 65\nspline 1 2\n", "2: unknown word \"spline\""},
      {"letter \"A\n", "1: a quote is not closed"},
      {"letter 65\ncircle 0 0 0\n", "2: a circle wants a positive radius"},
  };
  for (const auto& [text, message] : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseLettersFile(text, 1, f, error));
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace qm::fonts
