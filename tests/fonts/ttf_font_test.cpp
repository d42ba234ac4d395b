#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <fstream>

#include "fonts/cubic_conics.h"
#include "fonts/ttf_font.h"
#include "exchange/engines.h"
#include "test_support.h"

using namespace qm;
using namespace qm::fonts;

namespace {

const std::string kLib = "/usr/share/fonts/truetype/liberation/";
const std::string kUrw = "/usr/share/fonts/opentype/urw-base35/";

platform::TFaceInfo Face(const std::string& file) {
  platform::TFaceInfo f;
  EXPECT_EQ(platform::ReadFaceInfo(file, 0, f), "") << file;
  return f;
}

TLogFont Regular(const std::string& face) {
  TLogFont lf;
  lf.lfWeight = 400;
  lf.lfCharSet = 1;
  lf.lfFaceName = face;
  return lf;
}

std::unique_ptr<TttfFont> Open(const std::vector<std::string>& files, int height = -2048,
                               TLogFont lf = Regular("Liberation Sans")) {
  std::vector<platform::TFaceInfo> faces;
  for (const auto& f : files) faces.push_back(Face(f));
  std::string error;
  auto font = TttfFont::Create(lf.lfFaceName, static_cast<std::int16_t>(height), lf, faces, error);
  EXPECT_TRUE(font) << error;
  return font;
}

int CountKind(const TChain& c, std::int32_t tag) {
  int n = 0;
  for (const auto& e : c.Elements) n += e->TypeId() == tag;
  return n;
}

}  // namespace

TEST(TttfFont, LiberationSansLettersInGlyphSpace) {
  auto font = Open({kLib + "LiberationSans-Regular.ttf"});
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Height, 2048);
  EXPECT_EQ(font->LogFont.lfHeight, -2048);
  EXPECT_DOUBLE_EQ(font->RefHeight, 1409);  // the flat top of "H"

  const TLetter* h = font->GetLetter('H', 4, false);
  ASSERT_TRUE(h);
  ASSERT_EQ(h->Contours.size(), 1u);
  EXPECT_TRUE(h->Contours[0]->Closed);
  EXPECT_EQ(h->Contours[0]->Elements.size(), 12u);
  EXPECT_EQ(CountKind(*h->Contours[0], kTagLine), 12);
  EXPECT_NEAR(h->Width, 1144.0 / 1409.0, 1e-6);
  // The kerning outline of a box-shaped letter is the unit square.
  ASSERT_EQ(h->KernOutline.size(), 4u);
  for (const TLine& l : h->KernOutline)
    for (float v : {l.StartPt[0], l.StartPt[1], l.EndPt[0], l.EndPt[1]}) EXPECT_TRUE(v == 0.0f || v == 1.0f) << v;

  const TLetter* o = font->GetLetter('O', 4, false);
  ASSERT_TRUE(o);
  ASSERT_EQ(o->Contours.size(), 2u);
  for (const auto& c : o->Contours) {
    EXPECT_EQ(c->Elements.size(), 16u);
    EXPECT_EQ(CountKind(*c, kTagCurve), 16);
    EXPECT_TRUE(c->Closed);
  }
  EXPECT_NEAR(o->Width, 0.992193, 1e-6);
  // The black box spans x 0..1; the baseline is y 0 and the cap height 1.
  double minX = 1e9, maxX = -1e9;
  for (const auto& c : o->Contours)
    for (const auto& e : c->Elements) {
      double a, b, cc, d;
      e->GetBounds(a, b, cc, d);
      minX = std::min(minX, a);
      maxX = std::max(maxX, cc);
    }
  EXPECT_NEAR(minX, 0, 1e-3);
  EXPECT_NEAR(maxX, 1, 1e-3);
}

