/*
 * Checks, names and sets the toolpath settings. Check runs the machine, tool and depth checks in
 * that order and turns the first non-empty message into a BadSettings result, so only one problem
 * is reported at a time. Each enum has a name function, and its parser is built on ParseWord,
 * which matches a word against the names of a fixed value list; parsing and printing therefore
 * share one spelling. SetToolpathOption writes one field from text, and ToolpathOptionValue reads
 * it back as text, both keyed by the names ToolpathOptionKeys lists.
 */
#include "cam/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace qm::cam {

namespace {

// A linear scan over the listed values. `out` is written only on a match, so an unmatched word
// leaves the earlier value in place.
template <class E, std::size_t N>
bool ParseWord(std::string_view word, E& out, const E (&all)[N], std::string_view (*name)(E)) {
  for (E e : all)
    if (word == name(e)) {
      out = e;
      return true;
    }
  return false;
}

// "The NAME must be above 0" and its kin, or an empty string.
std::string Positive(std::string_view name, double v) {
  // Finiteness is tested first so that an infinite value gets its own message; `!(v > 0)` then
  // catches zero and negative values.
  if (!std::isfinite(v)) return "The " + std::string(name) + " must be a finite number";
  if (!(v > 0)) return "The " + std::string(name) + " must be above 0";
  return {};
}

std::string Required(std::string_view name, std::string_view option, const std::optional<double>& v) {
  // An unset optional has no default, and the message names the command-line option to give.
  if (!v) return "The " + std::string(name) + " has no default: give " + std::string(option);
  return Positive(name, *v);
}

std::string CheckTool(const TToolpathSettings& s) {
  const TTool& t = s.tool;
  // All three numbers are checked for finiteness, whatever the tool's kind.
  if (!std::isfinite(t.diameter) || !std::isfinite(t.angle) || !std::isfinite(t.tip))
    return "The tool's values must be finite numbers";
  if (t.kind != TToolKind::VBit) {
    // Flat and ball tools need a positive diameter. A V-bit may have diameter 0, and then the tip
    // test below does not apply.
    if (!(t.diameter > 0)) return "The tool's diameter must be above 0";
  } else {
    // Both bounds are exclusive, so an angle of exactly 1 or 179 is refused.
    if (!(t.angle > 1 && t.angle < 179)) return "The V-bit's angle must lie between 1 and 179 degrees";
    if (t.tip < 0) return "The V-bit's tip width must not be negative";
    if (t.diameter < 0) return "The tool's diameter must not be negative";
    // Example: a V-bit of diameter 6 with a tip of 6 or more is refused, while a V-bit of diameter
    // 0 passes with any non-negative tip.
    if (t.diameter > 0 && t.tip >= t.diameter) return "The V-bit's tip must be narrower than its diameter";
  }
  // Pocketing and inside or outside profiles offset by the cutting radius, so they refuse a V-bit.
  // An `on` profile and engraving accept any kind here.
  const bool offsetOp = s.op == TCamOp::Pocket || (s.op == TCamOp::Profile && s.side != TProfileSide::On);
  if (offsetOp && t.kind == TToolKind::VBit)
    return std::string("The ") + std::string(OpName(s.op)) + " operation takes a flat or ball tool";
  if (s.op == TCamOp::VCarve && t.kind != TToolKind::VBit) return "The vcarve operation takes a vbit tool";
  return {};
}

std::string CheckDepths(const TToolpathSettings& s) {
  if (auto m = Positive("depth", s.depth); !m.empty()) return m;
  if (s.maxDepth)
    if (auto m = Positive("maximum depth", *s.maxDepth); !m.empty()) return m;
  if (s.stepdown)
    if (auto m = Positive("stepdown", *s.stepdown); !m.empty()) return m;
  // Stepover is a fraction: 1 is allowed, while 0 and anything above 1 are not.
  if (s.stepover && !(*s.stepover > 0 && *s.stepover <= 1)) return "The stepover must lie in (0, 1]";
  // A V-carve may ask for a depth beyond the maximum depth, because DeepestAllowed lets the
  // maximum rule there; other operations refuse it.
  if (s.op != TCamOp::VCarve && s.maxDepth && s.depth > *s.maxDepth)
    return "The depth is above the maximum depth";
  // Tab values are checked only when tabs are asked for. The tab height must stay strictly below
  // the depth, so depth 3 with tab height 3 is refused.
  if (s.tabs < 0 || s.tabs > 1000) return "The number of tabs must lie between 0 and 1000";
  if (s.tabs > 0) {
    if (auto m = Positive("tab width", s.tabWidth); !m.empty()) return m;
    if (auto m = Positive("tab height", s.tabHeight); !m.empty()) return m;
    if (s.tabHeight >= s.depth) return "The tab height must be below the depth";
  }
  return {};
}

std::string CheckMachine(const TToolpathSettings& s) {
  if (auto m = Required("feed", "--feed", s.feed); !m.empty()) return m;
  if (auto m = Required("plunge rate", "--plunge", s.plunge); !m.empty()) return m;
  if (auto m = Required("spindle speed", "--spindle", s.spindle); !m.empty()) return m;
  if (auto m = Required("safe Z", "--safe-z", s.safeZ); !m.empty()) return m;
  // `!isfinite` also covers NaN; a dwell of 0 is allowed.
  if (!std::isfinite(s.dwell) || s.dwell < 0) return "The dwell must be a number of seconds, 0 or more";
  if (s.rapid)
    if (auto m = Positive("rapid rate", *s.rapid); !m.empty()) return m;
  if (auto m = Positive("tolerance", s.tolerance); !m.empty()) return m;
  // The move limit is not optional here; it only has to be above 0.
  if (s.maxMoves <= 0) return "The move limit must be above 0";
  return {};
}

}  // namespace

