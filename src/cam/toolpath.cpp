/*
 * Implements the builder that every operation appends moves through. Each call sets pos_ to its
 * move's end, so the next call knows where the tool is. started_ stays false until the first
 * RapidTo, which stands for the unknown start position.
 */
#include "cam/toolpath.h"

#include <cmath>

namespace qm::cam {

void TToolpathBuilder::Retract() {
  // Before the first move the program's preamble has lifted the tool.
  if (!started_ || pos_.z >= safeZ_) return;
  TMove m;
  m.kind = TMoveKind::Rapid;
  m.end = {pos_.x, pos_.y, safeZ_};
  path_.moves.push_back(m);
  pos_.z = safeZ_;
}

void TToolpathBuilder::RapidTo(TPointD xy) {
  // Already at this XY: no retract and no move.
  if (started_ && pos_.x == xy.x && pos_.y == xy.y) return;
  if (started_) Retract();
  else pos_.z = safeZ_;
  TMove m;
  m.kind = TMoveKind::Rapid;
  m.end = {xy.x, xy.y, pos_.z};
  path_.moves.push_back(m);
  pos_.x = xy.x;
  pos_.y = xy.y;
  started_ = true;
}

void TToolpathBuilder::PlungeTo(double z, std::int32_t chain) {
  if (z == pos_.z) return;
  TMove m;
  m.kind = TMoveKind::Linear;
  m.end = {pos_.x, pos_.y, z};
  // Descending uses the plunge rate, rising the feed.
  m.feed = z < pos_.z ? plunge_ : feed_;
  m.chain = chain;
  path_.moves.push_back(m);
  pos_.z = z;
}

void TToolpathBuilder::LineTo(const TPoint3& p, std::int32_t chain) {
  if (p == pos_) return;
  const double xy = std::hypot(p.x - pos_.x, p.y - pos_.y);
  const double down = pos_.z - p.z;
  TMove m;
  m.kind = TMoveKind::Linear;
  m.end = p;
  // Plunge rate only when descent exceeds XY length: 3 down over 2 across uses plunge, 1 down over
  // 2 across uses feed.
  m.feed = down > xy ? plunge_ : feed_;
  m.chain = chain;
  path_.moves.push_back(m);
  pos_ = p;
}

void TToolpathBuilder::ArcTo(TPointD xy, TPointD centre, bool ccw, std::int32_t chain) {
  TMove m;
  m.kind = ccw ? TMoveKind::ArcCcw : TMoveKind::ArcCw;
  // Z is kept, so an arc never changes height.
  m.end = {xy.x, xy.y, pos_.z};
  m.centre = centre;
  m.feed = feed_;
  m.chain = chain;
  path_.moves.push_back(m);
  pos_.x = xy.x;
  pos_.y = xy.y;
}

void TToolpathBuilder::StartCutAt(const TPoint3& p, std::int32_t chain) {
  // The rapid is skipped when already started at this XY, leaving only the plunge.
  if (!started_ || pos_.x != p.x || pos_.y != p.y) RapidTo({p.x, p.y});
  PlungeTo(p.z, chain);
}

}  // namespace qm::cam
