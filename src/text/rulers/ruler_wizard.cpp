/*
 * Holds the logic behind the ruler wizard's record: default tick levels, making and editing label
 * lists, the label a tick position gets, and the check run before a scale is made. Generated and
 * edited labels are always clipped to kMaxLabelChars. ValidateRuler runs three checks in order:
 * the page, then the levels, and then the spacing of neighbouring ticks. The neighbour check runs
 * only when the first two found nothing, because it relies on the level values being finite and in
 * range.
 */
#include "text/rulers/ruler_wizard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "geom/geometry.h"
#include "platform/number_text.h"

namespace qm::text {

// These defaults describe a half dial. Level 1 splits the scale 18 times, labelled 0 to 180 in 18
// steps (0, 10, ..., 180). Level 2 halves each step and is labelled 0 and 5. Level 3 splits each
// half five times and is labelled 0 to 4.
TRulerWizard::TRulerWizard() {
  constexpr int reps[] = {18, 2, 5};
  constexpr double len[] = {4, 2.5, 1.5};
  constexpr double thick[] = {1, 0.5, 0.3};
  constexpr double height[] = {4, 3, 2};
  const char* to[] = {"180", "5", "4"};
  constexpr int repeats[] = {18, 1, 4};
  for (int i = 0; i < 3; ++i) {
    TRulerLevel& l = levels[i];
    l.reps = reps[i];
    l.length = len[i];
    l.thickness = thick[i];
    l.textHeight = height[i];
    l.textDistance = 3;
    l.to = to[i];
    l.repeats = repeats[i];
  }
}

// Answers 2 for level 1 and 1 for any other value.
int MinRepeats(int level) { return level == 1 ? 2 : 1; }

// Prints with exactly `decimals` decimals, then trims only when a point was printed, so "100"
// keeps its zeros. For example, 2.5 at 4 decimals prints "2.5000" and ends as "2.5". A tiny
// negative prints "-0.0000", is trimmed to "-0", and becomes "0".
std::string FormatTrimmed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s(buf);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

// Only spaces are trimmed, not tabs or other blanks. A trimmed text longer than 64 characters is
// refused before ReadNumber sees it.
bool ParseLabelNumber(std::string_view s, double& v) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty() || s.size() > 64) return false;
  return platform::ReadNumber(s, v);
}

// Counts upward from the last character, so "ab" becomes "ac". A character whose code would pass
// 153 turns into a blank, and the character before it is raised instead. When every character
// carries, the result is all blanks of the same length; an empty text comes back unchanged.
std::string SuccessorText(std::string s) {
  for (std::size_t i = s.size(); i-- > 0;) {
    const int code = static_cast<unsigned char>(s[i]) + 1;
    if (code > 153) {
      s[i] = ' ';
      continue;  // the increment moves to the character before
    }
    s[i] = static_cast<char>(code);
    break;
  }
  return s;
}

namespace {

// Keeps the first kMaxLabelChars bytes; shorter texts pass whole.
std::string Clip(std::string_view s) { return std::string(s.substr(0, kMaxLabelChars)); }

// The value put into the template at its first `mark`, or in front of it.
std::string Fill(const std::string& mask, char mark, const std::string& value) {
  const std::size_t at = mask.find(mark);
  // Without the mark the value is put in front: mask " mm" with value "10" gives "10 mm". An empty
  // mask gives the value alone.
  if (at == std::string::npos) return value + mask;
  std::string s = mask;
  s.replace(at, 1, value);
  return s;
}

}  // namespace

// Numeric From and To take precedence; otherwise a text list is stepped with SuccessorText. The
// list is built in `out` and moved in only on success, so a failing call leaves the old labels.
bool GenerateLabels(TRulerLevel& level) {
  const std::string from = Clip(level.from), to = Clip(level.to);
  const int n = level.repeats;
  std::vector<std::string> out;
  double a = 0, b = 0;
  if (ParseLabelNumber(from, a) && ParseLabelNumber(to, b)) {
    // From and To may be given either way round; before Reverse, the list always runs upward.
    if (b < a) std::swap(a, b);
    // Repeats of zero or less would leave no step to divide by.
    if (n <= 0) return false;
    const double s = (b - a) / n;
    // The n-th value is From + n·s, so the last one is To itself.
    for (int i = 0; static_cast<int>(out.size()) <= n; ++i) {
      // Example: From 0, To 5 and Repeats 2 give step 2.5 and the labels "0", "2.5", "5". Setting
      // the last value to To exactly keeps accumulated rounding from shifting it. When From equals
      // To, the step is 0 and the break below stops after a single label.
      const double v = i == n ? b : a + i * s;
      out.push_back(Clip(Fill(level.mask, '#', FormatTrimmed(v, 4))));
      if (v >= b) break;
    }
  } else if (!from.empty() && from < to) {
    std::string t = from;
    for (;;) {
      out.push_back(Clip(Fill(level.mask, '@', t)));
      // Stops once a text no longer below To has been written, or after Repeats + 1 entries. A
      // successor that jumps past To is therefore still written as the last entry.
      if (!(t < to) || static_cast<int>(out.size()) > n) break;
      t = SuccessorText(t);
    }
  } else {
    return false;
  }
  // Reverse flips the finished list's order without changing any value.
  if (level.reverse) std::reverse(out.begin(), out.end());
  level.labels = std::move(out);
  return true;
}

