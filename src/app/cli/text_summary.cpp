#include "app/cli/text_summary.h"

#include <set>

#include "app/cli/options.h"
#include "app/json.h"
#include "fonts/ttf_font.h"
#include "fonts/vek_file.h"
#include "platform/codepage.h"
#include "text/tools/ellipse.h"

namespace qm::cli {

namespace {

std::string Num(double v) { return app::JsonNumber(v); }

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A code as the character it means: below 256 a byte of the font's code
// page, from 256 on the code itself; U+FFFD for what means nothing.
void AppendCode(std::string& out, std::uint16_t code, std::uint8_t charSet) {
  if (code >= 256) {
    if (code >= 0xD800 && code < 0xE000) AppendUtf8(out, 0xFFFD);
    else AppendUtf8(out, code);
    return;
  }
  const std::uint32_t u = code < 32 ? 0 : fonts::CodeToUnicode(code, charSet);
  AppendUtf8(out, u != 0 && u <= 0xFFFF ? u : 0xFFFD);
}

const char* KindName(std::uint8_t kind) { return kind == 1 ? "vector" : "truetype"; }

void FontJson(std::ostream& out, const text::FontRec& r) {
  out << "{\"kind\": \"" << KindName(r.Kind) << "\", \"name\": " << app::JsonString(r.Name)
      << ", \"weight\": " << int(r.Weight) << ", \"italic\": " << (r.Italic ? "true" : "false")
      << ", \"height\": " << r.Height;
}

}  // namespace

std::unique_ptr<text::TDirFontSource> VerbFontSource(const Options& opts, const app::TConfig& config) {
  std::vector<std::string> dirs;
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
  t.text = std::make_unique<text::TTextLayout>(t.fonts.get());
  t.text->SetSettings(&model);
  t.report = t.text->LoadRecords(d.text, static_cast<int>(d.layers.size()));
  for (const auto& [name, count] : t.report.missingFonts)
    err << "quillmar-cli " << verb << ": " << path << ": font \"" << name << "\" not found: " << count
        << " characters shown with their stored outlines\n";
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
    AppendCode(s, ch.Code, ch.FontRef ? fonts::FontCharSet(*ch.FontRef) : std::uint8_t{1});
  }
  return s;
}

void WriteTextLines(std::ostream& out, const TVerbText& t) {
  int index = 0;
  for (const auto& p : t.text->Paragraphs)
    for (const auto& l : p->Lines) {
      std::set<std::string> names;
      std::string fonts;
      for (const auto& c : l->Chars)
        if (names.insert(c->Character().Rec.Name).second) fonts += (fonts.empty() ? "" : ", ") + c->Character().Rec.Name;
      out << "  line " << index++ << " at (" << Num(l->Origin.x) << ", " << Num(l->Origin.y) << ") angle "
          << Num(l->Angle) << ": " << app::JsonString(LineString(*l)) << " [" << fonts << "]\n";
    }
}

void WriteTextJson(std::ostream& out, const TLoadedDrawing& d, const TVerbText& t) {
  // The fonts the characters name, in the order of the usage table first.
  std::vector<text::FontRec> fonts;
  auto note = [&](const text::FontRec& r) {
    for (const auto& f : fonts)
      if (f == r) return;
    fonts.push_back(r);
  };
  for (const auto& p : t.text->Paragraphs)
    for (const auto& l : p->Lines)
      for (const auto& c : l->Chars) note(c->Character().Rec);
  out << "  \"fonts\": [";
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    out << (i ? ", " : "");
    FontJson(out, fonts[i]);
    out << ", \"found\": " << (t.fonts->Find(fonts[i]) ? "true" : "false") << "}";
  }
  out << "],\n  \"text\": {\"characterCount\": " << t.text->CharacterCount()
      << ", \"droppedCharacters\": " << d.droppedCharacters << ", \"paragraphs\": [";
  bool firstP = true;
  for (const auto& p : t.text->Paragraphs) {
    out << (firstP ? "\n" : ",\n") << "    {\"layer\": " << p->Layer << ", \"colorIndex\": " << p->ColorIndex
        << ", \"shown\": " << (p->Shown() ? "true" : "false") << ", \"lineSpace\": " << Num(p->LineSpace)
        << ", \"feedAngle\": " << Num(p->FeedAngle) << ", \"origin\": [" << Num(p->Origin.x) << ", "
        << Num(p->Origin.y) << "],\n     \"lines\": [";
    firstP = false;
    bool firstL = true;
    for (const auto& l : p->Lines) {
      out << (firstL ? "\n" : ",\n") << "      {\"mode\": " << l->Mode << ", \"layer\": " << l->Layer
          << ", \"origin\": [" << Num(l->Origin.x) << ", " << Num(l->Origin.y) << "], \"angle\": " << Num(l->Angle)
          << ", \"wordSpace\": " << Num(l->WordSpace);
      if (l->Mode == 1) {
        // The ellipse the line was bent onto.
        const text::TArcBlock a = text::LoadArcBlock(*l);
        out << ", \"arc\": {\"center\": [" << Num(a.center.x) << ", " << Num(a.center.y)
            << "], \"semiX\": " << Num(a.semiX) << ", \"semiY\": " << Num(a.semiY) << ", \"hAlign\": " << a.hAlign
            << ", \"vAlign\": " << a.vAlign << ", \"forcedLength\": " << Num(a.forcedLength)
            << ", \"startAngle\": " << Num(a.startAngle) << ", \"stretch\": " << a.stretch << "}";
      }
      out << ", \"string\": " << app::JsonString(LineString(*l)) << ",\n       \"chars\": [";
      firstL = false;
      bool firstC = true;
      for (const auto& c : l->Chars) {
        const text::TCharacter& ch = c->Character();
        const char* glyph = ch.Glyph ? "font" : c->ShownFromStoredOutline() ? "fallback" : "none";
        out << (firstC ? "\n" : ",\n") << "        {\"code\": " << ch.Code << ", \"layer\": " << c->Layer()
            << ", \"font\": ";
        FontJson(out, ch.Rec);
        out << "}, \"glyph\": \"" << glyph << "\", \"height\": " << Num(ch.Height) << ", \"aspect\": "
            << Num(ch.Aspect) << ", \"kernMode\": \"" << static_cast<char>(ch.KernMode) << "\", \"slant\": "
            << Num(ch.Slant) << ", \"angle\": " << Num(ch.Angle) << ", \"rise\": " << Num(ch.Rise)
            << ", \"charSpace\": " << Num(ch.CharSpace) << ", \"fieldNo\": " << ch.FieldNo
            << ", \"width\": " << Num(ch.Width) << ", \"corners\": [";
        for (int k = 0; k < 4; ++k)
          out << (k ? ", " : "") << "[" << Num(ch.Corners[k].x) << ", " << Num(ch.Corners[k].y) << "]";
        out << "], \"center\": [" << Num(ch.Center.x) << ", " << Num(ch.Center.y) << "], \"outlineEntities\": " << c->Members().size() << "}";
        firstC = false;
      }
      out << (firstC ? "]}" : "\n       ]}");
    }
    out << (firstL ? "]}" : "\n     ]}");
  }
  out << (firstP ? "]}" : "\n  ]}");
}

}  // namespace qm::cli
