/*
 * Turns the text script words and clipboard exchanges into calls on the document's text layout.
 * RunTextCommand accepts a word only when it is both in its own list and in the verb table. It
 * runs the word through RunVerb, except `font`, which only sets the default font through
 * SetTextFont. Typed and pasted text is decoded from UTF-8, mapped by TypedCode to codes in a
 * font's character set, and fed key by key to TTextLayout::Key. `type` and `key` do nothing while
 * the document's text is not open; TextDoubleClick opens it.
 */
#include "app/text_commands.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "app/json.h"
#include "app/script_verbs.h"
#include "app/textbox_commands.h"
#include "app/workspace.h"
#include "fonts/ttf_font.h"
#include "model/layout.h"
#include "platform/codepage.h"
#include "text/font_dir_source.h"

namespace qm::app {

namespace {

// UTF-8 to code points; false on a broken sequence.
bool DecodeUtf8(const std::string& s, std::u32string& out) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // n is the count of continuation bytes the lead byte announces: 110xxxxx gives 1, 1110xxxx
    // gives 2, 11110xxx gives 3; a stray continuation byte or a byte from 0xF8 up gives -1.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence running past the end fails; e.g. a lone 0xE2 as the last byte has n = 2 and i + 2
    // >= size.
    if (n < 0 || i + static_cast<std::size_t>(n) >= s.size()) return false;
    // The lead byte keeps only its payload bits: 7, 5, 4 or 3 of them.
    char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      // Each continuation byte must be 10xxxxxx and adds six bits; e.g. C3 A9 gives (0x03 << 6) |
      // 0x29 = 0xE9.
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
  // Only code points below 0x10000 are encoded; a higher one yields an empty string and so
  // vanishes from the output.
  if (cp < 0x10000) platform::AppendUtf8(out, cp);
  return out;
}

// The layer's colour, 0 without a layer.
std::int16_t LayerColor(TWorkspace& ws, int layer) {
  // An index out of range, including a negative one, finds no group and gives colour 0.
  const TCadGroup* g = layer >= 0 && layer < ws.Layout().LayerCount() ? ws.Layout().LayerAt(layer) : nullptr;
  return g ? g->ColorIndex() : 0;
}

}  // namespace

std::uint16_t TypedCode(char32_t ch, std::uint8_t charSet) { return fonts::UnicodeToCode(ch, charSet); }

std::uint8_t TextCharSet(const fonts::TFont* font) { return font ? fonts::FontCharSet(*font) : std::uint8_t{1}; }

std::string MarkedTextForClipboard(const text::TTextLayout& t) {
  std::string out;
  // count covers both characters and the newlines between lines, so the 1023 cap bounds the whole
  // output in code points; once it is reached the loops only skip.
  int count = 0;
  bool firstLine = true;
  for (const auto& para : t.Paragraphs)
    for (const auto& line : para->Lines) {
      // Lines with nothing marked add nothing, not even a separator, so the text never starts with
      // a newline.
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
        // Codes from 256 up are already code points; lower codes are bytes of each character's own
        // font code page, so the same byte can map differently in two fonts.
        const std::uint32_t u = code >= 256 ? code : fonts::CodeToUnicode(code, TextCharSet(ch.FontRef));
        // Zero (unmappable) and surrogate values become U+FFFD.
        out += Utf8Of(u != 0 && !(u >= 0xD800 && u < 0xE000) ? static_cast<char32_t>(u) : U'\uFFFD');
        ++count;
      }
    }
  return out;
}

bool PasteIntoText(TWorkspace& ws, const std::string& utf8) {
  std::u32string chars;
  // Broken UTF-8 or empty text refuses the paste before anything is typed.
  if (!DecodeUtf8(utf8, chars) || chars.empty()) return false;
  TDrawingDocument& doc = ws.Document();
  text::TTextLayout& t = doc.Text();
  fonts::TFont* font = doc.Fonts().Find(t.Params.font);
  // The character set comes once from the default font; VerbType instead falls back to the cursor
  // character's font when the default font is missing.
  const std::uint8_t charSet = TextCharSet(font);
  bool typed = false;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t ch = chars[i];
    std::uint16_t code = 0;
    if (ch == U'\r' || ch == U'\n') {
      // A \r followed by \n is consumed as one Enter; e.g. "a\r\nb" types a, Enter, b.
      if (ch == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
      code = text::kKeyEnter;
    } else if (ch >= 32) {
      code = TypedCode(ch, charSet);
    }
    // typed becomes true only when the layout accepted at least one key.
    if (code && t.Key(code)) typed = true;
  }
  if (!typed) return false;
  // Extents and the single undo step follow only a paste that typed something.
  ws.Layout().UpdateExtents();
  ws.Actions().RecordAction("Paste");
  return true;
}

