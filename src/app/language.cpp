/*
 * Finds the language file, parses it and serves translated texts to forms. LanguageFilePath picks
 * the path, and LanguageFile::Load reads the file into one map of key to text per language
 * section. Each TMultiLang looks its keys up in a shared LanguageFile and re-runs its registered
 * setters whenever the language changes. Any missing text falls back to the built-in or call-site
 * wording.
 */
#include "app/language.h"

#include <cerrno>

#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace qm::app {

namespace {
// Strips spaces and tabs from both ends, and a trailing carriage return, so files with CRLF line
// ends parse the same as LF files.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
}  // namespace

#ifndef QM_DATA_FROM_BIN
#define QM_DATA_FROM_BIN "../share/quillmar"
#endif

std::string InstalledDataDirectory() { return platform::ExecutableDirectory() + QM_DATA_FROM_BIN; }

// The file beside the executable wins over the installed data directory. When neither exists, the
// path beside the executable is still returned, and loading it then finds no file and returns 0.
std::string LanguageFilePath() {
  std::string exe = platform::ExecutableDirectory();
  std::string beside = exe + "quillmar.lan";
  if (platform::FileExists(beside)) return beside;
  std::string shared = platform::JoinPath(InstalledDataDirectory(), "quillmar.lan");
  if (platform::FileExists(shared)) return shared;
  return beside;
}

int LanguageFile::Load(const std::string& path) {
  path_ = path;
  languages_.clear();
  std::string bytes;
  int err = platform::ReadWholeFile(path, bytes, 8u << 20);
  if (err == ENOENT) return 0;
  if (err) return err;
  std::map<std::string, std::string, std::less<>>* current = nullptr;
  std::size_t start = 0;
  // The loop uses <= so the text after the last newline is still read. A file ending in a newline
  // adds one empty line, which the empty-line check skips.
  while (start <= bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line = Trim(std::string_view(bytes).substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      // A repeated section header reopens the same map, so its later lines add keys or overwrite
      // earlier ones.
      current = &languages_[std::string(Trim(line.substr(1, line.size() - 2)))];
      continue;
    }
    auto eq = line.find('=');
    // Lines before the first section or without '=' are ignored. The key is trimmed, but the value
    // keeps any spaces after '='. A later duplicate key replaces the earlier text.
    if (!current || eq == std::string_view::npos) continue;
    (*current)[std::string(Trim(line.substr(0, eq)))] = std::string(line.substr(eq + 1));
  }
  return 0;
}

std::vector<std::string> LanguageFile::Languages() const {
  std::vector<std::string> out;
  for (const auto& [name, texts] : languages_) out.push_back(name);
  return out;
}

const std::string* LanguageFile::Text(std::string_view language, std::string_view key) const {
  auto lang = languages_.find(language);
  if (lang == languages_.end()) return nullptr;
  auto it = lang->second.find(key);
  return it == lang->second.end() ? nullptr : &it->second;
}

TMultiLang::TMultiLang(std::string formName) : formName_(std::move(formName)), name_(formName_ + "MultLang1") {}

void TMultiLang::Register(std::string component, std::string property, std::string builtin,
                          std::function<void(const std::string&)> apply) {
  Entry e{std::move(component), std::move(property), std::move(builtin), std::move(apply)};
  // The setter runs once here with the current language's text. An entry with no setter is still
  // stored but is never applied.
  if (e.apply) e.apply(Text(e.component, e.property, e.builtin));
  entries_.push_back(std::move(e));
}

void TMultiLang::SetLanguage(std::string language) {
  language_ = std::move(language);
  for (const Entry& e : entries_)
    if (e.apply) e.apply(Text(e.component, e.property, e.builtin));
}

std::string TMultiLang::Text(std::string_view component, std::string_view property, std::string_view builtin) const {
  // "English" always gives the built-in text, even when the file has an English section with that
  // key.
  if (language_ == "English" || !file_) return std::string(builtin);
  std::string key = formName_ + "." + std::string(component) + "." + std::string(property);
  const std::string* t = file_->Text(language_, key);
  return t ? *t : std::string(builtin);
}

std::string TMultiLang::Message(int number, std::string_view fallback) const {
  if (file_) {
    // Message 101 is looked up as key "@101" in the current language's section, with no form name
    // in the key.
    std::string key = "@" + std::to_string(number);
    // Messages have texts in English too: the file may word them differently
    // from the call site's fallback.
    if (const std::string* t = file_->Text(language_, key)) return *t;
  }
  return std::string(fallback);
}

}  // namespace qm::app
