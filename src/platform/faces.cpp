/*
 * Builds a catalogue of outline font faces. Fontconfig lists the files, FreeType reads each face's
 * family and metrics, and a binary cache keyed by file size and modification time skips faces that
 * have already been read. ScanFaces gets a configuration from ConfigFor, lists faces with
 * ListOutlineFaces, walks the sorted listing alongside the decoded cache, and calls ReadFaceInfo
 * only for misses. It then rewrites the cache through WriteFileAtomically when anything changed,
 * and finally asks FindAliases which common family names map to scanned families. The FreeType
 * library, the fontconfig configurations and the alias answers are process-wide statics, each
 * behind its own mutex.
 */
#include "platform/faces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/xml_text.h"

namespace qm::platform {

// FT_ERRORS_H expands one FT_ERRORDEF per error between FT_ERROR_START_LIST and FT_ERROR_END_LIST.
// The definitions below turn that list into a switch whose cases return each message. Undefining
// the guard lets the header be included again here. Codes not in the list fall through to the
// "unknown error" text.
std::string FreeTypeErrorText(int error) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) \
  case v:                    \
    return s;
#define FT_ERROR_START_LIST switch (error) {
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
  return "unknown error " + std::to_string(error);
}

// FindAliases looks up each of these names. A name already among the scanned families gets no
// alias.
const std::vector<std::string>& AliasedWindowNames() {
  static const std::vector<std::string> kNames = {"Arial",     "Arial Narrow", "Times New Roman", "Courier New",
                                                  "Helvetica", "Times",        "Courier",         "Calibri",
                                                  "Cambria",   "Georgia"};
  return kNames;
}

// XDG_CACHE_HOME is used only when it is set and absolute. Otherwise the directory is
// $HOME/.cache, or /tmp/.cache when HOME is empty.
std::string FaceCacheDirectory() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg && IsAbsolutePath(xdg)) return JoinPath(xdg, "quillmar");
  const char* home = std::getenv("HOME");
  return JoinPath(JoinPath(home && *home ? home : "/tmp", ".cache"), "quillmar");
}

namespace {

// UTF-16BE (the Windows platform's names) to UTF-8; broken pairs become U+FFFD.
std::string Utf16BeToUtf8(const unsigned char* p, unsigned n) {
  std::string out;
  // A trailing odd byte is ignored, because each step needs two bytes.
  for (unsigned i = 0; i + 1 < n; i += 2) {
    std::uint32_t u = (static_cast<std::uint32_t>(p[i]) << 8) | p[i + 1];
    // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and i
    // skips both units.
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < n) {
      std::uint32_t lo = (static_cast<std::uint32_t>(p[i + 2]) << 8) | p[i + 3];
      if (lo >= 0xDC00 && lo < 0xE000) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    // Lone surrogates become U+FFFD, because AppendUtf8 would otherwise encode them as they stand.
    AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
  }
  return out;
}

// Name ID 1 of the Windows platform, US English first, then any English,
// then any language; "" when the face has none.
std::string WindowsFamilyName(FT_Face face) {
  int best = -1, bestRank = 99;
  FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
    if (name.platform_id != TT_PLATFORM_MICROSOFT || name.name_id != TT_NAME_ID_FONT_FAMILY) continue;
    // Only these two encodings are taken, and both store names as UTF-16BE.
    if (name.encoding_id != TT_MS_ID_UNICODE_CS && name.encoding_id != TT_MS_ID_SYMBOL_CS) continue;
    // For example, language 0x0809 has low byte 0x09 and ranks 1, behind 0x0409 at rank 0.
    int rank = name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 0 : (name.language_id & 0xFF) == 0x09 ? 1 : 2;
    if (rank < bestRank) {
      bestRank = rank;
      best = static_cast<int>(i);
    }
  }
  if (best < 0) return {};
  FT_SfntName name;
  // The name is fetched again by its best index, since only the index was kept during the search.
  FT_Get_Sfnt_Name(face, static_cast<FT_UInt>(best), &name);
  return Utf16BeToUtf8(name.string, name.string_len);
}

