// Script verbs of the marking frame and the transformations.
#include <charconv>
#include <ostream>

#include "app/json.h"
#include "app/script_session.h"
#include "app/script_settings.h"
#include "app/script_verbs.h"
#include "app/transform_command.h"
#include "generators/transform.h"

namespace qm::app {

namespace {

using Session = TScriptRunner::Session;

// Handle names and numbers of the frame's grips; 0 for none.
int FrameHandle(const std::string& w) {
  // The names at indexes 0 to 7 are handles 1 to 8; the digits "1" to "8" are accepted as well.
  static constexpr std::string_view kNames[] = {"bottom-left", "bottom", "bottom-right", "right",
                                                "top-right",   "top",    "top-left",     "left"};
  for (int i = 0; i < 8; ++i)
    if (w == kNames[i] || w == std::to_string(i + 1)) return i + 1;
  if (w == "anchor") return frame_code::kAnchor;
  return 0;
}

TStop FrameInfo(TWorkspace& ws, std::ostream& o) {
  const TMarkerRect& m = ws.Frame().Marker();
  TJsonWriter j(o, TJsonSpacing::Compact);
  j.BeginObject().Key("shown").Bool(m.Visible()).Key("points").BeginArray();
  // The marker's points are numbered from 1 to 9, and all nine are written.
  for (int i = 1; i <= 9; ++i) j.BeginArray().Number(m.PointD(i).x).Number(m.PointD(i).y).End();
  j.End().Key("width").Number(m.Width()).Key("height").Number(m.Height());
  // The label texts as a drawing shows them.
  j.Key("widthText").String(m.WidthText()).Key("heightText").String(m.HeightText());
  // The anchor is written after Widened.
  j.Key("anchor").BeginArray().Number(m.Anchor().Widened().x).Number(m.Anchor().Widened().y).End();
  j.Key("anchorTag").Integer(m.AnchorTag()).End();
  o << "\n";
  return {};
}

// ---- the transformations ----
// The values follow the dialogs' fields; anything else is a bad argument.

// Something marked and, but for translate, the frame shown.
TStop Ready(TWorkspace& ws, const std::string& c) {
  TBox text;
  // Marked text counts as marking even when no entity is marked.
  if (ws.Document().MarkGroup().MemberCount() == 0 && !ws.Layout().Text().Extents(true, text))
    return Bad(c + ": nothing is marked");
  // Translate needs no frame; every other transformation does.
  if (c != "translate" && !ws.Frame().Shown()) return Bad(c + ": the marking frame is not shown");
  return {};
}

// The words of a transformation as its command's request. The verb
// table's page rows have checked them (app/script_verbs.cpp): the values,
// the options and their values fit; what is left are the rules between
// options.
class TTransformWords {
 public:
  TTransformWords(TWorkspace& ws, const TScriptArgs& a) : ws_(ws), a_(a), c_(a.Verb()), sub_(a[1]) {}

  // Parse reads the positional values of the verb and sub-word, then the options, then checks the
  // rules between options, and only then copies the chosen operation into the request.
  TStop Parse(gen::TTransformRequest& request) {
    if (c_ == "translate") Translate();
    else if (c_ == "rotate") Rotate();
    else if (c_ == "scale") Scale();
    else Mirror();
    for (; i_ < a_.Words().size(); ++i_) Option();
    if (needCentre_ && !haveCentre_) return Said("wants centre X Y or centre ref K");
    if (needFixed_ && !haveFixed_) return Said("wants fixed X Y or fixed ref K");
    // override is accepted only together with target new.
    if (overrideWanted_ && req_.target != gen::TTargetLayer::New) return Said("override goes with target new only");
    // overrideOriginal is stored on the rotate request whatever the verb.
    ro_.overrideOriginal = overrideWanted_;
    if (c_ == "translate") req_.op = tr_;
    else if (c_ == "rotate") req_.op = ro_;
    else if (c_ == "scale") req_.op = sc_;
    else req_.op = mi_;
    request = req_;
    return {};
  }

 private:
  // An error reads, for example, "rotate limited: wants centre X Y or centre ref K".
  TStop Said(const std::string& what) const { return Bad(c_ + (sub_.empty() ? "" : " " + sub_) + ": " + what); }
  // The word at i is read as a frame point number.
  TPointD FramePointOf(std::size_t i) const { return gen::FramePoint(ws_.Frame().Marker(), Count(i)); }
  double Value(std::size_t i) const {
    double v = 0;
    a_.Number(i, v);
    return v;
  }
  // The number is truncated toward zero: 3.9 becomes 3.
  int Count(std::size_t i) const { return static_cast<int>(Value(i)); }

