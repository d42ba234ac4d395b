/*
 * Checks the application's command table and the enabled, checked and visible states computed for
 * its commands and tool buttons. A TCommand row can be found by item name, button tag, button name
 * and script verb, and each lookup must return the same row. TCommandFacts describes the drawing
 * and the window, and ComputeCommandStates turns it into a TCommandStates indexed both by command
 * id and by tool-button row. Favourable builds facts in which every command is enabled. Each case
 * then changes one or two facts and compares the resulting set of disabled commands or buttons
 * exactly.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/commands.h"
#include "drafting/draft_toolbox.h"
#include "text/tools/text_buttons.h"

using namespace qm::app;
using C = TCommandId;

TEST(CommandTable, ButtonTagsAreThoseOfTheLayoutFile) {
  // The tags by which the toolbar layout file names the buttons.
  const std::pair<int, const char*> tags[] = {
      {1, "SBSorvel"},        {3, "SBTornak"},          {4, "SBImgel"},          {9, "SBFileNew"},
      {10, "SBFileOpen"},     {11, "SBFileSave"},       {12, "SBFileSaveAs"},    {13, "SBPrint"},
      {14, "SBPrinterSetup"}, {15, "SBExit"},           {16, "SBUndo"},          {17, "SBRedo"},
      {18, "SBZoomDouble"},   {19, "SBZoomHalf"},       {20, "SBZoomAll"},       {21, "SBZoomPrev"},
      {22, "SBZoomWindow"},   {23, "SBZoomSelected"},   {25, "SBAbout"},         {26, "SBHelp"},
      {27, "SBHelpSearch"},   {28, "SBHelpOnHelp"},     {31, "SBCut"},           {32, "SBCopy"},
      {33, "SBPaste"},        {34, "SBDelete"},         {35, "SBViewToolbox"},   {36, "SBTranslate"},
      {37, "SBRotate"},       {38, "SBScale"},          {39, "SBMirror"},        {40, "SBTextToolBox"},
      {41, "SBMeasure"},      {42, "SBGrid"},           {43, "SBFontEditor"},    {44, "SBUnmarkAll"},
      {45, "SBClearLayer"},   {46, "SBHideAllLayers"},  {47, "SBShowActiveLayer"}, {48, "SBshowAllLayers"},
      {49, "SBAddLayer"},     {50, "SBStretch"},        {51, "SBshadow"},        {52, "SBParallel"},
      {53, "SBRidge"},        {54, "SBoptions"},        {55, "SBCombine"},       {56, "SBResetActivity"},
      {57, "SBArrowsOnOff"},  {58, "SBShowPict"},
  };
  // The tag list must match ButtonTags in both size and order, so a new button needs its tag added
  // here in the same position.
  ASSERT_EQ(ButtonTags().size(), std::size(tags));
  for (std::size_t i = 0; i < std::size(tags); ++i) {
    EXPECT_EQ(ButtonTags()[i], tags[i].first);
    // Each tag must resolve to a row with the matching button name, and looking that name up again
    // must return the very same row pointer.
    const TCommand* c = FindCommandByButtonTag(tags[i].first);
    ASSERT_NE(c, nullptr) << tags[i].first;
    EXPECT_EQ(c->button, tags[i].second);
    EXPECT_EQ(FindCommandByButton(tags[i].second), c);
  }
  // Tag 24 falls in a gap in the numbering and 0 is below the first tag, so neither has a row.
  EXPECT_EQ(FindCommandByButtonTag(24), nullptr);
  EXPECT_EQ(FindCommandByButtonTag(0), nullptr);
}

// Item names must be non-empty, unique and resolve to their own row. Shortcuts may be empty, but
// no two rows may share a non-empty one.
TEST(CommandTable, NamesAndShortcutsAreUnique) {
  std::set<std::string_view> items, shortcuts;
  for (const auto& c : CommandTable()) {
    EXPECT_FALSE(c.item.empty());
    EXPECT_TRUE(items.insert(c.item).second) << c.item;
    if (!c.shortcut.empty()) {
      EXPECT_TRUE(shortcuts.insert(c.shortcut).second) << c.shortcut;
    }
    EXPECT_EQ(FindCommandByItem(c.item), &c);
  }
  // A second key takes no key of a row, nor another second key.
  for (const TSecondKey& k : SecondKeys()) EXPECT_TRUE(shortcuts.insert(k.key).second) << k.key;
}

// A script verb runs one command's core; a command with settings can be
// run from a script.
TEST(CommandTable, VerbsAreUniqueAndEveryCommandWithSettingsHasOne) {
  std::set<std::string_view> verbs;
  // A command with settings must have a verb, and a command without settings may still have one.
  // Every non-empty verb must be unique and resolve to its own row.
  for (const auto& c : CommandTable()) {
    if (HasSettings(c)) {
      EXPECT_FALSE(c.verb.empty()) << c.item;
    }
    if (c.verb.empty()) continue;
    EXPECT_TRUE(verbs.insert(c.verb).second) << c.verb;
    EXPECT_EQ(FindCommandByVerb(c.verb), &c);
  }
  EXPECT_EQ(FindCommandByVerb("parallel"), &Command(C::Parallel));
  // An empty verb matches nothing, even though many rows have an empty verb.
  EXPECT_EQ(FindCommandByVerb(""), nullptr);
  EXPECT_EQ(FindCommandByVerb("no-such-verb"), nullptr);
}

// Pins the exact item, caption, shortcut and button strings of a sample of rows. An empty string
// means the row has no caption, shortcut or button.
TEST(CommandTable, RowsAsTheMenuShowsThem) {
  struct Row {
    C id;
    const char *item, *caption, *shortcut, *button;
  } rows[] = {
      {C::FileSaveAs, "FileSaveAsItem", "Save &As...", "", "SBFileSaveAs"},
      {C::FileExit, "FileExitItem", "E&xit", "Alt+F4", "SBExit"},
      {C::RecentFile3, "N1File3", "", "Ctrl+3", ""},
      {C::Redo, "RedoItem", "&Redo", "Shift+Alt+Backspace", "SBRedo"},
      // The "Delete" button selects the delete tool; Empty Layer has its own button.
      {C::Delete, "DeleteItem", "&Delete", "Del", "SBDelete"},
      {C::EmptyLayer, "DeleteEntitiesItem", "&Empty Layer ...", "Ctrl+Del", "SBClearLayer"},
      {C::ResetActivity, "EscapeItem", "&Reset Activity", "Esc", "SBResetActivity"},
      {C::ZoomSelected, "ZoomSelectedItem", "Zoom S&elected", "Ctrl+E", "SBZoomSelected"},
      {C::ShowPicture, "Background1", "&Show Picture On/Off", "Ctrl+B", "SBShowPict"},
      {C::Shadow, "ShadowItem", "S&hadow...", "", "SBshadow"},
      {C::HelpSearch, "HelpSearchforItem", "&Search for Help On ...", "", "SBHelpSearch"},
      {C::CustomizeToolbars, "CustomizeToolbars", "&Customize Toolbars ...", "", ""},
  };
  for (const auto& r : rows) {
    const TCommand& c = Command(r.id);
    EXPECT_EQ(c.item, r.item);
    EXPECT_EQ(c.caption, r.caption) << r.item;
    EXPECT_EQ(c.shortcut, r.shortcut) << r.item;
    EXPECT_EQ(c.button, r.button) << r.item;
  }
}

// The expectations show that ButtonHint derives the hint from a caption by dropping "&" and a
// trailing " ...". For example, "Zoom &Tout ..." gives "Zoom Tout". ShowPicture keeps "Show
// Picture" even when given "x". ActionName gives the undo step name, and both recent-file entries
// are named "Open".
TEST(CommandTable, HintsAndUndoStepNames) {
  EXPECT_EQ(ButtonHint(Command(C::ZoomAll)), "Zoom All");
  EXPECT_EQ(ButtonHint(Command(C::FilePrint)), "Print");
  EXPECT_EQ(ButtonHint(Command(C::ZoomAll), "Zoom &Tout ..."), "Zoom Tout");  // a translated caption
  EXPECT_EQ(ButtonHint(Command(C::Arrows)), "Show Arrows");
  EXPECT_EQ(ButtonHint(Command(C::ShowPicture), "x"), "Show Picture");
  EXPECT_EQ(ButtonHint(Command(C::EmptyLayer)), "Empty Layer");
  EXPECT_EQ(ActionName(Command(C::EmptyLayer)), "Empty Layer");
  EXPECT_EQ(ActionName(Command(C::LayerSetName)), "Set Name");
  EXPECT_EQ(ActionName(Command(C::RecentFile2)), "Open");
}

namespace {
// A drawing in which every command could run.
TCommandFacts Favourable() {
  // Setting kAllFeatures means no command is switched off by a missing part of the program. The
  // remaining flags satisfy every condition the rule cases below test.
  TCommandFacts f;
  f.features = kAllFeatures;
  f.marked = true;
  f.visibleGeometry = true;
  f.drawingEmpty = false;
  f.layerCount = 2;
  f.canUndo = f.canRedo = true;
  f.pictureExists = true;
  // Shows every recent-file entry. The visibility test below assigns this array five values.
  f.recentFileShown.fill(true);
  f.textMarked = true;
  return f;
}
// Collects ids by walking CommandTable, so only commands that have a row can appear in the result.
std::set<C> Enabled(const TCommandStates& s) {
  std::set<C> e;
  for (const auto& c : CommandTable())
    if (s[c.id].enabled) e.insert(c.id);
  return e;
}
}  // namespace

TEST(CommandStates, CommandsOfPartsNotBuiltAreDisabled) {
  TCommandFacts f = Favourable();
  // With Favourable facts the enabled set has kCommandCount distinct ids.
  EXPECT_EQ(Enabled(ComputeCommandStates(f)).size(), kCommandCount);
  // kShellFeatures leaves enabled only the commands in the set below, and the drafting tool
  // buttons are off as well.
  f.features = kShellFeatures;
  const std::set<C> shell = {
      C::FileNew, C::FileOpen, C::FileSave, C::FileSaveAs, C::FileExit, C::RecentFile1, C::RecentFile2,
      C::RecentFile3, C::RecentFile4, C::RecentFile5, C::Undo, C::Redo, C::ResetActivity, C::ZoomAll,
      C::ZoomDouble, C::ZoomHalf, C::ZoomWindow, C::ZoomPrevious, C::ZoomSelected, C::ViewFilled, C::Arrows,
      C::ShowPicture,
      C::AddLayer, C::EmptyLayer, C::ShowAllLayers, C::HideAllLayers, C::ShowActiveLayer, C::SystemSorvel,
      C::SystemImgel, C::SystemTornak, C::CustomizeToolbars, C::SystemOptions, C::HelpContents, C::HelpSearch,
      C::HelpHowToUse, C::HelpAbout, C::LayerVisible, C::LayerSetColor, C::LayerSetName, C::LayerAdd,
      C::LayerRemove};
  TCommandStates s = ComputeCommandStates(f);
  EXPECT_EQ(Enabled(s), shell);
  EXPECT_FALSE(s.Enabled(qm::TDraftButton::btnAnchor));
  EXPECT_FALSE(s.Enabled(qm::TDraftButton::btnText));
  // Adding one feature bit back enables the commands that need it, here FilePrint.
  f.features |= FeatureBit(TFeature::Printing);
  EXPECT_TRUE(ComputeCommandStates(f)[C::FilePrint].enabled);
}

// Each case starts from Favourable, changes one or two facts, and the disabled set must equal the
// listed set exactly. A rule that disables one command too many therefore fails as well.
TEST(CommandStates, RulesOfTheDrawingAndTheWindow) {
  struct Case {
    const char* what;
    void (*change)(TCommandFacts&);
    std::set<C> disabled;
  } cases[] = {
      {"nothing marked", [](TCommandFacts& f) { f.marked = false; },
       {C::Cut, C::Copy, C::UnmarkAll, C::Translate, C::Rotate, C::Scale, C::Mirror, C::Stretch, C::Parallel,
        C::Ridge, C::Shadow, C::Combine}},
      // Toolpaths take the marking, or else what the visible layers hold.
      {"nothing marked, nothing visible", [](TCommandFacts& f) { f.marked = f.visibleGeometry = false; },
       {C::Cut, C::Copy, C::UnmarkAll, C::Translate, C::Rotate, C::Scale, C::Mirror, C::Stretch, C::Parallel,
        C::Ridge, C::Shadow, C::Combine, C::Toolpath}},
      {"text open", [](TCommandFacts& f) { f.textOpen = true; },
       {C::Stretch, C::Parallel, C::Ridge, C::Shadow, C::Combine, C::ViewFontEditor}},
      {"empty drawing", [](TCommandFacts& f) { f.drawingEmpty = true; }, {C::FileSaveAs}},
      {"one layer", [](TCommandFacts& f) { f.layerCount = 1; }, {C::LayerRemove}},
      {"no layer", [](TCommandFacts& f) { f.layerCount = 0; },
       {C::Combine, C::EmptyLayer, C::LayerVisible, C::LayerSetColor, C::LayerSetName, C::LayerRemove}},
      {"sketcher shown", [](TCommandFacts& f) { f.sketcherShown = true; }, {C::ViewTextToolBox}},
      {"no picture", [](TCommandFacts& f) { f.pictureExists = false; }, {C::ShowPicture}},
      {"undo list at its ends", [](TCommandFacts& f) { f.canUndo = f.canRedo = false; }, {C::Undo, C::Redo}},
      {"no recent files 2 and 5",
       [](TCommandFacts& f) { f.recentFileShown[1] = f.recentFileShown[4] = false; },
       {C::RecentFile2, C::RecentFile5}},
      {"no text marked", [](TCommandFacts& f) { f.textMarked = false; }, {C::StackWizard}},
  };
  for (const auto& c : cases) {
    TCommandFacts f = Favourable();
    c.change(f);
    std::set<C> disabled;
    for (const auto& cmd : CommandTable())
      if (!ComputeCommandStates(f)[cmd.id].enabled) disabled.insert(cmd.id);
    EXPECT_EQ(disabled, c.disabled) << c.what;
  }
  // While closing, no command stays enabled, whatever the other facts say.
  TCommandFacts closing = Favourable();
  closing.closing = true;
  EXPECT_TRUE(Enabled(ComputeCommandStates(closing)).empty());
}

// Recent-file entries are visible only when shown, and ChainMarked is hidden under these facts.
// ShowPicture is checked only while a picture both exists and is shown, as the last two lines
// show.
TEST(CommandStates, ChecksAndVisibility) {
  TCommandFacts f = Favourable();
  f.recentFileShown = {true, true, false, false, false};
  f.showArrows = true;
  f.pictureShown = true;
  f.activeLayerVisible = false;
  f.fontEditorShown = true;
  TCommandStates s = ComputeCommandStates(f);
  EXPECT_TRUE(s[C::RecentFile2].visible);
  EXPECT_FALSE(s[C::RecentFile3].visible);
  EXPECT_FALSE(s[C::ChainMarked].visible);
  EXPECT_TRUE(s[C::Arrows].checked);
  EXPECT_FALSE(s[C::ViewFilled].checked);
  EXPECT_TRUE(s[C::ShowPicture].checked);
  EXPECT_FALSE(s[C::LayerVisible].checked);
  EXPECT_TRUE(s[C::ViewFontEditor].checked);
  // The anchor button is on because something is marked. The text button is off while the font
  // editor is shown.
  EXPECT_TRUE(s.Enabled(qm::TDraftButton::btnAnchor));
  EXPECT_FALSE(s.Enabled(qm::TDraftButton::btnText));  // the font editor is shown
  f.pictureExists = false;
  EXPECT_FALSE(ComputeCommandStates(f)[C::ShowPicture].checked);
}

// Each button of both tool boxes is a row; its name, hint and caption are
// its tool box's.
TEST(ToolButtonRows, OneRowForEachButtonOfBothToolBoxes) {
  // A row's button index refers to a draft button or a text button, depending on its box. Names
  // from both boxes must be unique, and ToolButtonIndex must map each row back to its own position
  // in the table.
  std::set<std::string_view> names;
  for (const TToolButtonRow& r : ToolButtonTable()) {
    const std::string_view name = r.box == TToolBox::Draft
                                      ? qm::DraftButtons()[r.button].name
                                      : qm::text::TextButtons()[r.button].name;
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(&ToolButtonTable()[ToolButtonIndex(r)], &r);
  }
  // With unique names, this means the table has exactly as many rows as the two boxes have
  // buttons.
  EXPECT_EQ(names.size(), qm::kDraftButtonCount + qm::text::kTextButtonCount);
  EXPECT_EQ(ToolButton(qm::TDraftButton::btnAnchor).box, TToolBox::Draft);
  EXPECT_EQ(qm::DraftButtons()[ToolButton(qm::TDraftButton::btnAnchor).button].name, "btnAnchor");
  EXPECT_EQ(qm::text::TextButtons()[ToolButton(qm::text::TTextButton::AlignBox).button].name, "SBAlignBox");
}

TEST(ToolButtonRows, RulesOfTheDrawingAndTheWindow) {
  using DB = qm::TDraftButton;
  using TB = qm::text::TTextButton;
  // Returns the ToolButtonIndex positions of the rows that are off, read from toolButtons.
  const auto disabled = [](const TCommandFacts& f) {
    const TCommandStates s = ComputeCommandStates(f);
    std::set<std::size_t> off;
    for (std::size_t i = 0; i < kToolButtonCount; ++i)
      if (!s.toolButtons[i]) off.insert(i);
    return off;
  };
  // Puts the expected rows into the same index space as disabled(), so the two sets compare
  // directly.
  const auto rows = [](std::initializer_list<const TToolButtonRow*> list) {
    std::set<std::size_t> out;
    for (const TToolButtonRow* r : list) out.insert(ToolButtonIndex(*r));
    return out;
  };
  TCommandFacts f = Favourable();
  // Favourable does not set the current character or current line, so they are turned on here.
  // With them, no tool button is off.
  f.textMarked = f.textCurrentChar = f.textCurrentLine = true;
  EXPECT_TRUE(disabled(f).empty());
  const struct {
    const char* what;
    void (*change)(TCommandFacts&);
    std::set<std::size_t> off;
  } cases[] = {
      {"nothing marked", [](TCommandFacts& x) { x.marked = false; }, rows({&ToolButton(DB::btnAnchor)})},
      {"font editor shown", [](TCommandFacts& x) { x.fontEditorShown = true; }, rows({&ToolButton(DB::btnText)})},
      {"text open", [](TCommandFacts& x) { x.textOpen = true; }, rows({&ToolButton(DB::btnEdit)})},
      {"no current character", [](TCommandFacts& x) { x.textCurrentChar = false; }, rows({&ToolButton(TB::Fetch)})},
      {"no text marked", [](TCommandFacts& x) { x.textMarked = false; },
       rows({&ToolButton(TB::AlignLeft), &ToolButton(TB::AlignCenter), &ToolButton(TB::AlignRight),
             &ToolButton(TB::AlignBox), &ToolButton(TB::AlignTop), &ToolButton(TB::AlignMiddle),
             &ToolButton(TB::AlignBottom), &ToolButton(TB::TextOnLine), &ToolButton(TB::TextOnEllipse),
             &ToolButton(TB::TextAlongCurve), &ToolButton(TB::TextPositionFrame), &ToolButton(TB::Stack)})},
      // The extended keyboard types at the current line.
      {"no current line", [](TCommandFacts& x) { x.textCurrentLine = false; }, rows({&ToolButton(TB::Charmap)})},
      {"without the text wizards", [](TCommandFacts& x) { x.features &= ~FeatureBit(TFeature::TextWizards); },
       rows({&ToolButton(TB::Charmap)})},
      {"without the stack wizard", [](TCommandFacts& x) { x.features &= ~FeatureBit(TFeature::Stacks); },
       rows({&ToolButton(TB::Stack)})},
  };
  for (const auto& c : cases) {
    // Copies f so each case starts from the all-on facts and not from the previous case.
    TCommandFacts g = f;
    c.change(g);
    EXPECT_EQ(disabled(g), c.off) << c.what;
  }
  // While closing, every tool button is off.
  f.closing = true;
  EXPECT_EQ(disabled(f).size(), kToolButtonCount);
}

// Width and height print with four decimals, rounded, so 123.45678 gives 123.4568. A true first
// argument gives an empty panel.
TEST(StatusLine, SizePanel) {
  EXPECT_EQ(SizePanelText(false, 10, 5), "W: 10.0000 H: 5.0000");
  EXPECT_EQ(SizePanelText(false, 0.5, 123.45678), "W: 0.5000 H: 123.4568");
  EXPECT_EQ(SizePanelText(true, 10, 5), "");
}
