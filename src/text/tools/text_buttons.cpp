/*
 * Holds the single table of the text tool box's buttons, one row per TTextButton in enumerator
 * order, each with its component name, hint and caption. The order is checked at compile time, so
 * TextButton can find a row from the enumerator's value alone.
 */
#include "text/tools/text_buttons.h"

namespace qm::text {

namespace {

using B = TTextButton;
// The caption shared by the nine apply buttons, the kerning mode's included.
constexpr std::string_view kApplied = "\u2713";

constexpr std::array<TTextButtonInfo, kTextButtonCount> kButtons{{
    {B::ApplyHeight, "ApplyHeight", "Character Height", kApplied},
    {B::ApplyAspect, "ApplyAspect", "Character Width Factor", kApplied},
    {B::ApplyCharSpace, "ApplyCharSpace", "Character Spacing", kApplied},
    {B::ApplyKern, "ApplyKern", "Text Kerning Values", kApplied},
    {B::ApplySlant, "ApplySlant", "Character Slant", kApplied},
    {B::ApplyRotate, "ApplyRotate", "Character Rotation", kApplied},
    {B::ApplyWordSpace, "ApplyWordSpace", "Word Spacing", kApplied},
    {B::ApplyDirection, "ApplyDirection", "Line Direction", kApplied},
    {B::ApplyLineDist, "ApplyLineDist", "Line Spacing", kApplied},
    {B::Font, "SBFont", "Font", ""},
    {B::Fetch, "SBFetch", "Get active character's parameters", "Fetch"},
    {B::AlignLeft, "SBAlignLeft", "Align to Left", "L"},
    {B::AlignCenter, "SBAlignCenter", "Align to Center", "C"},
    {B::AlignRight, "SBAlignRight", "Align to Right", "R"},
    {B::AlignBox, "SBAlignBox", "Align to Box", "B"},
    {B::AlignTop, "SBAlignTop", "Align to Character Top", "T"},
    {B::AlignMiddle, "SBAlignMiddle", "Align to Character Middle", "M"},
    {B::AlignBottom, "SBAlignBottom", "Align to Character Bottom", "Bt"},
    {B::TextOnLine, "SBTextOnLine", "Set Text on Straight Line", "Line"},
    {B::TextOnEllipse, "SBTextOnEllipse", "Set Text on Ellipse", "Ellipse"},
    {B::TextAlongCurve, "SBTextAlongCurve", "Text Along Curve", "Curve"},
    {B::TextPositionFrame, "SBTextPositionFrame", "Position Text in Frame", "Frame"},
    {B::Rulers, "SBRulers", "Dials and Rulers Wizard...", "Rulers"},
    {B::Stack, "SBExplode", "Stack Wizard", "Stack"},
    {B::Charmap, "SBCharmap", "Extended keyboard", "Keys"},
    {B::ApplyAll, "OKBitBtn", "Apply Text Parameters", "&Apply All"},
}};

// Entry i must carry id i. A reordered row fails this check, and so does a left-out row, because
// the default entry that fills the end has id 0.
constexpr bool InOrder() {
  for (std::size_t i = 0; i < kButtons.size(); ++i)
    if (static_cast<std::size_t>(kButtons[i].id) != i) return false;
  return true;
}
static_assert(InOrder(), "the text tool box's buttons follow TTextButton");

}  // namespace

const std::array<TTextButtonInfo, kTextButtonCount>& TextButtons() { return kButtons; }

// Indexes directly: the assertion above guarantees that row b describes button b.
const TTextButtonInfo& TextButton(TTextButton b) { return kButtons[static_cast<std::size_t>(b)]; }

}  // namespace qm::text
