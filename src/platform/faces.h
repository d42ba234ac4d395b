#pragma once
// The outline faces installed on the system (TrueType and CFF, through
// fontconfig and FreeType), with the metrics the font catalogue needs, the
// Windows family names faces are known by in drawings, and the aliases that
// give the common Windows names ("Arial", "Times New Roman"…) to their
// metric-compatible substitutes.
//
// What needs FreeType (names, em size, metrics, weight, slant) is kept in a
// face cache under the user's cache directory, keyed by path, face index,
// size and modification time, so a rescan opens only new or changed faces.
//
// QUILLMAR_FACE_DIRS (directories separated by ':') replaces the installed
// faces by those of the directories; fontconfig's rules still apply.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::platform {

struct TFaceInfo {
  std::string file;
  std::int32_t faceIndex = 0;
  std::string format;           // "TrueType" or "CFF"
  std::string family;           // the Windows family name (UTF-8)
  std::int32_t unitsPerEm = 0;
  std::int32_t winAscent = 0;   // OS/2, else the hhea ascender
  std::int32_t winDescent = 0;  // OS/2, else −(hhea descender)
  std::int32_t ascender = 0;    // the ascent glyphs are measured with: usWinAscent, else hhea
  std::int32_t weight = 400;    // OS/2 weight class
  bool italic = false;
  // Cache key besides file and index.
  std::int64_t fileSize = 0;
  std::int64_t mtimeNs = 0;
  bool operator==(const TFaceInfo&) const = default;
};

// A Windows family name that is not installed itself, resolved to the
// installed family fontconfig binds strongly to it.
struct TFaceAlias {
  std::string name;    // "Arial"
  std::string target;  // "Liberation Sans"
};

struct TSkippedFile {
  std::string file;
  std::string reason;
};

struct TFaceScan {
  std::vector<TFaceInfo> faces;  // in fontconfig's order
  std::vector<TFaceAlias> aliases;
  std::vector<TSkippedFile> skipped;  // faces FreeType refused
  std::string cacheFile;
  int opened = 0;  // faces opened with FreeType (cache misses)
};

struct TFaceScanOptions {
  // "" : $XDG_CACHE_HOME/quillmar, else ~/.cache/quillmar.
  std::string cacheDir;
  bool useCache = true;
};

// The names aliases are made for, in this order.
const std::vector<std::string>& AliasedWindowNames();

TFaceScan ScanFaces(const TFaceScanOptions& options = {});

// $XDG_CACHE_HOME/quillmar, else ~/.cache/quillmar.
std::string FaceCacheDirectory();

// A FreeType error as its text from FreeType's own table ("unknown error"
// for a code it lacks).
std::string FreeTypeErrorText(int error);

// Reads the identifying data of one face with FreeType. Result "" or the
// reason the face was refused.
std::string ReadFaceInfo(const std::string& file, std::int32_t faceIndex, TFaceInfo& out);

// The face cache's contents: faces read, and faces FreeType refused with
// the key they were refused under (so they are not opened again).
struct TFaceCacheContents {
  std::vector<TFaceInfo> faces;
  struct Refused {
    std::string file;
    std::int32_t faceIndex = 0;
    std::int64_t fileSize = 0;
    std::int64_t mtimeNs = 0;
    std::string reason;
    bool operator==(const Refused&) const = default;
  };
  std::vector<Refused> refused;
};
// The cache as bytes. Parsing is strict: any fault refuses the whole cache
// (the caller then rebuilds it) and leaves `out` as it was.
std::string EncodeFaceCache(const TFaceCacheContents& contents);
bool DecodeFaceCache(std::string_view bytes, TFaceCacheContents& out);

}  // namespace qm::platform
