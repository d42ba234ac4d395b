// "Frame Alignment" on the offscreen platform: the nine choices and the
// kinds they answer.
#include "generators/forms/frame_align_form.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "qt_environment.h"

namespace qm::gen {
namespace {

void WhenUp(std::function<void(QWidget&)> act) {
  QTimer::singleShot(0, [act] {
    if (QWidget* d = QApplication::activeModalWidget()) act(*d);
  });
}

QAbstractButton* Button(QWidget& dialog, const char* name) {
  auto* b = dialog.findChild<QAbstractButton*>(name);
  EXPECT_NE(b, nullptr) << name;
  return b;
}

// Each choice, then "&Corners": the kind of the fitting; the dialog opens
// with the kind it is given.
TEST(FrameAlignForm, EachChoiceAnswersItsKind) {
  const std::pair<const char*, int> cases[] = {{"ScaleH", 1}, {"ScaleW", 2}, {"Center", 3},
                                               {"StrchH", 4}, {"StrchW", 5}, {"StrchB", 6},
                                               {"SpaceH", 7}, {"SpaceW", 8}, {"SpaceB", 9}};
  for (const auto& [name, kind] : cases) {
    int k = 3;
    std::string title;
    WhenUp([&, name = name](QWidget& d) {
      title = d.windowTitle().toStdString();
      Button(d, name)->click();
      Button(d, "AbsoluteClick")->click();
    });
    EXPECT_EQ(RunFrameAlignForm(nullptr, k), kFrameAlignCorners) << name;
    EXPECT_EQ(k, kind) << name;
    EXPECT_EQ(title, "Frame Alignment");
    // Shown again with that kind: its button is the checked one.
    bool checked = false;
    WhenUp([&, name = name](QWidget& d) {
      checked = Button(d, name)->isChecked();
      d.close();
    });
    EXPECT_EQ(RunFrameAlignForm(nullptr, k), kFrameAlignCancel) << name;
    EXPECT_TRUE(checked) << name;
    EXPECT_EQ(k, kind) << name;
  }
}

// Cancel keeps the kind; Help asks for the dialog's topic and stays open.
TEST(FrameAlignForm, CancelKeepsTheKindAndHelpStaysOpen) {
  int k = 0;  // none yet: "&Center"
  std::vector<std::string> asked;
  bool open = false, centre = false;
  WhenUp([&](QWidget& d) {
    centre = Button(d, "Center")->isChecked();
    Button(d, "SpaceB")->click();
    Button(d, "BBHelp")->click();
    open = d.isVisible();
    Button(d, "BBCancel")->click();
  });
  EXPECT_EQ(RunFrameAlignForm(nullptr, k, [&](std::string_view w) { asked.emplace_back(w); }), kFrameAlignCancel);
  EXPECT_TRUE(centre);
  EXPECT_TRUE(open);
  EXPECT_EQ(asked, std::vector<std::string>{"qmh_FrameAlignForm"});
  EXPECT_EQ(k, 0);
}

}  // namespace
}  // namespace qm::gen
