// The text tool box window over its controller and "Position On Ellipse",
// offscreen.
#include "text/forms/text_toolbox_form.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <vector>

#include "drafting/forms/calc_edit_widget.h"
#include "platform/registry.h"
#include "qt_environment.h"
#include "test_support.h"
#include "text/forms/fit_on_arc_form.h"
#include "text/text_fixtures.h"
#include "text/tools/ellipse.h"
#include "text/tools/text_buttons.h"

namespace qm::text {
namespace {

// Records the keys that reach it.
class KeyTarget : public QWidget {
 public:
  std::vector<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
};

class TextToolBoxFormTest : public ::testing::Test {
 protected:
  TextToolBoxFormTest() {
    text.Params.font = test::Vector("Box7");
    text.Params.height = 2;
    text.StartLine(0, 0, 0, 0);
    for (char c : std::string("HH")) text.Key(static_cast<std::uint16_t>(c));
  }
  template <class T = QAbstractButton>
  T* Child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  TCalcEditWidget* Field(const char* name) { return Child<TCalcEditWidget>(form, name); }
  const TCharacter& Char(int i) {
    return text.Paragraphs[0]->Lines[0]->Chars[static_cast<std::size_t>(i)]->Character();
  }

  test::TFakeFonts fonts;
  TTextLayout text{&fonts};
  TTextToolBox box{text};
  test::TempDir dir;
  platform::FormRegistry registry{dir.path()};
  KeyTarget main;
  TTextToolBoxForm form{box, registry, &main};
};

TEST_F(TextToolBoxFormTest, MirrorsTheControllerAndAppliesThroughTheHost) {
  EXPECT_TRUE(form.windowFlags() & Qt::Tool);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(form.windowTitle().toStdString(), "Text Tool Box");
  // The controller's values show in the fields; a typed value goes back,
  // one out of range is refused and the previous one stays.
  text.Params.slant = 15;
  form.Refresh();
  EXPECT_EQ(Field("CESlant")->text().toStdString(), "15");
  EXPECT_EQ(Field("CEHeight")->Field().EnterText("5"), CalcError::None);
  EXPECT_EQ(text.Params.height, 5);
  EXPECT_NE(Field("CEHeight")->Field().EnterText("0"), CalcError::None);
  EXPECT_EQ(text.Params.height, 5);
  EXPECT_EQ(Field("CEAspect")->Field().EnterText("0.0001"), CalcError::None);  // the field takes it,
  EXPECT_EQ(text.Params.aspect, 1);                                             // the controller does not
  EXPECT_EQ(Field("CEAspect")->text().toStdString(), "1");
  Child<QComboBox>(form, "CBKern")->setCurrentIndex(2);
  EXPECT_EQ(text.Params.kernMode, 'C');

  // Nothing marked: the arrangement buttons are off.
  form.Refresh();
  EXPECT_FALSE(Child(form, "SBAlignLeft")->isEnabled());
  EXPECT_FALSE(Child(form, "SBTextOnEllipse")->isEnabled());
  EXPECT_TRUE(Child(form, "SBFetch")->isEnabled());  // there is a current character
  text.Mark();
  form.Refresh();
  EXPECT_TRUE(Child(form, "SBAlignLeft")->isEnabled());
  // "Stack Wizard" follows the marking until a window gives the rows,
  // then its row.
  QObject::connect(&form, &TTextToolBoxForm::stackRequested, [] {});
  form.Refresh();
  EXPECT_TRUE(Child(form, "SBExplode")->isEnabled());
  std::array<bool, kTextButtonCount> rows{};
  rows.fill(true);
  rows[static_cast<std::size_t>(TTextButton::Stack)] = false;
  form.SetRowStates(rows);
  EXPECT_FALSE(Child(form, "SBExplode")->isEnabled());
  // A button whose request nobody takes stays off.
  EXPECT_FALSE(Child(form, "SBTextPositionFrame")->isEnabled());
  QObject::connect(&form, &TTextToolBoxForm::frameRequested, [] {});
  form.Refresh();
  EXPECT_TRUE(Child(form, "SBTextPositionFrame")->isEnabled());

  // An apply button asks the host for its bit only.
  std::vector<int> applied;
  QObject::connect(&form, &TTextToolBoxForm::applyRequested, [&](int flags) {
    applied.push_back(flags);
    box.Apply(flags, false);
  });
  Child(form, "ApplyHeight")->click();
  EXPECT_EQ(applied, (std::vector<int>{kParamHeight}));
  EXPECT_NEAR(Char(1).Height, 5, 1e-9);
  EXPECT_EQ(Char(1).KernMode, 'K');  // not applied

  // Apply All with direction 30 asks; Yes makes the rotation follow.
  int asked = 0;
  form.SetRotationQuestion([&] { return ++asked, true; });
  EXPECT_EQ(Field("CEDirection")->Field().EnterText("30"), CalcError::None);
  Child(form, "OKBitBtn")->click();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(applied.back(), kParamAllButFont);
  EXPECT_EQ(Field("CERotate")->text().toStdString(), "30");
  EXPECT_NEAR(Char(0).Angle, 30 * RadPerDeg, 1e-9);
  // Direction 200 proposes 20; a No keeps the rotation and its bit.
  form.SetRotationQuestion([&] { return ++asked, false; });
  EXPECT_EQ(Field("CEDirection")->Field().EnterText("200"), CalcError::None);
  Child(form, "ApplyDirection")->click();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(applied.back(), kParamDirection);
  EXPECT_EQ(text.Params.rotation, 30);

  // Fetch shows the current character's slant in degrees.
  text.Params.slant = 15;
  text.ApplyParameters(kParamSlant);
  text.Params.slant = 3;
  form.Refresh();
  Child(form, "SBFetch")->click();
  EXPECT_EQ(Field("CESlant")->text().toStdString(), "15");

  // The other buttons are requests for the host.
  std::vector<int> aligned;
  int ellipse = 0;
  QObject::connect(&form, &TTextToolBoxForm::alignRequested, [&](int k) { aligned.push_back(k); });
  QObject::connect(&form, &TTextToolBoxForm::ellipseRequested, [&] { ++ellipse; });
  for (const char* b : {"SBAlignLeft", "SBAlignRight", "SBAlignCenter", "SBAlignBox", "SBAlignBottom"})
    Child(form, b)->click();
  Child(form, "SBTextOnEllipse")->click();
  EXPECT_EQ(aligned, (std::vector<int>{-1, 1, 0, 2, 12}));
  EXPECT_EQ(ellipse, 1);
}

// The buttons come from the tool box's table with the names, hints and
// captions the language file knows.
TEST_F(TextToolBoxFormTest, ButtonsOfTheTableWithTheirNamesHintsAndCaptions) {
  for (const TTextButtonInfo& b : TextButtons()) {
    const std::string name(b.name);
    QToolButton* button = Child<QToolButton>(form, name.c_str());
    if (!button) continue;
    EXPECT_EQ(button->toolTip().toStdString(), b.hint) << name;
    EXPECT_EQ(button->statusTip().toStdString(), b.hint) << name;
    if (b.id != TTextButton::Font) {
      EXPECT_EQ(button->text().toStdString(), b.caption.empty() ? b.hint : b.caption) << name;
    }
  }
  const struct {
    const char *name, *hint, *text;
  } kept[] = {
      {"ApplyKern", "Text Kerning Values", "\u2713"},
      {"ApplyLineDist", "Line Spacing", "\u2713"},
      {"SBFetch", "Get active character's parameters", "Fetch"},
      {"SBAlignBottom", "Align to Character Bottom", "Bt"},
      {"SBTextAlongCurve", "Text Along Curve", "Curve"},
      {"SBExplode", "Stack Wizard", "Stack"},
      {"OKBitBtn", "Apply Text Parameters", "&Apply All"},
  };
  for (const auto& k : kept) {
    QToolButton* button = Child<QToolButton>(form, k.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip().toStdString(), k.hint);
    EXPECT_EQ(button->text().toStdString(), k.text);
  }
  // A field's hint is its apply button's.
  EXPECT_EQ(Field("CELineSpace")->toolTip().toStdString(), "Line Spacing");
}

TEST_F(TextToolBoxFormTest, FontCaptionAndKeysForTheMainWindow) {
  form.Refresh();
  EXPECT_EQ(Child(form, "SBFont")->text().toStdString(), "Box7");
  text.Params.font = FontRec{};
  form.Refresh();
  EXPECT_EQ(Child(form, "SBFont")->text().toStdString(), "(no font)");
  // Keys on a button go on to the main window; in a field they stay there.
  const auto press = [](QWidget* w, int key, const QString& t) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, t);
    QCoreApplication::sendEvent(w, &e);
  };
  press(Child(form, "SBFetch"), Qt::Key_A, "a");
  press(&form, Qt::Key_Left, {});
  press(Field("CEHeight"), Qt::Key_1, "1");
  EXPECT_EQ(main.keys, (std::vector<int>{Qt::Key_A, Qt::Key_Left}));
}

