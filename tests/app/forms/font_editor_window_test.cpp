// The font editor in the window: "&Font Editor ..." with its chooser, a
// marked box inserted and stored through both store dialogs, a refused
// Insert, Edit into the active layer, and the text tool box's extended
// keyboard typing at the text cursor.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <sstream>

#include "app/text_commands.h"
#include "drafting/draft_toolbox.h"
#include "fonts/forms/type_face_form.h"
#include "fonts/vek_file.h"
#include "text/forms/text_toolbox_form.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using C = app::TCommandId;

class FontEditorWindowTest : public DraftingWindowTest {
 protected:
  void SetUp() override {
    DraftingWindowTest::SetUp();
    fontsDir = tmp / "fonts";
    std::filesystem::create_directories(fontsDir);
  }
  // The window with the fonts directory (its text fonts read it too).
  app::TCADChild& StartWithFonts() {
    app::TCADChild& w = Start();
    config->Record().FontsDir = fontsDir;
    w.Workspace().ApplyConfiguration(config->Record());
    return w;
  }
  // A box from x 20 to 80 with its cap at 100, marked by a band around it.
  void MarkedBox() {
    view::TOpenCanvas& v = window->Canvas().View();
    const double aspect = static_cast<double>(v.ViewHeight()) / v.ViewWidth();
    v.SetWindow({-40, -20, 160, -20 + 200 * aspect});
    DrawLine({20, 0}, {80, 0});
    DrawLine({80, 0}, {80, 100});
    DrawLine({80, 100}, {20, 100});
    DrawLine({20, 100}, {20, 0});
    QWidget& c = window->Canvas();
    Mouse(c, QEvent::MouseMove, At({0, -10}), Qt::NoButton);
    Mouse(c, QEvent::MouseButtonPress, At({0, -10}), Qt::LeftButton);
    Mouse(c, QEvent::MouseMove, At({100, 110}), Qt::LeftButton);
    Mouse(c, QEvent::MouseButtonRelease, At({100, 110}), Qt::LeftButton);
  }
  // "&Font Editor ...": the chooser comes at once and is cancelled.
  fonts::TTypeFaceForm& OpenEditor() {
    WhenShown([](QWidget& d) { ClickIn(d, "CancelBtn"); });
    window->RunCommand(C::ViewFontEditor);
    return *window->FontEditorForm();
  }
  void Press(fonts::TTypeFaceForm& f, const char* button) {
    auto* b = f.findChild<QAbstractButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    b->click();
  }
  void ClickCell(fonts::TTypeFaceForm& f, std::uint16_t code, bool twice) {
    f.Map().SetCode(code);  // scrolled into view
    const QPoint at = f.Map().CellRect(code).center();
    if (twice) QTest::mouseDClick(f.Map().viewport(), Qt::LeftButton, {}, at);
    else QTest::mouseClick(f.Map().viewport(), Qt::LeftButton, {}, at);
  }
  void Text(const std::vector<std::string>& words) {
    std::ostringstream out, err;
    ASSERT_EQ(app::RunTextCommand(window->Workspace(), words, out, err).status, 0) << err.str();
  }
  std::string fontsDir;
};

TEST_F(FontEditorWindowTest, AMarkedBoxIsInsertedStoredAndTypedWith) {
  app::TCADChild& w = StartWithFonts();
  ASSERT_TRUE(w.Action(C::ViewFontEditor)->isEnabled());
  MarkedBox();
  ASSERT_TRUE(w.Document().MarkingShown());
  fonts::TTypeFaceForm& f = OpenEditor();
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(w.Action(C::ViewFontEditor)->isChecked());
  EXPECT_FALSE(w.DraftToolBox().ToolAvailable(TDraftButton::btnText));  // no text while it is shown
  EXPECT_FALSE(f.findChild<QAbstractButton*>("InsertBitBtn")->isEnabled());  // no font yet

  Press(f, "NewBitBtn");
  ClickCell(f, 65, false);
  EXPECT_EQ(w.FontEditor().Code(), 65);
  EXPECT_EQ(f.findChild<QLabel*>("UnicodeLabel")->text().toStdString(), "65");
  EXPECT_FALSE(f.findChild<QAbstractButton*>("StoreBitBtn")->isEnabled());  // no letters
  Press(f, "InsertBitBtn");
  ASSERT_TRUE(prompts.told.empty()) << prompts.told[0];
  const fonts::TFont& font = *w.FontEditor().Font();
  ASSERT_EQ(font.LetterCount(), 1u);
  EXPECT_FLOAT_EQ(font.Letters()[0]->Width, 0.6f);
  EXPECT_TRUE(w.FontEditor().Modified());
  // Only the visible cells are painted: the one glyph among them.
  f.Map().viewport()->repaint();
  EXPECT_EQ(f.Map().GlyphCellsPainted(), 1);
  f.Preview().repaint();
  EXPECT_GT(f.Preview().SegmentsPainted(), 0);

  // "Font name" (OK off while empty), then the save dialog.
  const std::string file = fontsDir + "/boxy.vek";
  bool okOffWhenEmpty = false;
  WhenShown([&](QWidget& d) {
    d.findChild<QLineEdit*>("FontNameEdit")->clear();
    okOffWhenEmpty = !d.findChild<QAbstractButton*>("OKBtn")->isEnabled();
    TypeIn(d, "FontNameEdit", "Boxy");
    WhenShown([&](QWidget& s) {
      auto& dialog = static_cast<QFileDialog&>(s);
      EXPECT_EQ(dialog.defaultSuffix().toStdString(), "vek");
      dialog.selectFile(QString::fromStdString(file));
      static_cast<QDialog&>(s).accept();  // QFileDialog's own accept, by its base
    });
    ClickIn(d, "OKBtn");
  });
  Press(f, "StoreBitBtn");
  EXPECT_TRUE(okOffWhenEmpty);
  ASSERT_TRUE(prompts.told.empty()) << prompts.told[0];
  EXPECT_FALSE(w.FontEditor().Modified());
  EXPECT_EQ(w.FontEditor().FileName(), file);
  EXPECT_EQ(f.windowTitle().toStdString(), "Font Editor - Boxy");
  std::unique_ptr<fonts::TvekFont> stored;
  ASSERT_TRUE(fonts::LoadVekFont(file, stored).ok());
  ASSERT_EQ(stored->LetterCount(), 1u);
  EXPECT_EQ(stored->Letters()[0]->Code, 65);
  EXPECT_EQ(stored->Name, "Boxy");

  // Hidden: the item and the text button follow.
  w.RunCommand(C::ViewFontEditor);
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(w.Action(C::ViewFontEditor)->isChecked());
  EXPECT_TRUE(w.DraftToolBox().ToolAvailable(TDraftButton::btnText));

  // Text finds the stored font; the editor's code 65 types with it.
  w.ShowTextToolBox(true);
  Text({"font", "Boxy"});
  Text({"text", "0", "0"});
  w.WindowMessage(app::kMsgFontEditorChar, 65, 0);
  const text::TTextLayout& t = w.Document().Text();
  ASSERT_EQ(t.CharacterCount(), 1);
  EXPECT_EQ(t.Paragraphs[0]->Lines[0]->Chars[0]->Character().Rec.Name, "Boxy");
}

