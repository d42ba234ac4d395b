/*
 * Checks the vek font format end to end: point packing, writing and reading back a sample font,
 * versions 1 and 3, and how damaged, truncated or missing files are refused. Bytes and the
 * Header5, LetterHead, OldFont and Font3 helpers write files field by field through
 * TDrawingWriter, so the reader meets layouts the writer never produces. SampleFont feeds the
 * round-trip and truncation tests, and Faults feeds the damaged-file and load tests.
 */
#include "fonts/vek_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "model/stream.h"
#include "platform/atomic_file.h"

namespace qm::fonts {
namespace {

// A font file written by hand, field by field.
struct Bytes {
  // s is declared before w because members are built in declaration order and w is built on s;
  // bytes written through w are then read from s.
  std::string s;
  TDrawingWriter w{s};
};

void PackedPoint(TDrawingWriter& w, double x, double y) {
  w.UInt16(PackX(x));
  w.UInt16(PackY(y));
}

// Version-5 font header with `letters` letters announced.
void Header5(TDrawingWriter& w, std::int16_t direction, std::string_view name, std::int32_t letters) {
  // Fields in the order the reader takes them: tag, version 5.0 as a single, direction, tagged
  // name, then the list header counting the letters.
  w.Int16(2007);
  w.Single(5.0f);
  w.Int16(direction);
  w.TaggedString(name);
  w.ListHeader(letters);
}

// Letter head up to (and with) its packed point.
void LetterHead(TDrawingWriter& w, std::uint16_t code, float width) {
  // Callers follow this with two list headers, the kerning outline and then the contours.
  w.Int16(2005);
  w.UInt16(code);
  w.Single(width);
  w.UInt8(4);
  w.UInt8(0);
  w.UInt8(0);
  PackedPoint(w, 0, 0);
}

// Each pair of neighbours becomes one straight segment (kind 1), so n points give n − 1 elements;
// prev points into the initializer list, which lives for the whole call.
std::unique_ptr<TChain> Poly(std::initializer_list<TPointD> pts) {
  auto c = std::make_unique<TChain>();
  const TPointD* prev = nullptr;
  for (const auto& p : pts) {
    if (prev) c->AddSegment(1, *prev, p, kFarPoint, FarValue);
    prev = &p;
  }
  return c;
}

// Letters go in as 66, 65, 32 so the writer's sort shows; B runs (0,0)→(1,0)→(1,1), curves to
// (0,1) and returns to (0,0), then an empty contour follows. Odd Weight and Reserved values and
// the non-ASCII name check that those fields survive.
std::unique_ptr<TvekFont> SampleFont() {
  auto f = std::make_unique<TvekFont>(kLeftToRight, "Sample Ünï");
  auto b = std::make_unique<TLetter>(66, nullptr);
  b->Width = 0.75f;
  b->Weight = 7;
  b->Reserved = 9;
  auto c = Poly({{0, 0}, {1, 0}, {1, 1}});
  c->AddSegment(3, {1, 1}, {0.5, 1.5}, {0, 1}, WeightRule({1, 1}, {0.5, 1.5}, {0, 1}));
  c->AddSegment(1, {0, 1}, {0, 0}, kFarPoint, FarValue);
  b->AddContour(std::move(c));
  b->AddContour(std::make_unique<TChain>());  // empty contour
  b->BuildKernOutline();
  auto a = std::make_unique<TLetter>(65, nullptr);
  a->Width = 0.5f;
  a->AddContour(Poly({{0, 0}, {0.5, 1}, {1, 0}}));
  a->BuildKernOutline();
  f->AddLetter(std::move(b));
  f->AddLetter(std::move(a));
  f->AddLetter(std::make_unique<TLetter>(32, nullptr));
  return f;
}

// Packed coordinates step by 1/20000 (PackX gives 2000 at 0 and 22000 at 1), so a read-back point
// may be off by half a step, 1/40000.
void ExpectSameGeometry(const TLetter& a, const TLetter& b) {
  ASSERT_EQ(a.Contours.size(), b.Contours.size());
  for (std::size_t i = 0; i < a.Contours.size(); ++i) {
    const auto& ca = *a.Contours[i];
    const auto& cb = *b.Contours[i];
    EXPECT_EQ(ca.Closed, cb.Closed);
    ASSERT_EQ(ca.Elements.size(), cb.Elements.size());
    for (std::size_t k = 0; k < ca.Elements.size(); ++k) {
      TPointD p[3], q[3];
      double wa, wb;
      ca.Elements[k]->GetGeometry(p[0], p[1], p[2], wa);
      cb.Elements[k]->GetGeometry(q[0], q[1], q[2], wb);
      for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(p[j].x, q[j].x, 1.0 / 40000);
        EXPECT_NEAR(p[j].y, q[j].y, 1.0 / 40000);
      }
      EXPECT_NEAR(wa, wb, 1e-4);
    }
  }
}

TEST(VekPoints, PackingRoundsHalfToEvenAndClamps) {
  struct Case {
    double v;
    std::uint16_t x, y;
  };
  // X packs as 2000 + 20000·v and y as 20000 + 20000·v, so v = 1 gives 22000 and 40000; clamping x
  // to −0.1..2.9 and y to −1..2 gives 0 and 60000 at the ends.
  const Case cases[] = {
      {0, 2000, 20000},
      {1, 22000, 40000},
      {0.000025, 2000, 20000},   // exactly half a step: to even
      {0.000075, 2002, 20002},   // 1.5 steps: to even (2)
      {-5, 0, 0},                // clamped to −0.1 and −1
      {9, 60000, 60000},         // clamped to 2.9 and 2
  };
  for (const auto& k : cases) {
    EXPECT_EQ(PackX(k.v), k.x) << k.v;
    EXPECT_EQ(PackY(k.v), k.y) << k.v;
  }
  EXPECT_DOUBLE_EQ(UnpackX(22000), 1);
  EXPECT_DOUBLE_EQ(UnpackY(0), -1);
  // Old points: 12 bits each, above 2048 negative, in 1/1024.
  EXPECT_EQ(DecodeOldPoint(0x00, 0x04, 0x00), (TPointD{1, 0}));
  EXPECT_EQ(DecodeOldPoint(0x00, 0x40, 0x00), (TPointD{0, 1}));
  // 0xFFF is 4095, read as 4095 − 4096 = −1, so each coordinate is −1/1024.
  EXPECT_EQ(DecodeOldPoint(0xFF, 0xFF, 0xFF), (TPointD{-1 / 1024.0, -1 / 1024.0}));
}

TEST(VekFile, RoundTripSortsAndRewritesByteForByte) {
  auto font = SampleFont();
  std::string bytes;
  ASSERT_TRUE(WriteVekFont(*font, bytes).ok());
  // WriteVekFont sorts the font it is given in place, so from here indices into font and back name
  // the same letters.
  EXPECT_EQ(font->Letters()[0]->Code, 32);  // sorted by the writer
  TVekStatus st;
  auto back = ReadVekFont(bytes, st);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(back->Name, "Sample Ünï");
  EXPECT_EQ(back->Version, 5.0f);
  ASSERT_EQ(back->LetterCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const TLetter& a = *font->Letters()[i];
    const TLetter& b = *back->Letters()[i];
    EXPECT_EQ(a.Code, b.Code);
    EXPECT_EQ(a.Width, b.Width);
    EXPECT_EQ(a.Weight, b.Weight);
    EXPECT_EQ(a.Reserved, b.Reserved);
    ExpectSameGeometry(a, b);
  }
  // The hull lines come back; extension lines start again from the hull.
  const TLetter& b = *back->Letters()[2];
  ASSERT_EQ(b.KernOutline.size(), font->Letters()[2]->KernOutline.size());
  EXPECT_TRUE(b.Contours[1]->Elements.empty());
  std::string again;
  // Writing the read font must reproduce the file exactly, so reading neither loses nor changes
  // anything the format stores.
  ASSERT_TRUE(WriteVekFont(*back, again).ok());
  EXPECT_EQ(again, bytes);
}

TEST(VekFile, ElementEndingAtTheCurrentPointIsStoredReversed) {
  TvekFont f(kLeftToRight, "R");
  auto l = std::make_unique<TLetter>(65, nullptr);
  auto c = std::make_unique<TChain>();
  c->AddSegment(1, {0, 0}, {1, 0}, kFarPoint, FarValue);
  // This segment ends at (1,0), the current point after the first, so it comes back reversed: from
  // (1,0) to (0.5,0.5).
  c->AddSegment(1, {0.5, 0.5}, {1, 0}, kFarPoint, FarValue);  // ends where the first ended
  l->AddContour(std::move(c));
  f.AddLetter(std::move(l));
  std::string bytes;
  ASSERT_TRUE(WriteVekFont(f, bytes).ok());
  TVekStatus st;
  auto back = ReadVekFont(bytes, st);
  ASSERT_TRUE(st.ok());
  const auto& e = *back->Letters()[0]->Contours[0]->Elements[1];
  EXPECT_EQ(e.GetStartPoint(), (TPointD{1, 0}));
  EXPECT_NEAR(e.GetEndPoint().x, 0.5, 1e-6);
  EXPECT_NEAR(e.GetEndPoint().y, 0.5, 1e-6);
}

TEST(VekFile, WriterFailsLoudlyOnValuesItCannotStore) {
  TvekFont f(kLeftToRight, "N");
  auto l = std::make_unique<TLetter>(65, nullptr);
  // The writer returns CannotWrite for a NaN width and leaves the output empty rather than partly
  // written.
  l->Width = std::numeric_limits<float>::quiet_NaN();
  f.AddLetter(std::move(l));
  std::string bytes;
  const TVekStatus st = WriteVekFont(f, bytes);
  EXPECT_EQ(st.error, TVekError::CannotWrite);
  EXPECT_TRUE(bytes.empty());
}

// Version 1: no version field, 21-byte names, 16-bit list headers, 3-byte points.
std::string OldFont() {
  Bytes b;
  b.w.Int16(2007);
  b.w.Int16(1);  // direction (bytes 2..5 hold no 3.0 or 5.0)
  std::string name = "Old";
  name.resize(21, '\0');
  b.w.Bytes(name.data(), name.size());
  // List headers here are four 16-bit fields with the count second, so this one announces a single
  // letter.
  b.w.Int16(50), b.w.Int16(1), b.w.Int16(1), b.w.Int16(0);  // one letter
  b.w.Int16(2005), b.w.UInt16(65), b.w.Single(0.5f), b.w.UInt8(4), b.w.UInt8(0), b.w.UInt8(0);
  b.w.Int16(50), b.w.Int16(0), b.w.Int16(0), b.w.Int16(0);  // no outline
  b.w.Int16(50), b.w.Int16(1), b.w.Int16(1), b.w.Int16(0);  // one contour
  b.w.Int16(2004), b.w.UInt8(0);
  b.w.Int16(50), b.w.Int16(1), b.w.Int16(1), b.w.Int16(0);
  b.w.Int16(2001);
  // The middle byte 0x44 joins the 0x04 that gives x = 1 and the 0x40 that gives y = 1 in the
  // DecodeOldPoint cases, so the line ends at (1,1).
  const std::uint8_t pts[] = {0, 0, 0, 0x00, 0x44, 0x00};  // (0,0) → (1,1)
  b.w.Bytes(pts, sizeof pts);
  return b.s;
}

// Version 3: 21-byte names, 16-bit list headers, packed points.
std::string Font3(std::int16_t direction, std::initializer_list<std::uint16_t> codes) {
  Bytes b;
  b.w.Int16(2007);
  b.w.Single(3.0f);
  b.w.Int16(direction);
  std::string name = "Three";
  name.resize(21, '\0');
  b.w.Bytes(name.data(), name.size());
  b.w.Int16(50), b.w.Int16(static_cast<std::int16_t>(codes.size())), b.w.Int16(0), b.w.Int16(0);
  for (std::uint16_t code : codes) {
    b.w.Int16(2005), b.w.UInt16(code), b.w.Single(1), b.w.UInt8(4), b.w.UInt8(0), b.w.UInt8(0);
    PackedPoint(b.w, 0, 0);
    b.w.Int16(50), b.w.Int16(0), b.w.Int16(0), b.w.Int16(0);
    b.w.Int16(50), b.w.Int16(0), b.w.Int16(0), b.w.Int16(0);
  }
  return b.s;
}

TEST(VekFile, ReadsOlderVersions) {
  TVekStatus st;
  auto old = ReadVekFont(OldFont(), st);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(old->Version, 1.0f);
  EXPECT_EQ(old->Name, "Old");
  const auto& e = *old->Letters()[0]->Contours[0]->Elements[0];
  EXPECT_EQ(e.GetEndPoint(), (TPointD{1, 1}));

  struct Case {
    std::int16_t direction;
    std::uint16_t code, expected;
  };
  // Under direction 972 the codes 128, 154 and 65439 read back 96 higher while 127 and 65440 stay;
  // under direction 1 code 130 stays.
  const Case cases[] = {{972, 128, 224}, {972, 154, 250}, {972, 127, 127}, {972, 65439, 65535},
                        {972, 65440, 65440}, {1, 130, 130}};
  for (const auto& k : cases) {
    auto f = ReadVekFont(Font3(k.direction, {k.code}), st);
    ASSERT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(f->Version, 3.0f);
    EXPECT_EQ(f->Letters()[0]->Code, k.expected) << k.code;
  }
}

TEST(VekFile, ListItemsBecomeWhatTheListHolds) {
  Bytes b;
  Header5(b.w, 1, "Mixed", 1);
  LetterHead(b.w, 65, 1);
  b.w.ListHeader(2);  // outline: a curve and a contour
  // The curve starts from the letter head's point (0,0) and stores only its control point and end;
  // the contour after it holds a line and a curve.
  b.w.Int16(2003), PackedPoint(b.w, 0.5, 1), PackedPoint(b.w, 1, 0);
  b.w.Int16(2004), b.w.UInt8(0), PackedPoint(b.w, 0, 0), b.w.ListHeader(2);
  b.w.Int16(2001), PackedPoint(b.w, 1, 0);
  b.w.Int16(2003), PackedPoint(b.w, 1, 1), PackedPoint(b.w, 0, 1);
  b.w.ListHeader(1);  // contours: a lone line
  b.w.Int16(2001), PackedPoint(b.w, 0, 0.5);
  TVekStatus st;
  auto f = ReadVekFont(b.s, st);
  ASSERT_TRUE(st.ok()) << st.message;
  const TLetter& l = *f->Letters()[0];
  // Both curves of the outline become 64 kerning lines each and the contour's line one more.
  EXPECT_EQ(l.KernOutline.size(), 64u + 1u + 64u);
  ASSERT_EQ(l.Contours.size(), 1u);
  EXPECT_EQ(l.Contours[0]->Elements.size(), 1u);
  EXPECT_FALSE(l.Contours[0]->Closed);
}

struct Fault {
  const char* what;
  std::string bytes;
  TVekError error;
};

std::vector<Fault> Faults() {
  std::vector<Fault> out;
  // Each fill lambda writes a fresh Bytes, and the string is kept with the error the reader must
  // report.
  auto add = [&](const char* what, TVekError e, auto fill) {
    Bytes b;
    fill(b.w);
    out.push_back({what, b.s, e});
  };
  add("unknown tag in the letter list", TVekError::UnknownTag, [](TDrawingWriter& w) {
    Header5(w, 1, "F", 1);
    w.Int16(1234);
    // Forty zero bytes follow so the tag, not a lack of data, is what the reader fails on.
    w.Zeros(40);
  });
  add("unknown tag in the outline", TVekError::UnknownTag, [](TDrawingWriter& w) {
    Header5(w, 1, "F", 1);
    LetterHead(w, 65, 1);
    w.ListHeader(1);
    w.Int16(2005);
    w.Zeros(40);
  });
  add("a contour inside a contour", TVekError::UnknownTag, [](TDrawingWriter& w) {
    Header5(w, 1, "F", 1);
    LetterHead(w, 65, 1);
    w.ListHeader(0);
    w.ListHeader(1);
    w.Int16(2004), w.UInt8(0), PackedPoint(w, 0, 0), w.ListHeader(1);
    w.Int16(2004);
    w.Zeros(40);
  });
  add("a count of 2^31 - 1 letters", TVekError::BadCount, [](TDrawingWriter& w) {
    Header5(w, 1, "F", 0x7FFFFFFF);
  });
  add("a negative count", TVekError::BadCount, [](TDrawingWriter& w) { Header5(w, 1, "F", -1); });
  add("a width that is not a number", TVekError::BadValue, [](TDrawingWriter& w) {
    Header5(w, 1, "F", 1);
    LetterHead(w, 65, std::numeric_limits<float>::infinity());
    w.ListHeader(0);
    w.ListHeader(0);
  });
  add("an empty name", TVekError::NoName, [](TDrawingWriter& w) { Header5(w, 1, "", 0); });
  add("a string length beyond the data", TVekError::Truncated, [](TDrawingWriter& w) {
    // The name's stated length, 2^30, runs past the end of the data, which must give Truncated.
    w.Int16(2007), w.Single(5.0f), w.Int16(1), w.UInt8(12), w.Int32(1 << 30);
  });
  return out;
}

TEST(VekFile, DamagedFilesAreRefusedWithReasonAndOffset) {
  for (const auto& k : Faults()) {
    TVekStatus st;
    auto f = ReadVekFont(k.bytes, st);
    EXPECT_EQ(f, nullptr) << k.what;
    EXPECT_EQ(st.error, k.error) << k.what << ": " << st.message;
    EXPECT_FALSE(st.message.empty()) << k.what;
  }
  // The unknown tag is reported where it stands.
  TVekStatus st;
  ReadVekFont(Faults()[0].bytes, st);
  EXPECT_NE(st.message.find("1234"), std::string::npos);
  // The file ends with the two-byte tag and 40 zero bytes, so the tag stands 42 bytes before the
  // end.
  EXPECT_EQ(st.offset, Faults()[0].bytes.size() - 42);
}

TEST(VekFile, EveryTruncationFails) {
  std::string bytes;
  auto font = SampleFont();
  ASSERT_TRUE(WriteVekFont(*font, bytes).ok());
  // Every proper prefix of a valid file, from empty to one byte short, must fail and return no
  // font.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    TVekStatus st;
    EXPECT_EQ(ReadVekFont(std::string_view(bytes).substr(0, n), st), nullptr) << n;
    EXPECT_FALSE(st.ok()) << n;
  }
}

