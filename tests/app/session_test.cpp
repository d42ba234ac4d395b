// Two script sessions on one thread, their steps interleaved: each works
// with its own configuration's chain tolerance and unit, its own engines
// and its own converter, and the end of one leaves the other working.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/config.h"
#include "app/document.h"
#include "app/script.h"
#include "app/workspace.h"
#include "common/mailbox_file.h"
#include "model/layout.h"
#include "test_support.h"

namespace qm::test {
namespace {

const std::string kHeld = std::string(QM_TEST_SOURCE_DIR) + "/exchange/fixtures/dxf/held.dxf";

// Two lines whose ends lie 0.01 apart: they meet within 0.1, not 0.001.
const char* const kGapLines[] = {
    "tool \"Diagonal Straight Line\"", "snap xy", "input x 10", "input y 10", "apply", "input x 50", "apply",
    "escape", "tool \"Diagonal Straight Line\"", "input x 50.01", "input y 10", "apply", "input y 30", "apply",
    "escape",
};

struct Session {
  Session(double chainTolerance, double unitFactor) {
    config.ChainTolerance = chainTolerance;
    config.UnitFactor = unitFactor;
    runner = std::make_unique<app::TScriptRunner>(out, err, std::string{}, &config);
  }
  int Line(const std::string& line) { return runner->RunLine(line, ++number); }
  // Everything marked, as a band round the drawing marks it.
  void MarkAll() {
    app::TDrawingDocument& doc = runner->Workspace().Document();
    TCadLayout& layout = doc.Layout();
    for (int i = 0; i < layout.LayerCount(); ++i)
      for (TCadObj* e : layout.LayerAt(i)->MemberList()) {
        e->Mark();
        doc.MarkGroup().AddMarked(e);
      }
  }
  int ExportedChains(const std::string& path) {
    TCommonReadResult r = LoadCommonFile(path, true);
    if (r.result != 0 || !r.galaxy) return -1;
    int chains = 0;
    for (const auto& g : r.galaxy->Groups()) chains += g->ChainTotal();
    return chains;
  }
  double ImportedWidth() {
    TBox box;
    if (!runner->Layout().RecalcExtents(false, box)) return 0;
    return box.Max.x - box.Min.x;
  }

  app::TConfig config;
  std::ostringstream out, err;
  std::unique_ptr<app::TScriptRunner> runner;
  int number = 0;
};

TEST(Sessions, InterleavedSessionsKeepTheirOwnSettingsAndConverter) {
  TempDir dir;
  auto loose = std::make_unique<Session>(0.1, 1);
  Session strict(0.001, 25.4);
  for (const char* line : kGapLines) {
    ASSERT_EQ(loose->Line(line), app::kScriptOk) << loose->err.str();
    ASSERT_EQ(strict.Line(line), app::kScriptOk) << strict.err.str();
  }
  ASSERT_EQ(loose->Line("openends"), app::kScriptOk);
  ASSERT_EQ(strict.Line("openends"), app::kScriptOk);
  EXPECT_EQ(loose->out.str(), "2 open ends\n");
  EXPECT_EQ(strict.out.str(), "4 open ends\n");

  // The exports chain within each session's own tolerance.
  loose->MarkAll();
  strict.MarkAll();
  ASSERT_EQ(loose->Line("export " + dir / "loose.dat"), app::kScriptOk) << loose->err.str();
  ASSERT_EQ(strict.Line("export " + dir / "strict.dat"), app::kScriptOk) << strict.err.str();
  EXPECT_EQ(loose->ExportedChains(dir / "loose.dat"), 1);
  EXPECT_EQ(strict.ExportedChains(dir / "strict.dat"), 2);

  // A foreign file comes in through each session's converter, in its unit.
  ASSERT_EQ(loose->Line("open " + kHeld), app::kScriptOk) << loose->err.str();
  ASSERT_EQ(strict.Line("open " + kHeld), app::kScriptOk) << strict.err.str();
  const double millimetres = loose->ImportedWidth();
  ASSERT_GT(millimetres, 0);
  EXPECT_NEAR(strict.ImportedWidth() * 25.4, millimetres, 1e-3 * millimetres);

  // One session ends: the other still has its converter and engines.
  loose.reset();
  ASSERT_EQ(strict.Line("new"), app::kScriptOk);
  ASSERT_EQ(strict.Line("open " + kHeld), app::kScriptOk) << strict.err.str();
  EXPECT_NEAR(strict.ImportedWidth() * 25.4, millimetres, 1e-3 * millimetres);
  EXPECT_TRUE(strict.runner->Workspace().Engines().IsAvailable(exchange::kVekUni, 1));
  EXPECT_TRUE(strict.runner->Workspace().Engines().IsAvailable(exchange::kVekStretch, 1));
}

// The dialogs' kept lengths start as millimetres in the unit of the
// configuration the workspace started with, and a reload keeps them.
TEST(Sessions, KeptDialogSettingsStartInTheUnitOfTheFirstConfiguration) {
  Session inches(0.001, 25.4);
  app::TKeptSettings& kept = inches.runner->Workspace().Kept();
  EXPECT_DOUBLE_EQ(kept.transform.translate.mx, 10 / 25.4);
  EXPECT_DOUBLE_EQ(kept.transform.rotate.mrl, 10 / 25.4);
  EXPECT_DOUBLE_EQ(kept.transform.scale.sScale, 1 / 25.4);
  kept.transform.translate.mx = 3;
  app::TConfig millimetres;
  inches.runner->Workspace().ApplyConfiguration(millimetres);
  EXPECT_DOUBLE_EQ(kept.transform.translate.mx, 3);
  Session mm(0.001, 1);
  EXPECT_DOUBLE_EQ(mm.runner->Workspace().Kept().transform.translate.mx, 10);
}

}  // namespace
}  // namespace qm::test
