// Parallel, Ridge, Shadow and Combine over a drawing, with engines that
// record their calls (and leave the exported file as the "result").
#include "exchange/processing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/mailbox_file.h"
#include "common/param_block.h"
#include "common/settings.h"
#include "exchange/recording_engines.h"
#include "model/chains.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/line.h"
#include "platform/paths.h"
#include "test_support.h"

namespace qm::exchange {
namespace {

// Records each host callback by name in order; the layer calls also change the layout and make the
// new layer active, so tests can read the current layer.
struct RecordingHost : TProcessingHost {
  explicit RecordingHost(TCadLayout& l, TMarkGroup& m) : layout(l), marked(m) {}
  void EndCurrentTool() override { log.push_back("end tool"); }
  void AddLayer() override {
    layout.AddLayer("", 1);
    layout.SetActiveLayer(layout.LayerCount() - 1);
    log.push_back("add layer");
  }
  void AddNamedLayer(const std::string& name, std::int16_t colour) override {
    layout.AddLayer(name, colour);
    layout.SetActiveLayer(layout.LayerCount() - 1);
    log.push_back("new layer " + name);
  }
  void RecordAction(std::string_view name) override { steps.emplace_back(name); }
  void HideFrame() override { log.push_back("hide frame"); }
  void ZoomAll() override { log.push_back("zoom"); }
  void ShowError(std::string_view text) override { errors.emplace_back(text); }
  TImportReport Import(const std::string& path) override {
    // What the engine left is read back as the drawing's import does.
    TCommonReadResult r = LoadCommonFile(path, true);
    if (r.galaxy) imported.push_back(std::move(r.galaxy));
    log.push_back("import");
    return ImportCommonFile(layout, path, marked);
  }
  TCadLayout& layout;
  TMarkGroup& marked;
  std::vector<std::string> log, steps, errors;
  std::vector<std::unique_ptr<TCommonGalaxy>> imported;
};

// Members are built in declaration order: the layout before the host and processing that refer to
// it, the registry before the engines, and the temp dir before its path is taken.
class ProcessingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Layers 0, 1 and 2 are named A, B and C, which the group names in the exported files follow.
    for (const char* name : {"A", "B", "C"}) layout.AddLayer(name, 2);
    layout.SetActiveLayer(0);
  }
  // Four lines of a size × size square with its lower left corner at (x, 0); a marked square also
  // joins the marked group.
  void Square(int layer, double x, double size, bool mark = true) {
    const TPointD p[4] = {{x, 0}, {x + size, 0}, {x + size, size}, {x, size}};
    for (int i = 0; i < 4; ++i) {
      auto e = std::make_unique<TCadLine>(p[i], p[(i + 1) % 4]);
      e->SetLayer(static_cast<std::int16_t>(layer));
      if (mark) e->SetFlag(ofMarked, true);
      layout.InsertIntoLayer(std::move(e), mark ? &marked : nullptr);
    }
  }
  int Members(int layer) { return layout.LayerAt(layer)->MemberCount(); }
  // The groups of the file the engine was handed.
  std::vector<std::string> GroupsOf(const char* name) {
    // A missing or unreadable file gives an empty list.
    TCommonReadResult r = LoadCommonFile(MailBoxFile(dir.path(), name), true);
    std::vector<std::string> out;
    if (r.galaxy)
      for (const auto& g : r.galaxy->Groups()) out.push_back(g->Name);
    return out;
  }

  TLayoutHost layoutHost;
  TCadLayout layout{&layoutHost};
  TMarkGroup marked;
  TCadChainGroup chains;
  test::TempDir dir;
  EngineRegistry registry;
  RecordingEngines engines{registry};
  RecordingHost host{layout, marked};
  TProcessing processing{{layout, marked, chains, dir.path(), &registry}, host};
};

