/*
 * Tests the mailbox geometry reader and writer. Galaxies built in memory are turned into bytes by
 * WriteCommonGeometry and parsed back by ReadCommonGeometry. The writer's output is checked byte
 * for byte against a reference built by a separate encoder, and files are round-tripped, including
 * the older layout. Truncated or patched files must fail with a reason and a byte offset. The
 * returned TCommonReadResult carries result, error, offset, message, oldLayout and the galaxy, and
 * the tests inspect each of these. A fixture gives the disk tests a temporary directory and
 * removes it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "common/galaxy_fixtures.h"
#include "common/mailbox_file.h"
#include "common/old_layout_encoder.h"

namespace qm {
namespace {

using fixtures::EveryKindGalaxy;
using fixtures::OneLineGalaxy;

// Two hex digits become one byte. Because the loop needs i + 1 < size, a trailing odd digit is
// dropped: "abc" gives the single byte 0xab.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// One line on layer "L1" as Copy exports it, produced by a separate encoder
// written from the byte layout (not by this writer).
const std::string kOneLineHex =
    "b80b00000000000018400000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000000000000000ffffffff0d0000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000f83f0000000000000240000000000000000000000000000024400000000000001440000000000000"
    "000032000100000001000000c00b00000000ffffffff0c00000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000004c3100000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000300000000000000f83f0000000000000240000000"
    "000000000000000000000024400000000000001440000000000000000000000000ffffffff0b00000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0032000100000001000000bf0b00000000ffffffff0b000000000000000000f83f000000000000024000000000000000"
    "000000000000002440000000000000144000000000000000000000000001000000320000000000000000000000000003"
    "000000000000000000f83f00000000000002400000000000000000000000000000244000000000000014400000000000"
    "000000000032000100000001000000bc0b00000000ffffffff03000000000000000000f83f0000000000000240000000"
    "000000000000000000000024400000000000001440000000000000000000000000320000000000000000003200000000"
    "0000000000010000000300000000000040593e294600000040593e294600000040593e294600000040593e29c6000000"
    "40593e29c600000040593e29c60000320000000000000000003200000000000000000032000000000000000000010000"
    "00000100000000000000000000000000000000594000000000000049409a9999999999b93f000000000088d340000000"
    "0000000000000000000000000000000000000000400000000000000000000000000000f03f0000000000000000000000"
    "0000000000000000000000000065732d3852c100409a9999999999b93f00000000000000000000000000002440000000"
    "000000000001000200000001009a9999999999b93f000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000001010000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "00010000000000004000000000000000000000803f010044656600000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "00000000000000000000000000000000000000"
    ;

// Copies two bytes with memcpy, so an odd offset causes no misaligned read, and reads them in host
// byte order. The caller must keep at + 2 within the string.
std::int16_t I16At(const std::string& b, std::size_t at) {
  std::int16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// Checks the size and two fixed spots before the full comparison, so a mismatch is easier to place
// than with the whole-string check alone.
TEST(MailboxFile, OneExportedLineIsTheReferenceBytes) {
  const std::string bytes = WriteCommonGeometry(*OneLineGalaxy());
  ASSERT_EQ(bytes.size(), 1219u);
  EXPECT_EQ(I16At(bytes, 204), 3008);
  // The three-argument string constructor keeps the NUL terminator; a plain "L1\0" literal would
  // stop at the NUL and compare only two bytes.
  EXPECT_EQ(bytes.substr(270, 3), std::string("L1\0", 3));
  EXPECT_EQ(bytes, FromHex(kOneLineHex));
}

TEST(MailboxFile, ReadingThenWritingOurFilesGivesTheSameBytes) {
  // The three inputs are the reference bytes, the every-kind galaxy and an empty galaxy of version
  // 5.09. Each must read in the new layout and write back to identical bytes.
  for (const std::string& bytes :
       {FromHex(kOneLineHex), WriteCommonGeometry(*EveryKindGalaxy()), WriteCommonGeometry(TCommonGalaxy(0, 5.09f))}) {
    TCommonReadResult r = ReadCommonGeometry(bytes, true);
    // Only the galaxy is checked, not result: an empty galaxy reads with result -1 (see the
    // empty-results test) but still hands back its galaxy.
    ASSERT_TRUE(r.galaxy) << r.message;
    EXPECT_FALSE(r.oldLayout);
    EXPECT_EQ(WriteCommonGeometry(*r.galaxy), bytes);
  }
}

TEST(MailboxFile, ReaderKeepsEveryFieldOfEveryKind) {
  TCommonReadResult r = ReadCommonGeometry(WriteCommonGeometry(*EveryKindGalaxy()), true);
  ASSERT_EQ(r.result, 0) << r.message;
  const TCommonGalaxy& g = *r.galaxy;
  ASSERT_EQ(g.GroupTotal(), 2);
  EXPECT_EQ(g.Tag, 7);
  EXPECT_EQ(g.Header.Reserved1[0], 0xAB);
  EXPECT_EQ(g.Header.Reserved2[23], 0xCD);
  const TCommonGroup& nested = *g.Groups()[0];
  ASSERT_EQ(nested.ChainTotal(), 2);
  const TCommonChain& outer = *nested.Root().Children()[0];
  ASSERT_EQ(outer.Children().size(), 1u);
  EXPECT_EQ(outer.Children()[0]->Level, 2);
  EXPECT_EQ(outer.Children()[0]->Children()[0]->Level, 3);
  EXPECT_EQ(outer.Children()[0]->GetParent(), &outer);
  EXPECT_EQ(nested.ChainCount, 1 + 2 + 3 + 1);
  const TCommonGroup& kinds = *g.Groups()[1];
  EXPECT_EQ(kinds.Name, "Every kind \xE9");
  EXPECT_EQ(kinds.Tag, -1);
  EXPECT_EQ(kinds.Ref, 99);
  EXPECT_EQ(kinds.Mark, -7);
  EXPECT_EQ(kinds.Spare2, -2);
  EXPECT_EQ(ParamDouble(kinds.Params, 132), 2.0);
  const TCommonChain& c = *kinds.Root().Children()[0];
  ASSERT_EQ(c.EntityCount(), 6);
  EXPECT_EQ(c.Entities()[0]->Ref, 11);
  EXPECT_EQ(c.Entities()[1]->Mark, 12);
  EXPECT_FLOAT_EQ(static_cast<const TCommonArc&>(*c.Entities()[1]).Bulge, 0.41421356f);
  EXPECT_EQ(static_cast<const TCommonSpline&>(*c.Entities()[2]).Control, (Vec3f{25, 15, 0}));
  EXPECT_EQ(static_cast<const TCommonCircle&>(*c.Entities()[3]).Radius, -2.5f);
  EXPECT_EQ(static_cast<const TCommon5XLine&>(*c.Entities()[5]).EndVector, (Vec3f{0, 0, -1}));
  EXPECT_EQ(c.LeadIn().size(), 1u);
  EXPECT_EQ(c.LeadOut().size(), 2u);
  // The count is 16 square lines, 6 chain entities, and 1 lead-in plus 2 lead-out entities, 25 in
  // all, so the lead lists count as entities.
  EXPECT_EQ(g.CountEntities(), 4 * 4 + 6 + 3);
}

// A file of the older layout: 16-bit fields, no Ref, Mark or lead lists,
// and the group's later fields take a new group's defaults.
TEST(MailboxFile, OldLayoutReadsWithRefMinusOneMarkZeroAndGroupDefaults) {
  auto source = std::make_unique<TCommonGalaxy>(0, 4.0f);
  auto group = std::make_unique<TCommonGroup>("Old", 3, 9);
  auto chain = std::make_unique<TCommonChain>(0, 0, 9, nullptr);
  chain->AddEntity(std::make_unique<TCommonLine>(Vec3f{0, 0, 0}, 0, Vec3f{4, 0, 0}));
  chain->AddEntity(std::make_unique<TCommonArc>(Vec3f{4, 0, 0}, 0, 1.0f, Vec3f{0, 0, 0}));
  group->AddChain(std::move(chain), true);
  // ChainCount, Spare1 and the parameter are set away from their defaults, so reading back
  // defaults shows the reader filled them in rather than reading them from the file.
  group->ChainCount = 77;  // not stored in the old layout
  group->Spare1 = 5;
  PutParamDouble(group->Params, 12, 1.0);
  source->AddGroup(std::move(group));
  const std::string bytes = fixtures::TOldLayoutEncoder::Encode(*source, 4.0);

  TCommonReadResult r = ReadCommonGeometry(bytes, true);
  ASSERT_EQ(r.result, 0) << r.message;
  EXPECT_TRUE(r.oldLayout);
  const TCommonGroup& g = *r.galaxy->Groups()[0];
  EXPECT_EQ(g.Name, "Old");
  EXPECT_EQ(g.Tag, 3);
  EXPECT_EQ(g.Colour, 9);
  EXPECT_EQ(g.ChainCount, 0);
  EXPECT_EQ(g.Spare1, 0);
  // The whole parameter block must equal a fresh default block, so the value put at index 12 is
  // not carried.
  EXPECT_EQ(g.Params, DefaultParamBlock());
  const TCommonChain& c = *g.Root().Children()[0];
  EXPECT_EQ(c.Level, 1);
  EXPECT_EQ(c.Direction, 1);
  ASSERT_EQ(c.EntityCount(), 2);
  for (const auto* o : {static_cast<const TCommonGraphObj*>(&g), static_cast<const TCommonGraphObj*>(&c),
                        static_cast<const TCommonGraphObj*>(c.Entities()[0].get()),
                        static_cast<const TCommonGraphObj*>(c.Entities()[1].get())}) {
    // The loop checks Ref and Mark through the common base, so the group, the chain and both
    // entities are held to the same rule.
    EXPECT_EQ(o->Ref, -1);
    EXPECT_EQ(o->Mark, 0);
  }
  EXPECT_EQ(static_cast<const TCommonArc&>(*c.Entities()[1]).Bulge, 1.0f);
  // Written again it becomes a new-layout file of version 6.
  const std::string rewritten = WriteCommonGeometry(*r.galaxy);
  double v;
  // The version is an 8-byte double at offset 2. Rewriting an old-layout galaxy writes 6.0, and
  // reading that output no longer reports the old layout.
  std::memcpy(&v, rewritten.data() + 2, 8);
  EXPECT_EQ(v, 6.0);
  EXPECT_FALSE(ReadCommonGeometry(rewritten, true).oldLayout);
}

TEST(MailboxFile, TheLetterVersionIsTheProgramsSingleWidened) {
  // The field is compared byte for byte because a float widened to double keeps its float
  // rounding. It is therefore not the double that the same decimal would parse to.
  const std::string bytes = WriteCommonGeometry(TCommonGalaxy(0, kCommonVersionLetters));
  EXPECT_EQ(bytes.substr(2, 8), FromHex("000000402" "95c1440"));
}

TEST(MailboxFile, EveryTruncationFailsWithItsOffset) {
  const std::string full = WriteCommonGeometry(*EveryKindGalaxy());
  // Every proper prefix, the empty one included, must fail as Truncated with no galaxy and an
  // offset no larger than the prefix length. The loop reads the file once per length.
  for (std::size_t n = 0; n < full.size(); ++n) {
    TCommonReadResult r = ReadCommonGeometry(std::string_view(full).substr(0, n), true);
    ASSERT_EQ(r.result, -1) << n;
    ASSERT_FALSE(r.galaxy) << n;
    ASSERT_EQ(r.error, TCommonFileError::Truncated) << n;
    ASSERT_LE(r.offset, n);
    // rfind with a start of 0 matches only at position 0, so this is a prefix test on the message.
    ASSERT_EQ(r.message.rfind("truncated", 0), 0u) << r.message;
  }
}

// Each case patches bytes at one offset of the reference file and gives the error and offset the
// reader must report.
struct HostileCase {
  const char* what;
  std::size_t at;         // where to patch the 1219-byte file
  std::string bytes;      // patched in
  TCommonFileError error;
  std::size_t offset;     // reported offset
};

TEST(MailboxFile, HostileFilesFailWithReasonAndOffset) {
  // Each lambda turns a value into its raw bytes in host order, ready to patch into the file.
  auto i16 = [](std::int16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  auto i32 = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto f64 = [](double v) { return std::string(reinterpret_cast<const char*>(&v), 8); };
  // Offsets in the 1219-byte file: group list count 196, group tag 204,
  // child tag 443, entity list count 583, line tag 591.
  const HostileCase cases[] = {
      {"header tag", 0, i16(3001), TCommonFileError::BadTag, 0},
      {"version NaN", 2, f64(std::nan("")), TCommonFileError::BadVersion, 2},
      {"version infinite", 2, f64(INFINITY), TCommonFileError::BadVersion, 2},
      {"group tag", 204, i16(3007), TCommonFileError::BadTag, 204},
      {"child tag", 443, i16(3008), TCommonFileError::BadTag, 443},
      {"entity tag unknown", 591, i16(3001), TCommonFileError::BadTag, 591},
      {"entity tag of a chain", 591, i16(3007), TCommonFileError::BadTag, 591},
      {"negative group count", 196, i32(-1), TCommonFileError::BadCount, 196},
      {"group count beyond the data", 196, i32(2), TCommonFileError::Truncated, 196},
      {"entity count beyond the data", 583, i32(1 << 30), TCommonFileError::Truncated, 583},
      {"negative entity count", 583, i32(-2), TCommonFileError::BadCount, 583},
  };
  const std::string base = FromHex(kOneLineHex);
  // Confirms that offset 591 holds the value a line's tag has here, so the tag cases below patch
  // the intended field.
  ASSERT_EQ(I16At(base, 591), 3004);
  for (const HostileCase& c : cases) {
    std::string bytes = base;
    // Each replacement has the length of the field it overwrites, so no later offset moves.
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    TCommonReadResult r = ReadCommonGeometry(bytes, true);
    EXPECT_EQ(r.result, -1) << c.what;
    EXPECT_FALSE(r.galaxy) << c.what;
    EXPECT_EQ(r.error, c.error) << c.what;
    EXPECT_EQ(r.offset, c.offset) << c.what;
    // The message must contain the offset in decimal. For example, the negative group count case
    // must mention "196".
    EXPECT_NE(r.message.find(std::to_string(c.offset)), std::string::npos) << c.what << ": " << r.message;
  }
}

TEST(MailboxFile, TolerableOddities) {
  const std::string base = FromHex(kOneLineHex);
  // Bytes after the galaxy are ignored.
  TCommonReadResult r = ReadCommonGeometry(base + "trailing", true);
  EXPECT_EQ(r.result, 0);
  // A name without a terminator is its first 40 bytes.
  std::string unterminated = base;
  // Forty-one 'N' bytes overwrite the name from offset 270 and its terminator, leaving no NUL in
  // the field; the reader stops at 40 bytes.
  unterminated.replace(270, 41, std::string(41, 'N'));
  r = ReadCommonGeometry(unterminated, true);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.galaxy->Groups()[0]->Name, std::string(40, 'N'));
  // Values beyond the Single range are kept (as infinities).
  std::string huge = base;
  const double big = 1e300;
  // Offset 605 holds the line's P1.x as a double. A value of 1e300 is beyond the Single range and
  // comes back as infinity rather than an error.
  huge.replace(605, 8, std::string(reinterpret_cast<const char*>(&big), 8));
  r = ReadCommonGeometry(huge, true);
  ASSERT_EQ(r.result, 0);
  EXPECT_TRUE(std::isinf(r.galaxy->Groups()[0]->Root().Children()[0]->Entities()[0]->P1.x));
}

TEST(MailboxFile, EmptyResultsAnswerMinusOneWithTheGalaxy) {
  // With no group the result is -1 with NoGroup, yet the galaxy is still returned.
  TCommonReadResult r = ReadCommonGeometry(WriteCommonGeometry(TCommonGalaxy(0, 6.0f)), true);
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.error, TCommonFileError::NoGroup);
  EXPECT_TRUE(r.galaxy);

  TCommonGalaxy chainsOnly(0, 6.0f);
  auto group = std::make_unique<TCommonGroup>("G", 0, 1);
  // A group whose only chain is empty fails as NoEntity when entities are kept. Without keeping
  // entities, the same bytes read with result 0.
  group->AddChain(std::make_unique<TCommonChain>(0, 0, 1, nullptr), false);
  chainsOnly.AddGroup(std::move(group));
  const std::string bytes = WriteCommonGeometry(chainsOnly);
  r = ReadCommonGeometry(bytes, true);
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.error, TCommonFileError::NoEntity);
  EXPECT_EQ(ReadCommonGeometry(bytes, false).result, 0);

  // Without keeping entities the structure is read and the entities dropped.
  r = ReadCommonGeometry(WriteCommonGeometry(*EveryKindGalaxy()), false);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.galaxy->CountEntities(), 0);
  EXPECT_EQ(r.galaxy->Groups()[0]->ChainTotal(), 2);
}

// Nesting is bounded only by the file: no walk recurses.
TEST(MailboxFile, DeepNestingIsReadWrittenAndFreedWithoutRecursion) {
  constexpr int kDepth = 100000;
  TCommonGalaxy g(0, 6.0f);
  TCommonGroup& group = g.AddGroup(std::make_unique<TCommonGroup>("Deep", 0, 1));
  TCommonChain* c = &group.Root();
  // Builds 100000 nested chains, each the only child of the one before, with the single entity at
  // the bottom.
  for (int i = 0; i < kDepth; ++i) c = &c->AddChild(std::make_unique<TCommonChain>(i, 0, 1, c));
  c->AddEntity(std::make_unique<TCommonPoint>(Vec3f{1, 2, 0}, 0));
  // SetLevel and Orient run over the whole tree from the root, so they are also walked at this
  // depth before the write.
  group.Root().SetLevel(0);
  group.Root().Orient(1);
  const std::string bytes = WriteCommonGeometry(g);
  TCommonReadResult r = ReadCommonGeometry(bytes, true);
  ASSERT_EQ(r.result, 0) << r.message;
  EXPECT_EQ(r.galaxy->CountEntities(), 1);
  // Reading and writing back must give the same bytes even at this depth.
  EXPECT_EQ(WriteCommonGeometry(*r.galaxy), bytes);
}

class MailboxFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the template must be a writable array, not a string
    // literal.
    char tmpl[] = "/tmp/qm-mailbox-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // remove_all also deletes files a failed test left in the directory.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(MailboxFiles, SaveAndLoad) {
  const std::string path = dir_ + "/mail.dat";
  // Saving a null galaxy returns 0 and creates no file.
  EXPECT_EQ(SaveCommonFile(path, nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(SaveCommonFile(path, OneLineGalaxy().get()), 0);
  TCommonReadResult r = LoadCommonFile(path, true);
  ASSERT_EQ(r.result, 0);
  // The loaded galaxy must write back to the reference bytes, so the save and load path keeps
  // every byte.
  EXPECT_EQ(WriteCommonGeometry(*r.galaxy), FromHex(kOneLineHex));
  // Nothing but the file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);

  // Names with * or ? are not expanded, even though mail.dat exists; each is reported as Missing.
  for (const std::string& bad : {dir_ + "/missing.dat", dir_ + "/mail.*", dir_ + "/mail.?at"}) {
    r = LoadCommonFile(bad, true);
    EXPECT_EQ(r.result, -1) << bad;
    EXPECT_EQ(r.error, TCommonFileError::Missing) << bad;
  }
  // Loading a directory reports CannotRead, not Missing.
  r = LoadCommonFile(dir_, true);
  EXPECT_EQ(r.error, TCommonFileError::CannotRead);
  // A write that cannot happen answers its errno and leaves the old file.
  EXPECT_NE(SaveCommonFile(dir_ + "/no/such/dir/mail.dat", OneLineGalaxy().get()), 0);
}

}  // namespace
}  // namespace qm
