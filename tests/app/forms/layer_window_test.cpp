// The Layers menu and the layer tab strip in the window: emptying and
// removing layers with their questions, the tabs' looks, colour and name.
#include <QAction>

#include "app/forms/layer_tabs.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using app::TAnswer;
using C = app::TCommandId;

TEST_F(WindowTest, EmptyLayerAndRemoveAskAsTheyShould) {
  app::TCADChild& w = Start();
  DrawLine({0, 0}, {1, 1});
  prompts.answers.push_back(TAnswer::No);
  w.RunCommand(C::EmptyLayer);
  EXPECT_EQ(w.Layout().EntityCount(), 1);
  EXPECT_FALSE(prompts.askedWithCancel.back());
  prompts.answers.push_back(TAnswer::Yes);
  w.RunCommand(C::EmptyLayer);  // the only layer stays, empty
  EXPECT_EQ(w.Layout().EntityCount(), 0);
  EXPECT_EQ(w.Layout().LayerCount(), 1);
  EXPECT_EQ(w.UndoList()->Item(w.UndoList()->Index()).Name, "Empty Layer");

  // "Remove!" is for more than one layer; an empty layer goes without a question.
  EXPECT_FALSE(w.Action(C::LayerRemove)->isEnabled());
  w.RunCommand(C::AddLayer);
  EXPECT_TRUE(w.Action(C::LayerRemove)->isEnabled());
  const std::size_t asked = prompts.asked.size();
  w.RunCommand(C::LayerRemove);
  EXPECT_EQ(prompts.asked.size(), asked);
  EXPECT_EQ(TabNames(w), (std::vector<std::string>{"Layer 1"}));
  EXPECT_EQ(w.UndoList()->Item(w.UndoList()->Index()).Name, "Remove!");
  // A layer holding something is removed only after Yes.
  w.RunCommand(C::AddLayer);
  DrawLine({0, 0}, {1, 1});
  prompts.answers.push_back(TAnswer::No);
  w.RunCommand(C::LayerRemove);
  EXPECT_EQ(w.Layout().LayerCount(), 2);
  prompts.answers.push_back(TAnswer::Yes);
  w.RunCommand(C::LayerRemove);
  EXPECT_EQ(w.Layout().LayerCount(), 1);
}

TEST_F(WindowTest, LayerTabsShowContentAndVisibility) {
  app::TCADChild& w = Start();
  app::TLayerTabBar& tabs = w.LayerTabs();
  EXPECT_FALSE(tabs.TabFont(0).bold());
  EXPECT_FALSE(tabs.TabFont(0).italic());
  DrawLine({0, 0}, {1, 1});
  EXPECT_TRUE(tabs.TabFont(0).bold());
  const int visibleWidth = tabs.tabRect(0).width();

  EXPECT_TRUE(w.Action(C::LayerVisible)->isChecked());
  w.RunCommand(C::LayerVisible);
  EXPECT_FALSE(w.Layout().CurrentLayer()->IsVisible());
  EXPECT_FALSE(w.Action(C::LayerVisible)->isChecked());
  EXPECT_TRUE(tabs.TabFont(0).italic());
  EXPECT_GT(tabs.tabRect(0).width(), visibleWidth);  // 1.3 × instead of 1.2 ×
  EXPECT_EQ(w.UndoList()->Item(w.UndoList()->Index()).Name, "Visible");
  EXPECT_EQ(Text(w.StatusPanelText(3)), "");  // hidden layers have no extents

  w.RunCommand(C::ShowAllLayers);
  EXPECT_TRUE(w.Layout().CurrentLayer()->IsVisible());
  w.RunCommand(C::AddLayer);
  w.RunCommand(C::ShowActiveLayer);
  EXPECT_TRUE(w.ActiveLayerOnly());
  EXPECT_FALSE(w.Layout().LayerAt(0)->IsVisible());
  EXPECT_TRUE(w.Layout().LayerAt(1)->IsVisible());
  // Choosing a tab then shows that layer only.
  tabs.setCurrentIndex(0);
  EXPECT_EQ(w.Layout().ActiveLayer(), 0);
  EXPECT_TRUE(w.Layout().LayerAt(0)->IsVisible());
  EXPECT_FALSE(w.Layout().LayerAt(1)->IsVisible());

  // Colour and name from the layer menu.
  prompts.color = 14;
  w.RunCommand(C::LayerSetColor);
  EXPECT_EQ(w.Layout().LayerAt(0)->ColorIndex(), 14);
  EXPECT_EQ(w.CurrentColor(), 14);
  const platform::Rgb green = config->Colors().At(14);
  EXPECT_EQ(tabs.Look(0).color, QColor(green.r, green.g, green.b));
  w.RunCommand(C::LayerSetName);
  ASSERT_NE(tabs.NameEditor(), nullptr);
  emit tabs.nameEntered(0, "Border");
  EXPECT_EQ(w.Layout().LayerAt(0)->Name(), "Border");
  EXPECT_EQ(Text(tabs.tabText(0)), "Border");
  EXPECT_EQ(w.UndoList()->Item(w.UndoList()->Index()).Name, "Set Name");
}

}  // namespace
}  // namespace qm::test
