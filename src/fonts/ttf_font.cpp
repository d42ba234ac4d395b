/*
 * Turns TrueType and OpenType glyph outlines, read through FreeType in unscaled font units, into
 * letters of the glyph space. It also maps character-set codes to and from Unicode through code
 * page tables built with iconv. TttfFont::Create starts a FreeType library, picks and opens the
 * face nearest the logical font's weight and slant, measures RefHeight from a probe letter and
 * caches a space; GetLetter then builds each missing letter through BuildLetter and keeps it.
 * BuildLetter finds the code in a charmap, loads the outline and may embolden or shear it, scales
 * x to the black box and y to RefHeight, and walks the outline with TOutlineBuilder, whose
 * callbacks turn lines, conics and cubics into chains. Code page tables live in a process-wide map
 * behind a mutex, and Impl keeps one table pointer so that codes of the same set skip that lookup.
 */
#include "fonts/ttf_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "fonts/cubic_conics.h"

namespace qm::fonts {

// Keeps the best index while scanning: a face whose slant matches beats one whose slant does not,
// and among faces equal on slant the smaller weight distance wins, with a tie going to the lighter
// face. For example, with faces of weight 300 and 500 and a request of 400, both are 100 away and
// 300 is kept.
int ChooseFace(const std::vector<platform::TFaceInfo>& faces, int weight, bool italic) {
  int best = -1;
  for (int i = 0; i < static_cast<int>(faces.size()); ++i) {
    // The first face is the starting candidate; an empty list leaves -1.
    if (best < 0) {
      best = i;
      continue;
    }
    const platform::TFaceInfo& a = faces[static_cast<std::size_t>(i)];
    const platform::TFaceInfo& b = faces[static_cast<std::size_t>(best)];
    const bool aSlant = a.italic == italic, bSlant = b.italic == italic;
    if (aSlant != bSlant) {
      if (aSlant) best = i;
      continue;
    }
    const int da = std::abs(a.weight - weight), db = std::abs(b.weight - weight);
    if (da < db || (da == db && a.weight < b.weight)) best = i;
  }
  return best;
}

namespace {

// Maps a character set to the iconv name of its code page; any set not listed, 0 and 1 among them,
// reads as CP1252.
const char* CodePageOf(std::uint8_t charSet) {
  switch (charSet) {
    case 177: return "CP1255";
    case 161: return "CP1253";
    case 162: return "CP1254";
    case 163: return "CP1258";
    case 178: return "CP1256";
    case 186: return "CP1257";
    case 204: return "CP1251";
    case 238: return "CP1250";
    case 222: return "CP874";
    case 255: return "CP437";
    default: return "CP1252";
  }
}

// Sets whose codes below 256 this file reads only as ASCII; CodeToUnicode and UnicodeToCode give
// them no code page table.
bool DoubleByte(std::uint8_t charSet) {
  return charSet == 128 || charSet == 129 || charSet == 130 || charSet == 134 || charSet == 136;
}

// The 256 characters of a code page (0: none), made once per code page.
const std::array<std::uint32_t, 256>& CodePageTable(const char* codePage) {
  // The map is shared by every caller. The mutex covers lookup and creation, and the returned
  // reference stays valid after unlock because std::map never moves its elements.
  static std::mutex lock;
  static std::map<std::string, std::array<std::uint32_t, 256>> tables;
  std::lock_guard<std::mutex> guard(lock);
  auto it = tables.find(codePage);
  if (it != tables.end()) return it->second;
  std::array<std::uint32_t, 256> table{};
  // A code page that iconv cannot open falls back to CP1252; if that also fails, the table stays
  // all zero and is still cached.
  iconv_t cd = iconv_open("UTF-32LE", codePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-32LE", "CP1252");
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      unsigned char out[16] = {};
      char* ip = &in;
      char* op = reinterpret_cast<char*>(out);
      std::size_t il = 1, ol = sizeof out;
      // Resets the converter's shift state so that each byte converts on its own.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // A byte the code page cannot convert keeps 0 in the table.
      if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) continue;
      iconv(cd, nullptr, nullptr, &op, &ol);  // a code page that holds a base letter back
      // Only a full four-byte UTF-32LE unit is stored, assembled little-endian from the first
      // character out; shorter output leaves 0.
      if (sizeof out - ol >= 4)
        table[static_cast<std::size_t>(b)] = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<std::uint32_t>(out[3]) << 24);
    }
    iconv_close(cd);
  }
  // Cached under the code page name, so sets that share a code page share a table.
  return tables.emplace(codePage, table).first->second;
}

}  // namespace

