/*
 * Widget tests for TOpenFontForm bound to a TOpenFontController. The controls must first mirror
 * the controller's state, and changing the list row, style, italic and script controls must update
 * the controller and the sample label's font. The sample is drawn either in a paint box of strokes
 * taken from a vector font, or in a label set in a TrueType face. RunOpenFontForm is driven
 * through WhenDialogShown callbacks that click the dialog's buttons: OK returns the choice and
 * stores the style, and Cancel returns nothing and leaves the stored style alone.
 */
#include "fonts/forms/open_font_form.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <fstream>
#include <functional>
#include <string>

#include "fonts/vek_file.h"
#include "qt_environment.h"

namespace qm::fonts {
namespace {

// A vector font "Zig" whose letters are one diagonal stroke, written to a
// temporary file.
std::string WriteZigFont() {
  TvekFont font(kLeftToRight, "Zig");
  // Each sample character of "AaBb12" gets one diagonal stroke, so a vector sample draws one
  // segment per letter.
  for (std::uint16_t code : {'A', 'a', 'B', 'b', '1', '2'}) {
    auto l = std::make_unique<TLetter>(code, &font);
    l->Width = 0.7f;
    auto c = std::make_unique<TChain>();
    c->AddSegment(1, {0, 0}, {1, 1}, kFarPoint, FarValue);
    l->AddContour(std::move(c));
    font.AddLetter(std::move(l));
  }
  std::string bytes;
  EXPECT_TRUE(WriteVekFont(font, bytes).ok());
  const std::string path = ::testing::TempDir() + "/zig_form_test.vek";
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Liberation Sans, the alias "Arial" of it, and "Zig".
TFontList Catalogue() {
  // static, so the font file is written once and shared by every test that builds the catalogue.
  static const std::string zig = WriteZigFont();
  TFontList list;
  auto add = [&](const std::string& name, const std::string& file, bool vector, const std::string& aliasOf) {
    auto item = std::make_unique<TFontItem>();
    item->Name = name;
    item->FileName = file;
    item->IsVector = vector ? 1 : 0;
    // TrueType entries carry height -2048, which RunOpenFontForm hands back in the chosen height.
    item->Height = vector ? 0 : -2048;
    item->AliasOf = aliasOf;
    item->Index = static_cast<std::int32_t>(list.Items.size());
    list.Items.push_back(std::move(item));
  };
  add("Liberation Sans", "\\Liberation Sans", false, "");
  add("Arial", "\\Arial", false, "Liberation Sans");
  add("Zig", zig, true, "");
  return list;
}

template <typename T>
T* Child(QWidget& w, const char* name) {
  // The lookup is by object name; a missing child fails the test but still returns null, so
  // callers assert before using it.
  T* c = w.findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Pixels clearly darker than the background.
int DarkPixels(QWidget& w) {
  // Grabs the widget and counts pixels with grey below 100, as evidence that something was drawn.
  const QImage img = w.grab().toImage();
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 100;
  return n;
}

using ::qm::test::WhenDialogShown;

TEST(OpenFontForm, ShowsTheControllersStateAndFillsItFromTheControls) {
  TOpenFontMemory kept;
  TFontList list = Catalogue();
  TOpenFontController c(list, kept, "Zig");
  TOpenFontForm form(c);
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.windowTitle(), "Fonts");
  auto* names = Child<QListWidget>(form, "FontListBox1");
  auto* edit = Child<QLineEdit>(form, "FontEdit");
  auto* style = Child<QComboBox>(form, "StyleCB");
  auto* italic = Child<QCheckBox>(form, "ItalicCB");
  auto* underline = Child<QCheckBox>(form, "UnderLineCB");
  auto* script = Child<QComboBox>(form, "ScriptCB");
  ASSERT_TRUE(names && edit && style && italic && underline && script);
  ASSERT_EQ(names->count(), 3);
  EXPECT_EQ(names->item(0)->text(), "Arial");  // sorted
  EXPECT_FALSE(names->item(0)->icon().isNull());
  // Zig sorts after Arial and Liberation Sans, so the opening name selects row 2.
  EXPECT_EQ(names->currentRow(), 2);
  EXPECT_EQ(edit->text(), "Zig");
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_EQ(italic->text(), "&Italic");
  EXPECT_EQ(underline->text(), "&Under Line");
  EXPECT_FALSE(underline->isVisible());
  EXPECT_EQ(style->count(), 9);
  EXPECT_EQ(style->currentText(), "Normal");
  EXPECT_EQ(script->count(), 18);
  EXPECT_EQ(script->currentText(), "Default");
  EXPECT_FALSE(style->isEnabled());  // a vector font
  EXPECT_FALSE(script->isEnabled());

  // Row 1 is Liberation Sans; style index 6 gives weight 700, and script index 10 gives character
  // set 161.
  names->setCurrentRow(1);  // "Liberation Sans"
  style->setCurrentIndex(6);
  italic->setChecked(true);
  script->setCurrentIndex(10);  // Greek
  EXPECT_TRUE(style->isEnabled());
  EXPECT_EQ(edit->text(), "Liberation Sans");
  EXPECT_EQ(c.FontEditText(), "Liberation Sans");
  EXPECT_EQ(c.LogFont().lfFaceName, "Liberation Sans");
  EXPECT_EQ(c.LogFont().lfWeight, 700);
  EXPECT_EQ(c.LogFont().lfItalic, 1);
  EXPECT_EQ(c.LogFont().lfCharSet, 161);
  auto* label = Child<QLabel>(form, "SampleLabel");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "AaBb12");
  EXPECT_EQ(label->font().family(), "Liberation Sans");
  EXPECT_EQ(label->font().weight(), QFont::Bold);
  EXPECT_TRUE(label->font().italic());
  // An alias shows the face it resolves to.
  names->setCurrentRow(0);
  EXPECT_EQ(label->font().family(), "Liberation Sans");
  EXPECT_EQ(c.LogFont().lfFaceName, "Arial");
}

TEST(OpenFontForm, TheSampleDrawsForBothKindsOfFont) {
  TOpenFontMemory kept;
  TFontList list = Catalogue();
  TOpenFontController c(list, kept, "Zig", "Ab1");
  TOpenFontForm form(c);
  form.show();
  QApplication::processEvents();
  auto* box = Child<TSamplePaintBox>(form, "SamplePaintBox");
  auto* label = Child<QLabel>(form, "SampleLabel");
  ASSERT_TRUE(box && label);
  // Vector: three strokes drawn from the glyphs, the label hidden.
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(label->isVisible());
  EXPECT_EQ(box->Segments().size(), 3u);
  // The three strokes must darken more than 60 pixels, about 20 per stroke.
  EXPECT_GT(DarkPixels(*box), 3 * 20);
  // TrueType: the label in the face, the paint box hidden.
  Child<QListWidget>(form, "FontListBox1")->setCurrentRow(1);
  QApplication::processEvents();
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->text(), "Ab1");
  EXPECT_GT(DarkPixels(*label), 50);
}

TEST(OpenFontForm, OkHandsBackTheChoiceAndCancelNothing) {
  TOpenFontMemory kept;
  TFontList list = Catalogue();
  std::vector<std::string> help;
  WhenDialogShown([&](QWidget& d) {
    Child<QListWidget>(d, "FontListBox1")->setCurrentRow(1);
    Child<QComboBox>(d, "StyleCB")->setCurrentIndex(6);
    // Help calls the callback with the form's help key and must not close the dialog, so the OK
    // click that follows still lands.
    Child<QAbstractButton>(d, "HelpBtn")->click();  // stays open
    Child<QAbstractButton>(d, "OKBtn")->click();
  });
  auto chosen = RunOpenFontForm(nullptr, list, kept, "Zig", "", [&](std::string_view k) { help.emplace_back(k); });
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->faceName, "Liberation Sans");
  EXPECT_EQ(chosen->fileName, "\\Liberation Sans");
  EXPECT_FALSE(chosen->isVector);
  // The catalogue index is the entry's Index (Liberation Sans was added first), not the displayed
  // row 1.
  EXPECT_EQ(chosen->catalogueIndex, 0);
  EXPECT_EQ(chosen->logFont.lfWeight, 700);
  EXPECT_EQ(chosen->height, -2048);
  EXPECT_EQ(help, (std::vector<std::string>{"qmh_OpenFontForm"}));
  EXPECT_EQ(kept.weightItem, 6);  // remembered

  WhenDialogShown([&](QWidget& d) {
    Child<QComboBox>(d, "StyleCB")->setCurrentIndex(8);
    Child<QListWidget>(d, "FontListBox1")->setCurrentRow(2);
    Child<QAbstractButton>(d, "CancelBtn")->click();
  });
  // After Cancel no value comes back, and kept.weightItem stays 6 even though style 8 was picked.
  EXPECT_FALSE(RunOpenFontForm(nullptr, list, kept, "Arial", "", {}).has_value());
  EXPECT_EQ(kept.weightItem, 6);

  // An empty catalogue: nothing selected, OK disabled.
  TFontList none;
  TOpenFontController empty(none, kept, "Arial");
  TOpenFontForm form(empty);
  // With an empty catalogue nothing can be selected, so OK starts disabled.
  EXPECT_FALSE(Child<QAbstractButton>(form, "OKBtn")->isEnabled());
}

}  // namespace
}  // namespace qm::fonts
