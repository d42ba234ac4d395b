#include "app/document.h"

#include "fonts/vek_file.h"
#include "text/font_dir_source.h"

namespace qm::app {

TDrawingDocument::TDrawingDocument(TLayoutHost* host)
    : layout_(std::make_unique<TCadLayout>(host)),
      fonts_(std::make_unique<text::TDirFontSource>(std::vector<std::string>{fonts::ShippedFontsDir()})) {
  auto text = std::make_unique<text::TTextLayout>(fonts_.get());
  text_ = text.get();
  layout_->SetText(std::move(text));
}

void TDrawingDocument::SetFontSource(std::unique_ptr<text::TFontSource> fonts) {
  if (!fonts) return;
  text_->SetFonts(fonts.get());
  fonts_ = std::move(fonts);
}

TDrawingDocument::~TDrawingDocument() {
  // Chains refer to the entities: they let go first.
  chains_->ClearChains();
  markGroup_.ClearMarked();
  editGroup_.ClearEdited();
  layout_.reset();
}

void TDrawingDocument::SetHost(TLayoutHost* host) { layout_->SetHost(host); }

bool TDrawingDocument::IsEmpty() const {
  TBox text;
  return layout_->EntityCount() == 0 && !layout_->Text().Extents(false, text);
}

bool TDrawingDocument::MarkingShown() const { return markGroup_.MemberCount() > 0; }

void TDrawingDocument::New() {
  chains_->ClearChains();
  markGroup_.ClearMarked();
  editGroup_.ClearEdited();
  layout_->Clear();
  stackBlock_.clear();
  lastText_ = {};
  TCadObj::ResetIdCounter();
  layout_->AddLayer("", newLayerColor_ ? newLayerColor_() : 1);
  layout_->UpdateExtents();
  if (onReplaced_) onReplaced_();
}

void TDrawingDocument::Adopt(TLoadedDrawing&& d) {
  chains_->ClearChains();
  markGroup_.ClearMarked();
  editGroup_.ClearEdited();
  layout_->Clear();
  const int active = EffectiveActiveLayer(d);
  for (auto& layer : d.layers) layout_->AdoptLayer(std::move(layer));
  layout_->SetActiveLayer(active);
  stackBlock_ = std::move(d.stackBlock);
  // Characters read keep what they stored while their font is missing.
  lastText_ = text_->LoadRecords(d.text, layout_->LayerCount());
  text_->ActiveLayer = static_cast<std::int16_t>(std::max(0, active));
  // A version-4 text file's characters are made anew on its "Text" layer.
  if (!d.textV4.empty()) text_->LoadTextV4(d.textV4, 0);
  // A loaded drawing (and a restored step) starts unmarked.
  layout_->Unmark();
  layout_->UpdateExtents();
  if (onReplaced_) onReplaced_();
}

int TDrawingDocument::Load(const std::string& path, TFileKind kind) {
  lastLoad_ = {};
  switch (kind) {
    case TFileKind::Picture: {
      TDecodedPicture pic;
      int r = LoadPicture(path, decoder_, pic);
      if (r != kPictureOk) return r;
      if (!pictureSink_ || !pictureSink_(std::move(pic), path)) return kPictureDamaged;
      return kLoadOk;
    }
    case TFileKind::Converter:
    case TFileKind::Export:
      lastLoad_.result = kLoadNotAvailable;
      lastLoad_.message = "importing this kind of file is not available yet";
      return kLoadNotAvailable;
    default: break;
  }
  TLoadedDrawing d;
  lastLoad_ = LoadDrawingFile(path, kind == TFileKind::Snapshot, d);
  // lastLoad_ also tells, after a success, how many entities were left out.
  if (lastLoad_.result != kLoadOk) return lastLoad_.result;
  Adopt(std::move(d));
  return kLoadOk;
}

TDrawingToSave TDrawingDocument::ToSave() const {
  TDrawingToSave s;
  TBox box;
  if (layout_->RecalcExtents(false, box)) s.extents = box;
  s.activeLayer = layout_->ActiveLayer();
  s.hasCurrentLayer = layout_->CurrentLayer() != nullptr;
  s.textToolBoxShown = textToolBoxShown_ && textToolBoxShown_();
  for (int i = 0; i < layout_->LayerCount(); ++i) s.layers.push_back(layout_->LayerAt(i));
  s.stackBlock = stackBlock_;
  textRecords_ = text_->ToRecords();
  if (!textRecords_.empty()) s.text = &textRecords_;
  return s;
}

int TDrawingDocument::Save(const std::string& path, TFileKind kind) {
  return Write(path, kind, platform::Flush::ToDisk);
}

int TDrawingDocument::Write(const std::string& path, TFileKind kind, platform::Flush flush) {
  lastSaveError_ = 0;
  lastSaveMessage_.clear();
  if (kind == TFileKind::Export) return kLoadNotAvailable;
  TPreviewSource preview = preview_ ? preview_() : TPreviewSource{};
  TSaveReport rep = SaveDrawingFile(path, ToSave(), preview, flush);
  lastSaveError_ = rep.error;
  lastSaveMessage_ = std::move(rep.message);
  return rep.result;
}

// A snapshot serves to step back and to recover from a crash of the
// program, not to survive a power loss: it is not flushed to disk.
bool TDrawingDocument::SaveSnapshot(const std::string& path) {
  return Write(path, TFileKind::Snapshot, platform::Flush::No) == kSaveOk;
}

bool TDrawingDocument::LoadSnapshot(const std::string& path) { return Load(path, TFileKind::Snapshot) == kLoadOk; }

}  // namespace qm::app
