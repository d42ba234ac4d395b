/*
 * Describes the dialog's toolpath fields and holds their text. kFields gives each option word its
 * label and, for choice fields, its allowed words. TToolpathFieldValues keeps one string per field
 * at the same index as kFields. The constructor fills those strings from settings through
 * ToolpathOptionValue, and Read turns them back into settings through SetToolpathOption and then
 * Check.
 */
#include "cam/toolpath_fields.h"

#include <algorithm>
#include <array>

namespace qm::cam {

namespace {

// Words offered by the choice fields; a field with {} instead is free text.
constexpr std::string_view kOps[] = {"engrave", "profile", "pocket", "vcarve"};
constexpr std::string_view kTools[] = {"flat", "ball", "vbit"};
constexpr std::string_view kSides[] = {"on", "inside", "outside"};
constexpr std::string_view kDirections[] = {"climb", "conventional", "keep", "reverse", "any"};
constexpr std::string_view kUnits[] = {"drawing", "mm", "in"};
constexpr std::string_view kDialects[] = {"grbl", "linuxcnc"};
constexpr std::string_view kOnOff[] = {"on", "off"};
constexpr std::string_view kOrders[] = {"optimize", "drawing"};
constexpr std::string_view kOrigins[] = {"drawing", "lower-left"};

// The position of each entry is also its index in values_, so reordering changes both together.
constexpr TToolpathField kFields[] = {
    {"op", "&Operation", kOps},
    {"tool", "&Tool", kTools},
    {"diameter", "&Diameter", {}},
    {"angle", "&Angle", {}},
    {"tip", "T&ip", {}},
    {"depth", "D&epth", {}},
    {"max-depth", "&Max depth", {}},
    {"stepdown", "Step&down", {}},
    {"stepover", "Step&over", {}},
    {"side", "&Side", kSides},
    {"direction", "Di&rection", kDirections},
    {"tabs", "Ta&bs", {}},
    {"tab-width", "Tab &width", {}},
    {"tab-height", "Tab &height", {}},
    {"feed", "&Feed", {}},
    {"plunge", "&Plunge", {}},
    {"spindle", "Spi&ndle", {}},
    {"dwell", "D&well", {}},
    {"safe-z", "Safe &Z", {}},
    {"rapid", "Rap&id", {}},
    {"units", "&Units", kUnits},
    {"dialect", "Dia&lect", kDialects},
    {"arcs", "Ar&cs", kOnOff},
    {"order", "Or&der", kOrders},
    {"origin", "Ori&gin", kOrigins},
    {"tolerance", "Tolera&nce", {}},
};

// The options that may stay unset: an empty field leaves them so.
constexpr std::string_view kMayBeUnset[] = {"max-depth", "stepdown", "stepover", "feed",
                                            "plunge",    "spindle",  "safe-z",   "rapid"};

// A linear search that returns std::size(kFields) for an unknown key; callers treat that as not
// found.
std::size_t IndexOf(std::string_view key) {
  for (std::size_t i = 0; i < std::size(kFields); ++i)
    if (kFields[i].key == key) return i;
  return std::size(kFields);
}

// Removes every '&' for messages: "T&ip" becomes "Tip".
std::string Plain(std::string_view label) {
  std::string s(label);
  s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
  return s;
}

}  // namespace

std::span<const TToolpathField> ToolpathFields() { return kFields; }

// Marked and layers have no field, so they are kept aside. Each field's text comes from
// ToolpathOptionValue, "" for unset values.
TToolpathFieldValues::TToolpathFieldValues(const TToolpathSettings& settings)
    : marked_(settings.marked), layers_(settings.layers) {
  values_.reserve(std::size(kFields));
  for (const TToolpathField& f : kFields) values_.push_back(ToolpathOptionValue(settings, f.key));
}

const std::string& TToolpathFieldValues::Value(std::string_view key) const {
  // An unknown key gets a reference to this static empty string, so the returned reference stays
  // valid.
  static const std::string kNone;
  const std::size_t i = IndexOf(key);
  return i < values_.size() ? values_[i] : kNone;
}

void TToolpathFieldValues::SetValue(std::string_view key, std::string value) {
  const std::size_t i = IndexOf(key);
  // An unknown key is ignored.
  if (i < values_.size()) values_[i] = std::move(value);
}

// Builds from a default record, not from base; only maxMoves carries over. out is written only
// when every step succeeds.
TCamResult TToolpathFieldValues::Read(const TToolpathSettings& base, TToolpathSettings& out) const {
  TToolpathSettings s;
  s.maxMoves = base.maxMoves;
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    const TToolpathField& f = kFields[i];
    const std::string& text = values_[i];
    // An empty field leaves an optional key unset; any other fails with its label, e.g. "Depth: a
    // value is needed".
    if (text.empty()) {
      if (std::find(std::begin(kMayBeUnset), std::end(kMayBeUnset), f.key) != std::end(kMayBeUnset)) continue;
      return TCamResult::Fail(TCamStatus::BadSettings, Plain(f.label) + ": a value is needed");
    }
    // The first bad value stops the read, with its label before the parser's message.
    if (std::string error; !SetToolpathOption(s, f.key, text, error))
      return TCamResult::Fail(TCamStatus::BadSettings, Plain(f.label) + ": " + error);
  }
  s.marked = marked_;
  // Marked geometry comes with an empty layer list, so the kept layers are dropped.
  s.layers = marked_ ? std::vector<std::string>{} : layers_;
  // Layer mode with no layer is refused before Check.
  if (!marked_ && layers_.empty()) return TCamResult::Fail(TCamStatus::BadSettings, "Choose at least one layer");
  // Range checks run last, on the whole record.
  if (TCamResult r = s.Check(); !r.ok()) return r;
  out = std::move(s);
  return {};
}

}  // namespace qm::cam
