// The drafting tool box in the window: a line drawn with it, the character
// tick, the tool box's place, undo during a construction, the grid, the
// picture of the view; and Copy, Paste and Cut through the mail box.
#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>

#include "app/forms/artwork.h"
#include "drafting/forms/draft_toolbox_form.h"
#include "platform/paths.h"
#include "text/forms/text_toolbox_form.h"
#include "text/text_fixtures.h"
#include "view/forms/open_canvas_widget.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using C = app::TCommandId;

TEST_F(DraftingWindowTest, ALineDrawnWithTheToolBoxIsOneUndoStepNamedAfterTheTool) {
  app::TCADChild& w = Start();
  SquareView();
  ASSERT_NE(w.DraftToolBoxForm(), nullptr);
  // The window shows its tool box from the event loop, once it is shown itself.
  EXPECT_TRUE(WaitFor([&] { return w.DraftToolBoxForm()->isVisible(); }));
  QToolButton* lineButton = w.DraftToolBoxForm()->Button(TDraftButton::LineDiag);
  ASSERT_NE(lineButton, nullptr);
  lineButton->click();
  EXPECT_EQ(w.DraftToolBox().ToolCode(), 101);
  EXPECT_EQ(w.CursorShape(), app::kCursorFinger);

  Click({10, 10});
  Click({30, 20});
  Click({30, 20});
  Click({40, 5});
  ASSERT_EQ(w.Layout().EntityCount(), 2);
  const TCadObj* first = w.Layout().LayerAt(0)->MemberList()[0];
  EXPECT_NEAR(first->P1().x, 10, w.Canvas().View().PixelSize());
  EXPECT_NEAR(first->P2().y, 20, w.Canvas().View().PixelSize());
  EXPECT_NE(Text(w.StatusPanelText(3)), "");

  Key(Qt::Key_Escape);
  EXPECT_EQ(w.DraftToolBox().ToolCode(), 0);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Diagonal Straight Line)");
  w.RunCommand(C::Undo);
  EXPECT_EQ(w.Layout().EntityCount(), 0);
  w.RunCommand(C::Redo);
  EXPECT_EQ(w.Layout().EntityCount(), 2);

  // Add Layer while the tool is active: the tool draws into the new layer.
  lineButton->click();
  Click({5, 40});
  w.RunCommand(C::AddLayer);
  Click({5, 40});
  Click({25, 40});
  ASSERT_EQ(w.Layout().LayerCount(), 2);
  EXPECT_EQ(w.Layout().LayerAt(1)->MemberCount(), 1);
  EXPECT_EQ(w.Layout().LayerAt(0)->MemberCount(), 2);
  w.RunCommand(C::Undo);  // the line, recorded first
  w.RunCommand(C::Undo);  // the layer
  ASSERT_EQ(w.Layout().LayerCount(), 1);
  Key(Qt::Key_Escape);

  // Marking by a click and deleting with the Delete command: one step. The
  // marking starts chained, so the click takes both connected lines.
  Click({20, 15});
  EXPECT_TRUE(w.Action(C::UnmarkAll)->isEnabled());
  w.RunCommand(C::Delete);
  EXPECT_EQ(w.Layout().EntityCount(), 0);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Delete Entities. Use Right Mouse to Set.)");
}

TEST_F(DraftingWindowTest, TheCharacterTickRedrawsOnlyWhereTextChanged) {
  app::TCADChild& w = Start();
  SquareView();
  TFakeFonts fonts;
  text::TTextLayout& t = w.Document().Text();
  text::TFontSource* own = t.Fonts();
  t.SetFonts(&fonts);
  t.Params.font = Vector("Box7");
  t.Params.height = 6;
  t.Params.kernMode = 'W';
  w.Document().SetTextOpen(true);  // keys reach the text
  t.StartLine(0, 0, 8, 30);
  w.Workspace().Redraw();
  view::TRaster& buffer = w.Canvas().View().BufferImage();
  // A pixel far from the text, changed behind the view's back: only a full
  // redraw would paint it over.
  buffer.SetPixel(1, 1, 0xFF123456u);
  for (const char* c : {"H", "A", "H"}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString::fromLatin1(c));
    QApplication::sendEvent(&w.Canvas(), &press);
  }
  ASSERT_EQ(t.CharacterCount(), 3);
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(&w.Canvas(), &back);
  ASSERT_EQ(t.CharacterCount(), 2);
  // A pixel amid the text, changed behind the view's back too: the tick
  // draws the region of the changed characters again, this pixel with it.
  TBox placed;
  ASSERT_TRUE(t.Extents(false, placed));
  const view::TPixelPoint amid =
      w.Canvas().View().WorldToPixel({(placed.Min.x + placed.Max.x) / 2, (placed.Min.y + placed.Max.y) / 2});
  constexpr std::uint32_t kMarker = 0xFF654321u;
  buffer.SetPixel(amid.x, amid.y, kMarker);
  ASSERT_TRUE(WaitFor([&] { return buffer.Pixel(amid.x, amid.y) != kMarker; }));  // the tick
  EXPECT_EQ(buffer.Pixel(1, 1), 0xFF123456u);
  const view::TRaster ticked = buffer;
  w.Canvas().View().RebuildView();
  int differ = 0;
  for (int y = 0; y < buffer.Height(); ++y)
    for (int x = 0; x < buffer.Width(); ++x) differ += (x != 1 || y != 1) && ticked.Pixel(x, y) != buffer.Pixel(x, y);
  EXPECT_EQ(differ, 0);
  t.SetFonts(own);
}

