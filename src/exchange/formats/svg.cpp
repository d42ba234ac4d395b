/*
 * Reads SVG into a foreign model and writes a model as SVG. Reading runs in two passes: expat
 * callbacks build a flat node tree whose attribute values sit in one string arena, then TSvgReader
 * walks that tree from the root. The walk carries the composed matrix and the inherited style,
 * turns each shape into millimetre paths with bulges or flattened curves, and files them under
 * layers keyed by Inkscape layer name and colour. Use expansion is costed before drawing, so an
 * oversized expansion fails before any path is made. Writing collects output groups, measures
 * their extent and emits one Inkscape layer group per group with y negated, circles as circle
 * elements and runs as path data.
 */
#include "exchange/formats/svg.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <unordered_map>

#include "common/common_objects.h"
#include "exchange/formats/curve_fit.h"
#include "exchange/formats/galaxy_paths.h"
#include "platform/codepage.h"
#include "platform/palette.h"
#include "platform/xml_text.h"

namespace qm::exchange::formats {
namespace {

constexpr double kPi = std::numbers::pi;
// Checked in OnStart against the count of open elements, so a start tag met while 256 elements are
// open stops the parse.
constexpr int kMaxDepth = 256;             // element nesting in the file
// Total nodes in the parsed tree, Quiet and Skipped ones included; checked before each node is
// added.
constexpr long long kMaxElements = 10'000'000;
// Bounded through useStack_, the chain of use elements being expanded at the moment.
constexpr int kMaxUseDepth = 32;           // use within use
constexpr int kMaxRenderDepth = 1024;      // nesting while drawing, uses included
// Enforced twice: Expansion predicts the count before drawing, and drawn_ counts each element that
// Element gets past the Defs and Symbol check.
constexpr long long kMaxDrawn = 10'000'000;  // elements drawn, use expansion included
// Summed by Count over every vertex emitted for every shape, curve and arc points included.
constexpr long long kMaxVertices = 20'000'000;

constexpr char kSvgNs[] = "http://www.w3.org/2000/svg";
constexpr char kXlinkNs[] = "http://www.w3.org/1999/xlink";
constexpr char kInkscapeNs[] = "http://www.inkscape.org/namespaces/inkscape";
// XML 1.0 does not allow this control character in a document, so splitting an expanded name at
// its first occurrence separates the namespace URI from the local name.
constexpr char kNsSep = '\x1f';

// --- the element tree ---

enum class TTag : std::uint8_t {
  // Order matters: tagCount_ is an array indexed by these values up to Quiet, and TagName maps
  // each drawable value back to its element name.
  Svg, G, Path, Line, Polyline, Polygon, Rect, Circle, Ellipse, Use, Defs, Symbol,
  Skipped,  // counted by name, not drawn
  Quiet,    // metadata, title and other namespaces: neither drawn nor counted
};

// Unscoped so the ids double as small integers; AttrOf returns them as int, with -1 for attributes
// the reader ignores.
enum TAttrId : std::uint8_t {
  kId, kD, kX, kY, kX1, kY1, kX2, kY2, kCx, kCy, kR, kRx, kRy, kWidth, kHeight, kPoints, kTransform, kViewBox,
  kPreserve, kStyle, kStroke, kFill, kDisplay, kVisibility, kColor, kHref, kGroupMode, kLabel, kAttrCount
};

// Attribute values live in one arena; `value` is set once parsing is done.
struct TAttr {
  TAttrId id;
  // Position of the value in TParse::arena; offsets stay valid while the arena grows and moves,
  // which views would not.
  std::uint32_t offset = 0, length = 0;
  std::string_view value;
};

// One element. Children form a singly linked list in document order through firstChild and next,
// with lastChild kept so appending takes constant time; parent is -1 only for the document
// element.
struct TNode {
  TTag tag = TTag::Quiet;
  int parent = -1;
  int firstChild = -1, lastChild = -1, next = -1;
  std::uint32_t nameOffset = 0, nameLength = 0;  // Skipped: the local name in the arena
  std::string_view name;                          // set once parsing is done
  // Index of this node's first attribute in TParse::attrs; its attrCount entries follow
  // contiguously because OnStart pushes them all before any child starts.
  std::size_t firstAttr = 0;
  std::uint32_t attrCount = 0;
  const TAttr* attrs = nullptr;  // set once parsing is done
  // Linear search over the few recognised attributes; when two stored attributes share an id, as
  // href and xlink:href both do, the first stored one is returned. Null when the element has none.
  const std::string_view* Get(TAttrId id) const {
    for (std::uint32_t k = 0; k < attrCount; ++k)
      if (attrs[k].id == id) return &attrs[k].value;
    return nullptr;
  }
};

// Small tables scanned linearly: most names fail on their length at once,
// which beats hashing for names this short.
TTag TagOf(std::string_view local) {
  // Links (a) are drawn as plain groups; title, desc and metadata are silent, and any name not
  // listed falls through to Skipped.
  static constexpr std::pair<std::string_view, TTag> kTags[] = {
      {"path", TTag::Path},         {"g", TTag::G},         {"a", TTag::G},         {"line", TTag::Line},       {"rect", TTag::Rect},
      {"circle", TTag::Circle},     {"ellipse", TTag::Ellipse}, {"polyline", TTag::Polyline},
      {"polygon", TTag::Polygon},   {"use", TTag::Use},     {"svg", TTag::Svg},         {"defs", TTag::Defs},
      {"symbol", TTag::Symbol},     {"title", TTag::Quiet}, {"desc", TTag::Quiet},      {"metadata", TTag::Quiet},
  };
  for (const auto& [name, tag] : kTags)
    if (name == local) return tag;
  return TTag::Skipped;
}

int AttrOf(std::string_view ns, std::string_view local) {
  static constexpr std::pair<std::string_view, TAttrId> kPlain[] = {
      {"d", kD},           {"transform", kTransform}, {"id", kId},       {"x", kX},           {"y", kY},
      {"x1", kX1},         {"y1", kY1},               {"x2", kX2},       {"y2", kY2},         {"cx", kCx},
      {"cy", kCy},         {"r", kR},                 {"rx", kRx},       {"ry", kRy},         {"width", kWidth},
      {"height", kHeight}, {"points", kPoints},       {"viewBox", kViewBox}, {"preserveAspectRatio", kPreserve},
      {"style", kStyle},   {"stroke", kStroke},       {"fill", kFill},   {"display", kDisplay},
      {"visibility", kVisibility}, {"color", kColor}, {"href", kHref},
  };
  // Unprefixed attributes match only the plain table; a namespaced attribute matches only the
  // xlink href and the two Inkscape layer attributes, so an attribute in any other namespace is
  // dropped.
  if (ns.empty()) {
    for (const auto& [name, id] : kPlain)
      if (name == local) return id;
    return -1;
  }
  if (ns == kXlinkNs && local == "href") return kHref;
  if (ns == kInkscapeNs && local == "groupmode") return kGroupMode;
  if (ns == kInkscapeNs && local == "label") return kLabel;
  return -1;
}

// State shared with the expat callbacks through the parser's user data; the nodes, attrs and arena
// it fills outlive the parser and are handed to TSvgReader.
struct TParse {
  XML_Parser parser = nullptr;
  std::vector<TNode> nodes;
  std::vector<TAttr> attrs;
  std::string arena;
  std::vector<int> open;  // the chain of open elements
  TConvertStatus status = TConvertStatus::Ok;
  std::string message;

