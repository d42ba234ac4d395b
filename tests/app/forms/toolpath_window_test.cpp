// "Tool&path ..." in the window: the non-modal dialog over the drawing, its
// preview drawn into the view and its program written whole.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <sstream>

#include "app/cli/verbs.h"
#include "app/script.h"
#include "cam/forms/toolpath_form.h"
#include "model/layout.h"
#include "model/line.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "view/raster.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using C = app::TCommandId;

class ToolpathWindowTest : public DraftingWindowTest {
 protected:
  // The 20 × 10 rectangle (10, 10)–(30, 20), drawn and marked.
  void MarkedRectangle() {
    app::TCADChild& w = *window;
    SquareView();
    TCadGroup& layer = *w.Layout().CurrentLayer();
    const TPointD corners[] = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
    for (int k = 0; k < 4; ++k) layer.InsertMember(std::make_unique<TCadLine>(corners[k], corners[(k + 1) % 4]));
    w.Layout().UpdateExtents();
    w.RecordAction("Line");
    w.RedrawAll();
    Click({20, 10});  // chained marking: the whole outline
    ASSERT_EQ(w.Document().MarkGroup().MemberCount(), 4);
  }
  cam::TToolpathForm* Form() { return window->findChild<cam::TToolpathForm*>("ToolpathForm"); }
  static void Set(QWidget& form, const char* key, const char* value) {
    QWidget* w = form.findChild<QWidget*>(QStringLiteral("ToolpathField_") + key);
    ASSERT_NE(w, nullptr) << key;
    if (auto* box = qobject_cast<QComboBox*>(w)) {
      const int i = box->findText(value);
      ASSERT_GE(i, 0) << key << " " << value;
      box->setCurrentIndex(i);
    } else {
      static_cast<QLineEdit*>(w)->setText(value);
    }
  }
  std::vector<std::uint32_t> Buffer() {
    const view::TRaster& r = window->Canvas().View().BufferImage();
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x) pixels.push_back(r.Pixel(x, y));
    return pixels;
  }
  // Pixels that changed from `before` to a cut's colour (the blues of the
  // preview; rapids are grey), counted inside and outside the world box.
  std::pair<int, int> CutPixels(const std::vector<std::uint32_t>& before, const TBox& box) {
    view::TOpenCanvas& v = window->Canvas().View();
    const std::vector<std::uint32_t> now = Buffer();
    const int width = v.BufferImage().Width();
    int inside = 0, outside = 0;
    for (std::size_t i = 0; i < now.size() && i < before.size(); ++i) {
      const int r = (now[i] >> 16) & 0xFF, g = (now[i] >> 8) & 0xFF, b = now[i] & 0xFF;
      if (now[i] == before[i] || b < r + 60 || b < g + 40) continue;
      const TPointD p = v.PixelToWorld(static_cast<int>(i) % width, static_cast<int>(i) / width);
      const bool in = p.x > box.Min.x && p.x < box.Max.x && p.y > box.Min.y && p.y < box.Max.y;
      ++(in ? inside : outside);
    }
    return {inside, outside};
  }
};

// Profile outside of the marked rectangle with a 3 mm flat tool: the
// preview's cuts lie around it, the summary is shown, and closing the
// dialog takes the preview away.
TEST_F(ToolpathWindowTest, ProfileOutsidePreviewIsDrawnAroundTheRectangle) {
  app::TCADChild& w = Start();
  MarkedRectangle();
  QAction* item = w.Action(C::Toolpath);
  ASSERT_TRUE(item->isEnabled());
  EXPECT_EQ(Text(item->text()).substr(0, 10), "Tool&path ");
  w.RunCommand(C::Toolpath);
  cam::TToolpathForm* form = Form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  const std::vector<std::uint32_t> before = Buffer();
  for (auto [key, value] : {std::pair{"op", "profile"}, {"side", "outside"}, {"tool", "flat"}, {"diameter", "3"},
                            {"depth", "1"}, {"feed", "600"}, {"plunge", "200"}, {"spindle", "12000"},
                            {"safe-z", "5"}, {"units", "mm"}})
    Set(*form, key, value);
  form->findChild<QPushButton*>("ToolpathPreview")->click();
  EXPECT_TRUE(prompts.told.empty()) << prompts.told.front();
  EXPECT_NE(Text(form->SummaryText()).find("profile"), std::string::npos) << Text(form->SummaryText());
  // The tool's centre runs 1.5 outside the outline: cuts outside, none
  // inside, the rapids aside.
  const auto [inside, outside] = CutPixels(before, {{10, 10}, {30, 20}});
  EXPECT_EQ(inside, 0);
  EXPECT_GT(outside, 100);
  EXPECT_EQ(CutPixels(before, {{8, 8}, {32, 22}}).second, 0) << "every cut within the tool's radius of the outline";
  // A lower-left origin moves the program, not where the preview draws its
  // cuts (the approach starts at the program's origin, elsewhere).
  auto cuts = [this] {
    std::vector<bool> blue;
    for (std::uint32_t p : Buffer()) {
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      blue.push_back(b >= r + 60 && b >= g + 40);
    }
    return blue;
  };
  const std::vector<bool> drawn = cuts();
  Set(*form, "origin", "lower-left");
  form->findChild<QPushButton*>("ToolpathPreview")->click();
  EXPECT_TRUE(cuts() == drawn) << "the preview's cuts moved with the origin";
  EXPECT_EQ(w.Layout().EntityCount(), 4);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Line)");  // no step of its own

  form->findChild<QPushButton*>("ToolpathClose")->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(CutPixels(before, {{0, 0}, {64, 64}}), std::make_pair(0, 0));
}