TEST(VekFile, LoadReplacesOnlyOnSuccess) {
  const auto dir = std::filesystem::temp_directory_path() / ("qm-vek-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "good.vek").string(), bad = (dir / "bad.vek").string(),
                    noname = (dir / "noname.vek").string();
  auto sample = SampleFont();
  ASSERT_TRUE(SaveVekFont(good, sample.get()).ok());
  // Faults()[0] holds the unknown tag and Faults()[6] the empty name.
  ASSERT_EQ(platform::WriteFileAtomically(bad, Faults()[0].bytes), 0);
  ASSERT_EQ(platform::WriteFileAtomically(noname, Faults()[6].bytes), 0);

  std::unique_ptr<TvekFont> font;
  EXPECT_EQ(LoadVekFont((dir / "missing.vek").string(), font).error, TVekError::CannotRead);
  EXPECT_EQ(font, nullptr);
  ASSERT_TRUE(LoadVekFont(good, font).ok());
  ASSERT_NE(font, nullptr);
  TvekFont* same = font.get();
  // A load failing with UnknownTag leaves the earlier font in place, same object and same three
  // letters.
  EXPECT_EQ(LoadVekFont(bad, font).error, TVekError::UnknownTag);
  EXPECT_EQ(font.get(), same);
  EXPECT_EQ(font->LetterCount(), 3u);
  ASSERT_TRUE(LoadVekFont(good, font).ok());
  // A successful load into an existing font reuses that object, and its letters point back at it.
  EXPECT_EQ(font.get(), same);
  EXPECT_EQ(font->Letters()[1]->Font, same);
  EXPECT_NE(font->GetLetter(65, 4, false), nullptr);
  // NoName, unlike UnknownTag, leaves the pointer null.
  EXPECT_EQ(LoadVekFont(noname, font).error, TVekError::NoName);
  EXPECT_EQ(font, nullptr);
  EXPECT_TRUE(SaveVekFont(good, nullptr).ok());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qm::fonts
