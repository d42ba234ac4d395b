/*
 * Reads DXF text into a TForeignModel in millimetres. TDxfReader walks the group pairs from
 * TDxfTokenizer section by section. It keeps the layer table, the blocks by upper-case name and
 * the model-space entities. Get and Unget give it one pair of lookahead, and Fail keeps only the
 * first error. Run then resolves the units and has TDxfExpander size the whole expansion with
 * CountPieces before any Emit. It emits every entity under the unit scale, calls Finish and takes
 * the grouped paths and texts, adding warnings to the report.
 */
#include "exchange/formats/dxf_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "exchange/formats/dxf_colours.h"
#include "exchange/formats/dxf_entities.h"
#include "exchange/formats/dxf_tokenizer.h"
#include "platform/codepage.h"

namespace qm::exchange::formats {

namespace {

using namespace dxf;

// One $INSUNITS code with its name and its length in millimetres.
struct TUnit {
  int code;
  std::string_view name;
  double mm;  // 0: unitless
};

// Indexed by the $INSUNITS codes 0 to 24; the US survey units take 1200/3937 m per foot.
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

// Replaces each \U+XXXX escape, with U or u and exactly four hex digits, by that code point in
// UTF-8, so "\U+00E9" becomes é. An escape with fewer digits or code point 0 is copied as it
// stands.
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
        // Resumes after the escape; the loop's ++i moves past its last hex digit.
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
  // Options and report are held by reference, so both must outlive the reader.
  TDxfReader(std::string_view bytes, const TReadOptions& options, TConvertReport& report)
      : tok_(bytes), options_(options), report_(report) {}

  TConvertStatus Run(TForeignModel& model);