struct FtLibrary {
  FT_Library lib = nullptr;
  // If initialisation fails, lib stays null, and ReadFaceInfo reports that.
  FtLibrary() { FT_Init_FreeType(&lib); }
  ~FtLibrary() {
    if (lib) FT_Done_FreeType(lib);
  }
};

// Size and modification time in nanoseconds together decide whether a cached record still
// describes the file.
bool StatKey(const std::string& file, std::int64_t& size, std::int64_t& mtimeNs) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return false;
  size = static_cast<std::int64_t>(st.st_size);
  // For example, 2 seconds and 5 nanoseconds give 2000000005.
  mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

}  // namespace

std::string ReadFaceInfo(const std::string& file, std::int32_t faceIndex, TFaceInfo& out) {
  static FtLibrary ft;  // FreeType state shared by the scans of this process
  static std::mutex lock;
  // Every call takes this one lock, so the shared library handle is used by one thread at a time.
  std::lock_guard<std::mutex> guard(lock);
  if (!ft.lib) return "FreeType could not start";
  FT_Face face = nullptr;
  FT_Error err = FT_New_Face(ft.lib, file.c_str(), faceIndex, &face);
  if (err) return FreeTypeErrorText(err);
  std::string reason;
  // Bitmap faces and faces with zero units per em are refused with a reason, and out is left
  // untouched.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    reason = "not an outline face";
  } else {
    out.file = file;
    out.faceIndex = faceIndex;
    out.family = WindowsFamilyName(face);
    if (out.family.empty() && face->family_name) out.family = face->family_name;
    out.unitsPerEm = face->units_per_EM;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (os2 && os2->version != 0xFFFF) {
      out.winAscent = os2->usWinAscent;
      out.winDescent = os2->usWinDescent;
      out.weight = os2->usWeightClass ? os2->usWeightClass : 400;
      // Italic comes from fsSelection bit 0 or from FreeType's style flag, whichever is set.
      out.italic = (os2->fsSelection & 1) != 0 || (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    } else {
      out.winAscent = hhea ? hhea->Ascender : face->ascender;
      // The hhea descender is negative, while winDescent is kept positive like the OS/2 value.
      out.winDescent = hhea ? -hhea->Descender : -face->descender;
      out.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
      out.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    }
    // When winAscent is 0, the ascender falls back to hhea or to FreeType's face value.
    out.ascender = out.winAscent ? out.winAscent : (hhea ? hhea->Ascender : face->ascender);
    // A face with no family name is refused even though out has been filled.
    if (out.family.empty()) reason = "the face has no family name";
  }
  FT_Done_Face(face);
  return reason;
}

namespace {

// ---- the cache file --------------------------------------------------------

constexpr char kCacheMagic[8] = {'Q', 'M', 'F', 'A', 'C', 'E', 'S', '1'};
// Upper bound on one decoded text, so a corrupt length cannot allocate much.
constexpr std::size_t kMaxCacheText = 4096;

// Appends little-endian values. U32(0x01020304) appends the bytes 04 03 02 01, and a text is its
// length as U32 followed by its bytes.
struct Put {
  std::string& s;
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void I64(std::int64_t v) {
    auto u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
  }
  void Text(const std::string& t) {
    U32(static_cast<std::uint32_t>(t.size()));
    s += t;
  }
};

// Once a read fails, ok stays false and every later read returns 0 or empty, so callers check ok
// once at the end. pos never passes s.size(), so s.size() - pos cannot wrap.
struct Get {
  std::string_view s;
  std::size_t pos = 0;
  bool ok = true;
  std::uint32_t U32() {
    if (!ok || s.size() - pos < 4) return Fail();
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[pos + i])) << (8 * i);
    pos += 4;
    return v;
  }
  std::int64_t I64() {
    if (!ok || s.size() - pos < 8) return Fail();
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[pos + i])) << (8 * i);
    pos += 8;
    return static_cast<std::int64_t>(v);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::string Text() {
    std::uint32_t n = U32();
    if (!ok || n > kMaxCacheText || n > s.size() - pos) {
      Fail();
      return {};
    }
    std::string t(s.substr(pos, n));
    pos += n;
    return t;
  }
  std::uint32_t Fail() {
    ok = false;
    return 0;
  }
};

