/*
 * Collects the geometry a toolpath is made from and hands it to the cam functions. ToolpathGalaxy
 * either takes the document's marking as it stands or marks the unmarked entities and characters
 * of the named layers through TLayerMarking. That object's destructor restores the user's marking
 * when the function returns. MakeToolpathProgram checks the settings before building the galaxy,
 * and ToolpathPlacement builds the same galaxy without a program. SaveToolpathProgram writes the
 * program's text and fills in its summary.
 */
#include "app/toolpath_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/workspace.h"
#include "common/common_objects.h"
#include "exchange/mailbox_exchange.h"
#include "model/group.h"
#include "model/layout.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "text/text_layout.h"

namespace qm::app {

namespace {

// Marks what is not marked yet on the layers, and unmarks it again when it
// goes, so that the user's marking stays as it was.
class TLayerMarking {
 public:
  TLayerMarking(TDrawingDocument& doc, const std::vector<int>& layers) {
    TCadLayout& layout = doc.Layout();
    for (int l : layers) {
      // Only entities found unmarked are recorded, so the destructor unmarks exactly what the
      // constructor marked.
      for (TCadObj* e : layout.LayerAt(l)->Members()) {
        if (e->IsMarked()) continue;
        e->Mark();
        marked_.push_back(e);
      }
    }
    for (auto& para : doc.Text().Paragraphs)
      for (auto& line : para->Lines)
        for (auto& c : line->Chars) {
          // Characters are chosen by layer index; those already marked are left alone.
          if (c->IsMarked() || std::find(layers.begin(), layers.end(), c->Layer()) == layers.end()) continue;
          c->Mark();
          chars_.push_back(c.get());
        }
    // Only newly marked entities go into the group here; characters stay out of it.
    for (TCadObj* e : marked_) group_.AddMarked(e);
  }
  ~TLayerMarking() {
    for (TCadObj* e : marked_) e->Unmark();
    for (TCadObj* c : chars_) c->Unmark();
    group_.ClearMarked();
  }
  TMarkGroup& Group() { return group_; }

 private:
  std::vector<TCadObj*> marked_;
  std::vector<TCadObj*> chars_;
  TMarkGroup group_;
};

}  // namespace

cam::TCamResult ToolpathGalaxy(TWorkspace& ws, const cam::TToolpathSettings& s,
                               std::unique_ptr<TCommonGalaxy>& out) {
  TDrawingDocument& doc = ws.Document();
  TCadLayout& layout = doc.Layout();
  exchange::TMarkedGalaxySettings g;
  g.chainTolerance = doc.Settings().chainTolerance;
  g.tagCharacters = true;
  if (s.marked) {
    out = exchange::MarkedGalaxy(layout, doc.MarkGroup(), doc.ChainGroup(), g).galaxy;
    return {};
  }
  std::vector<int> layers;
  for (const std::string& name : s.layers) {
    int found = -1;
    for (int i = 0; i < layout.LayerCount(); ++i)
      if (platform::AnyTextToUtf8(layout.LayerAt(i)->Name()) == name) found = i;
    // One unknown name fails the whole call before anything is marked.
    if (found < 0) return cam::TCamResult::Fail(cam::TCamStatus::BadSettings, "No layer named \"" + name + "\"");
    layers.push_back(found);
  }
  // The layers' entities, and the marking the user made besides.
  TLayerMarking marking(doc, layers);
  TMarkGroup& group = marking.Group();
  // Every marked entity on the chosen layers goes into the group, including those the user had
  // marked; the marking is restored when `marking` leaves scope after the galaxy is built.
  for (int l : layers)
    for (TCadObj* e : layout.LayerAt(l)->Members())
      if (e->IsMarked()) group.AddMarked(e);
  out = exchange::MarkedGalaxyOfLayers(layout, group, doc.ChainGroup(), layers, g).galaxy;
  return {};
}

cam::TCamResult MakeToolpathProgram(TWorkspace& ws, const cam::TToolpathSettings& s, cam::TProgram& out) {
  if (cam::TCamResult r = s.Check(); !r.ok()) return r;
  std::unique_ptr<TCommonGalaxy> galaxy;
  if (cam::TCamResult r = ToolpathGalaxy(ws, s, galaxy); !r.ok()) return r;
  return cam::MakeProgram(*galaxy, ws.Document().Settings().unitFactor, s, out);
}

cam::TCamResult ToolpathPlacement(TWorkspace& ws, const cam::TToolpathSettings& s, cam::TPlacement& at) {
  std::unique_ptr<TCommonGalaxy> galaxy;
  if (cam::TCamResult r = ToolpathGalaxy(ws, s, galaxy); !r.ok()) return r;
  return cam::PlaceGalaxy(*galaxy, ws.Document().Settings().unitFactor, s, at);
}

cam::TCamResult SaveToolpathProgram(cam::TProgram& program, const std::string& path) {
  // A write error leaves the summary untouched and reports the system's reason for the error
  // number.
  if (const int e = platform::WriteFileAtomically(path, program.text); e != 0)
    return cam::TCamResult::Fail(cam::TCamStatus::WriteFailed, "Cannot write " + path + ": " + std::strerror(e));
  program.summary.output = path;
  program.summary.bytes = static_cast<std::int64_t>(program.text.size());
  return {};
}

}  // namespace qm::app