double TToolpathSettings::StepoverOr() const {
  if (stepover) return *stepover;
  // Without a set stepover the default is 0.2 for V-carve and 0.4 for every other operation.
  return op == TCamOp::VCarve ? 0.2 : 0.4;
}

double TToolpathSettings::DeepestAllowed() const {
  // With no maximum the limit is infinity. Other operations are then capped at their own depth:
  // depth 2 with maximum 3 gives 2, while a V-carve with maximum 3 gives 3 whatever its depth.
  const double limit = maxDepth ? *maxDepth : std::numeric_limits<double>::infinity();
  return op == TCamOp::VCarve ? limit : std::min(limit, depth);
}

TCamResult TToolpathSettings::Check() const {
  // Machine values come first, then the tool, then the depths. This order decides which message
  // the user sees when several values are wrong.
  for (auto check : {CheckMachine, CheckTool, CheckDepths})
    if (std::string m = check(*this); !m.empty()) return TCamResult::Fail(TCamStatus::BadSettings, std::move(m));
  return {};
}

std::string_view OpName(TCamOp op) {
  switch (op) {
    case TCamOp::Engrave: return "engrave";
    case TCamOp::Profile: return "profile";
    case TCamOp::Pocket: return "pocket";
    case TCamOp::VCarve: return "vcarve";
  }
  // A value outside the listed enumerators is named "engrave".
  return "engrave";
}
bool ParseOp(std::string_view word, TCamOp& op) {
  static constexpr TCamOp kAll[] = {TCamOp::Engrave, TCamOp::Profile, TCamOp::Pocket, TCamOp::VCarve};
  return ParseWord(word, op, kAll, OpName);
}

std::string_view SideName(TProfileSide side) {
  switch (side) {
    case TProfileSide::On: return "on";
    case TProfileSide::Inside: return "inside";
    case TProfileSide::Outside: return "outside";
  }
  return "on";
}
bool ParseSide(std::string_view word, TProfileSide& side) {
  static constexpr TProfileSide kAll[] = {TProfileSide::On, TProfileSide::Inside, TProfileSide::Outside};
  return ParseWord(word, side, kAll, SideName);
}