void TextDoubleClick(TWorkspace& ws, TPointD p) {
  TDrawingDocument& doc = ws.Document();
  text::TTextLayout& t = doc.Text();
  // A double click on a character only makes its layer active; the open state of the text is not
  // touched.
  if (text::TCadChar* c = t.FindAt(p); c && c->HitTest(p)) {
    ws.SetActiveLayer(c->Layer());
    return;
  }
  doc.SetTextOpen(true);
  // With no active layer (negative) the line starts on layer 0.
  const int layer = std::max<int>(0, ws.Layout().ActiveLayer());
  t.StartLine(static_cast<std::int16_t>(layer), LayerColor(ws, layer), p.x, p.y);
}

namespace {

// The font by its name, then `weight N` and `italic`: a vector font of the
// name first, then an installed face.
TStop SetTextFont(TWorkspace& ws, const TScriptArgs& a) {
  TDrawingDocument& doc = ws.Document();
  text::TTextLayout& t = doc.Text();
  if (a.Count() < 1) return Bad("font wants a name");
  // The vector lookup comes first: a record with 1 in its first field and the name; style words
  // are parsed into it but cleared before the lookup.
  text::FontRec rec{1, a[1], 0, 0, 1};
  for (std::size_t i = 2; i <= a.Count(); ++i) {
    double v = 0;
    if (a[i] == "italic") rec.Italic = 1;
    else if (a[i] == "weight" && a.NumberIn(i + 1, 0, 1000, v)) rec.Weight = static_cast<std::uint8_t>(v / 100), ++i;
    else return Bad("font wants a name, then weight N or italic");
  }
  // The parsed style is kept aside because the vector lookup matches the name alone.
  const std::uint8_t weight = rec.Weight, italic = rec.Italic;
  rec.Weight = 0;
  rec.Italic = 0;
  fonts::TFont* font = doc.Fonts().Find(rec);
  if (font) {
    // On a vector match the record takes the catalogue's spelling of the name.
    rec.Name = font->Name;
  } else {
    // Else an installed face is looked up with the parsed style; weight 0 (not given, or under
    // 100) becomes 4.
    rec = text::FontRec{0, a[1], static_cast<std::uint8_t>(weight ? weight : 4), italic, 2048};
    font = doc.Fonts().Find(rec);
  }
  if (!font) return Bad("no font \"" + a[1] + "\" in the catalogue");
  // Only a found font changes the default; on failure Params.font stays as it was.
  t.Params.font = rec;
  return {};
}

}  // namespace

TTextCommandResult RunTextCommand(TWorkspace& ws, const std::vector<std::string>& w, std::ostream& out,
                                  std::ostream& err) {
  TTextCommandResult r;
  static constexpr std::string_view kNames[] = {"textbox", "textparam", "font", "text", "type", "key", "text-state"};
  const TVerb* verb = FindVerb(w[0]);
  // Any other word returns a result with handled false and nothing run.
  if (!verb || std::find(std::begin(kNames), std::end(kNames), w[0]) == std::end(kNames)) return r;
  r.handled = true;
  TVerbTarget target{ws, out, err};
  // The window sets its default font without applying it to marked text.
  const TScriptArgs args(w);
  const TStop stop = w[0] == "font" ? SetTextFont(ws, args) : RunVerb(*verb, target, args);
  r.status = stop.status;
  r.message = stop.message;
  return r;
}

TStop VerbTextBox(TVerbTarget& target, const TScriptArgs& a) {
  TWorkspace& ws = target.ws;
  TDrawingDocument& doc = ws.Document();
  const bool on = a[1] == "on";
  // Changing the shown state is all a call does; the cleanup below runs only when the box already
  // is in the asked state.
  if (ws.TextBoxShown() != on) {
    ws.ShowTextBox(on);
    return {};
  }
  if (!on && doc.TextOpen()) {
    // Text opened by a click without the tool box: the editing ends,
    // empty lines go.
    text::TTextLayout& t = doc.Text();
    t.Purge();
    // -1 leaves no paragraph current.
    t.CurrentParagraph = -1;
    doc.SetTextOpen(false);
  }
  return {};
}