  void Translate() {
    using P = gen::TTranslateRequest::Page;
    // The forms are: to X Y; by DX DY [N]; polar D A [N]; and any other sub-word is a matrix MX MY
    // COLUMNS ROWS.
    if (sub_ == "to") {
      tr_.page = P::Absolute;
      tr_.to = {Value(2), Value(3)};
      i_ = 4;
    } else if (sub_ == "by" || sub_ == "polar") {
      tr_.page = sub_ == "by" ? P::RelativeXY : P::RelativeLA;
      (sub_ == "by" ? tr_.dx : tr_.distance) = Value(2);
      (sub_ == "by" ? tr_.dy : tr_.angleDeg) = Value(3);
      i_ = 4;
      // The count of copies, when a number follows.
      if (double v = 0; a_.Number(i_, v)) tr_.copies = Count(i_++);
    } else {
      tr_.page = P::MatrixXY;
      tr_.mx = Value(2);
      tr_.my = Value(3);
      tr_.columns = Count(4);
      tr_.rows = Count(5);
      i_ = 6;
    }
  }

  void Rotate() {
    using P = gen::TRotateRequest::Page;
    // Every rotate form needs a centre; Parse refuses the line when none is given.
    needCentre_ = true;
    // The forms are: limited A N; circle N; and any other sub-word is a ring matrix L A RINGS
    // PER-RING.
    if (sub_ == "limited") {
      ro_.page = P::LimitedAngle;
      ro_.angleDeg = Value(2);
      ro_.copies = Count(3);
      i_ = 4;
    } else if (sub_ == "circle") {
      ro_.page = P::FullCircle;
      ro_.copies = Count(2);
      i_ = 3;
    } else {
      ro_.page = P::RotMatrix;
      ro_.ringL = Value(2);
      ro_.ringADeg = Value(3);
      ro_.rings = Count(4);
      ro_.perRing = Count(5);
      i_ = 6;
    }
  }

  void Scale() {
    needFixed_ = true;
    // Only the sub-word "stages" reads a stage count before the kind word.
    sc_.multiple = sub_ == "stages";
    sc_.value = Value(2);
    i_ = 3;
    if (sc_.multiple) sc_.stages = Count(i_++);
    constexpr gen::TScaleKind kKinds[] = {gen::TScaleKind::Height, gen::TScaleKind::Width, gen::TScaleKind::Percent};
    // OneOf gives 0, 1 or 2, which index the kinds in the same order as the alternatives.
    sc_.kind = kKinds[a_.OneOf(i_++, "height|width|percent")];
  }

  void Mirror() {
    // "mirror ref K1 K2" takes two frame points. Otherwise the sub-word is X1 itself, so the
    // values start at word 1.
    if (sub_ == "ref") {
      mi_.p1 = FramePointOf(2);
      mi_.p2 = FramePointOf(3);
      i_ = 4;
    } else {
      mi_.p1 = {Value(1), Value(2)};
      mi_.p2 = {Value(3), Value(4)};
      i_ = 5;
    }
  }

  // A point option's words after it: `ref K` or X Y.
  TPointD PointOption() {
    // Both forms span two words after the option, so i_ lands on the last of them and the loop's
    // increment moves past it. For example, centre ref 3 uses three words.
    const bool ref = a_[i_ + 1] == "ref";
    const TPointD p = ref ? FramePointOf(i_ + 2) : TPointD{Value(i_ + 1), Value(i_ + 2)};
    i_ += 2;
    return p;
  }

  void Option() {
    const std::string& o = a_[i_];
    if (o == "copy") {
      req_.mode = gen::TTransformMode::Copy;
    } else if (o == "move") {
      req_.mode = gen::TTransformMode::Move;
    } else if (o == "target") {
      constexpr gen::TTargetLayer kTargets[] = {gen::TTargetLayer::Original, gen::TTargetLayer::Current,
                                                gen::TTargetLayer::New};
      // target consumes the next word.
      req_.target = kTargets[a_.OneOf(++i_, "original|current|new")];
    } else if (o == "centre" || o == "center") {
      ro_.centre = PointOption();
      haveCentre_ = true;
    } else if (o == "fixed") {
      sc_.fixed = PointOption();
      haveFixed_ = true;
    } else if (o == "ref") {
      (c_ == "rotate" ? ro_.reference : tr_.reference) = Count(++i_);
    } else if (o == "individuals") {
      ro_.individuals = a_[++i_] == "on";
    } else if (o == "delta" || o == "absolute") {
      ro_.absolute = o == "absolute";
    } else if (o == "override") {
      overrideWanted_ = true;
    } else if (o == "scale-each") {
      // A word that matches none of these options is passed over without effect.
      ro_.scaleEach = true;
    }
  }

