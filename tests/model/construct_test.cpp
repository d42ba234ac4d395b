// Construct: every construction case of the line, arc and circle tools with
// its alternatives in order, or its refusal; the tangent-circle solvers.
#include <array>
#include <functional>

#include "model/tangent.h"
#include "model_fixture.h"

namespace qm::test {
namespace {

using Construct = ModelTest;

// What one result should be: a line (a → b), an arc (centre, signed radius,
// a → b) or a circle (centre, radius).
struct Want {
  // Selects which fields Matches reads: a line uses only a and b, an arc uses a, b, c and r, and a
  // circle uses only c and r.
  enum class K { Line, Arc, Circle } kind;
  // For a line and an arc, a and b are the start and end; for an arc and a circle, c is the
  // centre.
  TPointD a{}, b{}, c{};
  // For an arc the sign carries the sweep: the three-point cases expect +1 for the
  // counter-clockwise arc (1,0)→(0,1)→(-1,0) and −1 for the clockwise one.
  double r = 0;
};
// The brace order is kind, a, b, c, r, so the arc helper passes the endpoints ahead of the centre.
Want Seg(TPointD a, TPointD b) { return {Want::K::Line, a, b, {}, 0}; }
Want Arc(TPointD c, double r, TPointD a, TPointD b) { return {Want::K::Arc, a, b, c, r}; }
Want Circ(TPointD c, double r) { return {Want::K::Circle, {}, {}, c, r}; }

::testing::AssertionResult Matches(const TCadObj& e, const Want& w, double tol) {
  // Each branch first checks the dynamic type, so a circle where an arc is wanted fails with a
  // type message before any geometry is compared.
  switch (w.kind) {
    case Want::K::Line: {
      if (!dynamic_cast<const TCadLine*>(&e)) return ::testing::AssertionFailure() << "not a line";
      // The endpoint check goes through Ends with the same tolerance that is used for the centre
      // and radius.
      return Ends(e, w.a, w.b, tol);
    }
    case Want::K::Arc: {
      if (!dynamic_cast<const TCadArc*>(&e)) return ::testing::AssertionFailure() << "not an arc";
      TArcRec r;
      // A candidate that claims to be an arc but yields no arc record fails here, before its
      // centre and signed radius are compared.
      if (!e.GetArcData(r)) return ::testing::AssertionFailure() << "arc without record";
      // The radius is compared with its sign, so an arc with the right centre but the opposite
      // sweep fails here.
      if (!Near(r.Center, w.c, tol) || std::fabs(r.Radius - w.r) > tol)
        return ::testing::AssertionFailure() << "arc about (" << r.Center.x << ", " << r.Center.y << ") radius "
                                             << r.Radius;
      return Ends(e, w.a, w.b, tol);
    }
    case Want::K::Circle: {
      const auto* c = dynamic_cast<const TCadCirc*>(&e);
      if (!c) return ::testing::AssertionFailure() << "not a circle";
      if (!Near(c->Center(), w.c, tol) || std::fabs(c->Radius() - w.r) > tol)
        return ::testing::AssertionFailure() << "circle about (" << c->Center().x << ", " << c->Center().y
                                             << ") radius " << c->Radius();
      return ::testing::AssertionSuccess();
    }
  }
  // Reached only for a kind outside the three enumerators, which the switch does not handle.
  return ::testing::AssertionFailure();
}

// The results in the order given, or (anyOrder) each matching one wanted.
::testing::AssertionResult Results(const TExList<TCadObj>& out, const std::vector<Want>& want, bool anyOrder,
                                   double tol) {
  // A count mismatch is reported first, so per-result messages only appear when the counts agree.
  if (out.Count() != static_cast<int>(want.size()))
    return ::testing::AssertionFailure() << out.Count() << " results, expected " << want.size();
  // Marks wanted entries already claimed, so in any-order mode two equal results cannot both match
  // one wanted entry.
  std::vector<bool> used(want.size());
  for (int i = 0; i < out.Count(); ++i) {
    const TCadObj& e = *out.At(i);
    // In ordered mode result i is compared only with wanted entry i, so the solver's order of
    // alternatives is part of what is tested.
    if (!anyOrder) {
      const ::testing::AssertionResult m = Matches(e, want[static_cast<std::size_t>(i)], tol);
      if (!m) return ::testing::AssertionFailure() << "result " << i << ": " << m.message();
      continue;
    }
    bool found = false;
    // Greedy: each result takes the first unclaimed wanted entry it matches within tolerance, and
    // the search stops at that entry.
    for (std::size_t j = 0; j < want.size() && !found; ++j)
      if (!used[j] && Matches(e, want[j], tol)) found = used[j] = true;
    if (!found) return ::testing::AssertionFailure() << "result " << i << " matches nothing wanted";
  }
  return ::testing::AssertionSuccess();
}

// The answer expected: a count, 0 (more clicks), −1, or a refusal (−5)
// with its message or none.
struct Answer {
  // Compared with TConstructResult::code: a positive value must also equal the number of
  // candidates produced.
  std::int16_t code;
  // When null, RunCases requires the result's message to be null too, so a refusal expected to be
  // silent fails if any text comes back.
  const char* message;
};
// Waiting for more clicks carries no message.
const Answer kWait{construct::NeedMore, nullptr};
const Answer kProblem{construct::ObjectProblem, construct_msg::ObjectProblem};
// The silent refusal shares its code with Says, and differs only in that it expects a null
// message.
const Answer kSilent{construct::Refused, nullptr};
Answer Says(const char* text) { return {construct::Refused, text}; }
Answer Gives(int n) { return {static_cast<std::int16_t>(n), nullptr}; }

// One table row: the tool kind set on the prototype, the typed input, the click sequence, the
// expected code and message, and the expected results with their order rule.
struct Case {
  const char* name;
  // Passed to SetKind on a fresh prototype; the tables use only the K0 to K3 constants.
  std::uint8_t kind;
  TConstructInput input;
  Clicks clicks;
  Answer answer;
  std::vector<Want> results = {};
  // Set only where the solver's order of alternatives is not fixed by the case, such as the
  // any-order circle and normal pairs.
  bool anyOrder = false;
};

// A new prototype is made for every case, so SetKind and the construction never see state left
// over from an earlier row.
void RunCases(const std::function<std::unique_ptr<TCadObj>()>& makeProto, std::vector<Case>& cases, double tol) {
  for (Case& c : cases) {
    // Labels every failure below with the case name, because the cases share one test body.
    SCOPED_TRACE(c.name);
    std::unique_ptr<TCadObj> proto = makeProto();
    proto->SetKind(c.kind);
    TExList<TCadObj> out;
    const TConstructResult r = c.clicks.Run(*proto, out, c.input);
    // Both the code and the message are checked even when results follow, so a correct figure with
    // the wrong code still fails.
    EXPECT_EQ(r.code, c.answer.code);
    if (c.answer.message)
      EXPECT_STREQ(r.message, c.answer.message);
    else
      EXPECT_EQ(r.message, nullptr) << r.message;
    // A positive code must equal the candidate count; zero or negative codes must leave the list
    // empty.
    if (r.code > 0)
      EXPECT_EQ(r.code, out.Count());
    else
      EXPECT_TRUE(out.Empty());
    // Also runs for waits and refusals, where both lists are empty and it passes trivially.
    EXPECT_TRUE(Results(out, c.results, c.anyOrder, tol));
  }
}

// Both force flags default to true, so In(2, 90) fixes the length and the angle together.
TConstructInput In(double length, double angleDeg, bool forceLength = true, bool forceAngle = true) {
  TConstructInput in;
  in.length = length;
  in.angleDeg = angleDeg;
  in.forceLength = forceLength;
  in.forceAngle = forceAngle;
  return in;
}
// Sets only the radius and leaves the length, angle and force flags at their defaults.
TConstructInput Radius(double r) {
  TConstructInput in;
  in.radius = r;
  return in;
}
const TConstructInput kDefault{};
// Forces a length of 1 with the angle free; case 11 below shows that a step of 1 is taken along
// each tangent.
const TConstructInput kLengthOnly = In(1, 0, true, false);
// Forces an angle of 0, horizontal, with the length free.
const TConstructInput kAngleOnly = In(1, 0, false, true);

// Plain kind numbers, so the same tables serve the line, arc and circle prototypes, each of which
// reads them in its own way.
constexpr std::uint8_t K0 = 0, K1 = 1, K2 = 2, K3 = 3;

// The line tool, cases 1 to 11: points, and tangents through them.
std::vector<Case> LineCasesFromPoints() {
  using C = Clicks;
  // Cases are appended in table order, which fixes their order when RunCases executes them.
  std::vector<Case> cases;
  auto add = [&](Case c) { cases.push_back(std::move(c)); };
  // Case 1: one click completes only a forced length and angle.
  add({"1: kind 3 forced", K3, In(2, 90), C().F(1, 1), Gives(1), {Seg({1, 1}, {1, 3})}});
  // Kind 0 cannot finish on one click even though the line input is the same empty default.
  add({"1: kind 0 waits", K0, kDefault, C().F(1, 1), kWait});
  add({"1: kind 3 length only waits", K3, kLengthOnly, C().F(1, 1), kWait});
  // Case 2.
  add({"2: kind 0", K0, kDefault, C().F(0, 0).F(3, 4), Gives(1), {Seg({0, 0}, {3, 4})}});
  // Kind 1 keeps the first click's y: (1,1) to (5,7) becomes the horizontal (1,1)→(5,1); kind 2
  // below keeps x instead.
  add({"2: kind 1", K1, kDefault, C().F(1, 1).F(5, 7), Gives(1), {Seg({1, 1}, {5, 1})}});
  add({"2: kind 2", K2, kDefault, C().F(1, 1).F(5, 7), Gives(1), {Seg({1, 1}, {1, 7})}});
  // Both values are forced, but the end lands at (5, 0): the angle 0 is kept and the length
  // becomes 5, the distance to the click at (3, 4), not the typed 1.
  add({"2: kind 3 forced angle", K3, In(1, 0), C().F(0, 0).F(3, 4), Gives(1), {Seg({0, 0}, {5, 0})}});
  // Only the length is forced: the direction toward (3, 4) has unit vector (0.6, 0.8), and ten
  // times that gives (6, 8).
  add({"2: kind 3 forced length", K3, In(10, 0, true, false), C().F(0, 0).F(3, 4), Gives(1), {Seg({0, 0}, {6, 8})}});
  add({"2: kind 3 neither", K3, In(10, 0, false, false), C().F(0, 0).F(3, 4), Gives(1), {Seg({0, 0}, {3, 4})}});
  // The same point twice defines no line, whatever the tool; points that
  // only give a line without length (one above the other for a horizontal
  // line) have no solution: the tool starts over silently.
  add({"2: coincident clicks", K0, kDefault, C().F(2, 2).F(2, 2), kProblem});
  add({"2: kind 1, coincident clicks", K1, kDefault, C().F(2, 2).F(2, 2), kProblem});
  add({"2: kind 3 forced angle, coincident clicks", K3, In(1, 30), C().F(2, 2).F(2, 2), kProblem});
  // A horizontal line through (2,2) and (2,5) would have zero length, so the tool refuses without
  // a message, unlike the coincident clicks above.
  add({"2: kind 1, one above the other", K1, kDefault, C().F(2, 2).F(2, 5), kSilent});
  add({"2: kind 2, side by side", K2, kDefault, C().F(2, 2).F(5, 2), kSilent});
  // Three fixed clicks match no line case and are refused silently rather than waited on.
  add({"three clicks: no such case", K0, kDefault, C().F(0, 0).F(1, 0).F(2, 2), kSilent});
  // Case 10: a tangent at the forced angle, forced length.
  add({"10: kind 3 forced",
       K3,
       In(2, 0),
       C().T(Circle(0, 0, 1)),
       Gives(4),
       {Seg({0, 1}, {2, 1}), Seg({0, 1}, {-2, 1}), Seg({0, -1}, {2, -1}), Seg({0, -1}, {-2, -1})}});
  // A line picked as the tangent entity yields the TangentToLine message instead of a result.
  add({"10: kind 3 with a line", K3, In(2, 0), C().T(Line(0, 0, 1, 0)), Says(construct_msg::TangentToLine)});
  add({"10: kind 0 waits", K0, kDefault, C().T(Circle(0, 0, 1)), kWait});
  // Case 11: tangents through a point.
  add({"11: kind 0",
       K0,
       kDefault,
       C().F(2, 0).T(Circle(0, 0, 1)),
       Gives(2),
       {Seg({2, 0}, {0.5, -kS3}), Seg({2, 0}, {0.5, kS3})}});
  add({"11: kind 0 inside", K0, kDefault, C().F(0.5, 0).T(Circle(0, 0, 1)), kSilent});
  // The one tangent through a point on the circle has no length, so nothing is produced.
  add({"11: kind 0 on the circle", K0, kDefault, C().F(1, 0).T(Circle(0, 0, 1)), kSilent});  // only P → P
  // Kind 1 uses horizontal tangents, y = ±1, and takes its start x = 3 from the click; the click's
  // y = 5 is dropped.
  add({"11: kind 1",
       K1,
       kDefault,
       C().F(3, 5).T(Circle(0, 0, 1)),
       Gives(2),
       {Seg({3, 1}, {0, 1}), Seg({3, -1}, {0, -1})}});
  add({"11: kind 2",
       K2,
       kDefault,
       C().F(3, 5).T(Circle(0, 0, 1)),
       Gives(2),
       {Seg({1, 5}, {1, 0}), Seg({-1, 5}, {-1, 0})}});
  // The tangent from (2, 0) is √3 long; a forced length of 1 stops one unit along each tangent,
  // short of the touching point.
  add({"11: kind 3 forced length",
       K3,
       kLengthOnly,
       C().F(2, 0).T(Circle(0, 0, 1)),
       Gives(2),
       {Seg({2, 0}, {2 - kS3, -0.5}), Seg({2, 0}, {2 - kS3, 0.5})}});
  // Same result as the length-only row: with both forced, the 45° angle plays no part here.
  add({"11: kind 3 forced both: the length counts",
       K3,
       In(1, 45),
       C().F(2, 0).T(Circle(0, 0, 1)),
       Gives(2),
       {Seg({2, 0}, {2 - kS3, -0.5}), Seg({2, 0}, {2 - kS3, 0.5})}});
  // Only one of the two horizontal tangents, y = 1, is produced for a click at (3, 2).
  add({"11: kind 3 forced angle",
       K3,
       kAngleOnly,
       C().F(3, 2).T(Circle(0, 0, 1)),
       Gives(1),
       {Seg({0, 1}, {std::sqrt(10.0), 1})}});
  add({"11: tangent to a line", K0, kDefault, C().F(0, 0).T(Line(0, 1, 5, 1)), Says(construct_msg::TangentToLine)});
  return cases;
}

// Cases 20 and 101: common tangents, normals from a point.
std::vector<Case> LineCasesOfTangentsAndNormals() {
  using C = Clicks;
  // The inner tangents cross at the midpoint (5, 0), so each touches a unit circle at x = r²/d =
  // 1/5 from its centre.
  const double s = 0.9797958971132712;  // √(1 − 0.2²): the inner tangents of two unit circles 10 apart
  std::vector<Case> cases;
  auto add = [&](Case c) { cases.push_back(std::move(c)); };
  // Case 20: common tangents.
  add({"20: kind 0",
       K0,
       kDefault,
       C().T(Circle(0, 0, 1)).T(Circle(10, 0, 1)),
       Gives(4),
       {Seg({0, -1}, {10, -1}), Seg({0, 1}, {10, 1}), Seg({0.2, -s}, {9.8, s}), Seg({0.2, s}, {9.8, -s})}});
  // Kind 1 keeps only the horizontal pair of the four common tangents, in the order y = 1, then y
  // = −1.
  add({"20: kind 1",
       K1,
       kDefault,
       C().T(Circle(0, 0, 1)).T(Circle(10, 0, 1)),
       Gives(2),
       {Seg({0, 1}, {10, 1}), Seg({0, -1}, {10, -1})}});
  // The first circle spans y ∈ [−1, 1] and the second y ∈ [3, 7], so no horizontal line touches
  // both.
  add({"20: kind 1 without a common level",
       K1,
       kDefault,
       C().T(Circle(0, 0, 1)).T(Circle(10, 5, 2)),
       Says(construct_msg::TangentToThese)});
  add({"20: kind 2",
       K2,
       kDefault,
       C().T(Circle(0, 0, 1)).T(Circle(0, 10, 1)),
       Gives(2),
       {Seg({1, 0}, {1, 10}), Seg({-1, 0}, {-1, 10})}});
  // Each segment starts on the first circle and runs 3 along its tangent; for the inner tangent
  // the direction (9.6, 2s) is √96 long, so the unit step is (s, 0.2), which gives the end (0.2 +
  // 3s, −s + 0.6).
  add({"20: kind 3 forced length",
       K3,
       In(3, 0, true, false),
       C().T(Circle(0, 0, 1)).T(Circle(10, 0, 1)),
       Gives(4),
       {Seg({0, -1}, {3, -1}), Seg({0, 1}, {3, 1}), Seg({0.2, -s}, {0.2 + 3 * s, -s + 0.6}),
        Seg({0.2, s}, {0.2 + 3 * s, s - 0.6})}});
  // Common tangents fix their own direction, so a forced angle is refused with KeepAngle rather
  // than applied.
  add({"20: kind 3 forced angle",
       K3,
       kAngleOnly,
       C().T(Circle(0, 0, 1)).T(Circle(10, 0, 1)),
       Says(construct_msg::KeepAngle)});
  add({"20: a line among them",
       K0,
       kDefault,
       C().T(Circle(0, 0, 1)).T(Line(0, 5, 1, 5)),
       Says(construct_msg::TangentToLine)});
  // Case 101: normals from a point.
  add({"101: kind 0, line", K0, kDefault, C().F(3, 4).N(Line(0, 0, 10, 0)), Gives(1), {Seg({3, 4}, {3, 0})}});
  // (6, 8) is 10 from the centre along the direction (0.6, 0.8), so the normals end at the near
  // foot (3, 4) and the far foot (−3, −4) on the radius-5 circle.
  add({"101: kind 0, circle",
       K0,
       kDefault,
       C().F(6, 8).N(Circle(0, 0, 5)),
       Gives(2),
       {Seg({6, 8}, {3, 4}), Seg({6, 8}, {-3, -4})}});
  add({"101: kind 0, zero-length line", K0, kDefault, C().F(3, 4).N(Line(1, 1, 1, 1)), kSilent});  // no foot
  add({"101: kind 0, P on the line", K0, kDefault, C().F(3, 0).N(Line(0, 0, 10, 0)), kSilent});  // only P → P
  // With P on the circle the near foot is P itself; only the far foot through the centre remains.
  add({"101: kind 0, P on the circle",
       K0,
       kDefault,
       C().F(3, 4).N(Circle(0, 0, 5)),
       Gives(1),
       {Seg({3, 4}, {-3, -4})}});  // the normal of no length is left out
  add({"101: kind 1, vertical line", K1, kDefault, C().F(1, 2).N(Line(5, 0, 5, 10)), Gives(1), {Seg({1, 2}, {5, 2})}});
  // A horizontal normal exists only for a vertical line, so any other line is refused with
  // NormalToLine.
  add({"101: kind 1, other line", K1, kDefault, C().F(1, 2).N(Line(0, 0, 10, 1)), Says(construct_msg::NormalToLine)});
  // The only horizontal normal line runs through the centre on y = 0; the start (−5, 0) keeps the
  // click's x, and the ends are both circle points on that line.
  add({"101: kind 1, circle",
       K1,
       kDefault,
       C().F(-5, 3).N(Circle(0, 0, 2)),
       Gives(2),
       {Seg({-5, 0}, {-2, 0}), Seg({-5, 0}, {2, 0})}});
  add({"101: kind 2, horizontal line", K2, kDefault, C().F(3, 5).N(Line(0, 1, 10, 1)), Gives(1), {Seg({3, 5}, {3, 1})}});
  add({"101: kind 2, other line", K2, kDefault, C().F(3, 5).N(Line(5, 0, 5, 10)), Says(construct_msg::NormalToLine)});
  add({"101: kind 2, circle",
       K2,
       kDefault,
       C().F(1, -6).N(Circle(0, 0, 2)),
       Gives(2),
       {Seg({0, -6}, {0, -2}), Seg({0, -6}, {0, 2})}});
  // The forced length 2 stops partway down the normal from (3, 4), at (3, 2) instead of the foot
  // (3, 0).
  add({"101: kind 3 forced length",
       K3,
       In(2, 0, true, false),
       C().F(3, 4).N(Line(0, 0, 10, 0)),
       Gives(1),
       {Seg({3, 4}, {3, 2})}});
  add({"101: kind 3 forced angle", K3, kAngleOnly, C().F(3, 4).N(Line(0, 0, 10, 0)), Says(construct_msg::KeepAngle)});
  return cases;
}

// Cases 110 and 200, and counts no case completes.
std::vector<Case> LineCasesOfNormalsToEntities() {
  using C = Clicks;
  std::vector<Case> cases;
  auto add = [&](Case c) { cases.push_back(std::move(c)); };
  // Case 110: tangent to a circle, normal to an entity.
  add({"110: kind 0, line",
       K0,
       kDefault,
       C().T(Circle(5, 5, 1)).N(Line(0, 0, 10, 0)),
       Gives(2),
       {Seg({6, 5}, {6, 0}), Seg({4, 5}, {4, 0})}});
  // A line normal to a circle passes through its centre, so these are the two tangents of the unit
  // circle through (2, 0), each ending at both crossings with the small circle.
  add({"110: kind 0, circle",
       K0,
       kDefault,
       C().T(Circle(0, 0, 1)).N(Circle(2, 0, 0.5)),
       Gives(4),
       {Seg({0.5, -kS3}, {2 - 0.5 * kS3, -0.25}), Seg({0.5, -kS3}, {2 + 0.5 * kS3, 0.25}),
        Seg({0.5, kS3}, {2 - 0.5 * kS3, 0.25}), Seg({0.5, kS3}, {2 + 0.5 * kS3, -0.25})},
       true});
  add({"110: kind 1, vertical line",
       K1,
       kDefault,
       C().T(Circle(0, 0, 1)).N(Line(5, -5, 5, 5)),
       Gives(2),
       {Seg({0, 1}, {5, 1}), Seg({0, -1}, {5, -1})}});
  // Kind 1 needs a vertical target so that its normal is horizontal; y = 3 is horizontal and is
  // refused.
  add({"110: kind 1, other line",
       K1,
       kDefault,
       C().T(Circle(0, 0, 1)).N(Line(0, 3, 10, 3)),
       Says(construct_msg::HorizontalVertical)});
  add({"110: kind 2, horizontal line",
       K2,
       kDefault,
       C().T(Circle(0, 0, 1)).N(Line(-5, 3, 5, 3)),
       Gives(2),
       {Seg({1, 0}, {1, 3}), Seg({-1, 0}, {-1, 3})}});
  // Forced length 2 shortens each vertical segment from its touching point, 6 → 4 and 5 → 3.
  add({"110: kind 3 forced length",
       K3,
       In(2, 0, true, false),
       C().T(Circle(5, 5, 1)).N(Line(0, 0, 10, 0)),
       Gives(2),
       {Seg({6, 5}, {6, 3}), Seg({4, 5}, {4, 3})}});
  add({"110: kind 3 forced angle",
       K3,
       kAngleOnly,
       C().T(Circle(5, 5, 1)).N(Line(0, 0, 10, 0)),
       Says(construct_msg::KeepAngle)});
  // The first pick must be round: a line given as the tangent entity is refused even when the
  // normal target is valid.
  add({"110: tangent to a line",
       K0,
       kDefault,
       C().T(Line(0, 5, 1, 5)).N(Line(0, 0, 10, 0)),
       Says(construct_msg::TangentToLine)});
  // Case 200: normal to two entities.
  add({"200: two lines", K0, kDefault, C().N(Line(0, 0, 1, 0)).N(Line(0, 0, 0, 1)), Says(construct_msg::NormalToLine)});
  // The only common normal is the vertical x = 5 through the circle's centre; it produces one
  // segment from each circle point down to the foot (5, 0).
  add({"200: line and circle",
       K0,
       kDefault,
       C().N(Line(0, 0, 10, 0)).N(Circle(5, 5, 1)),
       Gives(2),
       {Seg({5, 4}, {5, 0}), Seg({5, 6}, {5, 0})},
       true});
  // The common normal is the line of centres y = 0; the pairs join the near points (1, 0)–(8, 0)
  // and the far points (−1, 0)–(12, 0).
  add({"200: two circles",
       K0,
       kDefault,
       C().N(Circle(0, 0, 1)).N(Circle(10, 0, 2)),
       Gives(2),
       {Seg({1, 0}, {8, 0}), Seg({-1, 0}, {12, 0})},
       true});
  add({"200: kind 1 keeps horizontal results",
       K1,
       kDefault,
       C().N(Circle(0, 0, 1)).N(Circle(10, 0, 2)),
       Gives(2),
       {Seg({1, 0}, {8, 0}), Seg({-1, 0}, {12, 0})},
       true});
  // The only common normal is horizontal, which kind 2 does not accept, so it is refused with
  // NormalToLine.
  add({"200: kind 2 refuses horizontal results",
       K2,
       kDefault,
       C().N(Circle(0, 0, 1)).N(Circle(10, 0, 2)),
       Says(construct_msg::NormalToLine)});
  // Angle 180 describes the same horizontal direction as the line of centres, so kind 3 accepts
  // both normals, while 30° below is refused.
  add({"200: kind 3 at the forced angle",
       K3,
       In(1, 180),
       C().N(Circle(0, 0, 1)).N(Circle(10, 0, 2)),
       Gives(2),
       {Seg({1, 0}, {8, 0}), Seg({-1, 0}, {12, 0})},
       true});
  add({"200: kind 3 at another angle",
       K3,
       In(1, 30),
       C().N(Circle(0, 0, 1)).N(Circle(10, 0, 2)),
       Says(construct_msg::NormalToLine)});
  // Counts no case completes.
  add({"fixed and tangent: waits for nothing", K0, kDefault, C().F(0, 0).F(1, 1).T(Circle(5, 5, 1)), kSilent});
  add({"a tangent first waits", K0, kDefault, C().T(Circle(5, 5, 1)), kWait});
  add({"a normal first waits", K1, kDefault, C().N(Line(0, 0, 1, 0)), kWait});
  add({"three normals", K0, kDefault, C().N(Line(0, 0, 1, 0)).N(Line(0, 1, 1, 1)).N(Line(0, 2, 1, 2)), kSilent});
  return cases;
}

TEST_F(Construct, LineCases) {
  // The three tables are concatenated, and all of them run against one line prototype factory.
  std::vector<Case> cases = LineCasesFromPoints();
  // Each table function builds a fresh vector, and its rows are moved onto the end of the first.
  for (auto more : {LineCasesOfTangentsAndNormals, LineCasesOfNormalsToEntities})
    for (Case& c : more()) cases.push_back(std::move(c));
  // 1e-9 is tight, as the line figures are exact or come from single square roots.
  RunCases([] { return std::make_unique<TCadLine>(TPointD{}, TPointD{}); }, cases, 1e-9);
}

TEST_F(Construct, ResultsTakeThePrototypesHeader) {
  // The group passed as the prototype's owner; the last line of the test inserts a result into it.
  TCadGroup layer(nullptr, 1, "L");
  // The first argument, 5, is what every result reports as its Layer, as checked below.
  TCadLine proto(5, &layer, ofVisible | ofPreview, {0, 0}, {0, 0});
  proto.SetKind(TCadLine::KindDiagonal);
  TExList<TCadObj> out;
  ASSERT_EQ(Clicks().F(0, 0).F(1, 1).Run(proto, out).code, 1);
  EXPECT_EQ(out.First()->Layer(), 5);
  // Results are produced detached from any group, even though the prototype has one.
  EXPECT_EQ(out.First()->Owner(), nullptr);  // a candidate is free until inserted
  EXPECT_EQ(out.First()->Flags(), proto.Flags());
  // Producing candidates adds nothing to the owning group.
  EXPECT_EQ(layer.MemberCount(), 0);  // a candidate, not a member

  TCadCirc cproto(5, &layer, ofVisible, {0, 0}, 1);
  cproto.SetKind(TCadCirc::KindCenterRadius);
  // A negative typed radius is used by magnitude: the circle comes out with radius 3.
  ASSERT_EQ(Clicks().F(2, 2).Run(cproto, out, Radius(-3)).code, 1);  // |R|
  EXPECT_EQ(out.Last()->Layer(), 5);
  EXPECT_EQ(out.Last()->Owner(), nullptr);
  EXPECT_EQ(static_cast<TCadCirc*>(out.Last())->Radius(), 3);

  // An inserted result leaves the prototype state behind.
  TCadObj* kept = layer.InsertMember(out.Extract(0));
  // Once inserted, the object has kind 0 and no preview flag, whatever the prototype carried.
  EXPECT_EQ(kept->Kind(), 0);
  EXPECT_FALSE(kept->HasFlag(ofPreview));
}

// The figures the arc and circle tables share.
namespace arc_figures {
// r2 is the radius whose centres sit 5 off the chord (0,0)–(10,0): √(50 − 25) = 5. k is the x of a
// radius-1 circle through (0, 0.5) inside the radius-2 circle: x² + y² = 1 and x² + (y − 0.5)² = 1
// give y = 1/4.
const double r2 = 5 * std::sqrt(2.0), k = 0.9682458365518543;  // √(1 − 1/16)
// For radius 3 and unit circles at x = 0 and x = 4: centres 4 from both lie at (2, ±√12); centres
// 4 from one and 2 from the other lie at x = 3.5 or 0.5 with y² = 16 − 12.25, so y = ±√240/8.
const double a = std::sqrt(12.0), b = std::sqrt(240.0) / 8;
const TPointD P{0, 0}, Q{10, 0};
}  // namespace arc_figures

// The arc and circle tools, cases 1 to 3: points and a radius.
void ArcCasesFromPoints(std::vector<Case>& arcs, std::vector<Case>& circles) {
  using C = Clicks;
  using namespace arc_figures;
  // The two sinks let one table function fill the arc and circle lists side by side, since the
  // same clicks often mean different things for the two tools.
  auto arc = [&](Case c) { arcs.push_back(std::move(c)); };
  auto circle = [&](Case c) { circles.push_back(std::move(c)); };
  // Case 1.
  circle({"1: circle 2", K2, Radius(2), C().F(1, 1), Gives(1), {Circ({1, 1}, 2)}});
  // Kind 2 completes on the first click, so a second click is refused rather than used.
  circle({"1: circle 2 with a second click", K2, Radius(2), C().F(1, 1).F(2, 2), kSilent});
  circle({"1: circle 1 waits", K1, Radius(2), C().F(1, 1), kWait});
  // Case 2: two points and a radius.
  arc({"2: arc 1, R = 5",
       K1,
       Radius(5),
       C().F(0, 0).F(10, 0),
       Gives(2),
       {Arc({5, 0}, 5, P, Q), Arc({5, 0}, -5, P, Q)}});
  // 4.9999999 is treated as half the chord, so it gives the same two arcs of radius exactly 5.
  arc({"2: arc 1, R within Tol6 of half",
       K1,
       Radius(4.9999999),
       C().F(0, 0).F(10, 0),
       Gives(2),
       {Arc({5, 0}, 5, P, Q), Arc({5, 0}, -5, P, Q)}});
  // R below half the chord leaves no centre; the arc tool is silent, while the circle tool below
  // reports ObjectProblem for the same input.
  arc({"2: arc 1, R = 4", K1, Radius(4), C().F(0, 0).F(10, 0), kSilent});
  // Two centres, each with both signs, in the order (5, 5) ±, then (5, −5) ±.
  arc({"2: arc 1, R = 5√2",
       K1,
       Radius(r2),
       C().F(0, 0).F(10, 0),
       Gives(4),
       {Arc({5, 5}, r2, P, Q), Arc({5, 5}, -r2, P, Q), Arc({5, -5}, r2, P, Q), Arc({5, -5}, -r2, P, Q)}});
  arc({"2: arc 1, coincident clicks", K1, Radius(5), C().F(1, 1).F(1, 1), kProblem});
  circle({"2: circle 1, R = 5", K1, Radius(5), C().F(0, 0).F(10, 0), Gives(1), {Circ({5, 0}, 5)}});
  circle({"2: circle 1, R = 5√2",
          K1,
          Radius(r2),
          C().F(0, 0).F(10, 0),
          Gives(2),
          {Circ({5, 5}, r2), Circ({5, -5}, r2)}});
  circle({"2: circle 1, R = 4", K1, Radius(4), C().F(0, 0).F(10, 0), kProblem});
  circle({"2: circle 1, coincident clicks", K1, Radius(5), C().F(1, 1).F(1, 1), kProblem});
  // Kind 3 takes the first click as the centre and the second as a point on the circle: the
  // distance from (1,1) to (4,5) is 5.
  circle({"2: circle 3", K3, kDefault, C().F(1, 1).F(4, 5), Gives(1), {Circ({1, 1}, 5)}});
  circle({"2: circle 3, coincident clicks", K3, kDefault, C().F(1, 1).F(1, 1), kProblem});
  circle({"1: circle 3 waits", K3, kDefault, C().F(1, 1), kWait});
  // Case 3: three points.
  arc({"3: arc 0 counter-clockwise",
       K0,
       kDefault,
       C().F(1, 0).F(0, 1).F(-1, 0),
       Gives(1),
       {Arc({0, 0}, 1, {1, 0}, {-1, 0})}});
  arc({"3: arc 0 clockwise",
       K0,
       kDefault,
       C().F(1, 0).F(0, -1).F(-1, 0),
       Gives(1),
       {Arc({0, 0}, -1, {1, 0}, {-1, 0})}});
  arc({"3: arc 0 collinear", K0, kDefault, C().F(0, 0).F(1, 1).F(2, 2), kProblem});
  arc({"2: arc 0 waits", K0, kDefault, C().F(0, 0).F(1, 1), kWait});
  // The first click is the centre, the second sets the radius 2 and the start, and the third gives
  // only the direction of the end, (0, 5) → (0, 2).
  arc({"3: arc 2", K2, kDefault, C().F(0, 0).F(2, 0).F(0, 5), Gives(1), {Arc({0, 0}, 2, {2, 0}, {0, 2})}});
  // The typed radius 3 rescales both edge directions, (1, 0) and (0, −1), to the points (3, 0) and
  // (0, −3).
  arc({"3: arc 3", K3, Radius(3), C().F(0, 0).F(1, 0).F(0, -1), Gives(1), {Arc({0, 0}, 3, {3, 0}, {0, -3})}});
  // No arc without a direction for an edge, or with both edges in one
  // direction: nothing, and these tools say nothing.
  arc({"3: arc 2, centre clicked twice", K2, kDefault, C().F(0, 0).F(0, 0).F(0, 5), kSilent});
  arc({"3: arc 2, second edge on the centre", K2, kDefault, C().F(0, 0).F(2, 0).F(0, 0), kSilent});
  arc({"3: arc 3, edges in one direction", K3, Radius(3), C().F(0, 0).F(1, 1).F(2, 2), kSilent});
  circle({"3: circle 0", K0, kDefault, C().F(1, 0).F(0, 1).F(-1, 0), Gives(1), {Circ({0, 0}, 1)}});
  circle({"3: circle 0 collinear", K0, kDefault, C().F(0, 0).F(1, 1).F(2, 2), kProblem});
}

// Cases 11 and 12: through points, tangent to an entity.
void ArcCasesThroughPointsTangent(std::vector<Case>& arcs, std::vector<Case>& circles) {
  using C = Clicks;
  using namespace arc_figures;
  auto arc = [&](Case c) { arcs.push_back(std::move(c)); };
  auto circle = [&](Case c) { circles.push_back(std::move(c)); };
  // Case 11: through P with radius R, or centred at P, tangent to E.
  circle({"11: circle 1 through P, line",
          K1,
          Radius(1),
          C().F(0, 1).T(Line(-5, 0, 5, 0)),
          Gives(2),
          {Circ({1, 1}, 1), Circ({-1, 1}, 1)}});
  // The same two centres give four arcs, with both signs for each, and each runs from P to its
  // touching point.
  arc({"11: arc 1 through P, line",
       K1,
       Radius(1),
       C().F(0, 1).T(Line(-5, 0, 5, 0)),
       Gives(4),
       {Arc({1, 1}, 1, {0, 1}, {1, 0}), Arc({1, 1}, -1, {0, 1}, {1, 0}), Arc({-1, 1}, 1, {0, 1}, {-1, 0}),
        Arc({-1, 1}, -1, {0, 1}, {-1, 0})}});
  // P on the line: a circle through P would touch the line at P itself.
  circle({"11: circle 1 through P on the line", K1, Radius(1), C().F(2, 0).T(Line(-5, 0, 5, 0)), kProblem});
  // For a point on the line, the circle tool reports ObjectProblem but the arc tool is silent, as
  // is also the case for the radius 0.1 that is too small to reach below.
  arc({"11: arc 1 through P on the line", K1, Radius(1), C().F(2, 0).T(Line(-5, 0, 5, 0)), kSilent});
  // P on the circle: the arcs would run from P to P.
  arc({"11: arc 1 through P on a circle", K1, Radius(1), C().F(2, 0).T(Circle(0, 0, 2)), kSilent});
  circle({"11: circle 1 through P inside a circle",
          K1,
          Radius(1),
          C().F(0, 0.5).T(Circle(0, 0, 2)),
          Gives(2),
          {Circ({k, 0.25}, 1), Circ({-k, 0.25}, 1)}});
  circle({"11: circle 1 through P outside a circle",
          K1,
          Radius(1),
          C().F(2, 0).T(Circle(0, 0, 1)),
          Gives(2),
          {Circ({1.75, -k}, 1), Circ({1.75, k}, 1)}});
  // (3, 0) is 3 from the unit circle's centre, so with radius 1 only the centre (2, 0) is 2 from
  // it and 1 from P.
  circle({"11: circle 1 through P, touching once",
          K1,
          Radius(1),
          C().F(3, 0).T(Circle(0, 0, 1)),
          Gives(1),
          {Circ({2, 0}, 1)}});
  circle({"11: circle 1, too small to reach", K1, Radius(0.1), C().F(5, 0).T(Circle(0, 0, 1)), kProblem});
  arc({"11: arc 1, too small to reach", K1, Radius(0.1), C().F(5, 0).T(Circle(0, 0, 1)), kSilent});
  // The radius is the distance from the clicked centre to the line: 4.
  circle({"11: circle 2 centred at P, line", K2, kDefault, C().F(3, 4).T(Line(0, 0, 10, 0)), Gives(1), {Circ({3, 4}, 4)}});
  // The radius 5 is the distance to the segment's end (0, 0), not the 4 to the infinite line, so
  // the segment's extent counts.
  circle({"11: circle 2 centred beyond the line's end",
          K2,
          kDefault,
          C().F(-3, 4).T(Line(0, 0, 10, 0)),
          Gives(1),
          {Circ({-3, 4}, 5)}});
  circle({"11: circle 2 centred on the line", K2, kDefault, C().F(3, 0).T(Line(0, 0, 10, 0)), kProblem});
  circle({"11: circle 2 centred, zero-length line", K2, kDefault, C().F(3, 4).T(Line(1, 1, 1, 1)), kProblem});
  // With a centre distance of 5 and R = 2, the tangent radii are 5 − 2 = 3 and 5 + 2 = 7.
  circle({"11: circle 2 centred outside a circle",
          K2,
          kDefault,
          C().F(0, 0).T(Circle(5, 0, 2)),
          Gives(2),
          {Circ({0, 0}, 3), Circ({0, 0}, 7)}});
  // The centre distance is 2 from the radius-5 circle, and the result has radius 5 − 2 = 3.
  circle({"11: circle 2 centred inside a circle", K2, kDefault, C().F(1, 0).T(Circle(3, 0, 5)), Gives(1), {Circ({1, 0}, 3)}});
  circle({"11: circle 2 centred on the circle", K2, kDefault, C().F(0, 0).T(Circle(5, 0, 5)), kProblem});
  // A centre 5e-7 off the circle still counts as on it, within Tol6.
  circle({"11: circle 2 centred on the circle within Tol6",
          K2,
          kDefault,
          C().F(0.0000005, 0).T(Circle(5, 0, 5)),
          kProblem});
  // The radius 4 is the distance to the line; the arc's ends (−1, 4) and (7, 4) lie on the
  // horizontal through the centre.
  arc({"11: arc 3 centred at P, line",
       K3,
       kDefault,
       C().F(3, 4).T(Line(0, 0, 10, 0)),
       Gives(1),
       {Arc({3, 4}, 4, {-1, 4}, {7, 4})}});
  // Case 12: through two points tangent to E.
  circle({"12: circle 0, two circles",
          K0,
          kDefault,
          C().F(0, 1).F(0, 3).T(Line(-10, 0, 10, 0)),
          Gives(2),
          {Circ({std::sqrt(3.0), 2}, 2), Circ({-std::sqrt(3.0), 2}, 2)},
          true});
  // With both points at height 1, the single circle through them tangent to y = 0 has centre (0,
  // 1) and radius 1.
  circle({"12: circle 0, one circle",
          K0,
          kDefault,
          C().F(-1, 1).F(1, 1).T(Line(-10, 0, 10, 0)),
          Gives(1),
          {Circ({0, 1}, 1)}});
  // The points lie on opposite sides of the line, so no circle through both can touch it.
  circle({"12: circle 0, the line between", K0, kDefault, C().F(0, 1).F(0, -1).T(Line(-10, 0, 10, 0)), kProblem});
  circle({"12: circle 0, coincident clicks", K0, kDefault, C().F(0, 1).F(0, 1).T(Line(-10, 0, 10, 0)), kProblem});
  // The arc with centre x = +√3 runs with radius +2, and the one with x = −√3 with radius −2; the
  // order of the two is not checked.
  arc({"12: arc 0 through the touching point",
       K0,
       kDefault,
       C().F(0, 1).F(0, 3).T(Line(-10, 0, 10, 0)),
       Gives(2),
       {Arc({std::sqrt(3.0), 2}, 2, {0, 1}, {0, 3}), Arc({-std::sqrt(3.0), 2}, -2, {0, 1}, {0, 3})},
       true});
  arc({"12: arc 0, the line between", K0, kDefault, C().F(0, 1).F(0, -1).T(Line(-10, 0, 10, 0)), kProblem});
}

// Cases 20 to 30: tangent to two or three entities, and counts no case completes.
void ArcCasesTangentToSeveral(std::vector<Case>& arcs, std::vector<Case>& circles) {
  using C = Clicks;
  using namespace arc_figures;
  auto arc = [&](Case c) { arcs.push_back(std::move(c)); };
  auto circle = [&](Case c) { circles.push_back(std::move(c)); };
  // Case 20: radius R tangent to two entities.
  circle({"20: circle 1, the lines y = 0 and x = 0",
          K1,
          Radius(1),
          C().T(Line(0, 0, 1, 0)).T(Line(0, 0, 0, 1)),
          Gives(4),
          {Circ({-1, 1}, 1), Circ({1, 1}, 1), Circ({1, -1}, 1), Circ({-1, -1}, 1)}});
  circle({"20: circle 2, parallel lines 2R apart", K2, Radius(1), C().T(Line(0, 0, 10, 0)).T(Line(0, 2, 10, 2)), kProblem});
  // The fillet arcs run from the touching point on the first line to the one on the second, with
  // the sign alternating around the four corners.
  arc({"20: arc 1, fillets of y = 0 and x = 0",
       K1,
       Radius(1),
       C().T(Line(0, 0, 1, 0)).T(Line(0, 0, 0, 1)),
       Gives(4),
       {Arc({-1, 1}, 1, {-1, 0}, {0, 1}), Arc({1, 1}, -1, {1, 0}, {0, 1}), Arc({1, -1}, 1, {1, 0}, {0, -1}),
        Arc({-1, -1}, -1, {-1, 0}, {0, -1})}});
  arc({"20: arc 1, parallel lines", K1, Radius(1), C().T(Line(0, 0, 10, 0)).T(Line(0, 2, 10, 2)), kSilent});
  // The centre y = 1 must lie 2 from (0, 2), so x² + 1 = 4; the next row checks that swapping the
  // picks leaves the two results and their order unchanged.
  circle({"20: circle 1, a line and a circle",
          K1,
          Radius(1),
          C().T(Line(-10, 0, 10, 0)).T(Circle(0, 2, 1)),
          Gives(2),
          {Circ({std::sqrt(3.0), 1}, 1), Circ({-std::sqrt(3.0), 1}, 1)}});
  circle({"20: circle 1, a circle and a line",
          K1,
          Radius(1),
          C().T(Circle(0, 2, 1)).T(Line(-10, 0, 10, 0)),
          Gives(2),
          {Circ({std::sqrt(3.0), 1}, 1), Circ({-std::sqrt(3.0), 1}, 1)}});
  // Besides the six off-axis centres from arc_figures, the centre 2 from both circles is counted
  // once at (2, 0), which gives seven.
  circle({"20: circle 1, two circles without repeats",
          K1,
          Radius(3),
          C().T(Circle(0, 0, 1)).T(Circle(4, 0, 1)),
          Gives(7),
          {Circ({2, a}, 3), Circ({2, -a}, 3), Circ({2, 0}, 3), Circ({0.5, b}, 3), Circ({0.5, -b}, 3), Circ({3.5, b}, 3),
           Circ({3.5, -b}, 3)}});
  // Every centre 2 from the origin fits, so with no finite set of solutions ObjectProblem is
  // reported.
  circle({"20: circle 1, concentric circles", K1, Radius(1), C().T(Circle(0, 0, 1)).T(Circle(0, 0, 3)), kProblem});
  // Case 21: through P tangent to two entities.
  circle({"21: circle 0, two lines",
          K0,
          kDefault,
          C().T(Line(0, 0, 10, 0)).F(1, 2).T(Line(0, 0, 0, 10)),
          Gives(2),
          {Circ({1, 1}, 1), Circ({5, 5}, 5)},
          true});
  // (0, 5) lies outside the strip 0 ≤ y ≤ 2, so no circle touching both lines passes through it.
  circle({"21: circle 0, outside parallel lines",
          K0,
          kDefault,
          C().T(Line(-10, 0, 10, 0)).F(0, 5).T(Line(-10, 2, 10, 2)),
          kProblem});
  arc({"21: arc 0, outside parallel lines", K0, kDefault, C().T(Line(-10, 0, 10, 0)).F(0, 5).T(Line(-10, 2, 10, 2)), kSilent});
  // (2, 0) with radius 1 touches the unit circle at (1, 0), passes through P and touches x = 3; it
  // is the single result expected.
  circle({"21: circle 0, a point on the circle drops the point circle",
          K0,
          kDefault,
          C().T(Circle(0, 0, 1)).F(1, 0).T(Line(3, -5, 3, 5)),
          Gives(1),
          {Circ({2, 0}, 1)}});
  // Case 30: tangent to three entities.
  circle({"30: circle 0, the sides of a triangle",
          K0,
          kDefault,
          C().T(Line(0, 0, 4, 0)).T(Line(4, 0, 0, 3)).T(Line(0, 3, 0, 0)),
          Gives(4),
          {Circ({1, 1}, 1), Circ({6, 6}, 6), Circ({-2, 2}, 2), Circ({3, -3}, 3)},
          true});
  // A triangle a ten-thousandth the size: its four circles are too small
  // to carry an arc.
  circle({"30: circle 0, a tiny triangle",
          K0,
          kDefault,
          C().T(Line(0, 0, 4e-4, 0)).T(Line(4e-4, 0, 0, 3e-4)).T(Line(0, 3e-4, 0, 0)),
          Gives(4),
          {Circ({1e-4, 1e-4}, 1e-4), Circ({6e-4, 6e-4}, 6e-4), Circ({-2e-4, 2e-4}, 2e-4), Circ({3e-4, -3e-4}, 3e-4)},
          true});
  // The circle tool still gives the four tiny circles above, while the arc tool produces nothing
  // from the same clicks.
  arc({"30: arc 0, a triangle too small for arcs",
       K0,
       kDefault,
       C().T(Line(0, 0, 4e-4, 0)).T(Line(4e-4, 0, 0, 3e-4)).T(Line(0, 3e-4, 0, 0)),
       kSilent});
  // No circle touches three parallel lines, so nothing is produced and no message is given.
  circle({"30: circle 0, three parallel lines",
          K0,
          kDefault,
          C().T(Line(0, 0, 1, 0)).T(Line(0, 1, 1, 1)).T(Line(0, 2, 1, 2)),
          kSilent});
  // Counts no case of the tool completes.
  circle({"circle 3 with a tangent", K3, kDefault, C().T(Circle(0, 0, 1)), kSilent});
  circle({"circle 0 with a normal", K0, kDefault, C().N(Circle(0, 0, 1)), kSilent});
  arc({"arc 2 with a tangent", K2, kDefault, C().F(0, 0).T(Circle(0, 0, 1)), kSilent});
  arc({"arc 1 waits for a second click", K1, Radius(1), C().F(0, 0), kWait});
  // Four tangent picks go past every arc case and are refused silently.
  arc({"arc 0, four tangents", K0, kDefault, C().T(Line(0, 0, 1, 0)).T(Line(0, 1, 1, 1)).T(Line(0, 2, 1, 2)).T(Line(0, 3, 1, 3)), kSilent});

}

TEST_F(Construct, ArcAndCircleCases) {
  std::vector<Case> arcs, circles;
  ArcCasesFromPoints(arcs, circles);
  ArcCasesThroughPointsTangent(arcs, circles);
  ArcCasesTangentToSeveral(arcs, circles);
  // Both tools run at 1e-7, looser than the line table's 1e-9.
  RunCases([] { return std::make_unique<TCadArc>(TPointD{}, TPointD{1, 0}, 1); }, arcs, 1e-7);
  RunCases([] { return std::make_unique<TCadCirc>(TPointD{}, 1); }, circles, 1e-7);
}

// Every result of the tangency solvers really touches what it should.
bool Touches(const TCarrier& o, TPointD c, double r, double tol) {
  // Tangency only: the solution may touch from either side, and other contacts are not checked.
  switch (o.kind) {
    case TCarrier::Kind::Line:
      // The signed distance is taken as a magnitude, so a centre on either side of the line passes
      // when its distance equals r.
      return std::fabs(std::fabs(PointLineDistance(LineDistanceMode::SignedLine, c, o.seg).distance) - r) <= tol;
    case TCarrier::Kind::Circle: {
      const double d = Distance(c, o.center);
      // The two tests accept external contact, where d = r + R, and internal contact, where d = |r
      // − R|.
      return std::fabs(d - (r + o.radius)) <= tol || std::fabs(d - std::fabs(r - o.radius)) <= tol;
    }
    // A point carrier counts as touched when it lies on the circle.
    case TCarrier::Kind::Point: return std::fabs(Distance(c, o.center) - r) <= tol;
    default: return false;
  }
}

TEST_F(Construct, TangentToThreeFindsEveryDistinctSolution) {
  using T = TCarrier;
  const struct {
    const char* name;
    std::array<TCarrier, 3> objects;
    std::size_t count;
  } cases[] = {
      {"three circles apart", {T::CircleOf({0, 0}, 1), T::CircleOf({10, 0}, 1), T::CircleOf({5, 8}, 1)}, 8},
      {"two lines and a circle", {T::LineOf({0, 0}, {1, 0}), T::LineOf({0, 0}, {0, 1}), T::CircleOf({5, 5}, 1)}, 4},  // all in the first quadrant
      {"a line and two circles", {T::LineOf({-10, 0}, {10, 0}), T::CircleOf({-3, 3}, 1), T::CircleOf({3, 3}, 1)}, 6},  // all above the line
      {"three points", {T::PointAt({1, 0}), T::PointAt({0, 1}), T::PointAt({-1, 0})}, 1},
      {"far from the origin",
       {T::CircleOf({1e5, 1e5}, 1), T::CircleOf({1e5 + 10, 1e5}, 1), T::CircleOf({1e5 + 5, 1e5 + 8}, 1)},
       8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TCircleSol> sols = CirclesTangentToThree(c.objects);
    EXPECT_EQ(sols.size(), c.count);
    for (std::size_t i = 0; i < sols.size(); ++i) {
      // Every solution must have a radius above Tol6, so no degenerate point circle counts.
      EXPECT_GT(sols[i].radius, Tol6);
      // The tolerance grows with the radius, so large excircles are not held to an absolute 1e-6.
      const double tol = 1e-6 * std::max(1.0, sols[i].radius);
      for (const TCarrier& o : c.objects) EXPECT_TRUE(Touches(o, sols[i].center, sols[i].radius, tol)) << i;
      // No two solutions may share both centre and radius within 1e-6, which enforces the
      // "distinct" in the test name.
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_FALSE(SamePoint(sols[i].center, sols[j].center, 1e-6) && std::fabs(sols[i].radius - sols[j].radius) < 1e-6);
    }
  }
}

TEST_F(Construct, TangentArcsRunBetweenTheirTouchingPoints) {
  // Case 30 for arcs: the arcs of the triangle's four circles, from the
  // touching point on the first side through the second's to the third's.
  TCadArc proto({0, 0}, {1, 0}, 1);
  // With three tangent picks the arc tool runs case 30 and yields the four arcs of the 3-4-5
  // triangle.
  proto.SetKind(TCadArc::KindThreePoints);
  TExList<TCadObj> out;
  Clicks clicks = Clicks().T(Line(0, 0, 4, 0)).T(Line(4, 0, 0, 3)).T(Line(0, 3, 0, 0));
  ASSERT_EQ(clicks.Run(proto, out).code, 4);
  for (const TCadObj* e : out) {
    const TArcRec r = RecordOf(*e);
    // The carriers are rebuilt from the clicked entities, so the touching points come from the
    // same solver helpers as the construction.
    const TCarrier first = TCarrier::Of(*clicks.tangent[0].entity), last = TCarrier::Of(*clicks.tangent[2].entity);
    EXPECT_TRUE(Near(e->P1(), TouchPoint(first, r.Center, std::fabs(r.Radius)), 1e-9));
    EXPECT_TRUE(Near(e->P2(), TouchPoint(last, r.Center, std::fabs(r.Radius)), 1e-9));
    const TPointD middle = TouchPoint(TCarrier::Of(*clicks.tangent[1].entity), r.Center, std::fabs(r.Radius));
    // Only the middle touching point is checked to lie on the arc; its position along the arc is
    // not compared.
    EXPECT_TRUE(e->IsOn(middle, 1e-9));
  }

  // Case 101: arcs of radius R through P meeting a circle or a line at right
  // angles: each starts at P and ends on the entity, crossing it squarely.
  proto.SetKind(TCadArc::KindPointsRadius);
  const struct {
    const char* name;
    std::unique_ptr<TCadObj> entity;
    int count;
  } cases[] = {{"circle", Circle(3, 0, 2), 4}, {"line", Line(-10, 0, 10, 0), 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out.Clear();
    Clicks k;
    k.F(0, 1);
    // The normal pick is appended directly, holding a raw pointer to the entity owned by the case
    // row, which outlives the Run call.
    k.normal.push_back({{}, c.entity.get(), 2});
    ASSERT_EQ(k.Run(proto, out, Radius(2)).code, c.count);
    TArcRec e;
    // Decides which perpendicularity check applies: an entity with an arc record is treated as
    // round.
    const bool round = c.entity->GetArcData(e);
    for (const TCadObj* arc : out) {
      const TArcRec r = RecordOf(*arc);
      EXPECT_NEAR(std::fabs(r.Radius), 2, 1e-9);
      EXPECT_TRUE(Near(arc->P1(), {0, 1}, 1e-9));
      EXPECT_LT(c.entity->DistanceTo(arc->P2()), 1e-9);
      const TPointD w = arc->P2();
      if (round)  // the radii at the crossing are perpendicular
        EXPECT_NEAR((w.x - r.Center.x) * (w.x - e.Center.x) + (w.y - r.Center.y) * (w.y - e.Center.y), 0, 1e-6);
      else  // the centre lies on the line
        EXPECT_NEAR(r.Center.y, 0, 1e-9);
    }
  }
}

TEST_F(Construct, TangentCirclesOfRadiusTwoLinesUseTheScaledParallelTest) {
  // Short lines at a small angle are not parallel for the solver when the
  // intersection finds them crossing.
  const TCarrier a = TCarrier::LineOf({0, 0}, {0.001, 0}), b = TCarrier::LineOf({0, 0}, {0.001, 0.0000001});
  // The intersection routine does not report these segments as parallel, and the solver has to
  // agree with it.
  EXPECT_NE(IntersectSegments(a.seg, b.seg).status, GeomStatus::SegmentsParallel);
  std::int32_t status = 0;
  // Non-parallel lines give four radius-1 circles, one in each angle between them.
  EXPECT_EQ(TangentCirclesOfRadius(a, b, 1, &status).size(), 4u);
  // Exactly parallel: none, status 6; a line that is a point: none, status 2.
  EXPECT_TRUE(TangentCirclesOfRadius(TCarrier::LineOf({0, 0}, {1, 0}), TCarrier::LineOf({0, 2}, {5, 2}), 1, &status).empty());
  EXPECT_EQ(status, GeomStatus::ParallelLines);
  // A zero-length segment has no direction, so it returns no circles and reports the
  // coincident-points status.
  EXPECT_TRUE(TangentCirclesOfRadius(TCarrier::LineOf({0, 0}, {0, 0}), TCarrier::LineOf({0, 2}, {5, 2}), 1, &status).empty());
  EXPECT_EQ(status, GeomStatus::CoincidentPoints);
}

}  // namespace
}  // namespace qm::test
