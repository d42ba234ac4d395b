#pragma once
// The safety rules every program obeys, checked on the program as read
// back: a G0 changes XY only with both ends at or above the safe height and
// never descends below it; no move goes below −maxDepth; every cutting
// point (arc extremes included) lies within the box.
#include <string>

#include <gtest/gtest.h>

#include "cam/estimate.h"
#include "cam/gcode_reader.h"

namespace qm::cam::test {

struct TBox {
  double x0 = -1e300, y0 = -1e300, x1 = 1e300, y1 = 1e300;
};

inline TGcodeProgram ExpectSafe(const std::string& text, double safeZ, double maxDepth, TBox box = {},
                                double slack = 1e-4) {
  TGcodeProgram prog;
  const TCamResult r = ReadGcode(text, prog);
  EXPECT_TRUE(r.ok()) << r.message;
  TPoint3 pos{0, 0, safeZ};
  bool first = true;
  for (const TMove& m : prog.moves) {
    if (first) pos = {0, 0, m.end.z}, first = false;
    EXPECT_GE(m.end.z, -maxDepth - slack);
    if (m.kind == TMoveKind::Rapid) {
      if (m.end.x != pos.x || m.end.y != pos.y) {
        EXPECT_GE(pos.z, safeZ - slack) << "rapid across from below the safe height";
        EXPECT_GE(m.end.z, safeZ - slack) << "rapid across to below the safe height";
      }
      if (m.end.z < pos.z) {
        EXPECT_GE(m.end.z, safeZ - slack) << "rapid down below the safe height";
      }
    } else {
      auto inside = [&](double x, double y) {
        EXPECT_GE(x, box.x0 - slack);
        EXPECT_LE(x, box.x1 + slack);
        EXPECT_GE(y, box.y0 - slack);
        EXPECT_LE(y, box.y1 + slack);
      };
      inside(m.end.x, m.end.y);
      if (m.kind != TMoveKind::Linear) {
        TPointD ext[4];
        const int n = ArcExtremes({pos.x, pos.y}, {m.end.x, m.end.y}, m.centre, m.kind == TMoveKind::ArcCcw, ext);
        for (int k = 0; k < n; ++k) inside(ext[k].x, ext[k].y);
      }
    }
    pos = m.end;
  }
  return prog;
}

}  // namespace qm::cam::test
