/*
 * Carries out the text tool box's script words on the marked text of the drawing's TTextLayout.
 * RunTextBoxCommand accepts a word only when it is listed, is in the verb table and the layout's
 * text is a TTextLayout. It runs the word through RunVerb and keeps only the stop message. The
 * verbs that change text build a temporary TTextToolBox, refuse when nothing is marked and call
 * ResetActivity(false). Most then end with Changed, which updates extents, redraws and records one
 * named undo step. Text along a curve walks connected lines and arcs from a picked entity into a
 * TCurvePath.
 */
#include "app/textbox_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "app/frame_align_command.h"
#include "app/json.h"
#include "app/script_verbs.h"
#include "app/workspace.h"
#include "fonts/open_font_controller.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/layout.h"
#include "model/line.h"
#include "view/open_canvas.h"
#include "text/text_layout.h"
#include "text/tools/arrange.h"
#include "text/tools/ellipse.h"
#include "text/tools/text_toolbox.h"

namespace qm::app {

namespace {

// After a button that changed the text: extents, drawing, one undo step.
void Changed(TWorkspace& ws, const char* step) {
  ws.Layout().UpdateExtents();
  ws.Actions().SetModified(true);
  ws.Redraw();
  ws.Actions().RecordAction(step);
  ws.Host().CommandsChanged();
}

struct TAlignWord {
  const char* word;
  int kind;  // 0..3 horizontal (left, right, centre, box), 10.. vertical
  const char* hint;
};
// Both spellings of centre give kind 0; kinds from 10 go to AlignVertically as kind - 10, e.g.
// bottom 12 gives 2, the rest to text::Align.
constexpr TAlignWord kAlign[] = {
    {"left", -1, "Align to Left"},         {"right", 1, "Align to Right"},
    {"center", 0, "Align to Center"},      {"centre", 0, "Align to Center"},
    {"box", 2, "Align to Box"},            {"top", 10, "Align to Character Top"},
    {"middle", 11, "Align to Character Middle"}, {"bottom", 12, "Align to Character Bottom"},
};

// One piece of the curve in the direction it is walked.
bool AddPiece(text::TCurvePath& path, const TCadObj& e, bool forward) {
  // a is where the walk enters the piece and b where it leaves, so walking backward swaps the
  // ends.
  const TPointD a = forward ? e.P1() : e.P2(), b = forward ? e.P2() : e.P1();
  if (const auto* arc = dynamic_cast<const TCadArc*>(&e)) {
    TArcRec rec;
    // An arc without arc data, or with a bulge of at most 1e-4, is added as a straight line
    // between its ends.
    if (arc->GetArcData(rec) && std::fabs(arc->Bulge()) > 1e-4) {
      // sweep = 4·atan(|bulge|), signed like the bulge; e.g. bulge 1 gives 4·π/4 = π, a half
      // circle; walked backward, the sign flips.
      const double sweep = 4 * std::atan(std::fabs(arc->Bulge())) * (arc->Bulge() < 0 ? -1 : 1);
      path.AddArc(rec.Center, rec.Radius, Angle(rec.Center, a), forward ? sweep : -sweep);
      return true;
    }
  } else if (!dynamic_cast<const TCadLine*>(&e)) {
    return false;
  }
  path.AddLine(a, b);
  return true;
}

// Ends meet within 1e-4 on each axis, a square rather than a distance.
bool Meets(TPointD p, TPointD q) { return std::fabs(p.x - q.x) <= 1e-4 && std::fabs(p.y - q.y) <= 1e-4; }

// The curve from the picked entity: from its end nearer the pick (P1 at
// the exact middle) through the entities whose ends meet, on the shown
// layers; a circle is one closed turn from its point nearest the pick.
text::TCurvePath WalkCurve(TCadLayout& layout, TCadObj& picked, TPointD pick) {
  text::TCurvePath path;
  // A circle is a full turn starting at the pick's angle and is never joined to other entities.
  if (const auto* c = dynamic_cast<const TCadCirc*>(&picked)) {
    path.AddArc(c->Center(), c->Radius(), Angle(c->Center(), pick), TwoPi);
    return path;
  }
  const double d1 = std::hypot(pick.x - picked.P1().x, pick.y - picked.P1().y);
  const double d2 = std::hypot(pick.x - picked.P2().x, pick.y - picked.P2().y);
  // Equal distances walk forward, from P1.
  bool forward = d1 <= d2;
  // A picked entity that is neither line nor arc gives an empty path.
  if (!AddPiece(path, picked, forward)) return path;
  std::vector<TCadObj*> pool;
  for (int i = 0; i < layout.LayerCount(); ++i) {
    TCadGroup* g = layout.LayerAt(i);
    if (!g || !g->IsVisible()) continue;
    for (TCadObj* m : g->MemberList())
      if (m && m != &picked && !dynamic_cast<TCadCirc*>(m)) pool.push_back(m);
  }
  TPointD end = forward ? picked.P2() : picked.P1();
  for (bool grown = true; grown;) {
    grown = false;
    // Each pass takes the first entry with an end at the current end, clears it so it is used
    // once, and starts over; the walk stops when a pass finds none. An entity that meets but
    // cannot be added is still cleared, and the end stays put.
    for (TCadObj*& m : pool) {
      if (!m) continue;
      // Meeting at P1 walks the entity forward, meeting at P2 backward; the new end is its other
      // end.
      const bool f = Meets(m->P1(), end);
      if (!f && !Meets(m->P2(), end)) continue;
      if (AddPiece(path, *m, f)) end = f ? m->P2() : m->P1();
      m = nullptr;
      grown = true;
      break;
    }
  }
  return path;
}

}  // namespace

namespace {

// The drawing's text (always the text layout the document installs).
text::TTextLayout* TextOf(TWorkspace& ws) { return dynamic_cast<text::TTextLayout*>(&ws.Layout().Text()); }

TStop NoText(const TScriptArgs& a) { return Bad("unknown command \"" + a.Verb() + "\""); }

// A KEY VALUE pair of `textellipse` (the key is word i), as the verb
// table's row checked it.
void EllipseKey(const TScriptArgs& a, std::size_t i, text::TEllipseSettings& e) {
  const std::string& k = a[i];
  double v = 0;
  // The value is read as a number for every key; keys with word values ignore it.
  a.Number(i + 1, v);
  if (k == "anchor") {
    // The words' places are the anchors 1 to 9, then free (0).
    e.anchor = (a.OneOf(i + 1, "lower-left|bottom|lower-right|right|upper-right|top|upper-left|left|center/centre|free") +
                1) % 10;
  } else if (k == "x") {
    e.x = v;
  } else if (k == "y") {
    e.y = v;
  } else if (k == "width") {
    e.width = v;
  } else if (k == "height") {
    e.height = v;
  } else if (k == "angle") {
    e.angleDeg = v;
  } else if (k == "length" || k == "included") {
    (k == "length" ? e.length : e.includedDeg) = v;
    // length forces the length and releases the angle, included the reverse; `force` releases
    // both.
    e.forceLength = k == "length";
    e.forceAngle = k == "included";
  } else if (k == "force") {
    e.forceLength = e.forceAngle = false;
  } else if (k == "side") {
    e.inward = a[i + 1] == "in";
  } else if (k == "stretch") {
    e.stretch = a[i + 1] == "on";
  }
}

// Two numbers from word i, their sum finite.
bool FinitePoint(const TScriptArgs& a, std::size_t i, TPointD& p) {
  // One sum tests both coordinates: a NaN or an infinity fails, and so do 1e308 and 1e308, each
  // finite but with an infinite sum.
  return a.Point(i, p) && std::isfinite(p.x + p.y);
}

}  // namespace

TTextBoxCommandResult RunTextBoxCommand(TWorkspace& ws, const std::vector<std::string>& w, std::ostream& out) {
  TTextBoxCommandResult r;
  static constexpr std::string_view kNames[] = {"textparam", "textapply",   "textfetch", "textalign",
                                                "textframe", "textellipse", "textcurve", "textstraight"};
  const TVerb* verb = FindVerb(w[0]);
  if (!verb || std::find(std::begin(kNames), std::end(kNames), w[0]) == std::end(kNames) || !TextOf(ws)) return r;
  r.handled = true;
  // Both streams are out, so what a verb writes as an error lands with its output.
  TVerbTarget target{ws, out, out};
  // Only the message is kept; empty means the verb was carried out.
  r.bad = RunVerb(*verb, target, TScriptArgs(w)).message;
  return r;
}

TStop VerbTextParam(TVerbTarget& t, const TScriptArgs& a) {
  text::TTextLayout* text = TextOf(t.ws);
  if (!text) return NoText(a);
  text::TTextToolBox box(*text);
  // `show` prints the tool box's fields as JSON on one line.
  if (a.Count() == 1 && a[1] == "show") {
    t.out << box.Json() << "\n";
    return {};
  }
  if (a.Count() != 2) return Bad("textparam wants a field and a value, or show");
  if (a[1] == "kern") {
    // kern takes a single character that SetKernMode must accept.
    if (a[2].size() != 1 || !box.SetKernMode(a[2][0])) return Bad("kern wants K, W or C");
    return {};
  }
  const text::TFieldInfo* f = text::FindToolField(a[1]);
  if (!f) return Bad("unknown text parameter \"" + a[1] + "\"");
  double v = 0;
  // A value that is no number is passed on as NaN; SetField's non-empty reply becomes the error.
  if (!a.Number(2, v)) v = NAN;
  const std::string bad = box.SetField(*f, v);
  return bad.empty() ? TStop{} : Bad("textparam " + bad);
}

TStop VerbTextFetch(TVerbTarget& t, const TScriptArgs& a) {
  text::TTextLayout* text = TextOf(t.ws);
  if (!text) return NoText(a);
  if (!text::TTextToolBox(*text).Fetch()) return Bad("textfetch: there is no current character");
  return {};
}

TStop VerbTextApply(TVerbTarget& t, const TScriptArgs& a) {
  text::TTextLayout* text = TextOf(t.ws);
  if (!text) return NoText(a);
  text::TTextToolBox box(*text);
  int flags = 0;
  std::optional<bool> follow;
  // Words are read left to right. follow consumes its yes or no; without one it is looked up as a
  // field name.
  for (std::size_t i = 1; i <= a.Count(); ++i) {
    if (a[i] == "all") {
      flags |= text::kParamAllButFont;
    } else if (a[i] == "follow" && (a.Is(i + 1, "yes") || a.Is(i + 1, "no"))) {
      follow = a[++i] == "yes";
    } else if (a[i] == "kern") {
      flags |= text::kParamKernMode;
    } else if (const text::TFieldInfo* f = text::FindToolField(a[i])) {
      flags |= f->bit;
    } else {
      return Bad("textapply wants all or fields, then follow yes|no (\"" + a[i] + "\")");
    }
  }
  if (flags == 0) return Bad("textapply wants all or a field");
  if (!box.AnyMarked()) return Bad("textapply: no text is marked");
  t.ws.ResetActivity(false);
  // When Apply asks for the follow answer and none was given, the command fails and no undo step
  // is recorded; repeating it with follow yes or no completes it.
  if (box.Apply(flags, follow) == text::TTextToolBox::TApply::NeedsAnswer)
    return Bad("textapply: should the rotation follow the direction? answer with follow yes or follow no");
  Changed(t.ws, "Apply Text Parameters");
  return {};
}

TStop VerbTextEllipse(TVerbTarget& t, const TScriptArgs& a) {
  TWorkspace& ws = t.ws;
  text::TTextLayout* text = TextOf(ws);
  if (!text) return NoText(a);
  // A copy of the stored settings is edited and stored back only after the words are parsed and
  // text is marked, so cancel or an error leaves them unchanged.
  text::TEllipseSettings e = ws.EllipseSettings();
  std::string end = "ok";
  TPointD at{e.x, e.y};
  const std::size_t n = a.Words().size();
  // Words come as KEY VALUE pairs; ok, cancel or point-at ends them. Without one of these the
  // command acts as ok.
  for (std::size_t i = 1; i < n; i += 2) {
    const std::string& k = a[i];
    if (k == "ok" || k == "cancel" || k == "point-at") {
      end = k;
      // Each number is finite; their sum may not be.
      if (k == "point-at" && !FinitePoint(a, i + 1, at)) return Bad("textellipse point-at wants X Y, last");
      break;
    }
    EllipseKey(a, i, e);
  }
  if (end == "cancel") return {};
  if (!text::TTextToolBox(*text).AnyMarked()) return Bad("textellipse: no text is marked");
  ws.EllipseSettings() = e;
  // ok places the ellipse at the settings' x and y; point-at uses its own point.
  if (end == "ok") at = {e.x, e.y};
  ws.ResetActivity(false);
  // The free anchor sits in the text as the marking frame's anchor sits
  // in the frame; without a frame the text's centre serves.
  const text::TEllipseReport rep = text::PutOnEllipse(*text, e, at, ws.Frame().ReferencePoint());
  // Lines left straight are shown as an error, but the change is still recorded.
  if (rep.leftStraight > 0)
    ws.Host().ShowError(std::to_string(rep.leftStraight) + (rep.leftStraight == 1 ? " line stays" : " lines stay") +
                        " straight: its ellipse would shrink to nothing");
  Changed(ws, "Set Text on Ellipse");
  return {};
}

TStop VerbTextStraight(TVerbTarget& t, const TScriptArgs& a) {
  text::TTextLayout* text = TextOf(t.ws);
  if (!text) return NoText(a);
  text::TTextToolBox box(*text);
  if (!box.AnyMarked()) return Bad("textstraight: no text is marked");
  t.ws.ResetActivity(false);
  text::SetStraight(*text);
  // Straightening is followed by applying the tool box's direction, rotation and character
  // spacing, with follow false.
  box.Apply(text::kParamDirection | text::kParamRotation | text::kParamCharSpace, false);
  Changed(t.ws, "Set Text on Straight Line");
  return {};
}

TStop VerbTextCurve(TVerbTarget& t, const TScriptArgs& a) {
  TWorkspace& ws = t.ws;
  text::TTextLayout* text = TextOf(ws);
  if (!text) return NoText(a);
  TPointD p;
  if (!FinitePoint(a, 1, p)) return Bad("textcurve wants X Y");
  if (!text::TTextToolBox(*text).AnyMarked()) return Bad("textcurve: no text is marked");
  ws.ResetActivity(false);
  // The pick radius is 10 pixels in world units: at 4 pixels per unit it is 2.5; with a zero scale
  // it is 1.
  const double perUnit = std::fabs(ws.View().WorldToPixelX(1) - ws.View().WorldToPixelX(0));
  TCadObj* e = ws.Layout().FindNearest(nullptr, perUnit > 0 ? 10 / perUnit : 1, p);
  // A miss, or a character entity, shows an error but the command still succeeds.
  if (!e || e->IsCharacter()) {
    ws.Host().ShowError("No curve was picked there");
    return {};
  }
  const text::TCurvePath path = WalkCurve(ws.Layout(), *e, p);
  // Only a placement reporting a positive count is recorded.
  if (text::PutAlongCurve(*text, path) > 0) Changed(ws, "Text Along Curve");
  return {};
}

TStop VerbTextFrame(TVerbTarget& t, const TScriptArgs& a) {
  TWorkspace& ws = t.ws;
  text::TTextLayout* text = TextOf(ws);
  if (!text) return NoText(a);
  static const char* const kKinds[] = {"scale-height", "scale-width",  "center",      "stretch-height", "stretch-width",
                                       "stretch-both", "space-height", "space-width", "space-both"};
  int kind = 0;
  // A kind word counts only with exactly five words after the verb; kind is its place from 1, e.g.
  // stretch-both gives 6, and centre is another spelling of center (3).
  if (a.Count() == 5)
    for (int k = 0; k < 9; ++k)
      if (a[1] == kKinds[k] || (k == 2 && a[1] == "centre")) kind = k + 1;
  TPointD p, q;
  const bool points = a.Count() == 5 && a.Point(2, p) && a.Point(4, q) && std::isfinite(p.x + p.y + q.x + q.y);
  if (!kind || !points)
    return Bad("textframe wants a kind (scale-height, scale-width, center, stretch-height, stretch-width, "
               "stretch-both, space-height, space-width, space-both) and X1 Y1 X2 Y2");
  // A frame flat on either axis is refused: the corners' x and y must each differ by at least
  // Tol4.
  if (std::fabs(p.x - q.x) < Tol4 || std::fabs(p.y - q.y) < Tol4)
    return Bad("textframe: the corners lie on one height or one width");
  if (!text::TTextToolBox(*text).AnyMarked()) return Bad("textframe: no text is marked");
  ws.ResetActivity(false);
  FitMarkedTextInFrame(ws, kind, p, q);
  return {};
}

TStop VerbTextAlign(TVerbTarget& t, const TScriptArgs& a) {
  text::TTextLayout* text = TextOf(t.ws);
  if (!text) return NoText(a);
  const TAlignWord* found = nullptr;
  for (const TAlignWord& k : kAlign)
    if (a[1] == k.word) found = &k;
  if (!text::TTextToolBox(*text).AnyMarked()) return Bad("textalign: no text is marked");
  t.ws.ResetActivity(false);
  if (found->kind >= 10) text->AlignVertically(found->kind - 10);
  else text::Align(*text, static_cast<text::TAlignKind>(found->kind));
  Changed(t.ws, found->hint);
  return {};
}

void FontToMarkedText(TWorkspace& ws) {
  auto* text = dynamic_cast<text::TTextLayout*>(&ws.Layout().Text());
  if (!text) return;
  text::TTextToolBox box(*text);
  // With nothing marked, nothing is applied and no step is recorded.
  if (!box.AnyMarked()) return;
  ws.ResetActivity(false);
  // Only the font bit is applied; nullopt gives no follow answer.
  box.Apply(text::kParamFont, std::nullopt);
  Changed(ws, "Apply Text Parameters");
}

std::string MarkedFontSample(const text::TTextLayout& text) {
  std::string out;
  for (const auto& para : text.Paragraphs)
    for (const auto& line : para->Lines)
      for (const auto& c : line->Chars) {
        const text::TCharacter& ch = c->Character();
        // Codes from 256 up are skipped, since the sample holds one byte per character.
        if (!ch.Marked || ch.Code >= 256) continue;
        // Stops at 10 bytes, so the sample is at most 10 characters.
        if (out.size() == 10) return out;
        out += static_cast<char>(ch.Code);
      }
  return out;
}

void ApplyChosenFont(TWorkspace& ws, const fonts::TFontChoice& choice) {
  auto* text = dynamic_cast<text::TTextLayout*>(&ws.Layout().Text());
  if (!text) return;
  text::FontRec rec;
  if (choice.isVector) {
    // A vector font is recorded by name alone, like SetTextFont's vector lookup.
    rec = text::FontRec{1, choice.faceName, 0, 0, 1};
  } else {
    // The face's em size, as the catalogue reports it (negative there).
    const std::int32_t em = std::abs(choice.height);
    // An em outside 1..32767 falls back to 2048; e.g. a height of -1000 gives 1000.
    const auto height = static_cast<std::int16_t>(em > 0 && em <= 32767 ? em : 2048);
    // The weight in hundreds is clamped to 1..9: 400 gives 4, 0 gives 1, 1000 gives 9.
    rec = text::FontRec{0, choice.faceName, static_cast<std::uint8_t>(std::clamp(choice.logFont.lfWeight / 100, 1, 9)),
                        static_cast<std::uint8_t>(choice.logFont.lfItalic ? 1 : 0), height};
  }
  // The new default stays even when nothing is marked.
  text->Params.font = rec;
  FontToMarkedText(ws);
}

}  // namespace qm::app