  // Keeps the first error only, so a later failure in the same parse does not replace the cause;
  // the stop is not resumable.
  void Stop(TConvertStatus s, std::string m) {
    if (status == TConvertStatus::Ok) status = s, message = std::move(m);
    XML_StopParser(parser, XML_FALSE);
  }
};

// Checks the depth and element limits before storing anything, splits the expanded name, and
// appends the node with its recognised attributes. Elements in a foreign namespace become Quiet,
// while unnamespaced ones are still matched, so files without an xmlns declaration read.
void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
  auto& p = *static_cast<TParse*>(data);
  if (p.open.size() >= kMaxDepth) return p.Stop(TConvertStatus::LimitExceeded, "elements nested deeper than 256");
  if (static_cast<long long>(p.nodes.size()) >= kMaxElements)
    return p.Stop(TConvertStatus::LimitExceeded, "more than 10 million elements");
  std::string_view full(name), ns, local = full;
  if (const auto sep = full.find(kNsSep); sep != std::string_view::npos) {
    ns = full.substr(0, sep);
    local = full.substr(sep + 1);
  }
  TNode node;
  node.tag = ns == kSvgNs || ns.empty() ? TagOf(local) : TTag::Quiet;
  if (node.tag == TTag::Skipped) {
    // Skipped names are copied into the arena, at most 64 bytes, so the report can name them after
    // parsing; the offset is clamped to fit 32 bits.
    node.nameOffset = static_cast<std::uint32_t>(std::min<std::size_t>(p.arena.size(), 0xffffffffu));
    node.nameLength = static_cast<std::uint32_t>(std::min<std::size_t>(local.size(), 64));
    p.arena.append(local.substr(0, node.nameLength));
  }
  // The innermost open element is the parent; an empty chain means this is the document element,
  // which lands at index 0.
  node.parent = p.open.empty() ? -1 : p.open.back();
  node.firstAttr = p.attrs.size();
  // expat passes attributes as a null-terminated array of name and value pairs.
  for (const XML_Char** a = atts; *a; a += 2) {
    std::string_view an(a[0]), ans, alocal = an;
    if (const auto sep = an.find(kNsSep); sep != std::string_view::npos) {
      ans = an.substr(0, sep);
      alocal = an.substr(sep + 1);
    }
    const int id = AttrOf(ans, alocal);
    // Unrecognised attributes are dropped here, so their text never enters the arena.
    if (id < 0) continue;
    const std::size_t len = std::strlen(a[1]);
    // Offsets and lengths are 32-bit, so the arena must stay under 4 GiB.
    if (p.arena.size() + len > 0xffffffffu) return p.Stop(TConvertStatus::LimitExceeded, "attributes beyond 4 GiB");
    p.attrs.push_back({static_cast<TAttrId>(id), static_cast<std::uint32_t>(p.arena.size()),
                       static_cast<std::uint32_t>(len), {}});
    p.arena.append(a[1], len);
    ++node.attrCount;
  }
  const int index = static_cast<int>(p.nodes.size());
  // Appends to the parent's child list through lastChild; the node itself is pushed just after, so
  // the index taken above is where it lands.
  if (node.parent >= 0) {
    TNode& parent = p.nodes[static_cast<std::size_t>(node.parent)];
    if (parent.lastChild >= 0) p.nodes[static_cast<std::size_t>(parent.lastChild)].next = index;
    else parent.firstChild = index;
    parent.lastChild = index;
  }
  p.nodes.push_back(std::move(node));
  // Becomes the parent of every element that starts before its end tag.
  p.open.push_back(index);
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
  auto& p = *static_cast<TParse*>(data);
  // Closes the innermost element; the guard keeps an unbalanced call from popping an empty chain.
  if (!p.open.empty()) p.open.pop_back();
}

// --- small parsers ---

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Skips whitespace and at most one comma with whitespace around it, the separator rule for
// transform arguments, viewBox, points, rgb() and path data.
void SkipSep(std::string_view s, std::size_t& i) {
  while (i < s.size() && IsSpace(s[i])) ++i;
  if (i < s.size() && s[i] == ',') {
    ++i;
    while (i < s.size() && IsSpace(s[i])) ++i;
  }
}

// An SVG number at s[i]; i moves past it.
bool ParseNumber(std::string_view s, std::size_t& i, double& v) {
  // Accepts an optional sign, digits with at most one dot and at least one digit overall, and an
  // exponent only when digits follow the e; on failure i is left where it was.
  std::size_t p = i;
  const bool negative = p < s.size() && s[p] == '-';
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
  // Digits are gathered while scanning: short decimals without an exponent
  // come out as an exact integer divided by an exact power of ten, which is
  // correctly rounded, as from_chars would give.
  std::uint64_t mantissa = 0;
  // digits counts every mantissa digit, leading zeros included, and fraction those after the dot:
  // for 12.5 the mantissa is 125, digits 3 and fraction 1, giving 125 / 10.
  int digits = 0, fraction = 0;
  const std::size_t m = p;
  while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[p++] - '0');
    ++digits;
  }
  // A lone sign or dot is not a number: .5 and 5. pass, while . and - fail.
  bool any = p > m;
  if (p < s.size() && s[p] == '.') {
    ++p;
    const std::size_t f = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[p++] - '0');
      ++digits;
    }
    fraction = static_cast<int>(p - f);
    any = any || p > f;
  }
  if (!any) return false;
  bool exponent = false;
  if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
    std::size_t e = p + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    const std::size_t ed = e;
    while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e;
    // An e with no digits after it is left unread, so in 5em only the 5 is taken and ParseLength
    // then rejects the unit em.
    if (e > ed) p = e, exponent = true;
  }
  // Up to 15 digits the mantissa is below 10^15 and so below 2^53, making both it and the power of
  // ten exact doubles, and the one division rounds once.
  if (!exponent && digits <= 15) {
    static constexpr double kTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double x = static_cast<double>(mantissa);
    v = fraction > 0 ? x / kTen[fraction] : x;
    if (negative) v = -v;
    i = p;
    return true;
  }
  // Longer or exponent forms go to from_chars over the same span, skipping a leading plus sign,
  // which from_chars does not accept; out-of-range or infinite results fail.
  const char* first = s.data() + i + (s[i] == '+' ? 1 : 0);
  const auto r = std::from_chars(first, s.data() + p, v);
  if (r.ec != std::errc() || !std::isfinite(v)) return false;
  i = p;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A length in user units (px); false for percentages, font units and junk.
bool ParseLength(std::string_view s, double dpi, double& v) {
  // Converts to px at the given dpi: at 96 dpi, 10mm is 10 × 96 / 25.4 ≈ 37.8 px, 1in is 96 px and
  // 12pt is 16 px.
  s = Trim(s);
  std::size_t i = 0;
  if (!ParseNumber(s, i, v)) return false;
  const std::string_view unit = Trim(s.substr(i));
  const double px = dpi / 25.4;  // px per mm
  // A bare number counts as px, the SVG user unit.
  if (unit.empty() || unit == "px") return true;
  if (unit == "mm") v *= px;
  else if (unit == "cm") v *= 10 * px;
  else if (unit == "in") v *= 25.4 * px;
  else if (unit == "pt") v *= 25.4 / 72 * px;
  else if (unit == "pc") v *= 25.4 / 6 * px;
  else return false;
  return true;
}

// A length in millimetres (the root's width and height).
bool ParseLengthMm(std::string_view s, double dpi, double& mm) {
  // Passes through px: 210mm becomes 793.7 px at 96 dpi and then 210 mm again, so dpi changes the
  // result only for px and unitless values.
  if (!ParseLength(s, dpi, mm)) return false;
  mm *= 25.4 / dpi;
  return true;
}

// An affine map in SVG's matrix(a b c d e f) order: x' = a·x + c·y + e and y' = b·x + d·y + f.
struct TMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // (A * B).Apply(p) equals A.Apply(B.Apply(p)), so B acts first.
  TMatrix operator*(const TMatrix& m) const {  // this after m
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d, a * m.e + c * m.f + e,
            b * m.e + d * m.f + f};
  }
  TCurvePoint Apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
  // Negative when the map mirrors, which reverses the turning sense of arcs.
  double Det() const { return a * d - b * c; }
  // True when the map is a rotation times a uniform scale, possibly mirrored, so circles stay
  // circles: Scale(2, -2) passes, Scale(2, 1) does not. The tolerance scales with the entries, and
  // an all-zero matrix fails.
  bool Similar() const {
    const double scale = std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d);
    const double tol = 1e-9 * scale;
    return scale > 0 && ((std::fabs(a - d) <= tol && std::fabs(b + c) <= tol) ||
                         (std::fabs(a + d) <= tol && std::fabs(b - c) <= tol));
  }
};

TMatrix Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
TMatrix Scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }

// Parses a transform list; each item is composed on the right, so in translate(10) scale(2) points
// are scaled first and then moved. An empty list gives the identity; an unknown name, a wrong
// argument count or a bad number rejects the whole attribute.
bool ParseTransform(std::string_view s, TMatrix& out) {
  TMatrix m;
  std::size_t i = 0;
  while (true) {
    while (i < s.size() && (IsSpace(s[i]) || s[i] == ',')) ++i;
    if (i >= s.size()) break;
    const std::size_t nameStart = i;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
    const std::string_view name = s.substr(nameStart, i - nameStart);
    while (i < s.size() && IsSpace(s[i])) ++i;
    if (i >= s.size() || s[i] != '(') return false;
    ++i;
    double v[6];
    int n = 0;
    while (true) {
      while (i < s.size() && IsSpace(s[i])) ++i;
      if (i < s.size() && s[i] == ')') {
        ++i;
        break;
      }
      // A seventh argument fails the list, as no transform form here takes more than six.
      if (n == 6 || !ParseNumber(s, i, v[n])) return false;
      ++n;
      SkipSep(s, i);
    }
    TMatrix t;
    // The argument count picks the form: translate(5) moves by (5, 0) and scale(3) scales both
    // axes by 3.
    if (name == "matrix" && n == 6) t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    else if (name == "translate" && (n == 1 || n == 2)) t = Translate(v[0], n == 2 ? v[1] : 0);
    else if (name == "scale" && (n == 1 || n == 2)) t = Scale(v[0], n == 2 ? v[1] : v[0]);
    else if (name == "rotate" && (n == 1 || n == 3)) {
      const double r = v[0] * kPi / 180, co = std::cos(r), si = std::sin(r);
      t = {co, si, -si, co, 0, 0};
      // rotate(a, x, y) turns about (x, y): move that point to the origin, rotate, move back.
      if (n == 3) t = Translate(v[1], v[2]) * t * Translate(-v[1], -v[2]);
    } else if (name == "skewX" && n == 1) t = {1, 0, std::tan(v[0] * kPi / 180), 1, 0, 0};
    else if (name == "skewY" && n == 1) t = {1, std::tan(v[0] * kPi / 180), 0, 1, 0, 0};
    else return false;
    m = m * t;
  }
  out = m;
  return true;
}

