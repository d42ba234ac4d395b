/*
 * Builds a drawing's text for the verbs and prints it. VerbFontSource chooses the font
 * directories. LoadVerbText creates the font source and a text layout that points to it, loads the
 * drawing's text records and warns about anything left out or substituted. LineString turns a line
 * into UTF-8. WriteTextLines prints one line of plain text per text line, and WriteTextJson writes
 * the fonts and full paragraph structure as JSON. The two stack helpers print stack field records
 * as JSON or as lines.
 */
#include "app/cli/text_summary.h"

#include <set>

#include "app/cli/options.h"
#include "app/json.h"
#include "app/stack_commands.h"
#include "fonts/ttf_font.h"
#include "fonts/vek_file.h"
#include "platform/codepage.h"
#include "text/tools/ellipse.h"

namespace qm::cli {

namespace {

std::string Num(double v) { return app::JsonNumber(v); }

// A code as the character it means: below 256 a byte of the font's code
// page, from 256 on the code itself; U+FFFD for what means nothing.
void AppendCode(std::string& out, std::uint16_t code, std::uint8_t charSet) {
  // Codes from 256 on are taken as Unicode code points. The surrogate range D800 to DFFF cannot be
  // encoded alone, so it becomes U+FFFD.
  if (code >= 256) {
    if (code >= 0xD800 && code < 0xE000) platform::AppendUtf8(out, 0xFFFD);
    else platform::AppendUtf8(out, code);
    return;
  }
  // Codes below 32, and codes the code page maps to 0 or above U+FFFF, all become U+FFFD.
  const std::uint32_t u = code < 32 ? 0 : fonts::CodeToUnicode(code, charSet);
  platform::AppendUtf8(out, u != 0 && u <= 0xFFFF ? u : 0xFFFD);
}

// Any kind other than 1 is named "truetype".
const char* KindName(std::uint8_t kind) { return kind == 1 ? "vector" : "truetype"; }

// The font's members, in an object the caller opened.
void FontMembers(app::TJsonWriter& j, const text::FontRec& r) {
  j.Key("kind").String(KindName(r.Kind)).Key("name").String(r.Name).Key("weight").Integer(r.Weight);
  j.Key("italic").Bool(r.Italic).Key("height").Integer(r.Height);
}

void Point(app::TJsonWriter& j, const TPointD& p) { j.BeginArray().Number(p.x).Number(p.y).End(); }

}  // namespace

std::unique_ptr<text::TDirFontSource> VerbFontSource(const Options& opts, const app::TConfig& config) {
  std::vector<std::string> dirs;
  // --fonts-dir replaces the configured fonts directory; in both cases the shipped fonts directory
  // is listed after it.
  if (opts.Has("fonts-dir")) dirs.push_back(opts.Value("fonts-dir"));
  else dirs.push_back(config.FontsDir);
  dirs.push_back(fonts::ShippedFontsDir());
  return std::make_unique<text::TDirFontSource>(std::move(dirs));
}

TVerbText LoadVerbText(const std::string& verb, const std::string& path, const Options& opts,
                       const app::TConfig& config, const ModelSettings& model, const TLoadedDrawing& d,
                       std::ostream& err) {
  TVerbText t;
  t.fonts = VerbFontSource(opts, config);
  // The layout gets a raw pointer to the font source held in the same TVerbText.
  t.text = std::make_unique<text::TTextLayout>(t.fonts.get());
  t.text->SetSettings(&model);
  t.report = t.text->LoadRecords(d.text, static_cast<int>(d.layers.size()));
  // One warning per missing font, with the number of characters that use it.
  for (const auto& [name, count] : t.report.missingFonts)
    err << "quillmar-cli " << verb << ": " << path << ": font \"" << name << "\" not found: " << count
        << " characters shown with their stored outlines\n";
  // Each count is warned about only when it is nonzero. None of them stops the load, and the text
  // is returned anyway.
  if (d.droppedCharacters > 0)
    err << "quillmar-cli " << verb << ": " << path << ": " << d.droppedCharacters
        << " characters with impossible numbers were left out\n";
  if (d.staleOutlines > 0)
    err << "quillmar-cli " << verb << ": " << path << ": " << d.staleOutlines
        << " layer members duplicating a character's outline were left out\n";
  if (d.badOutlineIndexes > 0)
    err << "quillmar-cli " << verb << ": " << path << ": " << d.badOutlineIndexes
        << " character outline references outside their layer were skipped\n";
  if (d.addedTextLayer)
    err << "quillmar-cli " << verb << ": " << path << ": the text had no layer; \"Layer 1\" was added\n";
  return t;
}

std::string LineString(const text::TBaseLine& line) {
  std::string s;
  for (const auto& c : line.Chars) {
    const text::TCharacter& ch = c->Character();
    // A character without a FontRef is decoded with char set 1.
    AppendCode(s, ch.Code, ch.FontRef ? fonts::FontCharSet(*ch.FontRef) : std::uint8_t{1});
  }
  return s;
}

void WriteTextLines(std::ostream& out, const TVerbText& t) {
  int index = 0;
  for (const auto& p : t.text->Paragraphs)
    for (const auto& l : p->Lines) {
      // The set only filters duplicates; the names are listed in the order they first appear in
      // the line.
      std::set<std::string> names;
      std::string fonts;
      for (const auto& c : l->Chars)
        if (names.insert(c->Character().Rec.Name).second) fonts += (fonts.empty() ? "" : ", ") + c->Character().Rec.Name;
      // The line index runs on across paragraphs, so the lines are numbered through the whole
      // text.
      out << "  line " << index++ << " at (" << Num(l->Origin.x) << ", " << Num(l->Origin.y) << ") angle "
          << Num(l->Angle) << ": " << app::JsonString(LineString(*l)) << " [" << fonts << "]\n";
    }
}

void WriteTextJson(app::TJsonWriter& j, const TLoadedDrawing& d, const TVerbText& t) {
  // The fonts the characters name, in the order of the usage table first.
  std::vector<text::FontRec> fonts;
  // A linear search over the fonts already noted, so each FontRec is kept once, in the order it is
  // first met.
  auto note = [&](const text::FontRec& r) {
    for (const auto& f : fonts)
      if (f == r) return;
    fonts.push_back(r);
  };
  for (const auto& p : t.text->Paragraphs)
    for (const auto& l : p->Lines)
      for (const auto& c : l->Chars) note(c->Character().Rec);
  j.Key("fonts").BeginArray();
  for (const text::FontRec& f : fonts) {
    j.BeginObject();
    FontMembers(j, f);
    // "found" tells whether the font source can supply the font.
    j.Key("found").Bool(t.fonts->Find(f) != nullptr).End();
  }
  j.End().Key("text").BeginObject().Key("characterCount").Integer(t.text->CharacterCount());
  j.Key("droppedCharacters").Integer(d.droppedCharacters).Key("paragraphs").BeginArray("\n    ");
  for (const auto& p : t.text->Paragraphs) {
    j.BeginObject().Key("layer").Integer(p->Layer).Key("colorIndex").Integer(p->ColorIndex);
    j.Key("shown").Bool(p->Shown()).Key("lineSpace").Number(p->LineSpace).Key("feedAngle").Number(p->FeedAngle);
    j.Key("origin");
    Point(j, p->Origin);
    j.Break("\n     ").Key("lines").BeginArray("\n      ");
    for (const auto& l : p->Lines) {
      j.BeginObject().Key("mode").Integer(l->Mode).Key("layer").Integer(l->Layer).Key("origin");
      Point(j, l->Origin);
      j.Key("angle").Number(l->Angle).Key("wordSpace").Number(l->WordSpace);
      // Only mode 1 lines carry an "arc" object, read with LoadArcBlock.
      if (l->Mode == 1) {
        // The ellipse the line was bent onto.
        const text::TArcBlock a = text::LoadArcBlock(*l);
        j.Key("arc").BeginObject().Key("center");
        Point(j, a.center);
        j.Key("semiX").Number(a.semiX).Key("semiY").Number(a.semiY).Key("hAlign").Integer(a.hAlign);
        j.Key("vAlign").Integer(a.vAlign).Key("forcedLength").Number(a.forcedLength);
        j.Key("startAngle").Number(a.startAngle).Key("stretch").Integer(a.stretch).End();
      }
      j.Key("string").String(LineString(*l)).Break("\n       ").Key("chars").BeginArray("\n        ");
      for (const auto& c : l->Chars) {
        const text::TCharacter& ch = c->Character();
        // "font" when the character has its glyph, "fallback" when it is drawn from its stored
        // outline, "none" otherwise.
        const char* glyph = ch.Glyph ? "font" : c->ShownFromStoredOutline() ? "fallback" : "none";
        j.BeginObject().Key("code").Integer(ch.Code).Key("layer").Integer(c->Layer()).Key("font").BeginObject();
        FontMembers(j, ch.Rec);
        j.End().Key("glyph").String(glyph).Key("height").Number(ch.Height).Key("aspect").Number(ch.Aspect);
        // The stored byte, whatever it is.
        j.Key("kernMode").String(std::string(1, static_cast<char>(ch.KernMode)));
        j.Key("slant").Number(ch.Slant).Key("angle").Number(ch.Angle).Key("rise").Number(ch.Rise);
        j.Key("charSpace").Number(ch.CharSpace).Key("fieldNo").Integer(ch.FieldNo).Key("width").Number(ch.Width);
        j.Key("corners").BeginArray();
        for (const TPointD& corner : ch.Corners) Point(j, corner);
        j.End().Key("center");
        Point(j, ch.Center);
        // The number of layer members that form this character's outline.
        j.Key("outlineEntities").Integer(c->Members().size()).End();
      }
      j.End("\n       ").End();
    }
    j.End("\n     ").End();
  }
  j.End("\n  ").End();
}

void WriteStackJson(app::TJsonWriter& j, const TStackRecords& stack) {
  text::TStack s;
  // The records are first loaded into a TStack, and the shared app writer prints that.
  s.Load(stack);
  app::WriteStackJson(j, s);
}

void WriteStackLines(std::ostream& out, const TStackRecords& stack) {
  int n = 0;
  for (const TStackFieldRecord& f : stack.fields) {
    // When AlignmentWord gives an empty word, the number is printed instead: for example, "stack
    // field 2 "Title" 7, 3 items".
    const char* word = text::AlignmentWord(f.alignment);
    out << "stack field " << ++n << " " << app::JsonString(f.name) << " "
        << (*word ? std::string(word) : std::to_string(f.alignment)) << ", " << f.items.size()
        << (f.items.size() == 1 ? " item\n" : " items\n");
  }
}

}  // namespace qm::cli