TEST(TttfFont, CacheKeysAndLettersThatAreNot) {
  auto font = Open({kLib + "LiberationSans-Regular.ttf"});
  ASSERT_TRUE(font);
  const TLetter* a = font->GetLetter('A', 4, false);
  EXPECT_EQ(font->GetLetter('A', 4, false), a);
  const TLetter* bold = font->GetLetter('A', 7, false);
  EXPECT_NE(bold, a);
  EXPECT_NE(font->GetLetter('A', 4, true), a);
  // The space: made at creation, whatever weight is asked.
  const TLetter* space = font->GetLetter(32, 7, true);
  ASSERT_TRUE(space);
  EXPECT_EQ(space->Width, 1.0f);
  EXPECT_TRUE(space->Contours.empty());
  EXPECT_EQ(font->GetLetter(32, 4, false), space);
  EXPECT_EQ(font->GetLetter(13, 4, false), nullptr);
  // Not in the face: no letter (callers fall back to the space), nothing kept.
  std::size_t n = font->LetterCount();
  EXPECT_EQ(font->GetLetter(0xE123, 4, false), nullptr);
  EXPECT_EQ(font->LetterCount(), n);
  // An empty outline (no-break space) is no letter either.
  EXPECT_EQ(font->GetLetter(0xA0, 4, false), nullptr);
}

TEST(TttfFont, FaceChoiceItalicFirstThenNearestWeightLighterOnTies) {
  auto face = [](int weight, bool italic) {
    platform::TFaceInfo f;
    f.weight = weight;
    f.italic = italic;
    return f;
  };
  std::vector<platform::TFaceInfo> faces = {face(400, false), face(700, false), face(400, true), face(300, false),
                                            face(500, false)};
  struct Case {
    int weight;
    bool italic;
    int expected;
  } cases[] = {{400, false, 0}, {700, false, 1}, {650, false, 1}, {450, false, 0},
               {900, true, 2},  {100, false, 3}, {350, false, 3}, {550, false, 4}, {600, false, 4}};
  for (const Case& c : cases) EXPECT_EQ(ChooseFace(faces, c.weight, c.italic), c.expected) << c.weight;
  EXPECT_EQ(ChooseFace({}, 400, false), -1);
}

TEST(TttfFont, MissingWeightAndSlantAreSynthesised) {
  auto regular = Open({kLib + "LiberationSans-Regular.ttf"});
  TLogFont lf = Regular("Liberation Sans");
  lf.lfWeight = 700;
  lf.lfItalic = 1;
  auto synthetic = Open({kLib + "LiberationSans-Regular.ttf"}, -2048, lf);
  ASSERT_TRUE(regular && synthetic);
  regular->BuildLetter('l', 4, false, false);
  const double boxRegular = regular->LastBlackBoxMax() - regular->LastBlackBoxMin();
  synthetic->BuildLetter('l', 7, true, false);
  const double boxSynthetic = synthetic->LastBlackBoxMax() - synthetic->LastBlackBoxMin();
  // "l" is a bar 1466 high: emboldening adds 2048/24, the shear 0.2126 × height.
  EXPECT_NEAR(boxSynthetic - boxRegular, 2048.0 / 24 + 0.2126 * (1409 + 2048 / 48.0), 40);
  // A family with a real bold face uses it rather than synthesising.
  TLogFont bold = Regular("Liberation Sans");
  bold.lfWeight = 700;
  auto real = Open({kLib + "LiberationSans-Regular.ttf", kLib + "LiberationSans-Bold.ttf"}, -2048, bold);
  ASSERT_TRUE(real);
  EXPECT_EQ(real->CurrentFace().weight, 700);
}

TEST(TttfFont, CodePagesOfCharacterSets) {
  struct Case {
    std::uint16_t code;
    std::uint8_t charSet;
    std::uint32_t unicode;
  } cases[] = {{0x41, 1, 0x41},     {0x80, 1, 0x20AC},  {0x80, 0, 0x20AC},  {0xE0, 177, 0x05D0}, {0xC0, 204, 0x0410},
               {0xE1, 161, 0x03B1}, {0xB9, 238, 0x0105}, {0xC7, 178, 0x0627}, {0xA1, 222, 0x0E01}, {0x82, 255, 0x00E9},
               {0x41, 128, 0x41},   {0xA4, 128, 0},      {0x81, 1, 0},       {300, 177, 300}};
  for (const Case& c : cases) EXPECT_EQ(CodeToUnicode(c.code, c.charSet), c.unicode) << c.code << "/" << int(c.charSet);
}

