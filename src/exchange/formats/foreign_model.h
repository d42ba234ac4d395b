#pragma once
// What every foreign-format reader fills and every report describes.
//
// A reader turns a file's bytes into layers of paths of lines and bulge arcs
// in millimetres (double precision); the converter scales them to drawing
// units, chains them and writes the mail-box file the import reads. A writer
// turns a common galaxy (read back from the mail-box file) into the bytes of
// its format. Readers and writers never touch files themselves: the converter
// reads the input (bounded) and replaces the target atomically, so a failure
// leaves nothing half written.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/common_fwd.h"

namespace qm::exchange::formats {

// One vertex of a path: the piece from this vertex to the next one (for a
// closed path, the last piece goes back to the first vertex) is an arc of
// bulge tan(θ/4), positive counter-clockwise; 0 is a straight line.
struct TForeignVertex {
  double x = 0, y = 0, bulge = 0;
};

struct TForeignPath {
  std::vector<TForeignVertex> vertices;
  bool closed = false;
};

// A layer's colour as the file gives it. The converter maps it to the
// program's colour table: Default takes the new-layer colour, Index is a
// colour-table (pen) number, Rgb the nearest table entry.
struct TForeignColor {
  enum class Kind : std::uint8_t { Default, Index, Rgb } kind = Kind::Default;
  int index = 0;             // Kind::Index
  std::uint32_t rgb = 0;     // Kind::Rgb, 0xRRGGBB
  bool operator==(const TForeignColor&) const = default;
};

struct TForeignLayer {
  std::string name;  // UTF-8, as the file names it
  TForeignColor color;
  std::vector<TForeignPath> paths;
};

// A DXF TEXT, ATTRIB or MTEXT as the drawing shows it: its lines decoded
// (UTF-8) and its frame already mapped through every INSERT and the file's
// units, so the frame is the one the text has in the drawing.
struct TForeignText {
  std::string layer;               // UTF-8, as the file names it
  std::vector<std::string> lines;  // TEXT: one; MTEXT: its paragraphs, not yet wrapped
  bool mtext = false;
  double x = 0, y = 0;             // TEXT: the first alignment point; MTEXT: the insertion point
  double x2 = 0, y2 = 0;           // TEXT: the second alignment point when `second`
  bool second = false;
  double angle = 0;                // the writing direction, degrees
  bool mirrored = false;           // the letters stand on the other side of the line
  double height = 1;               // the cap height across the line
  double aspect = 1;               // width factor
  double oblique = 0;              // degrees, positive leans forward
  int halign = 0, valign = 0;      // TEXT: groups 72 and 73
  int flags = 0;                   // TEXT: group 71 (2 backwards, 4 upside down)
  int attach = 1;                  // MTEXT: group 71
  double wrap = 0;                 // MTEXT: the reference width (0: no wrapping)
  double lineFactor = 1;           // MTEXT: group 44
};

// Texts read but left out, by reason ("invisible ATTRIB", "bad value", ...).
using TForeignTextCounts = std::map<std::string, long long>;

struct TForeignModel {
  std::vector<TForeignLayer> layers;
  std::vector<TForeignText> texts;
  TForeignTextCounts textSkipped;
};

// Why a conversion failed. Ok is 0; the others are the converter's failure
// statuses, in this order.
enum class TConvertStatus : std::uint8_t {
  Ok = 0,
  CannotRead,          // the input could not be opened or read
  Malformed,           // with the line or byte in the message
  NothingConvertible,  // read, but no geometry came out of it
  NotSupported,        // a format or a construct the converter refuses
  HelperMissing,       // an outside program (pstoedit, gs) is not installed
  HelperFailed,        // it failed or ran out of time
  CannotWrite,         // the target could not be written
  LimitExceeded,       // a size, count or depth bound was hit
};

// What a conversion did, for the window's messages and `convert --json`.
struct TConvertReport {
  TConvertStatus status = TConvertStatus::Ok;
  std::string message;   // the reason of a failure ("line 1234: ...")
  std::string format;    // "dxf", "hpgl", "svg", "eps", ...
  std::string version;   // e.g. "AC1024"; empty when the format has none
  std::string units;     // "mm", "in", "unitless", ...
  double scale = 1;      // file units to millimetres
  std::map<std::string, long long> read;     // records read, by kind
  std::map<std::string, long long> skipped;  // records skipped, by kind
  std::map<std::string, long long> written;  // records written, by kind
  std::vector<std::string> warnings;
  std::optional<std::array<double, 4>> extent;  // xmin, ymin, xmax, ymax
  // The texts of the file (drawing units) for the text import, and the
  // texts left out while reading.
  std::vector<TForeignText> texts;
  TForeignTextCounts textSkipped;
};

// What a reader needs besides the bytes. Readers answer millimetres.
struct TReadOptions {
  double unitFactor = 1;         // millimetres per drawing unit
  double curveTolerance = 0.01;  // mm, for curves that become arcs and lines
  double svgDpi = 96;
  std::string dxfUnits;          // forces the DXF units ("mm", "in", ...); empty: the file's
  std::vector<std::string> layers;  // source layers to read; empty: all
  std::filesystem::path pstoedit;   // empty: looked up on PATH
  int timeoutSeconds = 60;          // outside programs
  std::filesystem::path workDir;    // private directory for outside programs
  bool texts = true;                // DXF: read TEXT, ATTRIB and MTEXT
};

// What a writer needs besides the galaxy (which is in drawing units).
struct TWriteOptions {
  double unitFactor = 1;  // millimetres per drawing unit
  // The colour table as 0xRRGGBB by index, for formats that store colours
  // their own way (empty: the default desktop palette's order is assumed).
  std::vector<std::uint32_t> palette;
};

// A reader: the input's path (for formats an outside program reads) and its
// bytes, already read within the size bound.
using TForeignReader = TConvertStatus (*)(const std::filesystem::path& path, std::string_view bytes,
                                          const TReadOptions& options, TForeignModel& model,
                                          TConvertReport& report);
// A writer: the galaxy to the target's bytes.
using TForeignWriter = TConvertStatus (*)(const TCommonGalaxy& galaxy, const TWriteOptions& options,
                                          std::string& out, TConvertReport& report);

}  // namespace qm::exchange::formats
