// Text typed by scripts: the saved drawing places the characters as the
// text parameters say, info reports them, and a drawing whose font is not
// installed keeps its text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/cli/verbs.h"
#include "app/config.h"
#include "app/script.h"
#include "app/text_commands.h"
#include "app/workspace.h"
#include "fonts/vek_file.h"
#include "persist/drawing_file.h"
#include "test_support.h"
#include "text/text_fixtures.h"

namespace qm::test {
namespace {

// Reads the whole file as bytes; a missing file gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TextScriptTest : public ::testing::Test {
 protected:
  // No runner is kept: each Run call builds a new configuration and runner, so only the files in
  // dir and the text in out and err carry over between calls.
  TextScriptTest() {
    std::filesystem::create_directories(fontsDir());
    auto box7 = MakeBox7();
    EXPECT_TRUE(fonts::SaveVekFont(fontsDir() + "/box7.vek", box7.get()).ok());
  }
  std::string fontsDir() const { return dir.path() + "/fonts"; }
  std::string path(const std::string& name) const { return dir.path() + "/" + name; }
  // fonts picks the font folder for this run only, which lets a test reopen a drawing with an
  // empty folder.
  int Run(const std::string& text, const std::string& fonts) {
    app::TConfig config;
    config.FontsDir = fonts;
    app::TScriptRunner runner(out, err, dir.path(), &config);
    std::istringstream in(text);
    return runner.Run(in, "t.qms", dir.path());
  }
  // errors receives the verb's standard error, so a test can check for warnings or their absence.
  std::string Info(const std::string& file, const std::string& fonts, std::string& errors, bool json = true) {
    cli::Options opts;
    opts.positional = {file};
    if (json) opts.flags = {"json"};
    opts.values["fonts-dir"] = fonts;
    std::ostringstream o, e;
    EXPECT_EQ(cli::RunInfo(opts, o, e), cli::kExitOk) << e.str();
    errors = e.str();
    return o.str();
  }

