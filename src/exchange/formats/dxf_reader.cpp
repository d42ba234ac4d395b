#include "exchange/formats/dxf_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_map>

#include "exchange/formats/curve_fit.h"
#include "exchange/formats/dxf_colours.h"
#include "exchange/formats/dxf_tokenizer.h"
#include "platform/codepage.h"

namespace qm::exchange::formats {

namespace {

constexpr double kPi = std::numbers::pi;

struct TUnit {
  int code;
  std::string_view name;
  double mm;  // 0: unitless
};

constexpr std::array<TUnit, 25> kUnits = {{
    {0, "unitless", 0},      {1, "in", 25.4},          {2, "ft", 304.8},
    {3, "mi", 1609344.0},    {4, "mm", 1},             {5, "cm", 10},
    {6, "m", 1000},          {7, "km", 1e6},           {8, "uin", 25.4e-6},
    {9, "mil", 25.4e-3},     {10, "yd", 914.4},        {11, "angstrom", 1e-7},
    {12, "nm", 1e-6},        {13, "um", 1e-3},         {14, "dm", 100},
    {15, "dam", 1e4},        {16, "hm", 1e5},          {17, "Gm", 1e12},
    {18, "au", 1.495978707e14}, {19, "ly", 9.4607304725808e18}, {20, "pc", 3.08567758149137e19},
    {21, "us-ft", 1200.0 / 3937.0 * 1000}, {22, "us-in", 100.0 / 3937.0 * 1000},
    {23, "us-yd", 3600.0 / 3937.0 * 1000}, {24, "us-mi", 6336000.0 / 3937.0 * 1000},
}};

std::string Upper(std::string_view s) {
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

enum class EKind : std::uint8_t { Line, Arc, Circle, Ellipse, LwPolyline, Polyline, Spline, Insert };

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

std::string DecodeUnicodeEscapes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 6 < s.size() + 0 && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+') {
      unsigned cp = 0;
      std::size_t j = i + 3;
      int n = 0;
      while (j < s.size() && n < 4 && std::isxdigit(static_cast<unsigned char>(s[j]))) {
        cp = cp * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(s[j])) ? s[j] - '0'
                                                                                          : (std::tolower(s[j]) - 'a' + 10));
        ++j;
        ++n;
      }
      if (n == 4 && cp != 0) {
        platform::AppendUtf8(out, cp);
        i = j - 1;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

class TDxfReader {
 public:
  TDxfReader(std::string_view bytes, const TReadOptions& options, TConvertReport& report)
      : tok_(bytes), options_(options), report_(report) {}

  TConvertStatus Run(TForeignModel& model);

 private:
  // ---- pairs ----
  bool Get(TDxfPair& p);
  void Unget(const TDxfPair& p) {
    pending_ = p;
    hasPending_ = true;
  }
  bool Fail(TConvertStatus status, std::string message) {
    if (status_ == TConvertStatus::Ok) {
      status_ = status;
      message_ = std::move(message);
    }
    return false;
  }
  bool Num(const TDxfPair& p, double& v);
  bool Int(const TDxfPair& p, std::int64_t& v);
  std::string Text(std::string_view raw) const;

  // ---- sections ----
  bool Section();
  bool SkipSection();
  bool Header();
  bool Tables();
  bool Blocks();
  bool EntityList(std::vector<TEntity>& out, std::string_view endMarker, bool inBlock);
  // The entity's groups up to the next group 0; false on an error.
  bool EntityGroups(TEntity& e, bool& paper);
  int LayerIndex(std::string_view raw);

  // ---- geometry ----
  double CountPieces(const std::vector<TEntity>& list, int depth);
  bool Emit(const TEntity& e, const TAffine& m, int parentLayer, int parentColor, int depth);
  TForeignPath& NewPath(int layer, int aci);
  void EmitArc(double cx, double cy, double r, double a0, double sweep, const TAffine& m, TForeignPath& path);
  void EmitPolyline(const TEntity& e, const TAffine& m, TForeignPath& path);
  void EmitSpline(const TEntity& e, const TAffine& m, int layer, int aci);
  bool Wanted(int layer) const;

  TDxfTokenizer tok_;
  const TReadOptions& options_;
  TConvertReport& report_;
  TConvertStatus status_ = TConvertStatus::Ok;
  std::string message_;
  TDxfPair pending_;
  bool hasPending_ = false;
  std::string section_;  // the section being read ("" between sections)

  std::string version_;
  int insunits_ = 0;
  bool utf8_ = false;
  std::vector<TLayerDef> layers_;
  std::unordered_map<std::string, int> layerIndex_;
  std::unordered_map<std::string, TBlock> blocks_;
  std::vector<TEntity> model_;
  long long badEntities_ = 0;
  long long countMismatch_ = 0;
  bool fitSplines_ = false;

  // Output groups by (layer, colour).
  std::map<std::pair<int, int>, std::size_t> groupOf_;
  std::vector<std::pair<int, int>> groupKeys_;
  std::vector<std::vector<TForeignPath>> groupPaths_;
  double tolerance_ = 0.01;
  int zeroLayer_ = -1;
  double emittedPieces_ = 0;
};

bool TDxfReader::Get(TDxfPair& p) {
  if (hasPending_) {
    p = pending_;
    hasPending_ = false;
    return true;
  }
  switch (tok_.Next(p)) {
    case TDxfNext::Pair: return true;
    case TDxfNext::Error: return Fail(TConvertStatus::Malformed, tok_.Error());
    case TDxfNext::End:
      if (!section_.empty())
        return Fail(TConvertStatus::Malformed, tok_.Here() + ": the file ends inside the " + section_ + " section");
      return false;
  }
  return false;
}

bool TDxfReader::Num(const TDxfPair& p, double& v) {
  if (!TDxfTokenizer::ToDouble(p, v))
    return Fail(TConvertStatus::Malformed, tok_.Where(p) + ": \"" + std::string(p.text.substr(0, 40)) +
                                              "\" is not a number (group code " + std::to_string(p.code) + ")");
  return true;
}

bool TDxfReader::Int(const TDxfPair& p, std::int64_t& v) {
  if (!TDxfTokenizer::ToInt(p, v))
    return Fail(TConvertStatus::Malformed, tok_.Where(p) + ": \"" + std::string(p.text.substr(0, 40)) +
                                              "\" is not an integer (group code " + std::to_string(p.code) + ")");
  return true;
}

std::string TDxfReader::Text(std::string_view raw) const {
  return DecodeUnicodeEscapes(utf8_ ? std::string(raw) : platform::Cp1252ToUtf8(raw));
}

int TDxfReader::LayerIndex(std::string_view raw) {
  std::string key = Upper(raw);
  auto it = layerIndex_.find(key);
  if (it != layerIndex_.end()) return it->second;
  TLayerDef def;
  def.name = Text(raw);
  layers_.push_back(std::move(def));
  const int index = static_cast<int>(layers_.size()) - 1;
  layerIndex_.emplace(std::move(key), index);
  return index;
}

TConvertStatus TDxfReader::Run(TForeignModel& model) {
  report_.format = "dxf";
  TDxfPair p;
  bool sawAnything = false;
  while (status_ == TConvertStatus::Ok && Get(p)) {
    sawAnything = true;
    if (p.code == 999) continue;  // comment
    if (p.code != 0) {
      Fail(TConvertStatus::Malformed, tok_.Where(p) + ": group code 0 expected, found " + std::to_string(p.code));
      break;
    }
    if (p.text == "EOF") break;
    if (p.text != "SECTION") {
      Fail(TConvertStatus::Malformed, tok_.Where(p) + ": SECTION expected, found \"" + std::string(p.text.substr(0, 40)) + "\"");
      break;
    }
    if (!Section()) break;
  }
  if (status_ != TConvertStatus::Ok) {
    report_.message = message_;
    return status_;
  }
  if (!sawAnything) {
    report_.message = "the file is empty";
    return TConvertStatus::Malformed;
  }
  report_.version = version_.empty() ? "AC1009" : version_;

  // Units.
  int units = insunits_;
  if (!options_.dxfUnits.empty()) {
    const auto code = DxfUnitCode(options_.dxfUnits);
    if (!code) {
      report_.message = "unknown DXF unit \"" + options_.dxfUnits + "\"";
      return TConvertStatus::NotSupported;
    }
    units = *code;
  }
  const double scale = DxfUnitScale(units, options_.unitFactor);
  report_.units = std::string(DxfUnitName(units));
  report_.scale = scale;
  if (DxfUnitName(units) == "unitless")
    report_.warnings.push_back("the file gives no units: its coordinates are taken as drawing units");
  tolerance_ = options_.curveTolerance > 0 ? options_.curveTolerance : 0.01;

  // The expansion is sized before anything is expanded.
  const double pieces = CountPieces(model_, 0);
  if (status_ != TConvertStatus::Ok) {
    report_.message = message_;
    return status_;
  }
  if (pieces > kDxfMaxPieces) {
    report_.message = "the drawing expands to more than 20 million pieces";
    return TConvertStatus::LimitExceeded;
  }

  zeroLayer_ = LayerIndex("0");
  const TAffine top = TAffine::Scale(scale, scale);
  for (const TEntity& e : model_)
    if (!Emit(e, top, -1, 7, 0)) break;
  if (status_ == TConvertStatus::Ok && emittedPieces_ > kDxfMaxPieces)
    Fail(TConvertStatus::LimitExceeded, "the drawing expands to more than 20 million pieces");
  if (status_ != TConvertStatus::Ok) {
    report_.message = message_;
    return status_;
  }
  if (badEntities_ > 0)
    report_.warnings.push_back(std::to_string(badEntities_) +
                               " entities with coordinates that are not numbers or beyond 1e12 were dropped");
  if (countMismatch_ > 0)
    report_.warnings.push_back(std::to_string(countMismatch_) + " polylines announce another number of vertices than they hold");
  if (fitSplines_) report_.warnings.push_back("splines given by fit points only were interpolated cubically");
  for (const TLayerDef& l : layers_) {
    if (l.off) report_.warnings.push_back("layer \"" + l.name + "\" is off; imported");
    if (l.frozen) report_.warnings.push_back("layer \"" + l.name + "\" is frozen; imported");
  }

  // Groups follow the layer table, then first use.
  std::vector<std::size_t> order(groupKeys_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return groupKeys_[x].first < groupKeys_[y].first; });
  TForeignModel out;
  for (std::size_t i : order) {
    if (groupPaths_[i].empty()) continue;
    const auto [layer, aci] = groupKeys_[i];
    TForeignLayer fl;
    fl.name = layers_[static_cast<std::size_t>(layer)].name;
    if (aci != layers_[static_cast<std::size_t>(layer)].color) fl.name += " colour " + std::to_string(aci);
    if (aci == 7)
      fl.color = {};
    else
      fl.color = {TForeignColor::Kind::Rgb, aci, DxfAciRgb(aci)};
    fl.paths = std::move(groupPaths_[i]);
    out.layers.push_back(std::move(fl));
  }
  if (out.layers.empty()) {
    report_.message = "the file holds nothing that can be converted";
    return TConvertStatus::NothingConvertible;
  }
  model = std::move(out);
  return TConvertStatus::Ok;
}

bool TDxfReader::Section() {
  TDxfPair p;
  section_ = "SECTION";
  if (!Get(p)) return false;
  if (p.code != 2) return Fail(TConvertStatus::Malformed, tok_.Where(p) + ": section name expected");
  section_ = std::string(p.text.substr(0, 40));
  bool ok = true;
  if (p.text == "HEADER")
    ok = Header();
  else if (p.text == "TABLES")
    ok = Tables();
  else if (p.text == "BLOCKS")
    ok = Blocks();
  else if (p.text == "ENTITIES")
    ok = EntityList(model_, "ENDSEC", false);
  else
    ok = SkipSection();
  section_.clear();
  return ok;
}

bool TDxfReader::SkipSection() {
  TDxfPair p;
  while (Get(p))
    if (p.code == 0 && p.text == "ENDSEC") return true;
  return false;
}

bool TDxfReader::Header() {
  TDxfPair p;
  std::string var;
  while (Get(p)) {
    if (p.code == 0) {
      if (p.text == "ENDSEC") return true;
      return Fail(TConvertStatus::Malformed, tok_.Where(p) + ": unexpected \"" + std::string(p.text.substr(0, 40)) + "\" in the header");
    }
    if (p.code == 9) {
      var = std::string(p.text.substr(0, 64));
      continue;
    }
    if (var == "$ACADVER" && p.code == 1) {
      version_ = std::string(p.text.substr(0, 16));
      utf8_ = version_ >= "AC1021";
    } else if (var == "$INSUNITS" && p.code == 70) {
      std::int64_t v = 0;
      if (!Int(p, v)) return false;
      insunits_ = v >= 0 && v <= 24 ? static_cast<int>(v) : 0;
    }
    // $DWGCODEPAGE: files before AC1021 are read as Windows-1252, the code
    // page of every file seen in practice.
  }
  return false;
}

bool TDxfReader::Tables() {
  TDxfPair p;
  bool inLayer = false;
  TLayerDef* current = nullptr;
  std::string name;
  int color = 7;
  int flags = 0;
  bool haveEntry = false;
  const auto finish = [&] {
    if (!haveEntry) return;
    haveEntry = false;
    const int index = LayerIndex(name);
    current = &layers_[static_cast<std::size_t>(index)];
    current->color = std::clamp(std::abs(color), 1, 255);
    current->off = color < 0;
    current->frozen = (flags & 1) != 0;
    current->inTable = true;
  };
  while (Get(p)) {
    if (p.code == 0) {
      if (inLayer) finish();
      if (p.text == "ENDSEC") return true;
      if (p.text == "TABLE") {
        inLayer = false;
        continue;
      }
      if (p.text == "ENDTAB") {
        inLayer = false;
        continue;
      }
      inLayer = p.text == "LAYER";
      if (inLayer) {
        haveEntry = true;
        name.clear();
        color = 7;
        flags = 0;
      }
      continue;
    }
    if (!inLayer) continue;
    std::int64_t v = 0;
    if (p.code == 2) {
      name = std::string(p.text);
    } else if (p.code == 62) {
      if (!Int(p, v)) return false;
      color = static_cast<int>(std::clamp<std::int64_t>(v, -256, 256));
    } else if (p.code == 70) {
      if (!Int(p, v)) return false;
      flags = static_cast<int>(v & 0xFFFF);
    }
  }
  return false;
}

bool TDxfReader::Blocks() {
  TDxfPair p;
  while (Get(p)) {
    if (p.code != 0) continue;
    if (p.text == "ENDSEC") return true;
    if (p.text != "BLOCK") continue;
    TBlock block;
    std::string name;
    while (Get(p) && p.code != 0) {
      double v = 0;
      if (p.code == 2) name = Upper(p.text);
      else if (p.code == 10) { if (!Num(p, v)) return false; block.bx = v; }
      else if (p.code == 20) { if (!Num(p, v)) return false; block.by = v; }
    }
    if (status_ != TConvertStatus::Ok) return false;
    Unget(p);
    if (!EntityList(block.entities, "ENDBLK", true)) return false;
    if (!std::isfinite(block.bx) || !std::isfinite(block.by)) block.bx = block.by = 0;
    blocks_[name] = std::move(block);
  }
  return false;
}

bool Usable(double v) { return std::isfinite(v) && std::fabs(v) <= kDxfMaxCoordinate; }

bool TDxfReader::EntityList(std::vector<TEntity>& out, std::string_view endMarker, bool inBlock) {
  TDxfPair p;
  if (!Get(p)) return false;
  // A POLYLINE collects the VERTEX records up to its SEQEND; the VERTEX
  // records of a skipped one are skipped with it.
  enum class TPoly : std::uint8_t { None, Collect, Skip } poly = TPoly::None;
  std::size_t polyIndex = 0;
  while (true) {
    if (p.code != 0) {
      if (!Get(p)) return false;  // groups of a skipped record
      continue;
    }
    const std::string_view type = p.text;
    if (type == endMarker || type == "ENDSEC") {
      if (type != endMarker) return Fail(TConvertStatus::Malformed, tok_.Where(p) + ": ENDBLK missing");
      if (inBlock) {
        // The ENDBLK record's own groups.
        while (Get(p) && p.code != 0) {}
        if (status_ != TConvertStatus::Ok) return false;
        Unget(p);
      }
      return true;
    }
    std::string kind(type.substr(0, 32));
    EKind ek{};
    bool known = true;
    if (kind == "LINE") ek = EKind::Line;
    else if (kind == "ARC") ek = EKind::Arc;
    else if (kind == "CIRCLE") ek = EKind::Circle;
    else if (kind == "ELLIPSE") ek = EKind::Ellipse;
    else if (kind == "LWPOLYLINE") ek = EKind::LwPolyline;
    else if (kind == "POLYLINE") ek = EKind::Polyline;
    else if (kind == "SPLINE") ek = EKind::Spline;
    else if (kind == "INSERT") ek = EKind::Insert;
    else known = false;

    if (kind == "VERTEX" || kind == "SEQEND") {
      TEntity v;
      bool paper = false;
      if (!EntityGroups(v, paper)) return false;
      if (kind == "VERTEX") {
        if (poly == TPoly::Collect) {
          ++report_.read["VERTEX"];
          TEntity& pl = out[polyIndex];
          if (!(v.flags & 16)) pl.v.push_back({v.x0, v.y0, v.v42});
          if (v.bad) pl.bad = true;
        } else {
          ++report_.skipped["VERTEX"];
        }
      } else {
        poly = TPoly::None;
      }
      if (!Get(p)) return false;
      continue;
    }
    poly = TPoly::None;
    if (!known) {
      ++report_.skipped[kind.empty() ? "(unnamed)" : kind];
      if (!Get(p)) return false;
      continue;
    }
    TEntity e;
    e.kind = ek;
    e.layer = -1;
    bool paper = false;
    if (!EntityGroups(e, paper)) return false;
    if (e.layer < 0) e.layer = LayerIndex("0");
    const bool ocs = ek != EKind::Line && ek != EKind::Ellipse && ek != EKind::Spline &&
                     !(ek == EKind::Polyline && (e.flags & 8));
    const bool flatZ = std::fabs(e.ex) < 1.0 / 64 && std::fabs(e.ey) < 1.0 / 64 && e.ez != 0;
    const bool isPoly = ek == EKind::Polyline;
    if (isPoly && (e.flags & (16 | 64))) {
      ++report_.skipped[(e.flags & 64) ? "polyface mesh" : "polygon mesh"];
      poly = TPoly::Skip;
    } else if (paper && !inBlock) {
      ++report_.skipped["paper space " + kind];
      if (isPoly) poly = TPoly::Skip;
    } else if (ocs && !flatZ) {
      ++report_.skipped["extruded " + kind];
      if (isPoly) poly = TPoly::Skip;
    } else {
      ++report_.read[kind];
      out.push_back(std::move(e));
      if (isPoly) {
        poly = TPoly::Collect;
        polyIndex = out.size() - 1;
      }
    }
    if (!Get(p)) return false;
  }
}

bool TDxfReader::EntityGroups(TEntity& e, bool& paper) {
  TDxfPair p;
  std::int64_t iv = 0;
  double v = 0;
  bool lw = e.kind == EKind::LwPolyline;
  bool sp = e.kind == EKind::Spline;
  while (Get(p)) {
    if (p.code == 0) {
      Unget(p);
      break;
    }
    switch (p.code) {
      case 8:
        e.layer = LayerIndex(p.text);
        break;
      case 2:
        e.block = Upper(p.text);
        break;
      case 62:
        if (!Int(p, iv)) return false;
        e.color = static_cast<int>(std::clamp<std::int64_t>(iv, -256, 256));
        if (e.color < 0) e.color = -e.color;
        break;
      case 67:
        if (!Int(p, iv)) return false;
        paper = iv != 0;
        break;
      case 210: if (!Num(p, e.ex)) return false; break;
      case 220: if (!Num(p, e.ey)) return false; break;
      case 230: if (!Num(p, e.ez)) return false; break;
      case 10:
        if (!Num(p, v)) return false;
        if (lw || sp) e.v.push_back({v, 0, 0});
        else e.x0 = v;
        if (!Usable(v)) e.bad = true;
        break;
      case 20:
        if (!Num(p, v)) return false;
        if ((lw || sp) && !e.v.empty()) e.v.back().y = v;
        else e.y0 = v;
        if (!Usable(v)) e.bad = true;
        break;
      case 11:
        if (!Num(p, v)) return false;
        if (sp) e.fit.push_back({v, 0});
        else e.x1 = v;
        if (!Usable(v)) e.bad = true;
        break;
      case 21:
        if (!Num(p, v)) return false;
        if (sp && !e.fit.empty()) e.fit.back().y = v;
        else e.y1 = v;
        if (!Usable(v)) e.bad = true;
        break;
      case 40:
        if (!Num(p, v)) return false;
        if (sp) e.knots.push_back(v);
        else e.r40 = v;
        if (!Usable(v)) e.bad = true;
        break;
      case 41:
        if (!Num(p, v)) return false;
        if (sp) e.weights.push_back(v);
        else e.v41 = v;
        if (!Usable(v)) e.bad = true;
        break;
      case 42:
        if (!Num(p, v)) return false;
        if (lw && !e.v.empty()) e.v.back().bulge = v;
        else e.v42 = v;
        if (!std::isfinite(v)) e.bad = true;
        break;
      case 43: if (!Num(p, e.v43)) return false; break;
      case 44: if (!Num(p, e.s44)) return false; if (!Usable(e.s44)) e.bad = true; break;
      case 45: if (!Num(p, e.s45)) return false; if (!Usable(e.s45)) e.bad = true; break;
      case 50: if (!Num(p, e.a50)) return false; if (!Usable(e.a50)) e.bad = true; break;
      case 51: if (!Num(p, e.a51)) return false; if (!Usable(e.a51)) e.bad = true; break;
      case 70:
        if (!Int(p, iv)) return false;
        e.flags = static_cast<int>(iv & 0xFFFF);
        e.count70 = static_cast<int>(std::clamp<std::int64_t>(iv, -1, 1 << 20));
        break;
      case 71:
        if (!Int(p, iv)) return false;
        e.count71 = static_cast<int>(std::clamp<std::int64_t>(iv, -1, 1 << 20));
        if (sp) e.degree = e.count71;
        break;
      case 90:
        if (!Int(p, iv)) return false;
        if (lw) {
          e.announced = iv;
          // A hint only: never more than the rest of the file could hold.
          const auto room = static_cast<std::int64_t>(tok_.Remaining() / 12);
          if (iv > 0) e.v.reserve(static_cast<std::size_t>(std::min(iv, room)));
        }
        break;
      default:
        break;
    }
  }
  if (lw && e.announced >= 0 && e.announced != static_cast<long long>(e.v.size())) ++countMismatch_;
  return status_ == TConvertStatus::Ok;
}

// ---- expansion --------------------------------------------------------------------

double TDxfReader::CountPieces(const std::vector<TEntity>& list, int depth) {
  double total = 0;
  for (const TEntity& e : list) {
    if (e.kind != EKind::Insert) {
      total += std::max<double>(1, static_cast<double>(e.v.size()));
      continue;
    }
    auto it = blocks_.find(e.block);
    if (it == blocks_.end()) continue;
    TBlock& b = it->second;
    if (b.state == 1) {
      Fail(TConvertStatus::Malformed, "block \"" + e.block + "\" inserts itself");
      return 0;
    }
    if (b.state == 0) {
      if (depth >= kDxfMaxInsertDepth) {
        Fail(TConvertStatus::LimitExceeded, "blocks are nested deeper than 32 levels");
        return 0;
      }
      b.state = 1;
      b.pieces = CountPieces(b.entities, depth + 1);
      b.state = 2;
      if (status_ != TConvertStatus::Ok) return 0;
    }
    const double cols = std::max(1, e.count70), rows = std::max(1, e.count71);
    total += cols * rows * b.pieces;
    if (total > kDxfMaxPieces * 4) return total;  // already refused; no overflow
  }
  return total;
}

bool TDxfReader::Wanted(int layer) const {
  if (options_.layers.empty()) return true;
  const std::string name = Upper(layers_[static_cast<std::size_t>(layer)].name);
  for (const auto& l : options_.layers)
    if (Upper(l) == name) return true;
  return false;
}

TForeignPath& TDxfReader::NewPath(int layer, int aci) {
  auto [it, fresh] = groupOf_.try_emplace({layer, aci}, groupKeys_.size());
  if (fresh) {
    groupKeys_.push_back({layer, aci});
    groupPaths_.emplace_back();
  }
  auto& paths = groupPaths_[it->second];
  paths.emplace_back();
  return paths.back();
}

void TDxfReader::EmitArc(double cx, double cy, double r, double a0, double sweep, const TAffine& m,
                         TForeignPath& path) {
  const auto at = [&](double t) { return m(cx + r * std::cos(t), cy + r * std::sin(t)); };
  if (m.Similar()) {
    const double sign = m.Det() < 0 ? -1 : 1;
    // At most a half turn per piece keeps bulges small and exact.
    const int n = sweep > kPi + 1e-12 ? 2 : 1;
    const double step = sweep / n;
    for (int i = 0; i < n; ++i) {
      const TCurvePoint s = at(a0 + i * step);
      if (path.vertices.empty()) path.vertices.push_back({s.x, s.y, 0});
      path.vertices.back().bulge = sign * std::tan(step / 4);
      const TCurvePoint e = at(a0 + (i + 1) * step);
      path.vertices.push_back({e.x, e.y, 0});
    }
    return;
  }
  emittedPieces_ += AppendCurve(path, at, a0, a0 + sweep, tolerance_);
}

void TDxfReader::EmitPolyline(const TEntity& e, const TAffine& m, TForeignPath& path) {
  const bool closed = (e.flags & 1) != 0;
  const bool similar = m.Similar();
  const double sign = m.Det() < 0 ? -1 : 1;
  const std::size_t n = e.v.size();
  if (similar) {
    path.vertices.reserve(n);
    for (const TForeignVertex& v : e.v) {
      const TCurvePoint p = m(v.x, v.y);
      path.vertices.push_back({p.x, p.y, sign * v.bulge});
    }
    if (!closed && !path.vertices.empty()) path.vertices.back().bulge = 0;
    path.closed = closed;
    return;
  }
  // Under uneven scaling the arcs become curves.
  const std::size_t segments = closed ? n : n - 1;
  const TCurvePoint first = m(e.v[0].x, e.v[0].y);
  path.vertices.push_back({first.x, first.y, 0});
  for (std::size_t i = 0; i < segments && emittedPieces_ <= kDxfMaxPieces; ++i) {
    const TForeignVertex& a = e.v[i];
    const TForeignVertex& b = e.v[(i + 1) % n];
    if (std::fabs(a.bulge) <= 1e-12) {
      const TCurvePoint p = m(b.x, b.y);
      path.vertices.push_back({p.x, p.y, 0});
      continue;
    }
    const double theta = 4 * std::atan(a.bulge);
    const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
    if (chord == 0) continue;
    const double rad = chord / (2 * std::sin(std::fabs(theta) / 2));
    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    const double h = std::sqrt(std::max(0.0, rad * rad - chord * chord / 4));
    // The centre lies left of a→b for a counter-clockwise arc below a half turn.
    const double side = (theta > 0) == (std::fabs(theta) < kPi) ? 1 : -1;
    const double cx = mx - side * h * dy / chord, cy = my + side * h * dx / chord;
    const double a0 = std::atan2(a.y - cy, a.x - cx);
    const auto at = [&](double t) { return m(cx + rad * std::cos(t), cy + rad * std::sin(t)); };
    emittedPieces_ += AppendCurve(path, at, a0, a0 + theta, tolerance_);
  }
}

// The point of a NURBS curve at u (de Boor, with weights).
struct TNurbs {
  int p = 3;
  const std::vector<double>* U = nullptr;
  std::vector<std::array<double, 3>> cw;  // x·w, y·w, w
  mutable std::vector<std::array<double, 3>> d;
  TCurvePoint operator()(double u) const {
    const std::vector<double>& k = *U;
    const int n = static_cast<int>(cw.size());
    int span = p;
    // Largest span with k[span] <= u, within [p, n-1].
    auto it = std::upper_bound(k.begin() + p, k.begin() + n, u);
    span = static_cast<int>(it - k.begin()) - 1;
    span = std::clamp(span, p, n - 1);
    d.assign(cw.begin() + (span - p), cw.begin() + span + 1);
    for (int r = 1; r <= p; ++r)
      for (int j = p; j >= r; --j) {
        const double den = k[static_cast<std::size_t>(j + 1 + span - r)] - k[static_cast<std::size_t>(j + span - p)];
        const double alpha = den == 0 ? 0 : (u - k[static_cast<std::size_t>(j + span - p)]) / den;
        for (int c = 0; c < 3; ++c) d[j][c] = (1 - alpha) * d[j - 1][c] + alpha * d[j][c];
      }
    const auto& q = d[static_cast<std::size_t>(p)];
    if (q[2] == 0) return {q[0], q[1]};
    return {q[0] / q[2], q[1] / q[2]};
  }
};

void TDxfReader::EmitSpline(const TEntity& e, const TAffine& m, int layer, int aci) {
  const int p = e.degree;
  const std::size_t n = e.v.size();
  const bool nurbs = p >= 1 && p <= 25 && n >= static_cast<std::size_t>(p) + 1 &&
                     e.knots.size() == n + static_cast<std::size_t>(p) + 1 &&
                     (e.weights.empty() || e.weights.size() == n) &&
                     std::is_sorted(e.knots.begin(), e.knots.end());
  if (nurbs) {
    TNurbs c;
    c.p = p;
    c.U = &e.knots;
    c.cw.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double w = e.weights.empty() ? 1 : e.weights[i];
      c.cw.push_back({e.v[i].x * w, e.v[i].y * w, w});
    }
    TForeignPath& path = NewPath(layer, aci);
    const auto at = [&](double u) {
      const TCurvePoint q = c(u);
      return m(q.x, q.y);
    };
    for (std::size_t i = static_cast<std::size_t>(p); i < n && emittedPieces_ <= kDxfMaxPieces; ++i) {
      const double u0 = e.knots[i], u1 = e.knots[i + 1];
      if (u1 > u0) emittedPieces_ += AppendCurve(path, at, u0, u1, tolerance_);
    }
    if (path.vertices.size() < 2) path.vertices.clear();
    return;
  }
  if (e.fit.size() >= 2) {
    // Catmull-Rom through the fit points: cubic, passes through each.
    fitSplines_ = true;
    std::vector<TCurvePoint> q = e.fit;
    TForeignPath& path = NewPath(layer, aci);
    for (std::size_t i = 0; i + 1 < q.size() && emittedPieces_ <= kDxfMaxPieces; ++i) {
      const TCurvePoint p0 = i == 0 ? q[0] : q[i - 1], p1 = q[i], p2 = q[i + 1];
      const TCurvePoint p3 = i + 2 < q.size() ? q[i + 2] : q[i + 1];
      const auto at = [&](double t) {
        const double t2 = t * t, t3 = t2 * t;
        const double x = 0.5 * (2 * p1.x + (-p0.x + p2.x) * t + (2 * p0.x - 5 * p1.x + 4 * p2.x - p3.x) * t2 +
                                (-p0.x + 3 * p1.x - 3 * p2.x + p3.x) * t3);
        const double y = 0.5 * (2 * p1.y + (-p0.y + p2.y) * t + (2 * p0.y - 5 * p1.y + 4 * p2.y - p3.y) * t2 +
                                (-p0.y + 3 * p1.y - 3 * p2.y + p3.y) * t3);
        return m(x, y);
      };
      emittedPieces_ += AppendCurve(path, at, 0, 1, tolerance_);
    }
    return;
  }
  ++report_.skipped["SPLINE without usable points"];
}