// Codes from 256 on and symbol-set codes pass through unchanged. For example, code 0x41 in set 0
// reads entry 0x41 of the CP1252 table.
std::uint32_t CodeToUnicode(std::uint16_t code, std::uint8_t charSet) {
  if (code >= 256) return code;
  if (charSet == 2) return code;
  // A double-byte set's single byte means nothing here, so codes 128..255 give 0.
  if (DoubleByte(charSet)) return code < 128 ? code : 0;
  return CodePageTable(CodePageOf(charSet))[code];
}

// Maps a character back to a code that can be stored; every path that cannot store it ends at 0.
std::uint16_t UnicodeToCode(char32_t ch, std::uint8_t charSet) {
  if (ch == 0) return 0;
  // ASCII is the same in every set, so it skips the tables.
  if (ch < 0x80) return static_cast<std::uint16_t>(ch);
  if (charSet == 2) {
    if (ch < 0x100) return static_cast<std::uint16_t>(ch);
    // The private-use character 0xF000 + byte, which BuildLetter looks up first in symbol
    // charmaps, folds back to the byte.
    if (ch >= 0xF000 && ch <= 0xF0FF) return static_cast<std::uint16_t>(ch - 0xF000);
  } else if (!DoubleByte(charSet)) {
    const std::array<std::uint32_t, 256>& table = CodePageTable(CodePageOf(charSet));
    // A linear search over the upper half of the table: the first byte whose entry matches wins,
    // and a character the code page lacks falls through.
    for (std::size_t b = 0x80; b < 256; ++b)
      if (table[b] == ch) return static_cast<std::uint16_t>(b);
  }
  // Outside the code page, a Basic Multilingual Plane character from U+0100 on is stored as
  // itself, so U+4E2D gives 0x4E2D. U+0080..U+00FF not found above, surrogates and anything beyond
  // U+FFFF give 0.
  if (ch >= 0x100 && ch <= 0xFFFF && !(ch >= 0xD800 && ch < 0xE000)) return static_cast<std::uint16_t>(ch);
  return 0;
}

// Only a TttfFont carries a LogFont; any other font reports 177 when it writes right to left, else
// 1, which reads as CP1252.
std::uint8_t FontCharSet(const TFont& font) {
  if (const auto* tt = dynamic_cast<const TttfFont*>(&font)) return tt->LogFont.lfCharSet;
  return font.IsRightToLeft() ? 177 : 1;
}

