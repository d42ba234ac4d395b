#pragma once
// The glyph model both kinds of font share: glyph elements (straight lines
// and rational quadratic curves), contours made of them and letters made of
// contours, with the kerning outline text layout measures gaps on.
//
// Glyph space: y 0 is the baseline and y 1 the font's reference height (the
// cap height); x runs 0..1 across the letter's box, whose real proportion is
// the letter's Width. Coordinates are Singles, as the font files store them.
//
// Ownership: a letter owns its contours and kerning outline, a contour its
// elements. A letter's Font is a plain back reference.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "geom/geometry.h"

namespace qm {

class TCanvas;
class TCommonChain;

namespace exchange {
class EngineRegistry;
}  // namespace exchange

namespace fonts {

// Where a letter's contours are united: the union engine of `engines`,
// through "mail.uni" in `mailDir` (no engines or no directory: never).
struct TLetterUnion {
  const exchange::EngineRegistry* engines = nullptr;
  std::string mailDir;
  bool Usable() const { return engines != nullptr && !mailDir.empty(); }
};

class TVekReader;
class TVekWriter;
class TFont;
class TLine;

// Element type tags (also the file's tags).
inline constexpr std::int32_t kTagLine = 2001;
inline constexpr std::int32_t kTagCurve = 2003;
inline constexpr std::int32_t kTagContour = 2004;
inline constexpr std::int32_t kTagLetter = 2005;
inline constexpr std::int32_t kTagFont = 2007;

// The far point: no result.
inline constexpr TPointD kFarPoint{FarValue, FarValue};

// The weight rule: w = cos(θ/2), θ the turn at the control point from the
// direction S→C to the direction C→E. A zero-length leg has the direction
// of +x. 1 for a straight polygon, 0 when C lies behind (the curve runs
// along the chord), √½ for a right angle. Computed from the legs' dot
// product (cos(θ/2) = √((1 + cos θ)/2)), without atan2 or cos.
double WeightRule(const TPointD& s, const TPointD& c, const TPointD& e);
// The same rule by direction angles, the way it is defined; WeightRule must
// agree with it (tests compare them).
double WeightRuleByAngles(const TPointD& s, const TPointD& c, const TPointD& e);

// Glyph space to world (or pixels): the caller's map for drawing.
using TGlyphMap = std::function<TPointD(const TPointD&)>;

// One glyph element. The virtual operations keep the fixed slot order of the
// element classes.
class TGraphObject {
 public:
  virtual ~TGraphObject() = default;

  // 0, 1: the element's body in a font file (the tag is written by WriteTo,
  // read by whoever chose the class).
  virtual void ReadFrom(TVekReader& reader) = 0;
  virtual void WriteTo(TVekWriter& writer) const = 0;
  // 2: distance from p to the element (a curve: to its 32 chords).
  virtual double DistanceTo(const TPointD& p) const = 0;
  // 3: no 3-D context exists in this program; draws nothing.
  virtual void DrawGL() const {}
  // 4: chords through the map onto the canvas's buffer (a curve: 64).
  virtual void DrawOnCanvas(TCanvas& canvas, const TGlyphMap& map) const = 0;
  // 5, 6
  virtual TPointD GetStartPoint() const = 0;
  virtual TPointD GetEndPoint() const = 0;
  // 7: exact for a line; a curve: the points at t = 0, ¼, ½, ¾, 1.
  virtual void GetBounds(double& minX, double& minY, double& maxX, double& maxY) const = 0;
  // 8: (start, end, far point, FarValue) or (start, control, end, weight).
  virtual void GetGeometry(TPointD& first, TPointD& second, TPointD& third, double& weight) const = 0;
  // 9: a curve: the sum of its 32 chords.
  virtual double Length() const = 0;
  // 10: a curve: the point at t = d / Length.
  virtual TPointD PointAtLength(double d) const = 0;
  // 11: a line as slot 10; a curve along its 32 chords, the start for
  // d ≤ 0 and the end for d beyond the length.
  virtual TPointD PointAtArcLength(double d) const = 0;
  // 12: a point at distance d from p (a curve: by bisection, far point when
  // 14 steps do not come within d/100).
  virtual TPointD PointAtDistanceFrom(const TPointD& p, double d) const = 0;
  // 13: kind 1 the nearer end (tie: the end), 2 and 3 the middle, 4 the
  // nearest point; far point when p is beyond the aperture.
  virtual void Snap(int kind, const TPointD& p, TPointD& result, double aperture) const = 0;
  // 14: appends a common line or spline (z = 0) to the chain.
  virtual void ExportCommon(TCommonChain& chain) const = 0;
  // 15
  virtual void Resample() {}
  // 16
  virtual bool IsValid() const = 0;
  // 17: a line adds a copy of itself, a curve 64 lines.
  virtual void ExplodeToLines(std::vector<TLine>& out) const = 0;
  // 18
  virtual void Move(double dx, double dy) = 0;
  // 19: "L-x1,y1,x2,y2" or "S-" and six values, 3 decimals, one line.
  virtual void DumpText(std::ostream& out) const = 0;
  // 20
  virtual std::int32_t TypeId() const = 0;

