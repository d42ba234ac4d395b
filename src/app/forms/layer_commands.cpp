// The layer commands of the Layers menu and the tab strip's pop-up menu,
// and the tab strip following the layout.
#include "app/forms/layer_tabs.h"
#include "app/forms/main_window.h"
#include "app/forms/window_text.h"

namespace qm::app {

using window_detail::Q;

void TCADChild::EmptyLayerCommand() {
  const int index = Layout().ActiveLayer();
  if (index < 0) return;
  if (prompts_->Ask(CaptionText(18, "Quillmar"), Message(104, "Delete everything on the active layer?"), false) !=
      TAnswer::Yes)
    return;
  Layout().EmptyLayer(index);
  MarkingFrameOff();
  RecordAction(ActionName(Command(TCommandId::EmptyLayer)));
  RedrawAll();
}

void TCADChild::RemoveLayerCommand() {
  const int index = Layout().ActiveLayer();
  TCadGroup* layer = Layout().CurrentLayer();
  if (index < 0 || !layer || Layout().LayerCount() <= 1) return;
  // Text on the layer counts as much as its members; the text of a layer
  // cannot be asked for yet, so only members are known here.
  if (RemoveLayerAsks(layer->MemberCount() > 0, false) &&
      prompts_->Ask(CaptionText(18, "Quillmar"), Message(104, "Delete everything on the active layer?"), false) !=
          TAnswer::Yes)
    return;
  Layout().EmptyLayer(index);
  // Marks on the removed layer went with it; the frame follows what is left.
  if (!Document().MarkingShown()) MarkingFrameOff();
  RecordAction(ActionName(Command(TCommandId::LayerRemove)));
  RedrawAll();
}

void TCADChild::LayerVisibleCommand() {
  TCadGroup* layer = Layout().CurrentLayer();
  if (!layer) return;
  if (layer->IsVisible()) layer->Hide();
  else layer->Show();
  Layout().UpdateExtents();
  RecordAction(ActionName(Command(TCommandId::LayerVisible)));
  LayerVisibleChecked();
  RedrawAll();
}

void TCADChild::LayerNameCommand() { tabs_->StartNameEditor(Layout().ActiveLayer()); }

void TCADChild::LayerNameEntered(int index, const QString& name) {
  TCadGroup* layer = Layout().LayerAt(index);
  if (!layer) return;
  layer->SetName(name.toStdString());
  tabs_->setTabText(index, Q(layer->Name()));
  Actions().SetModified(true);
  RecordAction(ActionName(Command(TCommandId::LayerSetName)));
  tabs_->update();
}

void TCADChild::TabChanged(int index) {
  if (syncingTabs_ || index < 0) return;
  if (!ActiveLayerOnly()) {
    ResetActivity(false);
    SetActiveLayer(index);
    return;
  }
  ResetActivity(true);
  if (Document().MarkingShown()) ws_->RunCommand(TCommandId::UnmarkAll);
  Layout().ShowAll(false);
  SetActiveLayer(index);
  if (TCadGroup* layer = Layout().CurrentLayer()) layer->Show();
  Layout().UpdateExtents();
  RedrawAll();
}

void TCADChild::SelectTab(int index) {
  if (index < 0 || index >= Layout().LayerCount()) return;
  SetActiveLayer(index);
}

void TCADChild::RebuildTabs() {
  syncingTabs_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
  for (int i = 0; i < Layout().LayerCount(); ++i) tabs_->addTab(Q(Layout().LayerAt(i)->Name()));
  tabs_->setCurrentIndex(Layout().ActiveLayer());
  syncingTabs_ = false;
  tabs_->update();
}

// The tab strip shows the active layer (without taking it for a user's
// tab change).
void TCADChild::SyncTab(int index) {
  if (tabs_->currentIndex() == index) return;
  syncingTabs_ = true;
  tabs_->setCurrentIndex(index);
  syncingTabs_ = false;
}

void TCADChild::LayerVisibleChecked() {
  TCadGroup* layer = ws_ ? Layout().CurrentLayer() : nullptr;
  QAction* a = Action(TCommandId::LayerVisible);
  if (a) a->setChecked(layer && layer->IsVisible());
}

void TCADChild::MarkingFrameOff() { markingFrameTimer_.stop(); }

}  // namespace qm::app
