#pragma once
// Drawing files built by hand, field by field, independently of the
// program's writer. Shared by the reader's tests and those of the document
// and the command-line verbs.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "persist/drawing_file.h"

namespace qm::test {

struct Bytes {
  std::string s;
  Bytes& raw(const void* p, std::size_t n) {
    s.append(static_cast<const char*>(p), n);
    return *this;
  }
  Bytes& u8(int v) { return raw(&v, 1); }
  Bytes& i16(int v) {
    std::int16_t x = static_cast<std::int16_t>(v);
    return raw(&x, 2);
  }
  Bytes& i32(std::int32_t v) { return raw(&v, 4); }
  Bytes& f32(float v) { return raw(&v, 4); }
  Bytes& f64(double v) { return raw(&v, 8); }
  Bytes& pt(double x, double y) { return f64(x).f64(y); }
  Bytes& zeros(std::size_t n) {
    s.append(n, '\0');
    return *this;
  }
  Bytes& list(std::int32_t n, std::int32_t cap = -1) { return i16(50).i32(n).i32(cap < 0 ? n : cap); }
  Bytes& name256(const std::string& t) {
    u8(static_cast<int>(t.size()));
    s += t;
    return zeros(255 - t.size());
  }
  Bytes& tagged(const std::string& t) {
    if (t.size() <= 255) u8(6).u8(static_cast<int>(t.size()));
    else u8(12).i32(static_cast<std::int32_t>(t.size()));
    s += t;
    return *this;
  }
  Bytes& base(double x1, double y1, double x2, double y2, int layer, int flags, int id, bool withId) {
    pt(x1, y1).pt(x2, y2).i16(layer).i16(flags);
    if (withId) i32(id);
    return *this;
  }
};

inline std::string VersionBytes(float v) {
  char b[4];
  std::memcpy(b, &v, 4);
  return std::string(b, 4);
}
inline const std::string kV509("\x4A\xE1\xA2\x40", 4);

// A native header: version bytes, kind and an all-zero preview.
inline Bytes Header(const std::string& version, int kind = 1) {
  Bytes b;
  b.raw(version.data(), 4).i16(kind).zeros(kHeaderSize - 6);
  return b;
}

// The records of a stack block's bytes (an empty stack for none).
inline TStackRecords StackRecords(std::string_view bytes) {
  TStackRecords out;
  if (bytes.empty()) return out;
  TDrawingReader r(bytes);
  ReadStackBlock(r, out);
  return out;
}

// The stack block of an empty stack.
inline std::string EmptyStack() { return std::string("\x06\x04\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0", 14); }

// A stack block with two fields, one with a short and a long line.
inline std::string TwoFieldStack() {
  Bytes b;
  b.i16(1030).i32(3).i32(2).i32(2);
  b.name256("Serial").i16(1).i16(4).i32(2).i32(5);
  b.tagged("A-0001").tagged(std::string(300, 'L'));
  b.name256("Date").i16(0).i16(0).i32(0).i32(0);
  return b.s;
}

// Offsets into File508().
inline constexpr std::size_t kLayoutAt = kHeaderSize;                         // the layout tag
inline constexpr std::size_t kActiveLayerAt = kLayoutAt + 2 + 40 + 1;         // its active layer index
inline constexpr std::size_t kLayerListAt = kActiveLayerAt + 2 + 4;           // the layers' list header
inline constexpr std::size_t kFirstLayerAt = kLayerListAt + 10;               // the layer's tag
inline constexpr std::size_t kFirstEntityAt = kFirstLayerAt + 2 + 40 + 2 + 256 + 10;  // the line's tag

// A 5.08 drawing with ids: one layer `layerName` (colour 3) with a line, an
// arc and a circle, then the empty text parts and the stack block `stack`.
inline std::string File508(const std::string& layerName = "Walls", const std::string& stack = EmptyStack()) {
  Bytes b = Header(VersionBytes(5.08f));
  b.i16(1020).base(0, 0, 10, 10, 0, 1, 0, true).u8(0).i16(0).i32(0).list(1);
  b.i16(1010).base(0, 0, 10, 10, 0, 1, 7, true).i16(3).name256(layerName).list(3);
  b.i16(1001).base(0, 0, 10, 0, 0, 0x01 | 0x04 | 0x20 | 0x4000, 500, true);  // transient bits and a Kind
  b.i16(1002).base(0, 0, 2, 0, 0, 1, 12, true).f64(1.0);
  b.i16(1003).base(5, 5, 2, 0, 0, 3, 40, true);
  b.list(0).i16(500).list(0);
  b.s += stack;
  return b.s;
}

// A 5.07 drawing: 36-byte base records, no text-tool-box byte.
inline std::string File507() {
  Bytes b = Header(VersionBytes(5.07f), 3);
  b.i16(1020).base(0, 0, 1, 1, 0, 1, 0, false).i16(0).i32(0).list(1);
  b.i16(1010).base(0, 0, 1, 1, 0, 1, 0, false).i16(1).name256("Old").list(1);
  b.i16(1001).base(0, 0, 1, 1, 0, 1, 0, false);
  b.list(0).i16(500).list(0);  // no stack block: ends after the text layout
  return b.s;
}

// One version-4 arc: centre, radius (negative: clockwise), start and end
// angles in radians, as Singles.
struct V4Arc {
  float cx, cy, radius, start, end;
  int layer;
};

// A version-4 ".cad" drawing: two layers "Base" and "Cuts" (active 1), a
// line in layer 0, and the given arcs.
inline std::string CadV4With(std::initializer_list<V4Arc> arcs) {
  Bytes b;
  b.f32(4.0f).i16(1);
  b.i16(0).i16(1).i16(0).i16(2).i16(0).i16(0);  // active layer 1, two layers
  for (const char* name : {"Base", "Cuts"}) {
    std::string n(name);
    b.i16(0).i16(3).i16(0).i16(0).f64(0).f64(0);
    b.s += n;
    b.zeros(41 - n.size());
  }
  b.i16(0).i32(0).i16(0).i16(0).i16(0).i16(1).i16(0).i16(0);  // one group
  b.i16(0).i16(static_cast<int>(1 + arcs.size())).i16(0).i16(0);
  auto fixed = [&](int type, int layer) { b.i16(0).i16(type).zeros(16).i32(0).zeros(2).i16(layer).i16(0); };
  fixed(1, 0);
  b.f32(0).f32(0).f32(4).f32(0);
  for (const V4Arc& a : arcs) {
    fixed(2, a.layer);
    b.f32(a.cx).f32(a.cy).f32(a.radius).u8(0).f32(a.start).f32(a.end).u8(0);
  }
  return b.s;
}

// The usual one: a quarter arc whose layer is out of range (clamped to the
// last layer) and a clockwise full turn.
inline std::string CadV4() {
  return CadV4With({{0, 0, 2, 0, static_cast<float>(M_PI / 2), 7},
                    {1, 1, -3, 0, static_cast<float>(2 * M_PI), 1}});
}

}  // namespace qm::test