  // Not slots: a copy, and whether it is a curve.
  virtual std::unique_ptr<TGraphObject> Clone() const = 0;
  bool IsCurve() const { return TypeId() == kTagCurve; }
};

class TLine final : public TGraphObject {
 public:
  TLine() = default;
  TLine(const TPointD& start, const TPointD& end);

  void ReadFrom(TVekReader& reader) override;
  void WriteTo(TVekWriter& writer) const override;
  double DistanceTo(const TPointD& p) const override;
  void DrawOnCanvas(TCanvas& canvas, const TGlyphMap& map) const override;
  TPointD GetStartPoint() const override { return {StartPt[0], StartPt[1]}; }
  TPointD GetEndPoint() const override { return {EndPt[0], EndPt[1]}; }
  void GetBounds(double& minX, double& minY, double& maxX, double& maxY) const override;
  void GetGeometry(TPointD& first, TPointD& second, TPointD& third, double& weight) const override;
  double Length() const override;
  TPointD PointAtLength(double d) const override;
  TPointD PointAtArcLength(double d) const override;
  TPointD PointAtDistanceFrom(const TPointD& p, double d) const override;
  void Snap(int kind, const TPointD& p, TPointD& result, double aperture) const override;
  void ExportCommon(TCommonChain& chain) const override;
  bool IsValid() const override;
  void ExplodeToLines(std::vector<TLine>& out) const override;
  void Move(double dx, double dy) override;
  void DumpText(std::ostream& out) const override;
  std::int32_t TypeId() const override { return kTagLine; }
  std::unique_ptr<TGraphObject> Clone() const override { return std::make_unique<TLine>(*this); }

  void SetStart(const TPointD& p);
  void SetEnd(const TPointD& p);

  float StartPt[2] = {0, 0};
  float EndPt[2] = {0, 0};
};

class TBSpline final : public TGraphObject {
 public:
  TBSpline() = default;
  // Weight as given (callers pass the weight rule's value).
  TBSpline(const TPointD& start, const TPointD& ctrl, const TPointD& end, double weight);

  void ReadFrom(TVekReader& reader) override;
  void WriteTo(TVekWriter& writer) const override;
  double DistanceTo(const TPointD& p) const override;
  void DrawOnCanvas(TCanvas& canvas, const TGlyphMap& map) const override;
  TPointD GetStartPoint() const override { return {StartPt[0], StartPt[1]}; }
  TPointD GetEndPoint() const override { return {EndPt[0], EndPt[1]}; }
  void GetBounds(double& minX, double& minY, double& maxX, double& maxY) const override;
  void GetGeometry(TPointD& first, TPointD& second, TPointD& third, double& weight) const override;
  double Length() const override;
  TPointD PointAtLength(double d) const override;
  TPointD PointAtArcLength(double d) const override;
  TPointD PointAtDistanceFrom(const TPointD& p, double d) const override;
  void Snap(int kind, const TPointD& p, TPointD& result, double aperture) const override;
  void ExportCommon(TCommonChain& chain) const override;
  bool IsValid() const override;
  void ExplodeToLines(std::vector<TLine>& out) const override;
  void Move(double dx, double dy) override;
  void DumpText(std::ostream& out) const override;
  std::int32_t TypeId() const override { return kTagCurve; }
  std::unique_ptr<TGraphObject> Clone() const override { return std::make_unique<TBSpline>(*this); }

