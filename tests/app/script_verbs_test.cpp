// The verb table: it agrees with docs/script.md verb for verb, its argument
// schemas say the row's messages, and a modal verb's dialog takes the lines
// until ok or cancel.
#include "app/script_verbs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/script.h"
#include "test_support.h"

namespace qm::test {
namespace {

using app::TScriptArgs;

// The cells of a table row, split at the bars that are not escaped.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (row[i] == '|') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

// The first word of each `code span` of the text.
std::vector<std::string> SpanVerbs(const std::string& text) {
  std::vector<std::string> verbs;
  for (std::size_t open = text.find('`'); open != std::string::npos; open = text.find('`', open + 1)) {
    const std::size_t close = text.find('`', open + 1);
    if (close == std::string::npos) break;
    const std::string span = text.substr(open + 1, close - open - 1);
    verbs.push_back(span.substr(0, span.find(' ')));
    open = close;
  }
  return verbs;
}

TEST(ScriptVerbs, TheDocumentationHasARowForEachVerbAndNoOther) {
  std::ifstream doc(std::string(QM_TEST_SOURCE_DIR) + "/../docs/script.md");
  ASSERT_TRUE(doc) << "docs/script.md";
  std::set<std::string> documented;
  bool inTable = false;
  for (std::string line; std::getline(doc, line);) {
    if (line.rfind("| command |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable || line.rfind("|---", 0) == 0) continue;
    if (line.rfind("|", 0) != 0) {
      inTable = false;
      continue;
    }
    // The row's first cell names one verb, in each of its forms.
    const std::vector<std::string> cells = Cells(line);
    ASSERT_FALSE(cells.empty()) << line;
    const std::vector<std::string> verbs = SpanVerbs(cells[0]);
    ASSERT_FALSE(verbs.empty()) << "a row without a verb: " << line;
    for (const std::string& v : verbs) EXPECT_EQ(v, verbs[0]) << "one verb per row: " << line;
    documented.insert(verbs[0]);
  }
  std::set<std::string> table;
  for (const app::TVerb& v : app::ScriptVerbs()) {
    EXPECT_TRUE(table.insert(std::string(v.name)).second) << "twice in the table: " << v.name;
    EXPECT_EQ(app::FindVerb(v.name), &v);
  }
  EXPECT_EQ(documented, table);
}

// A command's row names its verb; the verb table's row holds the argument
// schema, declared there only.
TEST(ScriptVerbs, EveryVerbACommandNamesIsARowOfTheTable) {
  for (const app::TCommand& c : app::CommandTable()) {
    const app::TVerb* v = app::CommandVerb(c);
    if (c.verb.empty()) {
      EXPECT_EQ(v, nullptr) << c.item;
      continue;
    }
    ASSERT_NE(v, nullptr) << c.verb;
    EXPECT_EQ(v->name, c.verb);
  }
  EXPECT_EQ(app::CommandVerb(app::Command(app::TCommandId::Rotate))->schema,
            app::FindVerb("rotate")->schema);
  EXPECT_EQ(app::CommandVerb(app::Command(app::TCommandId::ZoomAll)), nullptr);
}

TEST(ScriptVerbs, SchemasSayTheRowsMessages) {
  const struct {
    const char* schema;
    std::vector<std::string> words;
    const char* message;  // "" when the words fit
  } cases[] = {
      {"", {"v"}, ""},
      {"", {"v", "x"}, "usage"},
      {"FILE", {"v", "a b.qmd"}, ""},
      {"FILE", {"v"}, "usage"},
      {"on|off", {"v", "off"}, ""},
      {"on|off", {"v", "maybe"}, "fault"},
      {"#X #Y", {"v", "+2", "0x10"}, ""},
      {"#X #Y", {"v", "2", "2x"}, "fault"},
      {"#X[0,10]", {"v", "10"}, ""},
      {"#X[0,10]", {"v", "10.5"}, "fault"},
      {"%N[1,9]", {"v", "3"}, ""},
      {"%N[1,9]", {"v", "3.5"}, "fault"},
      {"%N[1,9]", {"v", "0"}, "fault"},
      {"NAME %N[1,9]?", {"v", "k"}, ""},
      {"NAME %N[1,9]?", {"v", "k", "2"}, ""},
      {"NAME %N[1,9]?", {"v", "k", "2", "3"}, "usage"},
      {"FILE nest?", {"v", "f", "nest"}, ""},
      {"FILE nest?", {"v", "f", "deep"}, "fault"},
      {"#A ...", {"v", "1", "any", "words"}, ""},
      {"#A ...", {"v", "one"}, "fault"},
      {"#A ...", {"v"}, "usage"},
  };
  for (const auto& c : cases) {
    const TScriptArgs args(c.words);
    EXPECT_EQ(args.Check(c.schema, "usage", "fault"), c.message) << c.schema << " / " << c.words.size() - 1;
  }
  // Without a message of its own a fault says the usage.
  const std::vector<std::string> words{"v", "x"};
  EXPECT_EQ(TScriptArgs(words).Check("#X", "usage", ""), "usage");
}

TEST(ScriptVerbs, TheArgumentReaderReadsPlacesAndRanges) {
  const std::vector<std::string> words{"v", "1e3", "centre", "2.5", "7"};
  const TScriptArgs a(words);
  double v = 0;
  int n = 0;
  EXPECT_TRUE(a.NumberIn(1, 0, 1000, v));
  EXPECT_EQ(v, 1000);
  EXPECT_FALSE(a.NumberIn(1, 0, 999, v));
  EXPECT_FALSE(a.Number(5, v)) << "beyond the end";
  EXPECT_EQ(a[5], "");
  EXPECT_EQ(a.OneOf(2, "left|centre|right"), 1);
  EXPECT_EQ(a.OneOf(2, "left|right"), -1);
  EXPECT_FALSE(a.Whole(3, 1, 9, n)) << "2.5 is not whole";
  EXPECT_TRUE(a.Whole(4, 1, 9, n));
  EXPECT_EQ(n, 7);
  EXPECT_EQ(app::OutOfRange("width", 0.001, 999), "width lies between 0.001 and 999");
  EXPECT_EQ(app::NotWhole("reps", 1, 9999), "reps is a whole number between 1 and 9999");
}

// KEY VALUE pairs and closers after the positional arguments: each kind of
// fault says its own message, naming the key, the word and the bounds.
TEST(ScriptVerbs, PairsAndClosersSayOneMessagePerKindOfFault) {
  app::TArgMessages m;
  m.usage = "usage";
  m.keyNumber = "{k} lies between {lo} and {hi} (\"{w}\")";
  m.keyWhole = "{k} is whole";
  m.keyPositive = "{k} above 0";
  m.keyWord = "{k} wants {set}";
  m.keyText = "{k} holds at most {hi}";
  m.unknownKey = "unknown \"{k}\" after {1}";
  m.notLast = "{k} comes last";
  m.closerArgs = "{k} wants {args}";
  const char* schema =
      "%N[1,3] x=#[-5,5] n=%[1,9] w=#[-1,100]+ side=in|out/inside s=~on|off t=TEXT[0,3] !ok !at(#X,#Y)";
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"v", "2", "x", "5", "n", "9", "w", "1e-3", "side", "inside", "s", "on", "t", "abc"}, ""},
      {{"v", "2"}, ""},
      {{"v"}, "usage"},
      {{"v", "2", "x"}, "x lies between -5 and 5 (\"\")"},  // closers make the count no usage fault
      {{"v", "2", "x", "5.5"}, "x lies between -5 and 5 (\"5.5\")"},
      {{"v", "2", "x", "1,5"}, "x lies between -5 and 5 (\"1,5\")"},
      {{"v", "2", "n", "2.5"}, "n is whole"},
      {{"v", "2", "n", "10"}, "n lies between 1 and 9 (\"10\")"},
      {{"v", "2", "w", "0"}, "w above 0"},
      {{"v", "2", "side", "up"}, "side wants in or out"},
      {{"v", "2", "s", "maybe"}, "unknown \"s\" after 2"},
      {{"v", "0x2", "y", "1"}, "unknown \"y\" after 2"},
      {{"v", "2", "t", "abcd"}, "t holds at most 3"},
      {{"v", "2", "x", "1", "ok"}, ""},
      {{"v", "2", "ok", "x", "1"}, "ok comes last"},
      {{"v", "2", "at", "1", "2"}, ""},
      {{"v", "2", "at", "1"}, "at wants X Y"},
      {{"v", "2", "at", "1", "b"}, "at wants X Y"},
  };
  for (const auto& c : cases) {
    const TScriptArgs args(c.words);
    EXPECT_EQ(args.Check(1, schema, m), c.message) << c.words.size();
  }
  // Without closers an odd count of pair words is a count fault.
  EXPECT_EQ(TScriptArgs(std::vector<std::string>{"v", "2", "x"}).Check(1, "%N x=#[-5,5]", m), "usage");
  // Without a message for a key at the end, and no usage: a number key
  // reads an empty value, another key is unknown.
  m.usage = {};
  for (const auto& [words, message] : {std::pair<std::vector<std::string>, std::string>{{"v", "2", "x"}, "x lies between -5 and 5 (\"\")"},
                                       {{"v", "2", "side"}, "unknown \"side\" after 2"}})
    EXPECT_EQ(TScriptArgs(words).Check(1, schema, m), message);
  m.noValue = "{k} wants a value";
  EXPECT_EQ(TScriptArgs(std::vector<std::string>{"v", "2", "zz"}).Check(1, schema, m), "zz wants a value");
}

// Flags, keys with two spellings, points (X Y or a frame point) and a
// count taken only when it reads as a number: what the transformations'
// options are.
TEST(ScriptVerbs, FlagsPointsAndACountThatMayFollow) {
  app::TArgMessages m;
  m.fault = "wants X";
  m.count = "a count lies between 1 and 9";
  m.keyWord = "{w1}: {k} wants {set}";
  m.unknownKey = "{w1}: unknown option \"{k}\"";
  m.keyPoint = "{k} wants X Y within ±99 or ref K (\"{w}\")";
  m.keyRef = "{k} ref wants a frame point 1 to 10 (\"{w}\")";
  const char* schema = "#X %N[1,9]?? copy= target=original|new centre/center=@[-99,99]";
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"v", "1"}, ""},
      {{"v", "1", "3", "copy", "centre", "1", "2", "target", "new"}, ""},
      {{"v", "1", "copy", "3"}, "1: unknown option \"3\""},  // the count comes first or not at all
      {{"v", "1", "0"}, "a count lies between 1 and 9"},
      {{"v", "1", "+2.5"}, "a count lies between 1 and 9"},
      {{"v", "1.0", "inf"}, "1.0: unknown option \"inf\""},  // no number: where the options begin
      {{"v", "x"}, "wants X"},
      {{"v", "1", "target", "old"}, "1: target wants original or new"},
      {{"v", "1", "target"}, "1: unknown option \"target\""},
      {{"v", "1", "center", "ref", "10", "copy"}, ""},
      {{"v", "1", "center", "ref", "11"}, "centre ref wants a frame point 1 to 10 (\"11\")"},
      {{"v", "1", "centre", "ref", "2.5"}, "centre ref wants a frame point 1 to 10 (\"2.5\")"},
      {{"v", "1", "centre", "ref"}, "centre wants X Y within ±99 or ref K (\"ref\")"},
      {{"v", "1", "centre", "1", "100"}, "centre wants X Y within ±99 or ref K (\"100\")"},
      {{"v", "1", "centre", "1"}, "centre wants X Y within ±99 or ref K (\"\")"},
      {{"v", "1", "Centre", "1", "2"}, "1: unknown option \"Centre\""},
  };
  for (const auto& c : cases) {
    const TScriptArgs args(c.words);
    EXPECT_EQ(args.Check(1, schema, m), c.message) << c.words.size() << " " << c.words.back();
  }
}