// The smallest face record: five texts' lengths are not all there, but the
// fixed fields are (index, 5 metrics, weight, italic, two keys).
constexpr std::size_t kMinFaceRecord = 4 * 3 + 4 * 7 + 16;
// A refused record's fixed part: two text lengths, the index and two 64-bit keys, 28 bytes.
constexpr std::size_t kMinRefusedRecord = 4 * 2 + 4 + 16;

}  // namespace

// The layout is the magic, the face count with its records, then the refused count with its
// records. Signed values are stored as their two's-complement U32, and I32 reads them back.
std::string EncodeFaceCache(const TFaceCacheContents& c) {
  std::string out(kCacheMagic, sizeof kCacheMagic);
  Put p{out};
  p.U32(static_cast<std::uint32_t>(c.faces.size()));
  for (const TFaceInfo& f : c.faces) {
    p.Text(f.file);
    p.U32(static_cast<std::uint32_t>(f.faceIndex));
    p.Text(f.format);
    p.Text(f.family);
    p.U32(static_cast<std::uint32_t>(f.unitsPerEm));
    p.U32(static_cast<std::uint32_t>(f.winAscent));
    p.U32(static_cast<std::uint32_t>(f.winDescent));
    p.U32(static_cast<std::uint32_t>(f.ascender));
    p.U32(static_cast<std::uint32_t>(f.weight));
    p.U32(f.italic ? 1 : 0);
    p.I64(f.fileSize);
    p.I64(f.mtimeNs);
  }
  p.U32(static_cast<std::uint32_t>(c.refused.size()));
  for (const auto& r : c.refused) {
    p.Text(r.file);
    p.U32(static_cast<std::uint32_t>(r.faceIndex));
    p.I64(r.fileSize);
    p.I64(r.mtimeNs);
    p.Text(r.reason);
  }
  return out;
}

// Everything is decoded into a local object first. out is replaced only when the whole buffer
// checks out, so a bad cache leaves it unchanged.
bool DecodeFaceCache(std::string_view bytes, TFaceCacheContents& out) {
  if (bytes.size() < sizeof kCacheMagic || std::memcmp(bytes.data(), kCacheMagic, sizeof kCacheMagic) != 0)
    return false;
  Get g{bytes, sizeof kCacheMagic};
  TFaceCacheContents c;
  std::uint32_t n = g.U32();
  // Each face needs at least 56 bytes, so with 560 bytes left the count may be at most 10. A
  // corrupt count cannot force a huge reserve.
  if (!g.ok || n > (bytes.size() - g.pos) / kMinFaceRecord) return false;
  c.faces.reserve(n);
  // A read that fails partway leaves family empty, so the check below rejects the record.
  for (std::uint32_t i = 0; i < n && g.ok; ++i) {
    TFaceInfo f;
    f.file = g.Text();
    f.faceIndex = g.I32();
    f.format = g.Text();
    f.family = g.Text();
    f.unitsPerEm = g.I32();
    f.winAscent = g.I32();
    f.winDescent = g.I32();
    f.ascender = g.I32();
    f.weight = g.I32();
    std::uint32_t italic = g.U32();
    f.fileSize = g.I64();
    f.mtimeNs = g.I64();
    // Records with values FreeType could not have produced are rejected, and the whole cache with
    // them.
    if (italic > 1 || f.unitsPerEm <= 0 || f.unitsPerEm > 65535 || f.family.empty() || f.faceIndex < 0 ||
        f.weight < 0 || f.weight > 1000)
      return false;
    f.italic = italic == 1;
    c.faces.push_back(std::move(f));
  }
  std::uint32_t m = g.U32();
  if (!g.ok || m > (bytes.size() - g.pos) / kMinRefusedRecord) return false;
  for (std::uint32_t i = 0; i < m && g.ok; ++i) {
    TFaceCacheContents::Refused r;
    r.file = g.Text();
    r.faceIndex = g.I32();
    r.fileSize = g.I64();
    r.mtimeNs = g.I64();
    r.reason = g.Text();
    c.refused.push_back(std::move(r));
  }
  // Trailing bytes after the last record also reject the cache.
  if (!g.ok || g.pos != bytes.size()) return false;
  out = std::move(c);
  return true;
}

