/*
 * Fits the marked text into the rectangle given by two picked corners, after refusing a layout
 * whose text is not a TTextLayout, a kind outside 1..9, and a flat rectangle. A successful fit
 * updates the extents, frames the marked text, marks the drawing modified, redraws it and records
 * one step.
 */
#include "app/frame_align_command.h"

#include <algorithm>
#include <cmath>

#include "app/workspace.h"
#include "drafting/marking_frame.h"
#include "model/layout.h"
#include "text/text_layout.h"
#include "text/tools/arrange.h"

namespace qm::app {

bool FitMarkedTextInFrame(TWorkspace& ws, int kind, TPointD a, TPointD b) {
  auto* text = dynamic_cast<text::TTextLayout*>(&ws.Layout().Text());
  if (!text || kind < 1 || kind > 9) return false;
  if (std::fabs(a.x - b.x) < Tol4 || std::fabs(a.y - b.y) < Tol4) return false;
  // Either diagonal works. For example, corners (5,1) and (2,4) give lo (2,1) and hi (5,4).
  const TPointD lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
  if (!text::FitInFrame(*text, static_cast<text::TFrameKind>(kind), lo, hi)) return false;
  TCadLayout& layout = ws.Layout();
  layout.UpdateExtents();
  TBox marked;
  // The marking frame moves only when the marked text's extents are reported.
  if (layout.RecalcExtentsWithText(true, marked)) ws.Frame().ShowAround(marked);
  ws.Actions().SetModified(true);
  ws.Redraw();
  ws.Actions().RecordAction("Position Text in Frame");
  ws.Host().CommandsChanged();
  return true;
}

}  // namespace qm::app
