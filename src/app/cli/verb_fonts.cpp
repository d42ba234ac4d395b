// quillmar-cli fonts and glyph: the font catalogue as the program builds
// it, and one letter of a font as the program makes it.
#include <cstdlib>
#include <sstream>

#include "app/cli/drawing_summary.h"
#include "app/cli/letter_json.h"
#include "app/cli/verbs.h"
#include "app/config.h"
#include "app/json.h"
#include "fonts/catalogue.h"
#include "fonts/vek_file.h"
#include "platform/paths.h"

namespace qm::cli {

namespace {

// Filled by BuildCatalogue: the scanned list and the two directories scanned, kept for the JSON
// report.
struct Catalogue {
  fonts::TFontList list;
  std::string fontsDir, shippedDir;
};

void BuildCatalogue(const Options& opts, Catalogue& c) {
  const TVerbConfiguration config = ReadVerbConfiguration(opts);
  // --fonts-dir replaces the configured directory; the shipped fonts directory is scanned either
  // way.
  c.fontsDir = opts.values.count("fonts-dir") ? opts.Value("fonts-dir") : config.Record().FontsDir;
  c.shippedDir = fonts::ShippedFontsDir();
  fonts::TCatalogueOptions o;
  o.fontsDir = c.fontsDir;
  o.shippedDir = c.shippedDir;
  c.list.Rescan(o);
}

// "72", or one character ("H", "é") as its code point.
bool ParseCode(const std::string& s, std::uint32_t& code) {
  if (s.empty()) return false;
  // An all-digit argument is always a code, so "7" means code 7, not the character 7. More than
  // six digits is refused before stoul could overflow.
  if (s.find_first_not_of("0123456789") == std::string::npos) {
    if (s.size() > 6) return false;
    code = static_cast<std::uint32_t>(std::stoul(s));
    return code <= 0xFFFF;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  // The byte count comes from the lead byte: 0xxxxxxx means one byte, 110xxxxx two, 1110xxxx three
  // and 11110xxx four. Any other lead byte, or a text whose length differs from that count, is
  // refused, so exactly one character is taken.
  std::size_t n = p[0] < 0x80 ? 1 : (p[0] >> 5) == 6 ? 2 : (p[0] >> 4) == 14 ? 3 : (p[0] >> 3) == 30 ? 4 : 0;
  if (n == 0 || n != s.size()) return false;
  // The mask 0x7F >> n keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four. For "é", bytes C3 A9: 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9, which is
  // 233.
  code = n == 1 ? p[0] : p[0] & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return false;
    code = (code << 6) | (p[i] & 0x3F);
  }
  // Four-byte characters decode above 0xFFFF and are refused here.
  return code <= 0xFFFF;
}

bool ParseInt(const std::string& s, long lo, long hi, long& v) {
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  // The empty test is needed because strtol leaves end at the '\0' of an empty text. Trailing text
  // fails on *end, while leading white space is accepted by strtol.
  return !s.empty() && *end == '\0' && v >= lo && v <= hi;
}

}  // namespace

int RunFonts(const Options& opts, std::ostream& out, std::ostream& err) {
  if (!opts.positional.empty()) {
    err << "quillmar-cli fonts: unexpected argument " << opts.positional.front() << "\n";
    return kExitUsage;
  }
  Catalogue c;
  BuildCatalogue(opts, c);
  if (!opts.Has("json")) {
    // One tab-separated line per entry: index, name, kind, then either the vector font's file, the
    // alias target after "-> ", or the first face's file.
    for (const auto& item : c.list.Items) {
      out << item->Index << "\t" << item->Name << "\t" << (item->IsVector ? "vector" : "truetype") << "\t";
      if (item->IsVector)
        out << item->FileName;
      else if (!item->AliasOf.empty())
        out << "-> " << item->AliasOf;
      else
        out << item->Faces.front().file;
      out << "\n";
    }
    // Skipped files are reported on err and do not change the exit code.
    for (const auto& s : c.list.Skipped) err << "quillmar-cli fonts: skipped " << s.file << ": " << s.reason << "\n";
    return kExitOk;
  }
  app::TJsonWriter j(out);
  j.BeginObject().Key("fontsDir").String(c.fontsDir).Key("shippedDir").String(c.shippedDir);
  j.Key("entries").BeginArray("\n  ");
  for (const auto& item : c.list.Items) {
    j.BeginObject().Key("index").Integer(item->Index).Key("name").String(item->Name);
    // isVector is written as 0 or 1, not as a JSON boolean.
    j.Key("fileName").String(item->FileName).Key("isVector").Integer(item->IsVector);
    j.Key("height").Integer(item->Height).Key("cellHeight").Integer(item->CellHeight);
    // Face details and aliasOf appear only for TrueType entries; aliasOf is null when the entry is
    // not an alias.
    if (!item->IsVector) {
      const platform::TFaceInfo& f = item->Faces.front();
      j.Key("file").String(f.file).Key("faceIndex").Integer(f.faceIndex).Key("format").String(f.format);
      j.Key("aliasOf");
      if (item->AliasOf.empty()) j.Null();
      else j.String(item->AliasOf);
    }
    j.End();
  }
  j.End("\n").Key("skipped").BeginArray("\n  ");
  for (const auto& s : c.list.Skipped) j.BeginObject().Key("file").String(s.file).Key("reason").String(s.reason).End();
  j.End("\n").End();
  out << "\n";
  return kExitOk;
}

int RunGlyph(const Options& opts, std::ostream& out, std::ostream& err) {
  if (opts.positional.size() != 2) {
    err << "quillmar-cli glyph: expected a font and a code\n";
    return kExitUsage;
  }
  const std::string& fontArg = opts.positional[0];
  std::uint32_t code = 0;
  if (!ParseCode(opts.positional[1], code)) {
    err << "quillmar-cli glyph: " << opts.positional[1] << " is neither a code 0..65535 nor one character\n";
    return kExitUsage;
  }
  // height 0 stands for "not given", since --height must be at least 1. Weight and charset keep
  // these values when their options are absent.
  long weight = 400, charset = 1, height = 0;
  if (opts.values.count("weight") && !ParseInt(opts.Value("weight"), 1, 1000, weight)) {
    err << "quillmar-cli glyph: --weight takes 1..1000\n";
    return kExitUsage;
  }
  if (opts.values.count("charset") && !ParseInt(opts.Value("charset"), 0, 255, charset)) {
    err << "quillmar-cli glyph: --charset takes 0..255\n";
    return kExitUsage;
  }
  if (opts.values.count("height") && !ParseInt(opts.Value("height"), 1, 32767, height)) {
    err << "quillmar-cli glyph: --height takes 1..32767\n";
    return kExitUsage;
  }

  std::unique_ptr<fonts::TFont> font;
  std::string fontFile;
  // Only an existing file ending in .vek is read directly. Otherwise the argument is looked up by
  // name, and only then is the catalogue scanned.
  const bool vekPath = platform::HasExtension(fontArg, ".vek") && platform::FileExists(fontArg);
  Catalogue c;
  if (!vekPath) BuildCatalogue(opts, c);
  const fonts::TFontItem* item = nullptr;
  if (!vekPath) {
    // --vector restricts the lookup to vector fonts, which decides the case of a name shared by
    // both kinds.
    item = opts.Has("vector") ? c.list.FindVectorByName(fontArg) : c.list.FindByName(fontArg);
    if (!item) {
      err << "quillmar-cli glyph: no " << (opts.Has("vector") ? "vector font" : "font") << " named " << fontArg
          << " in the catalogue\n";
      return kExitFailure;
    }
  }
  // item is non-null here whenever vekPath is false, because a failed lookup already returned.
  if (vekPath || item->IsVector) {
    fontFile = vekPath ? fontArg : item->FileName;
    std::unique_ptr<fonts::TvekFont> vek;
    const fonts::TVekStatus st = fonts::LoadVekFont(fontFile, vek);
    if (!st.ok() || !vek) {
      err << "quillmar-cli glyph: " << fontFile << ": " << (st.message.empty() ? "the font has no name" : st.message)
          << "\n";
      return kExitFailure;
    }
    font = std::move(vek);
  } else {
    TLogFont lf;
    lf.lfHeight = -26;
    lf.lfWeight = static_cast<std::int32_t>(weight);
    lf.lfItalic = opts.Has("italic") ? 1 : 0;
    lf.lfCharSet = static_cast<std::uint8_t>(charset);
    lf.lfOutPrecision = 7;
    lf.lfClipPrecision = 2;
    lf.lfPitchAndFamily = 2;
    lf.lfFaceName = item->Name;
    // --height wins; otherwise the catalogue height is used without its sign.
    const auto h = static_cast<std::int16_t>(height ? height : std::abs(item->Height));
    std::string error;
    auto ttf = fonts::TttfFont::Create(item->Name, h, lf, item->Faces, error);
    if (!ttf) {
      err << "quillmar-cli glyph: " << fontArg << ": " << error << "\n";
      return kExitFailure;
    }
    font = std::move(ttf);
  }

  // The letter is fetched at the font's own weight and italic. The cast keeps the code whole,
  // since ParseCode refused anything above 0xFFFF.
  const fonts::TLetter* letter =
      font->GetLetter(static_cast<std::uint16_t>(code), font->GetWeight(), font->GetItalic());
  auto* ttf = dynamic_cast<fonts::TttfFont*>(font.get());
  if (!opts.Has("json")) {
    // A missing letter is reported on err, but the exit code stays kExitOk. A TrueType font adds
    // its last error when it has one.
    if (letter)
      letter->DumpText(out);
    else
      err << "quillmar-cli glyph: " << fontArg << " has no letter for code " << code
          << (ttf && !ttf->LastError().empty() ? " (" + ttf->LastError() + ")" : std::string()) << "\n";
    return kExitOk;
  }
  app::TJsonWriter j(out);
  j.BeginObject().Key("font").BeginObject().Key("name").String(font->Name);
  j.Key("kind").String(ttf ? "truetype" : "vector").Key("file").String(ttf ? ttf->CurrentFace().file : fontFile);
  j.Key("version").Number(font->Version, kLetterDigits).Key("direction").Integer(font->DirectionCode);
  if (ttf) {
    j.Key("height").Integer(ttf->Height).Key("refHeight").Number(ttf->RefHeight, kLetterDigits);
    j.Key("unitsPerEm").Integer(ttf->CurrentFace().unitsPerEm);
  } else {
    // A vector font writes height 0 and nulls, so both kinds produce the same keys.
    j.Key("height").Integer(0).Key("refHeight").Null().Key("unitsPerEm").Null();
  }
  j.Key("weight").Integer(font->GetWeight()).Key("italic").Bool(font->GetItalic()).End();
  j.Key("code").Integer(code).Key("letter");
  std::optional<TLetterDiagnostics> diag;
  // Diagnostics are given only for a TrueType letter other than code 32. The advance is scaled by
  // Height over units per em, then divided by RefHeight: with Height 26, 2048 units, advance 1024
  // and RefHeight 26, that is 1024 × 26 / 2048 / 26 = 0.5.
  if (ttf && letter && code != 32) {
    const double k = ttf->Height / static_cast<double>(ttf->CurrentFace().unitsPerEm);
    diag = TLetterDiagnostics{ttf->LastAdvance() * k / ttf->RefHeight, ttf->LastBlackBoxMin(), ttf->LastBlackBoxMax()};
  }
  WriteLetterJson(j, letter, diag);
  j.End();
  out << "\n";
  return kExitOk;
}

}  // namespace qm::cli
