/*
 * Holds a drawing (its layout with mark, edit and chain groups, and its text) and reads and writes
 * it. Native files and snapshots go through the drawing file reader and writer, background
 * pictures go to a sink, and foreign files go through the converter engine, which trades a mail
 * box file with the drawing. Every load and import ends in Adopt. Adopt empties each group that
 * refers to the old entities, then swaps in the new layers and tells the replaced handler. Save
 * and snapshots share Write, which hands exports to ExportForeign. The last load, save and
 * conversion reports are kept for callers to query.
 */
#include "app/document.h"

#include <filesystem>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "exchange/engines.h"
#include "exchange/formats/converter.h"
#include "exchange/formats/format_routes.h"
#include "exchange/mailbox_exchange.h"
#include "fonts/vek_file.h"
#include "persist/file_formats.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "text/font_dir_source.h"

namespace qm::app {

namespace {

namespace fmt = exchange::formats;

// The route is empty (ordinal 0) when the extension is unknown or the format is not read.
// ImportForeign takes ordinal 0 to mean no converter.
fmt::TConverterRoute ImportRoute(std::string_view path) {
  const TFileFormat* format = FileFormatOf(path);
  return format && format->Reads() ? fmt::ImportRouteOf(format->kind) : fmt::TConverterRoute{};
}

fmt::TConverterRoute ExportRoute(std::string_view path) {
  const TFileFormat* format = FileFormatOf(path);
  return format && format->Writes() ? fmt::ExportRouteOf(format->kind) : fmt::TConverterRoute{};
}

// Why the converter failed, in its own words when it left them.
std::string ConverterReason(std::int32_t result, const fmt::TConvertReport& report) {
  // CallConverter answers kEngineNotAvailable when no engine registry was set.
  if (result == exchange::kEngineNotAvailable) return "the format converter is not installed";
  if (!report.message.empty()) return report.message;
  // For example, result -4 with no message gives "the converter failed (status -4)".
  return "the converter failed (status " + std::to_string(result) + ")";
}

}  // namespace

// The text layout keeps a raw pointer to fonts_ and is owned by the layout. text_ is only a
// non-owning handle to it.
TDrawingDocument::TDrawingDocument(TLayoutHost* host)
    : layout_(std::make_unique<TCadLayout>(host)),
      fonts_(std::make_unique<text::TDirFontSource>(std::vector<std::string>{fonts::ShippedFontsDir()})) {
  auto text = std::make_unique<text::TTextLayout>(fonts_.get());
  text_ = text.get();
  layout_->SetText(std::move(text));
}

void TDrawingDocument::SetFontSource(std::unique_ptr<text::TFontSource> fonts) {
  if (!fonts) return;
  // The text is pointed at the new source before the move releases the old one, so it never holds
  // a freed source. A null source is ignored, so fonts_ is never empty.
  text_->SetFonts(fonts.get());
  fonts_ = std::move(fonts);
}

TDrawingDocument::~TDrawingDocument() {
  // Chains refer to the entities: they let go first.
  chains_->ClearChains();
  markGroup_.ClearMarked();
  editGroup_.ClearEdited();
  // Reset by hand because members are destroyed in reverse order of declaration. Otherwise fonts_,
  // declared later, would go before the text layout that points at it.
  layout_.reset();
}

void TDrawingDocument::SetHost(TLayoutHost* host) { layout_->SetHost(host); }

// The layout and the chain group read the same settings, so they agree on chain tolerance.
void TDrawingDocument::SetSettings(const ModelSettings* settings) {
  layout_->SetSettings(settings);
  chains_->SetSettings(settings);
}

std::int32_t TDrawingDocument::CallConverter(int ordinal, const exchange::ConvertArgs& args) {
  const std::int32_t r =
      engines_ ? engines_->Call(exchange::kVekConv, ordinal, args) : exchange::kEngineNotAvailable;
  // The report is taken even after a failure, so ConverterReason can quote its message. With no
  // converter the report is reset to empty.
  lastConvert_ = converter_ ? converter_->LastReport() : fmt::TConvertReport{};
  return r;
}

bool TDrawingDocument::IsEmpty() const {
  TBox text;
  // The document counts as empty only with no entities and no text extents.
  return layout_->EntityCount() == 0 && !layout_->Text().Extents(false, text);
}

bool TDrawingDocument::MarkingShown() const { return markGroup_.MemberCount() > 0; }

void TDrawingDocument::New() {
  // Same order as Adopt: the groups let go of entities before the layout frees them.
  chains_->ClearChains();
  markGroup_.ClearMarked();
  editGroup_.ClearEdited();
  layout_->Clear();
  lastText_ = {};
  // Ids restart, so a new drawing numbers its entities from the start again.
  TCadObj::ResetIdCounter();
  // One unnamed layer, coloured by the callback, or 1 without one.
  layout_->AddLayer("", newLayerColor_ ? newLayerColor_() : 1);
  layout_->UpdateExtents();
  if (onReplaced_) onReplaced_();
}

void TDrawingDocument::Adopt(TLoadedDrawing&& d) {
  chains_->ClearChains();
  markGroup_.ClearMarked();
  editGroup_.ClearEdited();
  layout_->Clear();
  // The active layer is worked out from `d` before its layers are moved out.
  const int active = EffectiveActiveLayer(d);
  for (auto& layer : d.layers) layout_->AdoptLayer(std::move(layer));
  layout_->SetActiveLayer(active);
  // Characters read keep what they stored while their font is missing.
  lastText_ = text_->LoadRecords(d.text, layout_->LayerCount());
  text_->Stack.Load(std::move(d.stack));
  // A negative active layer is clamped to 0 for the text.
  text_->ActiveLayer = static_cast<std::int16_t>(std::max(0, active));
  // A version-4 text file's characters are made anew on its "Text" layer.
  if (!d.textV4.empty()) text_->LoadTextV4(d.textV4, 0);
  // A loaded drawing (and a restored step) starts unmarked.
  layout_->Unmark();
  layout_->UpdateExtents();
  if (onReplaced_) onReplaced_();
}

int TDrawingDocument::Load(const std::string& path, TFileKind kind) {
  // The report is reset so that a picture load leaves no message from an earlier load.
  lastLoad_ = {};
  switch (kind) {
    case TFileKind::Picture: {
      TDecodedPicture pic;
      int r = LoadPicture(path, decoder_, pic);
      if (r != kPictureOk) return r;
      // A picture never touches the drawing. With no sink, or a sink that refuses it, the answer
      // is kPictureDamaged.
      if (!pictureSink_ || !pictureSink_(std::move(pic), path)) return kPictureDamaged;
      return kLoadOk;
    }
    case TFileKind::Converter:
      return ImportForeign(path);
    case TFileKind::Export:
      lastLoad_.result = kLoadNotAvailable;
      lastLoad_.message = "an export is not read";
      return kLoadNotAvailable;
    // Native, Snapshot and Unknown kinds fall through to the drawing reader. Only Snapshot sets
    // the reader's snapshot flag.
    default: break;
  }
  TLoadedDrawing d;
  lastLoad_ = LoadDrawingFile(path, kind == TFileKind::Snapshot, d);
  // lastLoad_ also tells, after a success, how many entities were left out.
  if (lastLoad_.result != kLoadOk) return lastLoad_.result;
  // The drawing is replaced only after a successful read. A failed read leaves the current drawing
  // as it was.
  Adopt(std::move(d));
  return kLoadOk;
}

TDrawingToSave TDrawingDocument::ToSave() const {
  TDrawingToSave s;
  TBox box;
  // Extents are set only when RecalcExtents finds some.
  if (layout_->RecalcExtents(false, box)) s.extents = box;
  s.activeLayer = layout_->ActiveLayer();
  s.hasCurrentLayer = layout_->CurrentLayer() != nullptr;
  s.textToolBoxShown = textToolBoxShown_ && textToolBoxShown_();
  for (int i = 0; i < layout_->LayerCount(); ++i) s.layers.push_back(layout_->LayerAt(i));
  // This points into the document's text stack, so the result must be used before the document
  // changes.
  s.stack = &text_->Stack.Records();
  // The text writes itself while the file image is made.
  s.textSource = text_;
  return s;
}

int TDrawingDocument::Save(const std::string& path, TFileKind kind) {
  return Write(path, kind, platform::Flush::ToDisk);
}

int TDrawingDocument::Write(const std::string& path, TFileKind kind, platform::Flush flush) {
  // Cleared first, so neither an export nor a save reports an error left by an earlier call.
  lastSaveError_ = 0;
  lastSaveMessage_.clear();
  if (kind == TFileKind::Export) return ExportForeign(path);
  TPreviewSource preview = preview_ ? preview_() : TPreviewSource{};
  TSaveReport rep = SaveDrawingFile(path, ToSave(), preview, flush);
  lastSaveError_ = rep.error;
  lastSaveMessage_ = std::move(rep.message);
  return rep.result;
}

std::string TDrawingDocument::ImportNotes() const {
  std::string notes;
  // For example, skipped {"TEXT",2},{"HATCH",1} gives "TEXT: 2\nHATCH: 1\n".
  for (const auto& [kind, count] : lastConvert_.skipped) notes += kind + ": " + std::to_string(count) + "\n";
  return notes;
}

int TDrawingDocument::ImportForeign(const std::string& path) {
  lastConvert_ = {};
  const fmt::TConverterRoute route = ImportRoute(path);
  // Records the code and message in lastLoad_, then returns the code.
  const auto fail = [&](int code, std::string message) {
    lastLoad_.result = code;
    lastLoad_.message = std::move(message);
    return code;
  };
  if (route.ordinal == 0) return fail(kLoadNotAvailable, "no converter reads this kind of file");
  const std::string mail = exchange::MailBoxFile(mailDir_, fmt::kMailCnv);
  std::error_code ec;
  // A stale mail file is removed first, so an old one cannot be read as this import's output.
  // Removal errors are ignored through `ec`.
  std::filesystem::remove(mail, ec);
  // Only the DXF import gets the chain tolerance; every other route passes 0.
  const exchange::ConvertArgs args{path, route.ordinal == fmt::kDxfImport ? Settings().chainTolerance : 0};
  const std::int32_t r = CallConverter(route.ordinal, args);
  if (!exchange::EngineSucceeded(exchange::kVekConv, r)) {
    std::filesystem::remove(mail, ec);
    return fail(route.failure, ConverterReason(r, lastConvert_));
  }
  TCommonReadResult read = LoadCommonFile(mail, true);
  // The mail file is removed right after reading; what was read stays in `read`.
  std::filesystem::remove(mail, ec);
  // The texts come beside the geometry; a file of texts only has none.
  std::vector<fmt::TForeignText> texts = std::move(lastConvert_.texts);
  // The texts are moved out and the vector emptied, so the kept report no longer holds them.
  lastConvert_.texts.clear();
  // Geometry counts only when the read succeeded and found at least one group.
  const bool geometry = read.result == 0 && read.galaxy && read.galaxy->GroupTotal() > 0;
  if (!geometry && texts.empty())
    return fail(route.failure, read.message.empty() ? "the converter wrote nothing to import" : read.message);

  // The import goes into a drawing of its own with one empty layer named
  // and coloured after the first group, so a single group keeps its name.
  TCadLayout aside(nullptr);
  // The aside layout has no host, so building it tells no window anything.
  aside.SetSettings(&Settings());
  exchange::TImportReport imported;
  if (geometry) {
    const TCommonGroup& first = *read.galaxy->Groups().front();
    aside.AddLayer(first.Name, first.Colour);
    TMarkGroup marked;
    imported = exchange::ImportGalaxy(aside, *read.galaxy, marked);
    // The marking from the import is not kept; Adopt starts the drawing unmarked anyway.
    marked.ClearMarked();
    if (!imported.imported)
      return fail(route.failure, imported.message.empty() ? "nothing in the file became a drawing entity" : imported.message);
  } else {
    // With texts only, the layer takes the first text's layer name, converted from UTF-8 to code
    // page 1252 and cut to kCommonNameBytes bytes, with colour 1.
    std::string name = platform::Utf8ToCp1252(texts.front().layer);
    if (name.size() > kCommonNameBytes) name.resize(kCommonNameBytes);
    aside.AddLayer(name, 1);
  }
  TLoadedDrawing d;
  // The active layer is read before TakeLayers empties the aside layout.
  d.activeLayer = aside.ActiveLayer();
  d.layers = aside.TakeLayers();
  // The current drawing is replaced only here, after every failure return above.
  Adopt(std::move(d));
  lastDxfText_ = {};
  if (!texts.empty()) {
    lastDxfText_ = text::ImportDxfText(*text_, texts, 0);
    // A missing text font drops the texts and adds a warning, but the import still succeeds.
    if (lastDxfText_.noFont)
      lastConvert_.warnings.push_back("the text font is not installed: the texts were left out");
    // The extents are recomputed because the imported texts can widen the drawing.
    layout_->UpdateExtents();
  }
  lastLoad_.result = kLoadOk;
  lastLoad_.droppedEntities = imported.droppedEntities;
  return kLoadOk;
}

int TDrawingDocument::ExportForeign(const std::string& path) {
  lastConvert_ = {};
  const fmt::TConverterRoute route = ExportRoute(path);
  const auto fail = [&](int code, std::string message) {
    // An export failure is recorded only in lastSaveMessage_, never in lastLoad_.
    lastSaveMessage_ = std::move(message);
    return code;
  };
  if (route.ordinal == 0) return fail(kLoadNotAvailable, "no converter writes this kind of file");
  if (markGroup_.MemberCount() == 0) return fail(route.failure, "nothing is marked");
  const std::string mail = exchange::MailBoxFile(mailDir_, fmt::kMailCnv);
  std::error_code ec;
  std::filesystem::remove(mail, ec);
  // The marked entities are written to the mail file, which the converter then reads to write
  // `path`.
  const exchange::TExportReport written =
      exchange::ExportMarked(*layout_, markGroup_, *chains_, mail, false, Settings().chainTolerance);
  if (written.result != 0) {
    std::filesystem::remove(mail, ec);
    // The exporter's result becomes LastSaveError.
    lastSaveError_ = written.result;
    return fail(route.failure, written.message);
  }
  const std::int32_t r = CallConverter(route.ordinal, exchange::ConvertArgs{path, 0});
  // The mail file is removed whether or not the converter succeeded.
  std::filesystem::remove(mail, ec);
  if (!exchange::EngineSucceeded(exchange::kVekConv, r)) return fail(route.failure, ConverterReason(r, lastConvert_));
  return kSaveOk;
}

// A snapshot serves to step back and to recover from a crash of the
// program, not to survive a power loss: it is not flushed to disk.
bool TDrawingDocument::SaveSnapshot(const std::string& path) {
  // A snapshot only counts as written when Write answers kSaveOk.
  return Write(path, TFileKind::Snapshot, platform::Flush::No) == kSaveOk;
}

bool TDrawingDocument::LoadSnapshot(const std::string& path) { return Load(path, TFileKind::Snapshot) == kLoadOk; }

}  // namespace qm::app