std::string_view DirectionName(TCutDirection d) {
  switch (d) {
    case TCutDirection::Climb: return "climb";
    case TCutDirection::Conventional: return "conventional";
    case TCutDirection::Keep: return "keep";
    case TCutDirection::Reverse: return "reverse";
    case TCutDirection::Any: return "any";
  }
  return "climb";
}
bool ParseDirection(std::string_view word, TCutDirection& d) {
  static constexpr TCutDirection kAll[] = {TCutDirection::Climb, TCutDirection::Conventional, TCutDirection::Keep,
                                           TCutDirection::Reverse, TCutDirection::Any};
  return ParseWord(word, d, kAll, DirectionName);
}

std::string_view UnitsName(TOutputUnits u) {
  switch (u) {
    case TOutputUnits::Drawing: return "drawing";
    case TOutputUnits::Mm: return "mm";
    case TOutputUnits::In: return "in";
  }
  return "drawing";
}
bool ParseUnits(std::string_view word, TOutputUnits& u) {
  static constexpr TOutputUnits kAll[] = {TOutputUnits::Drawing, TOutputUnits::Mm, TOutputUnits::In};
  return ParseWord(word, u, kAll, UnitsName);
}

// Two-valued enums are named with a conditional, so every value other than LinuxCnc prints as
// "grbl"; the order and origin names below work the same way.
std::string_view DialectName(TDialect d) { return d == TDialect::LinuxCnc ? "linuxcnc" : "grbl"; }
bool ParseDialect(std::string_view word, TDialect& d) {
  static constexpr TDialect kAll[] = {TDialect::Grbl, TDialect::LinuxCnc};
  return ParseWord(word, d, kAll, DialectName);
}

std::string_view OrderName(TCutOrder o) { return o == TCutOrder::Drawing ? "drawing" : "optimize"; }
bool ParseOrder(std::string_view word, TCutOrder& o) {
  static constexpr TCutOrder kAll[] = {TCutOrder::Optimize, TCutOrder::Drawing};
  return ParseWord(word, o, kAll, OrderName);
}

std::string_view OriginName(TOrigin o) { return o == TOrigin::LowerLeft ? "lower-left" : "drawing"; }
bool ParseOrigin(std::string_view word, TOrigin& o) {
  static constexpr TOrigin kAll[] = {TOrigin::Drawing, TOrigin::LowerLeft};
  return ParseWord(word, o, kAll, OriginName);
}