namespace {

// ---- fontconfig ------------------------------------------------------------

std::string XmlEscape(std::string_view s) {
  // Escapes a path for use as XML element content in the configuration text below.
  std::string out;
  AppendXmlText(out, s, TXmlPlace::Content);
  return out;
}

// The configuration for a QUILLMAR_FACE_DIRS value ("" : the system's). Kept
// for the process and brought up to date when fonts change.
// `generation` tells configurations apart (a new one may reuse an old
// one's address).
FcConfig* ConfigFor(const std::string& dirs, std::uint64_t& generation) {
  static std::mutex lock;
  static std::map<std::string, std::pair<FcConfig*, std::uint64_t>> configs;
  static std::uint64_t made = 0;
  std::lock_guard<std::mutex> guard(lock);
  auto it = configs.find(dirs);
  if (it != configs.end()) {
    // FcConfigUptoDate is false once the configuration's files or font directories have changed.
    // The old configuration is then destroyed and built again.
    if (FcConfigUptoDate(it->second.first)) {
      generation = it->second.second;
      return it->second.first;
    }
    FcConfigDestroy(it->second.first);
    configs.erase(it);
  }
  FcConfig* cfg = nullptr;
  if (dirs.empty()) {
    cfg = FcInitLoadConfigAndFonts();
  } else {
    // The system's rules (conf.d: aliases, substitutes) without its font
    // directories, and only the given ones.
    std::string xml = "<?xml version=\"1.0\"?><fontconfig>";
    // Used when fontconfig does not give its own conf.d path.
    std::string confd = "/etc/fonts/conf.d";
    if (FcChar8* path = FcConfigFilename(reinterpret_cast<const FcChar8*>("conf.d"))) {
      confd = reinterpret_cast<const char*>(path);
      FcStrFree(path);
    }
    xml += "<include ignore_missing=\"yes\">" + XmlEscape(confd) + "</include>";
    std::size_t start = 0;
    // Splits on ':'. For example, "a::b:" yields a, b and two empty parts, which are skipped. The
    // <= lets the last part be handled.
    while (start <= dirs.size()) {
      std::size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string dir = dirs.substr(start, end - start);
      if (!dir.empty()) xml += "<dir>" + XmlEscape(dir) + "</dir>";
      start = end + 1;
    }
    xml += "<cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
    cfg = FcConfigCreate();
    // A configuration that fails to parse or build is destroyed and not stored, so the next call
    // tries again.
    if (cfg && (!FcConfigParseAndLoadFromMemory(cfg, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse) ||
                !FcConfigBuildFonts(cfg))) {
      FcConfigDestroy(cfg);
      cfg = nullptr;
    }
  }
  if (cfg) {
    // Each configuration built gets a new number, even for the same dirs value.
    generation = ++made;
    configs[dirs] = {cfg, generation};
  }
  return cfg;
}

struct FcFace {
  std::string file;
  int index = 0;
  std::string format;
};

std::vector<FcFace> ListOutlineFaces(FcConfig* cfg) {
  std::vector<FcFace> out;
  FcPattern* pat = FcPatternCreate();
  // Asks fontconfig for every face, returning only these properties.
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_OUTLINE, nullptr);
  FcFontSet* set = FcFontList(cfg, pat, os);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  if (!set) return out;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    int index = 0;
    FcBool outline = FcFalse;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
    if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
    // Faces without an FC_OUTLINE value are kept, and only an explicit false is skipped.
    if (FcPatternGetBool(p, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) continue;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    std::string fmt = reinterpret_cast<const char*>(format);
    // Only TrueType and CFF formats are read, and the format string is later copied into each
    // record.
    if (fmt != "TrueType" && fmt != "CFF") continue;
    // Named instances of a variable face: its default instance stands for them.
    if (index < 0 || (index >> 16) != 0) continue;
    out.push_back({reinterpret_cast<const char*>(file), index, std::move(fmt)});
  }
  FcFontSetDestroy(set);
  // fontconfig's order depends on its caches; a stable order keeps the
  // catalogue the same from run to run.
  std::sort(out.begin(), out.end(),
            [](const FcFace& a, const FcFace& b) { return std::tie(a.file, a.index) < std::tie(b.file, b.index); });
  // Removes repeated (file, index) pairs, which are adjacent after the sort.
  out.erase(std::unique(out.begin(), out.end(),
                        [](const FcFace& a, const FcFace& b) { return a.file == b.file && a.index == b.index; }),
            out.end());
  return out;
}