  TempDir dir;
  std::ostringstream out, err;
};

// Every script starts with Box7 at height 2, character spacing 30 and word spacing 80.
const char* kSetup =
    "font \"Box7\"\ntextparam height 2\ntextparam charspace 30\ntextparam wordspace 80\n";

TEST_F(TextScriptTest, TypedCharactersArePlacedByTheParameters) {
  struct Case {
    const char* kern;
    const char* typed;
    std::size_t index;
    TPointD corner0;
    float width;
  } cases[] = {
      {"W", "HH", 1, {12, 20}, 1.4f},
      {"C", "HH", 1, {10.6, 20}, 1.4f},
      {"W", "H H", 1, {12, 20}, 1.6f},  // a space of word space 80 %
  };
  for (const Case& c : cases) {
    // The name joins the kern letter and the typed length, for example tW2.qmd, tC2.qmd and
    // tW3.qmd, so no case overwrites another.
    const std::string file = path(std::string("t") + c.kern + std::to_string(std::string(c.typed).size()) + ".qmd");
    const std::string script = std::string(kSetup) + "textparam kern " + c.kern + "\ntext 10 20\ntype \"" + c.typed +
                               "\"\ntext-state\nsave " + file + "\n";
    ASSERT_EQ(Run(script, fontsDir()), 0) << err.str();
    TLoadedDrawing d;
    ASSERT_EQ(ParseDrawing(ReadAll(file), d).result, kLoadOk);
    ASSERT_EQ(d.text.paragraphs.size(), 1u);
    const auto& chars = d.text.paragraphs[0].lines[0].chars;
    ASSERT_EQ(chars.size(), std::string(c.typed).size());
    EXPECT_NEAR(chars[c.index].corners[0].x, c.corner0.x, 1e-6) << c.kern << c.typed;
    EXPECT_NEAR(chars[c.index].corners[0].y, c.corner0.y, 1e-6) << c.kern << c.typed;
    EXPECT_FLOAT_EQ(chars[c.index].width, c.width);
    EXPECT_EQ(d.text.fonts.size(), 1u);
  }
  // out collects the text-state lines of all three runs, so the search matches whichever run
  // printed this one.
  EXPECT_NE(out.str().find("{\"paragraph\": 0, \"line\": 0, \"char\": 1, \"marked\": []}"), std::string::npos)
      << out.str();
}

TEST_F(TextScriptTest, AMissingFontKeepsTheTextAndItsBytes) {
  const std::string file = path("t.qmd"), again = path("again.qmd");
  // HAH, Enter, then V give four characters on two lines, the count named in the warning below.
  ASSERT_EQ(Run(std::string(kSetup) + "text 10 20\ntype \"HAH\"\nkey enter\ntype \"V\"\nsave " + file + "\n", fontsDir()),
            0)
      << err.str();
  std::string errors;
  const std::string json = Info(file, fontsDir(), errors);
  EXPECT_EQ(errors, "");
  EXPECT_NE(json.find("\"string\": \"HAH\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"found\": true"), std::string::npos);
  EXPECT_NE(json.find("\"glyph\": \"font\""), std::string::npos);
  // Without the font: a warning, the stored outlines, and the same bytes
  // when saved again.
  const std::string empty = path("nofonts");
  // An existing but empty folder, so no font can be found.
  std::filesystem::create_directories(empty);
  const std::string missing = Info(file, empty, errors);
  EXPECT_NE(errors.find("font \"Box7\" not found: 4 characters shown with their stored outlines"), std::string::npos)
      << errors;
  EXPECT_NE(missing.find("\"glyph\": \"fallback\""), std::string::npos);
  EXPECT_NE(missing.find("\"found\": false"), std::string::npos);
  ASSERT_EQ(Run("open " + file + "\nsave " + again + "\n", empty), 0) << err.str();
  const std::string a = ReadAll(file), b = ReadAll(again);
  ASSERT_GT(a.size(), kHeaderSize);
  // Only the bytes after the header are compared; the text must survive a reopen and save without
  // its font.
  EXPECT_EQ(a.substr(kHeaderSize), b.substr(kHeaderSize));
  // The text lines as text.
  const std::string lines = Info(file, fontsDir(), errors, false);
  EXPECT_NE(lines.find("  line 0 at (10, 20) angle 0: \"HAH\" [Box7]"), std::string::npos) << lines;
}

// Text in an installed outline face: Liberation Sans answers for itself and
// for "Arial"; the characters get their glyphs and info finds the font.
TEST_F(TextScriptTest, TextInAnInstalledFaceHasItsGlyphs) {
  for (const char* face : {"Liberation Sans", "Arial"}) {
    SCOPED_TRACE(face);
    // Both faces write to tt.qmd, so the second run replaces the first file.
    const std::string file = path("tt.qmd");
    ASSERT_EQ(Run(std::string("font \"") + face + "\"\ntextparam height 2\ntext 0 0\ntype \"HO\"\nsave " + file + "\n",
                  fontsDir()),
              0)
        << err.str();
    std::string errors;
    const std::string json = Info(file, fontsDir(), errors);
    EXPECT_EQ(errors, "");
    EXPECT_NE(json.find("\"kind\": \"truetype\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"glyph\": \"font\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"string\": \"HO\""), std::string::npos) << json;
    EXPECT_EQ(json.find("\"found\": false"), std::string::npos) << json;
  }
}

TEST_F(TextScriptTest, KeysEditTheLineAndAnUnknownFontStops) {
  const std::string file = path("k.qmd");
  // After HAVH the cursor is at 4; left 2 puts it before V, backspace removes A (HVH), home goes
  // to 0, and delete removes the first H, leaving VH.
  ASSERT_EQ(Run(std::string(kSetup) + "text 0 0\ntype \"HAVH\"\nkey left 2\nkey backspace\nkey home\nkey delete\n"
                    "text-state\nsave " + file + "\n",
                fontsDir()),
            0)
      << err.str();
  TLoadedDrawing d;
  ASSERT_EQ(ParseDrawing(ReadAll(file), d).result, kLoadOk);
  const auto& chars = d.text.paragraphs[0].lines[0].chars;
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].code, 'V');
  EXPECT_EQ(chars[1].code, 'H');
  // A font that cannot be found stops the script with a usage status.
  EXPECT_EQ(Run("font \"Nowhere\"\n", fontsDir()), app::kScriptUsage);
}

TEST_F(TextScriptTest, ABandMarksCharactersAndDeleteRemovesThem) {
  const std::string file = path("m.qmd");
  // With textbox off, the band from (9, 9) to (11.7, 13) marks only the first character, so delete
  // leaves A and V.
  ASSERT_EQ(Run(std::string(kSetup) + "textparam kern W\ntext 10 10\ntype \"HAV\"\ntextbox off\nescape\n"
                    "drag 9 9 11.7 13\ntext-state\ndelete\nsave " + file + "\n",
                fontsDir()),
            0)
      << err.str();
  EXPECT_NE(out.str().find("\"marked\": [[0, 0, 0]]"), std::string::npos) << out.str();
  TLoadedDrawing d;
  ASSERT_EQ(ParseDrawing(ReadAll(file), d).result, kLoadOk);
  const auto& chars = d.text.paragraphs[0].lines[0].chars;
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].code, 'A');
}

TEST_F(TextScriptTest, UndoAndRedoBringTextBack) {
  const std::string u1 = path("u1.qmd"), u2 = path("u2.qmd");
  // HA, Enter and V make three characters; undo drops the V (two in u1) and redo brings it back
  // (three in u2).
  ASSERT_EQ(Run(std::string(kSetup) + "text 0 0\ntype \"HA\"\nkey enter\ntype \"V\"\nundo\nsave " + u1 +
                    "\nredo\nsave " + u2 + "\n",
                fontsDir()),
            0)
      << err.str();
  for (const auto& [file, count] : {std::pair{u1, 2u}, std::pair{u2, 3u}}) {
    TLoadedDrawing d;
    ASSERT_EQ(ParseDrawing(ReadAll(file), d).result, kLoadOk);
    EXPECT_EQ(d.text.CharacterCount(), count) << file;
  }
}

