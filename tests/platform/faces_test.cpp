/*
 * Checks the font face scan against the Liberation and DejaVu TrueType directories under
 * /usr/share/fonts, so these tests need those fonts at those paths. The fixture points the scan at
 * just those two directories through QUILLMAR_FACE_DIRS and keeps the cache under a fresh
 * temporary XDG_CACHE_HOME, so each test starts without a cache. The tests cover family names and
 * metrics, aliases for Windows names, reuse and rebuilding of the cache, strict decoding of the
 * cache bytes, and FreeType error texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/faces.h"
#include "test_support.h"

using namespace qm::platform;
using qm::test::ReadFile;
using qm::test::TempDir;
using qm::test::WriteFile;

namespace {

constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu";

// Scans only the given directories, with the cache in a directory of its own.
class FaceScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CACHE_HOME", cacheHome_.path().c_str(), 1);
    // A colon-separated list; only these two directories are scanned.
    setenv("QUILLMAR_FACE_DIRS", (std::string(kLiberation) + ":" + kDejaVu).c_str(), 1);
  }
  void TearDown() override { unsetenv("QUILLMAR_FACE_DIRS"); }
  TFaceScan Scan() { return ScanFaces({cacheHome_.path() + "/quillmar", true}); }
  TempDir cacheHome_;
};

// A linear search by full file path; it returns null when the file was not listed.
const TFaceInfo* Find(const TFaceScan& s, const std::string& file) {
  for (const TFaceInfo& f : s.faces)
    if (f.file == file) return &f;
  return nullptr;
}

}  // namespace

TEST_F(FaceScanTest, ListsOutlineFacesWithWindowsNamesAndMetrics) {
  TFaceScan s = Scan();
  const TFaceInfo* sans = Find(s, std::string(kLiberation) + "/LiberationSans-Regular.ttf");
  ASSERT_NE(sans, nullptr);
  EXPECT_EQ(sans->family, "Liberation Sans");
  EXPECT_EQ(sans->format, "TrueType");
  EXPECT_EQ(sans->unitsPerEm, 2048);
  EXPECT_EQ(sans->winAscent, 1854);
  EXPECT_EQ(sans->winDescent, 434);
  EXPECT_EQ(sans->weight, 400);
  EXPECT_FALSE(sans->italic);
  const TFaceInfo* boldItalic = Find(s, std::string(kLiberation) + "/LiberationSans-BoldItalic.ttf");
  ASSERT_NE(boldItalic, nullptr);
  EXPECT_EQ(boldItalic->weight, 700);
  EXPECT_TRUE(boldItalic->italic);
  // The Windows family name, not fontconfig's first family.
  const TFaceInfo* condensed = Find(s, std::string(kDejaVu) + "/DejaVuSansCondensed.ttf");
  ASSERT_NE(condensed, nullptr);
  EXPECT_EQ(condensed->family, "DejaVu Sans Condensed");
}

TEST_F(FaceScanTest, WindowsNamesResolveToStrongSubstitutesOnly) {
  TFaceScan s = Scan();
  auto target = [&](const std::string& name) -> std::string {
    for (const TFaceAlias& a : s.aliases)
      if (a.name == name) return a.target;
    return "-";
  };
  EXPECT_EQ(target("Arial"), "Liberation Sans");
  EXPECT_EQ(target("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(target("Courier New"), "Liberation Mono");
  EXPECT_EQ(target("Arial Narrow"), "Liberation Sans Narrow");
  // Only weak substitutes installed (Helvetica binds Nimbus Sans strongly,
  // Liberation Sans weakly): no entry.
  EXPECT_EQ(target("Helvetica"), "-");
  EXPECT_EQ(target("Calibri"), "-");
  EXPECT_EQ(target("Georgia"), "-");
}

// opened counts the faces read through FreeType. The second scan reads none because the cache
// answers. A cache cut in half is not used, so the third scan reads every face again and writes
// the same cache bytes back.
TEST_F(FaceScanTest, CacheSparesFreeTypeAndAnUnreadableCacheIsRebuilt) {
  TFaceScan first = Scan();
  ASSERT_GT(first.opened, 0);
  std::string bytes = ReadFile(first.cacheFile);
  ASSERT_FALSE(bytes.empty());

  TFaceScan second = Scan();
  EXPECT_EQ(second.opened, 0);
  EXPECT_EQ(second.faces, first.faces);

  WriteFile(first.cacheFile, bytes.substr(0, bytes.size() / 2));
  TFaceScan third = Scan();
  EXPECT_EQ(third.opened, first.opened);
  EXPECT_EQ(third.faces, first.faces);
  EXPECT_EQ(ReadFile(first.cacheFile), bytes);
}

TEST(FaceCache, RoundTripAndStrictParsing) {
  TFaceCacheContents c;
  TFaceInfo f;
  f.file = "/f/a.ttf";
  f.format = "CFF";
  f.family = "A";
  f.unitsPerEm = 1000;
  f.winAscent = 900;
  f.winDescent = 300;
  f.ascender = 900;
  f.weight = 700;
  f.italic = true;
  f.fileSize = 1234;
  f.mtimeNs = 5678;
  c.faces = {f};
  c.refused = {{"/f/b.ttf", 0, 1, 2, "unknown file format"}};
  std::string bytes = EncodeFaceCache(c);
  TFaceCacheContents back;
  ASSERT_TRUE(DecodeFaceCache(bytes, back));
  EXPECT_EQ(back.faces, c.faces);
  EXPECT_EQ(back.refused, c.refused);

  std::string hugeCount = bytes;
  // Setting bytes 8 to 10 to 0xFF gives a count that the data cannot hold.
  hugeCount[8] = hugeCount[9] = hugeCount[10] = '\xFF';
  std::string badMagic = bytes;
  badMagic[0] = 'X';
  // A truncated cache, one byte too many, an impossible count and a wrong magic byte must all fail
  // and leave the output as it was.
  for (const std::string& bad : {bytes.substr(0, bytes.size() - 1), bytes + "x", hugeCount, badMagic}) {
    TFaceCacheContents out = back;
    EXPECT_FALSE(DecodeFaceCache(bad, out));
    EXPECT_EQ(out.faces, c.faces);
  }
}

TEST(FaceCache, FreeTypeErrorsHaveTheirTexts) {
  EXPECT_EQ(FreeTypeErrorText(0x01), "cannot open resource");
  EXPECT_EQ(FreeTypeErrorText(0x02), "unknown file format");
  TFaceInfo f;
  // A missing file yields the text of FreeType error 0x01.
  EXPECT_EQ(ReadFaceInfo("/nonexistent/x.ttf", 0, f), "cannot open resource");
}
