// The ridge of a word in a TrueType face: the outlines as the text
// export hands them to the engine (conics fitted into arcs, many short
// pieces), not a hand-made shape.
#include <gtest/gtest.h>

#include <cmath>

#include "exchange/engines/engine_cores.h"
#include "exchange/ttf_word.h"

namespace qm::exchange {
namespace {

TEST(RidgeOfText, TenLetterWordGivesARidgeInsideItsLetters) {
  const auto word = test::TrueTypeWord("Engravings");
  if (!word) GTEST_SKIP() << "Liberation Sans is not installed";
  Vec3f lo, hi;
  word->GetExtent(lo, hi);
  ASSERT_LT(lo.x, hi.x);

  const TEngineOutput r = RidgeCore(*word, 0.001);
  ASSERT_EQ(r.status, kEngineOk);
  ASSERT_TRUE(r.galaxy);
  int entities = 0;
  double length = 0;
  const float slack = 1e-3f;
  for (const auto& g : r.galaxy->Groups())
    for (const auto& chain : g->Root().Children())
      for (const auto& e : chain->Entities()) {
        ++entities;
        for (const Vec3f& p : {e->P1, e->P2}) {
          ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
          EXPECT_GE(p.x, lo.x - slack);
          EXPECT_LE(p.x, hi.x + slack);
          EXPECT_GE(p.y, lo.y - slack);
          EXPECT_LE(p.y, hi.y + slack);
        }
        length += std::hypot(e->P2.x - e->P1.x, e->P2.y - e->P1.y);
      }
  // Every letter has strokes whose axis runs along them: far more ridge than
  // the word is wide.
  EXPECT_GE(r.chains, 10);
  EXPECT_GE(entities, 10);
  EXPECT_GT(length, hi.x - lo.x);
}

}  // namespace
}  // namespace qm::exchange