TEST_F(DraftingWindowTest, TheToolBoxOpensOverTheViewClearOfEveryToolBar) {
  app::TCADChild& w = Start();
  ASSERT_NE(w.DraftToolBoxForm(), nullptr);
  ASSERT_TRUE(WaitFor([&] { return w.DraftToolBoxForm()->isVisible(); }));
  const QRect box = w.DraftToolBoxForm()->frameGeometry();
  const QRect view(w.Canvas().mapToGlobal(QPoint(0, 0)), w.Canvas().size());
  EXPECT_TRUE(view.contains(box));
  int bars = 0;
  for (const QToolBar* t : w.findChildren<QToolBar*>()) {
    if (!t->isVisible()) continue;
    ++bars;
    const QRect r(t->mapToGlobal(QPoint(0, 0)), t->size());
    EXPECT_FALSE(r.intersects(box)) << t->objectName().toStdString();
  }
  EXPECT_GT(bars, 0);
}

TEST_F(DraftingWindowTest, UndoDuringAConstructionLeavesNothingDangling) {
  app::TCADChild& w = Start();
  SquareView();
  DrawLine({5, 5}, {50, 5});
  w.DraftToolBox().Click(TDraftButton::LineDiag);
  w.DraftToolBox().Click(TDraftButton::SBEnd);
  Click({5.5, 5});  // a click that refers to the line
  ASSERT_EQ(w.Drafting().Identifier().Counter(), 1);
  w.RunCommand(C::Undo);  // the line goes
  EXPECT_EQ(w.Drafting().Identifier().Counter(), 0);
  EXPECT_EQ(w.Layout().EntityCount(), 0);
  EXPECT_EQ(w.DraftToolBox().ToolCode(), 101);
  Mouse(w.Canvas(), QEvent::MouseButtonPress, At({10, 10}), Qt::LeftButton);
  EXPECT_EQ(w.CursorShape(), app::kCursorNoEntry);  // nothing to snap to now
  EXPECT_EQ(w.Drafting().Identifier().Counter(), 0);
  Mouse(w.Canvas(), QEvent::MouseButtonRelease, At({10, 10}), Qt::LeftButton);
  EXPECT_EQ(w.CursorShape(), app::kCursorFinger);
}

TEST_F(DraftingWindowTest, TheGridCommandEnablesTheGridSnap) {
  app::TCADChild& w = Start();
  EXPECT_FALSE(w.DraftToolBox().IsEnabled(TDraftButton::SBGrid));
  w.Grid().show = true;
  w.DraftToolBox().UpdateSnapButtons();
  EXPECT_TRUE(w.DraftToolBox().IsEnabled(TDraftButton::SBGrid));
  SquareView();
  w.Grid().xSpacing = w.Grid().ySpacing = 5;
  w.DraftToolBox().Click(TDraftButton::CircCtrEdge);
  w.DraftToolBox().Click(TDraftButton::SBGrid);
  Click({19.3, 21.2});
  Click({26, 19});
  ASSERT_EQ(w.Layout().EntityCount(), 1);
  const TCadObj* c = w.Layout().LayerAt(0)->MemberList()[0];
  EXPECT_EQ(c->P1(), (TPointD{20, 20}));
  EXPECT_DOUBLE_EQ(c->P2().x, 5);
}

