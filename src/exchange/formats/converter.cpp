/*
 * Converts between foreign drawing files and the mail-box file, chosen by ordinal. A format table
 * maps each ordinal to a reader or a writer function. For an import, Convert reads the file into
 * bytes and the reader turns them into a model in millimetres; ModelToGalaxy then scales that
 * model to drawing units, drops paths that are out of range, joins the open runs of each layer end
 * to end through a grid index, and the galaxy is saved. For an export, Convert loads the mail-box
 * file, runs the writer and replaces the target file. TConverter keeps the settings supplier, the
 * table and the last report, which Convert resets at the start of each call.
 */
#include "exchange/formats/converter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "exchange/formats/dxf_reader.h"
#include "exchange/formats/eps.h"
#include "exchange/formats/hpgl.h"
#include "exchange/formats/svg.h"
#include "exchange/formats/dxf_writer.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/palette.h"

namespace qm::exchange::formats {

// The linear scan keeps ordinals unique: an entry with the same ordinal is overwritten in place,
// so a later registration wins; otherwise the entry is appended.
void TFormatTable::Add(const TFormatEntry& entry) {
  for (auto& e : entries_)
    if (e.ordinal == entry.ordinal) {
      e = entry;
      return;
    }
  entries_.push_back(entry);
}

// The returned pointer points into entries_, so an appending Add may invalidate it.
const TFormatEntry* TFormatTable::Find(int ordinal) const {
  for (const auto& e : entries_)
    if (e.ordinal == ordinal) return &e;
  return nullptr;
}

// Import and export are separate entries, one holding only a reader and the other only a writer;
// Convert checks that the one it needs is set.
void RegisterDxfFormat(TFormatTable& table) {
  table.Add({kDxfImport, "dxf", &ReadDxf, nullptr});
  table.Add({kDxfExport, "dxf", nullptr, &WriteDxf});
}

void RegisterHpglFormat(TFormatTable& table) {
  table.Add({kHpglImport, "hpgl", &ReadHpgl, nullptr});
  table.Add({kHpglExport, "hpgl", nullptr, &WriteHpgl});
}

void RegisterSvgFormat(TFormatTable& table) {
  table.Add({kSvgImport, "svg", &ReadSvg, nullptr});
  table.Add({kSvgExport, "svg", nullptr, &WriteSvg});
}

namespace {

// Postscript goes through pstoedit, which writes DXF in millimetres.
TConvertStatus ReadEps(const std::filesystem::path& path, std::string_view, const TReadOptions& options,
                       TForeignModel& model, TConvertReport& report) {
  // The DXF that pstoedit writes stays in a string, and the DXF reader runs only when pstoedit
  // succeeded; any other status is passed on as it is, together with whatever pstoedit put into
  // the report.
  std::string dxf;
  const TConvertStatus s = RunPstoedit(path, options, dxf, report);
  if (s != TConvertStatus::Ok) return s;
  return ReadDxfInMillimetres(path, dxf, options, model, report);
}

}  // namespace

// EPS registers an import entry only.
void RegisterEpsFormat(TFormatTable& table) { table.Add({kEpsImport, "eps", &ReadEps, nullptr}); }

// Add replaces by ordinal, so if two formats claimed the same ordinal, the later registration here
// would win.
TFormatTable DefaultFormatTable() {
  TFormatTable table;
  RegisterDxfFormat(table);
  RegisterHpglFormat(table);
  RegisterSvgFormat(table);
  RegisterEpsFormat(table);
  return table;
}

namespace {

// Gives the report a format name even for ordinals with no table entry (rlf, cnc); the empty
// result for an unknown ordinal is what Convert uses to choose its "unknown ordinal" message.
std::string FormatOfOrdinal(int ordinal) {
  switch (ordinal) {
    case kDxfImport:
    case kDxfExport: return "dxf";
    case kHpglImport:
    case kHpglExport: return "hpgl";
    case kSvgImport:
    case kSvgExport: return "svg";
    case kEpsImport: return "eps";
    case kRlfImport: return "rlf";
    case kCncImport: return "cnc";
    default: return "";
  }
}

// Every ordinal not listed here, unknown ones included, is treated as an export, and Convert then
// looks for a writer.
bool IsImport(int ordinal) {
  return ordinal == kDxfImport || ordinal == kRlfImport || ordinal == kEpsImport || ordinal == kHpglImport ||
         ordinal == kCncImport || ordinal == kSvgImport;
}

// For example r 0x12, g 0x34, b 0x56 packs to 0x123456, the layout settings.palette uses.
std::uint32_t PackRgb(const platform::Rgb& c) {
  return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// An empty configured palette falls back to the platform's default colours, packed the same way.
std::vector<std::uint32_t> PaletteOf(const TConvertSettings& s) {
  if (!s.palette.empty()) return s.palette;
  std::vector<std::uint32_t> p;
  for (const auto& c : platform::DefaultPalette()) p.push_back(PackRgb(c));
  return p;
}

// Uses squared RGB distance, and only a strictly smaller distance replaces the best, so ties keep
// the lower index; an empty palette yields 0. For example, 0xFF0000 against {0x000000, 0xFE0101}
// gives distances 65025 and 3, so the result is 1.
int NearestEntry(const std::vector<std::uint32_t>& palette, std::uint32_t rgb) {
  int best = 0;
  long bestD = -1;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::uint32_t c = palette[i];
    const long dr = static_cast<long>(rgb >> 16 & 0xFF) - static_cast<long>(c >> 16 & 0xFF);
    const long dg = static_cast<long>(rgb >> 8 & 0xFF) - static_cast<long>(c >> 8 & 0xFF);
    const long db = static_cast<long>(rgb & 0xFF) - static_cast<long>(c & 0xFF);
    const long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// One piece from a to b in drawing units.
struct TPiece {
  // A bulge of 0 is a straight line (ToEntity) and any other value an arc; its sign ties it to the
  // direction of travel.
  double ax, ay, bulge, bx, by;
};

// A run of pieces in order (an open path, or a closed one).
struct TRun {
  std::vector<TPiece> pieces;
  bool closed = false;
  // Marks a run already taken into a chain; both TEndIndex::Find and the chaining loop in
  // ModelToGalaxy read it.
  bool used = false;
};

// Reverses the order and swaps each piece's ends; negating the bulge keeps the same arc when it is
// travelled the other way.
void Reverse(std::vector<TPiece>& pieces) {
  std::reverse(pieces.begin(), pieces.end());
  for (TPiece& p : pieces) {
    std::swap(p.ax, p.bx);
    std::swap(p.ay, p.by);
    p.bulge = -p.bulge;
  }
}

// End points of open runs in cells of the chain tolerance: each lookup sees
// the 3 × 3 cells around a point, so joining costs linear time.
class TEndIndex {
 public:
  // Each open, non-empty run files two ids: i*2 for its first point and i*2+1 for its last; closed
  // runs are never filed, so nothing joins them. The cell size is the tolerance, with a floor of
  // 1e-9 so that zero never divides. The index holds a reference to runs, which must neither move
  // nor grow while the index lives.
  TEndIndex(const std::vector<TRun>& runs, double tolerance)
      : runs_(runs), cell_(std::max(tolerance, 1e-9)), tol_(tolerance) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].closed || runs[i].pieces.empty()) continue;
      const TPiece& f = runs[i].pieces.front();
      const TPiece& l = runs[i].pieces.back();
      cells_[Key(f.ax, f.ay)].push_back(i * 2);
      cells_[Key(l.bx, l.by)].push_back(i * 2 + 1);
    }
  }
  // An unused run with an end within the tolerance of (x, y): the run and
  // whether that end is its last point; none: runs.size().
  std::pair<std::size_t, bool> Find(double x, double y) {
    // For example, with tolerance 0.001 and x 0.0025 the cell is 2, and cells 1 to 3 cover every x
    // within the tolerance.
    const std::int64_t cx = Cell(x), cy = Cell(y);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        auto it = cells_.find(Pack(cx + dx, cy + dy));
        if (it == cells_.end()) continue;
        auto& ids = it->second;
        // A used id is swapped with the last id and popped, so k does not advance after a removal.
        // The first end within the tolerance is returned, not the nearest one.
        for (std::size_t k = 0; k < ids.size();) {
          const std::size_t id = ids[k];
          const TRun& r = runs_[id / 2];
          if (r.used) {  // drop ends of joined runs as they are met
            ids[k] = ids.back();
            ids.pop_back();
            continue;
          }
          const bool last = id % 2 == 1;
          const double px = last ? r.pieces.back().bx : r.pieces.front().ax;
          const double py = last ? r.pieces.back().by : r.pieces.front().ay;
          // Ends that share a neighbouring cell can still be farther apart than the tolerance, so
          // the exact distance decides.
          if (std::hypot(px - x, py - y) <= tol_) return {id / 2, last};
          ++k;
        }
      }
    // Because "none" is runs_.size(), callers test j >= runs.size().
    return {runs_.size(), false};
  }

 private:
  // The clamp keeps the cast to int64 defined when the quotient is too large: tolerance 1e-9 with
  // a coordinate of 1e12 gives 1e21.
  std::int64_t Cell(double v) const {
    const double c = std::floor(v / cell_);
    return static_cast<std::int64_t>(std::clamp(c, -4e18, 4e18));
  }
  // Multiplying x before the xor spreads neighbouring cells apart; a collision only merges two
  // lists, and Find's distance test still decides.
  static std::uint64_t Pack(std::int64_t x, std::int64_t y) {
    return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(y);
  }
  std::uint64_t Key(double x, double y) const { return Pack(Cell(x), Cell(y)); }
  const std::vector<TRun>& runs_;
  double cell_, tol_;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
};