// Typing reads the code page backwards: code pages × characters.
TEST(TttfFont, TypedCharactersBecomeBytesOfTheCodePage) {
  struct Case {
    char32_t ch;
    std::uint8_t charSet;
    std::uint16_t code;
  } cases[] = {
      {U'A', 1, 0x41},       {U'\u20AC', 1, 0x80},   {U'\u00E9', 0, 0xE9},  {U'\u05D0', 177, 0xE0},  // Western, Hebrew
      {U'\u03B1', 161, 0xE1}, {U'\u011F', 162, 0xF0}, {U'\u0627', 178, 0xC7}, {U'\u0173', 186, 0xF8},  // Greek, Turkish, Arabic, Baltic
      {U'\u0410', 204, 0xC0}, {U'\u0105', 238, 0xB9}, {U'\u0E01', 222, 0xA1}, {U'\u00E9', 255, 0x82},  // Cyrillic, CE, Thai, OEM
      {U'\u0103', 163, 0xE3},                                                                         // Vietnamese
      {U'\u05D0', 1, 0x05D0},  // not in the code page, 256 and above: the code point
      {U'\u03B1', 204, 0x03B1},
      {U'\u00E9', 204, 0},     // below 256 and not in the code page: refused
      {U'\u00E9', 177, 0},     // Windows-1255 has Hebrew where Latin-1 has é
      {U'\u00C0', 161, 0},
      {U'\U0001F600', 1, 0},   // beyond the BMP
      {char32_t{0xD800}, 1, 0},  // a surrogate
      {U'\0', 1, 0},
      {U'\u00E9', 128, 0},     // double-byte sets: ASCII only
      {U'\u3042', 128, 0x3042},
      {U'\u00E9', 2, 0xE9},    // symbol: the byte, or its private-use character
      {U'\uF041', 2, 0x41},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnicodeToCode(c.ch, c.charSet), c.code) << std::hex << static_cast<std::uint32_t>(c.ch) << "/" << std::dec
                                                       << int(c.charSet);
    // What a code page stores reads back as the character typed.
    if (c.code != 0 && c.code < 256 && c.charSet != 2) {
      EXPECT_EQ(CodeToUnicode(c.code, c.charSet), static_cast<std::uint32_t>(c.ch));
    }
  }
}

namespace {

struct CubicCollector {
  FT_Vector current{};
  std::vector<std::array<TPointD, 4>> cubics;
};

}  // namespace

// Every cubic of Nimbus Sans becomes conics within unitsPerEm/2000 of it.
TEST(CubicConics, WholeFontWithinTheBound) {
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, (kUrw + "NimbusSans-Regular.otf").c_str(), 0, &face), 0);
  const double tol = face->units_per_EM / 2000.0;
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* u) {
    static_cast<CubicCollector*>(u)->current = *to;
    return 0;
  };
  funcs.line_to = funcs.move_to;
  funcs.conic_to = [](const FT_Vector*, const FT_Vector* to, void* u) {
    static_cast<CubicCollector*>(u)->current = *to;
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* u) {
    auto* c = static_cast<CubicCollector*>(u);
    auto p = [](const FT_Vector& v) { return TPointD{static_cast<double>(v.x), static_cast<double>(v.y)}; };
    c->cubics.push_back({p(c->current), p(*a), p(*b), p(*to)});
    c->current = *to;
    return 0;
  };
  CubicCollector all;
  for (FT_Long g = 0; g < face->num_glyphs; ++g) {
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE) != 0) continue;
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &all);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  ASSERT_GT(all.cubics.size(), 1000u);
  double worst = 0;
  for (const auto& c : all.cubics) {
    std::vector<TConicPiece> pieces;
    CubicToConics(c[0], c[1], c[2], c[3], tol, pieces);
    ASSERT_LE(pieces.size(), static_cast<std::size_t>(kMaxConicsPerCubic));
    if (pieces.empty()) continue;
    EXPECT_EQ(pieces.front().start.x, c[0].x);
    EXPECT_EQ(pieces.back().end.y, c[3].y);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].start.x, pieces[i - 1].end.x);
      EXPECT_EQ(pieces[i].start.y, pieces[i - 1].end.y);
    }
    worst = std::max(worst, CubicConicDistance(c[0], c[1], c[2], c[3], pieces, 128));
  }
  EXPECT_LE(worst, tol * 1.001);
}

