// The font editor in scripts: a letter drawn in the drawing goes into a new
// font, the font is stored and typed with; and a DXF file's texts opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/cli/verbs.h"
#include "app/config.h"
#include "app/script.h"
#include "app/workspace.h"
#include "fonts/vek_file.h"
#include "test_support.h"
#include "text/text_fixtures.h"

namespace qm::test {
namespace {

// Each test gets its own temp directory with a fonts folder that holds box7.vek, and
// `config.FontsDir` points there. The runners take `&config`, so they must be built after this
// constructor has written the font.
class FontEditorScript : public ::testing::Test {
 protected:
  FontEditorScript() {
    std::filesystem::create_directories(fontsDir());
    auto box7 = MakeBox7();
    EXPECT_TRUE(fonts::SaveVekFont(fontsDir() + "/box7.vek", box7.get()).ok());
    config.FontsDir = fontsDir();
  }
  std::string fontsDir() const { return dir.path() + "/fonts"; }
  // Runs the text under the script name "t.qms" with the temp directory as base, so errors are
  // prefixed "t.qms:N:" and relative paths such as fonts/mine.vek land inside the temp directory.
  int Run(app::TScriptRunner& runner, const std::string& text) {
    std::istringstream in(text);
    return runner.Run(in, "t.qms", dir.path());
  }
  TempDir dir;
  app::TConfig config;
  std::ostringstream out, err;
};

TEST_F(FontEditorScript, DrawnLetterStoredAndTypedWith) {
  app::TScriptRunner runner(out, err, dir.path(), &config);
  const std::string script =
      "view -20 -20 120 120\ntool \"Diagonal Straight Line\"\nsnap xy\ninput x 20\ninput y 0\napply\ninput x 80\ninput y 100\napply\n"
      "escape\n"
      "fonteditor new\nfonteditor code 65\nfonteditor insert\n"  // nothing marked yet
      "drag 0 -10 100 110\nfonteditor insert\nfonteditor show\n"
      "fonteditor code 66\nfonteditor delete\n"
      "fonteditor save \"Mine\" fonts/mine.vek\nfonteditor show\n"
      "font \"Mine\"\ntext 0 0\nfonteditor type 65\nfonteditor type 8\n";
  ASSERT_EQ(Run(runner, script), 0) << err.str();
  EXPECT_NE(err.str().find("t.qms:13: Nothing is marked"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("t.qms:18: No letter at 66"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("\"letters\": 1, \"enabled\""), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\"name\": \"Mine\", \"file\": \"" + fontsDir() + "/mine.vek\""), std::string::npos)
      << out.str();

  // The font is loaded back from disk, so these checks cover what save wrote and not the editor's
  // copy in memory.
  std::unique_ptr<fonts::TvekFont> mine;
  ASSERT_TRUE(fonts::LoadVekFont(fontsDir() + "/mine.vek", mine).ok());
  ASSERT_EQ(mine->LetterCount(), 1u);
  EXPECT_EQ(mine->Letters()[0]->Code, 65);
  // 0.6 matches the line's horizontal span of 80 − 20 = 60 over its height of 100. The fontedit
  // test below shows the same ratio.
  EXPECT_FLOAT_EQ(mine->Letters()[0]->Width, 0.6f);

  // Typed with the stored font; the editing code typed nothing.
  const text::TTextLayout& t = runner.Workspace().Document().Text();
  ASSERT_EQ(t.CharacterCount(), 1);
  const text::TCharacter& a = t.Paragraphs[0]->Lines[0]->Chars[0]->Character();
  EXPECT_EQ(a.Code, 65);
  // The name "Mine" shows the typed letter came from the saved font, which `font "Mine"` found in
  // the catalogue after the save.
  EXPECT_EQ(a.Rec.Name, "Mine");
}

// Unlike the reported errors above, these arguments end the run with kScriptUsage. Each case gets
// a fresh runner so no font-editor state carries over.
TEST_F(FontEditorScript, BadArgumentsStopTheScript) {
  const std::pair<const char*, const char*> cases[] = {
      {"fonteditor insert\n", "no font is loaded in the font editor"},
      {"fonteditor new\nfonteditor save \"\" x.vek\n", "fonteditor save wants a name and a file"},
      {"fonteditor new\nfonteditor code 65536\n", "fonteditor code wants a code 0..65535"},
      {"fonteditor open Nowhere\n", "no font \"Nowhere\" in the catalogue"},
  };
  // The cases are: no font loaded, an empty name, code 65536 (one past the range 0..65535), and a
  // name missing from the catalogue.
  for (const auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    std::ostringstream o, e;
    app::TScriptRunner runner(o, e, dir.path(), &config);
    std::istringstream in(script);
    EXPECT_EQ(runner.Run(in, "t.qms", dir.path()), app::kScriptUsage);
    EXPECT_NE(e.str().find(message), std::string::npos) << e.str();
  }
}

TEST_F(FontEditorScript, OpenedDxfShowsItsTexts) {
  app::TScriptRunner runner(out, err, dir.path(), &config);
  const std::string dxf = std::string(QM_TEST_SOURCE_DIR) + "/exchange/fixtures/dxf/texts.dxf";
  ASSERT_EQ(Run(runner, "font \"Box7\"\nopen " + dxf + "\n"), 0) << err.str();
  const app::TDrawingDocument& doc = runner.Workspace().Document();
  // Two TEXTs, then five INSERTs of a block of one TEXT and a two-line MTEXT.
  EXPECT_EQ(doc.LastDxfTextReport().baselines, 2 + 5 * 3);
  EXPECT_EQ(doc.Text().Paragraphs.size(), 1u);
  EXPECT_EQ(doc.LastConvertReport().read.at("TEXT"), 2 + 1);
}

struct TCliRun {
  int status;
  std::string out, err;
};

// Builds the options the CLI parser would produce. `json` is always on, so stdout is one JSON
// line, and a "delete" list is set only when codes are given.
TCliRun FontEdit(const std::vector<std::string>& positional, const std::map<std::string, std::string>& values,
                 const std::vector<std::string>& deletes = {}) {
  cli::Options opts;
  opts.positional = positional;
  opts.values = values;
  opts.flags = {"json"};
  if (!deletes.empty()) opts.lists["delete"] = deletes;
  std::ostringstream o, e;
  const int status = cli::RunFontEdit(opts, o, e);
  return {status, o.str(), e.str()};
}

TEST_F(FontEditorScript, FonteditBuildsAndEditsFonts) {
  const std::string letters = dir.path() + "/letters.txt";
  // In the letter file, a letter is named by number or by quoted character ("O" is 79) and
  // followed by its strokes; "#" starts a comment.
  std::ofstream(letters) << "# a slash and an O\nletter 65\nline 20 0 80 100\n"
                            "letter \"O\"\ncircle 50 50 40\n";
  const std::string made = dir.path() + "/made.vek";
  const TCliRun r = FontEdit({}, {{"new", "Made"}, {"letters", letters}, {"save", made}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"name\": \"Made\", \"file\": \"" + made +
                "\", \"direction\": 1, \"letters\": 2, \"inserted\": [65, 79], \"deleted\": [], \"codes\": [65, 79]}\n");
  std::unique_ptr<fonts::TvekFont> font;
  ASSERT_TRUE(fonts::LoadVekFont(made, font).ok());
  EXPECT_FLOAT_EQ(font->FindFirst(65)->Width, 0.6f);
  EXPECT_FLOAT_EQ(font->FindFirst(79)->Width, 0.8f);

  // Editing: one letter deleted, the other kept as it was; rtl.
  const std::string edited = dir.path() + "/edited.vek";
  // The positional argument reopens the font just made. The delete list drops 79, and rtl is
  // reported as direction 972.
  const TCliRun e = FontEdit({made}, {{"save", edited}, {"direction", "rtl"}, {"name", "Edited"}}, {"79"});
  ASSERT_EQ(e.status, 0) << e.err;
  EXPECT_NE(e.out.find("\"direction\": 972, \"letters\": 1, \"inserted\": [], \"deleted\": [79]"), std::string::npos)
      << e.out;

  // A refused letter writes nothing; a malformed line is a bad argument.
  std::ofstream(letters) << "letter 66\nline 0 0 10 300\n";
  const std::string none = dir.path() + "/none.vek";
  const TCliRun refused = FontEdit({}, {{"new", "X"}, {"letters", letters}, {"save", none}});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find(letters + ":1: A letter reaches from y = -100 to y = 200"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(none));
  std::ofstream(letters) << "letter 66\nline 0 0 10\n";
  EXPECT_EQ(FontEdit({}, {{"new", "X"}, {"letters", letters}, {"save", none}}).status, 2);
}

}  // namespace
}  // namespace qm::test
