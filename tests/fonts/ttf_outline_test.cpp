// TrueType outlines in the glyph space, on a small committed subset of
// DejaVu Sans (fixtures/DejaVuSans-subset.ttf, licence beside it).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "fonts/ttf_font.h"

using namespace qm;
using namespace qm::fonts;

namespace {

const std::string kSubset = std::string(QM_TEST_SOURCE_DIR) + "/fonts/fixtures/DejaVuSans-subset.ttf";

// Two consecutive control points of a contour in font units: the on-curve
// point between them is implied.
struct TImplied {
  TPointD before, after;
};

// The implied on-curve points of a glyph, read from the face's own points
// and tags.
std::vector<TImplied> ImpliedPoints(FT_Face face, FT_UInt glyph) {
  std::vector<TImplied> out;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return out;
  const FT_Outline& o = face->glyph->outline;
  auto conic = [&](int i) { return FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_CONIC; };
  auto point = [&](int i) { return TPointD{static_cast<double>(o.points[i].x), static_cast<double>(o.points[i].y)}; };
  for (int c = 0, first = 0; c < o.n_contours; ++c) {
    const int n = o.contours[c] - first + 1;
    for (int i = 0; i < n; ++i) {
      const int a = first + i, b = first + (i + 1) % n;
      if (conic(a) && conic(b)) out.push_back({point(a), point(b)});
    }
    first = o.contours[c] + 1;
  }
  return out;
}

struct TCurve {
  TPointD start, ctrl, end;
};

// The elements of each contour in order; a line's control point is NaN, so
// it matches no control point of the face.
std::vector<std::vector<TCurve>> CurvesOf(const TLetter& letter) {
  std::vector<std::vector<TCurve>> contours;
  for (const auto& chain : letter.Contours) {
    std::vector<TCurve>& curves = contours.emplace_back();
    for (const auto& e : chain->Elements) {
      TCurve c;
      double weight;
      e->GetGeometry(c.start, c.ctrl, c.end, weight);
      if (e->TypeId() != kTagCurve) c.ctrl = {NAN, NAN};  // a line: no control point to match
      curves.push_back(c);
    }
  }
  return contours;
}

bool Near(const TPointD& a, const TPointD& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

double Magnitude(std::initializer_list<TPointD> points) {
  double m = 0;
  for (const TPointD& p : points) m = std::max({m, std::fabs(p.x), std::fabs(p.y)});
  return m;
}

}  // namespace

// An implied on-curve point is the midpoint of its two control points, within
// the rounding of the single-precision points that store it, and the curve
// turns smoothly through it: the control point before, the point and the
// control point after lie on one line, in that order. (Explicit on-curve
// points may be corners and are not looked at.) Truncating the midpoint to
// whole font units put it up to 0.7 unit off, a kink of up to a degree.
TEST(TttfOutline, ImpliedPointsAreExactMidpointsWithEqualTangents) {
  platform::TFaceInfo info;
  ASSERT_EQ(platform::ReadFaceInfo(kSubset, 0, info), "") << kSubset;
  TLogFont lf;
  lf.lfWeight = 400;
  lf.lfCharSet = 1;
  lf.lfFaceName = "DejaVu Sans";
  std::string error;
  auto font = TttfFont::Create("DejaVu Sans", -2048, lf, {info}, error);
  ASSERT_TRUE(font) << error;

  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, kSubset.c_str(), 0, &face), 0);
  const double k = font->Height / static_cast<double>(face->units_per_EM);

  int implied = 0, halfUnits = 0;
  for (char ch : std::string("OSaeg0238")) {
    SCOPED_TRACE(std::string(1, ch));
    const std::vector<TImplied> points = ImpliedPoints(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(ch)));
    ASSERT_FALSE(points.empty());
    std::unique_ptr<TLetter> letter = font->BuildLetter(static_cast<std::uint16_t>(ch), 4, false, false);
    ASSERT_TRUE(letter);
    // Font units to the glyph space: the black box spans x 0..1, y over RefHeight.
    const double boxMin = font->LastBlackBoxMin(), boxW = font->LastBlackBoxMax() - boxMin;
    auto glyphSpace = [&](const TPointD& f) { return TPointD{(f.x * k - boxMin) / boxW, f.y * k / font->RefHeight}; };
    const std::vector<std::vector<TCurve>> contours = CurvesOf(*letter);

    for (const TImplied& p : points) {
      const auto odd = [](double a, double b) { return std::fmod(a + b, 2.0) != 0; };
      halfUnits += odd(p.before.x, p.after.x) || odd(p.before.y, p.after.y);
      ++implied;
      // The two curves meeting there: the one whose control point is `before`, then `after`'s.
      const TPointD before = glyphSpace(p.before), after = glyphSpace(p.after);
      const TCurve *a = nullptr, *b = nullptr;
      for (const auto& curves : contours)
        for (std::size_t i = 0; i < curves.size() && !a; ++i) {
          const TCurve& next = curves[(i + 1) % curves.size()];
          if (Near(curves[i].ctrl, before, 1e-5) && Near(next.ctrl, after, 1e-5)) a = &curves[i], b = &next;
        }
      ASSERT_TRUE(a) << "no curves meet between (" << p.before.x << ", " << p.before.y << ") and (" << p.after.x
                     << ", " << p.after.y << ")";
      EXPECT_EQ(a->end.x, b->start.x);
      EXPECT_EQ(a->end.y, b->start.y);

      // Exact midpoint: each of the three stored numbers rounded once.
      const TPointD m = a->end;
      const double ulp = FLT_EPSILON * Magnitude({a->ctrl, m, b->ctrl});
      EXPECT_NEAR(m.x, (a->ctrl.x + b->ctrl.x) / 2, 1.5 * ulp) << "at (" << p.before.x << ", " << p.before.y << ")";
      EXPECT_NEAR(m.y, (a->ctrl.y + b->ctrl.y) / 2, 1.5 * ulp) << "at (" << p.before.x << ", " << p.before.y << ")";

      // Equal tangents: the sine of the turn at the point is no more than
      // that rounding over the shorter arm.
      const TPointD in{m.x - a->ctrl.x, m.y - a->ctrl.y}, out{b->ctrl.x - m.x, b->ctrl.y - m.y};
      const double lin = std::hypot(in.x, in.y), lout = std::hypot(out.x, out.y);
      EXPECT_GT(in.x * out.x + in.y * out.y, 0);
      EXPECT_LE(std::fabs(in.x * out.y - in.y * out.x) / (lin * lout), 4 * ulp / std::min(lin, lout))
          << "at (" << p.before.x << ", " << p.before.y << ")";
    }
  }
  // The glyphs hold implied points a whole-unit outline cannot hold exactly.
  EXPECT_GE(implied, 90);
  EXPECT_GE(halfUnits, implied / 2);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