// Points narrow to float with z 0; a zero bulge becomes a line, anything else an arc.
std::unique_ptr<TCommonGraphObj> ToEntity(const TPiece& p) {
  const Vec3f a{static_cast<float>(p.ax), static_cast<float>(p.ay), 0};
  const Vec3f b{static_cast<float>(p.bx), static_cast<float>(p.by), 0};
  if (p.bulge == 0) return std::make_unique<TCommonLine>(a, 0, b);
  return std::make_unique<TCommonArc>(a, 0, static_cast<float>(p.bulge), b);
}

}  // namespace

TConvertStatus ModelToGalaxy(const TForeignModel& model, const TConvertSettings& settings, double chainTolerance,
                             TCommonGalaxy& galaxy, TConvertReport& report) {
  // Coordinates are divided by this factor, and a factor that is not positive counts as 1; for
  // example, 25.4 turns 254 mm into 10 drawing units.
  const double uf = settings.unitFactor > 0 ? settings.unitFactor : 1;
  // The 0.001 mm radius threshold expressed in drawing units: with a factor of 25.4 it is about
  // 3.9e-5.
  const double minRadius = 0.001 / uf;
  const std::vector<std::uint32_t> palette = PaletteOf(settings);
  double xmin = HUGE_VAL, ymin = HUGE_VAL, xmax = -HUGE_VAL, ymax = -HUGE_VAL;
  long long dropped = 0;
  long long lines = 0, arcs = 0;
  for (const TForeignLayer& layer : model.layers) {
    std::vector<TRun> runs;
    runs.reserve(layer.paths.size());
    for (const TForeignPath& path : layer.paths) {
      const std::size_t n = path.vertices.size();
      // Skips paths that yield no piece: no vertices, or one open vertex. A closed single vertex
      // yields one zero-length piece, which the float test removes.
      if (n < 2 && !(n == 1 && path.closed)) continue;
      TRun run;
      bool bad = false;
      // A closed path of n vertices has n pieces, and the last one wraps from vertex n-1 to vertex
      // 0 through (i + 1) % n.
      const std::size_t count = path.closed ? n : n - 1;
      run.pieces.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        const TForeignVertex& a = path.vertices[i];
        const TForeignVertex& b = path.vertices[(i + 1) % n];
        TPiece p{a.x / uf, a.y / uf, a.bulge, b.x / uf, b.y / uf};
        // Only the start point's magnitude is bounded; one bad piece drops the whole path and adds
        // to dropped.
        if (!std::isfinite(p.ax) || !std::isfinite(p.ay) || !std::isfinite(p.bx) || !std::isfinite(p.by) ||
            !std::isfinite(p.bulge) || std::fabs(p.ax) > 1e12 || std::fabs(p.ay) > 1e12) {
          bad = true;
          break;
        }
        // Pieces that vanish in single precision are left out.
        if (static_cast<float>(p.ax) == static_cast<float>(p.bx) && static_cast<float>(p.ay) == static_cast<float>(p.by))
          continue;
        if (p.bulge != 0) {
          const double chord = std::hypot(p.bx - p.ax, p.by - p.ay);
          // r = c(1 + b²) / (4|b|); for example, a chord of 2 with bulge 1 (a half circle) gives
          // 2·2/4 = 1.
          const double radius = chord * (1 + p.bulge * p.bulge) / (4 * std::fabs(p.bulge));
          if (std::fabs(p.bulge) <= 1e-4 || radius <= minRadius) p.bulge = 0;
        }
        run.pieces.push_back(p);
      }
      if (bad) {
        ++dropped;
        continue;
      }
      // A path whose pieces all vanished is skipped without counting it as dropped.
      if (run.pieces.empty()) continue;
      // The source's closed flag is kept even when vanished pieces were left out, and closed runs
      // are not joined.
      run.closed = path.closed;
      for (const TPiece& p : run.pieces) {
        xmin = std::min({xmin, p.ax, p.bx});
        ymin = std::min({ymin, p.ay, p.by});
        xmax = std::max({xmax, p.ax, p.bx});
        ymax = std::max({ymax, p.ay, p.by});
        // Arcs may bulge beyond their ends; the extent is a guide only.
      }
      runs.push_back(std::move(run));
    }
    if (runs.empty()) continue;

    // Default keeps newLayerColor. An index is clamped into the palette: 300 with 256 entries
    // gives 255, and a negative index gives 0. An RGB colour takes the nearest entry.
    int colour = settings.newLayerColor;
    switch (layer.color.kind) {
      case TForeignColor::Kind::Default: break;
      case TForeignColor::Kind::Index:
        colour = std::clamp(layer.color.index, 0, std::max(0, static_cast<int>(palette.size()) - 1));
        break;
      case TForeignColor::Kind::Rgb: colour = NearestEntry(palette, layer.color.rgb); break;
    }
    // Converted to Windows-1252 before it is cut, so the cut counts bytes of kCommonNameBytes.
    std::string name = platform::Utf8ToCp1252(layer.name);
    if (name.size() > kCommonNameBytes) name.resize(kCommonNameBytes);
    auto group = std::make_unique<TCommonGroup>(name, 0, colour);

    // Built only after runs is complete, because the index keeps a reference to it.
    TEndIndex index(runs, chainTolerance);
    std::vector<TPiece> chain;
    // Greedy chaining in run order: each unused run seeds a chain, and a closed seed is emitted on
    // its own.
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].used) continue;
      runs[i].used = true;
      // The pieces are moved out, but the run stays marked as used, so Find drops its ends.
      chain = std::move(runs[i].pieces);
      if (!runs[i].closed) {
        // Forward from the end, then backward from the start.
        for (int side = 0; side < 2; ++side) {
          while (true) {
            const TPiece& tip = side == 0 ? chain.back() : chain.front();
            // x and y are copied before the chain grows, since an insert may invalidate tip.
            const double x = side == 0 ? tip.bx : tip.ax, y = side == 0 ? tip.by : tip.ay;
            auto [j, atLast] = index.Find(x, y);
            if (j >= runs.size()) break;
            // Marking the run as used before the next Find keeps its other end from being matched
            // again.
            runs[j].used = true;
            std::vector<TPiece>& add = runs[j].pieces;
            if (side == 0) {
              if (atLast) Reverse(add);
              chain.insert(chain.end(), add.begin(), add.end());
            } else {
              if (!atLast) Reverse(add);
              chain.insert(chain.begin(), add.begin(), add.end());
            }
            // Emptying the joined run frees its memory while the remaining runs of a large layer
            // are chained.
            add.clear();
            add.shrink_to_fit();
          }
        }
      }
      // Each chain is numbered by the group's chain total at the time it is created.
      auto c = std::make_unique<TCommonChain>(group->ChainTotal(), 0, colour, nullptr);
      // A long polyline is one chain: grown one entity at a time its list
      // would be copied over and over into fresh memory.
      c->Entities().reserve(chain.size());
      for (const TPiece& p : chain) {
        c->AddEntity(ToEntity(p));
        ++(p.bulge == 0 ? lines : arcs);
      }
      group->AddChain(std::move(c), false);
    }
    galaxy.AddGroup(std::move(group));
  }
  if (dropped > 0) report.warnings.push_back(std::to_string(dropped) + " paths with coordinates beyond range were dropped");
  // NothingConvertible only when there are neither groups nor texts; texts alone count as success.
  if (galaxy.GroupTotal() == 0 && model.texts.empty()) {
    if (report.message.empty()) report.message = "the file holds nothing that can be converted";
    return TConvertStatus::NothingConvertible;
  }
  if (galaxy.GroupTotal() > 0) report.extent = std::array<double, 4>{xmin, ymin, xmax, ymax};
  report.written["lines"] = lines;
  report.written["arcs"] = arcs;
  // Points travel as single precision: say so when that moves them by more
  // than the chain tolerance.
  double rounding = 0;
  // The gap between each extent bound and its float value; near 1e8, floats step by 8, so a point
  // can move by up to 4.
  for (double v : {xmin, ymin, xmax, ymax}) rounding = std::max(rounding, std::fabs(v - static_cast<float>(v)));
  if (rounding > chainTolerance)
    report.warnings.push_back("coordinates this far from the origin lose up to " + std::to_string(rounding) +
                              " drawing units in single precision, more than the chain tolerance");
  return TConvertStatus::Ok;
}