TEST_F(TextScriptTest, ClipboardTextGoesOutAndComesBackLineByLine) {
  app::TConfig config;
  config.FontsDir = fontsDir();
  app::TScriptRunner runner(out, err, dir.path(), &config);
  std::istringstream in(std::string(kSetup) + "text 0 0\ntype \"HA\"\nkey enter\ntype \"V\"\n");
  ASSERT_EQ(runner.Run(in, "t.qms", dir.path()), 0) << err.str();
  app::TWorkspace& ws = runner.Workspace();
  text::TTextLayout& t = ws.Document().Text();
  t.Mark();
  // The marked lines are joined with a single newline and no newline at the end.
  EXPECT_EQ(app::MarkedTextForClipboard(t), "HA\nV");
  // Every kind of line end is one Enter.
  ASSERT_TRUE(app::PasteIntoText(ws, "H\r\nA\nV\rH"));
  EXPECT_EQ(t.Current()->Lines.size(), 5u);
}

// Typed characters become codes of the font's code page (Windows-1255 for
// a right-to-left vector font, the face's character set for TrueType), else
// their code point from 256 up; the clipboard reads them back the same way.
TEST_F(TextScriptTest, TypedCharactersTakeTheFontsCodePage) {
  auto hebr = MakeHebr();
  ASSERT_TRUE(fonts::SaveVekFont(fontsDir() + "/hebr.vek", hebr.get()).ok());
  struct Case {
    const char* font;
    const char* typed;
    std::vector<std::uint16_t> codes;
    const char* clipboard;
    bool refused;
  };
  const Case cases[] = {
      {"Hebr", "\u05D1\u00E9", {0xE1}, "\u05D1", true},  // é is not in Windows-1255
      {"Liberation Sans", "\u20AC\u00E9\u03AC", {0x80, 0xE9, 0x3AC}, "\u20AC\u00E9\u03AC", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    app::TConfig config;
    config.FontsDir = fontsDir();
    // err is cleared per case, so the "left out" check sees only this run's messages.
    err.str("");
    app::TScriptRunner runner(out, err, dir.path(), &config);
    std::istringstream in("font \"" + std::string(c.font) + "\"\ntextparam height 2\ntext 0 0\ntype \"" + c.typed + "\"\n");
    ASSERT_EQ(runner.Run(in, "t.qms", dir.path()), 0) << err.str();
    EXPECT_EQ(err.str().find("left out") != std::string::npos, c.refused) << err.str();
    text::TTextLayout& t = runner.Workspace().Document().Text();
    std::vector<std::uint16_t> codes;
    for (const auto& ch : t.Current()->Lines[0]->Chars) codes.push_back(ch->Character().Code);
    EXPECT_EQ(codes, c.codes);
    t.Mark();
    EXPECT_EQ(app::MarkedTextForClipboard(t), c.clipboard);
  }
}

// A line bent onto an ellipse keeps its ellipse in the file, and info
// shows it with the characters' layers and centres.
TEST_F(TextScriptTest, InfoShowsTheEllipseOfABentLine) {
  const std::string file = path("e.qmd");
  // Width 20 and height 16 give the semi-axes 10 and 8, and point-at 20 20 gives the centre that
  // info must report.
  ASSERT_EQ(Run(std::string(kSetup) + "text 10 20\ntype HH\nescape\ndrag 5 15 40 30\n"
                    "textellipse anchor bottom angle 90 width 20 height 16 point-at 20 20\nsave " + file + "\n",
                fontsDir()),
            0)
      << err.str();
  std::string errors;
  const std::string json = Info(file, fontsDir(), errors);
  const std::size_t arc = json.find("\"arc\": {");
  ASSERT_NE(arc, std::string::npos) << json;
  // The block ends at the first closing brace after "arc", which is the end of the ellipse object.
  const std::string block = json.substr(arc, json.find('}', arc) - arc + 1);
  EXPECT_NE(block.find("\"center\": [20, 20], \"semiX\": 10, \"semiY\": 8, \"hAlign\": "), std::string::npos) << block;
  for (const char* key : {"\"vAlign\": ", "\"forcedLength\": -1", "\"startAngle\": ", "\"stretch\": 0"})
    EXPECT_NE(block.find(key), std::string::npos) << key << " in " << block;
  EXPECT_NE(json.find("\"mode\": 1"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"code\": 72, \"layer\": 0, "), std::string::npos) << json;
  // The characters' centres lie on or near the ellipse's top, not at the
  // straight line's place.
  const std::size_t centre = json.find("], \"center\": [", json.find("\"chars\""));
  ASSERT_NE(centre, std::string::npos) << json;
  double cx = 0, cy = 0;
  ASSERT_EQ(std::sscanf(json.c_str() + centre, "], \"center\": [%lf, %lf]", &cx, &cy), 2);
  EXPECT_NEAR(cx, 20, 3);
  // The ellipse's top lies at y 28 (20 + 8); the tolerance leaves room for the centre sitting just
  // above it.
  EXPECT_NEAR(cy, 29, 1.5);
}

}  // namespace
}  // namespace qm::test
