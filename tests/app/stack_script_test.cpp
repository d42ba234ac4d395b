// The stack wizard as scripts drive it: modal between "stack begin" and
// its end, one undo step, and what info reports of the result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/cli/verbs.h"
#include "app/config.h"
#include "app/script.h"
#include "app/workspace.h"
#include "fonts/vek_file.h"
#include "model/layout.h"
#include "test_support.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"

namespace qm::test {
namespace {

// Each test gets a temporary directory, a fonts folder holding a freshly saved Box7 font, a
// configuration pointing at that folder, and one runner. The runner keeps the wizard and workspace
// state from one Run call to the next. The runner is given the address of config, and config is
// declared before runner, so config is destroyed after it.
class StackScriptTest : public ::testing::Test {
 protected:
  StackScriptTest() {
    // The folder has to exist before SaveVekFont writes box7.vek into it.
    std::filesystem::create_directories(dir.path() + "/fonts");
    auto box7 = MakeBox7();
    EXPECT_TRUE(fonts::SaveVekFont(dir.path() + "/fonts/box7.vek", box7.get()).ok());
    config.FontsDir = dir.path() + "/fonts";
    // FontsDir is set before the runner is built, because the runner is handed this configuration.
    runner = std::make_unique<app::TScriptRunner>(out, err, dir.path(), &config);
  }
  // Every call feeds new lines to the same runner, so a wizard left open by one call is still open
  // in the next.
  int Run(const std::string& text) {
    std::istringstream in(text);
    return runner->Run(in, "t.qms", dir.path());
  }
  // The dynamic_cast to a reference throws std::bad_cast if the layout's text is not a
  // TTextLayout.
  text::TTextLayout& Text() { return dynamic_cast<text::TTextLayout&>(runner->Layout().Text()); }
  // Runs the info verb on a saved drawing with the same fonts folder and returns its standard
  // output; json picks the JSON form, and a non-OK exit fails the test.
  std::string Info(const std::string& file, bool json) {
    cli::Options opts;
    opts.positional = {file};
    if (json) opts.flags = {"json"};
    opts.values["fonts-dir"] = config.FontsDir;
    std::ostringstream o, e;
    EXPECT_EQ(cli::RunInfo(opts, o, e), cli::kExitOk) << e.str();
    return o.str();
  }

