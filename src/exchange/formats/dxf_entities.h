#pragma once
// The DXF reader's parts: the entities and blocks its sections are read
// into (dxf_reader.cpp), and their expansion into paths (dxf_expand.cpp):
// INSERTs of blocks, nested and in arrays, under their transforms, and
// arcs, ellipses, bulges and splines under uneven scaling as curves.
// Only the DXF reader includes this.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "exchange/formats/curve_fit.h"
#include "exchange/formats/foreign_model.h"

namespace qm::exchange::formats::dxf {

inline constexpr double kPi = std::numbers::pi;

// ASCII letters in capitals: names of layers and blocks compare so.
inline std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// x' = a·x + b·y + e, y' = c·x + d·y + f.
struct TAffine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  TCurvePoint operator()(double x, double y) const { return {a * x + b * y + e, c * x + d * y + f}; }
  TAffine operator*(const TAffine& o) const {  // this after o
    return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
            a * o.e + b * o.f + e, c * o.e + d * o.f + f};
  }
  double Det() const { return a * d - b * c; }
  bool Similar() const {
    const double s1 = a * a + c * c, s2 = b * b + d * d;
    const double eps = 1e-9 * std::max(s1, s2);
    return std::fabs(s1 - s2) <= eps && std::fabs(a * b + c * d) <= eps && s1 > 0;
  }
  static TAffine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static TAffine Scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
  static TAffine Rotate(double deg) {
    const double r = deg * kPi / 180, cs = std::cos(r), sn = std::sin(r);
    return {cs, -sn, sn, cs, 0, 0};
  }
};

enum class EKind : std::uint8_t { Line, Arc, Circle, Ellipse, LwPolyline, Polyline, Spline, Insert, Text, Attrib, MText };

struct TEntity {
  EKind kind = EKind::Line;
  int layer = 0;
  int color = 256;
  double ex = 0, ey = 0, ez = 1;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // 10/20, 11/21
  double r40 = 0, v41 = 0, v42 = 0, v43 = 0, a50 = 0, a51 = 0;
  double s44 = 0, s45 = 0;
  int flags = 0, count70 = 0, count71 = 0;
  long long announced = -1;  // vertex count the file announces (group 90)
  int degree = 3;
  std::vector<TForeignVertex> v;  // polylines; spline control points (bulge unused)
  std::vector<TCurvePoint> fit;
  std::vector<double> knots, weights;
  std::string block;  // INSERT: upper-cased name
  bool bad = false;   // a coordinate is not finite or out of range
  // TEXT, ATTRIB, MTEXT: the value (MTEXT: its chunks in order), groups
  // 72, 73 and 74, and whether the second point (11/21) was given.
  std::string text;
  int g72 = 0, g73 = 0, g74 = 0;
  bool has11 = false;
};

struct TBlock {
  double bx = 0, by = 0;
  std::vector<TEntity> entities;
  double pieces = -1;  // computed before expansion
  int state = 0;       // 0 new, 1 being counted, 2 counted
};

struct TLayerDef {
  std::string name;  // UTF-8
  int color = 7;
  bool off = false, frozen = false, inTable = false;
};

// The expansion of the entities read: it sizes the expansion first
// (CountPieces), then emits every entity into paths grouped by layer and
// colour. The first failure is kept (Status, Message); nothing after it
// counts.
class TDxfExpander {
 public:
  TDxfExpander(std::unordered_map<std::string, TBlock>& blocks, const std::vector<TLayerDef>& layers,
               const TReadOptions& options, TConvertReport& report, double tolerance)
      : blocks_(blocks), layers_(layers), options_(options), report_(report), tolerance_(tolerance) {}

  // The pieces the list expands to, blocks counted once each; a block
  // that inserts itself or nests too deep fails.
  double CountPieces(const std::vector<TEntity>& list, int depth);
  // Entities of layer `zeroLayer` ("0") inside a block take the layer of
  // its INSERT.
  void SetZeroLayer(int zeroLayer) { zeroLayer_ = zeroLayer; }
  bool Emit(const TEntity& e, const TAffine& m, int parentLayer, int parentColor, int depth);
  // After the last Emit: fails when the pieces emitted exceed the bound.
  void Finish();

  TConvertStatus Status() const { return status_; }
  const std::string& Message() const { return message_; }
  long long BadEntities() const { return badEntities_; }
  bool FitSplines() const { return fitSplines_; }
  // The paths as layers: the groups follow the layer table, then first
  // use; a group of another colour than its layer's is named after it.
  TForeignModel TakeModel();
  // Texts emitted and left out.
  std::vector<TForeignText>& Texts() { return texts_; }
  TForeignTextCounts& TextSkipped() { return textSkipped_; }

 private:
  bool Fail(TConvertStatus status, std::string message) {
    if (status_ == TConvertStatus::Ok) {
      status_ = status;
      message_ = std::move(message);
    }
    return false;
  }
  TForeignPath& NewPath(int layer, int aci);
  void EmitArc(double cx, double cy, double r, double a0, double sweep, const TAffine& m, TForeignPath& path);
  void EmitPolyline(const TEntity& e, const TAffine& m, TForeignPath& path);
  void EmitSpline(const TEntity& e, const TAffine& m, int layer, int aci);
  bool Wanted(int layer) const;
  // A TEXT, ATTRIB or MTEXT under the map (dxf_text.cpp's frame rule).
  void EmitText(const TEntity& e, const TAffine& m, int layer);

  std::unordered_map<std::string, TBlock>& blocks_;
  const std::vector<TLayerDef>& layers_;
  const TReadOptions& options_;
  TConvertReport& report_;
  TConvertStatus status_ = TConvertStatus::Ok;
  std::string message_;
  long long badEntities_ = 0;
  bool fitSplines_ = false;

  // Output groups by (layer, colour).
  std::map<std::pair<int, int>, std::size_t> groupOf_;
  std::vector<std::pair<int, int>> groupKeys_;
  std::vector<std::vector<TForeignPath>> groupPaths_;
  double tolerance_ = 0.01;
  int zeroLayer_ = -1;
  double emittedPieces_ = 0;
  std::vector<TForeignText> texts_;
  TForeignTextCounts textSkipped_;
  double emittedCharacters_ = 0;
};

// More characters of text than this refuse the file.
inline constexpr double kDxfMaxCharacters = 2'000'000;

}  // namespace qm::exchange::formats::dxf
