#include "persist/drawing_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_set>

#include "common/conics.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/layout.h"
#include "model/line.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace qm {

namespace {

constexpr std::int16_t kTagLayout = 1020;
constexpr std::int16_t kTagLayer = 1010;
constexpr std::int16_t kTagTextLayout = 500;
constexpr std::int16_t kTagStack = 1030;
// The version this program writes: 5.09 as the bytes 4A E1 A2 40.
constexpr std::uint8_t kVersionBytes[4] = {0x4A, 0xE1, 0xA2, 0x40};
// Stored Singles are compared with Singles.
constexpr float kVersion4 = 4.0f, kVersion5 = 5.0f;
// Newer files may hold records this version does not know: refused.
constexpr float kNewestVersion = 5.095f;

// Bit flags a file may carry: visibility, marking and the character flag.
// Chain marks, visited, preview, direction arrows and the construction kind
// are working state and never survive a file.
constexpr std::uint16_t kStoredFlags = ofVisible | ofMarked | ofInChar;

// Layers are numbered by an Int16: a layout holds at most this many.

// A version-4 arc whose end angle lies this close to its start angle after
// one or more whole turns is a full turn: the angles are Singles, which
// round 2π by about 2e-7. It is also the sweep short of 2π at which the
// bulge of the arc, tan(sweep / 4), would overflow (|cos| < Tol6).
constexpr double kFullTurnTol = 4 * Tol6;

bool Finite(const TPointD& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::size_t BaseSize(float version) { return VersionAtLeast(version, kVersion508) ? 40 : 36; }

struct Base {
  TPointD p1, p2;
  std::int16_t layer = 0;
  std::uint16_t flags = 0;
  std::int32_t id = 0;
  bool hasId = false;
};

Base ReadBase(TDrawingReader& r) {
  Base b;
  b.p1 = r.Point();
  b.p2 = r.Point();
  b.layer = r.Int16();
  b.flags = r.UInt16();
  if (VersionAtLeast(r.version, kVersion508)) {
    b.id = r.Int32();
    b.hasId = true;
  }
  return b;
}

void WriteBase(TDrawingWriter& w, const TPointD& p1, const TPointD& p2, std::int16_t layer, std::uint16_t flags,
               std::int32_t id) {
  w.Point(p1);
  w.Point(p2);
  w.Int16(layer);
  w.UInt16(flags);
  w.Int32(id);
}

void Adopt(TCadObj& e, const Base& b) {
  e.AdoptStoredFlags(static_cast<std::uint16_t>(b.flags & kStoredFlags));
  if (b.hasId) e.AdoptStoredId(b.id);
}

// ---- the entity records, by class tag ----------------------------------------
// Every class a layer may hold has a row: its tag (written before the
// record), a reader that builds the entity from the base record and what
// follows it, and a writer of the record after the tag. A class without a
// row cannot be stored: a save that meets one fails (it never drops the
// member), and a record with another tag is a damaged file.

// The flags of `e` as a record stores them. Only what the reader keeps is
// written, so a drawing saved while chain marks or a preview are set reads
// back and saves again byte for byte.
std::uint16_t StoredFlags(const TCadObj& e) { return static_cast<std::uint16_t>(e.FlagsForWriting() & kStoredFlags); }

void WriteEntityBase(TDrawingWriter& w, const TCadObj& e) { WriteBase(w, e.P1(), e.P2(), e.Layer(), StoredFlags(e), e.Id()); }

// False, with `dropped` set, when the numbers read are not finite.
bool Usable(const Base& b, bool& dropped, double extra = 0) {
  dropped = !Finite(b.p1) || !Finite(b.p2) || !std::isfinite(extra);
  return !dropped;
}

std::unique_ptr<TCadObj> ReadLine(TDrawingReader& r, const Base& b, bool& dropped) {
  if (!r.ok() || !Usable(b, dropped)) return nullptr;
  return std::make_unique<TCadLine>(b.layer, nullptr, ofVisible, b.p1, b.p2);
}

std::unique_ptr<TCadObj> ReadArc(TDrawingReader& r, const Base& b, bool& dropped) {
  const double bulge = r.Double();
  if (!r.ok() || !Usable(b, dropped, bulge)) return nullptr;
  return std::make_unique<TCadArc>(b.layer, nullptr, ofVisible, b.p1, b.p2, bulge);
}

std::unique_ptr<TCadObj> ReadCircle(TDrawingReader& r, const Base& b, bool& dropped) {
  if (!r.ok() || !Usable(b, dropped)) return nullptr;
  return std::make_unique<TCadCirc>(b.layer, nullptr, ofVisible, b.p1, b.p2.x);
}

void WriteArc(TDrawingWriter& w, const TCadObj& e) {
  WriteEntityBase(w, e);
  w.Double(static_cast<const TCadArc&>(e).Bulge());  // the row is chosen by the arc's tag
}

struct TEntityCodec {
  TClassTag tag;
  std::unique_ptr<TCadObj> (*read)(TDrawingReader& r, const Base& b, bool& dropped);
  void (*write)(TDrawingWriter& w, const TCadObj& e);
};

constexpr TEntityCodec kEntityCodecs[] = {
    {TClassTag::Line, ReadLine, WriteEntityBase},
    {TClassTag::Arc, ReadArc, WriteArc},
    {TClassTag::Circle, ReadCircle, WriteEntityBase},
};

// The row of a stored tag, or null.
const TEntityCodec* CodecFor(std::int16_t tag) {
  for (const TEntityCodec& c : kEntityCodecs)
    if (static_cast<std::int16_t>(c.tag) == tag) return &c;
  return nullptr;
}

// One entity record after its tag. Null with `dropped` set when the record
// was read but its numbers are not finite.
std::unique_ptr<TCadObj> ReadEntity(TDrawingReader& r, const TEntityCodec& codec, bool& dropped, bool& inChar) {
  dropped = false;
  const Base b = ReadBase(r);
  inChar = (b.flags & ofInChar) != 0;
  std::unique_ptr<TCadObj> e = codec.read(r, b, dropped);
  if (e) Adopt(*e, b);
  return e;
}

TLoadReport Fail(const TDrawingReader& r, int result, std::string message) {
  TLoadReport rep;
  rep.result = result;
  rep.error = r.error();
  rep.offset = r.ok() ? r.Position() : r.ErrorOffset();
  rep.message = std::move(message);
  return rep;
}

// Validates the stack block and returns its bytes.
bool ReadStackBlock(TDrawingReader& r, std::string_view bytes, std::string& out) {
  std::size_t start = r.Position();
  if (r.Int16() != kTagStack) {
    if (r.ok()) r.Fail(StreamError::BadTag);
    return false;
  }
  r.Int32();  // the stack's value
  // A field: a 256-byte name, two Int16, a line count and its capacity.
  std::int32_t fields = r.Int32();
  r.Int32();  // capacity
  if (!r.ok()) return false;
  if (fields < 0 || static_cast<std::size_t>(fields) > r.Remaining() / 268) {
    r.Fail(StreamError::BadCount);
    return false;
  }
  for (std::int32_t f = 0; f < fields && r.ok(); ++f) {
    r.ShortText256();
    r.Int16();
    r.Int16();
    std::int32_t lines = r.Int32();
    r.Int32();
    if (!r.ok()) return false;
    if (lines < 0 || static_cast<std::size_t>(lines) > r.Remaining() / 2) {
      r.Fail(StreamError::BadCount);
      return false;
    }
    for (std::int32_t l = 0; l < lines && r.ok(); ++l) r.TaggedString();
  }
  if (!r.ok()) return false;
  out.assign(bytes.substr(start, r.Position() - start));
  return true;
}

// Version and header kind; an unknown kind counts as version 0.
TLoadReport ReadVersion(TDrawingReader& r, float& version) {
  version = r.Single();
  std::int16_t kind = r.Int16();
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the file is too short to be a drawing");
  if (kind != 1 && kind != 3) version = 0;
  if (!(version >= kVersion4)) return Fail(r, kLoadOldVersion, "the drawing's version is older than 4.0");
  return {};
}

void RestoreIdCounter(std::int32_t value) { TCadObj::SetIdCounter(value); }

// The largest id in a parsed drawing: stored ids, and those drawn while
// parsing by objects of files that store none.
std::int32_t LargestId(const TLoadedDrawing& d) {
  std::int32_t largest = std::numeric_limits<std::int32_t>::min();
  for (const auto& layer : d.layers) {
    largest = std::max(largest, layer->Id());
    for (const TCadObj* e : layer->Members()) largest = std::max(largest, e->Id());
  }
  for (const TParagraphRecord& p : d.text.paragraphs)
    for (const TBaseLineRecord& b : p.lines)
      for (const TCharacterRecord& c : b.chars) {
        largest = std::max(largest, c.id);
        for (const TOutlineRecord& o : c.outline) largest = std::max(largest, o.id);
      }
  return largest;
}

// Runs a parser so that only a file read to its end leaves a trace. Parsing
// moves the id counter: every object made draws an id before it adopts the
// stored one. Afterwards the counter is what it was, raised to the largest
// id of the drawing only when the whole file was read, so the first entity
// made after loading a file whose largest id is 500 gets 501, and a refused
// file leaves nothing behind.
template <class Parser>
TLoadReport ParseWhole(std::string_view bytes, TLoadedDrawing& out, Parser parse) {
  const std::int32_t counter = TCadObj::IdCounter();
  TLoadReport rep = parse(bytes, out);
  if (rep.result == kLoadOk) {
    rep.droppedEntities = out.droppedEntities;
    rep.droppedCharacters = out.droppedCharacters;
    RestoreIdCounter(std::max(counter, LargestId(out)));
    return rep;
  }
  out = TLoadedDrawing{};
  RestoreIdCounter(counter);
  return rep;
}

}  // namespace

static TLoadReport ParseNativeInto(std::string_view bytes, TLoadedDrawing& out) {
  out = TLoadedDrawing{};
  TDrawingReader r(bytes);
  float version = 0;
  if (TLoadReport rep = ReadVersion(r, version); rep.result != kLoadOk) return rep;
  if (version < kVersion5) return Fail(r, kLoadBadStructure, "a version-4 drawing must be read as a .cad file");
  if (!(version <= kNewestVersion))
    return Fail(r, kLoadBadStructure, "the drawing was written by a newer version of the program");
  out.version = version;
  r.version = version;
  r.Skip(kHeaderSize - 6);  // the preview is for the open dialog only
  std::int16_t tag = r.Int16();
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the file ends inside its header");
  if (tag != kTagLayout) {
    r.Fail(StreamError::BadTag);
    return Fail(r, kLoadBadStructure, "the file holds no drawing layout");
  }

  // The layout record.
  Base layoutBase = ReadBase(r);
  if (VersionAtLeast(version, kVersion508)) r.UInt8();  // was the text tool box shown
  out.activeLayer = r.Int16();
  r.Int32();  // had a current layer
  out.extents = Finite(layoutBase.p1) && Finite(layoutBase.p2) ? TBox{layoutBase.p1, layoutBase.p2} : EmptyBox;
  const std::size_t base = BaseSize(version);
  const std::int32_t layerCount = r.ListHeader(2 + base + 2 + 256 + 10);
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the layer list is damaged");
  if (layerCount > TCadLayout::kMaxLayers) {
    r.Fail(StreamError::BadCount);
    return Fail(r, kLoadBadStructure, "the drawing has more layers than a layout can hold");
  }
  out.layers.reserve(static_cast<std::size_t>(layerCount));
  // Before 5.08 characters name their outlines by index into their layer's
  // member records as stored, outline members included: every record is
  // kept here until the text is read. From 5.08 an outline member nobody
  // owns is hidden, or dropped when a character holds its own copy.
  const bool inlineOutlines = VersionAtLeast(version, kVersion508);
  std::vector<std::vector<TStoredMember>> stored(inlineOutlines ? 0 : static_cast<std::size_t>(layerCount));
  std::vector<std::vector<TCadObj*>> storedEntities(stored.size());
  struct Orphan {
    std::size_t layer;
    TCadObj* member;
  };
  std::vector<Orphan> orphans;
  for (std::int32_t i = 0; i < layerCount; ++i) {
    if (r.Int16() != kTagLayer) {
      if (r.ok()) r.Fail(StreamError::BadTag);
      return Fail(r, kLoadBadStructure, "a layer record is damaged");
    }
    Base lb = ReadBase(r);
    std::int16_t color = r.Int16();
    std::string name = r.ShortText256();
    auto layer = std::make_unique<TCadGroup>(nullptr, color, name);
    layer->SetLayer(static_cast<std::int16_t>(i));
    layer->SetFlag(ofVisible, (lb.flags & ofVisible) != 0);
    if (lb.hasId) layer->AdoptStoredId(lb.id);
    const std::int32_t members = r.ListHeader(2 + base);
    if (!r.ok()) return Fail(r, kLoadBadStructure, "a layer's member list is damaged");
    if (!inlineOutlines) {
      stored[static_cast<std::size_t>(i)].reserve(static_cast<std::size_t>(members));
      storedEntities[static_cast<std::size_t>(i)].reserve(static_cast<std::size_t>(members));
    }
    for (std::int32_t m = 0; m < members; ++m) {
      std::int16_t etag = r.Int16();
      if (!r.ok()) break;
      const TEntityCodec* codec = CodecFor(etag);
      if (!codec) {
        r.Fail(StreamError::BadTag);
        break;
      }
      bool dropped = false, inChar = false;
      std::unique_ptr<TCadObj> e = ReadEntity(r, *codec, dropped, inChar);
      if (!r.ok()) break;
      if (!inlineOutlines) {
        TStoredMember sm;
        sm.usable = !dropped && e;
        if (e) {
          sm.record.tag = etag;
          sm.record.p1 = e->P1();
          sm.record.p2 = e->P2();
          sm.record.layer = static_cast<std::int16_t>(i);
          sm.record.flags = static_cast<std::uint16_t>(StoredFlags(*e) | ofInChar);
          sm.record.id = e->Id();
          if (const auto* arc = TagCast<TCadArc>(e.get())) sm.record.bulge = arc->Bulge();
        }
        stored[static_cast<std::size_t>(i)].push_back(sm);
      }
      if (dropped) {
        ++out.droppedEntities;
        if (!inlineOutlines) storedEntities[static_cast<std::size_t>(i)].push_back(nullptr);
        continue;
      }
      // Before 5.08 an outline member is a copy its character keeps itself:
      // left out of the layer.
      if (inChar && !inlineOutlines) {
        storedEntities[static_cast<std::size_t>(i)].push_back(nullptr);
        continue;
      }
      e->SetLayer(static_cast<std::int16_t>(i));
      TCadObj* member = layer->InsertMember(std::move(e));
      if (!inlineOutlines) storedEntities[static_cast<std::size_t>(i)].push_back(member);
      if (inChar && member) {
        member->SetFlags(0);
        orphans.push_back({static_cast<std::size_t>(i), member});
      }
    }
    if (!r.ok()) return Fail(r, kLoadBadStructure, "an entity record is damaged");
    out.layers.push_back(std::move(layer));
  }

  // The font-usage table and the text layout.
  if (!ReadFontTable(r, out.text.fonts)) return Fail(r, kLoadBadStructure, "the font table is damaged");
  TTextReadReport textReport;
  if (!ReadTextLayout(r, stored, out.text.paragraphs, textReport))
    return Fail(r, kLoadBadStructure, "the text layout record is damaged");
  out.droppedCharacters = textReport.droppedCharacters;
  out.badOutlineIndexes = textReport.badOutlineIndexes;
  // Members claimed by index are now the characters' own: they leave the
  // layers.
  for (const auto& [layerIndex, memberIndex] : textReport.claimed) {
    TCadObj*& e = storedEntities[layerIndex][memberIndex];
    if (e) out.layers[layerIndex]->DeleteMember(e, nullptr, false);
    e = nullptr;
  }
  // An unowned outline member whose id a character's outline entity carries
  // is a stale duplicate of it; the others stay hidden.
  if (!orphans.empty()) {
    std::unordered_set<std::int32_t> outlineIds;
    for (const TParagraphRecord& p : out.text.paragraphs)
      for (const TBaseLineRecord& b : p.lines)
        for (const TCharacterRecord& c : b.chars)
          for (const TOutlineRecord& o : c.outline) outlineIds.insert(o.id);
    for (const Orphan& o : orphans) {
      if (outlineIds.count(o.member->Id())) {
        out.layers[o.layer]->DeleteMember(o.member, nullptr, false);
        ++out.staleOutlines;
      } else {
        ++out.hiddenOrphans;
      }
    }
  }
  // Text needs a layer to live on.
  if (out.layers.empty() && !out.text.paragraphs.empty()) {
    auto layer = std::make_unique<TCadGroup>(nullptr, 0, "Layer 1");
    layer->SetLayer(0);
    layer->SetFlag(ofVisible, true);
    out.layers.push_back(std::move(layer));
    out.addedTextLayer = true;
  }

  // The stack block: absent when the text layout ends the file.
  if (!r.AtEnd()) {
    if (!ReadStackBlock(r, bytes, out.stackBlock)) return Fail(r, kLoadBadStructure, "the stack block is damaged");
    if (!r.AtEnd()) {
      r.Fail(StreamError::BadValue);
      return Fail(r, kLoadBadStructure, "unexpected data after the end of the drawing");
    }
  }
  return {};
}

static TLoadReport ParseV4Into(std::string_view bytes, TLoadedDrawing& out) {
  out = TLoadedDrawing{};
  TDrawingReader r(bytes);
  float version = 0;
  if (TLoadReport rep = ReadVersion(r, version); rep.result != kLoadOk) return rep;
  if (!(version < kVersion5)) return Fail(r, kLoadBadStructure, "not a version-4 drawing");
  out.version = version;
  r.version = version;

  // Layer table.
  r.Int16();
  std::int16_t active = r.Int16();
  r.Int16();
  std::int16_t layerCount = r.Int16();
  r.Int16();
  r.Int16();
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the layer table is damaged");
  constexpr std::size_t kLayerBytes = 2 + 2 + 4 + 16 + 41;
  if (layerCount < 0 || static_cast<std::size_t>(layerCount) > r.Remaining() / kLayerBytes) {
    r.Fail(StreamError::BadCount);
    return Fail(r, kLoadBadStructure, "the layer table is damaged");
  }
  for (int i = 0; i < layerCount; ++i) {
    r.Int16();
    int color = std::max(0, r.Int16() - 1);
    r.Int16();
    r.Int16();
    r.Double();
    r.Double();
    std::string name = r.FixedName(41);
    if (!r.ok()) return Fail(r, kLoadBadStructure, "a layer name is damaged");
    auto layer = std::make_unique<TCadGroup>(nullptr, static_cast<std::int16_t>(color), name);
    layer->SetLayer(static_cast<std::int16_t>(i));
    out.layers.push_back(std::move(layer));
  }
  auto clampLayer = [&](int index) {
    if (out.layers.empty()) return -1;
    if (index < 0 || index >= static_cast<int>(out.layers.size())) return static_cast<int>(out.layers.size()) - 1;
    return index;
  };

  // Entity section.
  r.Int16();
  r.Int32();
  r.Int16();
  r.Int16();
  r.Int16();
  std::int16_t groups = r.Int16();
  r.Int16();
  r.Int16();
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the entity section is damaged");
  constexpr std::size_t kEntityBytes = 30;
  if (groups < 0 || static_cast<std::size_t>(groups) > r.Remaining() / 8) {
    r.Fail(StreamError::BadCount);
    return Fail(r, kLoadBadStructure, "the entity section is damaged");
  }
  for (int g = 0; g < groups; ++g) {
    r.Int16();
    std::int16_t count = r.Int16();
    r.Int16();
    r.Int16();
    if (!r.ok()) break;
    if (count < 0 || static_cast<std::size_t>(count) > r.Remaining() / kEntityBytes) {
      r.Fail(StreamError::BadCount);
      break;
    }
    for (int e = 0; e < count && r.ok(); ++e) {
      r.Int16();
      std::int16_t type = r.Int16();
      r.Skip(16);
      r.Int32();
      r.Skip(2);
      std::int16_t layerIndex = r.Int16();
      r.Int16();
      if (!r.ok()) break;
      std::unique_ptr<TCadObj> entity;
      bool usable = true;  // false: dropped and counted
      if (type == 1) {
        TPointD p1{r.Single(), r.Single()};
        TPointD p2{r.Single(), r.Single()};
        usable = Finite(p1) && Finite(p2);
        if (r.ok() && usable) entity = std::make_unique<TCadLine>(0, nullptr, ofVisible, p1, p2);
      } else if (type == 2) {
        TPointD c{r.Single(), r.Single()};
        double radius = r.Single();
        r.UInt8();
        double start = r.Single(), end = r.Single();
        r.UInt8();
        // An arc of radius 0 has no shape: dropped like one with a
        // non-finite number, and counted.
        usable = Finite(c) && std::isfinite(radius) && std::isfinite(start) && std::isfinite(end) && radius != 0;
        if (r.ok() && usable) {
          TArcRec rec;
          rec.Center = c;
          rec.Radius = radius;
          rec.AngleUnit = ArcAngleUnit::Radians;
          rec.StartAngle = start;
          rec.EndAngle = end;
          // A full turn cannot be an arc entity: it is a circle. The sweep is
          // tested first, since the bulge of a full turn comes out as 0. A
          // full turn: equal angles, an end one or more whole turns from the
          // start, or a sweep so near 2π that the bulge would overflow. A
          // tiny sweep is a (tiny) arc.
          const double turns = std::round((end - start) / TwoPi);
          const bool fullTurn = IsEqual(start, end) ||
                                (turns != 0 && std::fabs(end - start - turns * TwoPi) <= kFullTurnTol) ||
                                Sweep(rec) >= TwoPi - kFullTurnTol;
          if (fullTurn) {
            entity = std::make_unique<TCadCirc>(0, nullptr, ofVisible, c, std::fabs(radius));
          } else {
            const double r0 = std::fabs(radius);
            TPointD p1{c.x + r0 * std::cos(start), c.y + r0 * std::sin(start)};
            TPointD p2{c.x + r0 * std::cos(end), c.y + r0 * std::sin(end)};
            entity = std::make_unique<TCadArc>(0, nullptr, ofVisible, p1, p2, BulgeFromArc(rec));
          }
        }
      }
      if (!r.ok()) break;
      if (!usable) {
        ++out.droppedEntities;
        continue;
      }
      int target = clampLayer(layerIndex);
      if (!entity || target < 0) continue;  // other types: skipped after the fixed fields
      out.activeLayer = static_cast<std::int16_t>(target);
      entity->SetLayer(static_cast<std::int16_t>(target));
      out.layers[static_cast<std::size_t>(target)]->InsertMember(std::move(entity));
    }
  }
  if (!r.ok()) return Fail(r, kLoadBadStructure, "an entity record is damaged");
  out.activeLayer = static_cast<std::int16_t>(clampLayer(active));
  return {};
}

// Each list of a version-4 text file: four Int16, the second the count,
// checked against the bytes left.
static std::int16_t V4ListCount(TDrawingReader& r, std::size_t minRecordBytes) {
  r.Int16();
  const std::int16_t count = r.Int16();
  r.Int16();
  r.Int16();
  if (!r.ok()) return 0;
  if (count < 0 || static_cast<std::size_t>(count) > r.Remaining() / minRecordBytes) {
    r.Fail(StreamError::BadCount);
    return 0;
  }
  return count;
}

static TLoadReport ParseTextV4Into(std::string_view bytes, TLoadedDrawing& out) {
  out = TLoadedDrawing{};
  TDrawingReader r(bytes);
  float version = 0;
  if (TLoadReport rep = ReadVersion(r, version); rep.result != kLoadOk) return rep;
  if (!(version < kVersion5)) return Fail(r, kLoadBadStructure, "not a version-4 text file");
  out.version = version;
  r.version = version;

  auto newLayer = [&](std::int16_t color, std::string name) {
    auto layer = std::make_unique<TCadGroup>(nullptr, color, name);
    layer->SetLayer(static_cast<std::int16_t>(out.layers.size()));
    layer->SetFlag(ofVisible, true);
    out.layers.push_back(std::move(layer));
    out.activeLayer = static_cast<std::int16_t>(out.layers.size() - 1);
  };
  newLayer(0, "Text");

  // The paragraphs.
  constexpr std::size_t kCharBytes = 2 + 2 + 2 + 4 + 32 + 24 + 21 + 4 + 4 + 1 + 4 + 4 + 1 + 4 + 4 + 16 + 2;
  constexpr std::size_t kLineBytes = 2 + 16 + 4 + 4 + 8;
  constexpr std::size_t kParagraphBytes = 2 + 8 + 4 + 4 + 8;
  r.Int16();
  const std::int16_t paragraphs = V4ListCount(r, kParagraphBytes);
  for (std::int16_t i = 0; i < paragraphs && r.ok(); ++i) {
    TTextV4Paragraph para;
    r.Int16();
    const std::int16_t lines = V4ListCount(r, kLineBytes);
    for (std::int16_t l = 0; l < lines && r.ok(); ++l) {
      TTextV4Line line;
      r.Int16();
      line.origin.x = r.Double();
      line.origin.y = r.Double();
      line.third = static_cast<double>(r.Single()) * 100;
      line.wordSpace = r.Single();
      const std::int16_t chars = V4ListCount(r, kCharBytes);
      for (std::int16_t c = 0; c < chars && r.ok(); ++c) {
        TTextV4Char ch;
        r.Int16();
        r.Int16();
        ch.code = r.UInt16();
        r.Int32();
        for (TPointD& p : ch.corners) {
          p.x = r.Single();
          p.y = r.Single();
        }
        r.Skip(24);
        ch.fontName = platform::Cp1252ToUtf8(r.FixedName(21));
        ch.height = r.Single();
        ch.aspect = r.Single();
        ch.kernMode = r.UInt8();
        ch.slant = r.Single();
        ch.rotation = r.Single();
        r.UInt8();
        r.Int32();
        ch.charSpace = r.Single();
        r.Skip(16);
        ch.insertAt = std::max<std::int16_t>(0, r.Int16());
        if (!r.ok()) break;
        bool finite = std::isfinite(ch.height) && std::isfinite(ch.aspect) && std::isfinite(ch.slant) &&
                      std::isfinite(ch.rotation) && std::isfinite(ch.charSpace);
        for (const TPointD& p : ch.corners) finite = finite && Finite(p);
        if (!finite) {
          ++out.droppedCharacters;
          continue;
        }
        line.chars.push_back(std::move(ch));
      }
      if (r.ok() && Finite(line.origin) && std::isfinite(line.wordSpace)) para.lines.push_back(std::move(line));
    }
    para.lineSpace = r.Single();
    para.direction = r.Single();
    r.Skip(8);
    if (r.ok() && std::isfinite(para.lineSpace) && std::isfinite(para.direction)) out.textV4.push_back(std::move(para));
  }
  r.Int32();
  r.Int32();
  r.Skip(8);
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the text of the file is damaged");

  // The layers with their groups of entities.
  constexpr std::size_t kLayerBytes = 2 + 41 + 2 + 6 + 8;
  r.Int16();
  const std::int16_t layers = V4ListCount(r, kLayerBytes);
  for (std::int16_t i = 0; i < layers && r.ok(); ++i) {
    r.Int16();
    std::string name = platform::Cp1252ToUtf8(r.FixedName(41));
    const std::int16_t color = r.Int16();
    r.Skip(6);
    if (!r.ok()) break;
    newLayer(std::max<std::int16_t>(0, color), name);
    TCadGroup& layer = *out.layers.back();
    const std::int16_t groups = V4ListCount(r, 2 + 1 + 8);
    for (std::int16_t g = 0; g < groups && r.ok(); ++g) {
      r.Int16();
      r.UInt8();
      const std::int16_t entities = V4ListCount(r, 2 + 16);
      for (std::int16_t e = 0; e < entities && r.ok(); ++e) {
        const std::int16_t type = r.Int16();
        std::vector<std::unique_ptr<TCadObj>> made;
        bool usable = true;
        if (type == 2011) {
          TPointD p1{r.Single(), r.Single()};
          TPointD p2{r.Single(), r.Single()};
          usable = Finite(p1) && Finite(p2);
          if (r.ok() && usable) made.push_back(std::make_unique<TCadLine>(0, nullptr, ofVisible, p1, p2));
        } else if (type == 2002) {
          TPointD c{r.Single(), r.Single()};
          const double radius = r.Single();
          r.UInt8();
          const double start = r.Single(), end = r.Single();
          usable = Finite(c) && std::isfinite(radius) && std::isfinite(start) && std::isfinite(end) && radius != 0;
          if (r.ok() && usable) {
            TArcRec rec;
            rec.Center = c;
            rec.Radius = radius;
            rec.AngleUnit = ArcAngleUnit::Radians;
            rec.StartAngle = start;
            rec.EndAngle = end;
            if (IsEqual(start, end) || Sweep(rec) >= TwoPi - kFullTurnTol) {
              made.push_back(std::make_unique<TCadCirc>(0, nullptr, ofVisible, c, std::fabs(radius)));
            } else {
              const double r0 = std::fabs(radius);
              TPointD p1{c.x + r0 * std::cos(start), c.y + r0 * std::sin(start)};
              TPointD p2{c.x + r0 * std::cos(end), c.y + r0 * std::sin(end)};
              made.push_back(std::make_unique<TCadArc>(0, nullptr, ofVisible, p1, p2, BulgeFromArc(rec)));
            }
          }
        } else if (type == 2012) {
          // A conic: start, control, end and weight.
          const double sx = r.Single(), sy = r.Single(), cx = r.Single(), cy = r.Single();
          const double ex = r.Single(), ey = r.Single(), wt = r.Single();
          usable = std::isfinite(sx) && std::isfinite(sy) && std::isfinite(cx) && std::isfinite(cy) &&
                   std::isfinite(ex) && std::isfinite(ey) && std::isfinite(wt);
          if (r.ok() && usable) {
            for (const TFittedSpan& sp :
                 ConicToArcs(Vec3d{sx, sy, 0}, Vec3d{cx, cy, 0}, Vec3d{ex, ey, 0}, wt, TConicPrecision::Coarse)) {
              if (!Finite(sp.p1) || !Finite(sp.p2) || !std::isfinite(sp.bulge)) continue;
              if (sp.line)
                made.push_back(std::make_unique<TCadLine>(0, nullptr, ofVisible, sp.p1, sp.p2));
              else
                made.push_back(std::make_unique<TCadArc>(0, nullptr, ofVisible, sp.p1, sp.p2, sp.bulge));
            }
          }
        } else {
          // Without a size the record cannot be passed over.
          r.Fail(StreamError::BadTag);
        }
        if (!r.ok()) break;
        if (!usable) {
          ++out.droppedEntities;
          continue;
        }
        for (auto& m : made) {
          m->SetLayer(layer.Layer());
          layer.InsertMember(std::move(m));
        }
      }
    }
  }
  r.Skip(16);
  if (!r.ok()) return Fail(r, kLoadBadStructure, "a layer of the file is damaged");

  // The frames: rectangles of four sides.
  newLayer(2, "Frames");
  TCadGroup& frames = *out.layers.back();
  r.Int16();
  r.Int16();
  const std::int16_t rects = r.Int16();
  r.Int16();
  r.Int16();
  if (r.ok() && (rects < 0 || static_cast<std::size_t>(rects) > r.Remaining() / 18)) r.Fail(StreamError::BadCount);
  for (std::int16_t i = 0; i < rects && r.ok(); ++i) {
    r.Int16();
    const double x1 = r.Single(), y1 = r.Single(), x2 = r.Single(), y2 = r.Single();
    if (!r.ok()) break;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
      ++out.droppedEntities;
      continue;
    }
    const TPointD c[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    for (int k = 0; k < 4; ++k) {
      auto side = std::make_unique<TCadLine>(frames.Layer(), nullptr, ofVisible, c[k], c[(k + 1) % 4]);
      frames.InsertMember(std::move(side));
    }
  }
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the frames of the file are damaged");
  if (!r.AtEnd()) {
    r.Fail(StreamError::BadValue);
    return Fail(r, kLoadBadStructure, "unexpected data after the end of the text file");
  }
  return {};
}

TLoadReport ParseTextV4(std::string_view bytes, TLoadedDrawing& out) {
  return ParseWhole(bytes, out, ParseTextV4Into);
}

TLoadReport ParseDrawing(std::string_view bytes, TLoadedDrawing& out) {
  return ParseWhole(bytes, out, ParseNativeInto);
}

TLoadReport ParseCadV4(std::string_view bytes, TLoadedDrawing& out) { return ParseWhole(bytes, out, ParseV4Into); }

int EffectiveActiveLayer(const TLoadedDrawing& d) {
  const int count = static_cast<int>(d.layers.size());
  return d.activeLayer >= 0 && d.activeLayer < count ? d.activeLayer : count - 1;
}

FileKind RouteByName(std::string_view path, bool isSnapshot) {
  if (isSnapshot) return FileKind::Native;
  const TFileFormat* format = FileFormatOf(path);
  return format ? format->kind : FileKind::Unknown;
}

FileKind RouteByHeader(std::string_view bytes) {
  TDrawingReader r(bytes);
  float version = r.Single();
  std::int16_t kind = r.Int16();
  if (!r.ok() || (kind != 1 && kind != 3)) return FileKind::Unknown;
  if (version >= kVersion5 && version <= kNewestVersion && bytes.size() > kHeaderSize) return FileKind::Native;
  if (version >= kVersion4 && version < kVersion5) return FileKind::CadV4;
  return FileKind::Unknown;
}

FileKind RouteFile(std::string_view path, bool isSnapshot, std::string_view bytes) {
  const FileKind byName = RouteByName(path, isSnapshot);
  if (byName == FileKind::Unknown) return RouteByHeader(bytes);
  if (byName != FileKind::Native && byName != FileKind::CadV4 && byName != FileKind::TextV4) return byName;
  // A drawing extension: the version decides. Saving writes the native
  // format under any of them, so from 5.0 a file is always read natively;
  // only a version-4 file goes by its extension. A header that is not that
  // of a version-4 file (too short, an unknown kind, older than 4.0) goes to
  // the native reader, which says what is wrong with it.
  TDrawingReader r(bytes);
  const float version = r.Single();
  const std::int16_t kind = r.Int16();
  const bool v4 = r.ok() && (kind == 1 || kind == 3) && version >= kVersion4 && version < kVersion5;
  return v4 ? byName : FileKind::Native;
}

TLoadReport LoadDrawingFile(const std::string& path, bool isSnapshot, TLoadedDrawing& out) {
  TLoadReport rep;
  if (path.find_first_of("*?") != std::string::npos || !platform::FileExists(path)) {
    rep.result = kLoadMissing;
    rep.message = "the file does not exist";
    return rep;
  }
  std::string bytes;
  if (int err = platform::ReadWholeFile(path, bytes, std::size_t(2) << 30)) {
    rep.result = kLoadCannotRead;
    rep.message = err == EFBIG ? "the file is too large" : "the file cannot be read";
    return rep;
  }
  switch (RouteFile(path, isSnapshot, bytes)) {
    case FileKind::Native: return ParseDrawing(bytes, out);
    case FileKind::CadV4: return ParseCadV4(bytes, out);
    case FileKind::TextV4: return ParseTextV4(bytes, out);
    case FileKind::Unknown:
      rep.result = kLoadBadStructure;
      rep.message = "the file is not a drawing";
      return rep;
    default:
      rep.result = kLoadNotAvailable;
      rep.message = "this kind of file cannot be read yet";
      return rep;
  }
}

namespace {

// The preview palette: the 20 classic colours, a 6×6×6 colour cube and a
// ramp of greys, 256 entries in all.
const std::array<std::uint32_t, 256>& PreviewPalette() {
  static const std::array<std::uint32_t, 256> kPalette = [] {
    std::array<std::uint32_t, 256> p{};
    static const std::uint8_t classic[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    int n = 0;
    for (auto& c : classic) p[n++] = (std::uint32_t(c[0]) << 16) | (std::uint32_t(c[1]) << 8) | c[2];
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) p[n++] = (std::uint32_t(r * 51) << 16) | (std::uint32_t(g * 51) << 8) | (b * 51);
    for (int i = 0; n < 256; ++i, ++n) {
      std::uint32_t v = static_cast<std::uint32_t>(8 + i * 12);
      p[n] = (v << 16) | (v << 8) | v;
    }
    return p;
  }();
  return kPalette;
}

std::uint8_t NearestIndex(std::uint32_t rgb) {
  const auto& pal = PreviewPalette();
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int best = 0;
  long bestD = 1L << 30;
  for (int i = 0; i < 256; ++i) {
    int pr = (pal[i] >> 16) & 0xFF, pg = (pal[i] >> 8) & 0xFF, pb = pal[i] & 0xFF;
    long d = long(r - pr) * (r - pr) + long(g - pg) * (g - pg) + long(b - pb) * (b - pb);
    if (d < bestD) {
      bestD = d;
      best = i;
      if (d == 0) break;
    }
  }
  return static_cast<std::uint8_t>(best);
}

void WriteHeader(TDrawingWriter& w, const TPreviewSource& preview) {
  w.Bytes(kVersionBytes, 4);
  w.Int16(1);
  // Bitmap information header of the 160 × 120, 8-bit preview.
  w.UInt32(40);
  w.Int32(160);
  w.Int32(120);
  w.UInt16(1);
  w.UInt16(8);
  w.UInt32(0);
  w.UInt32(19200);
  w.Zeros(16);
  const auto& pal = PreviewPalette();
  for (std::uint32_t c : pal) {
    w.UInt8(static_cast<std::uint8_t>(c & 0xFF));
    w.UInt8(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    w.UInt8(static_cast<std::uint8_t>((c >> 16) & 0xFF));
    w.UInt8(0);
  }
  // Pixels, bottom row first, the view stretched into 160 × 120. Many
  // pixels share a colour, so the nearest-entry search is cached.
  std::uint32_t lastRgb = 0xFFFFFFFFu;
  std::uint8_t lastIndex = 0;
  for (int row = 119; row >= 0; --row) {
    int sy = std::min(preview.height - 1, row * preview.height / 120);
    const std::uint32_t* src = preview.pixels + static_cast<std::ptrdiff_t>(sy) * preview.stride;
    for (int col = 0; col < 160; ++col) {
      int sx = std::min(preview.width - 1, col * preview.width / 160);
      std::uint32_t rgb = src[sx] & 0xFFFFFF;
      if (rgb != lastRgb) {
        lastRgb = rgb;
        lastIndex = NearestIndex(rgb);
      }
      w.UInt8(lastIndex);
    }
  }
}

}  // namespace

namespace {

// Pieces of this size go to a streaming writer while the next is made.
constexpr std::size_t kPieceBytes = 4u << 20;

// Writes the drawing into `bytes`; with a sink, every piece of kPieceBytes
// or more is handed over as soon as it is full (bytes is left empty), and
// what remains at the end stays in `bytes`.
TSaveReport Serialize(const TDrawingToSave& d, const TPreviewSource& preview, std::string& bytes,
                      const std::function<void(std::string&&)>& sink) {
  bytes.clear();
  std::size_t entities = 0;
  for (const TCadGroup* g : d.layers) entities += static_cast<std::size_t>(g->MemberCount());
  if (sink)
    bytes.reserve(kPieceBytes + 4096);
  else
    bytes.reserve(kHeaderSize + 200 + d.layers.size() * 310 + entities * 50 + d.stackBlock.size() +
                  (d.text ? d.text->CharacterCount() * 600 : 0));
  TDrawingWriter w(bytes);
  WriteHeader(w, preview);

  w.Int16(kTagLayout);
  WriteBase(w, d.extents.Min, d.extents.Max, 0, ofVisible, 0);
  w.UInt8(d.textToolBoxShown ? 1 : 0);
  w.Int16(d.activeLayer);
  w.Int32(d.hasCurrentLayer ? 0 : -1);
  w.ListHeader(static_cast<std::int32_t>(d.layers.size()));
  for (std::size_t i = 0; i < d.layers.size(); ++i) {
    const TCadGroup& g = *d.layers[i];
    w.Int16(kTagLayer);
    WriteBase(w, g.P1(), g.P2(), static_cast<std::int16_t>(i), static_cast<std::uint16_t>(g.Flags() & kStoredFlags),
              g.Id());
    w.Int16(g.ColorIndex());
    w.ShortText256(g.Name());
    w.ListHeader(g.Members().Count());
    for (const TCadObj* e : g.Members()) {
      const auto tag = static_cast<std::int16_t>(e->ClassTag());
      const TEntityCodec* codec = CodecFor(tag);
      if (!codec) {
        bytes.clear();
        TSaveReport rep;
        rep.result = kSaveUnwritableMember;
        rep.message = "layer " + std::to_string(i) + " (\"" + g.Name() + "\") holds an object of class " +
                      std::to_string(tag) + " (id " + std::to_string(e->Id()) +
                      ") that a drawing file cannot store; nothing was written";
        return rep;
      }
      w.Int16(tag);
      codec->write(w, *e);
      if (sink && bytes.size() >= kPieceBytes) {
        sink(std::move(bytes));
        bytes = std::string();
        bytes.reserve(kPieceBytes + 4096);
      }
    }
  }
  if (d.textSource) {
    d.textSource->WriteText(w);
  } else if (d.text) {
    WriteFontTable(w, d.text->fonts);
    WriteTextLayout(w, d.text->paragraphs);
  } else {
    w.ListHeader(0);  // font-usage table
    w.Int16(kTagTextLayout);
    w.ListHeader(0);  // paragraphs
  }
  if (d.stackBlock.empty()) {
    w.Int16(kTagStack);
    w.Int32(-1);
    w.Int32(0);
    w.Int32(0);
  } else {
    w.Bytes(d.stackBlock.data(), d.stackBlock.size());
  }
  return {};
}

}  // namespace

TSaveReport SerializeDrawing(const TDrawingToSave& d, const TPreviewSource& preview, std::string& bytes) {
  return Serialize(d, preview, bytes, {});
}

TSaveReport SaveDrawingFile(const std::string& path, const TDrawingToSave& drawing, const TPreviewSource& preview,
                            platform::Flush flush) {
  TSaveReport rep;
  if (preview.width <= 0 || preview.height <= 0 || !preview.pixels || preview.stride < preview.width) {
    rep.result = kSaveNoView;
    return rep;
  }
  std::string bytes;
  if (flush == platform::Flush::No) {
    // Working files (undo snapshots) are written while they are made: the
    // write of one piece overlaps the making of the next. A failure leaves
    // no file behind.
    platform::TAtomicFileWriter file(path, flush);
    if (int err = file.Open()) {
      rep.result = kSaveWriteFailed;
      rep.error = err;
      return rep;
    }
    rep = Serialize(drawing, preview, bytes, [&](std::string&& piece) { file.Append(std::move(piece)); });
    if (rep.result != kSaveOk) return rep;  // the writer goes uncommitted: nothing is touched
    file.Append(std::move(bytes));
    if (int err = file.Commit()) {
      rep.result = kSaveWriteFailed;
      rep.error = err;
    }
    return rep;
  }
  rep = SerializeDrawing(drawing, preview, bytes);
  if (rep.result != kSaveOk) return rep;  // the file on disk is not touched
  if (int err = platform::WriteFileAtomically(path, bytes, flush)) {
    rep.result = kSaveWriteFailed;
    rep.error = err;
  }
  return rep;
}

std::string WithDefaultExtension(const std::string& path) {
  std::string name = platform::FileNameOf(path);
  if (name.find('.') == std::string::npos) return path + ".qmd";
  return path;
}

}  // namespace qm
