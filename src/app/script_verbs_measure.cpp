// Script verbs of "&Measure", "Find" and the sketcher.
#include <cmath>
#include <fstream>

#include "app/find_command.h"
#include "app/measure_command.h"
#include "app/script_session.h"
#include "app/script_verbs.h"
#include "app/sketch_command.h"
#include "app/workspace.h"
#include "generators/sketch_points.h"

namespace qm::app {

namespace {

// A coordinate of a script: finite and below 1e30 in magnitude.
bool Coordinate(const TScriptArgs& a, std::size_t i, double& v) {
  // All three checks must hold. std::isfinite rejects NaN and infinities, and a huge finite value
  // such as 1e300 still fails the magnitude bound; 5.5 passes.
  return a.Number(i, v) && std::isfinite(v) && std::fabs(v) < gen::kSketchPointsMaxMagnitude;
}

// Reads words i and i + 1 as x then y. Short-circuiting stops at the first bad word, so p.y is not
// touched when x fails.
bool CoordinatePair(const TScriptArgs& a, std::size_t i, TPointD& p) {
  return Coordinate(a, i, p.x) && Coordinate(a, i + 1, p.y);
}

// "on" or "off" at word i: 1, 0, or −1 for anything else.
int OnOff(const TScriptArgs& a, std::size_t i) {
  // OneOf gives the position of the word in the bar-separated list, so the list is written off
  // first to make "off" 0 and "on" 1.
  const int k = a.OneOf(i, "off|on");
  return k;
}

// Resolves the name through the session when there is one, otherwise opens it as given. Each point
// is clicked into the sketch as soon as it is read, so on a bad line the earlier points stay.
// Changed is called before the result is checked, so the tool learns of those partial clicks too.
TStop SketchPointsFrom(TVerbTarget& t, TSketchTool& tool, const std::string& name) {
  std::ifstream in(t.session ? t.session->Resolve(name) : name, std::ios::binary);
  // An unreadable file returns kScriptFailed directly, while a bad line below goes through Bad.
  if (!in) return {kScriptFailed, "sketch points-from: cannot read " + name};
  gen::TSketch& sketch = *tool.Sketch();
  const gen::TSketchPointsResult r = gen::ReadSketchPoints(in, [&sketch](TPointD p) { sketch.Click(p); });
  tool.Changed();
  if (!r.ok) return Bad("sketch points-from: " + name + " line " + std::to_string(r.line) + ": " + r.message);
  return {};
}

}  // namespace

// Subcommand indices are 0 on, 1 off, 2 box, 3 handle and 4 info. Info and on/off are handled
// before the Active check, so info still reports and on can switch measuring back on while it is
// off. Box and handle need measuring on.
TStop VerbMeasure(TVerbTarget& t, const TScriptArgs& a) {
  TMeasureTool& tool = t.ws.Measure();
  const int k = a.OneOf(1, "on|off|box|handle|info");
  if (k < 0) return Bad("measure wants on, off, box, handle or info");
  if (k == 4) {
    if (a.Count() != 1) return Bad("measure info takes no arguments");
    TJsonWriter j(t.out);
    WriteMeasureJson(j, tool);
    t.out << "\n";
    return {};
  }
  if (k <= 1) {
    if (a.Count() != 1) return Bad("measure on|off takes no arguments");
    tool.SetActive(k == 0);
    return {};
  }
  if (!tool.Active()) return Bad("measure: measuring is off");
  if (k == 2) {
    TPointD p, q;
    // Count excludes the verb, so "measure box 0 0 10 5" has Count 5 and gives p (0, 0) and q (10,
    // 5).
    if (a.Count() != 5 || !CoordinatePair(a, 2, p) || !CoordinatePair(a, 4, q))
      return Bad("measure box wants X1 Y1 X2 Y2");
    tool.SetBox(p.x, p.y, q.x, q.y);
    return {};
  }
  int handle = 0;
  TPointD p;
  // Four words follow the verb: handle, N, X, Y. N must be a whole number from 1 to
  // kMeasureHandleCount. For example "measure handle 3 12.5 -4" moves handle 3 to (12.5, -4).
  if (a.Count() != 4 || !a.Whole(2, 1, gen::kMeasureHandleCount, handle) || !CoordinatePair(a, 3, p))
    return Bad("measure handle wants N (1 to 12) X Y");
  tool.SetByHandle(handle, p.x, p.y);
  return {};
}

TStop VerbFind(TVerbTarget& t, const TScriptArgs& a) {
  TFindCommand& find = t.ws.Find();
  // With no words, prints find.Statistics() as one JSON object. With process, runs the checks and
  // prints their results.
  if (a.Count() == 0) {
    TJsonWriter j(t.out);
    j.BeginObject();
    WriteFindStatisticsMembers(j, find.Statistics());
    j.End();
    t.out << "\n";
    return {};
  }
  if (!a.Is(1, "process")) return Bad("find wants nothing or process");
  TFindChecks checks;
  // Options are name/value pairs from word 2. A later pair naming the same check overrides an
  // earlier one, and checks not named keep their TFindChecks defaults.
  for (std::size_t i = 2; i <= a.Count(); i += 2) {
    const int which = a.OneOf(i, "overlaps|open-ends");
    const int on = OnOff(a, i + 1);
    if (which < 0 || on < 0) return Bad("find process wants [overlaps on|off] [open-ends on|off]");
    (which == 0 ? checks.overlaps : checks.openEnds) = on == 1;
  }
  t.ws.ResetActivity(false);
  find.Process(checks);
  TJsonWriter j(t.out);
  j.BeginObject();
  WriteFindChecksMembers(j, find);
  j.End();
  t.out << "\n";
  return {};
}

TStop VerbSketcher(TVerbTarget& t, const TScriptArgs& a) {
  const int on = OnOff(a, 1);
  if (on < 0) return Bad("sketcher wants on or off");
  const bool shown = t.ws.Sketcher().Shown();
  // Nothing happens when the sketcher is already in the asked state, so repeating "sketcher on"
  // does not reset the activity.
  if ((on == 1) == shown) return {};
  // As the button: Reset Activity first (which closes a shown sketcher).
  t.ws.ResetActivity(true);
  // For off, the reset alone is enough.
  if (on == 1) t.ws.ShowSketcher(true);
  return {};
}

TStop VerbSketch(TVerbTarget& t, const TScriptArgs& a) {
  TSketchTool& tool = t.ws.Sketcher();
  // Indices follow the list: 0 info, 1 line, 2 arc, 3 tangent, 4 corner, 5 snap5, 6 undo, 7
  // close-shape, 8 new-shape, 9 at, 10 hover, 11 points, 12 points-from. Only info works while the
  // sketcher is hidden.
  const int k = a.OneOf(1, "info|line|arc|tangent|corner|snap5|undo|close-shape|new-shape|at|hover|points|points-from");
  if (k < 0) return Bad("sketch: unknown subcommand");
  if (k == 0) {
    if (a.Count() != 1) return Bad("sketch info takes no arguments");
    TJsonWriter j(t.out);
    WriteSketchJson(j, tool);
    t.out << "\n";
    return {};
  }
  if (!tool.Shown()) return Bad("sketch: the sketcher is not shown");
  gen::TSketch& s = *tool.Sketch();
  // bare means only the subcommand word follows the verb.
  const bool bare = a.Count() == 1;
  switch (k) {
    case 1: case 2:
      if (!bare) return Bad("sketch line|arc takes no arguments");
      s.SetMode(k == 1 ? gen::TSketchMode::Line : gen::TSketchMode::Arc);
      break;
    case 3: case 4:
      if (!bare) return Bad("sketch tangent|corner takes no arguments");
      // A false result from SetArcKind stops the script with the message below.
      if (!s.SetArcKind(k == 3 ? gen::TSketchArcKind::Tangent : gen::TSketchArcKind::Corner))
        return Bad("sketch tangent: disabled on a shape without a finished element");
      break;
    case 5: {
      const int on = OnOff(a, 2);
      if (a.Count() != 2 || on < 0) return Bad("sketch snap5 wants on or off");
      s.SetSnap5(on == 1);
      break;
    }
    case 6: case 7: case 8:
      if (!bare) return Bad("sketch undo|close-shape|new-shape takes no arguments");
      if (k == 6) s.Undo();
      if (k == 7) s.CloseShape();
      if (k == 8) s.NewShape();
      break;
    case 9: case 10: {
      TPointD p;
      if (a.Count() != 3 || !CoordinatePair(a, 2, p)) return Bad("sketch at|hover wants X Y");
      if (k == 9) s.Click(p); else s.Move(p);
      break;
    }
    case 11: {
      // The words after the subcommand must be a positive even count. "sketch points 0 0 5 5" has
      // Count 5 and gives two points.
      if (a.Count() < 3 || (a.Count() - 1) % 2 != 0) return Bad("sketch points wants pairs X Y");
      std::vector<TPointD> points;
      // Every pair is parsed before any is clicked, so a bad number leaves the sketch untouched,
      // unlike points-from, which clicks as it reads.
      for (std::size_t i = 2; i <= a.Count(); i += 2) {
        TPointD p;
        if (!CoordinatePair(a, i, p)) return Bad("sketch points wants pairs of numbers");
        points.push_back(p);
      }
      for (const TPointD& p : points) s.Click(p);
      break;
    }
    default:
      if (a.Count() != 2) return Bad("sketch points-from wants a file name");
      // Returns directly because SketchPointsFrom calls Changed itself, even when the file fails
      // partway.
      return SketchPointsFrom(t, tool, a[2]);
  }
  tool.Changed();
  return {};
}

}  // namespace qm::app
