#include "cam/settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::cam {

namespace {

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
  if (!std::isfinite(v)) return "The " + std::string(name) + " must be a finite number";
  if (!(v > 0)) return "The " + std::string(name) + " must be above 0";
  return {};
}

std::string Required(std::string_view name, std::string_view option, const std::optional<double>& v) {
  if (!v) return "The " + std::string(name) + " has no default: give " + std::string(option);
  return Positive(name, *v);
}

std::string CheckTool(const TToolpathSettings& s) {
  const TTool& t = s.tool;
  if (!std::isfinite(t.diameter) || !std::isfinite(t.angle) || !std::isfinite(t.tip))
    return "The tool's values must be finite numbers";
  if (t.kind != TToolKind::VBit) {
    if (!(t.diameter > 0)) return "The tool's diameter must be above 0";
  } else {
    if (!(t.angle > 1 && t.angle < 179)) return "The V-bit's angle must lie between 1 and 179 degrees";
    if (t.tip < 0) return "The V-bit's tip width must not be negative";
    if (t.diameter < 0) return "The tool's diameter must not be negative";
    if (t.diameter > 0 && t.tip >= t.diameter) return "The V-bit's tip must be narrower than its diameter";
  }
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
  if (s.stepover && !(*s.stepover > 0 && *s.stepover <= 1)) return "The stepover must lie in (0, 1]";
  if (s.op != TCamOp::VCarve && s.maxDepth && s.depth > *s.maxDepth)
    return "The depth is above the maximum depth";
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
  if (!std::isfinite(s.dwell) || s.dwell < 0) return "The dwell must be a number of seconds, 0 or more";
  if (s.rapid)
    if (auto m = Positive("rapid rate", *s.rapid); !m.empty()) return m;
  if (auto m = Positive("tolerance", s.tolerance); !m.empty()) return m;
  if (s.maxMoves <= 0) return "The move limit must be above 0";
  return {};
}

}  // namespace

double TToolpathSettings::StepoverOr() const {
  if (stepover) return *stepover;
  return op == TCamOp::VCarve ? 0.2 : 0.4;
}

double TToolpathSettings::DeepestAllowed() const {
  const double limit = maxDepth ? *maxDepth : std::numeric_limits<double>::infinity();
  return op == TCamOp::VCarve ? limit : std::min(limit, depth);
}

TCamResult TToolpathSettings::Check() const {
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

}  // namespace qm::cam
