#pragma once
// The pictograms of the drafting tool box's buttons, drawn by the program
// (there are no bitmap files): a line for the line tools, an arc for the
// arc tools, and so on, and the six glyphs of the mark button.
#include <QPixmap>
#include <string_view>

#include "drafting/draft_toolbox.h"
// The window hooks hand entities around by unique_ptr; the entity class
// must be complete wherever the hooks are.
#include "model/object.h"

namespace qm {

// The pictogram of a button, size × size pixels, transparent background.
// The mark button's pictogram is its glyph for the initial marking mode;
// the form uses MarkGlyphPixmap for it.
QPixmap DraftButtonPixmap(TDraftButton b, int size);

// The mark button's glyph by resource name ("MARKCHAINALL", ...): the
// window over two shapes shows the mode (all in / part in / chained), a
// stack of sheets in the lower-right corner the layer choice (one sheet:
// the active layer only). An unknown name gives the chained, all-layers
// glyph.
QPixmap MarkGlyphPixmap(std::string_view glyph, int size);

}  // namespace qm