// "Save G-code..." writes the program the dialog previews; a refusal is
// told and writes nothing; the dialog's fields answer the command's
// settings.
TEST_F(ToolpathWindowTest, SaveWritesTheProgramAndRefusalsAreTold) {
  app::TCADChild& w = Start();
  MarkedRectangle();
  w.RunCommand(C::Toolpath);
  cam::TToolpathForm* form = Form();
  ASSERT_NE(form, nullptr);
  for (auto [key, value] : {std::pair{"op", "engrave"}, {"diameter", "1"}, {"depth", "0.5"}, {"feed", "600"},
                            {"plunge", "200"}, {"spindle", "12000"}, {"safe-z", "5"}, {"units", "mm"}})
    Set(*form, key, value);
  const std::string out = tmp / "cut.nc";
  form->SaveTo(out);
  ASSERT_TRUE(prompts.told.empty()) << prompts.told.front();
  const std::string text = ReadFile(out);
  EXPECT_EQ(text.rfind("(Quillmar toolpath", 0), 0u);
  EXPECT_NE(text.find("M2"), std::string::npos);

  cam::TToolpathSettings asked;
  ASSERT_EQ(w.Workspace().AskSettings(C::Toolpath, asked).reply, app::TSettingsReply::Ready);
  EXPECT_EQ(asked.op, cam::TCamOp::Engrave);
  EXPECT_EQ(asked.feed, 600.0);
  EXPECT_EQ(w.Workspace().Kept().toolpath.feed, 600.0);  // kept with the workspace's dialogs

  // A 40 mm tool does not fit inside the 20 × 10 outline: told, nothing
  // written.
  Set(*form, "op", "profile");
  Set(*form, "side", "inside");
  Set(*form, "diameter", "40");
  const std::string refused = tmp / "refused.nc";
  form->SaveTo(refused);
  ASSERT_EQ(prompts.told.size(), 1u);
  EXPECT_FALSE(platform::FileExists(refused));
  Set(*form, "feed", "fast");
  form->findChild<QPushButton*>("ToolpathPreview")->click();
  ASSERT_EQ(prompts.told.size(), 2u);
  EXPECT_EQ(prompts.told[1].rfind("Feed: ", 0), 0u) << prompts.told[1];
}

// The dialog, the `toolpath` script words and `quillmar-cli gcode` write
// the same bytes for the same settings, the drawing saved between them.
TEST_F(ToolpathWindowTest, DialogScriptAndVerbWriteTheSameBytes) {
  app::TCADChild& w = Start();
  MarkedRectangle();
  const std::string drawing = tmp / "plate.qmd";
  ASSERT_EQ(w.Document().Save(drawing, app::TFileKind::Native), 0);
  const std::string layer = platform::AnyTextToUtf8(w.Layout().CurrentLayer()->Name());
  const std::vector<std::pair<std::string, std::string>> settings = {
      {"op", "profile"}, {"side", "outside"}, {"tool", "flat"},   {"diameter", "3"},  {"depth", "1.5"},
      {"stepdown", "0.5"}, {"feed", "600"},  {"plunge", "200"},  {"spindle", "12000"}, {"safe-z", "5"},
      {"units", "mm"},    {"dialect", "linuxcnc"}, {"origin", "lower-left"}};

  w.RunCommand(C::Toolpath);
  cam::TToolpathForm* form = Form();
  ASSERT_NE(form, nullptr);
  for (const auto& [key, value] : settings) Set(*form, key.c_str(), value.c_str());
  const std::string dialog = tmp / "dialog.nc";
  form->SaveTo(dialog);
  ASSERT_TRUE(prompts.told.empty()) << prompts.told.front();

  std::string words;
  for (const auto& [key, value] : settings) words += " " + key + " " + value;
  const std::string script = tmp / "script.nc";
  std::ostringstream out, err;
  app::TScriptRunner runner(out, err);
  std::istringstream lines("open " + drawing + "\ntoolpath" + words + " layers \"" + layer + "\"\ntoolpath make " +
                           script + "\n");
  ASSERT_EQ(runner.Run(lines, "t.qms"), 0) << err.str();

  cli::Options opts;
  opts.positional = {drawing};
  for (const auto& [key, value] : settings) opts.values[key] = value;
  opts.values["out"] = tmp / "verb.nc";
  opts.lists["layer"] = {layer};
  std::ostringstream o, e;
  ASSERT_EQ(cli::RunGcode(opts, o, e), cli::kExitOk) << e.str();

  const std::string bytes = ReadFile(dialog);
  EXPECT_NE(bytes.find("G64 P"), std::string::npos);
  EXPECT_EQ(ReadFile(script), bytes);
  EXPECT_EQ(ReadFile(tmp / "verb.nc"), bytes);
}

}  // namespace
}  // namespace qm::test