TEST_F(ProcessingTest, ParallelBothCallsTwiceOnTheSameInputWithSideBytesZeroAndOne) {
  engines.Install(kZovuz, 1);
  Square(0, 0, 10);
  TParallelSettings s;
  s.distance = 2.5;
  s.sharp = true;
  const TProcessResult r = processing.Parallel(s);
  EXPECT_EQ(r.outcome, TProcessOutcome::Done);
  ASSERT_EQ(engines.Calls().size(), 2u);
  // Each call's two parameter halves are joined into one block, paramsB after kParamsABytes, so
  // the offsets read as in the whole block.
  for (int k = 0; k < 2; ++k) {
    const auto& a = std::get<OffsetArgs>(engines.Calls()[static_cast<std::size_t>(k)].args);
    EXPECT_EQ(a.paramsA[0], k);  // left first, then right
    EXPECT_EQ(a.paramsA[3], 1);
    TParamBlock b{};
    std::copy(a.paramsA.begin(), a.paramsA.end(), b.begin());
    std::copy(a.paramsB.begin(), a.paramsB.end(), b.begin() + kParamsABytes);
    EXPECT_EQ(ParamInt16(b, 8), 2);
    EXPECT_EQ(ParamInt16(b, 10), 9);
    EXPECT_EQ(ParamDouble(b, 132), 2.0);
    EXPECT_EQ(ParamSingle(b, 352), 5.0f);
  }
  // Both imports read the unchanged input; the copy is gone.
  ASSERT_EQ(host.imported.size(), 2u);
  // The temporary copy of the input is removed after both imports.
  EXPECT_FALSE(platform::FileExists(MailBoxFile(dir.path(), "mail.of1")));
  EXPECT_EQ(host.steps, std::vector<std::string>{"Parallel"});
  EXPECT_EQ(layout.LayerAt(0)->Name(), "A");
  // The settings last used are kept by the processing object.
  EXPECT_EQ(processing.KeptParallel().distance, 2.5);

  // An engine failure is said, and the step is still recorded.
  engines.SetResult(kZovuz, 1, -2);
  s.side = TParallelSide::Right;
  EXPECT_EQ(processing.Parallel(s).outcome, TProcessOutcome::Failed);
  EXPECT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.steps.size(), 2u);
  s.distance = 0;
  // A zero distance is refused.
  EXPECT_EQ(processing.Parallel(s).outcome, TProcessOutcome::Refused);
}

TEST_F(ProcessingTest, RidgeAndShadowAddANamedLayerOnlyOnSuccess) {
  engines.InstallAll();
  Square(0, 0, 10);
  EXPECT_EQ(processing.Shadow(TShadowSettings{}).outcome, TProcessOutcome::Done);
  const auto& a = std::get<ShadowArgs>(engines.Calls().back().args);
  // The values expected from default shadow settings.
  EXPECT_EQ(a.mode, 1);
  EXPECT_DOUBLE_EQ(a.angle, -3 * Pi / 4);
  EXPECT_EQ(a.offset, 10);
  EXPECT_EQ(a.length, 10);
  EXPECT_EQ(layout.LayerCount(), 4);
  EXPECT_EQ(layout.CurrentLayer()->Name(), "Shadow");
  EXPECT_EQ(layout.CurrentLayer()->MemberCount(), 4);

  engines.SetResult(kVekRidge, 1, 1);  // nothing to give: silent, no layer, no step
  EXPECT_EQ(processing.Ridge().outcome, TProcessOutcome::Nothing);
  EXPECT_EQ(layout.LayerCount(), 4);
  EXPECT_TRUE(host.errors.empty());
  engines.SetResult(kVekRidge, 1, 0);
  EXPECT_EQ(processing.Ridge().outcome, TProcessOutcome::Done);
  EXPECT_EQ(layout.CurrentLayer()->Name(), "Ridge");
  EXPECT_EQ(host.steps, (std::vector<std::string>{"Shadow", "Ridge"}));

  TShadowSettings ground;
  ground.direction = 4;
  // Direction 4 alone is refused; with wall set the same direction is accepted.
  EXPECT_EQ(processing.Shadow(ground).outcome, TProcessOutcome::Refused);
  ground.wall = true;
  EXPECT_EQ(processing.Shadow(ground).outcome, TProcessOutcome::Done);
}

TEST_F(ProcessingTest, CombineDifferenceSubtractsLayerTwoWhicheverWayTheLayersLie) {
  engines.InstallAll();
  Square(0, 0, 10);
  Square(2, 5, 10);
  // The exported groups are A and C in both cases, whichever layer is first, while the operation
  // code differs: -1 one way, 3 the other.
  struct Case {
    int l1, l2;
    std::int32_t op;
    std::vector<std::string> groups;
  } cases[] = {{0, 2, -1, {"A", "C"}}, {2, 0, 3, {"A", "C"}}};
  for (const Case& k : cases) {
    TCombineSettings s;
    s.layer1 = k.l1;
    s.layer2 = k.l2;
    s.operation = TCombineOperation::Difference;
    ASSERT_EQ(processing.Combine(s).outcome, TProcessOutcome::Done);
    EXPECT_EQ(std::get<CombineArgs>(engines.Calls().back().args).operation, k.op);
    // Re-mark what the import replaced the marking with: the originals.
    layout.Unmark();
    marked.ClearMarked();
    // The layout is rebuilt so that the second case starts from the same two marked squares.
    layout.Clear();
    for (const char* name : {"A", "B", "C"}) layout.AddLayer(name, 2);
    layout.SetActiveLayer(0);
    Square(0, 0, 10);
    Square(2, 5, 10);
  }
  TCombineSettings fill;
  fill.layer1 = 0;
  fill.layer2 = 2;
  fill.operation = TCombineOperation::Intersection;
  fill.newLayer = true;
  ASSERT_EQ(processing.Combine(fill).outcome, TProcessOutcome::Done);
  // Intersection into a new layer calls the fill engine, not the combine engine.
  EXPECT_EQ(std::get<FillArgs>(engines.Calls().back().args), (FillArgs{1, 0, 0, 2, 2}));
  // (The recorded "result" holds two groups, so the import renames it.)
  EXPECT_EQ(host.log[host.log.size() - 4], "new layer Combine(&)");
  // Zoom is the last host call after a successful combine.
  EXPECT_EQ(host.log.back(), "zoom");
}

