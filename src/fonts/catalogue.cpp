/*
 * Builds the font catalogue and keeps a drawing's table of used fonts. Rescan groups the scanned
 * outline faces into one entry per family, adds an entry per alias that carries its target
 * family's faces, sorts these by name, then appends the vector fonts of the configured and the
 * shipped directory, reading only each file's header name. TFontUsed::Obtain reuses a matching
 * font object or loads one from a catalogue entry. ReadFrom resolves each stored record through
 * the catalogue into a fresh table and takes it over only once the stored table was read. WriteTo
 * writes the table back as records.
 */
#include "fonts/catalogue.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "fonts/vek_file.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace qm::fonts {

std::string ReadVekHeaderName(const std::string& path, std::string& reason) {
  reason.clear();
  // The header is at most tag, version, direction and a tagged name.
  std::string bytes;
  // The whole file is read, up to 64 MiB; a nonzero result is an errno value, which strerror turns
  // into the reason.
  if (int e = platform::ReadWholeFile(path, bytes, 64u << 20)) {
    reason = std::strerror(e);
    return {};
  }
  TDrawingReader r(bytes);
  r.Int16();  // the font tag, not checked
  const float version = r.Single();
  std::string name;
  // Versions 3 and 5 have a direction code after the version; version 5 stores a tagged name,
  // version 3 a 21-byte fixed name.
  if (version == 3.0f || version == 5.0f) {
    r.Int16();  // direction code
    name = version == 5.0f ? r.TaggedString() : r.FixedName(21);
  } else {
    // For any other version the header is read again from byte 2: a 16-bit field, then the 21-byte
    // fixed name, with no version.
    TDrawingReader old(std::string_view(bytes).substr(std::min<std::size_t>(2, bytes.size())));
    old.Int16();
    name = old.FixedName(21);
    if (!old.ok()) {
      // The second reader started at byte 2, so its offset is shifted back to a position in the
      // file.
      reason = std::string(StreamErrorText(old.error())) + " at byte " + std::to_string(old.ErrorOffset() + 2);
      return {};
    }
    return platform::Cp1252ToUtf8(name);
  }
  // The reads above are checked together here, so a short file reports where it ran out.
  if (!r.ok()) {
    reason = std::string(StreamErrorText(r.error())) + " at byte " + std::to_string(r.ErrorOffset());
    return {};
  }
  return platform::Cp1252ToUtf8(name);
}

namespace {

// The *.vek files of a directory, in name order.
std::vector<std::string> VekFiles(const std::string& dir) {
  std::vector<std::string> names;
  if (dir.empty()) return names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    // The length test leaves out a file named just ".vek".
    if (name.size() > 4 && platform::HasExtension(name, ".vek")) names.push_back(name);
  }
  ::closedir(d);
  // Sorting the bare names before joining them to the directory orders the files by name.
  std::sort(names.begin(), names.end());
  for (std::string& n : names) n = platform::JoinPath(dir, n);
  return names;
}

std::unique_ptr<TFontItem> TrueTypeItem(const std::string& name, std::vector<platform::TFaceInfo> faces) {
  auto item = std::make_unique<TFontItem>();
  // The face a regular request gets stands for the entry.
  int rep = ChooseFace(faces, 400, false);
  if (rep > 0) std::rotate(faces.begin(), faces.begin() + rep, faces.begin() + rep + 1);
  const platform::TFaceInfo& f = faces.front();
  item->Name = name;
  item->FileName = "\\" + name;
  item->IsVector = 0;
  // When the face has no em size, -2048 is used.
  item->Height = f.unitsPerEm > 0 ? -f.unitsPerEm : -2048;
  item->CellHeight = f.winAscent + f.winDescent;
  item->Faces = std::move(faces);
  return item;
}

}  // namespace

void TFontList::Rescan(const TCatalogueOptions& options) {
  Items.clear();
  Skipped.clear();
  Current = -1;
  platform::TFaceScan scan = platform::ScanFaces(options.faces);
  Skipped = scan.skipped;

  std::vector<std::string> order;
  std::map<std::string, std::vector<platform::TFaceInfo>> families;
  // `order` keeps each family's first appearance, and every list gets at least one face.
  for (platform::TFaceInfo& f : scan.faces) {
    auto& list = families[f.family];
    if (list.empty()) order.push_back(f.family);
    list.push_back(std::move(f));
  }
  std::vector<std::unique_ptr<TFontItem>> outline;
  // Aliases copy their target's faces before the loop below moves the families' lists out. The
  // stable sort then puts an alias ahead of a family of the same name, so FindByName finds the
  // alias first.
  for (const platform::TFaceAlias& a : scan.aliases) {
    auto it = families.find(a.target);
    if (it == families.end()) continue;
    auto item = TrueTypeItem(a.name, it->second);
    item->AliasOf = a.target;
    outline.push_back(std::move(item));
  }
  for (const std::string& family : order) outline.push_back(TrueTypeItem(family, std::move(families[family])));
  std::stable_sort(outline.begin(), outline.end(), [](const auto& x, const auto& y) { return x->Name < y->Name; });
  for (auto& item : outline) Items.push_back(std::move(item));

  std::set<std::string> ownNames;
  // The configured directory comes first. A shipped font whose name it already gave is left out,
  // while duplicates within one directory are all kept.
  for (const std::string* dir : {&options.fontsDir, &options.shippedDir}) {
    const bool shipped = dir == &options.shippedDir;
    for (const std::string& path : VekFiles(*dir)) {
      std::string reason;
      std::string name = ReadVekHeaderName(path, reason);
      if (!reason.empty()) {
        Skipped.push_back({path, reason});
        continue;
      }
      // An empty name is not a read failure, so it is not listed in Skipped.
      if (name.empty()) continue;  // yields no font
      if (shipped && ownNames.count(name)) continue;
      if (!shipped) ownNames.insert(name);
      auto item = std::make_unique<TFontItem>();
      item->FileName = path;
      item->Name = name;
      item->IsVector = 1;
      Items.push_back(std::move(item));
    }
  }
  // Indices are set after every entry is in place, so Index equals the entry's position in Items.
  for (std::size_t i = 0; i < Items.size(); ++i) Items[i]->Index = static_cast<std::int32_t>(i);
}

