// The workspace: one wiring of the drawing, the tools and the commands for
// every front end.
#include "app/workspace.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/config.h"
#include "app/layer_commands.h"
#include "app/script_settings.h"
#include "app/transform_command.h"
#include "common/settings.h"
#include "model/line.h"
#include "test_support.h"
#include "view/open_canvas.h"

namespace qm::test {
namespace {

using app::TWorkspace;
using app::TWorkspaceHost;
using C = app::TCommandId;

struct Host : TWorkspaceHost {
  std::vector<int> shownLayers;
  int commandsChanged = 0;
  void ActiveLayerShown(int index) override { shownLayers.push_back(index); }
  void CommandsChanged() override { ++commandsChanged; }
};

class WorkspaceTest : public ::testing::Test {
 protected:
  WorkspaceTest() {
    view.SetViewBounds(0, 0, 256, 256);
    ws.OpenUndoList(dir.path(), "1");
    ws.NewDrawing();
  }
  TempDir dir;
  view::TOpenCanvas view;
  Host host;
  TWorkspace ws{view, host};
};

TEST_F(WorkspaceTest, CommandsRunThroughOneTableThatModulesRegisterInto) {
  // The workspace's own commands are there for every front end.
  for (C id : {C::Undo, C::Redo, C::UnmarkAll, C::Delete, C::AddLayer, C::ZoomAll, C::ResetActivity})
    EXPECT_TRUE(ws.HasCommand(id)) << static_cast<int>(id);
  // A command nobody registered does nothing and says so.
  EXPECT_FALSE(ws.HasCommand(C::FileOpen));
  EXPECT_FALSE(ws.RunCommand(C::FileOpen));
  // A registration replaces the earlier one.
  std::vector<int> ran;
  ws.RegisterCommand(C::FileOpen, [&] { ran.push_back(1); });
  ws.RegisterCommand(C::FileOpen, [&] { ran.push_back(2); });
  const int before = host.commandsChanged;
  EXPECT_TRUE(ws.RunCommand(C::FileOpen));
  EXPECT_EQ(ran, std::vector<int>{2});
  EXPECT_GT(host.commandsChanged, before);

  // Add Layer through the table: one undo step, and the tab follows the
  // active layer there and back.
  ASSERT_TRUE(ws.RunCommand(C::AddLayer));
  EXPECT_EQ(ws.Layout().LayerCount(), 2);
  EXPECT_EQ(host.shownLayers.back(), 1);
  ASSERT_TRUE(ws.RunCommand(C::Undo));
  EXPECT_EQ(ws.Layout().LayerCount(), 1);
  EXPECT_EQ(host.shownLayers.back(), 0);
}

// A command with settings asks the source registered for it: Cancel runs
// nothing, a picking state waits for the click that completes the settings
// (and a second click finds nothing waiting); without a source the core
// runs with the kept settings.
TEST_F(WorkspaceTest, ACommandAsksItsSettingsSourceWhichMayAnswerAPickingState) {
  std::vector<C> asked;
  app::TSettingsAnswer answer = app::TSettingsAnswer::Cancel();
  ws.RegisterSettingsSource(C::Translate,
                            app::SettingsSource<app::TTransformSettings>([&](app::TTransformSettings& s) {
                              asked.push_back(s.command);
                              EXPECT_NE(s.dialog, nullptr);
                              return answer;
                            }));
  EXPECT_TRUE(ws.HasSettingsSource(C::Translate));
  EXPECT_FALSE(ws.HasSettingsSource(C::Rotate));
  ASSERT_TRUE(ws.RunCommand(C::Translate));
  EXPECT_EQ(asked, std::vector<C>{C::Translate});
  EXPECT_EQ(ws.Drafting().ToolState(), TToolState::Normal);
  EXPECT_FALSE(ws.PickPoint(TToolState::PickTranslate, {5, 5}));

  answer = app::TSettingsAnswer::Pick(TToolState::PickTranslate);
  ASSERT_TRUE(ws.RunCommand(C::Translate));
  EXPECT_EQ(ws.Drafting().ToolState(), TToolState::PickTranslate);
  EXPECT_TRUE(ws.PickPoint(TToolState::PickTranslate, {5, 5}));
  EXPECT_FALSE(ws.PickPoint(TToolState::PickTranslate, {5, 5}));

  // A source of another settings type is not this command's.
  ws.RegisterSettingsSource(C::Parallel, app::SettingsSource<app::TTransformSettings>(
                                             [&](app::TTransformSettings&) { return app::TSettingsAnswer::Cancel(); }));
  exchange::TParallelSettings parallel;
  EXPECT_EQ(ws.AskSettings(C::Parallel, parallel).reply, app::TSettingsReply::Ready);
}

// While a verb runs its command's core, the verb's words are the source; the
// source registered before is back afterwards. Words that do not fit cancel
// the core, and a source that is no dialog leaves the tools alone.
TEST_F(WorkspaceTest, AVerbsWordsAnswerForTheCommandWhileItsCoreRuns) {
  int windowAsked = 0;
  ws.RegisterSettingsSource(C::Translate, app::SettingsSource<app::TTransformSettings>([&](app::TTransformSettings&) {
                              ++windowAsked;
                              return app::TSettingsAnswer::Cancel();
                            }));
  EXPECT_TRUE(ws.SettingsOpenDialog(C::Translate));
  TCadObj* line = ws.Layout().CurrentLayer()->InsertMember(std::make_unique<TCadLine>(TPointD{0, 0}, TPointD{10, 0}));
  line->Mark();
  ws.Document().MarkGroup().AddMarked(line);
  const auto left = [&] {
    ws.Layout().UpdateExtents();
    return ws.Layout().GetExtents().Min.x;
  };
  const auto run = [&](app::TStop said, bool fill) {
    bool asked = false;
    const app::TStop stop = app::RunWithWords<app::TTransformSettings>(
        ws, C::Translate,
        [&](app::TTransformSettings& s) {
          EXPECT_FALSE(ws.SettingsOpenDialog(C::Translate));
          if (fill) {
            gen::TTranslateRequest by;
            by.page = gen::TTranslateRequest::Page::RelativeXY;
            by.dx = 5;
            gen::TTransformRequest request;
            request.op = by;
            request.mode = gen::TTransformMode::Move;
            s.request = request;
          }
          return said;
        },
        [&] { app::RunTransformCommand(ws, C::Translate); }, &asked);
    EXPECT_TRUE(asked);
    return stop;
  };
  EXPECT_EQ(run({2, "translate wants to, by, polar or matrix"}, false).message,
            "translate wants to, by, polar or matrix");
  EXPECT_DOUBLE_EQ(left(), 0);
  EXPECT_EQ(run({}, true).status, 0);
  EXPECT_DOUBLE_EQ(left(), 5);
  EXPECT_EQ(windowAsked, 0);
  // The window's dialog answers again.
  EXPECT_TRUE(ws.SettingsOpenDialog(C::Translate));
  ASSERT_TRUE(ws.RunCommand(C::Translate));
  EXPECT_EQ(windowAsked, 1);
}

// "Set &Color" runs its core in the workspace: the active layer and the
// current colour take what the source answers, one step; a cancelled source
// changes nothing; without a source the layer keeps its colour.
TEST_F(WorkspaceTest, TheLayerColourComesFromItsSettingsSource) {
  TCadGroup& layer = *ws.Layout().CurrentLayer();
  layer.SetColorIndex(2);
  const int steps = ws.UndoList()->Count();
  ASSERT_TRUE(ws.RunCommand(C::LayerSetColor));  // no source: the kept colour
  EXPECT_EQ(layer.ColorIndex(), 2);
  std::vector<int> shown;
  bool ok = false;
  ws.RegisterSettingsSource(C::LayerSetColor,
                            app::SettingsSource<app::TLayerColorSettings>([&](app::TLayerColorSettings& s) {
                              shown.push_back(s.colorIndex);
                              s.colorIndex = 7;
                              return ok ? app::TSettingsAnswer::Ready() : app::TSettingsAnswer::Cancel();
                            }));
  ASSERT_TRUE(ws.RunCommand(C::LayerSetColor));
  EXPECT_EQ(layer.ColorIndex(), 2);
  ok = true;
  ASSERT_TRUE(ws.RunCommand(C::LayerSetColor));
  EXPECT_EQ(shown, (std::vector<int>{2, 2}));  // the source starts from the layer's colour
  EXPECT_EQ(layer.ColorIndex(), 7);
  EXPECT_EQ(ws.CurrentColor(), 7);
  ASSERT_EQ(ws.UndoList()->Count(), steps + 2);
  EXPECT_EQ(ws.UndoList()->Item(steps + 1).Name, "Set Color");
}

// F6 does the same to the drawing for the window and for scripts: shown,
// the marks go, marking takes characters partly inside and the text opens;
// hidden, empty lines go, the marking mode comes back and "Close" is a step.
TEST_F(WorkspaceTest, TheTextToolBoxSwitchesMarkingAndClosesAsOneStep) {
  TCadObj* line = ws.Layout().CurrentLayer()->InsertMember(std::make_unique<TCadLine>(TPointD{0, 0}, TPointD{10, 0}));
  line->Mark();
  ws.ToolBox().ChooseMarkItem(TMarkMenuItem::MarkChain);
  ASSERT_TRUE(ws.RunCommand(C::ViewTextToolBox));
  EXPECT_TRUE(ws.TextBoxShown());
  EXPECT_TRUE(ws.Document().TextOpen());
  EXPECT_EQ(ws.ToolBox().MarkMode(), kMarkPartIn);
  EXPECT_FALSE(line->IsMarked());
  ws.Document().Text().StartLine(0, 0, 0, 0);  // an empty line
  ASSERT_EQ(ws.Document().Text().Paragraphs.size(), 1u);
  const int steps = ws.UndoList()->Count();
  ws.ShowTextBox(true);  // already shown: nothing
  ws.ShowTextBox(false);
  EXPECT_FALSE(ws.Document().TextOpen());
  EXPECT_EQ(ws.ToolBox().MarkMode(), kMarkChained);
  EXPECT_TRUE(ws.Document().Text().Paragraphs.empty());
  ASSERT_EQ(ws.UndoList()->Count(), steps + 1);
  EXPECT_EQ(ws.UndoList()->Item(steps).Name, "Close");
}

TEST_F(WorkspaceTest, TheConfigurationsChainToleranceReachesEndMatching) {
  TCadLayout& layout = ws.Layout();
  layout.CurrentLayer()->InsertMember(std::make_unique<TCadLine>(TPointD{0, 0}, TPointD{10, 0}));
  layout.CurrentLayer()->InsertMember(std::make_unique<TCadLine>(TPointD{10.01, 0}, TPointD{20, 0}));
  auto openEnds = [&] {
    TMarkerList ends;
    layout.FindOpenEnds(ends);
    return ends.Count();
  };
  app::TConfig config;
  config.ChainTolerance = 0.001;
  ws.ApplyConfiguration(config);
  EXPECT_EQ(openEnds(), 4);
  config.ChainTolerance = 0.1;  // a reload of the configuration
  ws.ApplyConfiguration(config);
  EXPECT_EQ(openEnds(), 2);
  config.UnitFactor = 25.4;
  ws.ApplyConfiguration(config);
  EXPECT_DOUBLE_EQ(ws.Settings().unitFactor, 25.4);
  EXPECT_DOUBLE_EQ(ws.Layout().Settings().unitFactor, 25.4);
  EXPECT_DOUBLE_EQ(ws.EngineContext().unitFactor, 25.4);
}

}  // namespace
}  // namespace qm::test