 private:
  // ---- pairs ----
  bool Get(TDxfPair& p);
  // One pair of lookahead: the next Get returns p again, and a second Unget before it replaces the
  // first.
  void Unget(const TDxfPair& p) {
    pending_ = p;
    hasPending_ = true;
  }
  // Records only the first failure, so the message names the root cause. It returns false so
  // callers can return its result directly.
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
  // Set from $ACADVER: AC1021 and later hold UTF-8 text, earlier files Windows-1252.
  bool utf8_ = false;
  std::vector<TLayerDef> layers_;
  // Upper-case layer name → index into layers_.
  std::unordered_map<std::string, int> layerIndex_;
  // Keyed by upper-case name, matching the upper-cased name an INSERT carries.
  std::unordered_map<std::string, TBlock> blocks_;
  std::vector<TEntity> model_;
  // LWPOLYLINEs whose group 90 disagrees with the vertices read, for a warning.
  long long countMismatch_ = 0;
  TForeignTextCounts textSkipped_;
};

// Returns the next pair. Running out of data between sections returns false with the status still
// Ok, which Run treats as the normal end; inside a section it is an error.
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

// Converts text in the file's encoding to UTF-8, then expands \U+ escapes.
std::string TDxfReader::Text(std::string_view raw) const {
  return DecodeUnicodeEscapes(utf8_ ? std::string(raw) : platform::Cp1252ToUtf8(raw));
}

// Finds a layer by name regardless of case, creating it on first mention. Entities can thus name
// layers the table lacks; a new layer keeps the spelling of that first mention.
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

// Parses every section, then converts. model is assigned only when the result is Ok, which needs
// something convertible.
TConvertStatus TDxfReader::Run(TForeignModel& model) {
  report_.format = "dxf";
  TDxfPair p;
  bool sawAnything = false;
  while (status_ == TConvertStatus::Ok && Get(p)) {
    sawAnything = true;
    // Group 999 is a comment at the top level.
    if (p.code == 999) continue;  // comment
    if (p.code != 0) {
      Fail(TConvertStatus::Malformed, tok_.Where(p) + ": group code 0 expected, found " + std::to_string(p.code));
      break;
    }
    // Anything after EOF is not read.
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
  // Files without $ACADVER are reported as AC1009.
  report_.version = version_.empty() ? "AC1009" : version_;

  // Units.
  int units = insunits_;
  // A unit named in the options replaces the file's $INSUNITS; an unknown name stops the read.
  if (!options_.dxfUnits.empty()) {
    const auto code = DxfUnitCode(options_.dxfUnits);
    if (!code) {
      report_.message = "unknown DXF unit \"" + options_.dxfUnits + "\"";
      return TConvertStatus::NotSupported;
    }
    units = *code;
  }
  // Unitless files scale by the option's unitFactor, or by 1 when that is not positive.
  const double scale = DxfUnitScale(units, options_.unitFactor);
  report_.units = std::string(DxfUnitName(units));
  report_.scale = scale;
  if (DxfUnitName(units) == "unitless")
    report_.warnings.push_back("the file gives no units: its coordinates are taken as drawing units");
  // A curve tolerance of 0 or below in the options falls back to 0.01.
  TDxfExpander expand(blocks_, layers_, options_, report_, options_.curveTolerance > 0 ? options_.curveTolerance : 0.01);

  // The expansion is sized before anything is expanded.
  const double pieces = expand.CountPieces(model_, 0);
  if (expand.Status() != TConvertStatus::Ok) {
    report_.message = expand.Message();
    return expand.Status();
  }
  // A total past the limit stops the read before any path is built.
  if (pieces > kDxfMaxPieces) {
    report_.message = "the drawing expands to more than 20 million pieces";
    return TConvertStatus::LimitExceeded;
  }

  // The expander needs layer 0's index to let entities on it inside blocks inherit their INSERT's
  // layer.
  expand.SetZeroLayer(LayerIndex("0"));
  // The top-level transform converts drawing units to millimetres.
  const TAffine top = TAffine::Scale(scale, scale);
  for (const TEntity& e : model_)
    if (!expand.Emit(e, top, -1, 7, 0)) break;
  expand.Finish();
  if (expand.Status() != TConvertStatus::Ok) {
    report_.message = expand.Message();
    return expand.Status();
  }
  if (expand.BadEntities() > 0)
    report_.warnings.push_back(std::to_string(expand.BadEntities()) +
                               " entities with coordinates that are not numbers or beyond 1e12 were dropped");
  if (countMismatch_ > 0)
    report_.warnings.push_back(std::to_string(countMismatch_) + " polylines announce another number of vertices than they hold");
  if (expand.FitSplines()) report_.warnings.push_back("splines given by fit points only were interpolated cubically");
  for (const TLayerDef& l : layers_) {
    if (l.off) report_.warnings.push_back("layer \"" + l.name + "\" is off; imported");
    if (l.frozen) report_.warnings.push_back("layer \"" + l.name + "\" is frozen; imported");
  }

  TForeignModel out = expand.TakeModel();
  out.texts = std::move(expand.Texts());
  out.textSkipped = std::move(expand.TextSkipped());
  // Texts skipped while reading are added to those skipped while expanding.
  for (const auto& [why, count] : textSkipped_) out.textSkipped[why] += count;
  if (out.layers.empty() && out.texts.empty()) {
    report_.message = "the file holds nothing that can be converted";
    return TConvertStatus::NothingConvertible;
  }
  model = std::move(out);
  return TConvertStatus::Ok;
}

// Reads one section after its SECTION record, dispatching on the name. Sections other than the
// four read here are skipped to their ENDSEC.
bool TDxfReader::Section() {
  TDxfPair p;
  // Set before the name is read, so an end of data here is reported as inside a section.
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

// Returns false when the data ends before ENDSEC, after Get has recorded the error.
bool TDxfReader::SkipSection() {
  TDxfPair p;
  while (Get(p))
    if (p.code == 0 && p.text == "ENDSEC") return true;
  return false;
}

// Reads $ACADVER and $INSUNITS. Each group 9 names a variable and the following groups are its
// values, so var persists until the next group 9.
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
      // Plain string comparison orders these version names, which share the "AC" prefix and four
      // digits.
      utf8_ = version_ >= "AC1021";
    } else if (var == "$INSUNITS" && p.code == 70) {
      std::int64_t v = 0;
      if (!Int(p, v)) return false;
      // Codes outside the table's 0 to 24 are read as unitless.
      insunits_ = v >= 0 && v <= 24 ? static_cast<int>(v) : 0;
    }
    // $DWGCODEPAGE: files before AC1021 are read as Windows-1252, the code
    // page of every file seen in practice.
  }
  return false;
}

