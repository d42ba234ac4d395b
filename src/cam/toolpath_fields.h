#pragma once
// The toolpath dialog's logic without its widgets: one field per option
// word (the `gcode` verb's options without "--", the `toolpath` script's
// keys), each a text or a choice, and the geometry chosen (the marking, or
// layers by name). The dialog shows the fields of the kept settings and
// reads them back through the same words the script and the verb read, so
// a dialog, a script and a verb with equal values give equal programs.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cam/cam_result.h"
#include "cam/settings.h"

namespace qm::cam {

struct TToolpathField {
  std::string_view key;    // the option word ("max-depth")
  std::string_view label;  // the dialog's label, with its "&"
  // The words a choice offers, in the order shown; empty for a number
  // (typed, empty meaning "unset" where the option may stay unset).
  std::span<const std::string_view> choices;
};

// Every field in the order of ToolpathOptionKeys().
std::span<const TToolpathField> ToolpathFields();

class TToolpathFieldValues {
 public:
  // The texts of `settings`' options ("" for an unset value) and its
  // geometry.
  explicit TToolpathFieldValues(const TToolpathSettings& settings);

  const std::string& Value(std::string_view key) const;
  void SetValue(std::string_view key, std::string value);

  bool Marked() const { return marked_; }
  const std::vector<std::string>& Layers() const { return layers_; }
  void SetMarked() { marked_ = true; }
  void SetLayers(std::vector<std::string> names) {
    marked_ = false;
    layers_ = std::move(names);
  }

  // The settings the fields say, checked as every front end checks them;
  // BadSettings with the message the dialog shows ("Feed: feed wants a
  // number, not \"fast\"", "Choose at least one layer", or Check()'s).
  // Fields not shown keep `base`'s values (the move limit).
  TCamResult Read(const TToolpathSettings& base, TToolpathSettings& out) const;

 private:
  std::vector<std::string> values_;  // by ToolpathFields()' order
  bool marked_ = true;
  std::vector<std::string> layers_;
};

}  // namespace qm::cam