namespace {

// The same, with the code page's table kept by the caller.
std::uint32_t CodeToUnicode(std::uint16_t code, std::uint8_t charSet, const std::array<std::uint32_t, 256>*& table,
                            int& tableSet) {
  // These cases never consult a table, so the cached pointer is left as it is.
  if (code >= 256 || charSet == 2 || DoubleByte(charSet)) return qm::fonts::CodeToUnicode(code, charSet);
  // tableSet starts at -1 in Impl, so the first table lookup always runs; after that the lookup
  // repeats only when the set changes.
  if (tableSet != charSet) {
    table = &CodePageTable(CodePageOf(charSet));
    tableSet = charSet;
  }
  return (*table)[code];
}

// Leaves an already active charmap of that encoding alone and otherwise tries to select one; false
// when the face has none.
bool UseCharmap(FT_Face face, FT_Encoding encoding) {
  return (face->charmap && face->charmap->encoding == encoding) || FT_Select_Charmap(face, encoding) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------

struct TttfFont::Impl {
  // Owned by Impl and freed last in the destructor, after every face made from it.
  FT_Library lib = nullptr;
  std::vector<platform::TFaceInfo> faces;
  // Parallel to faces: the FreeType face opened for each entry, null until first use. Create sizes
  // it to match faces.
  std::vector<FT_Face> opened;
  // Index of the face the last Face call chose, read by CurrentFace and BuildLetter.
  int current = 0;
  // The code page table for tableSet, kept between BuildLetter calls by the caching CodeToUnicode.
  const std::array<std::uint32_t, 256>* table = nullptr;
  int tableSet = -1;

  ~Impl() {
    for (FT_Face f : opened)
      if (f) FT_Done_Face(f);
    if (lib) FT_Done_FreeType(lib);
  }
  // The face for a weight and slant, opened on first use.
  FT_Face Face(int weight, bool italic, std::string& error) {
    // current moves to the chosen face before that face is opened, so it names that face even when
    // opening fails.
    int i = ChooseFace(faces, weight, italic);
    if (i < 0) {
      error = "the font has no faces";
      return nullptr;
    }
    current = i;
    auto idx = static_cast<std::size_t>(i);
    if (!opened[idx]) {
      // A face that failed to open stays null and is tried again on the next request.
      FT_Error e = FT_New_Face(lib, faces[idx].file.c_str(), faces[idx].faceIndex, &opened[idx]);
      if (e) {
        opened[idx] = nullptr;
        error = faces[idx].file + ": " + platform::FreeTypeErrorText(e);
        return nullptr;
      }
    }
    return opened[idx];
  }
};

namespace {

// True when the points are apart by at least tol along either axis, not by distance.
bool Differ(const TPointD& a, const TPointD& b, double tol) {
  return std::fabs(a.x - b.x) >= tol || std::fabs(a.y - b.y) >= tol;
}

// The quadratic segment rule: a curve when the control point differs from
// both ends, else the lines that remain.
void AddQuadSegment(TChain& chain, const TPointD& s, const TPointD& c, const TPointD& e) {
  // The tolerance is in glyph space units. When all three points coincide, nothing is added.
  const bool sc = Differ(s, c, 0.0001), ce = Differ(c, e, 0.0001);
  if (sc && ce) {
    // Type 3 carries the control point and the weight WeightRule gives; the lines below pass
    // kFarPoint and FarValue in those slots.
    chain.AddSegment(3, s, c, e, WeightRule(s, c, e));
    return;
  }
  if (sc) chain.AddSegment(1, s, c, kFarPoint, FarValue);
  if (ce) chain.AddSegment(1, c, e, kFarPoint, FarValue);
}

// Contours made while FreeType walks the outline (font units in, glyph
// space out). The walk hands over coordinates doubled (kOutlineShift): the
// on-curve point implied between two control points is their midpoint, which
// FreeType works out in the integers it hands over, so in doubled units it is
// exact where in font units it would be truncated. FreeType closes every
// contour with a line back to its start; that line waits until the walk goes
// on (then it was an ordinary line) or the contour ends (then it counts only
// when it has a length).
constexpr int kOutlineShift = 1;
constexpr double kOutlineUnit = 1.0 / (1 << kOutlineShift);

// Undoes the shift: a handed-over 2001 becomes 1000.5 font units.
TPointD FontUnits(const FT_Vector& v) {
  return {static_cast<double>(v.x) * kOutlineUnit, static_cast<double>(v.y) * kOutlineUnit};
}

// Per-walk state. x is shifted by boxMin and scaled by sx, and y is scaled by sy. start and
// current are in glyph space, while startF and currentF keep the raw doubled coordinates for exact
// comparisons and for the cubic converter.
struct TOutlineBuilder {
  TLetter* letter = nullptr;
  double boxMin = 0, sx = 1, sy = 1, tolerance = 1;
  std::unique_ptr<TChain> chain;
  TPointD start{}, current{};
  FT_Vector currentF{};
  bool pendingClose = false;
  // Reused across cubics so the converter's output buffer is not reallocated for each curve.
  std::vector<TConicPiece> pieces;

  // For example, with boxMin 100 and sx 0.002, font x 600 maps to 1.0, the right edge of the black
  // box.
  TPointD Conv(double fx, double fy) const { return {(fx - boxMin) * sx, fy * sy}; }
  TPointD Conv(const FT_Vector& v) const {
    const TPointD f = FontUnits(v);
    return Conv(f.x, f.y);
  }
  void FlushPending() {
    if (!pendingClose) return;
    pendingClose = false;
    // The closing line runs from the point before it to the start, since LineTo did not move
    // current.
    chain->AddSegment(1, current, start, kFarPoint, FarValue);
    current = start;
  }
  // Ends the open contour: a gap back to the start gets a closing line, and a chain of a single
  // element is dropped, not added. Resetting chain makes a second call do nothing.
  void Finish() {
    if (!chain) return;
    pendingClose = false;
    if (Differ(current, start, 0.0001)) chain->AddSegment(1, current, start, kFarPoint, FarValue);
    if (chain->Elements.size() > 1) letter->AddContour(std::move(chain));
    chain.reset();
  }
  static int MoveTo(const FT_Vector* to, void* user) {
    auto* b = static_cast<TOutlineBuilder*>(user);
    // Closes the previous contour; on the first move there is no chain and Finish returns at once.
    b->Finish();
    b->chain = std::make_unique<TChain>();
    b->chain->Elements.reserve(16);
    b->start = b->current = b->Conv(*to);
    b->currentF = *to;
    b->startF = *to;
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    auto* b = static_cast<TOutlineBuilder*>(user);
    b->FlushPending();
    // Compared in the integer coordinates FreeType handed over, so rounding in glyph space cannot
    // hide a return to the start.
    if (to->x == b->startF.x && to->y == b->startF.y) {
      b->pendingClose = true;
      // current stays at the previous point, which is where the deferred closing line begins.
      b->currentF = *to;
      return 0;
    }
    const TPointD p = b->Conv(*to);
    b->chain->AddSegment(1, b->current, p, kFarPoint, FarValue);
    b->current = p;
    b->currentF = *to;
    return 0;
  }
  static int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* b = static_cast<TOutlineBuilder*>(user);
    b->FlushPending();
    const TPointD p = b->Conv(*to);
    // FreeType has already split runs of control points at their implied midpoints, so each call
    // is one quadratic.
    AddQuadSegment(*b->chain, b->current, b->Conv(*c), p);
    b->current = p;
    b->currentF = *to;
    return 0;
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* b = static_cast<TOutlineBuilder*>(user);
    b->FlushPending();
    b->pieces.clear();
    // The converter works in font units with a font-unit tolerance and also gets sx and sy. Its
    // pieces come back in font units and go through Conv here.
    CubicToConics(FontUnits(b->currentF), FontUnits(*c1), FontUnits(*c2), FontUnits(*to), b->tolerance, b->pieces,
                  b->sx, b->sy);
    for (const TConicPiece& piece : b->pieces) {
      const TPointD s = b->Conv(piece.start.x, piece.start.y), e = b->Conv(piece.end.x, piece.end.y);
      if (piece.line) {
        // Pieces of zero length are skipped.
        if (Differ(s, e, 1e-9)) b->chain->AddSegment(1, s, e, kFarPoint, FarValue);
      } else {
        AddQuadSegment(*b->chain, s, b->Conv(piece.ctrl.x, piece.ctrl.y), e);
      }
    }
    // current takes the exact end point, not the last piece's end, so the next segment starts
    // where the outline says.
    b->current = b->Conv(*to);
    b->currentF = *to;
    return 0;
  }
  FT_Vector startF{};
};

// The shift makes FreeType double every coordinate; delta 0 adds no offset.
const FT_Outline_Funcs kBuilderFuncs = {TOutlineBuilder::MoveTo, TOutlineBuilder::LineTo, TOutlineBuilder::ConicTo,
                                        TOutlineBuilder::CubicTo, kOutlineShift, 0};

}  // namespace

TttfFont::TttfFont(const std::string& name) : TvekFont(-1, name), impl_(std::make_unique<Impl>()) {}

TttfFont::~TttfFont() = default;

std::unique_ptr<TttfFont> TttfFont::Create(const std::string& name, std::int16_t height, const TLogFont& logFont,
                                           std::vector<platform::TFaceInfo> faces, std::string& error,
                                           TLetterUnion unite) {
  // The constructor is private, so Create is the only way to make a TttfFont.
  std::unique_ptr<TttfFont> font(new TttfFont(name));
  Impl& im = *font->impl_;
  // On any failure the partly made font is destroyed and null is returned, with error set.
  if (FT_Error e = FT_Init_FreeType(&im.lib)) {
    im.lib = nullptr;
    error = "FreeType: " + platform::FreeTypeErrorText(e);
    return nullptr;
  }
  im.faces = std::move(faces);
  // Face indexes opened by face number, so opened must match faces before the first Face call.
  im.opened.assign(im.faces.size(), nullptr);
  font->unite_ = std::move(unite);
  // Height keeps the magnitude and lfHeight the negative form: 12 or -12 both give Height 12 and
  // lfHeight -12.
  font->Height = static_cast<std::int16_t>(height < 0 ? -height : height);
  font->LogFont = logFont;
  font->LogFont.lfHeight = -std::abs(static_cast<std::int32_t>(height));
  std::string why;
  // Opens the face for the logical font now, so a family whose chosen face cannot open fails here
  // rather than on the first letter.
  if (!im.Face(font->LogFont.lfWeight, font->LogFont.lfItalic != 0, why)) {
    error = why;
    return nullptr;
  }
  // With height 0, Height becomes the em size clamped to 32767 to fit an int16, which makes k in
  // BuildLetter exactly 1.
  if (font->Height == 0) {
    // No height to ask for: the em size, so logical units are font units.
    font->Height = static_cast<std::int16_t>(std::min(im.faces[static_cast<std::size_t>(im.current)].unitsPerEm, 32767));
    font->LogFont.lfHeight = -font->Height;
  }
  // Needs the face and Height set above. It runs before any letter is cached, so every built
  // letter uses the final RefHeight.
  font->MeasureRefHeight();
  // The space is cached with no contours, width 1.0 and a kerning outline; GetLetter finds it for
  // any weight and slant.
  auto space = std::make_unique<TLetter>(32, font.get());
  space->BuildKernOutline();
  space->Width = 1.0f;
  font->AddLetter(std::move(space));
  return font;
}

const platform::TFaceInfo& TttfFont::CurrentFace() const { return impl_->faces[static_cast<std::size_t>(impl_->current)]; }

// Set to 1 first so that BuildLetter's fallback for a zero RefHeight does not fire and sy equals
// k; the probe's bounds then come out in logical units.
void TttfFont::MeasureRefHeight() {
  RefHeight = 1.0;
  const std::uint16_t probe = LogFont.lfCharSet == 177 ? 237 : 72;
  // The probe letter is built without kerning and is not cached.
  std::unique_ptr<TLetter> letter = BuildLetter(probe, GetWeight(), LogFont.lfItalic == 1, false);
  // A face without the probe glyph leaves RefHeight at the full height.
  if (!letter) {
    RefHeight = Height;
    return;
  }
  double top = 0, flatTop = 0, bottom = 2147483647.0;
  for (const auto& chain : letter->Contours) {
    for (const auto& el : chain->Elements) {
      double minX, minY, maxX, maxY;
      el->GetBounds(minX, minY, maxX, maxY);
      top = std::max(top, maxY);
      // A flat stroke is an element at most 0.1 tall but more than 0.1 wide.
      if (maxY - minY <= 0.1 && maxX - minX > 0.1) flatTop = std::max(flatTop, maxY);
      bottom = std::min(bottom, minY);
    }
  }
  // 0 leaves the ascent fallback to the next glyph.
  RefHeight = ReferenceHeightRule(top, flatTop, bottom);
}

// For example, with top 720, flatTop 700 and bottom 0, the overshoot of 20 is under a quarter of
// 720, so 700 is used. With no flat stroke (flatTop 0) the ratio is 1 and top is used.
double ReferenceHeightRule(double top, double flatTop, double bottom) {
  if (top == bottom) return flatTop;
  return (top - flatTop) / (top - bottom) >= 0.25 ? top : flatTop;
}

// Code 32 is looked up without weight and slant, so the one space made in Create serves all of
// them.
const TLetter* TttfFont::GetLetter(std::uint16_t code, int weight, bool italic) {
  if (code == 13) return nullptr;
  const TLetter* hit = code == 32 ? FindFirst(32)
                                  : FindFirst(code, static_cast<std::uint8_t>(weight), static_cast<std::uint8_t>(italic));
  if (hit) return hit;
  // Only a miss builds a letter, with kerning; a failed build caches nothing and leaves the reason
  // in LastError.
  std::unique_ptr<TLetter> letter = BuildLetter(code, weight, italic, true);
  if (!letter) return nullptr;
  // AddLetter takes ownership, so the pointer returned is the cached letter's.
  return &AddLetter(std::move(letter));
}

std::unique_ptr<TLetter> TttfFont::BuildLetter(std::uint16_t code, int weight, bool italic, bool kern) {
  // Cleared first so that LastError is empty exactly when a letter comes back.
  lastError_.clear();
  Impl& im = *impl_;
  FT_Face face = im.Face(LogFont.lfWeight, LogFont.lfItalic != 0, lastError_);
  if (!face) return nullptr;
  const platform::TFaceInfo& info = im.faces[static_cast<std::size_t>(im.current)];
  // A face reporting 0 units per em is treated as 2048.
  const double upem = face->units_per_EM ? face->units_per_EM : 2048;
  const double k = Height / upem;  // font units to logical units

  // A RefHeight of 0, as ReferenceHeightRule may leave it, falls back to the face's ascender and
  // then to 2048.
  if (RefHeight == 0) {
    RefHeight = info.ascender * k;
    if (RefHeight == 0) RefHeight = 2048;
  }

  // The glyph for the code.
  FT_UInt glyph = 0;
  // Symbol codes try the private-use character first and then the bare byte in the symbol charmap;
  // a symbol font without one reads codes as set 1.
  if (code < 256 && LogFont.lfCharSet == 2 && UseCharmap(face, FT_ENCODING_MS_SYMBOL)) {
    glyph = FT_Get_Char_Index(face, 0xF000u + code);
    if (!glyph) glyph = FT_Get_Char_Index(face, code);
  } else {
    const std::uint32_t uni =
        CodeToUnicode(code, LogFont.lfCharSet == 2 ? 1 : LogFont.lfCharSet, im.table, im.tableSet);
    // A code the set cannot map, or a face with no Unicode charmap, leaves glyph 0.
    if (uni && UseCharmap(face, FT_ENCODING_UNICODE)) glyph = FT_Get_Char_Index(face, uni);
  }
  if (!glyph) {
    lastError_ = "the face has no glyph for code " + std::to_string(code);
    return nullptr;
  }
  // Unscaled loading gives font units with no hinting and skips embedded bitmaps.
  if (FT_Error e = FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP)) {
    lastError_ = platform::FreeTypeErrorText(e);
    return nullptr;
  }
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0) {
    lastError_ = "the glyph has no outline";
    return nullptr;
  }
  FT_Outline& outline = face->glyph->outline;
  // In font units, since the glyph was loaded unscaled.
  lastAdvance_ = static_cast<double>(face->glyph->metrics.horiAdvance);

  // Weights and slants the family lacks, as FreeType synthesises them.
  if (LogFont.lfWeight >= 600 && info.weight < 600) {
    // The strength is upem / 24 rounded, so 2048 units per em give 85; the advance grows by the
    // same amount.
    const auto strength = static_cast<FT_Pos>(std::lround(upem / 24));
    FT_Outline_EmboldenXY(&outline, strength, strength);
    lastAdvance_ += static_cast<double>(strength);
  }
  // Only a face that is not itself italic is sheared; the 16.16 matrix moves x by an amount
  // proportional to y and keeps y.
  if (LogFont.lfItalic != 0 && !info.italic) {
    FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};
    FT_Outline_Transform(&outline, &shear);
  }

  // The black box: x extremes of the points of contours with two or more.
  double boxMin = 1e300, boxMax = -1e300;
  for (int c = 0, first = 0; c < outline.n_contours; ++c) {
    const int last = outline.contours[c];
    // One-point contours are left out of the box, so a stray point cannot widen it.
    if (last - first + 1 >= 2)
      for (int i = first; i <= last; ++i) {
        boxMin = std::min(boxMin, static_cast<double>(outline.points[i].x));
        boxMax = std::max(boxMax, static_cast<double>(outline.points[i].x));
      }
    first = last + 1;
  }
  bool strayPoint = false;
  for (int c = 0, first = 0; c < outline.n_contours; ++c) {
    // A contour whose last point index equals its first has a single point; such glyphs may be
    // united below.
    if (outline.contours[c] == first) strayPoint = true;
    first = outline.contours[c] + 1;
  }
  // With no contour of two or more points, the box is zero.
  if (boxMin > boxMax) boxMin = boxMax = 0;
  lastBoxMin_ = boxMin * k;
  lastBoxMax_ = boxMax * k;
  const double boxW = (boxMax - boxMin) * k;
  // A zero-width box falls back to RefHeight so that sx stays finite.
  const double w = boxW > 0 ? boxW : RefHeight;
  // For example, upem 1000 and Height 1000 give k 1, and a box of 100..600 gives w 500 and sx
  // 0.002, so x spans 0..1. A RefHeight of 700 then gives sy 1/700 and a Width of 500/700.
  const double sx = k / w, sy = k / RefHeight;
  auto letter = std::make_unique<TLetter>(code, this);
  letter->Contours.reserve(static_cast<std::size_t>(outline.n_contours));
  letter->Weight = static_cast<std::uint8_t>(weight);
  letter->Italic = italic ? 1 : 0;
  // One builder per thread, reused across letters. Every field a walk depends on is reset below,
  // and pieces keeps its capacity.
  thread_local TOutlineBuilder builder;
  builder.letter = letter.get();
  builder.boxMin = boxMin;
  builder.sx = sx;
  builder.sy = sy;
  // The cubic tolerance is in font units: 0.5 for 1000 units per em.
  builder.tolerance = upem / 2000;
  builder.chain.reset();
  builder.pendingClose = false;
  const FT_Error walked = FT_Outline_Decompose(&outline, &kBuilderFuncs, &builder);
  // Closes the last contour, which no MoveTo follows.
  builder.Finish();
  // Drops the pointer to the letter, which the builder does not own.
  builder.letter = nullptr;
  // A failed walk discards the letter and whatever contours it gathered.
  if (walked) {
    lastError_ = platform::FreeTypeErrorText(walked);
    return nullptr;
  }
  letter->Width = static_cast<float>(w / RefHeight);
  // Contours are united only for glyphs with a one-point contour and only when a union was
  // supplied.
  if (strayPoint && unite_.Usable()) letter->UniteContours(unite_);
  if (kern) letter->BuildKernOutline();
  return letter;
}

}  // namespace qm::fonts
