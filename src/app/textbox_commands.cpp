#include "app/textbox_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "app/frame_align_command.h"
#include "app/json.h"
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

bool Number(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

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
constexpr TAlignWord kAlign[] = {
    {"left", -1, "Align to Left"},         {"right", 1, "Align to Right"},
    {"center", 0, "Align to Center"},      {"centre", 0, "Align to Center"},
    {"box", 2, "Align to Box"},            {"top", 10, "Align to Character Top"},
    {"middle", 11, "Align to Character Middle"}, {"bottom", 12, "Align to Character Bottom"},
};

// One piece of the curve in the direction it is walked.
bool AddPiece(text::TCurvePath& path, const TCadObj& e, bool forward) {
  const TPointD a = forward ? e.P1() : e.P2(), b = forward ? e.P2() : e.P1();
  if (const auto* arc = dynamic_cast<const TCadArc*>(&e)) {
    TArcRec rec;
    if (arc->GetArcData(rec) && std::fabs(arc->Bulge()) > 1e-4) {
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

bool Meets(TPointD p, TPointD q) { return std::fabs(p.x - q.x) <= 1e-4 && std::fabs(p.y - q.y) <= 1e-4; }

// The curve from the picked entity: from its end nearer the pick (P1 at
// the exact middle) through the entities whose ends meet, on the shown
// layers; a circle is one closed turn from its point nearest the pick.
text::TCurvePath WalkCurve(TCadLayout& layout, TCadObj& picked, TPointD pick) {
  text::TCurvePath path;
  if (const auto* c = dynamic_cast<const TCadCirc*>(&picked)) {
    path.AddArc(c->Center(), c->Radius(), Angle(c->Center(), pick), TwoPi);
    return path;
  }
  const double d1 = std::hypot(pick.x - picked.P1().x, pick.y - picked.P1().y);
  const double d2 = std::hypot(pick.x - picked.P2().x, pick.y - picked.P2().y);
  bool forward = d1 <= d2;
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
    for (TCadObj*& m : pool) {
      if (!m) continue;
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

// textparam FIELD VALUE, textparam kern K|W|C, textparam show.
void TextParam(text::TTextToolBox& box, const std::vector<std::string>& w, std::ostream& out, TTextBoxCommandResult& r) {
  if (w.size() == 2 && w[1] == "show") {
    out << box.Json() << "\n";
    return;
  }
  if (w.size() != 3) {
    r.bad = "textparam wants a field and a value, or show";
    return;
  }
  if (w[1] == "kern") {
    if (w[2].size() != 1 || !box.SetKernMode(w[2][0])) r.bad = "kern wants K, W or C";
    return;
  }
  const text::TFieldInfo* f = text::FindToolField(w[1]);
  if (!f) {
    r.bad = "unknown text parameter \"" + w[1] + "\"";
    return;
  }
  double v = 0;
  if (!Number(w[2], v)) v = NAN;
  r.bad = box.SetField(*f, v);
  if (!r.bad.empty()) r.bad = "textparam " + r.bad;
}

// textapply all|FIELD… [follow yes|no].
void TextApply(TWorkspace& ws, text::TTextToolBox& box, const std::vector<std::string>& w, TTextBoxCommandResult& r) {
  int flags = 0;
  std::optional<bool> follow;
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (w[i] == "all") {
      flags |= text::kParamAllButFont;
    } else if (w[i] == "follow" && i + 1 < w.size() && (w[i + 1] == "yes" || w[i + 1] == "no")) {
      follow = w[++i] == "yes";
    } else if (w[i] == "kern") {
      flags |= text::kParamKernMode;
    } else if (const text::TFieldInfo* f = text::FindToolField(w[i])) {
      flags |= f->bit;
    } else {
      r.bad = "textapply wants all or fields, then follow yes|no (\"" + w[i] + "\")";
      return;
    }
  }
  if (flags == 0) {
    r.bad = "textapply wants all or a field";
    return;
  }
  if (!box.AnyMarked()) {
    r.bad = "textapply: no text is marked";
    return;
  }
  ws.ResetActivity(false);
  if (box.Apply(flags, follow) == text::TTextToolBox::TApply::NeedsAnswer) {
    r.bad = "textapply: should the rotation follow the direction? answer with follow yes or follow no";
    return;
  }
  Changed(ws, "Apply Text Parameters");
}

// textellipse KEY VALUE… [ok|cancel|point-at X Y].
void TextEllipse(TWorkspace& ws, text::TTextLayout* text, text::TTextToolBox& box, const std::vector<std::string>& w,
                 TTextBoxCommandResult& r) {
  static const char* const kAnchors[] = {"free",        "lower-left", "bottom", "lower-right", "right",
                                         "upper-right", "top",        "upper-left", "left",    "center"};
  text::TEllipseSettings e = ws.EllipseSettings();
  std::string end = "ok";
  TPointD at{e.x, e.y};
  const auto num = [&](std::size_t i, double lo, double hi, double& v) -> bool {
    double x = 0;
    if (i >= w.size() || !Number(w[i], x) || !std::isfinite(x) || x < lo || x > hi) {
      r.bad = "textellipse " + w[i - 1] + " lies between " + JsonNumber(lo) + " and " + JsonNumber(hi);
      return false;
    }
    v = x;
    return true;
  };
  for (std::size_t i = 1; i < w.size(); ++i) {
    const std::string& k = w[i];
    if (k == "ok" || k == "cancel") {
      end = k;
      if (i + 1 != w.size()) r.bad = "textellipse: " + k + " comes last";
    } else if (k == "point-at") {
      end = k;
      if (i + 3 != w.size() || !Number(w[i + 1], at.x) || !Number(w[i + 2], at.y) ||
          !std::isfinite(at.x + at.y))
        r.bad = "textellipse point-at wants X Y, last";
      i += 2;
    } else if (k == "anchor" && i + 1 < w.size()) {
      int found = -1;
      for (int a = 0; a < 10; ++a)
        if (w[i + 1] == kAnchors[a] || (a == 9 && w[i + 1] == "centre")) found = a;
      if (found < 0) r.bad = "textellipse anchor wants lower-left, bottom, lower-right, right, upper-right, top, "
                             "upper-left, left, center or free";
      e.anchor = found;
      ++i;
    } else if (k == "x" || k == "y") {
      if (!num(++i, -1e6, 1e6, k == "x" ? e.x : e.y)) return;
    } else if (k == "width" || k == "height") {
      if (!num(++i, 0.001, 999, k == "width" ? e.width : e.height)) return;
    } else if (k == "angle") {
      if (!num(++i, -360, 360, e.angleDeg)) return;
    } else if (k == "length") {
      if (!num(++i, 0.001, 9999, e.length)) return;
      e.forceLength = true;
      e.forceAngle = false;
    } else if (k == "included") {
      if (!num(++i, 0.001, 9999, e.includedDeg)) return;
      e.forceAngle = true;
      e.forceLength = false;
    } else if (k == "force" && i + 1 < w.size() && w[i + 1] == "none") {
      e.forceLength = e.forceAngle = false;
      ++i;
    } else if (k == "side" && i + 1 < w.size() && (w[i + 1] == "in" || w[i + 1] == "out")) {
      e.inward = w[++i] == "in";
    } else if (k == "stretch" && i + 1 < w.size() && (w[i + 1] == "on" || w[i + 1] == "off")) {
      e.stretch = w[++i] == "on";
    } else {
      r.bad = "textellipse: unknown key \"" + k + "\"";
    }
    if (!r.bad.empty()) return;
  }
  if (end == "cancel") return;
  if (!box.AnyMarked()) {
    r.bad = "textellipse: no text is marked";
    return;
  }
  ws.EllipseSettings() = e;
  if (end == "ok") at = {e.x, e.y};
  ws.ResetActivity(false);
  // The free anchor sits in the text as the marking frame's anchor sits
  // in the frame; without a frame the text's centre serves.
  const text::TEllipseReport rep = text::PutOnEllipse(*text, e, at, ws.Frame().ReferencePoint());
  if (rep.leftStraight > 0)
    ws.Host().ShowError(std::to_string(rep.leftStraight) +
                        (rep.leftStraight == 1 ? " line stays" : " lines stay") +
                        " straight: its ellipse would shrink to nothing");
  Changed(ws, "Set Text on Ellipse");
}

// textstraight; textcurve X Y (the curve picked there).
void TextStraightOrCurve(TWorkspace& ws, text::TTextLayout* text, text::TTextToolBox& box,
                         const std::vector<std::string>& w, TTextBoxCommandResult& r) {
  const std::string& c = w[0];
  TPointD p;
  if (c == "textstraight" ? w.size() != 1
                          : w.size() != 3 || !Number(w[1], p.x) || !Number(w[2], p.y) || !std::isfinite(p.x + p.y)) {
    r.bad = c == "textstraight" ? "textstraight takes no arguments" : "textcurve wants X Y";
    return;
  }
  if (!box.AnyMarked()) {
    r.bad = c + ": no text is marked";
    return;
  }
  ws.ResetActivity(false);
  if (c == "textstraight") {
    text::SetStraight(*text);
    box.Apply(text::kParamDirection | text::kParamRotation | text::kParamCharSpace, false);
    Changed(ws, "Set Text on Straight Line");
    return;
  }
  const double perUnit = std::fabs(ws.View().WorldToPixelX(1) - ws.View().WorldToPixelX(0));
  TCadObj* e = ws.Layout().FindNearest(nullptr, perUnit > 0 ? 10 / perUnit : 1, p);
  if (!e || e->IsCharacter()) {
    ws.Host().ShowError("No curve was picked there");
    return;
  }
  const text::TCurvePath path = WalkCurve(ws.Layout(), *e, p);
  if (text::PutAlongCurve(*text, path) > 0) Changed(ws, "Text Along Curve");
}

// textframe KIND X1 Y1 X2 Y2.
void TextFrame(TWorkspace& ws, text::TTextToolBox& box, const std::vector<std::string>& w, TTextBoxCommandResult& r) {
  static const char* const kKinds[] = {"scale-height",  "scale-width",  "center",       "stretch-height", "stretch-width",
                                       "stretch-both",  "space-height", "space-width",  "space-both"};
  int kind = 0;
  if (w.size() == 6)
    for (int k = 0; k < 9; ++k)
      if (w[1] == kKinds[k] || (k == 2 && w[1] == "centre")) kind = k + 1;
  TPointD a, b;
  const bool points = w.size() == 6 && Number(w[2], a.x) && Number(w[3], a.y) && Number(w[4], b.x) &&
                      Number(w[5], b.y) && std::isfinite(a.x + a.y + b.x + b.y);
  if (!kind || !points) {
    r.bad = "textframe wants a kind (scale-height, scale-width, center, stretch-height, stretch-width, "
            "stretch-both, space-height, space-width, space-both) and X1 Y1 X2 Y2";
    return;
  }
  if (std::fabs(a.x - b.x) < Tol4 || std::fabs(a.y - b.y) < Tol4) {
    r.bad = "textframe: the corners lie on one height or one width";
    return;
  }
  if (!box.AnyMarked()) {
    r.bad = "textframe: no text is marked";
    return;
  }
  ws.ResetActivity(false);
  FitMarkedTextInFrame(ws, kind, a, b);
}

// textalign left|right|center|box|top|middle|bottom.
void TextAlign(TWorkspace& ws, text::TTextLayout* text, text::TTextToolBox& box, const std::vector<std::string>& w,
               TTextBoxCommandResult& r) {
  const TAlignWord* a = nullptr;
  if (w.size() == 2)
    for (const TAlignWord& k : kAlign)
      if (w[1] == k.word) a = &k;
  if (!a) {
    r.bad = "textalign wants left, right, center, box, top, middle or bottom";
    return;
  }
  if (!box.AnyMarked()) {
    r.bad = "textalign: no text is marked";
    return;
  }
  ws.ResetActivity(false);
  if (a->kind >= 10) text->AlignVertically(a->kind - 10);
  else text::Align(*text, static_cast<text::TAlignKind>(a->kind));
  Changed(ws, a->hint);
}

}  // namespace

TTextBoxCommandResult RunTextBoxCommand(TWorkspace& ws, const std::vector<std::string>& w, std::ostream& out) {
  TTextBoxCommandResult r;
  const std::string& c = w[0];
  if (c != "textparam" && c != "textapply" && c != "textfetch" && c != "textalign" && c != "textframe" &&
      c != "textellipse" && c != "textcurve" && c != "textstraight")
    return r;
  auto* text = dynamic_cast<text::TTextLayout*>(&ws.Layout().Text());
  if (!text) return r;
  r.handled = true;
  text::TTextToolBox box(*text);
  if (c == "textparam") {
    TextParam(box, w, out, r);
    return r;
  }
  if (c == "textfetch") {
    if (w.size() != 1) r.bad = "textfetch takes no arguments";
    else if (!box.Fetch()) r.bad = "textfetch: there is no current character";
    return r;
  }
  if (c == "textapply") {
    TextApply(ws, box, w, r);
    return r;
  }
  if (c == "textellipse") {
    TextEllipse(ws, text, box, w, r);
    return r;
  }
  if (c == "textstraight" || c == "textcurve") {
    TextStraightOrCurve(ws, text, box, w, r);
    return r;
  }
  if (c == "textframe") {
    TextFrame(ws, box, w, r);
    return r;
  }
  TextAlign(ws, text, box, w, r);
  return r;
}

void FontToMarkedText(TWorkspace& ws) {
  auto* text = dynamic_cast<text::TTextLayout*>(&ws.Layout().Text());
  if (!text) return;
  text::TTextToolBox box(*text);
  if (!box.AnyMarked()) return;
  ws.ResetActivity(false);
  box.Apply(text::kParamFont, std::nullopt);
  Changed(ws, "Apply Text Parameters");
}

std::string MarkedFontSample(const text::TTextLayout& text) {
  std::string out;
  for (const auto& para : text.Paragraphs)
    for (const auto& line : para->Lines)
      for (const auto& c : line->Chars) {
        const text::TCharacter& ch = c->Character();
        if (!ch.Marked || ch.Code >= 256) continue;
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
    rec = text::FontRec{1, choice.faceName, 0, 0, 1};
  } else {
    // The face's em size, as the catalogue reports it (negative there).
    const std::int32_t em = std::abs(choice.height);
    const auto height = static_cast<std::int16_t>(em > 0 && em <= 32767 ? em : 2048);
    rec = text::FontRec{0, choice.faceName, static_cast<std::uint8_t>(std::clamp(choice.logFont.lfWeight / 100, 1, 9)),
                        static_cast<std::uint8_t>(choice.logFont.lfItalic ? 1 : 0), height};
  }
  text->Params.font = rec;
  FontToMarkedText(ws);
}

}  // namespace qm::app