TEST_F(DraftingWindowTest, TheGridDialogSetsTheIsometricGridAndCancelKeepsTheSettings) {
  app::TCADChild& w = Start();
  SquareView();
  auto answer = [](QWidget& d, QDialogButtonBox::StandardButton button) {
    auto* box = d.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    box->button(button)->click();
  };
  auto typeIsometric = [](QWidget& d) {
    ASSERT_EQ(d.objectName(), "XYGridForm");
    TypeIn(d, "XSpaceCE", "10");
    ClickIn(d, "IsoGridCB");
    ClickIn(d, "ShowCB");
  };
  // Cancel: what was typed is dropped.
  const view::TGridSettings before = w.Grid();
  ASSERT_FALSE(before.show);
  ASSERT_FALSE(before.isometric);
  WhenDialogShown([&](QWidget& d) {
    typeIsometric(d);
    answer(d, QDialogButtonBox::Cancel);
  });
  w.RunCommand(C::ViewGrid);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(w.Grid().show, before.show);
  EXPECT_EQ(w.Grid().isometric, before.isometric);
  EXPECT_EQ(w.Grid().xSpacing, before.xSpacing);
  EXPECT_FALSE(w.DraftToolBox().IsEnabled(TDraftButton::SBGrid));
  // OK: the isometric grid, shown, and its snap on offer.
  WhenDialogShown([&](QWidget& d) {
    typeIsometric(d);
    answer(d, QDialogButtonBox::Ok);
  });
  w.RunCommand(C::ViewGrid);
  EXPECT_TRUE(w.Grid().show);
  EXPECT_TRUE(w.Grid().isometric);
  EXPECT_EQ(w.Grid().xSpacing, 10);
  ASSERT_TRUE(w.DraftToolBox().IsEnabled(TDraftButton::SBGrid));
  w.DraftToolBox().Click(TDraftButton::LineDiag);
  w.DraftToolBox().Click(TDraftButton::SBGrid);
  Click({4, 8});
  Click({30, 0});
  ASSERT_EQ(w.Layout().EntityCount(), 1);
  const TCadObj* line = w.Layout().LayerAt(0)->MemberList()[0];
  EXPECT_EQ(line->P1().x, 5);
  EXPECT_NEAR(line->P1().y, 8.660254, 1e-6);
}

// The tool boxes' buttons take their rows' states: the drafting text
// button is off while the font editor is shown (the window tells its tool
// box too), the anchor and the text tool box's alignments
// and stack wizard follow what is marked.
TEST_F(DraftingWindowTest, TheToolBoxesButtonsFollowTheirRows) {
  app::TCADChild& w = Start();
  SquareView();
  QToolButton* write = w.DraftToolBoxForm()->Button(TDraftButton::btnText);
  EXPECT_TRUE(write->isEnabled());
  w.WindowMessage(app::kMsgFontEditorShown, 1, 0);
  EXPECT_FALSE(write->isEnabled());
  EXPECT_FALSE(w.DraftToolBox().IsEnabled(TDraftButton::btnText));
  w.WindowMessage(app::kMsgFontEditorShown, 0, 0);
  EXPECT_TRUE(write->isEnabled());

  QToolButton* anchor = w.DraftToolBoxForm()->Button(TDraftButton::btnAnchor);
  EXPECT_FALSE(anchor->isEnabled());
  TCadGroup& layer = *w.Layout().CurrentLayer();
  layer.InsertMember(std::make_unique<TCadLine>(TPointD{10, 10}, TPointD{30, 10}));
  w.RedrawAll();
  Click({20, 10});
  ASSERT_TRUE(w.Document().MarkingShown());
  EXPECT_TRUE(anchor->isEnabled());
  w.RunCommand(C::UnmarkAll);
  EXPECT_FALSE(anchor->isEnabled());

  // The text tool box: nothing marked, its alignments and the stack wizard
  // are off; marked text turns them on once the window updates.
  const auto button = [&](const char* name) {
    return w.TextToolBoxForm()->findChild<QAbstractButton*>(name)->isEnabled();
  };
  w.RunCommand(C::ViewTextToolBox);
  ASSERT_TRUE(w.TextToolBoxForm()->isVisible());
  EXPECT_FALSE(button("SBAlignLeft"));
  EXPECT_FALSE(button("SBExplode"));
  EXPECT_TRUE(button("ApplyHeight"));
  TFakeFonts fonts;
  text::TTextLayout& t = w.Document().Text();
  text::TFontSource* own = t.Fonts();
  t.SetFonts(&fonts);
  t.Params.font = Vector("Box7");
  t.StartLine(0, 0, 8, 30);
  for (char c : std::string("HH")) t.Key(static_cast<std::uint16_t>(c));
  t.Mark();
  w.UpdateCommands();
  EXPECT_TRUE(button("SBAlignLeft"));
  EXPECT_TRUE(button("SBExplode"));
  EXPECT_TRUE(button("SBCharmap"));  // the extended keyboard types at the current line
  w.TextToolBoxForm()->close();
  t.SetFonts(own);
}

