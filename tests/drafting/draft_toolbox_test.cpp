// The drafting tool box's rules: what each button does to the tool, the
// snap mode and the boxes.
#include "drafting/draft_toolbox.h"

#include <gtest/gtest.h>

#include "drafting_fixture.h"
#include "platform/registry.h"
#include "test_support.h"

namespace qm::test {
namespace {

using B = TDraftButton;

// Pins the tool box's starting state: tool code 0 with the mark button down, snap mode 1 with
// SBFree as the last snap button, chained marking over all layers, and a glyph naming both.
TEST(DraftToolBox, StartsMarkingWithFreeSnapAndChainedMarking) {
  InputBoxes boxes;
  TDraftToolBox box(boxes);
  EXPECT_EQ(box.ToolCode(), 0);
  EXPECT_EQ(box.SnapMode(), 1);
  EXPECT_EQ(box.LastSnapButton(), B::SBFree);
  EXPECT_EQ(box.MarkMode(), kMarkChained);
  EXPECT_EQ(box.MarkLayers(), kMarkAllLayers);
  EXPECT_TRUE(box.IsDown(B::btnMark));
  EXPECT_FALSE(box.IsEnabled(B::btnAnchor));
  EXPECT_EQ(box.MarkGlyph(), "MARKCHAINALL");
  // Every button can be found by the hint a user reads.
  for (const TDraftButtonInfo& b : DraftButtons())
    if (!b.hint.empty()) {
      EXPECT_EQ(FindDraftButton(b.hint), &b) << b.name;
    }
  EXPECT_EQ(FindDraftButton("Circle by Center and Radius")->code, 143);
}

// What the tool box shows, as text, so that two moments can be compared.
std::string Shown(const TDraftToolBox& box) {
  // Tool code, snap mode, status name, then one digit per button in table order; two equal strings
  // mean the box showed the same thing.
  std::string s = std::to_string(box.ToolCode()) + " " + std::to_string(box.SnapMode()) + " " + box.StatusName() + " ";
  for (const TDraftButtonInfo& b : DraftButtons()) s += box.IsDown(b.id) ? '1' : '0';
  return s;
}

// Runs each choice as the drafting controller does (the tool box is told
// what to show) and notes what the tool box showed when the choice came.
class ChoiceRecorder : public TToolChoiceListener {
 public:
  // The listener is cleared in the destructor because the recorder is declared after the box and
  // is destroyed first.
  explicit ChoiceRecorder(TDraftToolBox& box) : box_(box) { box_.SetListener(this); }
  ~ChoiceRecorder() override { box_.SetListener(nullptr); }
  // running_ catches a second choice arriving while ShowChoice is still applying this one; the
  // state is captured before ShowChoice so it is what the box showed when the choice came.
  void ToolChosen(const TToolChoice& choice) override {
    EXPECT_FALSE(running_) << "a choice came while another one ran";
    running_ = true;
    choices.push_back(choice);
    shownAtChoice.push_back(Shown(box_));
    box_.ShowChoice(choice);
    running_ = false;
  }
  std::vector<TToolChoice> choices;
  std::vector<std::string> shownAtChoice;