namespace {

// A plain decimal number (what the verb and the script read).
bool Number(std::string_view text, double& v) {
  if (text.empty()) return false;
  // A leading '+' is stripped because from_chars takes a minus sign but not a plus. The whole text
  // must be consumed, so "3mm" and " 3" fail.
  if (text.front() == '+') text.remove_prefix(1);
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && p == text.data() + text.size();
}

std::string Text(double v) {
  char buf[32];
  // Shortest round-trip form, so 0.1 prints as "0.1" and 6.0 as "6".
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

const std::vector<std::string_view>& ToolpathOptionKeys() {
  // SetToolpathOption accepts a numeric key only when it appears in this list.
  static const std::vector<std::string_view> kKeys = {
      "op",   "tool",    "diameter", "angle", "tip",   "depth",   "max-depth", "stepdown", "stepover",
      "side", "direction", "tabs",   "tab-width", "tab-height", "feed", "plunge", "spindle", "dwell",
      "safe-z", "rapid", "units",    "dialect", "arcs", "order", "origin", "tolerance"};
  return kKeys;
}

bool SetToolpathOption(TToolpathSettings& s, std::string_view key, std::string_view value, std::string& error) {
  // For word options: on a failed parse this writes "<key> takes <list>" into `error`, and it
  // passes the parse result through either way.
  auto words = [&](bool ok, const char* list) {
    if (!ok) error = std::string(key) + " takes " + list;
    return ok;
  };
  if (key == "op") return words(ParseOp(value, s.op), "engrave, profile, pocket or vcarve");
  if (key == "tool") return words(ParseToolKind(value, s.tool.kind), "flat, ball or vbit");
  if (key == "side") return words(ParseSide(value, s.side), "inside, outside or on");
  if (key == "direction") return words(ParseDirection(value, s.direction), "climb, conventional, keep, reverse or any");
  if (key == "units") return words(ParseUnits(value, s.units), "mm or in");
  if (key == "dialect") return words(ParseDialect(value, s.dialect), "grbl or linuxcnc");
  if (key == "order") return words(ParseOrder(value, s.order), "optimize or drawing");
  if (key == "origin") return words(ParseOrigin(value, s.origin), "drawing or lower-left");
  // arcs takes exactly "on" or "off"; any other word leaves s.arcs unchanged.
  if (key == "arcs") {
    if (value != "on" && value != "off") return words(false, "on or off");
    s.arcs = value == "on";
    return true;
  }
  double v = 0;
  // Word keys have already returned above, so only numeric keys get here. An unknown key is
  // reported before any check of its value.
  const bool known = std::find(ToolpathOptionKeys().begin(), ToolpathOptionKeys().end(), key) != ToolpathOptionKeys().end();
  if (!known) {
    error = "unknown toolpath option " + std::string(key);
    return false;
  }
  // A value that is not a number changes no field.
  if (!Number(value, v)) {
    error = std::string(key) + " wants a number, not \"" + std::string(value) + "\"";
    return false;
  }
  if (key == "diameter") s.tool.diameter = v;
  else if (key == "angle") s.tool.angle = v;
  else if (key == "tip") s.tool.tip = v;
  else if (key == "depth") s.depth = v;
  else if (key == "max-depth") s.maxDepth = v;
  else if (key == "stepdown") s.stepdown = v;
  else if (key == "stepover") s.stepover = v;
  else if (key == "tab-width") s.tabWidth = v;
  else if (key == "tab-height") s.tabHeight = v;
  else if (key == "feed") s.feed = v;
  else if (key == "plunge") s.plunge = v;
  else if (key == "spindle") s.spindle = v;
  else if (key == "dwell") s.dwell = v;
  else if (key == "safe-z") s.safeZ = v;
  else if (key == "rapid") s.rapid = v;
  else if (key == "tolerance") s.tolerance = v;
  else if (key == "tabs") {
    // tabs must be a whole number from 0 to 1000, the same range CheckDepths holds; 2.5 or -1 is
    // refused before the integer cast.
    if (v != std::floor(v) || v < 0 || v > 1000) {
      error = "tabs wants a whole number from 0 to 1000";
      return false;
    }
    s.tabs = static_cast<std::int32_t>(v);
  }
  return true;
}

std::string ToolpathOptionValue(const TToolpathSettings& s, std::string_view key) {
  // Unset optional values read back as an empty string rather than as a number.
  auto opt = [](const std::optional<double>& v) { return v ? Text(*v) : std::string(); };
  if (key == "op") return std::string(OpName(s.op));
  if (key == "tool") return std::string(ToolKindName(s.tool.kind));
  if (key == "side") return std::string(SideName(s.side));
  if (key == "direction") return std::string(DirectionName(s.direction));
  if (key == "units") return std::string(UnitsName(s.units));
  if (key == "dialect") return std::string(DialectName(s.dialect));
  if (key == "order") return std::string(OrderName(s.order));
  if (key == "origin") return std::string(OriginName(s.origin));
  if (key == "arcs") return s.arcs ? "on" : "off";
  if (key == "diameter") return Text(s.tool.diameter);
  if (key == "angle") return Text(s.tool.angle);
  if (key == "tip") return Text(s.tool.tip);
  if (key == "depth") return Text(s.depth);
  if (key == "max-depth") return opt(s.maxDepth);
  if (key == "stepdown") return opt(s.stepdown);
  if (key == "stepover") return opt(s.stepover);
  // tabs is an integer, so it prints with std::to_string rather than the double formatter.
  if (key == "tabs") return std::to_string(s.tabs);
  if (key == "tab-width") return Text(s.tabWidth);
  if (key == "tab-height") return Text(s.tabHeight);
  if (key == "feed") return opt(s.feed);
  if (key == "plunge") return opt(s.plunge);
  if (key == "spindle") return opt(s.spindle);
  if (key == "dwell") return Text(s.dwell);
  if (key == "safe-z") return opt(s.safeZ);
  if (key == "rapid") return opt(s.rapid);
  if (key == "tolerance") return Text(s.tolerance);
  // An unknown key gives an empty string, the same text as an unset optional.
  return {};
}

}  // namespace qm::cam