namespace {

// Records status and message in the report and returns the status, so callers can write return
// Fail(...).
TConvertStatus Fail(TConvertReport& report, TConvertStatus status, std::string message) {
  report.status = status;
  report.message = std::move(message);
  return status;
}

// The size is checked before reading so a file over kMaxInputBytes is never loaded.
TConvertStatus ReadInput(const std::string& path, std::string& bytes, TConvertReport& report) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Fail(report, TConvertStatus::CannotRead, "cannot read " + path + ": " + ec.message());
  if (size > kMaxInputBytes) return Fail(report, TConvertStatus::LimitExceeded, path + " is larger than 1 GiB");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(report, TConvertStatus::CannotRead, "cannot read " + path + ": " + std::strerror(errno));
  bytes.resize(static_cast<std::size_t>(size));
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // A short read means the file shrank after its size was taken; a file that grew is read only up
  // to the earlier size.
  if (static_cast<std::uintmax_t>(in.gcount()) != size)
    return Fail(report, TConvertStatus::CannotRead, "cannot read " + path + ": the file changed while it was read");
  return TConvertStatus::Ok;
}

TConvertStatus Import(const TFormatEntry& entry, const std::string& path, double chainTolerance,
                      const TConvertSettings& settings, const std::string& mail, TConvertReport& report) {
  std::string bytes;
  if (TConvertStatus s = ReadInput(path, bytes, report); s != TConvertStatus::Ok) return s;
  TReadOptions options;
  options.unitFactor = settings.unitFactor;
  options.curveTolerance = settings.curveTolerance;
  options.svgDpi = settings.svgDpi;
  options.dxfUnits = settings.dxfUnits;
  options.layers = settings.layers;
  options.pstoedit = settings.pstoedit;
  options.timeoutSeconds = settings.timeoutSeconds;
  options.workDir = settings.mailDir;
  options.texts = settings.texts;
  TForeignModel model;
  TConvertStatus s = entry.reader(path, bytes, options, model, report);
  // A message the reader set is kept; the general one applies only when it left none.
  if (s != TConvertStatus::Ok) {
    if (report.message.empty()) report.message = "the file cannot be converted";
    return Fail(report, s, report.message);
  }
  // Frees the raw bytes before the galaxy is built.
  bytes.clear();
  bytes.shrink_to_fit();
  TCommonGalaxy galaxy(0, kCommonVersionExport);
  s = ModelToGalaxy(model, settings, chainTolerance, galaxy, report);
  if (s != TConvertStatus::Ok) return Fail(report, s, report.message);
  // The texts travel beside the mail-box file, in drawing units.
  const double uf = settings.unitFactor > 0 ? settings.unitFactor : 1;
  for (TForeignText& t : model.texts) {
    t.x /= uf;
    t.y /= uf;
    t.x2 /= uf;
    t.y2 /= uf;
    t.height /= uf;
    t.wrap /= uf;
  }
  report.texts = std::move(model.texts);
  report.textSkipped = std::move(model.textSkipped);
  if (int err = SaveCommonFile(mail, &galaxy); err != 0)
    return Fail(report, TConvertStatus::CannotWrite, "cannot write " + mail + ": " + std::strerror(err));
  return TConvertStatus::Ok;
}