 private:
  TDraftToolBox& box_;
  bool running_ = false;
};

// For each click exactly one choice must arrive, carrying kind, button and whether the button went
// down, while the box still shows the state from before the click. Anchor is re-enabled each time
// so its button can be clicked; the trash and edit buttons are clicked twice to see both down and
// up.
TEST(DraftToolBox, ReportsWhatTheUserChoseBeforeItChangesAnything) {
  InputBoxes boxes;
  TDraftToolBox box(boxes);
  ChoiceRecorder recorder(box);
  using K = TToolChoiceKind;
  const struct {
    B button;
    K kind;
    bool down;
  } cases[] = {
      {B::LineDiag, K::Tool, false},  {B::SBEnd, K::Snap, false},    {B::btnTrash, K::Delete, true},
      {B::btnTrash, K::Delete, false}, {B::btnEdit, K::Edit, true},   {B::btnEdit, K::Edit, false},
      {B::Trim1, K::Tool, false},     {B::btnMark, K::Mark, false},   {B::Polygons, K::Tool, false},
      {B::btnAnchor, K::Anchor, true}, {B::btnText, K::Text, false},  {B::SmartSearch, K::Search, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DraftButton(c.button).name);
    box.SetAnchorEnabled(true);
    const std::string before = Shown(box);
    recorder.choices.clear();
    recorder.shownAtChoice.clear();
    ASSERT_TRUE(box.Click(c.button));
    ASSERT_EQ(recorder.choices.size(), 1u);
    EXPECT_EQ(recorder.choices[0].kind, c.kind);
    EXPECT_EQ(recorder.choices[0].button, c.button);
    EXPECT_EQ(recorder.choices[0].down, c.down);
    EXPECT_EQ(recorder.shownAtChoice[0], before);
  }
  // The modifiers concern only the tool box: they act at once, unreported.
  recorder.choices.clear();
  // SBdeltaXY toggles itself and reports nothing, whereas choosing an anchor item is reported and
  // also sets the set-anchor tool code.
  ASSERT_TRUE(box.Click(B::SBdeltaXY));
  EXPECT_TRUE(box.IsDown(B::SBdeltaXY));
  EXPECT_TRUE(recorder.choices.empty());
  box.ChooseAnchorItem(TAnchorItem::SetManuallyItem);
  ASSERT_EQ(recorder.choices.size(), 1u);
  EXPECT_EQ(recorder.choices[0].kind, K::AnchorItem);
  EXPECT_EQ(recorder.choices[0].anchorItem, TAnchorItem::SetManuallyItem);
  EXPECT_EQ(box.ToolCode(), kToolSetAnchor);
}

// For each next tool, two clicks draw a line so a change is pending; onRecord runs while the step
// is recorded and checks the line tool is still shown, so the step is taken before the new tool
// shows itself.
TEST_F(DraftingTest, ANewToolRecordsTheOldToolsWorkThenShowsItself) {
  const struct {
    B next;
    std::int16_t code;
  } cases[] = {{B::Circ3Pnts, 141}, {B::btnMark, 0}, {B::btnTrash, kToolDelete}, {B::Trim1, 151}};
  for (const auto& c : cases) {
    SCOPED_TRACE(DraftButton(c.next).name);
    Tool(B::LineDiag);
    window.steps.clear();
    Click(1, 1), Click(5, 3);
    ASSERT_TRUE(window.changePending);
    // The step is recorded while the tool box still shows the line tool.
    window.onRecord = [&](std::string_view) {
      EXPECT_EQ(toolBox.ToolCode(), 101);
      EXPECT_TRUE(toolBox.IsDown(B::LineDiag));
    };
    Tool(c.next);
    window.onRecord = nullptr;
    EXPECT_EQ(window.steps, (std::vector<std::string>{"Diagonal Straight Line"}));
    EXPECT_FALSE(window.changePending);
    EXPECT_EQ(toolBox.ToolCode(), c.code);
    EXPECT_TRUE(toolBox.IsDown(c.next));
    EXPECT_EQ(toolBox.IsDown(B::btnMark), c.next == B::btnMark);
    // Going back to marking keeps the line tool's name in the status; any other tool shows its own
    // hint.
    EXPECT_EQ(toolBox.StatusName(), c.next == B::btnMark ? "Diagonal Straight Line" : DraftButton(c.next).hint);
    EXPECT_FALSE(controller.EditMode());
    EXPECT_EQ(controller.ToolState(), TToolState::Normal);
  }
}

// After SBEnd is chosen, a drawing tool presses it again and the mark button comes up.
TEST_F(DraftingTest, ADrawingToolPressesTheLastSnapButtonAgain) {
  Tool(B::SBEnd);
  Tool(B::Circ3Pnts);
  EXPECT_TRUE(toolBox.IsDown(B::SBEnd));
  EXPECT_EQ(toolBox.SnapMode(), snap::End);
  EXPECT_FALSE(toolBox.IsDown(B::btnMark));

  // The trim tool presses SBEnd and that becomes the last choice.
  Tool(B::SBMid);
  // The trim tool leaves only SBEnd and SBMid enabled and makes SBEnd the last snap choice, even
  // after SBMid was chosen before it.
  Tool(B::Trim1);
  EXPECT_EQ(toolBox.ToolCode(), 151);
  EXPECT_EQ(toolBox.LastSnapButton(), B::SBEnd);
  for (B b : {B::SBFree, B::SBCtr, B::SBInter, B::SBXY, B::SBdeltaXY, B::SBpolar, B::SBTangent, B::SBNormal,
              B::SBMidDist, B::SBGrid})
    EXPECT_FALSE(toolBox.IsEnabled(b)) << DraftButton(b).name;
  EXPECT_TRUE(toolBox.IsEnabled(B::SBEnd));
  EXPECT_TRUE(toolBox.IsEnabled(B::SBMid));
  // The horizontal line tool then presses SBEnd again and re-enables tangent snap; grid snap stays
  // disabled because the fixture's window shows no grid.
  Tool(B::LineHorz);
  EXPECT_TRUE(toolBox.IsDown(B::SBEnd));
  EXPECT_EQ(toolBox.SnapMode(), snap::End);
  EXPECT_TRUE(toolBox.IsEnabled(B::SBTangent));
  EXPECT_FALSE(toolBox.IsEnabled(B::SBGrid));  // no grid shown
}

// Each listed tool shows only its own box of the four and hides the others; the diagonal line and
// the three-point circle show none, and going back to marking hides the chamfer box.
TEST_F(DraftingTest, ToolsShowTheirBoxes) {
  const struct {
    B tool;
    const TInputBox* shown;
  } cases[] = {
      {B::LineAngL, &boxes.LALineDlg}, {B::Arc2PntR, &boxes.RadDlg},   {B::ArcC2PtR, &boxes.RadDlg},
      {B::Circ2PntR, &boxes.RadDlg},   {B::CircCtrRad, &boxes.RadDlg}, {B::Blend, &boxes.BlenDlg},
      {B::Chamfer, &boxes.ChamfDlg},   {B::LineDiag, nullptr},        {B::Circ3Pnts, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DraftButton(c.tool).name);
    Tool(c.tool);
    // The boxes are cast to one pointer type so the braced list can form a single initializer_list
    // of const TInputBox pointers.
    for (const TInputBox* b : {static_cast<const TInputBox*>(&boxes.LALineDlg), static_cast<const TInputBox*>(&boxes.RadDlg),
                               static_cast<const TInputBox*>(&boxes.BlenDlg), static_cast<const TInputBox*>(&boxes.ChamfDlg)})
      EXPECT_EQ(b->Visible(), b == c.shown) << b->Caption();
  }
  Tool(B::btnMark);
  EXPECT_FALSE(boxes.ChamfDlg.Visible());
}

// Each left press far enough from the corner steps the marking mode (chained, then all-in, then
// part-in), and the glyph combines the mode with the layer choice, e.g. MARKALLACTIVE after
// choosing the active layer.
TEST_F(DraftingTest, TheMarkButtonStepsItsModeAndGlyph) {
  // Not beyond the button's width from its corner: nothing.
  EXPECT_FALSE(toolBox.PressMarkButton(20, 20, false));
  EXPECT_EQ(toolBox.MarkMode(), kMarkChained);
  EXPECT_TRUE(toolBox.PressMarkButton(30, 30, false));
  EXPECT_EQ(toolBox.MarkMode(), kMarkAllIn);
  EXPECT_EQ(toolBox.MarkGlyph(), "MARKALLALL");
  toolBox.ChooseMarkItem(TMarkMenuItem::ActiveLayer);
  EXPECT_EQ(toolBox.MarkGlyph(), "MARKALLACTIVE");
  EXPECT_TRUE(toolBox.PressMarkButton(30, 30, false));
  EXPECT_EQ(toolBox.MarkGlyph(), "MARKPARTACTIVE");
  EXPECT_TRUE(toolBox.MarkItemChecked(TMarkMenuItem::MarkPartIn));
  // The right button only makes the marking menu the pop-up menu.
  Tool(B::LineDiag);
  EXPECT_EQ(toolBox.PopupMenu(), TToolBoxMenu::None);
  // A right press returns false and only sets the pop-up menu to the marking menu, without
  // stepping the mode.
  EXPECT_FALSE(toolBox.PressMarkButton(40, 40, true));
  EXPECT_EQ(toolBox.PopupMenu(), TToolBoxMenu::Mark);
  // A pressed-up mark button does not step.
  EXPECT_FALSE(toolBox.PressMarkButton(40, 40, false));
  EXPECT_EQ(toolBox.MarkMode(), kMarkPartIn);
}

// Pressing edit after a tool enters edit mode with tool code 0 and mid-point snap, and hides two
// dialogs, neither of them the one for the tool's entity class; pressing it again ends editing and
// brings marking back.
TEST_F(DraftingTest, EditingKeepsTheDialogOfTheToolsClass) {
  const struct {
    B tool;
    TEditDialogKind kept;
  } cases[] = {
      {B::LineAngL, TEditDialogKind::Line},   {B::Arc3Pnts, TEditDialogKind::Arc},
      {B::ArcC2Pnt, TEditDialogKind::Arc},    {B::ArcC2PtR, TEditDialogKind::Arc},
      {B::Circ2PntR, TEditDialogKind::Circle}, {B::CircCtrEdge, TEditDialogKind::Circle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DraftButton(c.tool).name);
    Tool(c.tool);
    window.hiddenDialogs.clear();
    Tool(B::btnEdit);
    EXPECT_TRUE(controller.EditMode());
    EXPECT_EQ(toolBox.ToolCode(), 0);
    EXPECT_EQ(toolBox.SnapMode(), snap::Mid);
    EXPECT_EQ(window.hiddenDialogs.size(), 2u);
    for (TEditDialogKind k : window.hiddenDialogs) EXPECT_NE(k, c.kept);
    Tool(B::btnEdit);  // up: editing ends, marking again
    EXPECT_FALSE(controller.EditMode());
    EXPECT_TRUE(toolBox.IsDown(B::btnMark));
  }
}

// With the line tool active, SBXY shows the absolute-coordinate box and SBCtr hides it again,
// becoming the last snap button.
TEST_F(DraftingTest, SnapButtonsChangeTheModeWhateverTheTool) {
  Tool(B::LineDiag);
  Tool(B::SBXY);
  EXPECT_EQ(toolBox.SnapMode(), snap::XY);
  EXPECT_TRUE(boxes.XYAbsoluteDlg.Visible());
  Tool(B::SBCtr);
  EXPECT_EQ(toolBox.SnapMode(), snap::Center);
  EXPECT_FALSE(boxes.XYAbsoluteDlg.Visible());
  EXPECT_EQ(toolBox.LastSnapButton(), B::SBCtr);
  // The two offset boxes exclude each other.
  Tool(B::SBdeltaXY);
  // Choosing polar after delta shows the polar box, hides the delta box and releases the SBdeltaXY
  // button.
  Tool(B::SBpolar);
  EXPECT_FALSE(boxes.XYDeltaDlg.Visible());
  EXPECT_TRUE(boxes.RTDeltaDlg.Visible());
  EXPECT_FALSE(toolBox.IsDown(B::SBdeltaXY));
}

// Position is written on hide and read on show through a registry file in a temporary folder, so a
// second tool box finds (300, 120).
TEST_F(DraftingTest, TheToolBoxKeepsItsPlaceInTheRegistryFile) {
  TempDir dir;
  platform::FormRegistry registry(dir.path());
  toolBox.OnShow(registry);
  toolBox.MoveTo(300, 120);
  toolBox.OnHide(registry);
  InputBoxes otherBoxes;
  TDraftToolBox other(otherBoxes);
  other.OnShow(registry);
  EXPECT_EQ(other.Bounds().left, 300);
  EXPECT_EQ(other.Bounds().top, 120);
  // The length/angle box goes above the tool box, right-aligned with it.
  other.SetBoxSize(otherBoxes.LALineDlg, 200, 80);
  other.Click(B::LineAngL);
  TFormRect r;
  ASSERT_TRUE(other.BoxPlacement(otherBoxes.LALineDlg, r));
  EXPECT_EQ(r, (TFormRect{228, 40, 200, 80}));
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

// A tool marked unavailable stays disabled, refuses its click (tool code stays 0) and is not
// re-enabled by UpdateSnapButtons.
TEST_F(DraftingTest, AToolThatIsNotAvailableStaysDisabled) {
  toolBox.SetToolAvailable(TDraftButton::Blend, false);
  EXPECT_FALSE(toolBox.IsEnabled(TDraftButton::Blend));
  EXPECT_FALSE(toolBox.Click(TDraftButton::Blend));
  EXPECT_EQ(toolBox.ToolCode(), 0);
  toolBox.UpdateSnapButtons();  // the snap rules do not enable it again
  EXPECT_FALSE(toolBox.IsEnabled(TDraftButton::Blend));
  // Without the text tool a double click is two clicks: the second press
  // takes the line's second point.
  toolBox.SetToolAvailable(TDraftButton::btnText, false);
  Tool(TDraftButton::LineDiag);
  controller.LeftPress(Px(2), Py(2));
  controller.LeftRelease(Px(2), Py(2));
  controller.DoubleClick(Px(2.0625), Py(2));
  controller.LeftPress(Px(2.0625), Py(2));
  controller.LeftRelease(Px(2.0625), Py(2));
  EXPECT_FALSE(window.textToolBoxShown);
  EXPECT_FALSE(controller.DoubleClicked());
  EXPECT_EQ(Members().size(), 1u);
  EXPECT_EQ(toolBox.ToolCode(), 101);
}

// Writing text keeps entity editing off; it comes back with the text closed.
TEST_F(DraftingTest, TheEditButtonRestsWhileTextIsWritten) {
  // ShowText(true) disables edit and refuses its click even after UpdateSnapButtons;
  // ShowText(false) enables it again.
  toolBox.SetToolAvailable(TDraftButton::btnEdit, true);
  ASSERT_TRUE(toolBox.IsEnabled(TDraftButton::btnEdit));
  toolBox.ShowText(true);
  EXPECT_FALSE(toolBox.IsEnabled(TDraftButton::btnEdit));
  EXPECT_FALSE(toolBox.Click(TDraftButton::btnEdit));
  toolBox.UpdateSnapButtons();
  EXPECT_FALSE(toolBox.IsEnabled(TDraftButton::btnEdit));
  toolBox.ShowText(false);
  EXPECT_TRUE(toolBox.IsEnabled(TDraftButton::btnEdit));
}

}  // namespace
}  // namespace qm::test
