/*
 * Loads the .vek vector fonts of a list of directories once, on the first lookup by name or
 * request for names, and answers lookups by case-insensitive name. Scan fills fonts_ directory by
 * directory, each directory's files in sorted path order; ByName and Names run it first, while
 * ByNameScanned searches only what is already loaded.
 */
#include "text/font_dir_source.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "fonts/vek_file.h"

namespace qm::text {

namespace {

bool SameName(const std::string& a, const std::string& b) {
  // Lengths must match first, then each pair of characters is compared after tolower, so "arial"
  // matches "ARIAL"; each char goes through unsigned char because tolower accepts no negative
  // value other than EOF.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

void TDirFontSource::Scan() {
  if (scanned_) return;
  scanned_ = true;
  namespace fs = std::filesystem;
  for (const std::string& dir : dirs_) {
    if (dir.empty()) continue;
    std::error_code ec;
    std::vector<fs::path> files;
    // The error_code overloads keep a missing or unreadable directory from throwing; the loop
    // stops at the first error and keeps the files listed up to then.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (ext == ".vek") files.push_back(it->path());
    }
    // Sorting makes the load order, and so which font of a repeated name is kept, independent of
    // the order the file system lists entries in.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      std::unique_ptr<fonts::TvekFont> font;
      if (!fonts::LoadVekFont(f.string(), font).ok() || !font) continue;
      // A font that carries no name takes its file stem, e.g. "Script.vek" becomes "Script".
      if (font->Name.empty()) font->Name = f.stem().string();
      if (ByNameScanned(font->Name)) continue;  // the first of a name wins
      fonts_.push_back(std::move(font));
    }
  }
}

fonts::TFont* TDirFontSource::ByNameScanned(const std::string& name) const {
  for (const auto& f : fonts_)
    if (SameName(f->Name, name)) return f.get();
  return nullptr;
}

fonts::TFont* TDirFontSource::ByName(const std::string& name) {
  Scan();
  return ByNameScanned(name);
}

fonts::TFont* TDirFontSource::Find(const FontRec& rec) {
  // Only vector fonts live in font directories; a TrueType reference is
  // answered by a face source.
  if (rec.Kind != 1) return nullptr;
  return ByName(rec.Name);
}

std::vector<std::string> TDirFontSource::Names() {
  Scan();
  std::vector<std::string> out;
  for (const auto& f : fonts_) out.push_back(f->Name);
  return out;
}

}  // namespace qm::text