// For each name in AliasedWindowNames that is not itself scanned, the first strongly bound
// substitute that is a scanned family becomes its alias, so each name gets at most one.
std::vector<TFaceAlias> FindAliases(FcConfig* cfg, std::uint64_t generation, const std::vector<TFaceInfo>& faces) {
  std::set<std::string> families;
  for (const TFaceInfo& f : faces) families.insert(f.family);
  // fontconfig's substitution runs every rule of its configuration; the
  // answer for the same configuration and families is kept.
  static std::mutex lock;
  static std::map<std::pair<std::uint64_t, std::set<std::string>>, std::vector<TFaceAlias>> known;
  std::lock_guard<std::mutex> guard(lock);
  // The generation in the key keeps a rebuilt configuration from reusing answers from its
  // predecessor.
  auto key = std::make_pair(generation, families);
  // The stored vector is returned by copy.
  if (auto it = known.find(key); it != known.end()) return it->second;
  // The entry is created here and filled in place below, so a later call with the same key finds
  // it.
  std::vector<TFaceAlias>& out = known[std::move(key)];
  for (const std::string& name : AliasedWindowNames()) {
    if (families.count(name)) continue;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(cfg, pat, FcMatchPattern);
    FcValue v;
    FcValueBinding binding;
    for (int id = 0; FcPatternGetWithBinding(pat, FC_FAMILY, id, &v, &binding) == FcResultMatch; ++id) {
      // Only values bound strongly count, and weak ones are passed over.
      if (v.type != FcTypeString || binding != FcValueBindingStrong) continue;
      std::string family = reinterpret_cast<const char*>(v.u.s);
      // The name itself and families that were not scanned are skipped, and the search goes on to
      // the next value.
      if (family == name || !families.count(family)) continue;
      out.push_back({name, family});
      break;
    }
    FcPatternDestroy(pat);
  }
  return out;
}

}  // namespace