const TFontItem* TFontList::FindByName(const std::string& name) {
  for (const auto& item : Items)
    if (item->Name == name) {
      Current = item->Index;
      return item.get();
    }
  Current = -1;
  return nullptr;
}

const TFontItem* TFontList::FindVectorByName(const std::string& name) const {
  for (const auto& item : Items)
    if (item->IsVector && item->Name == name) return item.get();
  return nullptr;
}

namespace {

const TFontItem* FindOutline(const TFontList& list, const std::string& name) {
  for (const auto& item : list.Items)
    if (!item->IsVector && item->Name == name) return item.get();
  return nullptr;
}

}  // namespace

TFont* TFontUsed::Obtain(const TFontList& catalogue, bool isVector, const std::string& name, std::int16_t height,
                         const TLogFont& logFont, const std::string& fileName, std::string& error) {
  // Vector fonts match by name alone; TrueType fonts match by name, weight and italic, and their
  // height is not compared.
  for (const auto& f : Fonts) {
    if (isVector) {
      if (!f->IsTrueType() && f->Name == name) return f.get();
    } else if (f->IsTrueType() && f->Name == name) {
      const auto& t = static_cast<const TttfFont&>(*f);
      if (t.LogFont.lfWeight == logFont.lfWeight && t.LogFont.lfItalic == logFont.lfItalic) return f.get();
    }
  }
  if (isVector) {
    std::unique_ptr<TvekFont> font;
    TVekStatus st = LoadVekFont(fileName, font);
    if (!st.ok() || !font) {
      // A load that reports success but gives no font gets the message "the font has no name".
      error = fileName + ": " + (st.message.empty() ? "the font has no name" : st.message);
      return nullptr;
    }
    Fonts.push_back(std::move(font));
    return Fonts.back().get();
  }
  const TFontItem* item = FindOutline(catalogue, name);
  if (!item) {
    error = name + ": no such face";
    return nullptr;
  }
  auto font = TttfFont::Create(name, height, logFont, item->Faces, error, Unite);
  if (!font) return nullptr;
  Fonts.push_back(std::move(font));
  return Fonts.back().get();
}

bool TFontUsed::ReadFrom(TDrawingReader& reader, const TFontList& catalogue) {
  std::vector<TFontRecord> records;
  if (!ReadFontTable(reader, records)) return false;
  // Records are obtained into a fresh table that shares Unite, so duplicate records resolve to one
  // font object. The current table is replaced only after the loop.
  TFontUsed fresh;
  fresh.Unite = Unite;
  for (const TFontRecord& rec : records) {
    const bool isVector = rec.kind == FontKind::Vector;
    // Vector names are looked up among the vector fonts: a vector font
    // named like an installed face is still that vector font.
    const TFontItem* item = isVector ? catalogue.FindVectorByName(rec.name) : FindOutline(catalogue, rec.name);
    if (!item) {
      fresh.Dropped.push_back(rec.name + ": not in the catalogue");
      continue;
    }
    std::string error;
    // Vector records are obtained with height 0 and a default TLogFont, and only the name of a
    // vector record is stored.
    if (!fresh.Obtain(catalogue, isVector, item->Name, isVector ? 0 : rec.height, isVector ? TLogFont{} : rec.logFont,
                      item->FileName, error))
      fresh.Dropped.push_back(rec.name + ": " + error);
  }
  Fonts = std::move(fresh.Fonts);
  Dropped = std::move(fresh.Dropped);
  return true;
}

void TFontUsed::WriteTo(TDrawingWriter& writer) const {
  std::vector<TFontRecord> records;
  records.reserve(Fonts.size());
  for (const auto& f : Fonts) {
    TFontRecord rec;
    rec.name = f->Name;
    if (f->IsTrueType()) {
      const auto& t = static_cast<const TttfFont&>(*f);
      rec.kind = FontKind::TrueType;
      rec.logFont = t.LogFont;
      rec.height = t.Height;
    } else {
      rec.kind = FontKind::Vector;
    }
    records.push_back(std::move(rec));
  }
  WriteFontTable(writer, records);
}

}  // namespace qm::fonts