TEST_F(TextToolBoxFormTest, PositionKeptInTheRegistry) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  form.show();
  const QPoint at = area.topLeft() + QPoint(30, 40);
  form.move(at);
  form.hide();
  EXPECT_EQ(registry.ReadInt("TextToolBox.Left", -1), at.x());
  EXPECT_EQ(registry.ReadInt("TextToolBox.Top", -1), at.y());
  {
    TTextToolBoxForm again(box, registry, &main);
    again.show();
    EXPECT_EQ(again.pos(), at);
    again.hide();
  }
  // A place off every screen comes back onto one.
  registry.WriteInt("TextToolBox.Left", -5000);
  registry.WriteInt("TextToolBox.Top", 90000);
  form.show();
  EXPECT_TRUE(area.contains(form.pos())) << form.pos().x() << "," << form.pos().y();
  form.hide();
}

using ::qm::test::WhenDialogShown;

TEST(FitOnArcForm, KeepsTheValuesOnlyWhenNotCancelled) {
  struct Case {
    const char* button;
    int result;
    bool kept;
  };
  const Case cases[] = {{"CancelBtn", kFitOnArcCancel, false},
                        {"OKBtn", kFitOnArcOk, true},
                        {"AbsoluteClick", DialogResult(TToolState::PickEllipseCentre), true}};
  for (const Case& c : cases) {
    TEllipseSettings s;
    WhenDialogShown([&](QWidget& d) {
      EXPECT_EQ(d.windowTitle().toStdString(), "Position On Ellipse");
      // The defaults show: Bottom, Out, width 10.
      EXPECT_TRUE(d.findChild<QAbstractButton*>("B2")->isChecked());
      EXPECT_TRUE(d.findChild<QAbstractButton*>("RBOut")->isChecked());
      EXPECT_EQ(d.findChild<TCalcEditWidget*>("CEWidth")->text().toStdString(), "10");
      d.findChild<QAbstractButton*>("B7")->click();
      d.findChild<QAbstractButton*>("RBIn")->click();
      d.findChild<TCalcEditWidget*>("CEWidth")->Field().EnterText("30");
      d.findChild<TCalcEditWidget*>("CEx")->Field().EnterText("-4");
      // The two force boxes exclude each other.
      auto* len = d.findChild<QCheckBox*>("CBForceLength");
      auto* ang = d.findChild<QCheckBox*>("CBForceAngle");
      len->click();
      ang->click();
      EXPECT_FALSE(len->isChecked());
      d.findChild<QAbstractButton*>(c.button)->click();
    });
    EXPECT_EQ(RunFitOnArcForm(nullptr, s), c.result) << c.button;
    const TEllipseSettings defaults;
    EXPECT_EQ(s.anchor, c.kept ? 7 : defaults.anchor) << c.button;
    EXPECT_EQ(s.width, c.kept ? 30 : 10) << c.button;
    EXPECT_EQ(s.x, c.kept ? -4 : 0) << c.button;
    EXPECT_EQ(s.inward, c.kept) << c.button;
    EXPECT_EQ(s.forceAngle, c.kept) << c.button;
    EXPECT_FALSE(s.forceLength) << c.button;
  }
  // Reopened after OK it shows the kept values; the free anchor is B10.
  TEllipseSettings s;
  s.anchor = 0;
  s.angleDeg = 60;
  WhenDialogShown([&](QWidget& d) {
    EXPECT_TRUE(d.findChild<QAbstractButton*>("B10")->isChecked());
    EXPECT_EQ(d.findChild<TCalcEditWidget*>("CEAngle")->text().toStdString(), "60");
    d.findChild<QAbstractButton*>("OKBtn")->click();
  });
  EXPECT_EQ(RunFitOnArcForm(nullptr, s), kFitOnArcOk);
  EXPECT_EQ(s.anchor, 0);
  EXPECT_EQ(s.angleDeg, 60);
}

}  // namespace
}  // namespace qm::text
