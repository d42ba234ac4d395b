#include "app/text_commands.h"

#include <cmath>
#include <ostream>

#include "app/json.h"
#include "app/workspace.h"
#include "fonts/ttf_font.h"
#include "model/layout.h"
#include "platform/codepage.h"
#include "text/font_dir_source.h"

namespace qm::app {

namespace {

bool Number(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end && *end == 0 && !s.empty() && std::isfinite(v);
}

// UTF-8 to code points; false on a broken sequence.
bool DecodeUtf8(const std::string& s, std::u32string& out) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + static_cast<std::size_t>(n) >= s.size()) return false;
    char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    out += cp;
    i += static_cast<std::size_t>(n) + 1;
  }
  return true;
}

std::string Utf8Of(char32_t cp) {
  std::string out;
  if (cp < 0x10000) platform::AppendUtf8(out, cp);
  return out;
}

// The layer's colour, 0 without a layer.
std::int16_t LayerColor(TWorkspace& ws, int layer) {
  const TCadGroup* g = layer >= 0 && layer < ws.Layout().LayerCount() ? ws.Layout().LayerAt(layer) : nullptr;
  return g ? g->ColorIndex() : 0;
}

}  // namespace

std::uint16_t TypedCode(char32_t ch, std::uint8_t charSet) { return fonts::UnicodeToCode(ch, charSet); }

std::uint8_t TextCharSet(const fonts::TFont* font) { return font ? fonts::FontCharSet(*font) : std::uint8_t{1}; }

std::string MarkedTextForClipboard(const text::TTextLayout& t) {
  std::string out;
  int count = 0;
  bool firstLine = true;
  for (const auto& para : t.Paragraphs)
    for (const auto& line : para->Lines) {
      if (!line->AnyMarked()) continue;
      if (!firstLine && count < 1023) {
        out += '\n';
        ++count;
      }
      firstLine = false;
      for (const auto& c : line->Chars) {
        const text::TCharacter& ch = c->Character();
        if (!ch.Marked || count >= 1023) continue;
        const std::uint16_t code = ch.Code;
        const std::uint32_t u = code >= 256 ? code : fonts::CodeToUnicode(code, TextCharSet(ch.FontRef));
        out += Utf8Of(u != 0 && !(u >= 0xD800 && u < 0xE000) ? static_cast<char32_t>(u) : U'\uFFFD');
        ++count;
      }
    }
  return out;
}

bool PasteIntoText(TWorkspace& ws, const std::string& utf8) {
  std::u32string chars;
  if (!DecodeUtf8(utf8, chars) || chars.empty()) return false;
  TDrawingDocument& doc = ws.Document();
  text::TTextLayout& t = doc.Text();
  fonts::TFont* font = doc.Fonts().Find(t.Params.font);
  const std::uint8_t charSet = TextCharSet(font);
  bool typed = false;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t ch = chars[i];
    std::uint16_t code = 0;
    if (ch == U'\r' || ch == U'\n') {
      if (ch == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
      code = text::kKeyEnter;
    } else if (ch >= 32) {
      code = TypedCode(ch, charSet);
    }
    if (code && t.Key(code)) typed = true;
  }
  if (!typed) return false;
  ws.Layout().UpdateExtents();
  ws.Actions().RecordAction("Paste");
  return true;
}

void TextDoubleClick(TWorkspace& ws, TPointD p) {
  TDrawingDocument& doc = ws.Document();
  text::TTextLayout& t = doc.Text();
  if (text::TCadChar* c = t.FindAt(p); c && c->HitTest(p)) {
    ws.SetActiveLayer(c->Layer());
    return;
  }
  doc.SetTextOpen(true);
  const int layer = std::max<int>(0, ws.Layout().ActiveLayer());
  t.StartLine(static_cast<std::int16_t>(layer), LayerColor(ws, layer), p.x, p.y);
}

