#pragma once
// A toolpath: the moves of one program in the output units, Z = 0 at the
// material's top (cuts below it are negative). Each move starts where the
// previous one ended; the first starts at an unknown position, so the
// program's preamble lifts to the safe height before any XY move.
//
// TToolpathBuilder is how every operation appends moves: it keeps the
// safety rules that do not depend on the operation (a G0 changes XY only at
// the safe height, never descends below it; a cut that descends more than
// it advances uses the plunge rate).
#include <cstdint>
#include <vector>

#include "geom/numerics.h"

namespace qm::cam {

struct TPoint3 {
  double x = 0;
  double y = 0;
  double z = 0;
  friend constexpr bool operator==(const TPoint3&, const TPoint3&) = default;
};

enum class TMoveKind : std::uint8_t {
  Rapid,   // G0
  Linear,  // G1
  ArcCw,   // G2, at constant Z
  ArcCcw,  // G3, at constant Z
};

struct TMove {
  TMoveKind kind = TMoveKind::Linear;
  TPoint3 end;
  TPointD centre;          // arcs: the exact centre (absolute)
  double feed = 0;         // cutting moves: the feed rate (units per minute)
  std::int32_t chain = -1; // the source chain (index in the operation's input order), −1 for links
};

// What an operation reports beside its moves (the summary's fields that
// the moves alone do not tell).
struct TToolpathStats {
  std::int32_t chains = 0;          // chains cut
  std::int32_t passes = 0;          // passes cut (a chain at one depth)
  std::int32_t openChainsLeftOut = 0;
  double travel = 0;                // XY of the G0 moves after the first cut
  double travelDrawingOrder = 0;    // the same in the drawing's order
  double clampedLength = 0;         // V-carve: axis length cut at the clamped depth
  double cuspHeight = 0;            // V-carve: scallops left by the clearing rings
  double tooNarrowLength = 0;       // V-carve: axis length the tip cannot reach
};

struct TToolpath {
  std::vector<TMove> moves;
  TToolpathStats stats;
};

// Appends moves with the common safety rules. Feeds: `feed` for cuts,
// `plunge` for a G1 that descends more than its XY length.
class TToolpathBuilder {
 public:
  TToolpathBuilder(TToolpath& path, double safeZ, double feed, double plunge)
      : path_(path), safeZ_(safeZ), feed_(feed), plunge_(plunge) {}

  // Where the tool is (known after the first move); z is the safe height
  // until then.
  TPoint3 Position() const { return pos_; }
  bool Started() const { return started_; }

  // Up to the safe height (a G0 Z when below it or at the start).
  void Retract();
  // To (x, y) at the safe height: retracts first when needed; nothing when
  // already there.
  void RapidTo(TPointD xy);
  // Down to z at (the current) XY: a G0 to the safe height first when
  // above it, then a G1 at the plunge rate.
  void PlungeTo(double z, std::int32_t chain);
  // A straight cut.
  void LineTo(const TPoint3& p, std::int32_t chain);
  // An arc at the current Z around `centre` to `xy` (ccw: counter-clockwise).
  void ArcTo(TPointD xy, TPointD centre, bool ccw, std::int32_t chain);
  // Retract and move to `xy` unless the tool is already there; then plunge.
  void StartCutAt(const TPoint3& p, std::int32_t chain);

  double SafeZ() const { return safeZ_; }
  double Feed() const { return feed_; }
  double PlungeFeed() const { return plunge_; }

 private:
  TToolpath& path_;
  double safeZ_;
  double feed_;
  double plunge_;
  TPoint3 pos_;
  bool started_ = false;
};

}  // namespace qm::cam
