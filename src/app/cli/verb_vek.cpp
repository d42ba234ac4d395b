// quillmar-cli vek: what a vector font file holds, as text or JSON, and its
// rewrite as a version-5 file.
#include <sstream>

#include "app/cli/letter_json.h"
#include "app/cli/verbs.h"
#include "app/json.h"
#include "fonts/vek_file.h"

namespace qm::cli {

// Loads the font, then prints it either as JSON with every letter or as a short text summary, then
// writes it back when --save is given. A failed save gives kExitFailure even though the listing
// was already printed.
int RunVek(const Options& opts, std::ostream& out, std::ostream& err) {
  if (opts.positional.size() != 1) {
    err << "quillmar-cli vek: expected one vector font file\n";
    return kExitUsage;
  }
  const std::string& path = opts.positional[0];
  std::unique_ptr<fonts::TvekFont> font;
  const fonts::TVekStatus st = fonts::LoadVekFont(path, font);
  // A failed status and a missing font both end the run before anything is printed.
  if (!st.ok() || !font) {
    err << "quillmar-cli vek: " << path << ": " << st.message << "\n";
    return kExitFailure;
  }
  if (opts.Has("json")) {
    app::TJsonWriter j(out);
    // The version uses kLetterDigits digits in both the JSON and the text listing, so the two
    // agree.
    j.BeginObject().Key("name").String(font->Name).Key("version").Number(font->Version, kLetterDigits);
    j.Key("direction").Integer(font->DirectionCode).Key("letters").BeginArray("\n  ");
    for (const auto& l : font->Letters()) WriteLetterJson(j, l.get());
    j.End("\n").End();
    out << "\n";
  } else {
    std::uint16_t lo, hi;
    font->GetCodeRange(lo, hi);
    out << "name: " << font->Name << "\nversion: " << app::JsonNumber(font->Version, kLetterDigits)
        << "\ndirection: " << font->DirectionCode << "\nletters: " << font->LetterCount() << "\ncodes: " << lo
        << ".." << hi << "\n";
  }
  if (opts.values.count("save")) {
    const std::string target = opts.Value("save");
    // The save writes the font as it was read, after the listing, whichever form was printed.
    const fonts::TVekStatus saved = fonts::SaveVekFont(target, font.get());
    if (!saved.ok()) {
      err << "quillmar-cli vek: cannot write " << target << ": " << saved.message << "\n";
      return kExitFailure;
    }
  }
  return kExitOk;
}

}  // namespace qm::cli
