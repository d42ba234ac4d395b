// quillmar-cli fontedit: a vector font built or edited from a letters file,
// each letter inserted through the font editor's own Insert.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/cli/drawing_summary.h"
#include "app/cli/verbs.h"
#include "app/config.h"
#include "app/font_editor_commands.h"
#include "app/json.h"
#include "fonts/letters_file.h"
#include "fonts/ttf_font.h"
#include "fonts/vek_file.h"

namespace qm::cli {

namespace {

namespace fs = std::filesystem;

// The drawing of one letter: its shapes, marked, written as the main
// window writes the marking (one chain per shape).
class TLettersDrawing : public fonts::TFontEditorHost {
 public:
  // Points at the letter being inserted. RunFontEdit sets it before each Insert; it is null until
  // then.
  const fonts::TLetterBlock* block = nullptr;
  void ImportLetter(const std::string&) override {}
  void TypeCode(std::uint16_t) override {}
  // Writes nothing when there is no block or the block has no shapes.
  void WriteMarked(const std::string& mailFile) override {
    if (block && !block->shapes.empty()) fonts::WriteLetterShapes(*block, mailFile);
  }
};

// A private mail box, removed at the end.
struct TPrivateDir {
  std::string path;
  TPrivateDir() {
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the directory. On
    // failure, path stays empty, which RunFontEdit treats as an error and the destructor skips.
    std::string t = (fs::temp_directory_path() / "qm-fontedit-XXXXXX").string();
    if (::mkdtemp(t.data())) path = t;
  }
  ~TPrivateDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

bool ParseCodeWord(const std::string& s, std::uint16_t& code) {
  // At most five digits, so stoul cannot overflow or throw. "65536" passes this test and is
  // rejected on the next line; "00072" gives 72.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 5) return false;
  const unsigned long v = std::stoul(s);
  if (v > 65535) return false;
  code = static_cast<std::uint16_t>(v);
  return true;
}

}  // namespace

int RunFontEdit(const Options& opts, std::ostream& out, std::ostream& err) {
  const auto usage = [&](const std::string& why) {
    err << "quillmar-cli fontedit: " << why << "\n";
    return kExitUsage;
  };
  if (opts.positional.size() > 1) return usage("expected at most one font");
  if (!opts.values.count("save")) return usage("--save OUT is required");
  // Exactly one of a FONT argument and --new is allowed; giving both, or neither, ends here.
  if (opts.positional.empty() == !opts.values.count("new")) return usage("give a FONT or --new NAME, not both");
  int weight = 4, charSet = 1;
  if (opts.values.count("weight")) {
    const std::string w = opts.Value("weight");
    // A single nonzero digit, so 1..9. "10" and "04" both fail on length.
    if (w.empty() || w.find_first_not_of("0123456789") != std::string::npos || w.size() > 1 || w == "0")
      return usage("--weight wants 1..9");
    weight = std::stoi(w);
  }
  if (opts.values.count("charset")) {
    const std::string c = opts.Value("charset");
    // The length test comes first, so stoi sees at most three digits and cannot throw; "256" then
    // fails the range test.
    if (c.empty() || c.find_first_not_of("0123456789") != std::string::npos || c.size() > 3 || std::stoi(c) > 255)
      return usage("--charset wants 0..255");
    charSet = std::stoi(c);
  }
  const std::string direction = opts.Value("direction");
  if (!direction.empty() && direction != "ltr" && direction != "rtl") return usage("--direction wants ltr or rtl");
  std::vector<std::uint16_t> deletes;
  // Every --delete is checked before the mail box or the font is touched, so a bad code exits with
  // nothing done.
  for (const std::string& d : opts.All("delete")) {
    std::uint16_t code = 0;
    if (!ParseCodeWord(d, code)) return usage("--delete wants a code 0..65535");
    deletes.push_back(code);
  }

  TPrivateDir mail;
  if (mail.path.empty()) return usage("cannot make a private mail box");
  TLettersDrawing drawing;
  fonts::TFontEditor editor(drawing, mail.path);
  std::string name;
  if (opts.values.count("new")) {
    name = opts.Value("new");
    if (name.empty()) return usage("--new wants a name");
    editor.New();
  } else {
    const TVerbConfiguration config = ReadVerbConfiguration(opts);
    fonts::TFontList catalogue;
    fonts::TCatalogueOptions o;
    o.fontsDir = opts.values.count("fonts-dir") ? opts.Value("fonts-dir") : config.Record().FontsDir;
    o.shippedDir = fonts::ShippedFontsDir();
    const std::string& font = opts.positional[0];
    // A name ending in .vek is opened as a file without scanning. Any other name needs the
    // catalogue rescanned from the fonts directory and the shipped fonts.
    if (font.size() < 4 || font.substr(font.size() - 4) != ".vek") catalogue.Rescan(o);
    const fonts::TFontEditorStatus st = app::OpenInFontEditor(editor, catalogue, font, weight, opts.Has("italic"), charSet);
    // Only a font that cannot be found is a usage error; any other failure to open is a run
    // failure.
    if (st.result == fonts::TFontEditorResult::NoFont) return usage(st.message);
    if (!st.ok()) {
      err << "quillmar-cli fontedit: " << st.message << "\n";
      return kExitFailure;
    }
    name = editor.Font()->Name;
  }
  // --name overrides both the opened font's name and the --new name.
  if (opts.values.count("name")) name = opts.Value("name");
  if (name.empty()) return usage("the font needs a name");

  fonts::TLettersFile letters;
  const std::string lettersPath = opts.Value("letters");
  if (!lettersPath.empty()) {
    std::ifstream in(lettersPath, std::ios::binary);
    if (!in) return usage("cannot read " + lettersPath);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    // Letters are parsed with the opened font's character set.
    if (!fonts::ParseLettersFile(text.str(), fonts::FontCharSet(*editor.Font()), letters, error))
      return usage(lettersPath + ":" + error);
  }
  const bool changes = !letters.letters.empty() || !letters.deletes.empty() || !deletes.empty();
  // Inserting or deleting needs a vector font. Any font can still be renamed, given a direction
  // and saved.
  if (changes && !editor.IsVector()) {
    err << "quillmar-cli fontedit: Only vector fonts take letters\n";
    return kExitFailure;
  }
  std::vector<std::uint16_t> inserted, deleted;
  for (const fonts::TLetterBlock& b : letters.letters) {
    // The host writes whatever block it points at, so it is pointed at this letter before Insert.
    // The first failing letter stops the run before anything is saved.
    drawing.block = &b;
    editor.Select(b.code);
    const fonts::TFontEditorStatus st = editor.Insert();
    if (!st.ok()) {
      err << lettersPath << ":" << b.line << ": " << st.message << "\n";
      return kExitFailure;
    }
    inserted.push_back(b.code);
  }
  // Deletes from the letters file are appended after those from the command line. All deletes run
  // after every insertion, so a code that is both inserted and deleted ends up deleted.
  for (const auto& [line, code] : letters.deletes) deletes.push_back(code);
  for (std::uint16_t code : deletes) {
    editor.Select(code);
    // A code whose Delete fails is skipped silently and left out of the deleted list.
    if (editor.Delete().ok()) deleted.push_back(code);
  }
  // Without --direction, the font's direction is left as it was.
  if (!direction.empty()) editor.SetRightToLeft(direction == "rtl");
  const std::string target = opts.Value("save");
  const fonts::TFontEditorStatus saved = editor.Save(name, target);
  if (!saved.ok()) {
    err << "quillmar-cli fontedit: " << saved.message << "\n";
    return kExitFailure;
  }
  if (opts.Has("json")) {
    std::uint16_t first = 0, last = 0;
    // codes reports the font's first and last code after all edits.
    editor.Font()->GetCodeRange(first, last);
    app::TJsonWriter j(out);
    j.BeginObject().Key("name").String(name).Key("file").String(target);
    j.Key("direction").Integer(editor.Font()->DirectionCode);
    j.Key("letters").Integer(static_cast<std::int64_t>(editor.Font()->LetterCount()));
    j.Key("inserted").BeginArray();
    for (std::uint16_t c : inserted) j.Integer(c);
    j.End().Key("deleted").BeginArray();
    for (std::uint16_t c : deleted) j.Integer(c);
    j.End().Key("codes").BeginArray().Integer(first).Integer(last).End().End();
    out << "\n";
  }
  return kExitOk;
}

}  // namespace qm::cli