bool TDxfReader::Emit(const TEntity& e, const TAffine& parent, int parentLayer, int parentColor, int depth) {
  if (emittedPieces_ > kDxfMaxPieces)
    return Fail(TConvertStatus::LimitExceeded, "the drawing expands to more than 20 million pieces");
  if (e.bad) {
    ++badEntities_;
    ++report_.skipped["bad coordinates"];
    return true;
  }
  int layer = e.layer;
  if (parentLayer >= 0 && layer == zeroLayer_) layer = parentLayer;
  int aci = e.color;
  if (aci == 0) aci = parentColor;
  if (aci <= 0 || aci >= 256) aci = layers_[static_cast<std::size_t>(layer)].color;
  aci = std::clamp(aci, 1, 255);

  // Entities in their object coordinate system: (0,0,−1) mirrors x.
  TAffine m = parent;
  const bool ocs = e.kind == EKind::Arc || e.kind == EKind::Circle || e.kind == EKind::LwPolyline ||
                   e.kind == EKind::Insert || (e.kind == EKind::Polyline && !(e.flags & 8));
  if (ocs && e.ez < 0) m = m * TAffine::Scale(-1, 1);

  if (e.kind == EKind::Insert) {
    auto it = blocks_.find(e.block);
    if (it == blocks_.end()) {
      ++report_.skipped["INSERT of a missing block"];
      return true;
    }
    const TBlock& b = it->second;
    const double sx = e.v41 == 0 ? 1 : e.v41, sy = e.v42 == 0 ? 1 : e.v42;
    const int cols = std::max(1, e.count70), rows = std::max(1, e.count71);
    const TAffine base = TAffine::Translate(e.x0, e.y0) * TAffine::Rotate(e.a50);
    const TAffine local = TAffine::Scale(sx, sy) * TAffine::Translate(-b.bx, -b.by);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const TAffine t = m * base * TAffine::Translate(c * e.s44, r * e.s45) * local;
        for (const TEntity& child : b.entities)
          if (!Emit(child, t, layer, aci, depth + 1)) return false;
      }
    return true;
  }
  if (!Wanted(layer)) return true;
  switch (e.kind) {
    case EKind::Line: {
      TForeignPath& path = NewPath(layer, aci);
      const TCurvePoint a = m(e.x0, e.y0), b = m(e.x1, e.y1);
      path.vertices = {{a.x, a.y, 0}, {b.x, b.y, 0}};
      emittedPieces_ += 1;
      break;
    }
    case EKind::Arc: {
      if (!(e.r40 > 0)) break;
      double a0 = e.a50 * kPi / 180, a1 = e.a51 * kPi / 180;
      double sweep = std::fmod(a1 - a0, 2 * kPi);
      if (sweep <= 0) sweep += 2 * kPi;
      EmitArc(e.x0, e.y0, e.r40, a0, sweep, m, NewPath(layer, aci));
      emittedPieces_ += 2;
      break;
    }
    case EKind::Circle: {
      if (!(e.r40 > 0)) break;
      TForeignPath& path = NewPath(layer, aci);
      EmitArc(e.x0, e.y0, e.r40, 0, 2 * kPi, m, path);
      if (m.Similar()) {
        // Two half arcs, closed: the end repeats the start.
        path.vertices.pop_back();
        path.closed = true;
      }
      emittedPieces_ += 2;
      break;
    }
    case EKind::Ellipse: {
      const double ratio = e.r40;
      if (!(ratio > 0) || ratio > 1 + 1e-9) break;
      const double mx = e.x1, my = e.y1;
      if (mx == 0 && my == 0) break;
      const double nz = e.ez < 0 ? -1 : 1;
      const double nx = -nz * my * ratio, ny = nz * mx * ratio;
      double t0 = e.v41, t1 = e.v42;
      if (t1 == 0 && t0 == 0) t1 = 2 * kPi;
      while (t1 <= t0) t1 += 2 * kPi;
      if (t1 - t0 > 2 * kPi + 1e-9) t1 = t0 + 2 * kPi;
      const auto at = [&](double t) {
        return m(e.x0 + mx * std::cos(t) + nx * std::sin(t), e.y0 + my * std::cos(t) + ny * std::sin(t));
      };
      emittedPieces_ += AppendCurve(NewPath(layer, aci), at, t0, t1, tolerance_);
      break;
    }
    case EKind::LwPolyline:
    case EKind::Polyline: {
      if (e.v.empty()) break;
      if (e.v.size() == 1) break;
      EmitPolyline(e, m, NewPath(layer, aci));
      emittedPieces_ += static_cast<double>(e.v.size());
      break;
    }
    case EKind::Spline:
      EmitSpline(e, m, layer, aci);
      break;
    case EKind::Insert:
      break;
  }
  return true;
}

}  // namespace