TConvertStatus Export(const TFormatEntry& entry, const std::string& path, const TConvertSettings& settings,
                      const std::string& mail, TConvertReport& report) {
  // A nonzero result that still comes with a galaxy means there is nothing to export; no galaxy at
  // all is a read failure carrying the loader's message.
  TCommonReadResult r = LoadCommonFile(mail, true);
  if (r.result != 0 || !r.galaxy)
    return Fail(report, r.galaxy ? TConvertStatus::NothingConvertible : TConvertStatus::CannotRead,
                r.galaxy ? "nothing to export" : mail + ": " + r.message);
  TWriteOptions options;
  options.unitFactor = settings.unitFactor;
  options.palette = PaletteOf(settings);
  std::string out;
  TConvertStatus s = entry.writer(*r.galaxy, options, out, report);
  if (s != TConvertStatus::Ok) return Fail(report, s, report.message);
  // The target is touched only after the writer has fully succeeded.
  if (int err = platform::WriteFileAtomically(path, out); err != 0)
    return Fail(report, TConvertStatus::CannotWrite, "cannot write " + path + ": " + std::strerror(err));
  Vec3f mn, mx;
  r.galaxy->GetExtent(mn, mx);
  // The extent is reported only when mn.x <= mx.x.
  if (mn.x <= mx.x) report.extent = std::array<double, 4>{mn.x, mn.y, mx.x, mx.y};
  return TConvertStatus::Ok;
}

}  // namespace

