/*
 * Runs the two Find checks over the workspace layout, shows their results in the view, and writes
 * the statistics and check results as JSON. The constructor registers a buffer pass that draws the
 * overlap parts and the gap crosses while either list holds something, and the destructor removes
 * that pass again, because the pass keeps a pointer to this command. Process empties all three
 * lists, records which checks ran, and fills the lists from the layout, then tells the host and
 * redisplays. The JSON writers put null for a check that did not run, so an empty result stays
 * distinct from no result.
 */
#include "app/find_command.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "app/json.h"
#include "app/workspace.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/group.h"
#include "model/line.h"
#include "text/text_counts.h"
#include "view/open_canvas.h"

namespace qm::app {

namespace {

constexpr platform::Rgb kGapColour{255, 0, 0};
constexpr platform::Rgb kOverlapColour{255, 127, 0};
// Half the size of a gap cross in pixels: each diagonal spans 2 × 4 = 8 pixels across and 8 down.
constexpr int kGapMarkerPixels = 4;

// Each node becomes {"text": ..., "children": [...]}, written by recursing into each child. The
// two End calls close the children array and then the node object.
void WriteNode(TJsonWriter& j, const gen::TFindNode& node) {
  j.BeginObject().Key("text").String(node.text).Key("children").BeginArray();
  for (const gen::TFindNode& child : node.children) WriteNode(j, child);
  j.End().End();
}

// Writes six members into an object the caller has already opened and will close.
void WriteCounts(TJsonWriter& j, const gen::TFindCounts& c) {
  j.Key("arcs").Integer(c.arcs).Key("lines").Integer(c.lines).Key("circles").Integer(c.circles);
  j.Key("paragraphs").Integer(c.paragraphs).Key("baselines").Integer(c.baselines);
  j.Key("characters").Integer(c.characters);
}

// A point becomes the two-element array [x, y].
void WritePoint(TJsonWriter& j, TPointD p) { j.BeginArray().Number(p.x).Number(p.y).End(); }

// Into the buffer, after the drawing: a refresh stays a copy of the buffer
// however many there are.
void DrawChecks(view::TOpenCanvas& v, const TFindCommand& find) {
  // The buffer's pen is changed in place and restored from `saved` at the end, so later buffer
  // passes keep their own pen.
  Pen& pen = v.PenOf(Surface::Buffer);
  const Pen saved = pen;
  pen = Pen{kOverlapColour, 3, PenStyle::Solid, PenMode::Copy};
  for (int i = 0; i < find.Overlaps().Count(); ++i) {
    const TCadObj* part = find.Overlaps().Part(i);
    if (!part) continue;
    const view::TPixelPoint a = v.WorldToPixel(part->P1()), b = v.WorldToPixel(part->P2());
    // Only lines and arcs get a segment, and an arc is drawn as the straight chord from P1 to P2.
    // Circles are not drawn by this pass.
    if (TagCast<TCadLine>(part) || TagCast<TCadArc>(part)) v.DrawPixelLine(Surface::Buffer, a.x, a.y, b.x, b.y);
  }
  pen = Pen{kGapColour, 1, PenStyle::Solid, PenMode::Copy};
  for (int i = 0; i < find.Gaps().Count(); ++i) {
    const TMarker* m = find.Gaps().At(i);
    const view::TPixelPoint c = v.WorldToPixel(m->SinglePoint());
    const int r = kGapMarkerPixels;
    // The two diagonals of an X centred on the marker. For centre (100, 50) they run from (96, 46)
    // to (104, 54) and from (96, 54) to (104, 46).
    v.DrawPixelLine(Surface::Buffer, c.x - r, c.y - r, c.x + r, c.y + r);
    v.DrawPixelLine(Surface::Buffer, c.x - r, c.y + r, c.x + r, c.y - r);
  }
  pen = saved;
}

}  // namespace

TFindCommand::TFindCommand(TWorkspace& ws) : ws_(ws) {
  ws_.View().SetBufferPass(view::BufferPass::FindChecks, [this](TCanvas&) {
    // The pass draws nothing when both lists are empty, so a view with no check results is left as
    // it was.
    if (!overlaps_.Empty() || !gaps_.Empty()) DrawChecks(ws_.View(), *this);
  });
}

TFindCommand::~TFindCommand() { ws_.View().SetBufferPass(view::BufferPass::FindChecks, {}); }

gen::TFindStatistics TFindCommand::Statistics() const { return LayoutFindStatistics(ws_.Layout()); }

// Every call starts from empty lists. Results from an earlier run never mix with the new ones,
// even when a check is now switched off.
void TFindCommand::Process(const TFindChecks& checks) {
  checks_ = checks;
  ws_.Host().Busy(true);
  overlaps_.Clear();
  covered_.clear();
  gaps_.Clear();
  // These flags are set from the checks alone. A check that ran and found nothing is written as an
  // empty object, not as null.
  overlapsRan_ = checks.overlaps;
  gapsRan_ = checks.openEnds;
  if (checks.overlaps) {
    ws_.Layout().FindOverlaps(overlaps_, ws_.Document().MarkGroup());
    // Read from the mark group after FindOverlaps has run with it. The ids therefore do not depend
    // on how many parts the limited overlap list kept.
    covered_ = MarkedIds(ws_.Document().MarkGroup());
  }
  if (checks.openEnds) ws_.Layout().FindOpenEnds(gaps_);
  ws_.Host().Busy(false);
  // The command state is announced only after Busy(false). Redisplay then rebuilds the buffer, so
  // the pass draws the new lists.
  ws_.Host().CommandsChanged();
  ws_.View().Redisplay();
}

// Does not redisplay and keeps checks_. The caller uses the returned flag to decide whether the
// view must be rebuilt.
bool TFindCommand::Clear() {
  const bool had = !overlaps_.Empty() || !gaps_.Empty();
  overlaps_.Clear();
  covered_.clear();
  gaps_.Clear();
  overlapsRan_ = gapsRan_ = false;
  return had;
}

void WriteFindStatisticsMembers(TJsonWriter& j, const gen::TFindStatistics& stats) {
  j.Key("layers").BeginArray();
  for (const gen::TFindLayer& layer : stats.layers) {
    j.BeginObject().Key("index").Integer(layer.index).Key("name").String(layer.name);
    j.Key("visible").Bool(layer.visible);
    WriteCounts(j, layer.counts);
    j.End();
  }
  // Closes the layers array. The total's layer count is the number of layer entries written above.
  j.End().Key("total").BeginObject().Key("layers").Integer(static_cast<std::int64_t>(stats.layers.size()));
  WriteCounts(j, stats.total);
  j.End().Key("tree").BeginArray();
  for (const gen::TFindNode& node : gen::BuildFindTree(stats, gen::TFindWords{})) WriteNode(j, node);
  j.End();
}

void WriteFindChecksMembers(TJsonWriter& j, const TFindCommand& find) {
  // A check that did not run is passed as a null list, which the writer turns into null.
  WriteFindChecksMembers(j, find.OverlapsRan() ? &find.Overlaps() : nullptr, find.Covered(),
                         find.GapsRan() ? &find.Gaps() : nullptr);
}

gen::TFindStatistics LayoutFindStatistics(const TCadLayout& layout) {
  return gen::CountFindStatistics(layout, text::CountTextByLayer(layout.Text(), layout.LayerCount()));
}

// Duplicates are not removed. Sorting makes the order independent of how the mark group is
// traversed.
std::vector<std::int64_t> MarkedIds(const TMarkGroup& marks) {
  std::vector<std::int64_t> ids;
  marks.ForEachMember([&](const TCadObj& m) { ids.push_back(m.Id()); });
  std::sort(ids.begin(), ids.end());
  return ids;
}

// "partCount" is the list's own count. Null parts are skipped in "parts", so that array can be
// shorter than partCount.
void WriteFindChecksMembers(TJsonWriter& j, const TOverlapList* overlaps, const std::vector<std::int64_t>& covered,
                            const TMarkerList* gaps) {
  j.Key("overlaps");
  if (!overlaps) {
    j.Null();
  } else {
    const TOverlapList& list = *overlaps;
    j.BeginObject().Key("partCount").Integer(list.Count()).Key("capped").Bool(list.Capped());
    j.Key("parts").BeginArray();
    for (int i = 0; i < list.Count(); ++i) {
      const TCadObj* part = list.Part(i);
      if (!part) continue;
      j.BeginObject();
      if (const auto* c = TagCast<TCadCirc>(part)) {
        j.Key("kind").String("circle").Key("center");
        WritePoint(j, c->Center());
        j.Key("radius").Number(c->Radius());
      } else {
        const auto* a = TagCast<TCadArc>(part);
        j.Key("kind").String(a ? "arc" : "line").Key("p1");
        WritePoint(j, part->P1());
        j.Key("p2");
        WritePoint(j, part->P2());
        if (a) j.Key("bulge").Number(a->Bulge());
      }
      j.Key("covers");
      // The entity that part i covers, by id, or null when the list names none for it.
      if (const TCadObj* cov = list.Covered(i)) {
        j.Integer(cov->Id());
      } else {
        j.Null();
      }
      j.End();
    }
    j.End().Key("covered").BeginArray();
    for (std::int64_t id : covered) j.Integer(id);
    j.End().End();
  }
  j.Key("openEnds");
  if (!gaps) {
    j.Null();
    return;
  }
  // Each open end is written as the [x, y] of its marker, one array per end.
  const TMarkerList& ends = *gaps;
  j.BeginObject().Key("count").Integer(ends.Count()).Key("points").BeginArray();
  for (int i = 0; i < ends.Count(); ++i) {
    const TMarker* m = ends.At(i);
    j.BeginArray().Single(m->x).Single(m->y).End();
  }
  j.End().End();
}

}  // namespace qm::app
