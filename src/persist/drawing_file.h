#pragma once
// The drawing file (".qmd") and its older sibling, the version-4 ".cad"
// drawing; the same format serves the undo snapshots.
//
// Reading never touches the drawing in memory: a file is parsed into a fresh
// TLoadedDrawing, and the caller swaps that in only when the whole file was
// read. Writing builds the whole file in memory and replaces the target
// atomically, so a failed save leaves the existing file as it was. Entities
// are read and written through a table of class tags; a member whose class
// has no row there makes the save fail rather than vanish from the file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geom/geometry.h"
#include "model/group.h"
#include "model/stream.h"
#include "persist/file_formats.h"
#include "persist/stack_block.h"
#include "persist/text_records.h"
#include "platform/atomic_file.h"

namespace qm {

// LoadDrawing results. 0 and the positive codes are those the main window
// shows as messages; the negative ones show nothing (−1, −2) or their own
// text (−3, −4).
enum LoadResult : int {
  kLoadOk = 0,
  kLoadMissing = 1,             // no such file, or a name with "*" or "?"
  kLoadDxfFailed = 2,
  kLoadHpglFailed = 3,
  kLoadEpsFailed = 4,
  kLoadCncFailed = 5,
  kLoadRlfFailed = 6,
  kLoadSvgFailed = 7,
  kLoadBadStructure = -1,       // not a drawing of a known version or record structure
  kLoadOldVersion = -2,         // version below 4.0, or an unknown header kind
  kLoadUnsupportedContent = -3, // holds records this version of the program cannot read yet (text)
  kLoadNotAvailable = -4,       // a converter format whose engine is not installed
  kLoadCannotRead = -5,         // the file exists but cannot be read
};

enum SaveResult : int {
  kSaveOk = 0,
  kSaveDxfFailed = 2,
  kSaveHpglFailed = 3,
  kSaveSvgFailed = 7,
  kSaveNoView = 5,         // the view has no size, so no preview can be made
  kSaveWriteFailed = -10,  // the file system refused (see `error`)
  kSaveUnwritableMember = -11,  // a layer holds an object the file cannot store (see `message`)
};

// What a drawing file holds, parsed.
struct TLoadedDrawing {
  float version = 0;                     // as stored
  TBox extents = EmptyBox;               // as stored (recomputed by the caller)
  std::int16_t activeLayer = -1;         // index of the current layer, −1 none
  std::vector<std::unique_ptr<TCadGroup>> layers;
  // The stack block (an empty stack when the file had none).
  TStackRecords stack;
  int droppedEntities = 0;  // entities with a non-finite point, radius or bulge
  int hiddenOrphans = 0;    // outline entities no character claimed
  // The text as stored: the font-usage table and the paragraphs.
  TTextRecords text;
  int droppedCharacters = 0;   // characters with a non-finite corner, height, aspect, angle or width
  int staleOutlines = 0;       // layer members duplicating a character's outline entity, dropped
  int badOutlineIndexes = 0;   // old-style outline indexes outside their layer, skipped
  bool addedTextLayer = false; // the text needed a layer and the drawing had none: "Layer 1" was added
  // A version-4 text file's paragraphs (its characters are made anew).
  std::vector<TTextV4Paragraph> textV4;
};

struct TLoadReport {
  int result = kLoadOk;
  StreamError error = StreamError::None;
  std::size_t offset = 0;  // where the structure broke
  std::string message;     // a short explanation for users and logs
  // Entities left out of a drawing that was read (a non-finite point,
  // radius or bulge, or a version-4 arc of radius 0); the caller says so.
  int droppedEntities = 0;
  // Characters left out (a non-finite corner, height, aspect, angle or width).
  int droppedCharacters = 0;
};

// Parses the bytes of a native drawing (version 5.0 or later). On failure
// `out` holds no layers and the program-wide id counter is as it was: only a
// file read to its end raises it.
TLoadReport ParseDrawing(std::string_view bytes, TLoadedDrawing& out);
// Parses the bytes of a version-4 ".cad" drawing, with the same rules.
TLoadReport ParseCadV4(std::string_view bytes, TLoadedDrawing& out);
// Parses the bytes of a version-4 text file (".txt"): the layers "Text",
// those of the file and "Frames" into `layers`, the text into `textV4`.
TLoadReport ParseTextV4(std::string_view bytes, TLoadedDrawing& out);

// The layer that becomes current: the stored active layer when it names a
// layer, else the last layer (−1 when there is none).
int EffectiveActiveLayer(const TLoadedDrawing& d);

// The kind of a file by its name: the row of the format table
// (persist/file_formats.h) its extension names, Native for an undo
// snapshot, else Unknown.
FileKind RouteByName(std::string_view path, bool isSnapshot);
// For an unknown extension: Native or CadV4 by the header, else Unknown.
FileKind RouteByHeader(std::string_view bytes);
// The reader for a file: by its name, and for the drawing extensions
// (.qmd, .cad, .txt and snapshots) by its version: from 5.0 always the
// native reader, a version-4 file by its extension.
FileKind RouteFile(std::string_view path, bool isSnapshot, std::string_view bytes);

// Reads a file from disk and parses it by kind (RouteFile). Converter
// formats and pictures are the caller's business and answer kLoadNotAvailable
// here.
TLoadReport LoadDrawingFile(const std::string& path, bool isSnapshot, TLoadedDrawing& out);

// The thumbnail of the view at the time of saving: the visible part of its
// back buffer, RGB32 (0xFFRRGGBB), top row first.
struct TPreviewSource {
  int width = 0, height = 0, stride = 0;  // stride in pixels
  const std::uint32_t* pixels = nullptr;
};

struct TDrawingToSave {
  TBox extents = EmptyBox;
  std::int16_t activeLayer = -1;
  bool hasCurrentLayer = false;
  bool textToolBoxShown = false;
  std::vector<const TCadGroup*> layers;
  const TStackRecords* stack = nullptr;  // none writes the block of an empty stack
  const TTextRecords* text = nullptr;  // none: no fonts, no paragraphs
  // Text that writes itself (taken before `text`).
  const TTextWriteSource* textSource = nullptr;
};

struct TSaveReport {
  int result = kSaveOk;
  int error = 0;        // errno when result is kSaveWriteFailed
  std::string message;  // what could not be stored, for kSaveUnwritableMember
};

// The complete file image into `bytes`. kSaveUnwritableMember, with `bytes`
// emptied, when a layer holds an object whose class the file cannot store.
TSaveReport SerializeDrawing(const TDrawingToSave& drawing, const TPreviewSource& preview, std::string& bytes);
// Writes a native drawing atomically. A preview of zero size is refused
// with kSaveNoView, and a drawing that cannot be stored whole with
// kSaveUnwritableMember, before anything is touched. Undo snapshots pass
// Flush::No: they serve to step back and to recover from a crash of the
// program, not to survive a power loss.
TSaveReport SaveDrawingFile(const std::string& path, const TDrawingToSave& drawing, const TPreviewSource& preview,
                            platform::Flush flush = platform::Flush::ToDisk);

// ".qmd" appended when the last path component has no "." at all.
std::string WithDefaultExtension(const std::string& path);

inline constexpr std::size_t kHeaderSize = 20270;

}  // namespace qm
