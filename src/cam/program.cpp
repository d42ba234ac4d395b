/*
 * Runs the whole way from a galaxy in drawing units to G-code text. MakeProgram checks the
 * settings, then lets PlaceGalaxy scale and shift the galaxy in place, then reaches the operation
 * through MakeToolpath, writes the text, and reads it back so the read-back program can be
 * measured for the summary. Each step returns at the first failed result. `out` is assigned only
 * after every step has succeeded, so a caller's earlier program survives a failure.
 */
#include "cam/program.h"

#include <cmath>

#include "cam/engrave.h"
#include "cam/gcode_reader.h"
#include "cam/gcode_writer.h"
#include "cam/pocket.h"
#include "cam/profile.h"
#include "cam/regions.h"
#include "cam/vcarve.h"
#include "common/common_objects.h"

namespace qm::cam {

bool OutputInches(const TToolpathSettings& s, double mmPerDrawingUnit) {
  // With drawing units the drawing itself decides: a unit of exactly 25.4 mm (within 1e-9) means
  // inches, and any other length means millimetres.
  if (s.units == TOutputUnits::Drawing) return std::fabs(mmPerDrawingUnit - 25.4) < 1e-9;
  return s.units == TOutputUnits::In;
}

TCamResult MakeToolpath(const TCommonGalaxy& galaxy, const TToolpathSettings& s, TToolpath& out) {
  switch (s.op) {
    case TCamOp::Engrave: return Engrave(galaxy, s, out);
    case TCamOp::Profile: return Profile(galaxy, s, out);
    case TCamOp::Pocket: return MakePocket(galaxy, s, out);
    case TCamOp::VCarve: return MakeVCarve(galaxy, s, out);
  }
  return TCamResult::Fail(TCamStatus::BadSettings, "Unknown operation");
}

TCamResult PlaceGalaxy(TCommonGalaxy& galaxy, double mmPerDrawingUnit, const TToolpathSettings& s, TPlacement& at) {
  // Example: a drawing in centimetres (mmPerDrawingUnit 10) written in inches gives 10 / 25.4 ≈
  // 0.3937 inches per drawing unit; written in millimetres the scale stays 10.
  const double scale = mmPerDrawingUnit / (OutputInches(s, mmPerDrawingUnit) ? 25.4 : 1);
  // The negated comparison also rejects NaN, which a plain `scale <= 0` test would let through.
  if (!(scale > 0) || !std::isfinite(scale))
    return TCamResult::Fail(TCamStatus::BadSettings, "The drawing's unit is not a length");
  at.scale = scale;
  at.shift = ToOutputUnits(galaxy, scale, s.origin);
  return {};
}

TCamResult MakeProgram(TCommonGalaxy& galaxy, double mmPerDrawingUnit, const TToolpathSettings& s, TProgram& out) {
  if (TCamResult r = s.Check(); !r.ok()) return r;
  const bool inches = OutputInches(s, mmPerDrawingUnit);
  TProgram p;
  if (TCamResult r = PlaceGalaxy(galaxy, mmPerDrawingUnit, s, p.placement); !r.ok()) return r;
  if (TCamResult r = MakeToolpath(galaxy, s, p.path); !r.ok()) return r;
  if (TCamResult r = WriteGcode(p.path, GcodeOptionsOf(s, inches), p.text); !r.ok()) return r;
  TGcodeProgram back;
  // The measures come from the text as read back, with a line limit of a hundred times
  // kMaxProgramLines. Text that does not parse is reported as a library failure.
  if (TCamResult r = ReadGcode(p.text, back, kMaxProgramLines * 100); !r.ok())
    return TCamResult::Fail(TCamStatus::LibraryFailure, "The program written does not read back: " + r.message);
  p.summary.op = s.op;
  p.summary.inches = inches;
  p.summary.dialect = s.dialect;
  p.summary.tool = s.tool;
  p.summary.stats = p.path.stats;
  p.summary.measures = MeasureProgram(back, s.RapidOr(inches));
  p.summary.bytes = static_cast<std::int64_t>(p.text.size());
  out = std::move(p);
  return {};
}

}  // namespace qm::cam