std::int32_t Convert(const TFormatTable& table, int ordinal, const ConvertArgs& args,
                     const TConvertSettings& settings, TConvertReport& report) {
  // Clears the previous call's report, texts included, so LastTexts never mixes two calls.
  report = {};
  report.format = FormatOfOrdinal(ordinal);
  const std::string mail = (settings.mailDir / std::string(kMailCnv)).string();
  std::error_code ec;
  const bool import = IsImport(ordinal);
  // Removing the file first means a failed import cannot leave an older mail-box file behind;
  // removal errors go to ec and are ignored.
  if (import) std::filesystem::remove(mail, ec);
  TConvertStatus s = TConvertStatus::Ok;
  const TFormatEntry* entry = table.Find(ordinal);
  // RLF and CNC fail as not supported even when the table holds entries for them.
  if (ordinal == kRlfImport) {
    s = Fail(report, TConvertStatus::NotSupported, "RLF files are not supported");
  } else if (ordinal == kCncImport) {
    s = Fail(report, TConvertStatus::NotSupported, "CNC files are not supported");
  } else if (!entry || (import ? !entry->reader : !entry->writer)) {
    s = Fail(report, TConvertStatus::NotSupported,
             report.format.empty() ? "unknown converter ordinal " + std::to_string(ordinal)
                                   : "this build cannot " + std::string(import ? "read " : "write ") + report.format +
                                         " files");
  } else if (import) {
    // Only a DXF import takes the tolerance from args, and only when it is positive.
    const double tol = ordinal == kDxfImport && args.chainTolerance > 0 ? args.chainTolerance : settings.chainTolerance;
    s = Import(*entry, args.fileName, tol, settings, mail, report);
  } else {
    s = Export(*entry, args.fileName, settings, mail, report);
  }
  // The mail-box file outlives only a successful import, for the caller to read.
  if (!import || s != TConvertStatus::Ok) std::filesystem::remove(mail, ec);
  report.status = s;
  return static_cast<std::int32_t>(s);
}

