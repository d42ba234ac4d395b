#pragma once
// Text records and text files built for the tests and the fuzzers' seeds.
#include <cmath>
#include <string>

#include "drawing_fixtures.h"
#include "model/object.h"
#include "persist/text_records.h"

namespace qm::test {

inline TOutlineRecord Outline(std::int16_t tag, double x, std::int32_t id) {
  TOutlineRecord o;
  o.tag = tag;
  o.p1 = {x, 0};
  o.p2 = tag == 1003 ? TPointD{0.5, 0} : TPointD{x + 1, 2};
  o.flags = ofVisible | ofInChar;
  o.id = id;
  o.bulge = tag == 1002 ? 0.25 : 0;
  return o;
}

inline TCharacterRecord Char(std::uint16_t code, double x, std::int32_t id, const char* font, std::uint8_t kind) {
  TCharacterRecord c;
  c.p1 = {x, 0};
  c.p2 = {x + 1.4, 2};
  c.id = id;
  c.outline = {Outline(1001, x, id + 1), Outline(1002, x, id + 2), Outline(1003, x, id + 3)};
  c.code = code;
  c.width = 1.4f;
  c.corners = {TPointD{x, 0}, TPointD{x + 1.4, 0}, TPointD{x + 1.4, 2}, TPointD{x, 2}};
  c.boxMin = {x, 0};
  c.boxMax = {x + 1.4, 2};
  c.center = {x + 0.7, 1};
  c.font.name = font;
  c.font.kind = kind;
  c.font.height = kind ? 1 : 2048;
  c.font.weight = kind ? 0 : 4;
  c.height = 2;
  c.kernMode = 'W';
  c.charSpace = 0.3;
  c.fieldNo = 2;
  return c;
}

inline TTextRecords SampleText() {
  TTextRecords t;
  TFontRecord tt;
  tt.kind = FontKind::TrueType;
  tt.name = "Liberation Sans";
  tt.logFont.lfHeight = -2048;
  tt.logFont.lfWeight = 400;
  tt.logFont.lfFaceName = "Liberation Sans";
  tt.height = 2048;
  TFontRecord vek;
  vek.kind = FontKind::Vector;
  vek.name = "Box7";
  t.fonts = {tt, vek};
  TParagraphRecord p;
  p.lineSpace = 4;
  p.feedAngle = 4.71238898038469;
  p.origin = {10, 20};
  p.colorIndex = 3;
  TBaseLineRecord b;
  b.origin = {10, 20};
  b.wordSpace = 80;
  b.arc[0] = 7;
  b.arc[59] = 9;
  b.chars = {Char('H', 10, 100, "Box7", 1), Char(0x05D0, 12, 200, "Liberation Sans", 0)};
  p.lines.push_back(b);
  b.origin = {10, 16};
  b.layer = 1;
  b.chars = {Char('i', 10, 300, "Box7", 1)};
  p.lines.push_back(b);
  t.paragraphs.push_back(p);
  return t;
}

// A 5.07 character record: short base, Int32 outline indexes.
inline void Char507(Bytes& b, int layer, std::initializer_list<std::int32_t> indexes) {
  b.i16(503).base(0, 0, 1, 1, layer, 0, 0, false).list(static_cast<std::int32_t>(indexes.size()));
  for (std::int32_t i : indexes) b.i32(i);
  b.i16('H').f32(0.7f);
  for (int k = 0; k < 4; ++k) b.pt(k == 1 || k == 2, k >= 2);
  b.pt(0, 0).pt(1, 1).pt(0.5, 0.5);
  b.tagged("Box7").u8(1).u8(0).u8(0).i16(1);
  b.f64(1).f64(1).u8('K').f64(0).f64(0).u8(0).f64(0).f64(0).zeros(16).i16(0);
}

// A 5.07 drawing whose one character names its outline by indexes: 0 and 2
// are outline members (a line and an arc), 1 a plain line, 3 a member with a
// non-finite point; 7 and −1 lie outside the layer.
inline std::string File507WithIndexOutlines() {
  Bytes b = Header(VersionBytes(5.07f), 3);
  b.i16(1020).base(0, 0, 1, 1, 0, 1, 0, false).i16(0).i32(0).list(1);
  b.i16(1010).base(0, 0, 1, 1, 0, 1, 0, false).i16(1).name256("Old").list(4);
  b.i16(1001).base(0, 0, 1, 0, 0, 1 | 0x80, 0, false);            // 0: outline
  b.i16(1001).base(5, 5, 6, 6, 0, 1, 0, false);                   // 1: plain
  b.i16(1002).base(1, 0, 1, 1, 0, 1 | 0x80, 0, false).f64(0.5);   // 2: outline arc
  b.i16(1001).base(NAN, 0, 1, 1, 0, 1 | 0x80, 0, false);          // 3: dropped
  b.list(0).i16(500).list(1);
  b.i16(501).i16(1).f64(4).f64(0).pt(0, 0).pt(0, 0).pt(0, 0).i16(0).i16(0).i32(-1).list(1);
  b.i16(502).i32(0).pt(0, 0).pt(0, 0).pt(0, 0).f64(0).f64(50).zeros(60).i16(0).list(1);
  Char507(b, 0, {0, 2, 3, 7, -1});
  return b.s;
}

// A version-4 text file: one paragraph with one line of two characters, a
// layer "Cuts" with a line, an arc and a conic, and one frame.
inline std::string TextV4() {
  Bytes b;
  b.f32(4.5f).i16(1);
  b.i16(0).i16(0).i16(1).i16(0).i16(0);  // paragraph list
  b.i16(0).i16(0).i16(1).i16(0).i16(0);  // baseline list
  b.i16(0).f64(10).f64(20).f32(0.5f).f32(0.8f);
  b.i16(0).i16(2).i16(0).i16(0);
  for (int k = 0; k < 2; ++k) {
    b.i16(0).i16(0).i16(k ? 'i' : 'H').i32(0);
    for (int c = 0; c < 4; ++c) b.f32(10 + k + (c == 1 || c == 2)).f32(20 + 2 * (c >= 2));
    b.zeros(24);
    std::string font = "Box7";
    b.s += font;
    b.zeros(21 - font.size());
    b.f32(2).f32(1).u8('W').f32(0).f32(0).u8(0).i32(0).f32(0.3f).zeros(16).i16(k ? 1 : -4);
  }
  b.f32(4).f32(-1.5707964f).zeros(8);
  b.i32(0).i32(0).zeros(8);
  b.i16(0).i16(0).i16(1).i16(0).i16(0);  // layer list
  b.i16(0);
  b.s += "Cuts";
  b.zeros(41 - 4);
  b.i16(4).zeros(6);
  b.i16(0).i16(1).i16(0).i16(0);  // one group
  b.i16(0).u8(0).i16(0).i16(3).i16(0).i16(0);
  b.i16(2011).f32(0).f32(0).f32(5).f32(0);
  b.i16(2002).f32(0).f32(0).f32(2).u8(0).f32(0).f32(1.5707964f);
  b.i16(2012).f32(0).f32(0).f32(1).f32(1).f32(2).f32(0).f32(0.70710677f);
  b.zeros(16);
  b.i16(0).i16(0).i16(1).i16(0).i16(0);  // frames
  b.i16(0).f32(0).f32(0).f32(4).f32(3);
  return b.s;
}

}  // namespace qm::test
