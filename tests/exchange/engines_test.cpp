/*
 * Checks how each engine library's integer result is judged and how the engine registry dispatches
 * calls. EngineSucceeded applies a per-library success rule, and the kEngineNotAvailable sentinel
 * is never counted as success in the cases shown. An empty registry answers every call with that
 * sentinel. RecordingEngines, once InstallAll has run, logs each call's ordinal and arguments and
 * returns a result that can be set per entry point.
 */
#include <gtest/gtest.h>

#include "exchange/engines.h"
#include "exchange/recording_engines.h"

using namespace qm::exchange;

// The success value differs by library: 1 for kZovuz, 3 for kSysSetup, 0 for kVekRidge and
// kVekConv. Neighbouring values fail.
TEST(Engines, SuccessRulesAndTheNotAvailableSentinel) {
  struct Case {
    std::string_view lib;
    std::int32_t result;
    bool ok;
  } cases[] = {
      {kZovuz, 1, true},      {kZovuz, 0, false},     {kZovuz, -1, false},
      {kSysSetup, 3, true},   {kSysSetup, 0, false},  {kVekRidge, 0, true},
      {kVekRidge, 1, false},  {kVekConv, 0, true},    {kVekConv, -2, false},
      {kZovuz, kEngineNotAvailable, false}, {kVekUni, kEngineNotAvailable, false},
  };
  for (const auto& c : cases) EXPECT_EQ(EngineSucceeded(c.lib, c.result), c.ok) << c.lib << " " << c.result;
}

TEST(Engines, MissingEngineIsNotAvailableNeverSuccess) {
  EngineRegistry reg;
  EXPECT_FALSE(reg.IsAvailable(kVekRidge, 1));
  // Nothing is registered, so Call returns the sentinel instead of running an engine.
  std::int32_t r = reg.Call(kVekRidge, 1, NoArgs{});
  EXPECT_EQ(r, kEngineNotAvailable);
  EXPECT_FALSE(EngineSucceeded(kVekRidge, r));
  // Only the entry points the program knows can be registered.
  EXPECT_FALSE(reg.Register(kVekConv, 2, [](const EngineArgs&) { return 0; }));
  EXPECT_FALSE(reg.Register("OTHER.DLL", 1, [](const EngineArgs&) { return 0; }));
}

TEST(Engines, CallsPassArgumentsUnchangedAndCheckTheirKind) {
  EngineRegistry reg;
  RecordingEngines rec(reg);
  rec.InstallAll();
  // With no SetResult, the installed recorders return 0 for the convert entry and 1 for the offset
  // entry.
  EXPECT_EQ(reg.Call(kVekConv, 1, ConvertArgs{"/home/u/Mixed Case.DXF", 0.001}), 0);
  EXPECT_EQ(reg.Call(kZovuz, 1, OffsetArgs{}), 1);
  rec.SetResult(kVekShadow, 1, 7);
  EXPECT_EQ(reg.Call(kVekShadow, 1, ShadowArgs{2, 0.5, 1.0, 3.0}), 7);
  // The wrong argument list for an entry point is refused before the engine runs.
  EXPECT_EQ(reg.Call(kVekShadow, 1, NoArgs{}), kEngineNotAvailable);

  // The refused NoArgs call never reached the recorder, so it logged only three calls.
  ASSERT_EQ(rec.Calls().size(), 3u);
  const auto& conv = std::get<ConvertArgs>(rec.Calls()[0].args);
  EXPECT_EQ(conv.fileName, "/home/u/Mixed Case.DXF");
  EXPECT_DOUBLE_EQ(conv.chainTolerance, 0.001);
  const auto& off = std::get<OffsetArgs>(rec.Calls()[1].args);
  EXPECT_EQ(off.one, 1);
  EXPECT_EQ(off.zero, 0);
  // A default-constructed OffsetArgs carries 1e30 at points[5]. The check shows the value arrives
  // unchanged.
  EXPECT_EQ(off.points[5], 1e30);
  EXPECT_EQ(rec.Calls()[2].ordinal, 1);
  EXPECT_EQ(std::get<ShadowArgs>(rec.Calls()[2].args).mode, 2);
}