TEST(CubicConics, StraightCubicIsALineAndTangentsAreShared) {
  std::vector<TConicPiece> pieces;
  CubicToConics({0, 0}, {10, 0.1}, {20, -0.1}, {30, 0}, 0.5, pieces);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(pieces[0].line);
  // An S curve splits at its inflection; the tangents agree at every joint.
  pieces.clear();
  CubicToConics({0, 0}, {100, 300}, {200, -300}, {300, 0}, 0.5, pieces);
  ASSERT_GE(pieces.size(), 2u);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (pieces[i].line || pieces[i - 1].line) continue;
    const TPointD a{pieces[i - 1].end.x - pieces[i - 1].ctrl.x, pieces[i - 1].end.y - pieces[i - 1].ctrl.y};
    const TPointD b{pieces[i].ctrl.x - pieces[i].start.x, pieces[i].ctrl.y - pieces[i].start.y};
    EXPECT_NEAR((a.x * b.y - a.y * b.x) / (std::hypot(a.x, a.y) * std::hypot(b.x, b.y)), 0, 1e-9);
  }
}

// DejaVu Sans Bold's Hebrew point patah (U+05B7) holds a contour of one
// point: it is skipped and the glyph goes through the union engine; the
// other glyphs do not.
TEST(TttfFont, StrayPointContourStartsTheUnion) {
  qm::test::TempDir mail;
  std::vector<std::int32_t> calls;
  exchange::EngineRegistry engines;
  engines.Register(exchange::kVekUni, 1, [&](const exchange::EngineArgs& a) {
    calls.push_back(std::get<exchange::CombineArgs>(a).operation);
    return 0;  // the file is read back as the engine left it
  });
  std::string error;
  TLogFont lf = Regular("DejaVu Sans");
  lf.lfWeight = 700;
  auto font = TttfFont::Create("DejaVu Sans", -2048, lf, {Face("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")},
                               error, TLetterUnion{&engines, mail.path()});
  ASSERT_TRUE(font) << error;
  EXPECT_TRUE(calls.empty());  // not for "H"
  const TLetter* patah = font->GetLetter(0x05B7, 7, false);
  ASSERT_TRUE(patah);
  EXPECT_EQ(calls, std::vector<std::int32_t>{2});
  EXPECT_EQ(patah->Contours.size(), 1u);  // the bar; the point is gone
  EXPECT_FALSE(std::ifstream(mail / "mail.uni").good());
}

TEST(TttfFont, ReferenceHeightRule) {
  struct Case {
    double top, flatTop, bottom, expected;
  } cases[] = {
      {1409, 1409, 0, 1409},  // flat-topped "H"
      {1500, 1400, 0, 1400},  // a small overshoot above the stroke
      {1500, 1000, 0, 1500},  // the stroke is far below the top
      {700, 0, 0, 700},       // no flat stroke at all
      {5, 5, 5, 5},           // no height: no division by zero
      {0, 0, 0, 0},           // nothing: the ascent is used later
  };
  for (const Case& c : cases) EXPECT_EQ(ReferenceHeightRule(c.top, c.flatTop, c.bottom), c.expected) << c.top;
}
