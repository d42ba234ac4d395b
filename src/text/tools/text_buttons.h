#pragma once
// The buttons of the text tool box, declared once: the form builds them
// from this table and the program's command table (app/commands.h) makes
// each one a row with its enabling rule. Component names, hints and
// captions are those of the language file and must not change.
#include <array>
#include <cstdint>
#include <string_view>

namespace qm::text {

enum class TTextButton : std::uint8_t {
  // Each field's apply button, and the kerning mode's.
  ApplyHeight, ApplyAspect, ApplyCharSpace, ApplyKern, ApplySlant, ApplyRotate, ApplyWordSpace, ApplyDirection,
  ApplyLineDist,
  Font, Fetch,
  // The alignments, then the arrangements.
  AlignLeft, AlignCenter, AlignRight, AlignBox, AlignTop, AlignMiddle, AlignBottom,
  TextOnLine, TextOnEllipse, TextAlongCurve, TextPositionFrame,
  // The wizards, the extended keyboard and Apply All.
  Rulers, Stack, Charmap, ApplyAll,
  Count
};
inline constexpr std::size_t kTextButtonCount = static_cast<std::size_t>(TTextButton::Count);

struct TTextButtonInfo {
  TTextButton id;
  std::string_view name;     // the component name ("SBAlignLeft")
  std::string_view hint;     // the hint exactly as shown (a field's apply button: the field's)
  std::string_view caption;  // the text on the button; "" shows the hint
};
const std::array<TTextButtonInfo, kTextButtonCount>& TextButtons();
const TTextButtonInfo& TextButton(TTextButton b);

}  // namespace qm::text
