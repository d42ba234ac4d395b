// quillmar-cli find: the "Find" window's statistics of a drawing, and its
// checks (overlapping entities, open ends) when asked.
#include "app/cli/drawing_summary.h"
#include "app/cli/text_summary.h"
#include "app/cli/verbs.h"
#include "app/find_command.h"
#include "app/json.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/markers.h"
#include "text/text_counts.h"
#include "text/text_layout.h"

namespace qm::cli {

int RunFind(const Options& opts, std::ostream& out, std::ostream& err) {
  if (opts.positional.size() != 1) {
    err << "quillmar-cli find: expected one drawing file\n";
    return kExitUsage;
  }
  const TVerbConfiguration config = ReadVerbConfiguration(opts);
  TLoadedDrawing d;
  if (!LoadForVerb("find", opts.positional[0], d, err)) return kExitFailure;
  // This must run while d still owns its layers. The loop below moves them into layout and leaves
  // d without them.
  const TVerbText text = LoadVerbText("find", opts.positional[0], opts, config.Record(), config.model, d, err);
  TCadLayout layout;
  layout.SetSettings(&config.model);
  for (auto& layer : d.layers) layout.AdoptLayer(std::move(layer));
  const gen::TFindStatistics stats =
      gen::CountFindStatistics(layout, text::CountTextByLayer(*text.text, layout.LayerCount()));

  TOverlapList overlaps;
  TMarkGroup marked;
  TMarkerList ends;
  const bool wantOverlaps = opts.Has("overlaps"), wantEnds = opts.Has("open-ends");
  // Each check runs only when asked. FindOverlaps marks the entities it covers in marked, whose
  // count and ids are reported.
  if (wantOverlaps) layout.FindOverlaps(overlaps, marked);
  if (wantEnds) layout.FindOpenEnds(ends);

  if (opts.Has("json")) {
    app::TJsonWriter j(out);
    j.BeginObject();
    app::WriteFindStatisticsMembers(j, stats);
    // A check that was not asked for is passed as null.
    app::WriteFindChecksMembers(j, wantOverlaps ? &overlaps : nullptr, app::MarkedIds(marked), wantEnds ? &ends : nullptr);
    j.End();
    out << "\n";
    // The marks are cleared on both exits.
    marked.ClearMarked();
    return kExitOk;
  }
  out << gen::FindTreeText(gen::BuildFindTree(stats, gen::TFindWords{}));
  if (wantOverlaps) {
    out << overlaps.Count() << " overlapping parts";
    // Capped means the overlap list stopped at its limit, so the printed count is where it was
    // cut.
    if (overlaps.Capped()) out << " (the list was cut there)";
    out << ", " << marked.MemberCount() << " entities covered\n";
  }
  if (wantEnds) {
    out << ends.Count() << " open ends\n";
    for (int i = 0; i < ends.Count(); ++i) {
      const TMarker* m = ends.At(i);
      out << "  (" << app::JsonNumber(m->x) << ", " << app::JsonNumber(m->y) << ")\n";
    }
  }
  marked.ClearMarked();
  return kExitOk;
}

}  // namespace qm::cli