// The font chooser's OK: with text marked the font is applied to it at once.
TStop VerbFont(TVerbTarget& target, const TScriptArgs& a) {
  TStop stop = SetTextFont(target.ws, a);
  if (stop.status == kScriptOk) FontToMarkedText(target.ws);
  return stop;
}

TStop VerbText(TVerbTarget& target, const TScriptArgs& a) {
  TPointD p;
  a.Point(1, p);
  TextDoubleClick(target.ws, p);
  return {};
}

TStop VerbType(TVerbTarget& target, const TScriptArgs& a) {
  TWorkspace& ws = target.ws;
  TDrawingDocument& doc = ws.Document();
  text::TTextLayout& t = doc.Text();
  std::u32string chars;
  // UTF-8 is checked before the open state, so bad text is an error even while typing is ignored.
  if (!DecodeUtf8(a[1], chars)) return Bad("type wants UTF-8 text");
  if (!doc.TextOpen()) return {};  // keys reach the text only while the tool box is shown
  for (char32_t ch : chars) {
    const text::TBaseLine* line = t.CurrentLine();
    const text::TCharacter* cur =
        line && line->CurrentChar >= 0 ? &line->Chars[static_cast<std::size_t>(line->CurrentChar)]->Character() : nullptr;
    fonts::TFont* font = doc.Fonts().Find(t.Params.font);
    const std::uint8_t charSet = TextCharSet(font ? font : cur ? cur->FontRef : nullptr);
    // A newline becomes 13, the code PressKey also reports for Enter.
    const std::uint16_t code = ch == U'\n' ? 13 : TypedCode(ch, charSet);
    // An unstorable character is reported on err and skipped; the rest of the text is still typed.
    if (code == 0) {
      target.err << "the character U+" << std::hex << static_cast<std::uint32_t>(ch) << std::dec
                 << " cannot be stored in a character and was left out\n";
      continue;
    }
    // Each accepted key is reported to the actions by itself, unlike a paste's single step.
    if (t.Key(code)) ws.Actions().TypedKey(code);
  }
  ws.Layout().UpdateExtents();
  return {};
}

namespace {

// One press of an editing key.
void PressKey(TWorkspace& ws, text::TTextLayout& t, const std::string& k) {
  if (k == "backspace") {
    // Backspace, delete and enter are reported only when the layout accepted them; cursor moves
    // are never reported.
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
    // Only pageup and pagedown reach here, as VerbKey checked the name; the new current
    // paragraph's layer becomes active and its first line current.
    t.NextParagraph(k == "pageup" ? -1 : 1);
    if (text::TParagraph* p = t.Current()) {
      ws.SetActiveLayer(p->Layer);
      if (!p->Lines.empty()) p->CurrentLine = 0;
    }
  }
}

}  // namespace

TStop VerbKey(TVerbTarget& target, const TScriptArgs& a) {
  TWorkspace& ws = target.ws;
  TDrawingDocument& doc = ws.Document();
  int count = 1;
  // An optional count in 1..100000 repeats the key; e.g. `key left 5` moves five times.
  if (a.Count() == 2) a.Whole(2, 1, 100000, count);
  const std::string& k = a[1];
  // The key name is checked even while the text is closed.
  if (a.OneOf(1, "backspace|delete|enter|left|right|up|down|home|end|pageup|pagedown") < 0)
    return Bad("unknown key \"" + k + "\"");
  if (!doc.TextOpen()) return {};
  for (int i = 0; i < count; ++i) PressKey(ws, doc.Text(), k);
  ws.Layout().UpdateExtents();
  return {};
}

TStop VerbTextState(TVerbTarget& target, const TScriptArgs&) {
  const text::TTextLayout& t = target.ws.Document().Text();
  std::ostream& out = target.out;
  TJsonWriter j(out);
  j.BeginObject();
  const text::TParagraph* p = t.Current();
  const text::TBaseLine* line = t.CurrentLine();
  // Positions are printed only when both a paragraph and a line are current; otherwise all three
  // are null.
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
        if (chars[ci]->Character().Marked) j.BeginArray().Integer(pi).Integer(li).Integer(ci).End();
    }
  // Closes the marked array, then the object.
  j.End().End();
  out << "\n";
  return {};
}

}  // namespace qm::app
