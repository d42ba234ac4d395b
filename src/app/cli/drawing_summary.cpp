/*
 * Shared steps of the headless verbs. ReadVerbConfiguration reads the configuration and copies out
 * the ModelSettings a verb hands to its layout and text. LoadForVerb fills a TLoadedDrawing and
 * reports any failure or losses on err. CountOpenEnds and VisibleExtents measure a layout.
 */
#include "app/cli/drawing_summary.h"

#include "app/cli/options.h"
#include "model/layout.h"

namespace qm::cli {

TVerbConfiguration ReadVerbConfiguration(const Options& opts) {
  TVerbConfiguration c;
  c.config = std::make_unique<app::Configuration>(opts.Value("config-dir"));
  c.config->Initialise();
  // The tolerance and unit factor are copied only after the user defaults are loaded, so they
  // carry the user's values.
  c.config->LoadUserDefaults(nullptr);
  c.model.chainTolerance = c.Record().ChainTolerance;
  c.model.unitFactor = c.Record().UnitFactor;
  return c;
}

bool LoadForVerb(const std::string& verb, const std::string& path, TLoadedDrawing& d, std::ostream& err) {
  TLoadReport rep = LoadDrawingFile(path, false, d);
  if (rep.result != kLoadOk) {
    err << "quillmar-cli " << verb << ": " << path << ": " << rep.message << " (result " << rep.result;
    // The stream error and its byte offset are added only when the load reports one.
    if (rep.error != StreamError::None) err << ", " << StreamErrorText(rep.error) << " at byte " << rep.offset;
    err << ")\n";
    return false;
  }
  // Left-out entities are only warned about; the load still answers true.
  if (d.droppedEntities > 0)
    err << "quillmar-cli " << verb << ": " << path << ": " << d.droppedEntities
        << " entities with impossible coordinates were left out\n";
  return true;
}

std::size_t CountOpenEnds(TCadLayout& layout) {
  TMarkerList ends;
  layout.FindOpenEnds(ends);
  return static_cast<std::size_t>(ends.Count());
}

// Layers are merged by taking the minimum and maximum of each extent. A layer whose RecalcExtents
// answers false adds nothing, and when none answers true the box stays EmptyBox and the result is
// false.
bool VisibleExtents(const TCadLayout& layout, TBox& box) {
  box = EmptyBox;
  bool any = false;
  for (int i = 0; i < layout.LayerCount(); ++i) {
    TCadGroup* layer = layout.LayerAt(i);
    TBox b;
    if (layer->RecalcExtents(false, &b)) {
      box.Min.x = std::min(box.Min.x, b.Min.x);
      box.Min.y = std::min(box.Min.y, b.Min.y);
      box.Max.x = std::max(box.Max.x, b.Max.x);
      box.Max.y = std::max(box.Max.y, b.Max.y);
      any = true;
    }
  }
  return any;
}

}  // namespace qm::cli
