// The "Find" window behind the "Searcher" button: the tree of a drawing's
// statistics, "&Process" marking the covered copy of a doubled line, and the
// gap markers in the view until Escape.
#include <QAbstractButton>
#include <QCheckBox>
#include <QTreeWidget>

#include "app/find_command.h"
#include "app/workspace.h"
#include "drafting/draft_toolbox.h"
#include "model/group.h"
#include "model/layout.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using C = app::TCommandId;

class FindWindowTest : public DraftingWindowTest {
 protected:
  // The top nodes' texts, and the children of each as "parent/child".
  static std::vector<std::string> TreeTexts(const QTreeWidget& tree) {
    std::vector<std::string> out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
      const QTreeWidgetItem* top = tree.topLevelItem(i);
      out.push_back(Text(top->text(0)));
      for (int k = 0; k < top->childCount(); ++k) out.push_back(Text(top->text(0) + "/" + top->child(k)->text(0)));
    }
    return out;
  }
  // Presses "Searcher"; `act` works on the window while it is shown.
  void Search(std::function<void(QWidget&)> act) {
    bool shown = false;
    WhenDialogShown([&](QWidget& d) {
      shown = true;
      act(d);
    });
    window->Workspace().ToolBox().Click(TDraftButton::SmartSearch);
    EXPECT_TRUE(shown);
  }
};

TEST_F(FindWindowTest, TheSearcherShowsTheTreeAndProcessMarksTheCoveredCopy) {
  app::TCADChild& w = Start();
  SquareView();
  ASSERT_TRUE(w.Workspace().ToolBox().ToolAvailable(TDraftButton::SmartSearch));
  DrawLine({10, 10}, {50, 10});  // Layer 1: a doubled line
  DrawLine({10, 10}, {50, 10});
  w.RunCommand(C::AddLayer);
  DrawLine({10, 30}, {50, 30});  // Layer 2: a line with two open ends
  w.RunCommand(C::AddLayer);     // Layer 3: empty
  ASSERT_EQ(w.Layout().LayerCount(), 3);

  // The tree; "Total" is open. Closing the window runs nothing.
  std::vector<std::string> tree;
  bool totalOpen = false;
  Search([&](QWidget& d) {
    auto* view = d.findChild<QTreeWidget*>("TreeView1");
    ASSERT_NE(view, nullptr);
    tree = TreeTexts(*view);
    totalOpen = view->topLevelItem(view->topLevelItemCount() - 1)->isExpanded();
    EXPECT_TRUE(d.findChild<QCheckBox*>("cbDoubles")->isChecked());
    EXPECT_TRUE(d.findChild<QCheckBox*>("cbChains")->isChecked());
    d.close();
  });
  EXPECT_EQ(tree, (std::vector<std::string>{"Layer 1", "Layer 1/2  Entities", "Layer 2", "Layer 2/1  Entities",
                                            "Layer 3", "Total", "Total/3 Layer(s)", "Total/3  Entities"}));
  EXPECT_TRUE(totalOpen);
  EXPECT_TRUE(w.Workspace().Find().Overlaps().Empty());

  // "&Process": the first copy is covered by the second, marked and framed;
  // the open ends get their markers in the view.
  const view::TPixelPoint end = w.Canvas().View().WorldToPixel({10, 30});
  const view::TRaster& screen = w.Canvas().View().WindowImage();
  const std::uint32_t before = screen.Pixel(end.x + 3, end.y + 3);
  Search([](QWidget& d) { ClickIn(d, "BBProccess"); });
  EXPECT_EQ(w.Workspace().Find().Overlaps().Count(), 1);
  EXPECT_EQ(w.Workspace().Find().Gaps().Count(), 2);
  ASSERT_EQ(w.Document().MarkGroup().MemberCount(), 1);
  EXPECT_EQ(w.Document().MarkGroup().MemberList()[0], w.Layout().LayerAt(0)->Members().At(0));
  EXPECT_TRUE(w.Document().MarkingShown());
  EXPECT_EQ(screen.Pixel(end.x + 3, end.y + 3), 0xFFFF0000u);
  EXPECT_NE(before, 0xFFFF0000u);

  // Escape clears the lists and the markers.
  Key(Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.Workspace().Find().Gaps().Empty());
  EXPECT_EQ(screen.Pixel(end.x + 3, end.y + 3), before);

  // The checks are kept from one showing to the next.
  Search([](QWidget& d) {
    d.findChild<QCheckBox*>("cbChains")->setChecked(false);
    ClickIn(d, "BBProccess");
  });
  EXPECT_EQ(w.Workspace().Find().Overlaps().Count(), 1);
  EXPECT_TRUE(w.Workspace().Find().Gaps().Empty());
  bool chains = true;
  Search([&](QWidget& d) {
    chains = d.findChild<QCheckBox*>("cbChains")->isChecked();
    d.close();
  });
  EXPECT_FALSE(chains);
}

}  // namespace
}  // namespace qm::test