// Paint: none, a colour, or a colour the converter picks (gradients,
// patterns, unknown names).
struct TPaint {
  // Default stands for paint the converter cannot read, such as url references, unknown names or
  // bad hex; Current means currentColor and is resolved from TStyle::color when the layer is
  // chosen.
  enum class Kind : std::uint8_t { None, Rgb, Default, Current } kind = Kind::Default;
  std::uint32_t rgb = 0;
};

// Case-insensitive. Returns nullopt only for inherit, which leaves the parent's paint in place;
// anything unrecognised is Default rather than an error.
std::optional<TPaint> ParsePaint(std::string_view s) {
  s = Trim(s);
  std::string lower(s);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lower == "none" || lower == "transparent") return TPaint{TPaint::Kind::None, 0};
  if (lower == "currentcolor") return TPaint{TPaint::Kind::Current, 0};
  if (lower == "inherit") return std::nullopt;
  auto hex = [](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
  };
  if (!lower.empty() && lower[0] == '#') {
    std::uint32_t v = 0;
    // Three-digit hex repeats each digit: #f80 gives 0xff, 0x88, 0x00, since 15 × 17 = 255 and 8 ×
    // 17 = 136.
    if (lower.size() == 4) {
      for (int k = 1; k <= 3; ++k) {
        const int h = hex(lower[k]);
        if (h < 0) return TPaint{};
        v = v << 8 | static_cast<std::uint32_t>(h * 17);
      }
      return TPaint{TPaint::Kind::Rgb, v};
    }
    if (lower.size() == 7) {
      for (int k = 1; k <= 6; ++k) {
        const int h = hex(lower[k]);
        if (h < 0) return TPaint{};
        v = v << 4 | static_cast<std::uint32_t>(h);
      }
      return TPaint{TPaint::Kind::Rgb, v};
    }
    return TPaint{};
  }
  // rgb() takes three numbers or percentages, each rounded and clamped to 0..255: rgb(50%, 0, 300)
  // gives 128, 0, 255.
  if (lower.rfind("rgb(", 0) == 0 && lower.back() == ')') {
    std::string_view body = std::string_view(lower).substr(4, lower.size() - 5);
    std::uint32_t v = 0;
    std::size_t i = 0;
    for (int k = 0; k < 3; ++k) {
      while (i < body.size() && IsSpace(body[i])) ++i;
      double x;
      if (!ParseNumber(body, i, x)) return TPaint{};
      if (i < body.size() && body[i] == '%') x = x * 255 / 100, ++i;
      v = v << 8 | static_cast<std::uint32_t>(std::clamp(std::round(x), 0.0, 255.0));
      SkipSep(body, i);
    }
    return TPaint{TPaint::Kind::Rgb, v};
  }
  // A short list of common names; any other name falls through to Default.
  static const std::unordered_map<std::string_view, std::uint32_t> named = {
      {"black", 0x000000},  {"white", 0xffffff},   {"red", 0xff0000},    {"lime", 0x00ff00},
      {"green", 0x008000},  {"blue", 0x0000ff},    {"yellow", 0xffff00}, {"cyan", 0x00ffff},
      {"aqua", 0x00ffff},   {"magenta", 0xff00ff}, {"fuchsia", 0xff00ff}, {"gray", 0x808080},
      {"grey", 0x808080},   {"silver", 0xc0c0c0},  {"maroon", 0x800000}, {"olive", 0x808000},
      {"navy", 0x000080},   {"purple", 0x800080},  {"teal", 0x008080},   {"orange", 0xffa500},
      {"darkgray", 0xa9a9a9}, {"darkgrey", 0xa9a9a9}, {"lightgray", 0xd3d3d3}, {"lightgrey", 0xd3d3d3},
      {"brown", 0xa52a2a},  {"pink", 0xffc0cb},
  };
  if (auto it = named.find(lower); it != named.end()) return TPaint{TPaint::Kind::Rgb, it->second};
  return TPaint{};
}

// --- drawing ---

struct TStyle {
  // Initial SVG painting: no stroke, black fill, visible, with color black until set.
  TPaint stroke{TPaint::Kind::None, 0};
  TPaint fill{TPaint::Kind::Rgb, 0};
  std::uint32_t color = 0;
  bool visible = true;
};

// Raw values from attributes or the style attribute, left empty where neither sets them; Element
// parses them.
struct TElementProps {
  std::optional<std::string_view> stroke, fill, display, visibility, color;
};

// Collects presentation attributes, then style declarations split on semicolons and colons, keys
// and values trimmed and !important dropped. A later setting replaces an earlier one; keys such as
// stroke-width are ignored.
void ReadStyle(const TNode& n, TElementProps& p) {
  auto set = [&](std::string_view key, std::string_view value) {
    value = Trim(value);
    if (const auto imp = value.find("!important"); imp != std::string_view::npos) value = Trim(value.substr(0, imp));
    if (key == "stroke") p.stroke = value;
    else if (key == "fill") p.fill = value;
    else if (key == "display") p.display = value;
    else if (key == "visibility") p.visibility = value;
    else if (key == "color") p.color = value;
  };
  for (std::uint32_t k = 0; k < n.attrCount; ++k) {
    const TAttr& a = n.attrs[k];
    if (a.id == kStroke) set("stroke", a.value);
    if (a.id == kFill) set("fill", a.value);
    if (a.id == kDisplay) set("display", a.value);
    if (a.id == kVisibility) set("visibility", a.value);
    if (a.id == kColor) set("color", a.value);
  }
  // Declarations override the attributes.
  if (const std::string_view* style = n.Get(kStyle)) {
    std::string_view s = *style;
    while (!s.empty()) {
      const auto semi = s.find(';');
      const std::string_view decl = s.substr(0, semi);
      // A declaration without a colon is skipped.
      if (const auto colon = decl.find(':'); colon != std::string_view::npos) set(Trim(decl.substr(0, colon)), decl.substr(colon + 1));
      if (semi == std::string_view::npos) break;
      s.remove_prefix(semi + 1);
    }
  }
}

