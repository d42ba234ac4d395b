#pragma once
// The "Find" command: the statistics of the drawing, and "&Process", which
// runs the two drawing checks (overlapping entities, open ends). The
// workspace owns one; its lists stay until Reset Activity clears them, and
// the view shows them (the overlap parts in the highlight pen, the gap
// markers) while they are filled.
#include "app/json.h"
#include "generators/find.h"
#include "model/layout.h"
#include "model/markers.h"

#include <cstdint>
#include <vector>

namespace qm::app {

class TWorkspace;

// The check boxes of the "Find" window ("&Overlapped Entities",
// "&Disconnections"), kept while the program runs.
struct TFindChecks {
  bool overlaps = true;
  bool openEnds = true;
};

class TFindCommand {
 public:
  explicit TFindCommand(TWorkspace& ws);
  ~TFindCommand();
  TFindCommand(const TFindCommand&) = delete;
  TFindCommand& operator=(const TFindCommand&) = delete;

  gen::TFindStatistics Statistics() const;
  // "&Process" with these checks (kept for the next showing).
  void Process(const TFindChecks& checks);
  // Reset Activity: empties the lists; the view is rebuilt when they held
  // anything. Answers whether they did.
  bool Clear();

  TFindChecks& Checks() { return checks_; }
  // The most overlap parts kept (the fuzzer lowers it).
  void SetPartLimit(int limit) { overlaps_.SetLimit(limit); }
  const TOverlapList& Overlaps() const { return overlaps_; }
  // The ids of the entities the overlap check found covered (every one,
  // also past the parts the list kept).
  const std::vector<std::int64_t>& Covered() const { return covered_; }
  const TMarkerList& Gaps() const { return gaps_; }
  // Which checks ran last (a check that was off: not run).
  bool OverlapsRan() const { return overlapsRan_; }
  bool GapsRan() const { return gapsRan_; }

 private:
  TWorkspace& ws_;
  TFindChecks checks_;
  TOverlapList overlaps_;
  std::vector<std::int64_t> covered_;
  TMarkerList gaps_;
  bool overlapsRan_ = false;
  bool gapsRan_ = false;
};

// The members "layers", "total" and "tree" of the statistics, into an open
// object.
void WriteFindStatisticsMembers(TJsonWriter& j, const gen::TFindStatistics& stats);
// The ids of the entities in the mark group, ascending.
std::vector<std::int64_t> MarkedIds(const TMarkGroup& marks);
// The members "overlaps" (with the ids of the covered entities) and
// "openEnds" (null for a check that did not run: a null list), into an open
// object.
void WriteFindChecksMembers(TJsonWriter& j, const TOverlapList* overlaps, const std::vector<std::int64_t>& covered,
                            const TMarkerList* gaps);
void WriteFindChecksMembers(TJsonWriter& j, const TFindCommand& find);
// The tree as the command line prints it: the statistics of a layout.
gen::TFindStatistics LayoutFindStatistics(const TCadLayout& layout);

}  // namespace qm::app