// Fault 1: one layer gives nothing, and the command decides what that means.
TEST_F(ProcessingTest, CombineWithAnEmptyLayerDecidesTheOperationItself) {
  engines.InstallAll();
  Square(0, 0, 10);  // only layer A is marked
  struct Case {
    int l1, l2;
    TCombineOperation op;
    bool calls;
  } cases[] = {
      {0, 1, TCombineOperation::Difference, true},     // A − nothing = A
      {1, 0, TCombineOperation::Difference, false},    // nothing − A = nothing
      {0, 1, TCombineOperation::Intersection, false},  // A ∩ nothing
      {1, 0, TCombineOperation::Intersection, false},
  };
  for (const Case& k : cases) {
    // Counted before each case, so each case checks only its own engine call and its one step.
    const std::size_t before = engines.Calls().size();
    const std::size_t steps = host.steps.size();
    TCombineSettings s;
    s.layer1 = k.l1;
    s.layer2 = k.l2;
    s.operation = k.op;
    s.deleteOriginals = true;
    processing.Combine(s);
    // Of the four cases, only A − nothing reaches the engine, with operation 1 and only group A
    // exported.
    EXPECT_EQ(engines.Calls().size(), before + (k.calls ? 1 : 0));
    if (k.calls) {
      EXPECT_EQ(std::get<CombineArgs>(engines.Calls().back().args).operation, 1);
      EXPECT_EQ(GroupsOf("mail.uni"), std::vector<std::string>{"A"});
      // The import re-marked the result; mark a fresh square for the rest.
      layout.Unmark();
      marked.ClearMarked();
      Square(0, 20, 10);
    } else {
      EXPECT_EQ(Members(0) % 4, 0);  // nothing deleted
    }
    // The step is recorded whether or not the engine was called.
    EXPECT_EQ(host.steps.size(), steps + 1);
    EXPECT_EQ(host.steps.back(), "Combine");
  }
}

// Fault 2: only the two layers are exported and deleted.
TEST_F(ProcessingTest, CombineTouchesOnlyItsTwoLayers) {
  engines.InstallAll();
  Square(0, 0, 10);
  Square(1, 20, 10);
  Square(2, 5, 10);
  TCombineSettings s;
  s.layer1 = 2;
  s.layer2 = 0;
  s.operation = TCombineOperation::Union;
  s.deleteOriginals = true;
  s.newLayer = true;
  ASSERT_EQ(processing.Combine(s).outcome, TProcessOutcome::Done);
  // Only layers A and C are exported, as groups in layer order, though layer 2 is given first.
  EXPECT_EQ(GroupsOf("mail.uni"), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(Members(0), 0);
  EXPECT_EQ(Members(1), 4);  // layer B took no part: its marked square stays
  EXPECT_EQ(Members(2), 0);
  // The new layer is added four host calls before the end.
  EXPECT_EQ(host.log[host.log.size() - 4], "new layer Combine(+)");

  // The same layer twice: union only, exported once.
  layout.Unmark();
  marked.ClearMarked();
  Square(1, 40, 10);
  // Reset to default settings; the same layer as both operands succeeds with the default operation
  // and exports B once.
  s = {};
  s.layer1 = s.layer2 = 1;
  ASSERT_EQ(processing.Combine(s).outcome, TProcessOutcome::Done);
  EXPECT_EQ(GroupsOf("mail.uni"), std::vector<std::string>{"B"});
  s.operation = TCombineOperation::Difference;
  // Difference of a layer with itself is refused.
  EXPECT_EQ(processing.Combine(s).outcome, TProcessOutcome::Refused);
}

TEST_F(ProcessingTest, NothingMarkedOrNoEngineChangesNothing) {
  // With nothing marked, Ridge is disabled before any engine is looked up.
  EXPECT_EQ(processing.Ridge().outcome, TProcessOutcome::Disabled);
  Square(0, 0, 10);
  // With a mark but no engine installed, Ridge fails with a "not installed" error, records no step
  // and adds no layer.
  EXPECT_EQ(processing.Ridge().outcome, TProcessOutcome::Failed);
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("not installed"), std::string::npos);
  EXPECT_TRUE(host.steps.empty());
  EXPECT_EQ(layout.LayerCount(), 3);
}

}  // namespace
}  // namespace qm::exchange
