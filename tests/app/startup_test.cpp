/*
 * Tests how startup is planned from the configuration and the command line: whether to show the
 * splash, how long it waits, and whether another instance is already running. PlanStartup checks
 * for another instance through an instance lock and a family endpoint under the runtime directory.
 * If it finds a listening endpoint, it asks that instance to come forward and reports the outcome
 * in the plan. Otherwise the plan holds the lock until it is released, and the next PlanStartup
 * call can then become the first instance.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "app/startup.h"
#include "platform/paths.h"
#include "family_peer.h"
#include "test_support.h"

using namespace qm::app;
using qm::test::TempDir;

TEST(Startup, SplashDecisionLooksAtTheFirstArgumentOnly) {
  // Each case pairs the arguments with the expected splash choice and the first argument the plan
  // passes on.
  struct Case {
    std::vector<std::string> args;
    bool splash;
    const char* file;
  } cases[] = {
      {{}, true, ""},
      {{"-Q"}, false, ""},
      {{"-Quiet"}, false, ""},
      {{"-q"}, true, "-q"},  // case-sensitive
      {{"drawing.qmd", "-Q"}, true, "drawing.qmd"},
      {{"-Q", "drawing.qmd"}, false, ""},
  };
  for (const auto& c : cases) {
    // Every case gets a new directory and runtime path, so no lock or endpoint from an earlier
    // case is found.
    TempDir dir;
    Configuration config(dir.path(), dir / "rt");
    StartupPlan plan = PlanStartup(config, c.args);
    EXPECT_FALSE(plan.anotherInstance);
    EXPECT_EQ(plan.showSplash, c.splash);
    EXPECT_EQ(plan.firstArgument, c.file);
  }
}

TEST(Startup, SplashWaitIsSafeAcrossTickWrapAround) {
  static_assert(!SplashTimeElapsed(100, 1099));
  static_assert(SplashTimeElapsed(100, 1100));
  // From 0xFFFFFF00 the counter needs 256 ticks to wrap, plus 0x2E7 = 743, which makes 999. That
  // is one short of the 1000 in the 100 to 1100 pair above.
  static_assert(!SplashTimeElapsed(0xFFFFFF00u, 0x000002E7u));  // 999 ms across the wrap
  static_assert(SplashTimeElapsed(0xFFFFFF00u, 0x000002E8u));
}

TEST(Startup, AnotherInstanceIsAskedToComeForward) {
  TempDir dir;
  std::string rt = dir / "rt";
  qm::platform::FamilyEndpoint running;
  ASSERT_EQ(running.Open(rt, "Quillmar-[a.qmd]", "TCADChild"), 0);
  std::string foreign = qm::platform::JoinPath(rt, "999999.sock");
  ASSERT_EQ(::rename(running.Path().c_str(), foreign.c_str()), 0);
  std::atomic<int> raised{0};
  // The handler counts the requests to come forward; the counter is atomic because the server may
  // call it from another thread.
  running.SetHandler({nullptr, [&] { ++raised; }});
  qm::test::EndpointServer server(running);
  ASSERT_TRUE(server.Running());
  Configuration config(dir.path(), rt);
  StartupPlan plan = PlanStartup(config, {"other.qmd"});
  // The server is stopped before the count is read, and the renamed socket file is removed by
  // hand.
  server.Stop();
  ::unlink(foreign.c_str());
  EXPECT_TRUE(plan.anotherInstance);
  EXPECT_EQ(plan.raiseError, 0);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(plan.firstArgument.empty());  // the second instance's file is not passed on
}

TEST(Startup, TheFirstInstanceHoldsTheLockFromTheStart) {
  TempDir dir;
  std::string rt = dir / "rt";
  Configuration first(dir.path(), rt);
  StartupPlan plan = PlanStartup(first, {});
  ASSERT_FALSE(plan.anotherInstance);
  EXPECT_TRUE(plan.lock.Held());
  // A start while the first has no window yet waits for it, then gives up
  // rather than starting a second instance.
  qm::platform::InstanceLock other;
  // EWOULDBLOCK shows that the first plan already holds quillmar.lock.
  EXPECT_EQ(other.TryAcquire(rt, "quillmar.lock"), EWOULDBLOCK);
  Configuration second(dir.path(), rt);
  // The third argument bounds the wait; with no endpoint answering, the plan reports ETIMEDOUT and
  // takes no lock.
  StartupPlan late = PlanStartup(second, {}, 200);
  EXPECT_TRUE(late.anotherInstance);
  EXPECT_EQ(late.raiseError, ETIMEDOUT);
  EXPECT_FALSE(late.lock.Held());
  // When the first ends, the next start is the first again.
  plan.lock.Release();
  StartupPlan next = PlanStartup(second, {}, 200);
  EXPECT_FALSE(next.anotherInstance);
  EXPECT_TRUE(next.lock.Held());
}