// Reads the LAYER entries of TABLES and passes over other tables. An entry's groups are gathered
// until the next group 0, then finish stores them in the layer of that name.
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
    // LayerIndex returns the existing layer when entities or an earlier entry named it first, so
    // its attributes are overwritten here.
    const int index = LayerIndex(name);
    current = &layers_[static_cast<std::size_t>(index)];
    // A negative colour marks the layer off, and its magnitude clamped to 1 to 255 is the colour.
    // Example: −5 gives colour 5, off.
    current->color = std::clamp(std::abs(color), 1, 255);
    current->off = color < 0;
    // Bit 1 of the flags marks a frozen layer.
    current->frozen = (flags & 1) != 0;
    current->inTable = true;
  };
  while (Get(p)) {
    if (p.code == 0) {
      // Any group 0 ends the entry being gathered.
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

// Reads each BLOCK header and its entities up to ENDBLK and stores the block by upper-case name. A
// later block of the same name replaces an earlier one. Groups outside BLOCK records are passed
// over.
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
    // The header loop stops either at a group 0 or because Get failed; the status tells which.
    if (status_ != TConvertStatus::Ok) return false;
    // The group 0 that ended the header starts the block's entity list.
    Unget(p);
    if (!EntityList(block.entities, "ENDBLK", true)) return false;
    // A base point that is not finite is taken as the origin.
    if (!std::isfinite(block.bx) || !std::isfinite(block.by)) block.bx = block.by = 0;
    blocks_[name] = std::move(block);
  }
  return false;
}

// A value is kept only when finite and within kDxfMaxCoordinate of zero.
bool Usable(double v) { return std::isfinite(v) && std::fabs(v) <= kDxfMaxCoordinate; }

