/*
 * Holds the one table of known file formats and answers lookups against it: by a path's extension,
 * by kind, or as the text of a dialog filter. Each row's extensions are a span over one of the
 * static arrays below, so the spans stay valid for as long as the program runs. Row order is the
 * order FileFormats hands out, and lookups scan it from the top.
 */
#include "persist/file_formats.h"

#include <array>

#include "platform/paths.h"

namespace qm {

namespace {

constexpr std::array<std::string_view, 1> kQmd = {".qmd"};
constexpr std::array<std::string_view, 1> kCad = {".cad"};
constexpr std::array<std::string_view, 1> kTxt = {".txt"};
constexpr std::array<std::string_view, 1> kDxf = {".dxf"};
// Two extensions share one row; lookup accepts either, and the dialog filter lists them in this
// order.
constexpr std::array<std::string_view, 2> kHpgl = {".plt", ".hpgl"};
constexpr std::array<std::string_view, 1> kEps = {".eps"};
constexpr std::array<std::string_view, 1> kRlf = {".rlf"};
constexpr std::array<std::string_view, 1> kSvg = {".svg"};
constexpr std::array<std::string_view, 1> kCnc = {".cnc"};
constexpr std::array<std::string_view, 8> kPictures = {".bmp", ".jpg", ".jpeg", ".png",
                                                       ".gif", ".tif", ".tiff", ".pcx"};

// Shorthand for rows that both read and write, and for rows listed in both dialogs.
constexpr std::uint8_t kBoth = kFormatReads | kFormatWrites;
constexpr std::uint8_t kOpenAndSave = kInOpenDialog | kInSaveDialog;
using enum TFormatFamily;

// Saving under .cad or .txt writes the native drawing, which reads back by
// its version; the save dialog offers only .qmd for it. The CNC reader is
// not in the open dialog.
const std::array<TFileFormat, 10> kFormats = {{
    {FileKind::Native, Drawing, "qmd", kQmd, "Drawing files", kBoth, kOpenAndSave},
    {FileKind::CadV4, Drawing, "qmd", kCad, "Cad V4.0", kBoth, kInOpenDialog},
    {FileKind::TextV4, Drawing, "qmd", kTxt, "Text V4.0", kBoth, kInOpenDialog},
    {FileKind::Dxf, Foreign, "dxf", kDxf, "DXF", kBoth, kOpenAndSave},
    {FileKind::Hpgl, Foreign, "hpgl", kHpgl, "HPGL", kBoth, kOpenAndSave},
    {FileKind::Eps, Foreign, "eps", kEps, "Postscript", kFormatReads, kInOpenDialog},
    {FileKind::Rlf, Foreign, "rlf", kRlf, "RLF", kFormatReads, kInOpenDialog},
    {FileKind::Svg, Foreign, "svg", kSvg, "SVG", kBoth, kOpenAndSave},
    {FileKind::Cnc, Foreign, "cnc", kCnc, "CNC", kFormatReads, 0},
    {FileKind::Picture, Picture, "", kPictures, "Pictures", kFormatReads, kInOpenDialog},
}};

}  // namespace

std::span<const TFileFormat> FileFormats() { return kFormats; }

const TFileFormat* FileFormatOf(std::string_view path) {
  // The extension is lowered first because every stored extension is lower case. A name without an
  // extension gives null at once; otherwise the first row with a matching extension wins.
  const std::string ext = platform::AsciiLower(platform::ExtensionOf(path));
  if (ext.empty()) return nullptr;
  for (const TFileFormat& f : kFormats)
    for (std::string_view e : f.extensions)
      if (e == ext) return &f;
  return nullptr;
}

// Unknown has no row, so asking for it returns null.
const TFileFormat* FileFormatOfKind(FileKind kind) {
  for (const TFileFormat& f : kFormats)
    if (f.kind == kind) return &f;
  return nullptr;
}

std::string DialogFilter(const TFileFormat& format) {
  std::string filter(format.caption);
  filter += " (";
  // Each extension gets a leading asterisk, and a single space separates it from the previous one,
  // so the picture row gives "Pictures (*.bmp *.jpg *.jpeg *.png *.gif *.tif *.tiff *.pcx)".
  for (std::size_t i = 0; i < format.extensions.size(); ++i) {
    if (i) filter += ' ';
    filter += '*';
    filter += format.extensions[i];
  }
  filter += ')';
  return filter;
}

}  // namespace qm