TEST_F(DraftingWindowTest, AScreenshotShowsTheDrawing) {
  const std::string path = tmp / "plate.qmd";
  MakeDrawing(path, {{{0, 0}, {100, 0}}, {{100, 0}, {100, 50}}, {{100, 50}, {0, 50}}, {{0, 50}, {0, 0}}}, 12);
  prompts.openFiles.push_back(path);
  app::TCADChild& w = Start();
  w.RunCommand(C::FileOpen);
  ASSERT_EQ(w.Layout().EntityCount(), 4);
  EXPECT_EQ(Text(w.StatusPanelText(3)), "W: 100.0000 H: 50.0000");
  QApplication::processEvents();
  const QImage shot = w.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const std::string png = tmp / "window.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(png), "PNG"));
  const QImage back(QString::fromStdString(png));
  ASSERT_EQ(back.size(), shot.size());

  // The rectangle's edges in the layer's colour, where the view shows them.
  const platform::Rgb c = config->Colors().At(12);
  const QColor layerColor(c.r, c.g, c.b);
  const QPoint origin = w.Canvas().mapTo(&w, QPoint(0, 0));
  const view::TPixelPoint bottomMid = w.Canvas().View().WorldToPixel({50, 0});
  const view::TPixelPoint rightMid = w.Canvas().View().WorldToPixel({100, 25});
  auto near = [&](view::TPixelPoint p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (back.pixelColor(origin.x() + p.x + dx, origin.y() + p.y + dy) == layerColor) return true;
    return false;
  };
  EXPECT_TRUE(near(bottomMid));
  EXPECT_TRUE(near(rightMid));
  int count = 0;
  for (int y = 0; y < back.height(); ++y)
    for (int x = 0; x < back.width(); ++x) count += back.pixelColor(x, y) == layerColor;
  EXPECT_GT(count, 400);  // four edges across most of the view
}

// Copy, Paste and Cut through the mail box, as the menu runs them.
TEST_F(DraftingWindowTest, CopyPasteAndCutGoThroughTheMailBox) {
  app::TCADChild& w = Start();
  SquareView();
  TCadGroup& layer = *w.Layout().CurrentLayer();
  const TPointD corners[] = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
  for (int k = 0; k < 4; ++k) layer.InsertMember(std::make_unique<TCadLine>(corners[k], corners[(k + 1) % 4]));
  w.RedrawAll();
  Click({20, 10});  // chained marking: the whole outline
  ASSERT_EQ(w.Document().MarkGroup().MemberCount(), 4);
  ASSERT_TRUE(w.Action(C::Copy)->isEnabled());
  w.RunCommand(C::Copy);
  EXPECT_TRUE(platform::FileExists(configDir + "/mail-box/mail.dat"));
  w.RunCommand(C::UnmarkAll);
  w.RunCommand(C::Paste);
  EXPECT_EQ(w.Layout().EntityCount(), 8);
  EXPECT_EQ(w.Document().MarkGroup().MemberCount(), 4);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Paste)");
  w.RunCommand(C::Cut);
  EXPECT_EQ(w.Layout().EntityCount(), 4);
  w.RunCommand(C::Undo);
  EXPECT_EQ(w.Layout().EntityCount(), 8);
  // F7 shows the chains in bold until the next redraw, and leaves no chain
  // behind.
  Click({20, 10});
  auto inked = [&] {
    const view::TRaster& b = std::as_const(w.Canvas().View()).BufferImage();
    const std::uint32_t background = b.Pixel(0, 0);
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, y) != background ? 1 : 0;
    return n;
  };
  w.RedrawAll();
  const int thin = inked();
  // The key of the hidden item: the window's action that carries F7.
  QAction* f7 = nullptr;
  for (QAction* a : w.actions())
    if (a->shortcut() == QKeySequence(Qt::Key_F7)) f7 = a;
  ASSERT_NE(f7, nullptr);
  ASSERT_TRUE(f7->isEnabled());
  f7->trigger();
  EXPECT_GT(inked(), 2 * thin);
  w.RedrawAll();
  EXPECT_EQ(inked(), thin);
  // (Undo replaced the layers: the layer is looked up again.)
  for (const TCadObj* e : w.Layout().CurrentLayer()->MemberList()) EXPECT_FALSE(e->IsChainFwd() || e->IsChainBack());
}

}  // namespace
}  // namespace qm::test