// Reads entity records until endMarker and appends the kept ones to out. p always holds the pair
// being considered, so every branch reads the next pair before continuing. Groups of records not
// read are passed over one pair at a time by the test at the top.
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
      // ENDSEC before ENDBLK inside a block is malformed.
      if (type != endMarker) return Fail(TConvertStatus::Malformed, tok_.Where(p) + ": ENDBLK missing");
      if (inBlock) {
        // The ENDBLK record's own groups.
        while (Get(p) && p.code != 0) {}
        if (status_ != TConvertStatus::Ok) return false;
        // The following group 0 is left for Blocks.
        Unget(p);
      }
      return true;
    }
    // Truncated so an overlong type name stays short in the report.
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
    else if (options_.texts && kind == "TEXT") ek = EKind::Text;
    else if (options_.texts && kind == "ATTRIB") ek = EKind::Attrib;
    else if (options_.texts && kind == "MTEXT") ek = EKind::MText;
    else known = false;
    // ATTDEF has no kind above, so it is also counted as a skipped record.
    if (options_.texts && kind == "ATTDEF") ++textSkipped_["ATTDEF"];  // and skipped below

    if (kind == "VERTEX" || kind == "SEQEND") {
      TEntity v;
      bool paper = false;
      if (!EntityGroups(v, paper)) return false;
      if (kind == "VERTEX") {
        // Vertices belong to the POLYLINE most recently kept, at polyIndex in out. Vertices after
        // a skipped polyline, or with none before them, are only counted.
        if (poly == TPoly::Collect) {
          ++report_.read["VERTEX"];
          TEntity& pl = out[polyIndex];
          // Vertices with flag 16 are left out of the outline; the bulge arrives as group 42 in
          // v42.
          if (!(v.flags & 16)) pl.v.push_back({v.x0, v.y0, v.v42});
          // One bad vertex marks the whole polyline bad, so Emit drops it.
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
    // Any other record ends a polyline's vertex run.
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
    if (!e.text.empty()) e.text = Text(e.text);
    // Entities given in an object coordinate system. The output is flat, so they are kept only
    // when their extrusion is close to ±Z.
    const bool ocs = ek != EKind::Line && ek != EKind::Ellipse && ek != EKind::Spline && ek != EKind::MText &&
                     !(ek == EKind::Polyline && (e.flags & 8));
    const bool isText = ek == EKind::Text || ek == EKind::Attrib || ek == EKind::MText;
    // Close means x and y of the extrusion both below 1/64 and z nonzero; Emit mirrors for
    // negative z.
    const bool flatZ = std::fabs(e.ex) < 1.0 / 64 && std::fabs(e.ey) < 1.0 / 64 && e.ez != 0;
    const bool isPoly = ek == EKind::Polyline;
    // POLYLINE flags 16 and 64 mark meshes, which are not converted; their vertices are skipped
    // with them.
    if (isPoly && (e.flags & (16 | 64))) {
      ++report_.skipped[(e.flags & 64) ? "polyface mesh" : "polygon mesh"];
      poly = TPoly::Skip;
    } else if (paper && !inBlock) {
      ++report_.skipped["paper space " + kind];
      if (isText) ++textSkipped_["paper space"];
      if (isPoly) poly = TPoly::Skip;
    } else if (ek == EKind::Attrib && (e.flags & 1)) {
      ++report_.read[kind];
      ++textSkipped_["invisible ATTRIB"];
    } else if (ocs && !flatZ) {
      ++report_.skipped["extruded " + kind];
      if (isText) ++textSkipped_["extruded"];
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

// Fills e from the groups up to the next group 0, which is put back for the caller; paper comes
// from group 67. Which field a code fills depends on the kind: for LWPOLYLINE and SPLINE, groups
// 10 and 20 start and complete a vertex. For SPLINE, 11/21, 40, 41 and 71 give fit points, knots,
// weights and degree. Values that are not finite or beyond kDxfMaxCoordinate mark the entity bad
// instead of failing the read.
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
        if (e.kind == EKind::Insert) e.block = Upper(p.text);
        break;
      case 1:
      case 3:
        if (e.kind == EKind::MText) {
          e.text += p.text;  // the chunks (3) come before the last one (1)
        } else if (p.code == 1 && (e.kind == EKind::Text || e.kind == EKind::Attrib)) {
          e.text = std::string(p.text);
        }
        break;
      case 72:
      case 73:
      case 74:
        if (e.kind != EKind::Text && e.kind != EKind::Attrib && e.kind != EKind::MText) break;
        if (!Int(p, iv)) return false;
        (p.code == 72 ? e.g72 : p.code == 73 ? e.g73 : e.g74) = static_cast<int>(std::clamp<std::int64_t>(iv, -1, 99));
        break;
      case 62:
        if (!Int(p, iv)) return false;
        e.color = static_cast<int>(std::clamp<std::int64_t>(iv, -256, 256));
        // A negative colour is read as its magnitude.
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
        // A 20 before any 10 sets y0 instead of a vertex.
        if ((lw || sp) && !e.v.empty()) e.v.back().y = v;
        else e.y0 = v;
        if (!Usable(v)) e.bad = true;
        break;
      case 11:
        if (!Num(p, v)) return false;
        e.has11 = true;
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
        // Bulges are only checked for being finite, not against the coordinate bound.
        if (!std::isfinite(v)) e.bad = true;
        break;
      case 43: if (!Num(p, e.v43)) return false; break;
      case 44: if (!Num(p, e.s44)) return false; if (!Usable(e.s44)) e.bad = true; break;
      case 45: if (!Num(p, e.s45)) return false; if (!Usable(e.s45)) e.bad = true; break;
      case 50: if (!Num(p, e.a50)) return false; if (!Usable(e.a50)) e.bad = true; break;
      case 51: if (!Num(p, e.a51)) return false; if (!Usable(e.a51)) e.bad = true; break;
      case 70:
        if (!Int(p, iv)) return false;
        // Group 70 serves both as flags, its low 16 bits, and as a count such as the INSERT column
        // count, clamped to −1..2^20.
        e.flags = static_cast<int>(iv & 0xFFFF);
        e.count70 = static_cast<int>(std::clamp<std::int64_t>(iv, -1, 1 << 20));
        break;
      case 71:
        if (!Int(p, iv)) return false;
        e.count71 = static_cast<int>(std::clamp<std::int64_t>(iv, -1, 1 << 20));
        // For SPLINE, group 71 is the degree.
        if (sp) e.degree = e.count71;
        break;
      case 90:
        if (!Int(p, iv)) return false;
        if (lw) {
          e.announced = iv;
          // A hint only: never more than the rest of the file could hold.
          const auto room = static_cast<std::int64_t>(tok_.Remaining() / 12);
          // Example: 1,200 bytes left allow at most 100 reserved vertices, however large group 90
          // is.
          if (iv > 0) e.v.reserve(static_cast<std::size_t>(std::min(iv, room)));
        }
        break;
      default:
        break;
    }
  }
  // Only an announced count of 0 or more is compared with the vertices read.
  if (lw && e.announced >= 0 && e.announced != static_cast<long long>(e.v.size())) ++countMismatch_;
  return status_ == TConvertStatus::Ok;
}

}  // namespace