double DxfUnitScale(int insunits, double unitFactor) {
  for (const TUnit& u : kUnits)
    if (u.code == insunits && u.mm > 0) return u.mm;
  return unitFactor > 0 ? unitFactor : 1;
}

std::optional<int> DxfUnitCode(std::string_view name) {
  const std::string n = Upper(name);
  for (const TUnit& u : kUnits)
    if (Upper(u.name) == n) return u.code;
  if (n == "DRAWING" || n == "NONE") return 0;
  if (n == "INCH" || n == "INCHES") return 1;
  return std::nullopt;
}

std::string_view DxfUnitName(int insunits) {
  for (const TUnit& u : kUnits)
    if (u.code == insunits) return u.name;
  return "unitless";
}

std::uint32_t DxfAciRgb(int aci) { return kDxfAciColours[static_cast<std::size_t>(std::clamp(aci, 0, 255))]; }

TConvertStatus ReadDxf(const std::filesystem::path&, std::string_view bytes, const TReadOptions& options,
                       TForeignModel& model, TConvertReport& report) {
  TDxfReader reader(bytes, options, report);
  return reader.Run(model);
}

TConvertStatus ReadDxfInMillimetres(const std::filesystem::path& path, std::string_view bytes,
                                    const TReadOptions& options, TForeignModel& model, TConvertReport& report) {
  TReadOptions mm = options;
  mm.dxfUnits = "mm";
  return ReadDxf(path, bytes, mm, model, report);
}

}  // namespace qm::exchange::formats
