// Letters files through the font editor: parsed (bounded lines and
// numbers), each letter inserted by TFontEditor::Insert through "mail.let"
// in a private mail box, then the font written and read again. Never a
// crash or a hang; a font the editor stored always reads back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fonts/font_editor.h"
#include "fonts/letters_file.h"
#include "fonts/vek_file.h"

namespace {

class TLetters : public qm::fonts::TFontEditorHost {
 public:
  const qm::fonts::TLetterBlock* block = nullptr;
  void ImportLetter(const std::string&) override {}
  void TypeCode(std::uint16_t) override {}
  void WriteMarked(const std::string& mailFile) override {
    if (block && !block->shapes.empty()) qm::fonts::WriteLetterShapes(*block, mailFile);
  }
};

// The private mail box: in memory where the system offers a directory there.
const std::string& MailDir() {
  static const std::string dir = [] {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path(ec);
    const std::filesystem::path d = base / ("qm-fuzz-letters-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d, ec);
    return d.string();
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qm::fonts::TLettersFile file;
  std::string error;
  if (!qm::fonts::ParseLettersFile(text, 1, file, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  TLetters host;
  qm::fonts::TFontEditor editor(host, MailDir());
  editor.New();
  for (const auto& b : file.letters) {
    if (b.shapes.size() > 2000) continue;
    host.block = &b;
    editor.Select(b.code);
    const std::size_t before = editor.Font()->LetterCount();
    const qm::fonts::TFontEditorStatus st = editor.Insert();
    // A refused letter leaves the font as it was.
    if (!st.ok() && editor.Font()->LetterCount() != before) std::abort();
  }
  for (const auto& [line, code] : file.deletes) {
    editor.Select(code);
    editor.Delete();
  }
  std::string bytes;
  if (!qm::fonts::WriteVekFont(*editor.Font(), bytes).ok()) return 0;
  qm::fonts::TVekStatus status;
  if (!qm::fonts::ReadVekFont(bytes, status)) std::abort();
  return 0;
}