// Millimetres per drawing unit: the table's value for a known code, else unitFactor when positive,
// else 1. Example: code 1 gives 25.4, and code 0 gives unitFactor.
double DxfUnitScale(int insunits, double unitFactor) {
  for (const TUnit& u : kUnits)
    if (u.code == insunits && u.mm > 0) return u.mm;
  return unitFactor > 0 ? unitFactor : 1;
}

// Finds a unit code by name regardless of case, also taking the aliases below; anything else gives
// nullopt.
std::optional<int> DxfUnitCode(std::string_view name) {
  const std::string n = Upper(name);
  for (const TUnit& u : kUnits)
    if (Upper(u.name) == n) return u.code;
  if (n == "DRAWING" || n == "NONE") return 0;
  if (n == "INCH" || n == "INCHES") return 1;
  return std::nullopt;
}

// Codes not in the table are named "unitless".
std::string_view DxfUnitName(int insunits) {
  for (const TUnit& u : kUnits)
    if (u.code == insunits) return u.name;
  return "unitless";
}

// Colour numbers are clamped into the table's 0 to 255.
std::uint32_t DxfAciRgb(int aci) { return kDxfAciColours[static_cast<std::size_t>(std::clamp(aci, 0, 255))]; }

// The path is not used; only the bytes are read.
TConvertStatus ReadDxf(const std::filesystem::path&, std::string_view bytes, const TReadOptions& options,
                       TForeignModel& model, TConvertReport& report) {
  TDxfReader reader(bytes, options, report);
  return reader.Run(model);
}

// Forces millimetres, overriding the file's $INSUNITS, so coordinates are taken as millimetres at
// scale 1.
TConvertStatus ReadDxfInMillimetres(const std::filesystem::path& path, std::string_view bytes,
                                    const TReadOptions& options, TForeignModel& model, TConvertReport& report) {
  TReadOptions mm = options;
  mm.dxfUnits = "mm";
  return ReadDxf(path, bytes, mm, model, report);
}

}  // namespace qm::exchange::formats
