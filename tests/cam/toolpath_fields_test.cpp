#include <gtest/gtest.h>

#include "cam/settings.h"
#include "cam/toolpath_fields.h"

namespace qm::cam {
namespace {

TToolpathSettings Machine() {
  TToolpathSettings s;
  s.op = TCamOp::Profile;
  s.side = TProfileSide::Outside;
  s.tool = {TToolKind::Flat, 3, 90, 0};
  s.feed = 600;
  s.plunge = 200;
  s.spindle = 12000;
  s.safeZ = 5;
  s.depth = 2;
  s.stepdown = 0.5;
  s.tabs = 4;
  s.tabWidth = 5;
  s.tabHeight = 0.5;
  s.dialect = TDialect::LinuxCnc;
  s.origin = TOrigin::LowerLeft;
  return s;
}

// The fields are the options' words: one per word, and what they show
// reads back to the same settings.
TEST(ToolpathFields, OneFieldPerOptionAndTheyReadBack) {
  const auto keys = ToolpathOptionKeys();
  ASSERT_EQ(ToolpathFields().size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(ToolpathFields()[i].key, keys[i]);
  // Each choice's words are words its option takes.
  for (const TToolpathField& f : ToolpathFields())
    for (std::string_view word : f.choices) {
      TToolpathSettings s;
      std::string error;
      EXPECT_TRUE(SetToolpathOption(s, f.key, word, error)) << f.key << " " << word << ": " << error;
    }

  const TToolpathSettings in = Machine();
  const TToolpathFieldValues fields(in);
  EXPECT_EQ(fields.Value("op"), "profile");
  EXPECT_EQ(fields.Value("max-depth"), "");  // unset
  TToolpathSettings out;
  const TCamResult r = fields.Read(in, out);
  ASSERT_TRUE(r.ok()) << r.message;
  for (std::string_view key : keys) EXPECT_EQ(ToolpathOptionValue(out, key), ToolpathOptionValue(in, key)) << key;
  EXPECT_TRUE(out.marked);
}

// What the dialog says for fields that do not make settings; nothing is
// read then.
TEST(ToolpathFields, RefusalsNameTheField) {
  struct Case {
    std::string_view key, value, message;
  } cases[] = {
      {"feed", "fast", "Feed: feed wants a number"},
      {"depth", "", "Depth: a value is needed"},
      {"op", "mill", "Operation: op takes"},
      {"stepover", "1.5", "The stepover must lie in (0, 1]"},
      {"tab-height", "2", "The tab height must be below the depth"},
      {"spindle", "", "spindle"},  // a machine value has no default
  };
  for (const Case& c : cases) {
    TToolpathFieldValues fields(Machine());
    fields.SetValue(c.key, std::string(c.value));
    TToolpathSettings out;
    out.depth = 99;
    const TCamResult r = fields.Read(Machine(), out);
    EXPECT_EQ(r.status, TCamStatus::BadSettings) << c.key;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << c.key << ": " << r.message;
    EXPECT_EQ(out.depth, 99) << c.key;
  }
}

// An empty optional field unsets its value; layers replace the marking,
// and some layer must be chosen.
TEST(ToolpathFields, UnsetValuesAndLayers) {
  TToolpathFieldValues fields(Machine());
  fields.SetValue("stepdown", "");
  fields.SetValue("max-depth", "3");
  TToolpathSettings base = Machine();
  base.maxMoves = 1000;
  TToolpathSettings out;
  ASSERT_TRUE(fields.Read(base, out).ok());
  EXPECT_FALSE(out.stepdown.has_value());
  EXPECT_EQ(out.maxDepth, 3.0);
  EXPECT_EQ(out.maxMoves, 1000);

  fields.SetLayers({});
  EXPECT_EQ(fields.Read(base, out).message, "Choose at least one layer");
  fields.SetLayers({"msg,cut", "Outline"});
  ASSERT_TRUE(fields.Read(base, out).ok());
  EXPECT_FALSE(out.marked);
  EXPECT_EQ(out.layers, (std::vector<std::string>{"msg,cut", "Outline"}));
  fields.SetMarked();
  ASSERT_TRUE(fields.Read(base, out).ok());
  EXPECT_TRUE(out.marked);
  EXPECT_TRUE(out.layers.empty());
}

}  // namespace
}  // namespace qm::cam
