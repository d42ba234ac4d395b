#pragma once
// What the font editor's window shows, without the window: the character
// map's cells and the chords of the glyph in a cell, the preview's lines,
// the caption, the file Save proposes, and a font chosen in the chooser
// loaded into the editor.
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/catalogue.h"
#include "fonts/font_editor.h"
#include "fonts/open_font_controller.h"

namespace qm::fonts {

// The map: 10 columns of 24-pixel cells, 6554 rows; the cell in column c
// and row r stands for the code r × 10 + c.
inline constexpr int kMapColumns = 10, kMapRows = 6554, kMapCell = 24;

// The code of a cell; −1 for a cell beyond the map or past 65535 (the last
// row's cells 65536–65539 are not codes).
std::int32_t MapCellCode(int column, int row);

// The chords of the glyph of `code` in pixels, drawn in the cell whose top
// left corner is (left, top): as tall as half the cell (aspect 1), its box
// 2 pixels in from the cell's left edge and its baseline 2 pixels above the
// cell's bottom. None when the font has no letter at the code.
std::vector<TPixelSegment> MapCellSegments(TFont& font, std::uint16_t code, double left, double top);

// The preview of a box `width` × `height` pixels: a glyph as tall as half
// the box, centred across it, its baseline at three quarters of the height
// and its cap line at one quarter.
struct TPreviewPicture {
  double baseline = 0, capLine = 0;
  std::vector<TPixelSegment> glyph;
};
TPreviewPicture PreviewPicture(TFont& font, std::uint16_t code, int width, int height);

// "Font Editor", or "Font Editor - " and the font's name.
std::string FontEditorCaption(const TFontEditor& editor);

// The file Save proposes: the font's own file, a shipped font's name under
// the fonts directory, else the name with ".vek" there.
std::string ProposedVekFile(const TFontEditor& editor, const std::string& fontsDir, const std::string& shippedDir);

// Whether an entry other than the editor's own file has that name: text
// in drawings finds that font first.
bool NameTakenByOther(const TFontList& catalogue, const std::string& name, const std::string& ownFile);

// Loads the chooser's choice: a vector font from its file, a TrueType face
// from the catalogue entry's faces with the choice's logical font.
TFontEditorStatus OpenFontChoice(TFontEditor& editor, const TFontList& catalogue, const TFontChoice& choice);

}  // namespace qm::fonts
