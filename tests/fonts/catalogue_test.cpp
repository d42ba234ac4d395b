/*
 * Tests the font catalogue and the table of fonts a drawing uses. The fixture points the cache and
 * the face search path at fixed places and writes vector fonts, one unreadable and one named like
 * an installed face, into a fonts directory and a shipped directory. It then rescans once, and
 * each test reads list_ from that scan. The tests cover how families and vector fonts are ordered,
 * numbered, aliased and looked up; how TFontUsed shares fonts and writes and reads them back after
 * one has gone; and that a CFF face's contours join end to end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fonts/catalogue.h"
#include "fonts/vek_file.h"
#include "test_support.h"

using namespace qm;
using namespace qm::fonts;
using qm::test::TempDir;
using qm::test::WriteFile;

namespace {

// Liberation (TrueType) and the URW OpenType faces only, a cache of the
// test's own, and a fonts directory with vector fonts.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points XDG_CACHE_HOME at this test's own directory, so the scan uses a cache that belongs to
    // this test alone.
    setenv("XDG_CACHE_HOME", cache_.path().c_str(), 1);
    setenv("QUILLMAR_FACE_DIRS", "/usr/share/fonts/truetype/liberation:/usr/share/fonts/opentype/urw-base35", 1);
    // Gives a vector font the same name as an installed face: FindByName returns the face, while
    // FindVectorByName returns this file.
    SaveFont(fonts_ / "b-shadow.vek", "Liberation Sans");
    SaveFont(fonts_ / "a-block.vek", "Block");
    // These ten bytes were not written by SaveVekFont; the scan must list the file under Skipped
    // instead of failing.
    WriteFile(fonts_ / "0-broken.vek", std::string("\xD7\x07\x00\x00\xA0\x40\x01\x00\x06\x30", 10));
    // Block lies in both directories and is expected once among the vector names; Stroke lies only
    // in the shipped directory.
    SaveFont(shipped_ / "block.vek", "Block");
    SaveFont(shipped_ / "stroke.vek", "Stroke");
    options_.fontsDir = fonts_.path();
    options_.shippedDir = shipped_.path();
    // Rescan reads options_, so both directories must be set before this call.
    list_.Rescan(options_);
  }
  void TearDown() override { unsetenv("QUILLMAR_FACE_DIRS"); }
  // Writes a one-letter font: 'A' as two straight segments meeting at (0.5, 1), with width 0.8.
  static void SaveFont(const std::string& path, const std::string& name) {
    TvekFont f(kLeftToRight, name);
    auto l = std::make_unique<TLetter>('A', nullptr);
    auto c = std::make_unique<TChain>();
    c->AddSegment(1, {0, 0}, {0.5, 1}, kFarPoint, FarValue);
    c->AddSegment(1, {0.5, 1}, {1, 0}, kFarPoint, FarValue);
    l->AddContour(std::move(c));
    l->Width = 0.8f;
    f.AddLetter(std::move(l));
    ASSERT_TRUE(SaveVekFont(path, &f).ok());
  }
  // Keeps Items' order and compares IsVector with 1 or 0.
  std::vector<std::string> Names(bool vector) const {
    std::vector<std::string> out;
    for (const auto& i : list_.Items)
      if (i->IsVector == (vector ? 1 : 0)) out.push_back(i->Name);
    return out;
  }
  TempDir cache_, fonts_, shipped_;
  TCatalogueOptions options_;
  TFontList list_;
};

// Charset 1 with the given face and weight; every other field keeps TLogFont's defaults.
TLogFont Lf(const std::string& face, int weight) {
  TLogFont lf;
  lf.lfWeight = weight;
  lf.lfCharSet = 1;
  lf.lfFaceName = face;
  return lf;
}

}  // namespace

TEST_F(CatalogueTest, FamiliesOnceSortedThenVectorFontsInFileOrder) {
  std::vector<std::string> outline = Names(false);
  EXPECT_TRUE(std::is_sorted(outline.begin(), outline.end()));
  EXPECT_EQ(std::count(outline.begin(), outline.end(), "Liberation Sans"), 1);
  EXPECT_EQ(std::count(outline.begin(), outline.end(), "Nimbus Sans"), 1);
  // The fonts directory's fonts in file order, then the shipped ones whose
  // names it did not give; the unreadable file is reported, not fatal.
  EXPECT_EQ(Names(true), (std::vector<std::string>{"Block", "Liberation Sans", "Stroke"}));
  ASSERT_EQ(list_.Skipped.size(), 1u);
  EXPECT_EQ(list_.Skipped[0].file, fonts_ / "0-broken.vek");
  // Each item's Index equals its position in Items, and Current holds such an index.
  for (std::size_t i = 0; i < list_.Items.size(); ++i) EXPECT_EQ(list_.Items[i]->Index, static_cast<int>(i));

  const TFontItem* sans = list_.FindByName("Liberation Sans");
  ASSERT_TRUE(sans);
  EXPECT_EQ(sans->IsVector, 0);  // the face comes first
  EXPECT_EQ(list_.Current, sans->Index);
  EXPECT_EQ(sans->Height, -2048);
  EXPECT_EQ(sans->CellHeight, 1854 + 434);
  EXPECT_EQ(sans->Faces.front().weight, 400);
  EXPECT_FALSE(sans->Faces.front().italic);
  // Lookup is case-sensitive, and a failed lookup sets Current to -1.
  EXPECT_EQ(list_.FindByName("liberation sans"), nullptr);
  EXPECT_EQ(list_.Current, -1);

  const TFontItem* arial = list_.FindByName("Arial");
  ASSERT_TRUE(arial);
  // An alias's file name is a backslash followed by its own name, and AliasOf names the family it
  // resolves to.
  EXPECT_EQ(arial->FileName, "\\Arial");
  EXPECT_EQ(arial->AliasOf, "Liberation Sans");
  const TFontItem* helvetica = list_.FindByName("Helvetica");
  ASSERT_TRUE(helvetica);
  EXPECT_EQ(helvetica->AliasOf, "Nimbus Sans");
  EXPECT_EQ(list_.FindByName("Calibri"), nullptr);
}

TEST_F(CatalogueTest, UsedFontTableKeepsOneFontPerFaceWeightAndVectorFont) {
  TFontUsed used;
  std::string error;
  // Two weights of one face give two fonts; asking again with the same arguments returns the same
  // pointer, so five calls leave three fonts.
  TFont* regular = used.Obtain(list_, false, "Arial", 2048, Lf("Arial", 400), "\\Arial", error);
  TFont* bold = used.Obtain(list_, false, "Arial", 2048, Lf("Arial", 700), "\\Arial", error);
  TFont* block = used.Obtain(list_, true, "Block", 0, {}, fonts_ / "a-block.vek", error);
  ASSERT_TRUE(regular && bold && block) << error;
  EXPECT_NE(regular, bold);
  EXPECT_EQ(used.Obtain(list_, false, "Arial", 2048, Lf("Arial", 400), "\\Arial", error), regular);
  EXPECT_EQ(used.Obtain(list_, true, "Block", 0, {}, fonts_ / "a-block.vek", error), block);
  EXPECT_EQ(used.Fonts.size(), 3u);
  // A face the catalogue lacks yields nullptr.
  EXPECT_EQ(used.Obtain(list_, false, "No Such Face", 2048, Lf("No Such Face", 400), "\\No Such Face", error), nullptr);

  // The vector font named like the installed face, and one that will be gone.
  const TFontItem* shadow = list_.FindVectorByName("Liberation Sans");
  ASSERT_TRUE(shadow);
  ASSERT_TRUE(used.Obtain(list_, true, "Liberation Sans", 0, {}, shadow->FileName, error));
  ASSERT_TRUE(used.Obtain(list_, true, "Stroke", 0, {}, shipped_ / "stroke.vek", error));

  std::string bytes;
  TDrawingWriter w(bytes);
  used.WriteTo(w);

  // Five fonts were written. Once stroke.vek is removed and the list rescanned, reading back keeps
  // four fonts and puts one in Dropped.
  std::remove((shipped_ / "stroke.vek").c_str());
  list_.Rescan(options_);
  TFontUsed back;
  TDrawingReader r(bytes);
  ASSERT_TRUE(back.ReadFrom(r, list_));
  ASSERT_EQ(back.Fonts.size(), 4u);
  EXPECT_EQ(back.Dropped.size(), 1u);
  // Fonts come back in the order they were obtained: the two Arial weights, then Block, then the
  // vector Liberation Sans.
  auto* a = dynamic_cast<TttfFont*>(back.Fonts[0].get());
  auto* b = dynamic_cast<TttfFont*>(back.Fonts[1].get());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Name, "Arial");
  EXPECT_EQ(a->LogFont.lfWeight, 400);
  EXPECT_EQ(b->LogFont.lfWeight, 700);
  EXPECT_EQ(b->CurrentFace().weight, 700);  // the real bold face
  EXPECT_FALSE(back.Fonts[2]->IsTrueType());
  EXPECT_EQ(back.Fonts[2]->Name, "Block");
  // Kind 1 resolves among the vector fonts, not to the face of that name.
  EXPECT_FALSE(back.Fonts[3]->IsTrueType());
  EXPECT_EQ(back.Fonts[3]->Name, "Liberation Sans");

  // A table that does not parse leaves the one in memory.
  TDrawingReader cut(std::string_view(bytes).substr(0, bytes.size() - 3));
  // Dropping the last three bytes makes ReadFrom fail, and the four fonts read earlier stay.
  EXPECT_FALSE(back.ReadFrom(cut, list_));
  EXPECT_EQ(back.Fonts.size(), 4u);
}

TEST_F(CatalogueTest, NimbusSansIsBuiltFromItsCubics) {
  const TFontItem* nimbus = list_.FindByName("Nimbus Sans");
  ASSERT_TRUE(nimbus);
  EXPECT_EQ(nimbus->Faces.front().format, "CFF");
  std::string error;
  // The item's Height is negative, so its negation is passed as the height.
  auto font = TttfFont::Create("Nimbus Sans", static_cast<std::int16_t>(-nimbus->Height), Lf("Nimbus Sans", 400),
                               nimbus->Faces, error);
  ASSERT_TRUE(font) << error;
  EXPECT_DOUBLE_EQ(font->RefHeight, 729);
  const TLetter* o = font->GetLetter('O', 4, false);
  ASSERT_TRUE(o);
  ASSERT_EQ(o->Contours.size(), 2u);
  // Each element must start exactly where the one before it ends; this is exact equality, and the
  // join from last back to first is not checked.
  for (const auto& c : o->Contours) {
    EXPECT_TRUE(c->Closed);
    for (std::size_t i = 1; i < c->Elements.size(); ++i) {
      const TPointD end = c->Elements[i - 1]->GetEndPoint(), start = c->Elements[i]->GetStartPoint();
      EXPECT_EQ(end.x, start.x);
      EXPECT_EQ(end.y, start.y);
    }
  }
}