TEST_F(FontEditorWindowTest, InsertWithNothingMarkedIsRefusedAndEditImports) {
  app::TCADChild& w = StartWithFonts();
  fonts::TTypeFaceForm& f = OpenEditor();
  Press(f, "NewBitBtn");
  Press(f, "InsertBitBtn");
  ASSERT_EQ(prompts.told.size(), 1u);
  EXPECT_EQ(prompts.told[0], "Nothing is marked");
  EXPECT_EQ(w.FontEditor().Font()->LetterCount(), 0u);
  EXPECT_FALSE(w.FontEditor().Modified());

  MarkedBox();
  Press(f, "InsertBitBtn");
  ASSERT_EQ(w.FontEditor().Font()->LetterCount(), 1u);
  // Edit: the letter at the design height into the active layer, marked.
  const int before = w.Layout().EntityCount();
  Press(f, "EditBitBtn");
  EXPECT_EQ(w.Layout().EntityCount(), before + 4);
  EXPECT_TRUE(w.Document().MarkingShown());
  EXPECT_EQ(w.Action(C::Undo)->text().toStdString(), "&Undo (Import)");
  // A code without a glyph sends nothing and says nothing.
  ClickCell(f, 66, false);
  Press(f, "EditBitBtn");
  EXPECT_EQ(w.Layout().EntityCount(), before + 4);
  EXPECT_EQ(prompts.told.size(), 1u);
  // Closing a modified font asks the store question; No leaves it.
  Press(f, "DelBitBtn");
  ClickCell(f, 65, false);
  Press(f, "DelBitBtn");
  prompts.answers.push_back(app::TAnswer::No);
  f.close();
  EXPECT_EQ(prompts.asked.size(), 1u);
  EXPECT_FALSE(w.Action(C::ViewFontEditor)->isChecked());
}

TEST_F(FontEditorWindowTest, TheExtendedKeyboardTypesTheChosenCode) {
  ASSERT_TRUE(fonts::SaveVekFont(fontsDir + "/box7.vek", MakeBox7().get()).ok());
  app::TCADChild& w = StartWithFonts();
  w.ShowTextToolBox(true);
  Text({"font", "Box7"});
  auto* keys = w.TextToolBoxForm()->findChild<QAbstractButton*>("SBCharmap");
  ASSERT_NE(keys, nullptr);
  w.UpdateCommands();
  EXPECT_FALSE(keys->isEnabled());  // no line to type at
  Text({"text", "0", "0"});
  w.UpdateCommands();
  ASSERT_TRUE(keys->isEnabled());
  keys->click();
  fonts::TTypeFaceForm& f = *w.FontEditorForm();
  ASSERT_TRUE(f.isVisible());
  EXPECT_TRUE(f.KeyboardMode());
  ASSERT_NE(w.FontEditor().Font(), nullptr);
  EXPECT_EQ(w.FontEditor().Font()->Name, "Box7");
  ClickCell(f, 65, true);
  ClickCell(f, 8, true);  // an editing key, not a character
  const text::TTextLayout& t = w.Document().Text();
  ASSERT_EQ(t.CharacterCount(), 1);
  EXPECT_EQ(t.Paragraphs[0]->Lines[0]->Chars[0]->Character().Code, 65);
  keys->click();  // again: hidden
  EXPECT_FALSE(f.isVisible());
}

}  // namespace
}  // namespace qm::test
