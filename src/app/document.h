#pragma once
// The drawing as the main window holds it: the layout with its mark and edit
// groups, read and written through the drawing file, and the snapshots of
// the undo list. Plain C++, so the file commands, the undo list and the
// headless programs share it with the window.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/file_commands.h"
#include "exchange/formats/converter.h"
#include "model/chains.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/undo.h"
#include "persist/drawing_file.h"
#include "text/dxf_text.h"
#include "text/text_layout.h"
#include "persist/picture.h"

namespace qm::app {

class TDrawingDocument : public TDocument, public TSnapshotStore {
 public:
  // `host` (the main window, or none) is told about layer tabs, changes and
  // redraws; it must outlive the document or be replaced first.
  explicit TDrawingDocument(TLayoutHost* host = nullptr);
  ~TDrawingDocument() override;

  TCadLayout& Layout() { return *layout_; }
  const TCadLayout& Layout() const { return *layout_; }
  TMarkGroup& MarkGroup() { return markGroup_; }
  TEditGroup& EditGroup() { return editGroup_; }
  // The chains of the marking, built on demand and dissolved after use.
  TCadChainGroup& ChainGroup() { return *chains_; }
  void SetHost(TLayoutHost* host);

  // The view's buffer, for the preview of a saved drawing. Without it (or
  // with a view of no size) a save answers kSaveNoView.
  void SetPreviewSource(std::function<TPreviewSource()> source) { preview_ = std::move(source); }
  // A background picture was read: the view takes it (answer false to drop it).
  void SetPictureSink(std::function<bool(TDecodedPicture&&, const std::string& path)> sink) {
    pictureSink_ = std::move(sink);
  }
  void SetPictureDecoder(TPictureDecoder* decoder) { decoder_ = decoder; }
  // The colour of the first layer of a new drawing.
  void SetNewLayerColor(std::function<std::int16_t()> color) { newLayerColor_ = std::move(color); }
  // Told after the drawing was replaced (New, a load, an undo step).
  void SetReplacedHandler(std::function<void()> handler) { onReplaced_ = std::move(handler); }
  // The mail box, where the converter exchanges "mail.cnv" with the drawing.
  void SetMailDir(std::string mailDir) { mailDir_ = std::move(mailDir); }
  // The chain tolerance and unit factor of the drawing (the owner's, which
  // must outlive the document): the layout, its chains and the imports
  // read them. The defaults until given.
  void SetSettings(const ModelSettings* settings);
  const ModelSettings& Settings() const { return layout_->Settings(); }
  // The engines foreign files go through, and the converter among them
  // whose report says why a call failed (none: no foreign file is read or
  // written). Both must outlive the document.
  void SetEngines(const exchange::EngineRegistry* engines, const exchange::formats::TConverter* converter) {
    engines_ = engines;
    converter_ = converter;
  }
  // Whether the text tool box is shown (stored in the file, nothing more).
  void SetTextToolBoxShown(std::function<bool()> shown) { textToolBoxShown_ = std::move(shown); }

  // ---- TDocument -----------------------------------------------------------------
  bool IsEmpty() const override;
  bool MarkingShown() const override;
  void New() override;
  int Load(const std::string& path, TFileKind kind) override;
  int Save(const std::string& path, TFileKind kind) override;

  // ---- TSnapshotStore --------------------------------------------------------
  bool SaveSnapshot(const std::string& path) override;
  bool LoadSnapshot(const std::string& path) override;

  // What the last load said: its message and where a file broke, or after a
  // success how many entities were left out (droppedEntities).
  const TLoadReport& LastLoadReport() const { return lastLoad_; }
  int LastSaveError() const { return lastSaveError_; }
  // Why the last save or snapshot failed when the file system was not to
  // blame (a member the drawing file cannot store); "" otherwise.
  const std::string& LastSaveMessage() const { return lastSaveMessage_; }
  // The drawing as the file writer sees it.
  TDrawingToSave ToSave() const;
  // What the converter said about the last foreign load or export.
  const exchange::formats::TConvertReport& LastConvertReport() const { return lastConvert_; }
  // One line per kind the last import skipped ("TEXT: 2"), "" when none.
  std::string ImportNotes() const override;

  // ---- text --------------------------------------------------------------------------
  // The drawing's text (installed in the layout).
  text::TTextLayout& Text() { return *text_; }
  const text::TTextLayout& Text() const { return *text_; }
  // Where characters find their fonts (the shipped vector fonts until
  // replaced).
  void SetFontSource(std::unique_ptr<text::TFontSource> fonts);
  text::TFontSource& Fonts() { return *fonts_; }
  // After a load: per font that is not installed, how many characters are
  // shown from their stored outlines; and what else the text reader mended.
  const text::TTextLoadReport& LastTextReport() const { return lastText_; }
  // What the last import of a foreign file made of its texts.
  const text::TDxfTextReport& LastDxfTextReport() const { return lastDxfText_; }
  // Whether the text tool box is open: keys reach the text only then.
  bool TextOpen() const { return textOpen_; }
  void SetTextOpen(bool open) { textOpen_ = open; }

 private:
  // Replaces the drawing by what was read; every list that refers to the old
  // entities lets go as they are freed.
  void Adopt(TLoadedDrawing&& d);
  // A foreign file through the converter into a drawing built aside, which
  // replaces this one only when the whole import worked.
  int ImportForeign(const std::string& path);
  // The marked entities through "mail.cnv" and the converter to `path`.
  int ExportForeign(const std::string& path);
  // One call of the converter's ordinal; its report is kept.
  std::int32_t CallConverter(int ordinal, const exchange::ConvertArgs& args);
  // Save, flushed to disk or not.
  int Write(const std::string& path, TFileKind kind, platform::Flush flush);

  std::unique_ptr<TCadLayout> layout_;
  TMarkGroup markGroup_;
  TEditGroup editGroup_;
  std::unique_ptr<TCadChainGroup> chains_ = std::make_unique<TCadChainGroup>();
  std::string mailDir_;
  const exchange::EngineRegistry* engines_ = nullptr;
  const exchange::formats::TConverter* converter_ = nullptr;
  exchange::formats::TConvertReport lastConvert_;
  std::unique_ptr<text::TFontSource> fonts_;
  text::TTextLayout* text_ = nullptr;  // owned by the layout
  text::TTextLoadReport lastText_;
  text::TDxfTextReport lastDxfText_;
  bool textOpen_ = false;
  TLoadReport lastLoad_;
  int lastSaveError_ = 0;
  std::string lastSaveMessage_;
  std::function<TPreviewSource()> preview_;
  std::function<bool(TDecodedPicture&&, const std::string&)> pictureSink_;
  TPictureDecoder* decoder_ = nullptr;
  std::function<std::int16_t()> newLayerColor_;
  std::function<void()> onReplaced_;
  std::function<bool()> textToolBoxShown_;
};

}  // namespace qm::app
