// The font editor in scripts: a letter drawn in the drawing goes into a new
// font, the font is stored and typed with; and a DXF file's texts opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/config.h"
#include "app/script.h"
#include "app/workspace.h"
#include "fonts/vek_file.h"
#include "test_support.h"
#include "text/text_fixtures.h"

namespace qm::test {
namespace {

class FontEditorScript : public ::testing::Test {
 protected:
  FontEditorScript() {
    std::filesystem::create_directories(fontsDir());
    auto box7 = MakeBox7();
    EXPECT_TRUE(fonts::SaveVekFont(fontsDir() + "/box7.vek", box7.get()).ok());
    config.FontsDir = fontsDir();
  }
  std::string fontsDir() const { return dir.path() + "/fonts"; }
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

  std::unique_ptr<fonts::TvekFont> mine;
  ASSERT_TRUE(fonts::LoadVekFont(fontsDir() + "/mine.vek", mine).ok());
  ASSERT_EQ(mine->LetterCount(), 1u);
  EXPECT_EQ(mine->Letters()[0]->Code, 65);
  EXPECT_FLOAT_EQ(mine->Letters()[0]->Width, 0.6f);

  // Typed with the stored font; the editing code typed nothing.
  const text::TTextLayout& t = runner.Workspace().Document().Text();
  ASSERT_EQ(t.CharacterCount(), 1);
  const text::TCharacter& a = t.Paragraphs[0]->Lines[0]->Chars[0]->Character();
  EXPECT_EQ(a.Code, 65);
  EXPECT_EQ(a.Rec.Name, "Mine");
}

TEST_F(FontEditorScript, BadArgumentsStopTheScript) {
  const std::pair<const char*, const char*> cases[] = {
      {"fonteditor insert\n", "no font is loaded in the font editor"},
      {"fonteditor new\nfonteditor save \"\" x.vek\n", "fonteditor save wants a name and a file"},
      {"fonteditor new\nfonteditor code 65536\n", "fonteditor code wants a code 0..65535"},
      {"fonteditor open Nowhere\n", "no font \"Nowhere\" in the catalogue"},
  };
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

}  // namespace
}  // namespace qm::test
