// The "Measure" window on the offscreen platform: its fields follow the box,
// the Z fields stay hidden, and Cancel reports the window closed.
#include "generators/forms/measure_form.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include "qt_environment.h"

namespace qm::gen {
namespace {

TEST(MeasureForm, FieldsFollowTheBoxAndCancelClosesIt) {
  TMeasureForm form;
  int closed = 0;
  form.SetOnClosed([&] { ++closed; });
  TMeasureCube cube;
  cube.SetMiddleHalf(0, 0, 100, 50);
  form.SetShown(true);
  form.SetReadouts(cube.Readouts());
  auto text = [&](const char* name) { return form.findChild<QLineEdit*>(name)->text().toStdString(); };
  EXPECT_EQ(text("XMin"), "25.000000");
  EXPECT_EQ(text("YMax"), "37.500000");
  EXPECT_EQ(text("Diagonal"), "55.900000");
  EXPECT_EQ(text("Angle"), "26.570000");
  EXPECT_TRUE(form.findChild<QLineEdit*>("XSize")->isReadOnly());
  EXPECT_FALSE(form.findChild<QLineEdit*>("ZMin")->isVisible());
  EXPECT_TRUE(form.findChild<QLineEdit*>("XMin")->isVisible());
  // Hiding it from the program reports nothing; Cancel does.
  form.SetShown(false);
  EXPECT_EQ(closed, 0);
  form.SetShown(true);
  form.findChild<QAbstractButton*>("BBCancel")->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace qm::gen