bool AddLabel(TRulerLevel& level, std::string_view text) {
  // Only adding can grow the list, so only it checks kMaxListEntries.
  if (level.labels.size() >= kMaxListEntries) return false;
  level.labels.push_back(Clip(text));
  return true;
}

bool ReplaceLabel(TRulerLevel& level, std::size_t i, std::string_view text) {
  if (i >= level.labels.size()) return false;
  level.labels[i] = Clip(text);
  return true;
}

bool RemoveLabel(TRulerLevel& level, std::size_t i) {
  if (i >= level.labels.size()) return false;
  level.labels.erase(level.labels.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

// Example: entries "10", "5" and "" with own level 2 give "15" with sumValues and "5" without. An
// empty entry counts as 0, but any non-numeric entry switches to text, so "A", "1" gives "A1" or
// just the own entry.
std::string PositionLabel(const std::string& l1, const std::string& l2, const std::string& l3, int ownLevel,
                          bool sumValues) {
  // Any ownLevel other than 2 or 3 is treated as level 1.
  const std::string& own = ownLevel == 3 ? l3 : ownLevel == 2 ? l2 : l1;
  if (own.empty()) return {};
  double v1 = 0, v2 = 0, v3 = 0;
  const auto num = [](const std::string& s, double& v) { return s.empty() ? (v = 0, true) : ParseLabelNumber(s, v); };
  std::string label;
  if (num(l1, v1) && num(l2, v2) && num(l3, v3)) {
    const double own_v = ownLevel == 3 ? v3 : ownLevel == 2 ? v2 : v1;
    // Numbers are written with at most 3 decimals, with trailing zeros dropped.
    label = FormatTrimmed(sumValues ? v1 + v2 + v3 : own_v, 3);
  } else {
    label = sumValues ? l1 + l2 + l3 : own;
  }
  return Clip(label);
}

// ---------------------------------------------------------------------------
// Validation
// ---------------------------------------------------------------------------

namespace {

struct TProblems {
  std::vector<std::string> items;
  void Add(std::string s) { items.push_back(std::move(s)); }
};

std::string Num(double v) { return FormatTrimmed(v, 4); }

// One made tick of the neighbour check: its position index, thickness and
// length.
struct TRowTick {
  double pos;
  double thick;
  double len;
};

// Reports a non-finite value by name and answers whether the value was finite. Callers use the
// answer to skip range checks that would repeat the complaint.
bool Finite(TProblems& p, double v, const std::string& name) {
  if (!std::isfinite(v)) p.Add(name + " is not a number");
  return std::isfinite(v);
}

// What the level and neighbour checks need of the page: for a dial, the
// radius of the tick bases and whether the ticks point inward.
struct TPageFacts {
  double rb = 0;
  bool inward = false;
};

// The scale's own page: the linear one or the dial's.
TPageFacts CheckPage(const TRulerWizard& w, TProblems& p) {
  TPageFacts f;
  const auto finite = [&](double v, const std::string& name) { return Finite(p, v, name); };
  if (!w.circular) {
    const TLinearPage& l = w.linear;
    finite(l.x, "Start X");
    finite(l.y, "Start Y");
    finite(l.angleDeg, "Angle");
    // The length range is checked only for a finite value, so a NaN gets one message, not two.
    if (finite(l.length, "Length") && !(l.length > 0)) p.Add("Length must be above 0");
    // The baseline's thickness matters only when the baseline is shown.
    if (finite(l.thickness, "Thickness") && l.showBaseline && !(l.thickness > 0))
      p.Add("Thickness of the baseline must be above 0");
    return f;
  }
  const TCircularPage& d = w.dial;
  finite(d.x, "Center X");
  finite(d.y, "Center Y");
  finite(d.startDeg, "Start angle");
  finite(d.endDeg, "End angle");
  // radiusOk is false for a non-finite radius as well. The range message below is added only for a
  // finite radius, since a non-finite one was already reported.
  const bool radiusOk = finite(d.radius, "Radius") && d.radius > 0;
  if (std::isfinite(d.radius) && !radiusOk) p.Add("Radius must be above 0");
  const double base = d.thickness;  // baseline thickness
  const bool baseline = d.showBaseline;
  f.inward = !d.outward;
  if (finite(d.thickness, "Thickness")) {
    if (baseline && !(d.thickness > 0)) p.Add("Thickness of the baseline must be above 0");
    // Inward ticks lie inside the baseline, so a shown baseline must stay thinner than the radius.
    if (baseline && f.inward && radiusOk && !(d.thickness < d.radius))
      p.Add("Thickness of the baseline must be below the radius " + Num(d.radius) + " for inward ticks");
  }
  // rb is the radius at the tick bases: the baseline's thickness is added for outward ticks and
  // taken off for inward ones. Radius 100 with thickness 2 gives 102 outward and 98 inward. A
  // non-finite thickness counts as 0 here.
  f.rb = d.radius + (d.outward ? 1 : -1) * (std::isfinite(base) ? base : 0);
  return f;
}

// The three levels: repetitions, lengths and thicknesses, the number of
// positions and of labelled ticks. False when any is wrong.
bool CheckLevels(const TRulerWizard& w, const TPageFacts& f, TProblems& p) {
  const auto finite = [&](double v, const std::string& name) { return Finite(p, v, name); };
  bool levelsOk = true;
  double positions = 1;
  for (int i = 0; i < 3; ++i) {
    const TRulerLevel& l = w.levels[i];
    const std::string name = "Level " + std::to_string(i + 1) + " ";
    // Repetitions are checked on every level, active or not, because each level's count multiplies
    // into the number of positions.
    if (l.reps < 1 || l.reps > 9999) {
      p.Add(name + "Repetitions must lie between 1 and 9999");
      levelsOk = false;
    }
    // max(reps, 1) keeps an out-of-range count from zeroing or flipping the product; the range
    // error is already recorded.
    positions *= std::max(l.reps, 1);
    // Inactive levels draw nothing, so their sizes go unchecked.
    if (!w.active[i]) continue;
    const bool lenOk = finite(l.length, name + "Length");
    const bool thOk = finite(l.thickness, name + "Thickness");
    finite(l.textDistance, name + "Distance");
    if (l.setText) finite(l.textHeight, name + "Text Height");
    if (!lenOk || !thOk) {
      levelsOk = false;
      continue;
    }
    if (l.thickness < 0) {
      p.Add(name + "Thickness must not be below 0");
      levelsOk = false;
    } else if (!(l.length > l.thickness / 2)) {
      p.Add(name + "Length must be above half the thickness (" + Num(l.thickness / 2) + ")");
      levelsOk = false;
    }
    // On a dial, half a tick's thickness must fit inside the base radius, and an inward tick must
    // end before it reaches the centre.
    if (w.circular && f.rb > 0) {
      if (!(l.thickness / 2 < f.rb)) {
        p.Add(name + "Thickness must be below twice the base radius " + Num(f.rb));
        levelsOk = false;
      }
      if (f.inward && !(l.length < f.rb)) {
        p.Add(name + "Length must be below the base radius " + Num(f.rb) + " for inward ticks");
        levelsOk = false;
      }
    }
  }
  if (positions > kMaxPositions) {
    p.Add("Repetitions: at most " + Num(kMaxPositions) + " tick positions (R1·R2·R3 is " + Num(positions) + ")");
    levelsOk = false;
  }
  const int r1 = w.levels[0].reps, r2 = w.levels[1].reps, r3 = w.levels[2].reps;
  if (levelsOk) {
    double labelled = 0;
    // Labelled ticks per level: level 1 has r1 + 1 (both ends), level 2 adds r2 - 1 in each of the
    // r1 steps, and level 3 adds r3 - 1 in each of the r1·r2 steps. The defaults 18, 2 and 5 give
    // 19, 18 and 144.
    const double count[3] = {double(r1) + 1, double(r1) * (r2 - 1), double(r1) * r2 * (r3 - 1)};
    for (int i = 0; i < 3; ++i)
      if (w.active[i] && w.levels[i].setText) labelled += count[i];
    if (labelled > kMaxLabelledTicks) {
      p.Add("Labels: at most " + Num(kMaxLabelledTicks) + " labelled ticks (" + Num(labelled) + " asked)");
      levelsOk = false;
    }
  }
  return levelsOk;
}

// Neighbours: ticks a, b, c in a row must neither swallow each other nor
// reach across the tick between them.
void CheckNeighbours(const TRulerWizard& w, const TPageFacts& f, TProblems& p) {
  // Ticks stand at the n = R1·R2·R3 steps of the scale. Only the first failing pair and the first
  // failing triple are reported.
  const bool dial = w.circular;
  const double rb = f.rb;
  const bool inward = f.inward;
  const int r1 = w.levels[0].reps, r2 = w.levels[1].reps, r3 = w.levels[2].reps;
  double span = 0;  // the scale's length or sweep
  bool full = false;
  if (!dial) {
    span = w.linear.length;
  } else {
    // The dial's sweep in radians. Equal start and end angles mean a full circle. Otherwise the
    // end is wound above the start for counter-clockwise dials and below it for clockwise ones, so
    // 0° to 90° spans π/2 counter-clockwise but 3π/2 clockwise.
    const double sa = w.dial.startDeg * RadPerDeg;
    double ea = w.dial.endDeg * RadPerDeg;
    if (std::fabs(AngleDiff(sa, ea)) < 1e-6) {
      full = true;
      ea = sa + TwoPi;
    } else if (w.dial.ccw) {
      while (ea < sa) ea += TwoPi;
    } else {
      while (ea > sa) ea -= TwoPi;
    }
    span = std::fabs(ea - sa);
  }
  const long n = static_cast<long>(r1) * r2 * r3;
  // The step is in drawing units on a straight ruler and in radians on a dial.
  const double step = span / static_cast<double>(n);
  std::vector<TRowTick> row;
  for (long k = 0; k <= n; ++k) {
    // A position's level is the coarsest level whose step it falls on. With R2·R3 = 10 and R3 = 5,
    // position 20 is level 1, 15 is level 2 and 13 is level 3.
    const int lv = k % (static_cast<long>(r2) * r3) == 0 ? 1 : k % r3 == 0 ? 2 : 3;
    if (!w.active[lv - 1]) continue;
    if (full && k == n) continue;  // the hidden copy of the first tick
    row.push_back({static_cast<double>(k), w.levels[lv - 1].thickness, w.levels[lv - 1].length});
  }
  const std::size_t m = row.size();
  // Axis distance of two ticks `gap` positions apart, where their axes
  // are closest along the shorter of the two.
  const auto distance = [&](const TRowTick& a, const TRowTick& b) {
    const double gap = std::fabs(b.pos - a.pos) * step;
    if (!dial) return gap;
    // Inward ticks converge, so their axes come closest at the shorter tick's tip, at rb minus its
    // length; outward ticks come closest at their bases. The chord 2r·sin(angle/2) gives the
    // straight distance, taken the short way round.
    const double r = inward ? rb - std::min(a.len, b.len) : rb;
    const double angle = std::min(gap, TwoPi - gap);
    return 2 * r * std::sin(angle / 2);
  };
  // Indexes wrap, so on a full circle the last ticks take the first ones as their neighbours.
  const auto at = [&](std::size_t i) -> const TRowTick& { return row[i % m]; };
  // On a full circle every tick has following neighbours, giving m pairs and m triples. On an open
  // scale the ticks at the ends lack them.
  const std::size_t pairs = m < 2 ? 0 : full ? m : m - 1;
  const std::size_t triples = m < 3 ? 0 : full ? m : m - 2;
  std::string pairBad, tripleBad;
  for (std::size_t i = 0; i < pairs && pairBad.empty(); ++i) {
    const TRowTick& a = at(i);
    TRowTick b = at(i + 1);
    // Adding n moves the wrapped tick one full turn on, so its gap to the last tick comes out as
    // the short distance and not nearly the whole scale.
    if (full && i + 1 == m) b.pos += static_cast<double>(n);
    // A tick vanishes inside its neighbour when half their thickness difference reaches their axis
    // distance; thicknesses 3 and 1 must be more than 1 apart.
    if (!(std::fabs(a.thick - b.thick) / 2 < distance(a, b)))
      pairBad = "Ticks: a tick of thickness " + Num(std::min(a.thick, b.thick)) +
                " vanishes inside its neighbour of thickness " + Num(std::max(a.thick, b.thick));
  }
  for (std::size_t i = 0; i < triples && tripleBad.empty(); ++i) {
    const TRowTick& a = at(i);
    TRowTick c = at(i + 2);
    if (full && i + 2 >= m) c.pos += static_cast<double>(n);
    // The outer ticks of a triple must be farther apart than their two half thicknesses added
    // together, or they meet over the middle tick.
    if (!((a.thick + c.thick) / 2 < distance(a, c)))
      tripleBad = "Ticks: ticks of thickness " + Num(a.thick) + " and " + Num(c.thick) +
                  " reach across the tick between them";
  }
  if (!pairBad.empty()) p.Add(pairBad);
  if (!tripleBad.empty()) p.Add(tripleBad);
}

}  // namespace

std::string ValidateRuler(const TRulerWizard& w) {
  TProblems p;
  const TPageFacts facts = CheckPage(w, p);
  const bool levelsOk = CheckLevels(w, facts, p);
  if (p.items.empty() && levelsOk) CheckNeighbours(w, facts, p);
  std::string message;
  // Messages are joined with "; " in the order found: page, then levels, then neighbours.
  for (const std::string& s : p.items) message += (message.empty() ? "" : "; ") + s;
  return message;
}

}  // namespace qm::text