TFaceScan ScanFaces(const TFaceScanOptions& options) {
  TFaceScan scan;
  const char* env = std::getenv("QUILLMAR_FACE_DIRS");
  std::uint64_t generation = 0;
  // An unset QUILLMAR_FACE_DIRS and an empty one both select the system configuration.
  FcConfig* cfg = ConfigFor(env ? env : "", generation);
  // Without a configuration the scan is empty and cacheFile stays unset.
  if (!cfg) return scan;

  std::string cacheDir = options.cacheDir.empty() ? FaceCacheDirectory() : options.cacheDir;
  // One cache per set of face directories, so tests and benchmarks on
  // their own sets do not throw away the system's.
  std::string name = "faces.cache";
  if (env && *env) {
    // Hashes the value byte by byte, XOR and then multiply, into 64 bits written as 16 hex digits,
    // giving one cache name per directory list.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : std::string_view(env)) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    name = std::string("faces-") + hex + ".cache";
  }
  scan.cacheFile = JoinPath(cacheDir, name);
  TFaceCacheContents cached;
  bool cacheRead = false;
  if (options.useCache) {
    std::string bytes;
    // A cache that is missing, too large or malformed counts as absent, and changed becomes true.
    cacheRead = ReadWholeFile(scan.cacheFile, bytes, 64u << 20) == 0 && DecodeFaceCache(bytes, cached);
  }
  // The cache is written in the listing's (file, index) order, so one walk
  // along both finds the hits; a cache in another order only costs misses.
  auto before = [](const std::string& f1, int i1, const std::string& f2, int i2) {
    const int c = f1.compare(f2);
    return c < 0 || (c == 0 && i1 < i2);
  };
  std::size_t nextFace = 0, nextRefused = 0;
  std::vector<TFaceCacheContents::Refused> refused;
  bool changed = !cacheRead;
  const std::vector<FcFace> listed = ListOutlineFaces(cfg);
  scan.faces.reserve(listed.size());
  for (const FcFace& fc : listed) {
    std::int64_t size = 0, mtime = 0;
    // A file that cannot be stat'ed is left out entirely, in neither faces nor skipped.
    if (!StatKey(fc.file, size, mtime)) continue;
    // Cached records that sort before the listed face belong to faces no longer listed and are
    // passed over.
    while (nextFace < cached.faces.size() &&
           before(cached.faces[nextFace].file, cached.faces[nextFace].faceIndex, fc.file, fc.index))
      ++nextFace;
    if (nextFace < cached.faces.size()) {
      TFaceInfo& f = cached.faces[nextFace];
      // A hit needs the same file, index, size and modification time. The record is moved out of
      // the cache.
      if (f.file == fc.file && f.faceIndex == fc.index && f.fileSize == size && f.mtimeNs == mtime) {
        scan.faces.push_back(std::move(f));
        // The format always comes from the current listing, not from the cache.
        scan.faces.back().format = fc.format;
        ++nextFace;
        continue;
      }
    }
    while (nextRefused < cached.refused.size() &&
           before(cached.refused[nextRefused].file, cached.refused[nextRefused].faceIndex, fc.file, fc.index))
      ++nextRefused;
    if (nextRefused < cached.refused.size()) {
      TFaceCacheContents::Refused& r = cached.refused[nextRefused];
      // A face refused before is refused again with its stored reason, without opening the file.
      if (r.file == fc.file && r.faceIndex == fc.index && r.fileSize == size && r.mtimeNs == mtime) {
        scan.skipped.push_back({fc.file, r.reason});
        refused.push_back(std::move(r));
        ++nextRefused;
        continue;
      }
    }
    // A miss: the file is opened, and the cache will be rewritten.
    changed = true;
    ++scan.opened;
    TFaceInfo f;
    std::string reason = ReadFaceInfo(fc.file, fc.index, f);
    if (!reason.empty()) {
      refused.push_back({fc.file, fc.index, size, mtime, reason});
      scan.skipped.push_back({fc.file, reason});
      continue;
    }
    f.format = fc.format;
    f.fileSize = size;
    f.mtimeNs = mtime;
    scan.faces.push_back(std::move(f));
  }
  // Counts that differ catch faces that disappeared, which the walk itself does not mark.
  if (scan.faces.size() != cached.faces.size() || refused.size() != cached.refused.size()) changed = true;
  // The cache is written only when it is in use, something changed, and its directory is usable.
  if (options.useCache && changed && EnsureDirectory(cacheDir, true) == 0) {
    // A cache that cannot be written only costs time at the next scan.
    TFaceCacheContents fresh{scan.faces, std::move(refused)};
    // The rename still replaces the cache whole, and the result is ignored.
    WriteFileAtomically(scan.cacheFile, EncodeFaceCache(fresh), Flush::No);
  }
  // Aliases are found on every scan, including one served entirely from the cache.
  scan.aliases = FindAliases(cfg, generation, scan.faces);
  return scan;
}

}  // namespace qm::platform