TConverter::TConverter(TConvertSettingsSupplier settings, TFormatTable table)
    : settings_(std::move(settings)), table_(std::move(table)) {}

// The settings are fetched from the supplier at every call, and the report lands in last_.
std::int32_t TConverter::Call(int ordinal, const ConvertArgs& args) {
  return Convert(table_, ordinal, args, Settings(), last_);
}

namespace {
// The list both RegisterConverter and UnregisterConverter walk, so both cover the same nine
// ordinals.
constexpr int kConverterOrdinals[] = {kDxfImport, kRlfImport, kEpsImport, kHpglImport, kHpglExport,
                                      kCncImport, kDxfExport, kSvgImport, kSvgExport};
}  // namespace

void RegisterConverter(EngineRegistry& registry, TConverter& converter) {
  for (int ordinal : kConverterOrdinals) {
    // The lambda holds converter by reference; arguments of any other alternative answer
    // kEngineNotAvailable without calling it.
    registry.Register(kVekConv, ordinal, [ordinal, &converter](const EngineArgs& a) -> std::int32_t {
      const auto* args = std::get_if<ConvertArgs>(&a);
      if (!args) return kEngineNotAvailable;
      return converter.Call(ordinal, *args);
    });
  }
}

void UnregisterConverter(EngineRegistry& registry) {
  for (int ordinal : kConverterOrdinals) registry.Unregister(kVekConv, ordinal);
}

}  // namespace qm::exchange::formats
