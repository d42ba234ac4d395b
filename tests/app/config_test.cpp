/*
 * Tests the configuration layer: number formatting and parsing for the ini file, the first-start
 * and read-back rules of Configuration, the classification of sibling application windows, runtime
 * language switching, and the config verb's JSON output. Configuration takes a system directory
 * and a second path, and Initialise reads or creates quillery5.ini in that directory.
 * LoadUserDefaults and then ApplyLanguage follow it in RunStart. Each test writes its ini into its
 * own TempDir before building a Configuration, so the tests never see each other's settings.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/cli/options.h"
#include "app/cli/verbs.h"
#include "app/config.h"
#include "app/language.h"
#include "geom/geometry.h"
#include "platform/paths.h"
#include "test_support.h"

using namespace qm::app;
using qm::test::ReadFile;
using qm::test::TempDir;
using qm::test::WriteFile;

// Values keep four significant digits: 12.3456 becomes 12.35 and 99.999 becomes 100. 1234 stays
// plain, but 12346 needs five digits and switches to the exponent form 1.235E4, with an uppercase
// E and no plus sign. Small values follow the same rule, so 1e-6 prints as 1E-6.
TEST(ConfigNumbers, GeneralFormatWithFourDigits) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {12.3456, "12.35"}, {10, "10"},          {0.001, "0.001"},     {0.00015, "0.00015"}, {0, "0"},
      {1, "1"},           {-2.5, "-2.5"},      {1234, "1234"},       {12346, "1.235E4"},   {1e-6, "1E-6"},
      {1e30, "1E30"},     {99.999, "100"},     {0.1, "0.1"},         {50, "50"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral4(c.v), c.text) << c.v;
}

// A sign and an exponent are accepted. Trailing text, a comma decimal, hex, inf, nan and the empty
// string are rejected, and on failure the output variable is not checked.
TEST(ConfigNumbers, ParsesOnlyCompleteDecimalNumbers) {
  struct Case {
    const char* text;
    bool ok;
    double v;
  } cases[] = {
      {"12.3456", true, 12.3456}, {"-1", true, -1},       {"+2", true, 2},   {"1e3", true, 1000},
      {"abc", false, 0},          {"1,5", false, 0},      {"12px", false, 0}, {"inf", false, 0},
      {"nan", false, 0},          {"0x10", false, 0},     {"", false, 0},
      // Only the first 20 characters count.
      {"1.000000000000000000009", true, 1.0},
  };
  for (const auto& c : cases) {
    // Starting from -99 shows that a successful parse writes the parsed value.
    double v = -99;
    EXPECT_EQ(ParseConfigNumber(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.v) << c.text;
    }
  }
}

namespace {
// Initialise runs twice to show that repeating it changes nothing. The later steps run with null
// sinks, and the ini is returned as written.
std::string RunStart(const std::string& dir) {
  Configuration config(dir, dir + "/rt");
  config.Initialise();
  config.Initialise();
  config.LoadSystemConfig();
  config.LoadUserDefaults(nullptr);
  config.ApplyLanguage(nullptr);
  return ReadFile(config.ConfigPath());
}
}  // namespace

TEST(Configuration, FirstStartWritesEveryKeyWithItsDefault) {
  TempDir dir;
  std::string ini = RunStart(dir.path());
  // Every section and key is written with its default value, in this order.
  EXPECT_EQ(ini,
            "[Directories]\nSystem=.\nMail=mail-box\nPosts=posts\nFonts=fonts\n\n"
            "[System]\nScreenColorIndex=0\nUnits=MM\nChain_Tol=0.001\nLanguage=English\n\n"
            "[ExternalApp]\nApplicationName=\nCaptionName=\nDataFile=External.Dat\n\n"
            "[Quillmar]\nHeight=10\nAspect=1\nSpacing=20\nSlant=0\nRotation=0\nWordSpacing=50\n"
            "LineSpacing=15\nLineDirection=0\nKernMode=Kern\nFont=Arial\nShowArrows=NO\nShowMarkDimensions=NO\n");
  // A second start changes nothing.
  EXPECT_EQ(RunStart(dir.path()), ini);
  // The mail box exists on a fresh machine.
  EXPECT_TRUE(qm::platform::IsDirectory(dir / "mail-box"));
}

TEST(Configuration, ReadBackRulesAndDerivedValues) {
  TempDir dir;
  // Chain_Tol has five decimals and must be written back exactly. Height is rewritten to four
  // significant digits, and Aspect=abc fails to parse, so it falls back to 1 and is written back
  // as 1.
  WriteFile(dir / "quillery5.ini",
            "[System]\nChain_Tol=0.00015\nUnits=Inches\nLeft_Scale=2\nTop_Scale=1\nRight_Scale=0\n"
            "[Directories]\nMail=" + dir / "abs/box" + "\nFonts=my fonts\n"
            "[Quillmar]\nHeight=12.3456\nAspect=abc\nKernMode=Width\nShowArrows=yes\n");
  Configuration config(dir.path(), dir / "rt");
  config.Initialise();
  config.LoadUserDefaults(nullptr);
  const TConfig& c = config.Record();
  EXPECT_DOUBLE_EQ(c.ChainTolerance, 0.00015);
  EXPECT_DOUBLE_EQ(c.UnitFactor, 25.4);
  EXPECT_EQ(c.ScaleVisible, (std::array<bool, 4>{false, true, false, true}));
  EXPECT_DOUBLE_EQ(c.DefaultTextHeight, 12.3456);
  EXPECT_DOUBLE_EQ(c.DefaultTextAspect, 1.0);
  EXPECT_EQ(c.DefaultKernMode, 'W');
  EXPECT_TRUE(c.ShowArrows);
  // An absolute Mail path is used as written and created. The relative Fonts value is joined to
  // the system directory, and mail.dat lives in the mail directory.
  EXPECT_EQ(c.MailDir, dir / "abs/box");  // absolute: taken as written
  EXPECT_TRUE(qm::platform::IsDirectory(dir / "abs/box"));  // and created
  EXPECT_EQ(c.FontsDir, dir / "my fonts");
  EXPECT_EQ(c.SystemDir, dir.path());
  EXPECT_EQ(c.MailDatPath, dir / "abs/box/mail.dat");
  EXPECT_EQ(c.ToolbarLayoutPath, dir / "Quillmar.lay");
  EXPECT_DOUBLE_EQ(qm::Eps, 1e-6);

  qm::platform::ProfileFile f(dir / "quillery5.ini");
  EXPECT_EQ(f.ReadString("System", "Chain_Tol", ""), "0.00015");
  EXPECT_EQ(f.ReadString("Quillmar", "Height", ""), "12.35");
  EXPECT_EQ(f.ReadString("Quillmar", "Aspect", ""), "1");
  EXPECT_EQ(f.ReadString("System", "Units", ""), "Inches");  // text keys are written back as read
  EXPECT_EQ(f.ReadString("System", "Left_Scale", ""), "2");   // scale keys are not rewritten
}

// Inches are chosen whenever the text contains "in" in any case, so "MINUTES" also gives 25.4. An
// empty value keeps the factor at 1.
TEST(Configuration, UnitsSelectInchesWhenTheyContainIN) {
  struct Case {
    const char* units;
    double factor;
  } cases[] = {{"inch", 25.4}, {"Inches", 25.4}, {"IN", 25.4}, {"mm", 1}, {"cm", 1}, {"", 1}, {"MINUTES", 25.4}};
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile(dir / "quillery5.ini", std::string("[System]\nUnits=") + c.units + "\n");
    Configuration config(dir.path(), dir / "rt");
    config.Initialise();
    EXPECT_DOUBLE_EQ(config.Record().UnitFactor, c.factor) << c.units;
  }
}

TEST(Configuration, MainWindowTakesScaleVisibilityFromQuillmarSection) {
  struct Sink : ScaleVisibilitySink {
    // -1 marks an index that was never set, so the expected array also shows that all four scales
    // were reported.
    std::array<int, 4> v{-1, -1, -1, -1};
    void SetScaleVisible(int which, bool visible) override { v[static_cast<std::size_t>(which)] = visible; }
  } sink;
  TempDir dir;
  WriteFile(dir / "quillery5.ini", "[Quillmar]\nTop_Scale=0\nBottom_Scale=3\n");
  Configuration config(dir.path(), dir / "rt");
  config.Initialise();
  config.LoadUserDefaults(&sink);
  EXPECT_EQ(sink.v, (std::array<int, 4>{1, 0, 1, 0}));
  // The scale keys are not written back, so Left_Scale stays absent from the file.
  EXPECT_FALSE(qm::platform::ProfileFile(dir / "quillery5.ini").Find("Quillmar", "Left_Scale"));
}

// A window gets a kind only when both title and class match; otherwise the kind is -1. Matching is
// case sensitive ("quillmar" fails), and the external application's name must begin the title
// ("The ExtApp" fails).
TEST(FamilyRules, TitleAndClassMustBothMatch) {
  struct Case {
    const char *title, *cls, *external;
    int kind;
  } cases[] = {
      {"Quillmar-[a.qmd]", "TCADChild", "", 0}, {"Quillmar", "Other", "", -1},
      {"Sorvel 5", "TSorvelApp", "", 1},        {"Sorvel 5", "TOther", "", -1},
      {"Tornak", "TTornakForm", "", 2},         {"My Imgel", "TImgelForm", "", 3},
      {"ExtApp v2", "Any", "ExtApp", 4},        {"The ExtApp", "Any", "ExtApp", -1},
      {"", "TCADChild", "", -1},                {"quillmar", "TCADChild", "", -1},
  };
  for (const auto& c : cases) {
    qm::platform::FamilyWindow w;
    w.endpoint = "x";
    w.title = c.title;
    w.className = c.cls;
    EXPECT_EQ(ClassifyFamilyWindow(w, c.external), c.kind) << c.title << " / " << c.cls;
  }
}

TEST(Language, TextsSwitchAndFallBack) {
  TempDir dir;
  WriteFile(dir / "q.lan", "[Deutsch]\nTCADChild.FileItem.Caption=&Datei\n@107=Fehler\n[English]\n@18=Quillmar!\n");
  auto file = std::make_shared<LanguageFile>();
  // Load returns 0 here, and also for a missing file, as the end of this test shows.
  ASSERT_EQ(file->Load(dir / "q.lan"), 0);
  TMultiLang lang("TCADChild");
  EXPECT_EQ(lang.Name(), "TCADChildMultLang1");
  lang.SetLanguageFile(file);
  std::string caption, exitCaption;
  // Register calls the setter at once with the text for the current language, which is why caption
  // holds "&File" before any switch.
  lang.Register("FileItem", "Caption", "&File", [&](const std::string& t) { caption = t; });
  lang.Register("ExitItem", "Caption", "E&xit", [&](const std::string& t) { exitCaption = t; });
  EXPECT_EQ(caption, "&File");
  lang.SetLanguage("Deutsch");
  EXPECT_EQ(caption, "&Datei");
  EXPECT_EQ(exitCaption, "E&xit");  // no translation: the built-in text
  // Message looks up a numbered entry in the current language's section and otherwise returns the
  // literal it was given.
  EXPECT_EQ(lang.Message(107, "Error"), "Fehler");
  EXPECT_EQ(lang.Message(108, "Literal"), "Literal");
  lang.SetLanguage("English");
  EXPECT_EQ(caption, "&File");
  EXPECT_EQ(lang.Message(18, "Quillmar"), "Quillmar!");
  LanguageFile missing;
  EXPECT_EQ(missing.Load(dir / "none.lan"), 0);

  // A form shown takes the configured language; hidden, the built-in one.
  WriteFile(dir / "quillery5.ini", "[System]\nLanguage=Deutsch\n");
  Configuration config(dir.path(), dir / "rt");
  config.Initialise();
  TMultiLang form("TDraftToolBox");
  std::string hint;
  form.Register("LineDiag", "Hint", "Diagonal Straight Line", [&](const std::string& t) { hint = t; });
  WriteFile(dir / "q.lan", "[Deutsch]\nTDraftToolBox.LineDiag.Hint=Schraege Linie\n");
  ASSERT_EQ(file->Load(dir / "q.lan"), 0);
  // AttachLanguage applies the language configured in the ini, Deutsch, to the form, using the
  // file reloaded just above. DetachLanguage puts the built-in texts back.
  EXPECT_TRUE(config.AttachLanguage(form, file));
  EXPECT_EQ(hint, "Schraege Linie");
  Configuration::DetachLanguage(form);
  EXPECT_EQ(hint, "Diagonal Straight Line");
}

TEST(CliConfig, PrintsTheRecordAsJson) {
  TempDir dir;
  WriteFile(dir / "quillery5.ini", "[Quillmar]\nHeight=12.3456\n[System]\nUnits=Inches\n");
  qm::cli::Options opts;
  opts.values["config-dir"] = dir.path();
  std::ostringstream out, err;
  // RunConfig reads the ini from the config-dir option and prints the record as JSON. The checks
  // match substrings that include the separator after each value.
  ASSERT_EQ(qm::cli::RunConfig(opts, out, err), 0) << err.str();
  std::string json = out.str();
  EXPECT_NE(json.find("\"DefaultTextHeight\": 12.3456,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"UnitFactor\": 25.4,"), std::string::npos);
  EXPECT_NE(json.find("\"ScaleVisible\": [true, true, true, true],"), std::string::npos);
  EXPECT_NE(json.find("\"MailDir\": \"" + dir.path() + "/mail-box\""), std::string::npos);

  // Values print as valid UTF-8: a UTF-8 path as it is, a byte of the code
  // page as its character.
  WriteFile(dir / "quillery5.ini", "[Directories]\nMail=/srv/j\xC3\xBCrgen\nFonts=/srv/J\xFCrgen \x80\n");
  std::ostringstream out2;
  ASSERT_EQ(qm::cli::RunConfig(opts, out2, err), 0) << err.str();
  json = out2.str();
  EXPECT_NE(json.find("\"MailDir\": \"/srv/j\xC3\xBCrgen\","), std::string::npos) << json;
  EXPECT_NE(json.find("\"FontsDir\": \"/srv/J\xC3\xBCrgen \xE2\x82\xAC\","), std::string::npos) << json;

  qm::cli::Options bad;
  std::string error;
  // An option missing from the specification list is rejected, and the error names it.
  EXPECT_FALSE(qm::cli::ParseOptions({"--nope"}, {{"config-dir", true, ""}}, bad, error));
  EXPECT_EQ(error, "unknown option --nope");
}