  // The curve point at t in [0, 1].
  TPointD At(double t) const;
  TPointD GetCtrlPoint() const { return {CtrlPt[0], CtrlPt[1]}; }
  // Weight := the weight rule of the stored (Single) points.
  void ComputeWeight();

  float StartPt[2] = {0, 0};
  float CtrlPt[2] = {0, 0};
  float EndPt[2] = {0, 0};
  float Weight = 1;

 private:
  // The 33 chord end points: start, t = k/32 for k = 1..31, exactly the end.
  void ChordPoints(TPointD (&pts)[33]) const;
};

// One contour: elements in drawing order, each starting where the previous
// one ends.
class TChain {
 public:
  TChain() = default;
  TChain(const TChain&) = delete;
  TChain& operator=(const TChain&) = delete;
  TChain(TChain&&) = default;
  TChain& operator=(TChain&&) = default;

  // kind 1: TLine(first, second); kind 3: TBSpline(first, second, third)
  // with that weight; any other kind adds nothing. Then Closed is
  // recomputed (UpdateClosed).
  void AddSegment(int kind, const TPointD& first, const TPointD& second, const TPointD& third, double weight);
  // Appends an element as it is (takes ownership), then UpdateClosed.
  void Append(std::unique_ptr<TGraphObject> element);
  // Closed := not empty and the first element's start lies within 0.001 of
  // the last element's end in x and y.
  void UpdateClosed();
  std::unique_ptr<TChain> Clone() const;

  bool Closed = false;
  std::vector<std::unique_ptr<TGraphObject>> Elements;
};

// One glyph.
class TLetter {
 public:
  TLetter(std::uint16_t code, TFont* font) : Font(font), Code(code) {}
  virtual ~TLetter() = default;
  TLetter(const TLetter&) = delete;
  TLetter& operator=(const TLetter&) = delete;

  // 0: no 3-D context exists in this program; draws nothing.
  virtual void DrawGL() const {}
  // 1: every element of every contour through the map.
  virtual void DrawOnCanvas(TCanvas& canvas, const TGlyphMap& map) const;

  // Appends (takes ownership).
  void AddContour(std::unique_ptr<TChain> chain);
  // Moves every element of every contour (not the kerning outline).
  void Move(double dx, double dy);
  // Appends the kerning outline lines (does not clear first).
  void BuildKernOutline();
  // Every element's DumpText, contours in order.
  void DumpText(std::ostream& out) const;
  // A copy of code, width, weight, italic, reserved, contours and kerning
  // outline, owned by `font`.
  std::unique_ptr<TLetter> Clone(TFont* font) const;

  // The contours as one common geometry file (a galaxy holding the group
  // "Letter"): 0 when written, else the errno of the write.
  std::int32_t ExportToMailFile(const std::string& fileName) const;
  // Appends the contours of a common geometry file: 0 when read, else the
  // reader's result (and nothing added). minX/maxX: the extremes of the x of
  // every point added, (1e30, −1e30) when none was.
  std::int32_t ImportFromMailFile(const std::string& fileName, double& minX, double& maxX);
  // Replaces the contours by their union from the union engine, through
  // "mail.uni" in the union's mail box. The contours stay as they are when
  // the export, the engine or the reading of its answer fails. Answers
  // whether they were replaced.
  bool UniteContours(const TLetterUnion& unite);

  TFont* Font = nullptr;
  std::uint16_t Code = 0;
  float Width = 0;
  std::vector<TLine> KernOutline;
  std::vector<std::unique_ptr<TChain>> Contours;
  std::uint8_t Weight = 4;
  std::uint8_t Italic = 0;
  std::uint8_t Reserved = 0;
};

}  // namespace fonts
}  // namespace qm
