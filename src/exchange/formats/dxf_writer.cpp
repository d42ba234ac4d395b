/*
 * WriteDxf builds an R12 ASCII DXF in memory. It writes a header with the galaxy's extent, then
 * tables holding one linetype and one layer per group plus layer "0", then every group's entities.
 * Group names go through DxfLayerNames, and group colours go through the palette and then
 * NearestAci. TWriter walks each group's chain tree, joins touching pieces into runs, and Flush
 * writes each run as a LINE, ARC, CIRCLE or POLYLINE. TDxfOut writes the group code and value
 * pairs and flags any number it cannot write; such a flag makes WriteDxf fail and leave `out`
 * untouched.
 */
#include "exchange/formats/dxf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "common/common_objects.h"
#include "exchange/formats/curve_fit.h"
#include "exchange/formats/dxf_colours.h"
#include "platform/palette.h"

namespace qm::exchange::formats {

// Searches indices 1 to 255 of kDxfAciColours for the smallest squared RGB distance. Because the
// test is a strict "<", a tie keeps the lower index.
int NearestAci(std::uint32_t rgb) {
  // Bits above the 24 colour bits are ignored, so 0xFF000000 counts as black.
  rgb &= 0xFFFFFF;
  // Pure black and pure white both answer 7 without a search.
  if (rgb == 0 || rgb == 0xFFFFFF) return 7;
  const int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xFF), b = static_cast<int>(rgb & 0xFF);
  int best = 7;
  // -1 means no candidate yet, so index 1 always sets the first best distance.
  long bestD = -1;
  for (int i = 1; i <= 255; ++i) {
    const std::uint32_t c = kDxfAciColours[static_cast<std::size_t>(i)];
    const long dr = r - static_cast<int>(c >> 16), dg = g - static_cast<int>((c >> 8) & 0xFF),
               db = b - static_cast<int>(c & 0xFF);
    // The largest possible distance is 3 × 255² = 195075, so the sum cannot overflow a long.
    const long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

namespace {

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

// Duplicates are found by comparing ASCII upper case, so ["a", "A"] gives "a" and "A_2".
std::vector<std::string> DxfLayerNames(const std::vector<std::string>& names) {
  constexpr std::size_t kMax = 31;
  std::vector<std::string> out;
  std::set<std::string> used;
  for (const std::string& raw : names) {
    std::string n = raw;
    for (char& c : n)
      if (std::string_view("<>/\\\":;?*|=`").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 32)
        c = '_';
    if (n.size() > kMax) n.resize(kMax);
    // An empty name becomes "0". A second empty name then collides and becomes "0_2".
    if (n.empty()) n = "0";
    std::string candidate = n;
    // Each suffix is cut from n rather than from the last candidate, so suffixes never pile up. A
    // 31-character duplicate keeps its first 29 characters plus "_2".
    for (int k = 2; used.count(UpperAscii(candidate)); ++k) {
      const std::string suffix = "_" + std::to_string(k);
      candidate = n.substr(0, kMax - suffix.size()) + suffix;
    }
    // The upper-case form is stored so that later names collide regardless of case.
    used.insert(UpperAscii(candidate));
    out.push_back(std::move(candidate));
  }
  return out;
}

namespace {

struct TSeg {
  double x, y, bulge;  // start and bulge; the end is the next one's start
};

// Each value is written as two lines, the group code and then the value, appended to the borrowed
// string. bad_ stays set once any number fails.
class TDxfOut {
 public:
  explicit TDxfOut(std::string& out) : out_(out) {}
  void Str(int code, std::string_view value) {
    Code(code);
    out_ += value;
    out_ += '\n';
  }
  void Num(int code, double v) {
    Code(code);
    // A NaN or infinity is written as 0 so the file stays readable, and the flag fails the whole
    // write.
    if (!std::isfinite(v)) {
      bad_ = true;
      v = 0;
    }
    // -0.0 compares equal to 0, and assigning 0 turns it into +0.
    if (v == 0) v = 0;  // no "-0"
    char buf[64];
    // Shortest round trip of the single-precision value the drawing holds.
    const float f = static_cast<float>(v);
    // When the double is exactly a float, the float's shortest form is printed. For example, a
    // widened 0.1f prints "0.1" and not 0.100000001490116. Otherwise the double's shortest fixed
    // form is used.
    auto r = std::isfinite(f) && static_cast<double>(f) == v ? std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed)
                                                             : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    // Fixed notation of a huge double such as 1e70 needs more than 64 characters. to_chars then
    // fails, and the value is written as "0" and flagged.
    if (r.ec != std::errc()) {
      bad_ = true;
      out_ += '0';
    } else {
      out_.append(buf, r.ptr);
    }
    out_ += '\n';
  }
  void Int(int code, long v) {
    Code(code);
    // 24 characters hold any 64-bit long, which is at most 20 characters with its sign.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
    out_ += '\n';
  }
  bool Bad() const { return bad_; }

 private:
  void Code(int code) {
    char buf[8];
    auto r = std::to_chars(buf, buf + sizeof buf, code);
    out_.append(buf, r.ptr);
    out_ += '\n';
  }
  std::string& out_;
  bool bad_ = false;
};

// Pieces build up in run_ while endX_/endY_ hold the current run's end point. A run is written
// only when Flush is called.
class TWriter {
 public:
  TWriter(std::string& out, TConvertReport& report) : o_(out), report_(report) {}

  // Uses an explicit stack. Children are pushed in reverse, so a parent is written before its
  // children and siblings come out in order; null children are skipped.
  void Entities(const TCommonGroup& group, const std::string& layer) {
    layer_ = layer;
    std::vector<const TCommonChain*> stack{&group.Root()};
    while (!stack.empty()) {
      const TCommonChain* c = stack.back();
      stack.pop_back();
      Chain(*c);
      const auto& kids = c->Children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (*it) stack.push_back(it->get());
    }
  }
  bool Bad() const { return o_.Bad() || bad_; }

 private:
  // Every chain ends with Flush, so a run never joins pieces from two chains.
  void Chain(const TCommonChain& chain) {
    run_.clear();
    for (const auto& obj : chain.Entities()) {
      if (!obj) continue;
      switch (obj->ClassKind()) {
        case kCommonLine:
        case kCommon5XLine:
          // A line is a piece with bulge 0.
          Piece(obj->P1.x, obj->P1.y, 0, obj->P2.x, obj->P2.y);
          break;
        case kCommonArc: {
          const auto& a = static_cast<const TCommonArc&>(*obj);
          TArcRec rec;
          // An arc whose Geometry fails is written as a straight piece between its end points.
          const double bulge = a.Geometry(rec) ? a.Bulge : 0;
          Piece(a.P1.x, a.P1.y, bulge, a.P2.x, a.P2.y);
          break;
        }
        case kCommonCircle: {
          const auto& c = static_cast<const TCommonCircle&>(*obj);
          // The pending run is flushed first so that output keeps the chain's order around the
          // circle.
          Flush();
          Circle(c.Centre.x, c.Centre.y, std::fabs(c.Radius));
          break;
        }
        case kCommonSpline: {
          const auto& s = static_cast<const TCommonSpline&>(*obj);
          TForeignPath path;
          // The spline is flattened over parameter 0 to 1 into lines and bulge arcs, with
          // tolerance 1e-3 in drawing units.
          AppendCurve(
              path, [&](double t) { const Vec3d p = s.At(t); return TCurvePoint{p.x, p.y}; }, 0, 1, 1e-3);
          for (std::size_t i = 0; i + 1 < path.vertices.size(); ++i)
            Piece(path.vertices[i].x, path.vertices[i].y, path.vertices[i].bulge, path.vertices[i + 1].x,
                  path.vertices[i + 1].y);
          break;
        }
        default:
          // Every other kind is counted under "point" in report.skipped.
          ++report_.skipped["point"];
          break;
      }
    }
    Flush();
  }

  void Piece(double x1, double y1, double bulge, double x2, double y2) {
    // A piece joins the run only if its start lies within 1e-6 of the run's end on both axes;
    // otherwise the run is written and a new one begins.
    if (!run_.empty() && (std::fabs(endX_ - x1) > 1e-6 || std::fabs(endY_ - y1) > 1e-6)) Flush();
    run_.push_back({x1, y1, bulge});
    endX_ = x2;
    endY_ = y2;
  }

  // Writes the entity type and layer groups every entity starts with, and counts the entity by
  // type in report.written.
  void Common(std::string_view kind) {
    o_.Str(0, kind);
    o_.Str(8, layer_);
    ++report_.written[std::string(kind)];
  }

  void Circle(double cx, double cy, double r) {
    Common("CIRCLE");
    o_.Num(10, cx);
    o_.Num(20, cy);
    o_.Num(30, 0);
    o_.Num(40, r);
  }

  void Flush() {
    if (run_.empty()) return;
    // Closure needs exact equality of the first start and the last end, which is stricter than the
    // 1e-6 joining tolerance.
    const bool closed = run_.size() >= 2 && run_.front().x == endX_ && run_.front().y == endY_;
    if (run_.size() == 1) {
      const TSeg& s = run_[0];
      // A single piece becomes a LINE when straight and an ARC otherwise.
      if (s.bulge == 0) {
        Common("LINE");
        o_.Num(10, s.x);
        o_.Num(20, s.y);
        o_.Num(30, 0);
        o_.Num(11, endX_);
        o_.Num(21, endY_);
        o_.Num(31, 0);
      } else {
        Arc(s.x, s.y, s.bulge, endX_, endY_);
      }
    } else if (closed && run_.size() == 2 && std::fabs(run_[0].bulge - run_[1].bulge) < 1e-6 &&
               std::fabs(std::fabs(run_[0].bulge) - 1) < 1e-6) {
      Circle((run_[0].x + run_[1].x) / 2, (run_[0].y + run_[1].y) / 2,
             std::hypot(run_[1].x - run_[0].x, run_[1].y - run_[0].y) / 2);
    } else {
      Common("POLYLINE");
      // Group 66 = 1 says that VERTEX entities follow. The 10/20/30 point of an R12 POLYLINE
      // carries no geometry, so it is zero.
      o_.Int(66, 1);
      o_.Num(10, 0);
      o_.Num(20, 0);
      o_.Num(30, 0);
      // Bit 1 of group 70 marks the polyline closed.
      o_.Int(70, closed ? 1 : 0);
      for (const TSeg& s : run_) Vertex(s.x, s.y, s.bulge);
      // An open polyline needs an extra vertex for its end point. A closed one returns to its
      // first vertex by itself.
      if (!closed) Vertex(endX_, endY_, 0);
      o_.Str(0, "SEQEND");
      o_.Str(8, layer_);
    }
    run_.clear();
  }

  void Vertex(double x, double y, double bulge) {
    Common("VERTEX");
    o_.Num(10, x);
    o_.Num(20, y);
    o_.Num(30, 0);
    // Group 42 is left out for straight pieces, since a missing bulge reads as 0.
    if (bulge != 0) o_.Num(42, bulge);
  }

  // A lone arc, counter-clockwise as ARC has it.
  void Arc(double x1, double y1, double bulge, double x2, double y2) {
    // A negative bulge runs clockwise. Swapping the ends and negating the bulge gives the same arc
    // counter-clockwise.
    if (bulge < 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      bulge = -bulge;
    }
    const double dx = x2 - x1, dy = y2 - y1, chord = std::hypot(dx, dy);
    // A zero-length chord writes nothing and counts nothing.
    if (chord == 0) return;
    const double theta = 4 * std::atan(bulge);
    const double r = chord / (2 * std::sin(theta / 2));
    // d is the distance from the chord's midpoint to the centre, along the left normal of
    // start→end.
    const double d = r * std::cos(theta / 2);  // signed: negative beyond a half turn
    // For example, (1,0)→(0,1) with bulge tan(π/8): θ is π/2, the chord is √2, r is 1 and d is
    // 0.7071. The centre comes out at (0,0), with angles 0 and 90.
    const double cx = (x1 + x2) / 2 - d * dy / chord, cy = (y1 + y2) / 2 + d * dx / chord;
    constexpr double kDeg = 180 / 3.14159265358979323846;
    double a0 = std::atan2(y1 - cy, x1 - cx) * kDeg, a1 = std::atan2(y2 - cy, x2 - cx) * kDeg;
    // atan2 answers in (-180, 180], and the shift brings both angles into [0, 360).
    if (a0 < 0) a0 += 360;
    if (a1 < 0) a1 += 360;
    Common("ARC");
    o_.Num(10, cx);
    o_.Num(20, cy);
    o_.Num(30, 0);
    o_.Num(40, std::fabs(r));
    o_.Num(50, a0);
    o_.Num(51, a1);
  }

  TDxfOut o_;
  TConvertReport& report_;
  std::string layer_;
  std::vector<TSeg> run_;
  double endX_ = 0, endY_ = 0;
  bool bad_ = false;
};

}  // namespace

TConvertStatus WriteDxf(const TCommonGalaxy& galaxy, const TWriteOptions& options, std::string& out,
                        TConvertReport& report) {
  // The report's format fields are set before anything can fail.
  report.format = "dxf";
  report.version = "AC1009";
  report.units = "drawing units";
  std::vector<std::string> rawNames;
  std::vector<int> colours;
  for (const auto& g : galaxy.Groups()) {
    rawNames.push_back(g->Name);
    std::uint32_t rgb = 0;
    const int index = g->Colour;
    if (!options.palette.empty()) {
      // The colour number is clamped into the palette. With a 16-entry palette, colour 40 uses
      // entry 15 and a negative colour uses entry 0.
      rgb = options.palette[static_cast<std::size_t>(std::clamp<int>(index, 0, static_cast<int>(options.palette.size()) - 1))];
    } else {
      const platform::Rgb c = platform::ColorTable::FromDefaultPalette().At(index);
      rgb = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    }
    colours.push_back(NearestAci(rgb));
  }
  const std::vector<std::string> names = DxfLayerNames(rawNames);

  std::string text;
  // The buffer is reserved for about 120 bytes per entity plus 1 KiB for the header and tables.
  text.reserve(static_cast<std::size_t>(galaxy.CountEntities()) * 120 + 1024);
  TDxfOut o(text);
  Vec3f mn, mx;
  galaxy.GetExtent(mn, mx);
  // An extent whose minimum exceeds its maximum, or holds NaN, counts as empty and writes zero
  // extents.
  const bool empty = !(mn.x <= mx.x && mn.y <= mx.y);
  o.Str(0, "SECTION");
  o.Str(2, "HEADER");
  o.Str(9, "$ACADVER");
  o.Str(1, "AC1009");
  o.Str(9, "$DWGCODEPAGE");
  o.Str(3, "ANSI_1252");
  o.Str(9, "$EXTMIN");
  o.Num(10, empty ? 0 : mn.x);
  o.Num(20, empty ? 0 : mn.y);
  o.Num(30, 0);
  o.Str(9, "$EXTMAX");
  o.Num(10, empty ? 0 : mx.x);
  o.Num(20, empty ? 0 : mx.y);
  o.Num(30, 0);
  o.Str(0, "ENDSEC");
  o.Str(0, "SECTION");
  o.Str(2, "TABLES");
  o.Str(0, "TABLE");
  o.Str(2, "LTYPE");
  // The count of 1 matches the single CONTINUOUS entry below.
  o.Int(70, 1);
  o.Str(0, "LTYPE");
  o.Str(2, "CONTINUOUS");
  o.Int(70, 0);
  o.Str(3, "Solid line");
  // 65 is ASCII 'A', the only alignment R12 linetypes use.
  o.Int(72, 65);
  o.Int(73, 0);
  o.Num(40, 0);
  o.Str(0, "ENDTAB");
  o.Str(0, "TABLE");
  o.Str(2, "LAYER");
  // A group that already maps to "0" stands in for the default layer, so the table count grows by
  // one only when "0" must be added.
  const bool hasZero = std::find(names.begin(), names.end(), "0") != names.end();
  o.Int(70, static_cast<long>(names.size() + (hasZero ? 0 : 1)));
  const auto layer = [&](const std::string& name, int aci) {
    o.Str(0, "LAYER");
    o.Str(2, name);
    o.Int(70, 0);
    o.Int(62, aci);
    o.Str(6, "CONTINUOUS");
  };
  // The default layer "0" gets colour 7.
  if (!hasZero) layer("0", 7);
  for (std::size_t i = 0; i < names.size(); ++i) layer(names[i], colours[i]);
  o.Str(0, "ENDTAB");
  o.Str(0, "ENDSEC");
  o.Str(0, "SECTION");
  o.Str(2, "ENTITIES");
  // TWriter appends to the same text through its own TDxfOut. That is why both flags are checked
  // at the end.
  TWriter w(text, report);
  // names[i] belongs to group i, because DxfLayerNames keeps the count and the order of its input.
  for (std::size_t i = 0; i < names.size(); ++i) w.Entities(*galaxy.Groups()[i], names[i]);
  o.Str(0, "ENDSEC");
  o.Str(0, "EOF");
  // On failure `out` is left as it was, but report.written already holds the counts of what was
  // generated.
  if (o.Bad() || w.Bad()) {
    report.message = "a coordinate is not a finite number";
    return TConvertStatus::CannotWrite;
  }
  out = std::move(text);
  return TConvertStatus::Ok;
}

}  // namespace qm::exchange::formats
