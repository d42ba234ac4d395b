#pragma once
// The font catalogue: the installed outline faces (one entry per Windows
// family name, plus the common Windows names fontconfig substitutes), then
// the vector fonts of the fonts directory and of the shipped fonts
// directory. And the table of used fonts: the font objects a drawing's text
// uses, stored with the drawing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fonts/ttf_font.h"
#include "model/stream.h"
#include "persist/font_table.h"
#include "platform/faces.h"

namespace qm::fonts {

struct TFontItem {
  std::string FileName;  // vector: the file's path; TrueType: "\" + name
  std::string Name;      // vector: the name in the file; TrueType: the family name
  std::int32_t IsVector = 0;
  std::int32_t Height = 0;      // TrueType: −(em size), −2048 when it has none
  std::int32_t CellHeight = 0;  // TrueType: usWinAscent + usWinDescent
  std::int32_t Index = 0;
  // TrueType: the family's faces (of the alias's target for an alias),
  // the face that stands for the entry first.
  std::vector<platform::TFaceInfo> Faces;
  std::string AliasOf;  // the family an alias resolves to
};

struct TCatalogueOptions {
  std::string fontsDir;    // the configured fonts directory ("" none)
  std::string shippedDir;  // the shipped fonts ("" none)
  platform::TFaceScanOptions faces;
};

// The name a vector font file gives in its header, as the catalogue reads
// it (the rest of the file is not read). "" with `reason` set when the
// header cannot be read; "" without a reason for a font with an empty name.
std::string ReadVekHeaderName(const std::string& path, std::string& reason);

class TFontList {
 public:
  // Frees the entries, then adds the faces, the aliases (sorted by name
  // together), then the vector fonts.
  void Rescan(const TCatalogueOptions& options);
  // The first entry whose Name equals `name` (exact, case-sensitive); sets
  // Current to its index or −1.
  const TFontItem* FindByName(const std::string& name);
  // The first vector entry of the name (the used-font table's kind-1 names).
  const TFontItem* FindVectorByName(const std::string& name) const;

  std::vector<std::unique_ptr<TFontItem>> Items;
  std::int32_t Current = -1;
  // Files left out, with the reason (unreadable font headers, faces
  // FreeType refused).
  std::vector<platform::TSkippedFile> Skipped;
};

// The table of used fonts.
class TFontUsed {
 public:
  // The first font of the table that matches — vector: a non-TrueType font
  // of the name; TrueType: a TrueType font of the name with the same
  // lfWeight and lfItalic — or one loaded or created now and appended.
  // None when the font cannot be obtained (`error` says why).
  TFont* Obtain(const TFontList& catalogue, bool isVector, const std::string& name, std::int16_t height,
                const TLogFont& logFont, const std::string& fileName, std::string& error);

  // Replaces the table by the one read: records whose font the catalogue
  // does not know, or that cannot be obtained, are dropped. On a stream
  // failure the table is left as it was.
  bool ReadFrom(TDrawingReader& reader, const TFontList& catalogue);
  void WriteTo(TDrawingWriter& writer) const;

  std::vector<std::unique_ptr<TFont>> Fonts;
  TLetterUnion Unite;  // handed to TrueType fonts for their letter union
  // Records dropped by the last ReadFrom ("name: reason").
  std::vector<std::string> Dropped;
};

}  // namespace qm::fonts