// Walks the parsed tree once, depth first, keeping per-shape drawing state in members: Element
// resolves style and transform and recurses, Shape and PathData feed MoveTo, LineTo, curve and arc
// calls into path_, and Element then files the finished paths under a layer chosen by Target.
// ReadSvg reads the results from the public members after Run.
class TSvgReader {
 public:
  TSvgReader(const std::vector<TNode>& nodes, const TReadOptions& options, TConvertReport& report, std::string baseName)
      : nodes_(nodes), options_(options), report_(report), baseName_(std::move(baseName)) {
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      // Each id maps to the first node carrying it, as emplace ignores later duplicates; the keys
      // are views into the arena, which outlives the reader.
      if (const std::string_view* id = nodes_[i].Get(kId)) ids_.emplace(*id, static_cast<int>(i));
      hasUse_ = hasUse_ || nodes_[i].tag == TTag::Use;
    }
  }

  // Sets the root scale and the reported unit, refuses oversized use expansions, then draws from
  // the root with a y-flipping base matrix so SVG's downward y becomes upward.
  bool Run() {
    const TNode& root = nodes_[0];
    // The root's scale: user units to millimetres.
    const double dpi = options_.svgDpi > 0 ? options_.svgDpi : 96;
    // Without a usable viewBox, one px is 25.4 / dpi mm: 0.2646 mm at 96 dpi.
    double sx = 25.4 / dpi, sy = sx;
    double wmm = 0, hmm = 0;
    const bool hasW = root.Get(kWidth) && ParseLengthMm(*root.Get(kWidth), dpi, wmm) && wmm > 0;
    const bool hasH = root.Get(kHeight) && ParseLengthMm(*root.Get(kHeight), dpi, hmm) && hmm > 0;
    double vb[4];
    // With a viewBox, width and height give mm per user unit: viewBox 0 0 100 50 with width 200mm
    // and height 50mm gives sx 2 and sy 1, then both 1 unless preserveAspectRatio starts with
    // none.
    if (ViewBox(root, vb)) {
      if (hasW) sx = wmm / vb[2];
      if (hasH) sy = hmm / vb[3];
      // A single given side sets the scale of both axes.
      if (hasW && !hasH) sy = sx;
      if (hasH && !hasW) sx = sy;
      const std::string_view* par = root.Get(kPreserve);
      if (!(par && Trim(*par).rfind("none", 0) == 0)) sx = sy = std::min(sx, sy);
    }
    report_.units = "px";
    // The reported unit is what follows the leading number characters of width: 210mm reports mm,
    // while 100% or a bare number keeps px.
    if (const std::string_view* w = root.Get(kWidth)) {
      std::string_view unit = Trim(*w);
      while (!unit.empty() && (std::isdigit(static_cast<unsigned char>(unit.front())) || unit.front() == '.' ||
                               unit.front() == '-' || unit.front() == '+'))
        unit.remove_prefix(1);
      if (!unit.empty() && unit != "%") report_.units = std::string(unit);
    }
    report_.scale = sx;
    // Costing runs only when a use exists; without uses the element limit already equals the draw
    // limit.
    if (hasUse_) {
      long long expanded = 0;
      // -1 marks a node not yet costed.
      cost_.assign(nodes_.size(), -1);
      if (!Expansion(0, 0, expanded)) return false;
      if (expanded > kMaxDrawn) return Limit("more than 10 million elements drawn (uses included)");
    }
    TStyle style;
    // The negative y scale flips the drawing; it also makes Det negative, which EllipseArc uses
    // for the bulge sign.
    const TMatrix base = Scale(sx, -sy);
    const bool ok = Element(0, base, style, 0, -1);
    // Per-tag counts of drawn shapes and uses go to report_.read under their element names.
    for (std::size_t t = 0; t < tagCount_.size(); ++t)
      if (tagCount_[t]) {
        TNode kind;
        kind.tag = static_cast<TTag>(t);
        report_.read[std::string(TagName(kind))] += tagCount_[t];
      }
    return ok;
  }

  // Output layers in creation order; layerBox_ and layerBase_ run parallel to them.
  std::vector<TForeignLayer> layers_;
  std::vector<std::array<double, 4>> layerBox_;  // xmin, ymin, xmax, ymax per layer
  // Set by Limit and read by ReadSvg after Run.
  TConvertStatus status_ = TConvertStatus::Ok;
  std::string message_;

 private:
  // Records a limit error and returns false, so callers can return its result directly.
  bool Limit(std::string m) {
    status_ = TConvertStatus::LimitExceeded;
    message_ = std::move(m);
    return false;
  }

  // Only same-document references of the form #id resolve; -1 for anything else or for an unknown
  // id.
  int Referenced(const TNode& use) const {
    const std::string_view* href = use.Get(kHref);
    if (!href || href->empty() || (*href)[0] != '#') return -1;
    auto it = ids_.find(href->substr(1));
    return it == ids_.end() ? -1 : it->second;
  }

  // How many elements drawing the subtree of `index` visits, uses
  // expanded: known before anything is drawn, so a use bomb is refused at
  // once. A cycle counts once (drawing skips it).
  bool Expansion(int index, int depth, long long& total) {
    // cost_ holds -1 for unvisited, -2 while the node is on the current recursion path and the
    // count once done; meeting -2 means a cycle and adds 0. Each node is costed once, so a shared
    // reference adds its stored count: a use of a group of three shapes costs 1 + 4 = 5.
    long long& memo = cost_[static_cast<std::size_t>(index)];
    if (memo >= 0 || memo == -2) {
      total = memo >= 0 ? memo : 0;
      return true;
    }
    // Depth grows through children and references alike; this bounds the recursion before drawing
    // begins.
    if (depth > 4096) return Limit("uses nested deeper than 4096 elements");
    memo = -2;
    long long sum = 1, t = 0;
    const TNode& n = nodes_[static_cast<std::size_t>(index)];
    // Stops adding children once the sum passes the limit; the result is then only known to be too
    // large.
    for (int c = n.firstChild; c >= 0 && sum <= kMaxDrawn; c = nodes_[static_cast<std::size_t>(c)].next) {
      if (!Expansion(c, depth + 1, t)) return false;
      sum += t;
    }
    if (n.tag == TTag::Use)
      if (const int ref = Referenced(n); ref >= 0) {
        if (!Expansion(ref, depth + 1, t)) return false;
        sum += t;
      }
    // Counts are capped at one past the limit, so sums over many large subtrees stay small.
    cost_[static_cast<std::size_t>(index)] = std::min(sum, kMaxDrawn + 1);
    total = std::min(sum, kMaxDrawn + 1);
    return true;
  }

  // Node `inner` is `outer` or lies within it.
  bool Within(int inner, int outer) const {
    // Follows parent links upward from inner; a node counts as within itself.
    for (int k = inner; k >= 0; k = nodes_[static_cast<std::size_t>(k)].parent)
      if (k == outer) return true;
    return false;
  }

  // Needs four numbers separated by spaces or commas and a positive width and height; otherwise
  // the viewBox is treated as absent.
  bool ViewBox(const TNode& n, double (&vb)[4]) const {
    const std::string_view* s = n.Get(kViewBox);
    if (!s) return false;
    std::size_t i = 0;
    std::string_view v = *s;
    for (double& x : vb) {
      while (i < v.size() && IsSpace(v[i])) ++i;
      if (!ParseNumber(v, i, x)) return false;
      SkipSep(v, i);
    }
    return vb[2] > 0 && vb[3] > 0;
  }

  // A missing attribute reads as 0 and leaves ok alone; a present value that will not parse, such
  // as a percentage, clears ok.
  double Len(const TNode& n, TAttrId id, bool& ok) const {
    double v = 0;
    const std::string_view* s = n.Get(id);
    if (s && !ParseLength(*s, options_.svgDpi > 0 ? options_.svgDpi : 96, v)) ok = false;
    return v;
  }

  void Warn(const TNode& n, const std::string& what) {
    // Stores the first 100 warnings, then one note, and drops the rest.
    if (++warned_ > kMaxWarnings) {
      if (warned_ == kMaxWarnings + 1) report_.warnings.push_back("further warnings left out");
      return;
    }
    const std::string_view* id = n.Get(kId);
    report_.warnings.push_back("<" + std::string(TagName(n)) + (id ? " id=\"" + std::string(*id) + "\"" : std::string()) + ">: " + what);
  }

  // Only Skipped nodes carry a name from the file; for Quiet nodes the view is empty.
  static std::string_view TagName(const TNode& n) {
    switch (n.tag) {
      case TTag::Svg: return "svg";
      case TTag::G: return "g";
      case TTag::Path: return "path";
      case TTag::Line: return "line";
      case TTag::Polyline: return "polyline";
      case TTag::Polygon: return "polygon";
      case TTag::Rect: return "rect";
      case TTag::Circle: return "circle";
      case TTag::Ellipse: return "ellipse";
      case TTag::Use: return "use";
      case TTag::Defs: return "defs";
      case TTag::Symbol: return "symbol";
      default: return n.name;
    }
  }

  // Draws node `index` and its subtree. `layer` is the layer index of the
  // enclosing top-level layer (−1 outside layers); `depth` counts nesting
  // with uses.
  bool Element(int index, const TMatrix& parentM, const TStyle& parentStyle, int depth, int layer,
               bool viaUse = false) {
    // Order of checks: Quiet and Skipped nodes return before the depth and draw limits, so they
    // never use them up, and Defs and Symbol content is reached only through a use, whose
    // recursion passes viaUse.
    const TNode& n = nodes_[static_cast<std::size_t>(index)];
    if (n.tag == TTag::Quiet) return true;
    if (n.tag == TTag::Skipped) {
      // A hostile file may name millions of kinds: past 100, one count.
      auto it = report_.skipped.find(std::string(n.name));
      if (it != report_.skipped.end()) ++it->second;
      else if (report_.skipped.size() < 100) report_.skipped.emplace(std::string(n.name), 1);
      else ++report_.skipped["other elements"];
      return true;
    }
    if (n.tag == TTag::Defs || (n.tag == TTag::Symbol && !viaUse)) return true;
    if (depth > kMaxRenderDepth) return Limit("elements nested deeper than 1024 (uses included)");
    if (++drawn_ > kMaxDrawn) return Limit("more than 10 million elements drawn (uses included)");

    TElementProps props;
    ReadStyle(n, props);
    // display none hides the whole subtree, unlike visibility, which a child may set back to
    // visible.
    if (props.display && *props.display == "none") return true;
    // Each element starts from a copy of its parent's resolved style, so properties inherit down
    // the tree and through uses.
    TStyle style = parentStyle;
    if (props.color)
      if (auto c = ParsePaint(*props.color); c && c->kind == TPaint::Kind::Rgb) style.color = c->rgb;
    if (props.stroke)
      if (auto p = ParsePaint(*props.stroke)) style.stroke = *p;
    if (props.fill)
      if (auto p = ParsePaint(*props.fill)) style.fill = *p;
    if (props.visibility) {
      if (*props.visibility == "hidden" || *props.visibility == "collapse") style.visible = false;
      else if (*props.visibility == "visible") style.visible = true;
    }

    TMatrix m = parentM;
    if (const std::string_view* t = n.Get(kTransform)) {
      TMatrix local;
      // A bad transform drops the element and its subtree and counts it as skipped under its tag.
      if (!ParseTransform(*t, local)) {
        Warn(n, "bad transform; not drawn");
        ++report_.skipped[std::string(TagName(n))];
        return true;
      }
      // The element's own transform acts before its parent's.
      m = m * local;
    }

    switch (n.tag) {
      case TTag::Svg:
      case TTag::G:
      case TTag::Symbol: {
        // Only the root is exempt; Run already set its scale.
        if (n.tag == TTag::Svg && index != 0) {
          // A nested viewport: x, y and the viewBox's scale.
          bool ok = true;
          const double x = Len(n, kX, ok), y = Len(n, kY, ok);
          m = m * Translate(x, y);
          double vb[4];
          double w = 0, h = 0;
          // Nested width and height are read at 96 dpi as outer user units, and the viewBox scale
          // applies only when viewBox, width and height are all present.
          const bool hasW = n.Get(kWidth) && ParseLength(*n.Get(kWidth), 96, w) && w > 0;
          const bool hasH = n.Get(kHeight) && ParseLength(*n.Get(kHeight), 96, h) && h > 0;
          if (ViewBox(n, vb) && hasW && hasH) {
            double sx = w / vb[2], sy = h / vb[3];
            const std::string_view* par = n.Get(kPreserve);
            if (!(par && Trim(*par).rfind("none", 0) == 0)) sx = sy = std::min(sx, sy);
            // Points go from viewBox origin to 0, then scale, then the x and y offset: viewBox 10
            // 10 50 50 in a 100 by 100 viewport takes (10, 10) to (x, y) and (60, 60) to (x + 100,
            // y + 100).
            m = m * Scale(sx, sy) * Translate(-vb[0], -vb[1]);
          }
        }
        int childLayer = layer;
        // A layer is an Inkscape layer group directly under the root, not reached through a use
        // and not inside another layer; its name is the label, else the id, else Layer N by count.
        if (n.tag == TTag::G && n.parent == 0 && !viaUse && layer < 0) {
          const std::string_view* mode = n.Get(kGroupMode);
          if (mode && *mode == "layer") {
            const std::string_view* label = n.Get(kLabel);
            const std::string_view* id = n.Get(kId);
            layerNames_.push_back(label ? std::string(*label)
                                  : id  ? std::string(*id)
                                        : "Layer " + std::to_string(layerNames_.size() + 1));
            childLayer = static_cast<int>(layerNames_.size()) - 1;
          }
        }
        for (int c = n.firstChild; c >= 0; c = nodes_[static_cast<std::size_t>(c)].next)
          if (!Element(c, m, style, depth + 1, childLayer)) return false;
        return true;
      }
      case TTag::Use: {
        // Uses count as read even when the reference then fails to draw.
        ++tagCount_[static_cast<std::size_t>(n.tag)];
        const std::string_view* href = n.Get(kHref);
        if (!href || href->empty() || (*href)[0] != '#') {
          Warn(n, "reference outside the file; not drawn");
          return true;
        }
        const int ref = Referenced(n);
        if (ref < 0) {
          Warn(n, "reference to a missing element");
          return true;
        }
        // A use within what it draws (directly or through other uses).
        bool cycle = Within(index, ref);
        // Checking every use on the stack also catches cycles through other uses, such as #a using
        // #b whose use points back into #a.
        for (int u : useStack_) cycle = cycle || Within(u, ref);
        if (cycle) {
          Warn(n, "use refers to itself; not drawn");
          ++report_.skipped["use cycle"];
          return true;
        }
        // Besides the costing pass, this bounds the chain of nested uses directly.
        if (static_cast<int>(useStack_.size()) >= kMaxUseDepth) return Limit("uses nested deeper than 32");
        bool ok = true;
        const double x = Len(n, kX, ok), y = Len(n, kY, ok);
        useStack_.push_back(index);
        // The use's x and y move the content after the use's own transform; the content inherits
        // the use's style and layer, not those of its place in the file.
        const bool r = Element(ref, m * Translate(x, y), style, depth + 1, layer, true);
        useStack_.pop_back();
        return r;
      }
      default:
        break;
    }

    // A shape.
    ++tagCount_[static_cast<std::size_t>(n.tag)];
    // Shapes are counted before the visibility test, so hidden ones still count as read but yield
    // no paths.
    if (!style.visible) return true;
    // Drawing starts from fresh state, since paths_, path_, m_ and the current points are members
    // shared by every drawing helper.
    paths_.clear();
    path_ = {};
    m_ = m;
    cx_ = cy_ = sx_ = sy_ = 0;
    if (!Shape(n)) return false;
    // Flushes the last open subpath, which no later MoveTo would end.
    EndPath();
    if (!paths_.empty()) {
      TForeignLayer& target = Target(style, layer);
      // The extent grows while the points are at hand.
      auto& box = layerBox_[static_cast<std::size_t>(&target - layers_.data())];
      for (auto& p : paths_) {
        for (const TForeignVertex& v : p.vertices) {
          box[0] = std::min(box[0], v.x), box[1] = std::min(box[1], v.y);
          box[2] = std::max(box[2], v.x), box[3] = std::max(box[3], v.y);
        }
        target.paths.push_back(std::move(p));
      }
    }
    // Returns false whenever a limit has been recorded, whatever Shape returned.
    return status_ == TConvertStatus::Ok;
  }

  // Takes the stroke, or the fill when the stroke is none, and resolves currentColor; None and
  // Default paints leave the colour default-constructed. Output layers are keyed by base name and
  // colour together.
  TForeignLayer& Target(const TStyle& style, int layer) {
    TPaint paint = style.stroke.kind != TPaint::Kind::None ? style.stroke : style.fill;
    if (paint.kind == TPaint::Kind::Current) paint = {TPaint::Kind::Rgb, style.color};
    TForeignColor color;
    if (paint.kind == TPaint::Kind::Rgb) color = {TForeignColor::Kind::Rgb, 0, paint.rgb};
    const std::string& base = layer >= 0 ? layerNames_[static_cast<std::size_t>(layer)] : baseName_;
    for (std::size_t i = 0; i < layers_.size(); ++i)
      if (layerBase_[i] == base && layers_[i].color == color) return layers_[i];
    TForeignLayer l;
    l.name = base;
    // The first layer for a name keeps it plain; later colours under the same name get a suffix,
    // as in Walls, then Walls #0000ff or Walls default colour.
    if (std::find(layerBase_.begin(), layerBase_.end(), base) != layerBase_.end()) {
      char buf[16];
      std::snprintf(buf, sizeof buf, " #%06x", color.rgb);
      l.name += color.kind == TForeignColor::Kind::Rgb ? std::string(buf) : std::string(" default colour");
    }
    l.color = color;
    layers_.push_back(std::move(l));
    // Starts inverted so the first point sets every side.
    layerBox_.push_back({1e300, 1e300, -1e300, -1e300});
    layerBase_.push_back(base);
    return layers_.back();
  }

  // --- geometry in output millimetres ---
  bool Count(std::size_t k) {
    // Adds k new vertices to the running total; returns false once the budget is exceeded.
    vertices_ += static_cast<long long>(k);
    if (vertices_ > kMaxVertices) return Limit("more than 20 million path points");
    return true;
  }
  void EndPath() {
    // Subpaths of fewer than two vertices, such as a lone moveto, are dropped.
    if (path_.vertices.size() >= 2 || (path_.closed && path_.vertices.size() >= 2)) {
      paths_.push_back(std::move(path_));
    }
    path_ = {};
  }
  bool MoveTo(double x, double y) {
    EndPath();
    path_.vertices.reserve(8);
    const TCurvePoint p = m_.Apply(x, y);
    path_.vertices.push_back({p.x, p.y, 0});
    // The current point and the subpath start stay in untransformed user units, for relative
    // commands and closepath.
    cx_ = sx_ = x, cy_ = sy_ = y;
    return Count(1);
  }
  bool LineTo(double x, double y) {
    const TCurvePoint p = m_.Apply(x, y);
    cx_ = x, cy_ = y;
    // Compared exactly, after the transform.
    if (!path_.vertices.empty() && path_.vertices.back().x == p.x && path_.vertices.back().y == p.y)
      return true;  // a piece of length 0
    path_.vertices.push_back({p.x, p.y, 0});
    return Count(1);
  }
  void Close() {
    // A last point equal to the first within 1e-12 relative is dropped, because closed already
    // implies the return segment: M0 0 L10 0 L10 10 L0 0 Z keeps three vertices.
    if (path_.vertices.size() >= 2) {
      const TForeignVertex& a = path_.vertices.front();
      const TForeignVertex& b = path_.vertices.back();
      if (std::fabs(a.x - b.x) <= 1e-12 * (1 + std::fabs(a.x)) && std::fabs(a.y - b.y) <= 1e-12 * (1 + std::fabs(a.y)))
        path_.vertices.pop_back();
      path_.closed = path_.vertices.size() >= 2;
    }
    EndPath();
    // After Z the current point is the subpath start, so a one-point subpath begins there; if a
    // moveto follows, MoveTo drops it.
    const TCurvePoint p = m_.Apply(sx_, sy_);
    path_.vertices.push_back({p.x, p.y, 0});
    cx_ = sx_, cy_ = sy_;
  }
  bool Curve(const TCurveFunction& f, double x, double y) {
    const std::size_t before = path_.vertices.size();
    // The tolerance, 0.01 by default, applies to points already mapped by m_, so it is in output
    // millimetres.
    AppendCurve(path_, f, 0, 1, options_.curveTolerance > 0 ? options_.curveTolerance : 0.01);
    // The curve's own end point, exactly.
    const TCurvePoint e = m_.Apply(x, y);
    path_.vertices.back().x = e.x, path_.vertices.back().y = e.y;
    cx_ = x, cy_ = y;
    // Counts only the vertices the curve appended.
    return Count(path_.vertices.size() - before);
  }
  // The curves' control points are captured through one pointer, so the
  // curve function needs no allocation of its own.
  bool Cubic(double x1, double y1, double x2, double y2, double x, double y) {
    // Control points are mapped first: an affine image of a Bézier curve is the Bézier curve of
    // the mapped control points, so flattening happens in output space.
    const TCurvePoint p[4] = {m_.Apply(cx_, cy_), m_.Apply(x1, y1), m_.Apply(x2, y2), m_.Apply(x, y)};
    return Curve(
        [&p](double t) {
          const double s = 1 - t, b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
          return TCurvePoint{b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x,
                             b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y};
        },
        x, y);
  }
  bool Quadratic(double x1, double y1, double x, double y) {
    // Same mapping as Cubic, with the current point as the first control point.
    const TCurvePoint p[3] = {m_.Apply(cx_, cy_), m_.Apply(x1, y1), m_.Apply(x, y)};
    return Curve(
        [&p](double t) {
          const double s = 1 - t, b0 = s * s, b1 = 2 * s * t, b2 = t * t;
          return TCurvePoint{b0 * p[0].x + b1 * p[1].x + b2 * p[2].x, b0 * p[0].y + b1 * p[1].y + b2 * p[2].y};
        },
        x, y);
  }
  // An elliptical arc about (cx, cy) in user units: θ from t0 by dt.
  bool EllipseArc(double cx, double cy, double rx, double ry, double phi, double t0, double dt, double x, double y) {
    const double cp = std::cos(phi), sp = std::sin(phi);
    auto at = [=](double t) {
      const double ct = std::cos(t), st = std::sin(t);
      return std::pair{cx + rx * cp * ct - ry * sp * st, cy + rx * sp * ct + ry * cp * st};
    };
    // A circular arc under a similar map stays circular, so it is kept as bulge arcs rather than
    // flattened.
    if (std::fabs(rx - ry) <= 1e-9 * std::max(rx, ry) && m_.Similar()) {
      // Splits the sweep into pieces of at most a half turn with bulge tan(θ/4) each: a sweep of
      // 3π/2 gives 2 pieces of 3π/4 with bulge tan(3π/16) ≈ 0.668; the 1e-9 keeps an exact π in
      // one piece of bulge 1.
      const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(dt) / kPi - 1e-9)));
      // A mirroring map reverses the turn, so the bulge sign flips.
      const double bulge = std::tan(dt / n / 4) * (m_.Det() < 0 ? -1 : 1);
      for (int i = 1; i <= n; ++i) {
        // Each piece's bulge sits on the vertex it starts from.
        path_.vertices.back().bulge = bulge;
        // The last point is the given end point itself, not one recomputed from the angle.
        const auto [px, py] = i == n ? std::pair{x, y} : at(t0 + dt * i / n);
        const TCurvePoint q = m_.Apply(px, py);
        path_.vertices.push_back({q.x, q.y, 0});
      }
      cx_ = x, cy_ = y;
      return Count(static_cast<std::size_t>(n));
    }
    // Other arcs are flattened: the curve function maps the parameter 0..1 onto t0..t0 + dt and
    // then through a copy of m_.
    const TMatrix m = m_;
    return Curve(
        [=](double t) {
          const auto [px, py] = at(t0 + dt * t);
          return m.Apply(px, py);
        },
        x, y);
  }
  // The path command A from the current point.
  bool ArcTo(double rx, double ry, double angle, bool large, bool sweep, double x, double y) {
    // Converts the endpoint form to centre form. Equal end points draw nothing, and a zero radius
    // draws a straight line.
    const double x1 = cx_, y1 = cy_;
    if (x1 == x && y1 == y) return true;
    rx = std::fabs(rx), ry = std::fabs(ry);
    if (rx == 0 || ry == 0) return LineTo(x, y);
    const double phi = std::fmod(angle, 360) * kPi / 180, cp = std::cos(phi), sp = std::sin(phi);
    const double dx = (x1 - x) / 2, dy = (y1 - y) / 2;
    // Half the chord, rotated into the ellipse's axes.
    const double xp = cp * dx + sp * dy, yp = -sp * dx + cp * dy;
    const double lambda = xp * xp / (rx * rx) + yp * yp / (ry * ry);
    // Radii too small to span the chord are scaled up just enough: lambda 4 doubles both, num
    // becomes 0 and the centre is the chord midpoint.
    if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
    const double num = rx * rx * ry * ry - rx * rx * yp * yp - ry * ry * xp * xp;
    const double den = rx * rx * yp * yp + ry * ry * xp * xp;
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // The two candidate centres differ only in this sign; the flags pick one.
    if (large == sweep) coef = -coef;
    const double cxp = coef * rx * yp / ry, cyp = -coef * ry * xp / rx;
    const double ccx = cp * cxp - sp * cyp + (x1 + x) / 2, ccy = sp * cxp + cp * cyp + (y1 + y) / 2;
    const double ux = (xp - cxp) / rx, uy = (yp - cyp) / ry, vx = (-xp - cxp) / rx, vy = (-yp - cyp) / ry;
    const double t0 = std::atan2(uy, ux);
    double dt = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    // Makes the sweep direction match the sweep flag, going the long way round when needed.
    if (!sweep && dt > 0) dt -= 2 * kPi;
    if (sweep && dt < 0) dt += 2 * kPi;
    return EllipseArc(ccx, ccy, rx, ry, phi, t0, dt, x, y);
  }
  // A closed ellipse (or circle) about (cx, cy).
  bool FullEllipse(double cx, double cy, double rx, double ry) {
    EndPath();
    if (!MoveTo(cx + rx, cy)) return false;
    // A circle under a similar map becomes two half-turn arcs of bulge ±1; otherwise one flattened
    // full turn.
    if (std::fabs(rx - ry) <= 1e-9 * std::max(rx, ry) && m_.Similar()) {
      if (!EllipseArc(cx, cy, rx, ry, 0, 0, kPi, cx - rx, cy) || !EllipseArc(cx, cy, rx, ry, 0, kPi, kPi, cx + rx, cy))
        return false;
    } else if (!EllipseArc(cx, cy, rx, ry, 0, 0, 2 * kPi, cx + rx, cy)) {
      return false;
    }
    // Close then finds the last point equal to the first and drops it, leaving two vertices whose
    // bulges draw both halves.
    sx_ = cx + rx, sy_ = cy;
    Close();
    return true;
  }

  // Reads the shape's geometry and issues path calls; a length that will not parse breaks out of
  // the switch to a warning and nothing is drawn, while missing or non-positive sizes draw nothing
  // without a warning.
  bool Shape(const TNode& n) {
    bool ok = true;
    switch (n.tag) {
      case TTag::Line: {
        const double x1 = Len(n, kX1, ok), y1 = Len(n, kY1, ok), x2 = Len(n, kX2, ok), y2 = Len(n, kY2, ok);
        if (!ok) break;
        return MoveTo(x1, y1) && LineTo(x2, y2);
      }
      case TTag::Polyline:
      case TTag::Polygon: {
        const std::string_view* pts = n.Get(kPoints);
        if (!pts) return true;
        std::string_view s = *pts;
        std::size_t i = 0;
        int count = 0;
        while (true) {
          while (i < s.size() && IsSpace(s[i])) ++i;
          if (i >= s.size()) break;
          double x, y;
          // Points parse in pairs; at the first bad or unpaired number the rest is dropped with a
          // warning, keeping the points drawn so far.
          if (!ParseNumber(s, i, x)) {
            Warn(n, "bad points at character " + std::to_string(i));
            break;
          }
          SkipSep(s, i);
          if (!ParseNumber(s, i, y)) {
            Warn(n, "bad points at character " + std::to_string(i));
            break;
          }
          SkipSep(s, i);
          if (!(count++ == 0 ? MoveTo(x, y) : LineTo(x, y))) return false;
        }
        // A polygon of fewer than three points stays open.
        if (n.tag == TTag::Polygon && count >= 3) Close();
        return true;
      }
      case TTag::Rect: {
        const double x = Len(n, kX, ok), y = Len(n, kY, ok), w = Len(n, kWidth, ok), h = Len(n, kHeight, ok);
        double rx = Len(n, kRx, ok), ry = Len(n, kRy, ok);
        if (!ok) break;
        if (!(w > 0 && h > 0)) return true;
        // rx or ry alone sets both, and each is then clamped to half its side: rx 5 alone on an 8
        // by 20 rect gives rx 4 and ry 5.
        const bool hasRx = n.Get(kRx) && rx > 0, hasRy = n.Get(kRy) && ry > 0;
        if (hasRx && !hasRy) ry = rx;
        if (hasRy && !hasRx) rx = ry;
        rx = std::clamp(rx, 0.0, w / 2), ry = std::clamp(ry, 0.0, h / 2);
        if (rx <= 0 || ry <= 0) {
          if (!MoveTo(x, y) || !LineTo(x + w, y) || !LineTo(x + w, y + h) || !LineTo(x, y + h)) return false;
          Close();
          return true;
        }
        const double q = kPi / 2;
        // Each corner is a quarter turn about its own centre in y-down user units: the first
        // starts at -π/2, straight above the top-right centre, and ends to its right.
        auto corner = [&](double ccx, double ccy, double t0, double ex, double ey) {
          return EllipseArc(ccx, ccy, rx, ry, 0, t0, q, ex, ey);
        };
        if (!MoveTo(x + rx, y) || !LineTo(x + w - rx, y) || !corner(x + w - rx, y + ry, -q, x + w, y + ry) ||
            !LineTo(x + w, y + h - ry) || !corner(x + w - rx, y + h - ry, 0, x + w - rx, y + h) ||
            !LineTo(x + rx, y + h) || !corner(x + rx, y + h - ry, q, x, y + h - ry) || !LineTo(x, y + ry) ||
            !corner(x + rx, y + ry, 2 * q, x + rx, y))
          return false;
        Close();
        return true;
      }
      case TTag::Circle: {
        const double cx = Len(n, kCx, ok), cy = Len(n, kCy, ok), r = Len(n, kR, ok);
        if (!ok) break;
        return r > 0 ? FullEllipse(cx, cy, r, r) : true;
      }
      case TTag::Ellipse: {
        const double cx = Len(n, kCx, ok), cy = Len(n, kCy, ok);
        double rx = Len(n, kRx, ok), ry = Len(n, kRy, ok);
        if (!ok) break;
        // A missing radius takes the other one's value.
        if (!n.Get(kRy)) ry = rx;
        if (!n.Get(kRx)) rx = ry;
        return rx > 0 && ry > 0 ? FullEllipse(cx, cy, rx, ry) : true;
      }
      case TTag::Path:
        return PathData(n);
      default:
        return true;
    }
    Warn(n, "unsupported length; not drawn");
    return true;
  }

  // Parses path data command by command, the letter being optional when the previous command
  // repeats. A syntax error warns and stops, keeping the subpaths drawn so far; only limit
  // failures return false.
  bool PathData(const TNode& n) {
    const std::string_view* d = n.Get(kD);
    if (!d) return true;
    const std::string_view s = *d;
    std::size_t i = 0;
    char cmd = 0;
    double lastCx = 0, lastCy = 0;  // the last control point, for S and T
    char lastCmd = 0;
    bool haveStart = false;
    auto fail = [&](std::size_t at) {
      Warn(n, "path data error at character " + std::to_string(at) + "; the rest is not drawn");
      return true;
    };
    while (true) {
      while (i < s.size() && (IsSpace(s[i]) || s[i] == ',')) ++i;
      if (i >= s.size()) break;
      const char c = s[i];
      // A letter starts a command; numbers without one repeat the previous command.
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        cmd = c;
        ++i;
      } else if (cmd == 0) {
        return fail(i);
      } else if (cmd == 'M') {
        cmd = 'L';  // further pairs after a moveto are linetos
      } else if (cmd == 'm') {
        cmd = 'l';
      } else if (cmd == 'Z' || cmd == 'z') {
        // Numbers may not follow a closepath.
        return fail(i);
      }
      const bool rel = cmd >= 'a' && cmd <= 'z';
      const char up = rel ? static_cast<char>(cmd - 'a' + 'A') : cmd;
      const std::size_t at = i;
      double v[7];
      int need = 0;
      switch (up) {
        case 'M': case 'L': case 'T': need = 2; break;
        case 'H': case 'V': need = 1; break;
        case 'C': need = 6; break;
        case 'S': case 'Q': need = 4; break;
        case 'A': need = 7; break;
        case 'Z': need = 0; break;
        // An unknown letter fails at the letter itself.
        default: return fail(at - 1);
      }
      // Path data must begin with a moveto.
      if (!haveStart && up != 'M') return fail(at - 1);
      for (int k = 0; k < need; ++k) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        if (up == 'A' && (k == 3 || k == 4)) {  // flags: a single 0 or 1
          // Flags may run into the next number: in a5 5 0 1110 10 the flags are 1 and 1 and the
          // end point is (10, 10).
          if (i < s.size() && (s[i] == '0' || s[i] == '1')) {
            v[k] = s[i] - '0';
            ++i;
          } else {
            return fail(i);
          }
        } else if (!ParseNumber(s, i, v[k])) {
          return fail(i);
        }
        SkipSep(s, i);
      }
      // Relative offsets come from the current point before this command, so in a repeated l each
      // pair moves on from where the previous one ended.
      const double ox = rel ? cx_ : 0, oy = rel ? cy_ : 0;
      bool ok = true;
      switch (up) {
        case 'M':
          ok = MoveTo(v[0] + ox, v[1] + oy);
          haveStart = true;
          break;
        case 'L': ok = LineTo(v[0] + ox, v[1] + oy); break;
        case 'H': ok = LineTo(v[0] + ox, cy_); break;
        case 'V': ok = LineTo(cx_, v[0] + (rel ? cy_ : 0)); break;
        case 'C':
          // Control points are kept in absolute user units so a following S can reflect them.
          lastCx = v[2] + ox, lastCy = v[3] + oy;
          ok = Cubic(v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy, v[4] + ox, v[5] + oy);
          break;
        case 'S': {
          const bool smooth = lastCmd == 'C' || lastCmd == 'S';
          // S reflects the previous second control point about the current point only after C or
          // S, else uses the current point: after a C with second control point (10, 10) ending at
          // (20, 20), x1 is 30.
          const double x1 = smooth ? 2 * cx_ - lastCx : cx_, y1 = smooth ? 2 * cy_ - lastCy : cy_;
          lastCx = v[0] + ox, lastCy = v[1] + oy;
          ok = Cubic(x1, y1, v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy);
          break;
        }
        case 'Q':
          lastCx = v[0] + ox, lastCy = v[1] + oy;
          ok = Quadratic(v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy);
          break;
        case 'T': {
          const bool smooth = lastCmd == 'Q' || lastCmd == 'T';
          // T reflects the last quadratic control point the same way, and the result becomes the
          // point a following T reflects.
          lastCx = smooth ? 2 * cx_ - lastCx : cx_, lastCy = smooth ? 2 * cy_ - lastCy : cy_;
          ok = Quadratic(lastCx, lastCy, v[0] + ox, v[1] + oy);
          break;
        }
        // Arc radii and angle are never offset; only the end point is relative.
        case 'A': ok = ArcTo(v[0], v[1], v[2], v[3] != 0, v[4] != 0, v[5] + ox, v[6] + oy); break;
        case 'Z': Close(); break;
      }
      if (!ok) return false;
      // Stored in upper case, so smooth continuation works whether the previous curve was relative
      // or absolute.
      lastCmd = up;
    }
    return true;
  }

  const std::vector<TNode>& nodes_;
  const TReadOptions& options_;
  TConvertReport& report_;
  std::string baseName_;
  // Keys are views into the arena, without the leading #.
  std::unordered_map<std::string_view, int> ids_;
  std::vector<int> useStack_;  // the uses being drawn
  // Per-node use expansion cost; see Expansion for its states.
  std::vector<long long> cost_;
  bool hasUse_ = false;
  static constexpr int kMaxWarnings = 100;
  int warned_ = 0;
  // Inkscape layer names in the order found; an element's layer index points here, while
  // layerBase_ records each output layer's name before any suffix.
  std::vector<std::string> layerNames_;
  std::vector<std::string> layerBase_;  // per output layer
  long long drawn_ = 0, vertices_ = 0;
  // Indexed by TTag; only shapes and uses are counted.
  std::array<long long, static_cast<std::size_t>(TTag::Quiet) + 1> tagCount_{};

  // The shape being drawn.
  TMatrix m_;
  std::vector<TForeignPath> paths_;
  TForeignPath path_;
  double cx_ = 0, cy_ = 0, sx_ = 0, sy_ = 0;  // current and subpath start, user units
};

}  // namespace