TTextCommandResult RunTextCommand(TWorkspace& ws, const std::vector<std::string>& w, std::ostream& out,
                                  std::ostream& err) {
  TTextCommandResult r;
  const std::string& c = w[0];
  static const char* const kNames[] = {"textbox", "textparam", "font", "text", "type", "key", "text-state"};
  bool known = false;
  for (const char* n : kNames) known = known || c == n;
  if (!known) return r;
  r.handled = true;
  auto bad = [&](std::string message) {
    r.status = 2;
    r.message = std::move(message);
    return r;
  };
  TDrawingDocument& doc = ws.Document();
  text::TTextLayout& t = doc.Text();
  if (c == "textbox") {
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return bad("textbox wants on or off");
    const bool on = w[1] == "on";
    if (ws.TextBoxShown() != on) {
      ws.ShowTextBox(on);
      return r;
    }
    if (!on && doc.TextOpen()) {
      // Text opened by a click without the tool box: the editing ends,
      // empty lines go.
      t.Purge();
      t.CurrentParagraph = -1;
      doc.SetTextOpen(false);
    }
    return r;
  }
  if (c == "textparam") {
    if (w.size() != 3) return bad("textparam wants a field and a value");
    const std::string& f = w[1];
    if (f == "kern") {
      if (w[2] != "K" && w[2] != "W" && w[2] != "C") return bad("kern wants K, W or C");
      t.Params.kernMode = static_cast<std::uint8_t>(w[2][0]);
      return r;
    }
    double v = 0;
    if (!Number(w[2], v)) return bad("textparam " + f + " wants a number");
    if (f == "height") t.Params.height = v;
    else if (f == "aspect") t.Params.aspect = v;
    else if (f == "charspace") t.Params.charSpace = v;
    else if (f == "slant") t.Params.slant = v;
    else if (f == "rotation") t.Params.rotation = v;
    else if (f == "direction") t.Params.direction = v;
    else if (f == "wordspace") t.Params.wordSpace = v;
    else if (f == "linespace") t.Params.lineSpace = v;
    else return bad("unknown text parameter \"" + f + "\"");
    if ((f == "height" || f == "linespace") && !(v > 0)) return bad(f + " must be positive");
    return r;
  }
  if (c == "font") {
    if (w.size() < 2) return bad("font wants a name");
    text::FontRec rec{1, w[1], 0, 0, 1};
    for (std::size_t i = 2; i < w.size(); ++i) {
      double v = 0;
      if (w[i] == "italic") rec.Italic = 1;
      else if (w[i] == "weight" && i + 1 < w.size() && Number(w[i + 1], v) && v >= 0 && v <= 1000) rec.Weight = static_cast<std::uint8_t>(v / 100), ++i;
      else return bad("font wants a name, then weight N or italic");
    }
    // A vector font of the name first, then an installed face.
    const std::uint8_t weight = rec.Weight, italic = rec.Italic;
    rec.Weight = 0;
    rec.Italic = 0;
    fonts::TFont* font = doc.Fonts().Find(rec);
    if (font) {
      rec.Name = font->Name;
    } else {
      rec = text::FontRec{0, w[1], static_cast<std::uint8_t>(weight ? weight : 4), italic, 2048};
      font = doc.Fonts().Find(rec);
    }
    if (!font) return bad("no font \"" + w[1] + "\" in the catalogue");
    t.Params.font = rec;
    return r;
  }
  if (c == "text") {
    double x = 0, y = 0;
    if (w.size() != 3 || !Number(w[1], x) || !Number(w[2], y)) return bad("text wants X Y");
    TextDoubleClick(ws, {x, y});
    return r;
  }
  if (c == "type") {
    if (w.size() != 2) return bad("type wants one text in quotes");
    std::u32string chars;
    if (!DecodeUtf8(w[1], chars)) return bad("type wants UTF-8 text");
    if (!doc.TextOpen()) return r;  // keys reach the text only while the tool box is shown
    for (char32_t ch : chars) {
      const text::TBaseLine* line = t.CurrentLine();
      const text::TCharacter* cur =
          line && line->CurrentChar >= 0 ? &line->Chars[static_cast<std::size_t>(line->CurrentChar)]->Character() : nullptr;
      fonts::TFont* font = doc.Fonts().Find(t.Params.font);
      const std::uint8_t charSet = TextCharSet(font ? font : cur ? cur->FontRef : nullptr);
      const std::uint16_t code = ch == U'\n' ? 13 : TypedCode(ch, charSet);
      if (code == 0) {
        err << "the character U+" << std::hex << static_cast<std::uint32_t>(ch) << std::dec
            << " cannot be stored in a character and was left out\n";
        continue;
      }
      if (t.Key(code)) ws.Actions().TypedKey(code);
    }
    ws.Layout().UpdateExtents();
    return r;
  }
  if (c == "key") {
    if (w.size() < 2 || w.size() > 3) return bad("key wants a name and a count");
    double count = 1;
    if (w.size() == 3 && (!Number(w[2], count) || count < 1 || count > 100000 || count != std::floor(count)))
      return bad("key wants a whole count from 1");
    const std::string& k = w[1];
    static const char* const kKeys[] = {"backspace", "delete", "enter", "left", "right", "up",
                                        "down",      "home",   "end",   "pageup", "pagedown"};
    bool ok = false;
    for (const char* n : kKeys) ok = ok || k == n;
    if (!ok) return bad("unknown key \"" + k + "\"");
    if (!doc.TextOpen()) return r;
    for (int i = 0; i < static_cast<int>(count); ++i) {
      if (k == "backspace") {
        if (t.Key(text::kKeyBackspace)) ws.Actions().TypedKey(8);
      } else if (k == "delete") {
        if (t.Key(text::kKeyDelete)) ws.Actions().TypedKey(text::kKeyDelete);
      } else if (k == "enter") {
        if (t.Key(text::kKeyEnter)) ws.Actions().TypedKey(13);
      } else if (k == "left") {
        t.MoveCursor(-1);
      } else if (k == "right") {
        t.MoveCursor(1);
      } else if (k == "up") {
        t.LineUpDown(-1);
      } else if (k == "down") {
        t.LineUpDown(1);
      } else if (k == "home") {
        t.CursorHome();
      } else if (k == "end") {
        t.CursorEnd();
      } else {
        t.NextParagraph(k == "pageup" ? -1 : 1);
        if (text::TParagraph* p = t.Current()) {
          ws.SetActiveLayer(p->Layer);
          if (!p->Lines.empty()) p->CurrentLine = 0;
        }
      }
    }
    ws.Layout().UpdateExtents();
    return r;
  }
  // text-state
  if (w.size() != 1) return bad("text-state takes no arguments");
  TJsonWriter j(out);
  j.BeginObject();
  const text::TParagraph* p = t.Current();
  const text::TBaseLine* line = t.CurrentLine();
  if (p && line) {
    j.Key("paragraph").Integer(t.CurrentParagraph).Key("line").Integer(p->CurrentLine);
    j.Key("char").Integer(line->CurrentChar);
  } else {
    j.Key("paragraph").Null().Key("line").Null().Key("char").Null();
  }
  j.Key("marked").BeginArray();
  for (std::size_t pi = 0; pi < t.Paragraphs.size(); ++pi)
    for (std::size_t li = 0; li < t.Paragraphs[pi]->Lines.size(); ++li) {
      const auto& chars = t.Paragraphs[pi]->Lines[li]->Chars;
      for (std::size_t ci = 0; ci < chars.size(); ++ci)
        if (chars[ci]->Character().Marked)
          j.BeginArray().Integer(pi).Integer(li).Integer(ci).End();
    }
  j.End().End();
  out << "\n";
  return r;
}

}  // namespace qm::app