  TempDir dir;
  app::TConfig config;
  std::ostringstream out, err;
  std::unique_ptr<app::TScriptRunner> runner;
};

// Picks Box7 at height 2, types "00" at (10, 20), leaves typing, then drags a band from (5, 10) to
// (40, 30) around that point.
const char* kTyped = "font \"Box7\"\ntextparam height 2\ntext 10 20\ntype \"00\"\nescape\ndrag 5 10 40 30\n";

TEST_F(StackScriptTest, SerialsExplodeIntoPlatesAsOneStep) {
  ASSERT_EQ(Run(kTyped), app::kScriptOk) << err.str();
  const int steps = runner->Workspace().UndoList()->Count();
  // The mask "##" from 1 to 6 step 1 gives six values, and 3 columns of six copies make 2 rows,
  // which is what the JSON line below must report.
  ASSERT_EQ(Run("stack begin\nstack numerator mask \"##\" from 1 to 6 step 1\nstack generate\nstack take\n"
                "stack explode columns 3 dx 10 dy -10"),
            app::kScriptOk)
      << err.str();
  EXPECT_NE(out.str().find("{\"total\": 6, \"rows\": 2, \"columns\": 3, \"copies\": 6, \"layers\": 6"),
            std::string::npos)
      << out.str();
  // The pending typing is recorded first, then the wizard as one step.
  EXPECT_EQ(runner->Workspace().UndoList()->Count(), steps + 2);
  // Six plates of two characters each give 12; the undo below leaves only the two typed
  // characters.
  EXPECT_EQ(Text().CharacterCount(), 12);
  EXPECT_TRUE(Text().Stack.Empty());
  ASSERT_EQ(Run("undo"), app::kScriptOk);
  EXPECT_EQ(Text().CharacterCount(), 2);
  EXPECT_TRUE(Text().Stack.Empty());
  // Undo also takes back the six layers that the explode reported, leaving one.
  EXPECT_EQ(runner->Layout().LayerCount(), 1);
}

TEST_F(StackScriptTest, TheWizardIsModalAndCancelChangesNothing) {
  ASSERT_EQ(Run(kTyped), app::kScriptOk) << err.str();
  // Undo is refused while the wizard is open, so the run stops with a usage status.
  EXPECT_EQ(Run("stack begin\nstack add \"7\"\nundo"), app::kScriptUsage);  // modal
  // A stopped script leaves the wizard open for the next lines.
  ASSERT_EQ(Run("stack cancel\nstack show"), app::kScriptOk) << err.str();
  // After cancel, show reports no value (-1) and no fields.
  EXPECT_NE(out.str().find("\"page\": null, \"stack\": {\"value\": -1, \"fields\": []}"), std::string::npos)
      << out.str();
  // Delete needs a selected item; with none selected the run stops with a usage status.
  EXPECT_EQ(Run("stack begin\nstack delete"), app::kScriptUsage);  // no item selected
  // The first cancel closes the wizard left open by the failed line above, then ok commits items
  // "7" and "8" for the field "00".
  ASSERT_EQ(Run("stack cancel\nstack begin\nstack add \"7\"\nstack add \"8\"\nstack ok\nsave " + dir.path() + "/a.qmd"),
            app::kScriptOk)
      << err.str();
  // Every character of the typed field carries field number 1.
  EXPECT_EQ(Text().Stack.Count(), 1);
  for (const auto& p : Text().Paragraphs)
    for (const auto& l : p->Lines)
      for (const auto& c : l->Chars) EXPECT_EQ(c->Character().FieldNo, 1);
  EXPECT_NE(Info(dir.path() + "/a.qmd", true)
                .find("\"stack\": {\"value\": -1, \"fields\": [{\"name\": \"00\", \"alignment\": \"none\", "
                      "\"nextIndex\": 0, \"items\": [\"7\", \"8\"]}]}"),
            std::string::npos);
  // The plain-text info form summarises the same field in one line.
  EXPECT_NE(Info(dir.path() + "/a.qmd", false).find("stack field 1 \"00\" none, 2 items"), std::string::npos);
}

// The batch: a template saved by a script and a CSV file into plates.
TEST_F(StackScriptTest, TheBatchFillsPlatesFromACsvFile) {
  const std::string templ = dir.path() + "/t.qmd";
  // The template holds the field "00" with a single item, "1".
  ASSERT_EQ(Run(std::string(kTyped) + "stack begin\nstack add \"1\"\nstack ok\nsave " + templ), app::kScriptOk)
      << err.str();
  const std::string csv = dir.path() + "/d.csv";
  {
    std::ofstream f(csv, std::ios::binary);
    // Written in binary so the CRLF line ends stay as they are. The file starts with a UTF-8 BOM,
    // separates columns with semicolons and has a header row plus three data rows. The quotes keep
    // the semicolon in "a;b", the doubled quote in "0""9" and the newline in "two\nlines".
    f << "\xEF\xBB\xBFNote;00\r\n\"a;b\";07\r\nx;\"0\"\"9\"\r\n\"two\nlines\";10\r\n";
  }
  // Each pair in extra is a name then a value; an empty value makes the name a flag. extra must
  // have an even length, or extra[i + 1] reads past its end.
  auto run = [&](std::vector<std::string> extra, const std::string& outFile, std::string& errors) {
    cli::Options opts;
    opts.positional = {templ};
    opts.values["out"] = outFile;
    opts.values["data"] = csv;
    opts.values["fonts-dir"] = config.FontsDir;
    opts.flags.insert("json");
    for (std::size_t i = 0; i < extra.size(); i += 2) {
      if (extra[i + 1].empty()) opts.flags.insert(extra[i]);
      else opts.values[extra[i]] = extra[i + 1];
    }
    std::ostringstream o, e;
    const int status = cli::RunStack(opts, o, e);
    errors = e.str();
    return std::make_pair(status, o.str());
  };
  std::string errors;
  const std::string plates = dir.path() + "/plates.qmd";
  // The item with a doubled quote is 0"9, and the font lacks the quote:
  // refused without --allow-gaps, nothing written.
  EXPECT_EQ(run({"columns", "3"}, plates, errors).first, cli::kExitFailure);
  EXPECT_NE(errors.find("--allow-gaps"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(plates));
  // The empty value turns allow-gaps into a flag; three data rows give three copies, with one item
  // that cannot be written in full.
  auto [status, json] = run({"columns", "3", "allow-gaps", ""}, plates, errors);
  ASSERT_EQ(status, cli::kExitOk) << errors;
  EXPECT_NE(json.find("\"copies\": 3"), std::string::npos) << json;
  EXPECT_NE(json.find("\"unwritable\": 1"), std::string::npos) << json;
  EXPECT_NE(json.find("\"skippedColumns\": [\"Note\"]"), std::string::npos) << json;
  EXPECT_NE(errors.find("column \"Note\" names no field"), std::string::npos);
  const std::string info = Info(plates, false);
  EXPECT_NE(info.find("\"07\""), std::string::npos) << info;
  // With gaps allowed, the item 0"9 shows up in info as "09".
  EXPECT_NE(info.find("\"09\""), std::string::npos) << info;
  EXPECT_NE(info.find("\"10\""), std::string::npos) << info;
  // Too small a grid: status 1 and nothing written.
  const std::string none = dir.path() + "/none.qmd";
  // One column by two rows holds 2 copies, fewer than the 3 data rows.
  EXPECT_EQ(run({"columns", "1", "rows", "2"}, none, errors).first, cli::kExitFailure);
  EXPECT_FALSE(std::filesystem::exists(none));
  EXPECT_NE(errors.find("holds fewer copies"), std::string::npos) << errors;
}

}  // namespace
}  // namespace qm::test