// Parses with expat into TParse, checks the root, sets the arena views, draws with TSvgReader and
// keeps the layers named in options.layers, or all when that list is empty. The extent is the
// union of the kept layers' boxes.
TConvertStatus ReadSvg(const std::filesystem::path& path, std::string_view bytes, const TReadOptions& options,
                       TForeignModel& model, TConvertReport& report) {
  report.format = "svg";
  auto fail = [&](TConvertStatus s, std::string m) {
    report.status = s;
    report.message = std::move(m);
    return s;
  };
  TParse parse;
  // Namespaces are resolved (so prefixes may be anything); no external
  // entity or DTD is ever read, and expat's amplification limits stay on.
  parse.parser = XML_ParserCreateNS(nullptr, kNsSep);
  if (!parse.parser) return fail(TConvertStatus::LimitExceeded, "out of memory");
  XML_SetParamEntityParsing(parse.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetUserData(parse.parser, &parse);
  XML_SetElementHandler(parse.parser, OnStart, OnEnd);
  // Reserved from the input size to cut reallocation; nodes keep arena offsets rather than views
  // while it grows.
  parse.arena.reserve(bytes.size());
  parse.nodes.reserve(bytes.size() / 64);
  bool ok = true;
  std::size_t off = 0;
  // XML_Parse takes an int length, so input goes in 16 MiB chunks.
  constexpr std::size_t kChunk = 1 << 24;
  // A do-while, so empty input still makes one final call and expat reports the missing root
  // element.
  do {
    const std::size_t n = std::min(kChunk, bytes.size() - off);
    const bool last = off + n == bytes.size();
    if (XML_Parse(parse.parser, bytes.data() + off, static_cast<int>(n), last) != XML_STATUS_OK) {
      ok = false;
      break;
    }
    off += n;
  } while (off < bytes.size());
  // A status set by a callback wins over expat's generic error.
  if (!ok && parse.status == TConvertStatus::Ok) {
    parse.status = TConvertStatus::Malformed;
    parse.message = "line " + std::to_string(XML_GetCurrentLineNumber(parse.parser)) + ", column " +
                    std::to_string(XML_GetCurrentColumnNumber(parse.parser)) + ": " +
                    XML_ErrorString(XML_GetErrorCode(parse.parser));
  }
  XML_ParserFree(parse.parser);
  if (parse.status != TConvertStatus::Ok) return fail(parse.status, parse.message);
  // The first stored node is the document element; it must be svg in the SVG namespace or in none.
  if (parse.nodes.empty() || parse.nodes[0].tag != TTag::Svg) return fail(TConvertStatus::Malformed, "not an SVG drawing");
  // The arena no longer grows, so views into it are taken only now.
  for (TAttr& a : parse.attrs) a.value = std::string_view(parse.arena).substr(a.offset, a.length);
  for (TNode& n : parse.nodes) {
    n.attrs = parse.attrs.data() + n.firstAttr;
    if (n.tag == TTag::Skipped) n.name = std::string_view(parse.arena).substr(n.nameOffset, n.nameLength);
  }

  std::string base = path.stem().string();
  // The file stem names shapes outside Inkscape layers: plan.svg gives the layer plan.
  if (base.empty()) base = "SVG";
  TSvgReader reader(parse.nodes, options, report, base);
  if (!reader.Run() || reader.status_ != TConvertStatus::Ok)
    return fail(reader.status_ == TConvertStatus::Ok ? TConvertStatus::Malformed : reader.status_, reader.message_);

  std::vector<TForeignLayer> layers;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (std::size_t k = 0; k < reader.layers_.size(); ++k) {
    TForeignLayer& layer = reader.layers_[k];
    // Selection matches full output layer names, colour suffix included.
    if (!options.layers.empty() &&
        std::find(options.layers.begin(), options.layers.end(), layer.name) == options.layers.end())
      continue;
    const auto& box = reader.layerBox_[k];
    x0 = std::min(x0, box[0]), y0 = std::min(y0, box[1]);
    x1 = std::max(x1, box[2]), y1 = std::max(y1, box[3]);
    layers.push_back(std::move(layer));
  }
  if (layers.empty()) return fail(TConvertStatus::NothingConvertible, "no drawable shapes in the SVG drawing");
  report.extent = std::array<double, 4>{x0, y0, x1, y1};
  model.layers = std::move(layers);
  return TConvertStatus::Ok;
}

// --- writing ---

namespace {

// to_chars without a format gives the shortest text that reads back to the same double.
void AppendNumber(std::string& out, double v) {
  if (v == 0) v = 0;  // no "-0"
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void Grow(double (&box)[4], double x, double y) {
  box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
}

// Grows the box by the arc's ends and by each point where the circle reaches an axis extreme
// inside the sweep, trying quarter turns over several turns of angle.
void GrowArc(double (&box)[4], const TOutPiece& p) {
  Grow(box, p.x1, p.y1);
  Grow(box, p.x2, p.y2);
  const TBulgeArc a = BulgeArcGeometry(p.x1, p.y1, p.x2, p.y2, p.bulge);
  // The circle's extreme points that lie within the sweep.
  for (int k = -4; k <= 4; ++k) {
    const double ang = k * kPi / 2;
    // rel is the angle's position as a fraction of the sweep; only points strictly inside the arc
    // are added, the ends being in already.
    double rel = (ang - a.start) / a.sweep;
    if (rel > 0 && rel < 1) Grow(box, a.cx + a.r * std::cos(ang), a.cy + a.r * std::sin(ang));
    // Also one turn away.
    for (double turn : {-2 * kPi, 2 * kPi}) {
      rel = (ang + turn - a.start) / a.sweep;
      if (rel > 0 && rel < 1) Grow(box, a.cx + a.r * std::cos(ang), a.cy + a.r * std::sin(ang));
    }
  }
}

}  // namespace

// Collects output groups in millimetres, measures their extent including arc bulges, and writes
// one Inkscape layer per non-empty group. Model y points up and SVG y down, so every y is negated
// and the viewBox starts at -ymax.
TConvertStatus WriteSvg(const TCommonGalaxy& galaxy, const TWriteOptions& options, std::string& out,
                        TConvertReport& report) {
  report.format = "svg";
  report.units = "mm";
  report.scale = 1;
  const std::vector<TOutGroup> groups = CollectOutput(galaxy, options.unitFactor, 0.01, report);
  double box[4] = {1e300, 1e300, -1e300, -1e300};
  long long shapes = 0;
  for (const TOutGroup& g : groups)
    for (const TOutRun& run : g.runs)
      for (const TOutPiece& p : run.pieces) {
        ++shapes;
        if (p.kind == TOutPiece::Kind::Circle) {
          Grow(box, p.cx - p.r, p.cy - p.r);
          Grow(box, p.cx + p.r, p.cy + p.r);
        } else if (p.kind == TOutPiece::Kind::Arc) {
          GrowArc(box, p);
        } else {
          Grow(box, p.x1, p.y1);
          Grow(box, p.x2, p.y2);
        }
      }
  if (shapes == 0) {
    report.status = TConvertStatus::NothingConvertible;
    report.message = "nothing to write";
    return report.status;
  }
  for (double v : box)
    if (!std::isfinite(v)) {
      report.status = TConvertStatus::CannotWrite;
      report.message = "a coordinate is not a finite number";
      return report.status;
    }
  // A floor of 0.001 mm keeps a single point or a straight axis-parallel line from giving a
  // zero-sized viewBox.
  const double w = std::max(box[2] - box[0], 1e-3), h = std::max(box[3] - box[1], 1e-3);
  // Palette entries are packed 0xRRGGBB; without a palette the platform default table is used.
  const platform::ColorTable table =
      options.palette.empty() ? platform::ColorTable::FromDefaultPalette() : platform::ColorTable([&] {
        std::vector<platform::Rgb> e;
        for (std::uint32_t c : options.palette)
          e.push_back({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
        return e;
      }());

  std::string s;
  s.reserve(static_cast<std::size_t>(shapes) * 40 + 512);
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
       "version=\"1.1\" width=\"";
  AppendNumber(s, w);
  s += "mm\" height=\"";
  AppendNumber(s, h);
  // width and height in mm equal the viewBox size, so one user unit is one millimetre: a model
  // from (0, 0) to (100, 40) gives viewBox 0 -40 100 40.
  s += "mm\" viewBox=\"";
  AppendNumber(s, box[0]);
  s += ' ';
  AppendNumber(s, -box[3]);
  s += ' ';
  AppendNumber(s, w);
  s += ' ';
  AppendNumber(s, h);
  s += "\">\n";
  long long nPath = 0, nCircle = 0, nG = 0;
  int layerNo = 0;
  for (const TOutGroup& g : groups) {
    // Counted before the empty check, so layer ids follow group positions and may skip numbers.
    ++layerNo;
    if (g.runs.empty()) continue;
    // An empty colour table gives black.
    const platform::Rgb rgb = table.Count() > 0 ? table.At(g.colour) : platform::Rgb{};
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", rgb.r, rgb.g, rgb.b);
    s += "<g inkscape:groupmode=\"layer\" inkscape:label=\"";
    // Group names are CP1252 and are converted to UTF-8 before escaping for the attribute.
    platform::AppendXmlText(s, platform::Cp1252ToUtf8(g.name), platform::TXmlPlace::Attribute);
    // Stroke and fill are set once on the group and inherited by every child.
    s += "\" id=\"layer" + std::to_string(layerNo) + "\" stroke=\"" + colour +
         "\" fill=\"none\" stroke-width=\"0.025\">\n";
    ++nG;
    for (const TOutRun& run : g.runs) {
      // A run that is a lone full circle becomes a circle element; anything else is path data
      // starting at the first piece's start point.
      if (run.pieces.size() == 1 && run.pieces[0].kind == TOutPiece::Kind::Circle) {
        const TOutPiece& c = run.pieces[0];
        s += "<circle cx=\"";
        AppendNumber(s, c.cx);
        s += "\" cy=\"";
        AppendNumber(s, -c.cy);
        s += "\" r=\"";
        AppendNumber(s, c.r);
        s += "\"/>\n";
        ++nCircle;
        continue;
      }
      s += "<path d=\"M";
      AppendNumber(s, run.pieces[0].x1);
      s += ' ';
      AppendNumber(s, -run.pieces[0].y1);
      for (std::size_t k = 0; k < run.pieces.size(); ++k) {
        const TOutPiece& p = run.pieces[k];
        // The last straight piece of a closed run is left to Z, which draws the segment back to
        // the start.
        if (run.closed && k + 1 == run.pieces.size() && p.kind == TOutPiece::Kind::Line) break;  // Z draws it
        if (p.kind == TOutPiece::Kind::Arc) {
          const TBulgeArc a = BulgeArcGeometry(p.x1, p.y1, p.x2, p.y2, p.bulge);
          // Arcs become A with equal radii and no rotation; large-arc is set when the sweep
          // exceeds a half turn, and a positive bulge, counter-clockwise in the model, writes
          // sweep flag 0.
          s += 'A';
          AppendNumber(s, a.r);
          s += ' ';
          AppendNumber(s, a.r);
          // y is flipped: counter-clockwise here is the negative sense there.
          s += std::fabs(a.sweep) > kPi ? " 0 1 " : " 0 0 ";
          s += p.bulge > 0 ? "0 " : "1 ";
        } else {
          s += 'L';
        }
        AppendNumber(s, p.x2);
        s += ' ';
        AppendNumber(s, -p.y2);
      }
      if (run.closed) s += 'Z';
      s += "\"/>\n";
      ++nPath;
    }
    s += "</g>\n";
  }
  s += "</svg>\n";
  // Counts are added to the report; circle appears only when circles were written.
  report.written["g"] += nG;
  report.written["path"] += nPath;
  if (nCircle) report.written["circle"] += nCircle;
  out = std::move(s);
  return TConvertStatus::Ok;
}

}  // namespace qm::exchange::formats