// Sub-word rows follow their verb (or sub-word); a verb's sub-word that is
// missing or not a row says the verb's message, and each row's arguments
// are checked before the verb runs.
TEST(ScriptVerbs, SubWordsAreRowsOfTheirOwn) {
  std::set<std::string> paths;
  for (const app::TVerb& v : app::ScriptVerbs()) paths.insert(std::string(v.name));
  for (const app::TSubVerb& s : app::ScriptSubVerbs()) {
    EXPECT_TRUE(paths.count(std::string(s.path))) << s.path << " " << s.word << " follows no row";
    paths.insert(std::string(s.path) + " " + std::string(s.word));
  }
  TempDir dir;
  const struct {
    const char* line;
    const char* err;
  } cases[] = {
      {"ruler", "ruler wants type, linear, circular, level, sum, labels, show or make"},
      {"ruler level 2 reps 2.5", "ruler level 2: reps is a whole number between 1 and 9999"},
      {"ruler level 0x1 repeats 1", "ruler level 1: repeats lies between 2 and 9999 (\"1\")"},
      {"ruler labels 1", "ruler labels N wants generate, clear, add \"T\", replace I \"T\" or remove I"},
      {"ruler labels", "ruler labels N wants a value"},
      {"ruler labels 1 replace 1 a", "ruler labels 1 replace: the list is empty"},
      {"scale stages 2 0 height", "scale: nothing is marked"},
      {"mirror ref 1 1", "mirror: nothing is marked"},
      {"stretch box w 0", "stretch is disabled now: nothing is marked"},
      {"stretch round", "stretch wants box, circle, section, skew, trapeze or banner"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    app::TScriptRunner runner(out, err, dir.path());
    EXPECT_EQ(runner.RunLine(c.line, 1), app::kScriptUsage) << c.line;
    EXPECT_EQ(err.str(), "script:1: " + std::string(c.err) + "\n") << c.line;
  }
}

// Records the lines it is given.
class TRecordingDialog : public app::TScriptDialog {
 public:
  explicit TRecordingDialog(std::string& log) : log_(log) {}
  app::TStop Line(const TScriptArgs& args) override {
    log_ += args.Verb() + ";";
    if (args.Verb() == "bad") return app::Bad("bad in the dialog");
    return {};
  }
  app::TStop Close(bool ok) override {
    log_ += ok ? "ok." : "cancel.";
    return {};
  }

 private:
  std::string& log_;
};

TEST(ScriptVerbs, AModalVerbsDialogTakesTheLinesUntilOkOrCancel) {
  TempDir dir;
  std::string log;
  {
    std::ostringstream out, err;
    app::TScriptRunner runner(out, err, dir.path());
    runner.OpenDialog(std::make_unique<TRecordingDialog>(log));
    std::istringstream in("height 2\nnew\nok\necho done\n");
    EXPECT_EQ(runner.Run(in, "t.qms"), app::kScriptOk) << err.str();
    EXPECT_EQ(log, "height;new;ok.");
    EXPECT_EQ(out.str(), "done\n") << "after ok the verbs are the table's again";
  }
  const struct {
    const char* script;
    int status;
    const char* log;
    const char* err;
  } cases[] = {
      {"a\ncancel\n", app::kScriptOk, "a;cancel.", ""},
      {"a\nok now\n", app::kScriptUsage, "a;", "t.qms:2: ok takes no arguments\n"},
      {"bad\n", app::kScriptUsage, "bad;", "t.qms:1: bad in the dialog\n"},
      {"a\n", app::kScriptUsage, "a;", "script:7: the dialog is not closed with ok or cancel\n"},
  };
  for (const auto& c : cases) {
    log.clear();
    std::ostringstream out, err;
    app::TScriptRunner runner(out, err, dir.path());
    EXPECT_EQ(runner.RunLine("echo opened", 7), app::kScriptOk);
    runner.OpenDialog(std::make_unique<TRecordingDialog>(log));
    std::istringstream in(c.script);
    EXPECT_EQ(runner.Run(in, "t.qms"), c.status) << c.script;
    EXPECT_EQ(log, c.log) << c.script;
    EXPECT_EQ(err.str(), c.err) << c.script;
  }
  // Without a dialog, ok is no verb.
  std::ostringstream out, err;
  app::TScriptRunner runner(out, err, dir.path());
  EXPECT_EQ(runner.RunLine("ok", 1), app::kScriptUsage);
  EXPECT_EQ(err.str(), "script:1: unknown command \"ok\"\n");
}

}  // namespace
}  // namespace qm::test
