#pragma once
// The records the drawing file's readers and its writer share: the
// version constants, the base record of every object, the entity records by
// class tag, and the rules every parse runs under. Only persist's drawing
// readers and writer include this.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/arc.h"
#include "model/circle.h"
#include "model/line.h"
#include "persist/drawing_file.h"

namespace qm::drawing_records {

inline constexpr std::int16_t kTagLayout = 1020;
inline constexpr std::int16_t kTagLayer = 1010;
inline constexpr std::int16_t kTagTextLayout = 500;
inline constexpr std::int16_t kTagStack = 1030;
// The version this program writes: 5.09 as the bytes 4A E1 A2 40.
inline constexpr std::uint8_t kVersionBytes[4] = {0x4A, 0xE1, 0xA2, 0x40};
// Stored Singles are compared with Singles.
inline constexpr float kVersion4 = 4.0f, kVersion5 = 5.0f;
// Newer files may hold records this version does not know: refused.
inline constexpr float kNewestVersion = 5.095f;

// Bit flags a file may carry: visibility, marking and the character flag.
// Chain marks, visited, preview, direction arrows and the construction kind
// are working state and never survive a file.
inline constexpr std::uint16_t kStoredFlags = ofVisible | ofMarked | ofInChar;

// Layers are numbered by an Int16: a layout holds at most this many.

// A version-4 arc whose end angle lies this close to its start angle after
// one or more whole turns is a full turn: the angles are Singles, which
// round 2π by about 2e-7. It is also the sweep short of 2π at which the
// bulge of the arc, tan(sweep / 4), would overflow (|cos| < Tol6).
inline constexpr double kFullTurnTol = 4 * Tol6;

inline bool Finite(const TPointD& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

inline std::size_t BaseSize(float version) { return VersionAtLeast(version, kVersion508) ? 40 : 36; }

struct Base {
  TPointD p1, p2;
  std::int16_t layer = 0;
  std::uint16_t flags = 0;
  std::int32_t id = 0;
  bool hasId = false;
};

inline Base ReadBase(TDrawingReader& r) {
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

inline void WriteBase(TDrawingWriter& w, const TPointD& p1, const TPointD& p2, std::int16_t layer,
                      std::uint16_t flags, std::int32_t id) {
  w.Point(p1);
  w.Point(p2);
  w.Int16(layer);
  w.UInt16(flags);
  w.Int32(id);
}

inline void Adopt(TCadObj& e, const Base& b) {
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
inline std::uint16_t StoredFlags(const TCadObj& e) {
  return static_cast<std::uint16_t>(e.FlagsForWriting() & kStoredFlags);
}

inline void WriteEntityBase(TDrawingWriter& w, const TCadObj& e) {
  WriteBase(w, e.P1(), e.P2(), e.Layer(), StoredFlags(e), e.Id());
}

// False, with `dropped` set, when the numbers read are not finite.
inline bool Usable(const Base& b, bool& dropped, double extra = 0) {
  dropped = !Finite(b.p1) || !Finite(b.p2) || !std::isfinite(extra);
  return !dropped;
}

inline std::unique_ptr<TCadObj> ReadLine(TDrawingReader& r, const Base& b, bool& dropped) {
  if (!r.ok() || !Usable(b, dropped)) return nullptr;
  return std::make_unique<TCadLine>(b.layer, nullptr, ofVisible, b.p1, b.p2);
}

inline std::unique_ptr<TCadObj> ReadArc(TDrawingReader& r, const Base& b, bool& dropped) {
  const double bulge = r.Double();
  if (!r.ok() || !Usable(b, dropped, bulge)) return nullptr;
  return std::make_unique<TCadArc>(b.layer, nullptr, ofVisible, b.p1, b.p2, bulge);
}

inline std::unique_ptr<TCadObj> ReadCircle(TDrawingReader& r, const Base& b, bool& dropped) {
  if (!r.ok() || !Usable(b, dropped)) return nullptr;
  return std::make_unique<TCadCirc>(b.layer, nullptr, ofVisible, b.p1, b.p2.x);
}

inline void WriteArc(TDrawingWriter& w, const TCadObj& e) {
  WriteEntityBase(w, e);
  w.Double(static_cast<const TCadArc&>(e).Bulge());  // the row is chosen by the arc's tag
}

struct TEntityCodec {
  TClassTag tag;
  std::unique_ptr<TCadObj> (*read)(TDrawingReader& r, const Base& b, bool& dropped);
  void (*write)(TDrawingWriter& w, const TCadObj& e);
};

inline constexpr TEntityCodec kEntityCodecs[] = {
    {TClassTag::Line, ReadLine, WriteEntityBase},
    {TClassTag::Arc, ReadArc, WriteArc},
    {TClassTag::Circle, ReadCircle, WriteEntityBase},
};

// The row of a stored tag, or null.
inline const TEntityCodec* CodecFor(std::int16_t tag) {
  for (const TEntityCodec& c : kEntityCodecs)
    if (static_cast<std::int16_t>(c.tag) == tag) return &c;
  return nullptr;
}

// One entity record after its tag. Null with `dropped` set when the record
// was read but its numbers are not finite.
inline std::unique_ptr<TCadObj> ReadEntity(TDrawingReader& r, const TEntityCodec& codec, bool& dropped,
                                           bool& inChar) {
  dropped = false;
  const Base b = ReadBase(r);
  inChar = (b.flags & ofInChar) != 0;
  std::unique_ptr<TCadObj> e = codec.read(r, b, dropped);
  if (e) Adopt(*e, b);
  return e;
}

// A failed parse: the reader's error and where it broke.
TLoadReport Fail(const TDrawingReader& r, int result, std::string message);

// Version and header kind; an unknown kind counts as version 0.
TLoadReport ReadVersion(TDrawingReader& r, float& version);

inline void RestoreIdCounter(std::int32_t value) { TCadObj::SetIdCounter(value); }

// The largest id in a parsed drawing: stored ids, and those drawn while
// parsing by objects of files that store none.
std::int32_t LargestId(const TLoadedDrawing& d);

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

}  // namespace qm::drawing_records