  TWorkspace& ws_;
  const TScriptArgs& a_;
  const std::string c_;
  const std::string sub_;
  std::size_t i_ = 2;  // the first word after the positional values
  gen::TTransformRequest req_;
  gen::TTranslateRequest tr_;
  gen::TRotateRequest ro_;
  gen::TScaleRequest sc_;
  gen::TMirrorRequest mi_;
  bool needCentre_ = false, haveCentre_ = false, needFixed_ = false, haveFixed_ = false, overrideWanted_ = false;
};

}  // namespace

TStop VerbFrame(TVerbTarget& t, const TScriptArgs& a) {
  TWorkspace& ws = t.ws;
  const std::string& c = a.Verb();
  const bool shift = c == "shift-frame";
  const std::string& what = a[1];
  // info is only accepted unshifted and as the sole word, and it works even when the frame is not
  // shown.
  if (!shift && a.Count() == 1 && what == "info") return FrameInfo(ws, t.out);
  if (a.Count() < 1) return Bad(c + " wants a handle and X Y, move DX DY, width W or height H");
  if (!ws.Frame().Shown()) return Bad(c + ": nothing is marked, the frame is not shown");
  if (what == "width" || what == "height") {
    double v = 0;
    // The size must be above zero, so NaN is refused as well: "frame width 0" fails.
    if (a.Count() != 2 || !a.Number(2, v) || !(v > 0)) return Bad(c + " " + what + " wants a positive number");
    ws.EnterFrameSize(what == "width", v, shift);
    return {};
  }
  TPointD p;
  if (a.Count() != 3 || !a.Point(2, p)) return Bad(c + " " + what + " wants two numbers");
  if (what == "move") {
    // The move grip is dropped with a start of (0, 0), so p is taken as the offset DX DY.
    ws.DropFrameHandle(frame_code::kMoveGrip, {0, 0}, p, shift);
    return {};
  }
  const int handle = FrameHandle(what);
  if (handle == 0) return Bad("unknown frame handle \"" + what + "\"");
  // The anchor's current place is marker point 9; handles 1 to 8 start from their own points.
  ws.DropFrameHandle(handle, ws.Frame().Marker().PointD(handle == frame_code::kAnchor ? 9 : handle), p, shift);
  return {};
}

TStop VerbAnchor(TVerbTarget& t, const TScriptArgs& a) {
  static constexpr std::string_view kNames[] = {"bottom-left", "bottom",   "bottom-right", "right", "top-right",
                                                "top",         "top-left", "left",         "centre"};
  TWorkspace& ws = t.ws;
  if (!ws.Frame().Shown()) return Bad("anchor: nothing is marked, the frame is not shown");
  if (a.Count() == 1) {
    for (int i = 0; i < 9; ++i) {
      // The nine positions map to anchor tags 1 to 9, and "center" is accepted as a spelling of
      // tag 9.
      if (a[1] == kNames[i] || a[1] == std::to_string(i + 1) || (i == 8 && a[1] == "center")) {
        ws.Frame().SetAnchorTag(i + 1);
        return {};
      }
    }
    return Bad("unknown anchor position \"" + a[1] + "\"");
  }
  TPointD p;
  if (a.Count() != 2 || !a.Point(1, p)) return Bad("anchor wants a position or X Y");
  // Two numbers place the anchor at that point.
  ws.Frame().SetAnchorManually(p);
  return {};
}

TStop TransformReady(TVerbTarget& t, const TScriptArgs& a) { return Ready(t.ws, a.Verb()); }

TStop MirrorRefReady(TVerbTarget&, const TScriptArgs& a) {
  int k1 = 0, k2 = 0;
  // Only two frame points that both parse and are equal are refused; words that do not parse are
  // left to the other checks.
  if (a.Whole(2, 1, 10, k1) && a.Whole(3, 1, 10, k2) && k1 == k2)
    return Bad("mirror ref: the two mirror points are the same frame point");
  return {};
}

TStop VerbTransform(TVerbTarget& t, const TScriptArgs& a) {
  TWorkspace& ws = t.ws;
  const std::string& c = a.Verb();
  // (The rows of translate, rotate and scale asked before their pages.)
  if (TStop st = Ready(ws, c); st.status) return st;
  // The command's core runs with the words as its settings; a refusal is
  // said on the error stream and the script goes on.
  const TCommandId id = FindCommandByVerb(c)->id;
  const gen::TApplyLimits limits = t.session->limits;
  return RunWithWords<TTransformSettings>(
      ws, id,
      [&](TTransformSettings& s) {
        gen::TTransformRequest request;
        TStop st = TTransformWords(ws, a).Parse(request);
        // The settings are filled only when parsing succeeded; a refusal returns the parser's stop
        // unchanged.
        if (st.status == 0) {
          s.request = request;
          s.limits = limits;
        }
        return st;
      },
      [&] { RunTransformCommand(ws, id); });
}

}  // namespace qm::app
