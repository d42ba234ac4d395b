/*
 * Maps paths to file kinds, using snapshot names and the format table, and runs New, Open, Save
 * and Save As against a TDocument. It keeps the current file name, the recent list and the action
 * log's modified state in step. Opening runs CloseQuery, then OpenAfterQuery, LoadFile and the
 * document's Load. Saving runs Save or SaveAs, then AskAndSave, then SaveNative or an export.
 * Failures reach the user through TFileMessages, with the message number taken from
 * FileErrorMessage.
 */
#include "model/undo.h"
#include "app/file_commands.h"

#include <array>

#include "persist/file_formats.h"
#include "platform/paths.h"

namespace qm::app {

namespace {

// The name holds a wildcard, so IsSavableName rejects it and Save asks for a name.
constexpr std::string_view kUnnamed = "?.qmd";

}  // namespace

bool IsSnapshotName(std::string_view path, std::string_view mailDir) { return IsSnapshotPath(path, mailDir); }

TFileKind LoadKindOf(std::string_view path, std::string_view mailDir) {
  // Snapshot names are checked before the extension, so a snapshot stays a Snapshot whatever its
  // extension.
  if (IsSnapshotName(path, mailDir)) return TFileKind::Snapshot;
  const TFileFormat* format = FileFormatOf(path);
  // For an Unknown kind, LoadFile still hands the file to the document's Load.
  if (!format || !format->Reads()) return TFileKind::Unknown;
  switch (format->family) {
    case TFormatFamily::Drawing: return TFileKind::Native;
    case TFormatFamily::Foreign: return TFileKind::Converter;
    case TFormatFamily::Picture: return TFileKind::Picture;
  }
  return TFileKind::Unknown;
}

TFileKind SaveKindOf(std::string_view path, std::string_view mailDir) {
  if (IsSnapshotName(path, mailDir)) return TFileKind::Snapshot;
  const TFileFormat* format = FileFormatOf(path);
  // Anything that is not a writable foreign format is saved as a native drawing, unknown
  // extensions included.
  if (format && format->Writes() && format->family == TFormatFamily::Foreign) return TFileKind::Export;
  return TFileKind::Native;
}

std::string WithDrawingExtension(std::string_view path) {
  std::string result(path);
  // For example, "plan" becomes "plan.qmd" and "plan.v2" stays as it is.
  if (platform::FileNameOf(path).find('.') == std::string::npos) result += ".qmd";
  return result;
}

bool HasWildcard(std::string_view path) { return path.find_first_of("*?") != std::string_view::npos; }

bool IsSavableName(std::string_view name) { return !name.empty() && !HasWildcard(name); }

int FileErrorMessage(int code, TFileKind kind) {
  if (kind == TFileKind::Picture) {
    // For pictures: 1 or -1 give 109, -2 gives 114, -3 to -10 give 115, and anything else gives 0.
    if (code == 1 || code == -1) return 109;
    if (code == -2) return 114;
    if (code >= -10 && code <= -3) return 115;
    return 0;
  }
  // For other kinds, codes 1 to 5 map to 109 to 113 (3 gives 111); anything else gives 0.
  if (code >= 1 && code <= 5) return 108 + code;
  return 0;
}

std::string WindowCaption(std::string_view currentFileName) {
  // Any '*' in the name gives the bare program name as the caption.
  if (currentFileName.find('*') != std::string_view::npos) return "Quillmar";
  return "Quillmar-[" + std::string(currentFileName) + "]";
}

TFileCommands::TFileCommands(TDocument& document, TActionLog& actions, TRecentFiles& recent,
                             TFileMessages& messages, TFileDialogs& dialogs)
    : document_(document), actions_(actions), recent_(recent), messages_(messages), dialogs_(dialogs) {}

bool TFileCommands::CloseQuery() {
  // Nothing needs asking when there is no change, saved or pending, or when the drawing is empty.
  if ((!actions_.Modified() && !actions_.ChangePending()) || document_.IsEmpty()) return true;
  switch (messages_.AskSaveChanges()) {
    case TAnswer::Yes:
      // The user repeats the command once the drawing is saved.
      SaveAs();
      // The answer is false even after a successful save, so the command does not go on.
      return false;
    case TAnswer::No:
      // No clears the modified flag so the replacement can go ahead; the open commands put it back
      // when nothing is replaced.
      actions_.SetModified(false);
      return true;
    case TAnswer::Cancel:
      break;
  }
  return false;
}

TFileOutcome TFileCommands::NewDrawing() {
  if (!CloseQuery()) return {TFileResult::Cancelled};
  document_.New();
  currentFileName_ = kUnnamed;
  newDrawing_ = true;
  actions_.StartedNewDrawing();
  return {TFileResult::Done, TFileKind::Native};
}

void TFileCommands::RecoveredDrawing() {
  currentFileName_ = kUnnamed;
  actions_.RecoveredDrawing();
}

TFileOutcome TFileCommands::OpenDrawing() {
  // The modified state is taken before CloseQuery can clear it.
  bool modifiedBefore = actions_.Modified();
  if (!CloseQuery()) return {TFileResult::Cancelled};
  std::optional<std::string> chosen = dialogs_.ChooseOpenFile();
  if (!chosen) {
    // "No" in the close query gave up the changes only for a drawing that
    // is then replaced.
    actions_.SetModified(modifiedBefore);
    return {TFileResult::Cancelled};
  }
  return OpenAfterQuery(*chosen, modifiedBefore);
}

TFileOutcome TFileCommands::OpenRecent(int k) {
  std::string name = recent_.Name(k);  // a copy: loading reorders the list
  // An empty slot gives the default outcome without asking anything.
  if (name.empty()) return {};
  bool modifiedBefore = actions_.Modified();
  if (!CloseQuery()) return {TFileResult::Cancelled};
  return OpenAfterQuery(name, modifiedBefore);
}

TFileOutcome TFileCommands::OpenCommandLine(std::string_view argument, std::string_view workingDir) {
  if (argument.empty() || HasWildcard(argument)) return {};
  std::string path = workingDir.empty() ? std::string(argument) : platform::ResolveAgainst(workingDir, argument);
  // Existence is checked with ".qmd" added when the name has no extension, the same as LoadFile
  // will use.
  if (!platform::FileExists(WithDrawingExtension(path))) return {};
  bool modifiedBefore = actions_.Modified();
  if (!CloseQuery()) return {TFileResult::Cancelled};
  return OpenAfterQuery(path, modifiedBefore);
}

TFileOutcome TFileCommands::OpenAfterQuery(std::string_view path, bool modifiedBefore) {
  TFileOutcome out = LoadFile(path);
  // A picture load does not replace the drawing, so the earlier modified state comes back.
  bool replaced = out.result == TFileResult::Done && out.kind != TFileKind::Picture;
  if (!replaced) actions_.SetModified(modifiedBefore);
  return out;
}

TFileOutcome TFileCommands::LoadFile(std::string_view path) {
  std::string name = WithDrawingExtension(path);
  TFileOutcome out;
  out.kind = LoadKindOf(name, mailDir_);
  if (HasWildcard(name) || !platform::FileExists(name)) {
    // A wildcard or a missing file gives code 1 without calling Load.
    out.code = 1;
  } else {
    out.code = document_.Load(name, out.kind);
  }
  if (out.code != 0) {
    messages_.ShowFileError(out.code, FileErrorMessage(out.code, out.kind), false);
    out.result = TFileResult::Failed;
    return out;
  }
  // A drawing saved under another extension ("plan.v2") was read by the
  // drawing reader, recognised by its header.
  if (out.kind == TFileKind::Unknown) out.kind = TFileKind::Native;
  switch (out.kind) {
    case TFileKind::Native:
      // The drawing is the file now: its name, no undo history before it.
      currentFileName_ = name;
      newDrawing_ = false;
      recent_.Add(name);
      actions_.LoadedNativeDrawing();
      break;
    case TFileKind::Converter: {
      // An import is not a drawing file: Save must ask for a name, so the
      // source file is never overwritten by an export.
      currentFileName_ = kUnnamed;
      newDrawing_ = false;
      recent_.Add(name);
      actions_.RecordAction("Open");
      const std::string notes = document_.ImportNotes();
      if (!notes.empty()) messages_.ShowImportNotes(notes);
      break;
    }
    case TFileKind::Snapshot:
      // A snapshot load keeps the current name and records an "Open" undo step.
      actions_.RecordAction("Open");
      break;
    default:  // a background picture is not part of the drawing
      break;
  }
  out.result = TFileResult::Done;
  return out;
}

TFileOutcome TFileCommands::Save() {
  // An unnamed or wildcard name asks for a name instead of overwriting.
  if (!IsSavableName(currentFileName_)) return AskAndSave();
  return SaveNative(currentFileName_);
}

TFileOutcome TFileCommands::SaveAs() {
  // An empty drawing gives the default outcome, with no dialog.
  if (document_.IsEmpty()) return {};
  return AskAndSave();
}

TFileOutcome TFileCommands::AskAndSave() {
  std::optional<std::string> chosen = dialogs_.ChooseSaveFile(!document_.MarkingShown());
  if (!chosen) return {TFileResult::Cancelled};
  std::string name = WithDrawingExtension(*chosen);
  // Anything that is not an export, snapshot names included, goes through SaveNative.
  if (SaveKindOf(name, mailDir_) != TFileKind::Export) return SaveNative(name);
  // An export leaves the drawing's name and state alone.
  TFileOutcome out{TFileResult::Done, TFileKind::Export};
  out.code = document_.Save(name, TFileKind::Export);
  if (out.code != 0) {
    messages_.ShowFileError(out.code, FileErrorMessage(out.code, out.kind), true);
    out.result = TFileResult::Failed;
  }
  return out;
}

TFileOutcome TFileCommands::SaveNative(const std::string& path) {
  // The file will hold the pending change, so it gets its undo step now and
  // nothing is left pending once the drawing is saved.
  actions_.RecordPending("Save");
  document_.PrepareSave();
  // The kind is taken from the path. A snapshot path is saved as a snapshot and leaves the
  // drawing's name alone.
  TFileOutcome out{TFileResult::Done, IsSnapshotName(path, mailDir_) ? TFileKind::Snapshot : TFileKind::Native};
  out.code = document_.Save(path, out.kind);
  if (out.code != 0) {
    messages_.ShowFileError(out.code, FileErrorMessage(out.code, out.kind), true);
    out.result = TFileResult::Failed;
    return out;
  }
  // Only a native save takes the new name, clears the modified flag and joins the recent list.
  if (out.kind == TFileKind::Native) {
    currentFileName_ = path;
    newDrawing_ = false;
    actions_.SetModified(false);
    recent_.Add(path);
  }
  return out;
}

}  // namespace qm::app
