#pragma once
// The file formats the program opens and saves, one row each: the
// extensions that name them, the file dialogs' filter, the directions they
// go and the kind a file of theirs is routed as. Every path that takes a
// file by its name asks this table: the window's Open and Save As and its
// dialogs, the command-line converter and summary, the drafting scripts and
// the drawing reader's own routing. The converter's ordinals for each
// foreign kind are the exchange module's (exchange/formats/format_routes.h).
//
// Outside the table: a name with no row opens by its header (a drawing
// saved as "plan.v2") and saves as a drawing. PDF and G-code are outputs of
// their own commands, vector fonts are not drawings: none of them is a row.
//
// A new format: a row here, a FileKind for it, its converter ordinals in
// exchange/formats/format_routes.cpp and its reader and writer under them.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

// The kind of a file, from its extension, its name inside the mail box (undo
// snapshots) or, where the extension says nothing, its header.
enum class FileKind {
  Native,    // .qmd and undo snapshots
  CadV4,     // .cad
  TextV4,    // .txt
  Picture,   // a background picture
  Dxf, Hpgl, Eps, Rlf, Cnc, Svg,
  Unknown,
};

// Who reads and writes a format's files.
enum class TFormatFamily : std::uint8_t {
  Drawing,  // the drawing reader, by version; saving writes the native drawing
  Foreign,  // the format converter, through the mail box
  Picture,  // the window's background picture: opened only there
};

enum TFormatDirection : std::uint8_t {
  kFormatReads = 1,
  kFormatWrites = 2,
};

// Which file dialogs list the format.
enum TFormatDialogs : std::uint8_t {
  kInOpenDialog = 1,
  kInSaveDialog = 2,
};

struct TFileFormat {
  FileKind kind = FileKind::Unknown;
  TFormatFamily family = TFormatFamily::Drawing;
  // The name the command-line converter reports ("qmd", "dxf", "hpgl",
  // ...); the three drawing rows share "qmd", pictures have none.
  std::string_view name;
  // Lower case, with the dot, in the order the dialogs list them; a name
  // matches without regard to case.
  std::span<const std::string_view> extensions;
  std::string_view caption;  // the dialogs' filter caption
  std::uint8_t directions = 0;  // TFormatDirection bits
  std::uint8_t dialogs = 0;     // TFormatDialogs bits

  bool Reads() const { return (directions & kFormatReads) != 0; }
  bool Writes() const { return (directions & kFormatWrites) != 0; }
};

// Every row, in the order of the open dialog's filters.
std::span<const TFileFormat> FileFormats();
// The row whose extension the last component of `path` has, or null.
const TFileFormat* FileFormatOf(std::string_view path);
// A row of a kind, or null (Unknown).
const TFileFormat* FileFormatOfKind(FileKind kind);
// "HPGL (*.plt *.hpgl)".
std::string DialogFilter(const TFileFormat& format);

}  // namespace qm
