#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "exchange/engines.h"
#include "fonts/glyph.h"
#include "platform/atomic_file.h"

namespace qm::fonts {
namespace {

namespace fs = std::filesystem;

class LetterMail : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qm-letter-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
  }
  std::string File() const { return (dir_ / "mail.uni").string(); }
  exchange::EngineRegistry engines_;

  // A letter of two overlapping squares.
  static std::unique_ptr<TLetter> TwoSquares() {
    auto l = std::make_unique<TLetter>(65, nullptr);
    for (double o : {0.0, 0.5}) {
      auto c = std::make_unique<TChain>();
      const TPointD p[] = {{o, 0}, {o + 1, 0}, {o + 1, 1}, {o, 1}, {o, 0}};
      for (int i = 0; i < 4; ++i) c->AddSegment(1, p[i], p[i + 1], kFarPoint, FarValue);
      l->AddContour(std::move(c));
    }
    return l;
  }

  fs::path dir_;
};

// The engine double's answer: a galaxy whose group holds one chain with a
// line and a half circle (an arc of bulge 1) and a nested child chain.
std::string UnitedAnswer() {
  TCommonGalaxy g(0, 6.0f);
  auto group = std::make_unique<TCommonGroup>("Letter", 0, 0);
  auto chain = std::make_unique<TCommonChain>(1, 0, 0, &group->Root());
  chain->AddEntity(std::make_unique<TCommonLine>(Vec3f{0, 0, 0}, 0, Vec3f{1.5f, 0, 0}));
  chain->AddEntity(std::make_unique<TCommonArc>(Vec3f{1.5f, 0, 0}, 0, 1.0f, Vec3f{1.5f, 1, 0}));
  chain->AddEntity(std::make_unique<TCommonLine>(Vec3f{1, 1, 0}, 0, Vec3f{1, 1, 0}));  // zero length
  auto child = std::make_unique<TCommonChain>(2, 0, 0, chain.get());
  child->AddEntity(std::make_unique<TCommonSpline>(Vec3f{0.2f, 0.2f, 0}, 0, 0.1f, Vec3f{0.4f, 0.2f, 0},
                                                   Vec3f{0.3f, 0.4f, 0}));
  chain->AddChild(std::move(child));
  group->AddChain(std::move(chain), false);
  g.AddGroup(std::move(group));
  return WriteCommonGeometry(g);
}

TEST_F(LetterMail, UnionReplacesContoursOnlyWhenTheAnswerIsRead) {
  struct Case {
    const char* what;
    bool install;
    std::int32_t result;
    std::string answer;  // written over mail.uni by the engine
    bool replaced;
  };
  const Case cases[] = {
      {"no engine", false, 0, "", false},
      {"engine fails", true, 5, UnitedAnswer(), false},
      {"unreadable answer", true, 0, "garbage", false},
      {"united", true, 0, UnitedAnswer(), true},
  };
  for (const auto& k : cases) {
    std::vector<std::int32_t> ops;
    if (k.install) {
      engines_.Register(exchange::kVekUni, 1, [&](const exchange::EngineArgs& a) {
        ops.push_back(std::get<exchange::CombineArgs>(a).operation);
        // The letter was exported: one group "Letter" with two chains.
        auto read = LoadCommonFile(File(), true);
        EXPECT_EQ(read.result, 0);
        if (read.galaxy) {
          EXPECT_EQ(read.galaxy->Groups()[0]->Name, "Letter");
          EXPECT_EQ(read.galaxy->Groups()[0]->ChainTotal(), 2);
        }
        EXPECT_EQ(platform::WriteFileAtomically(File(), k.answer), 0);
        return k.result;
      });
    } else {
      engines_.Unregister(exchange::kVekUni, 1);
    }
    auto l = TwoSquares();
    EXPECT_EQ(l->UniteContours({&engines_, dir_.string()}), k.replaced) << k.what;
    EXPECT_FALSE(fs::exists(File())) << k.what;
    if (k.install) {
      EXPECT_EQ(ops, std::vector<std::int32_t>{2}) << k.what;
    }
    if (!k.replaced) {
      EXPECT_EQ(l->Contours.size(), 2u) << k.what;
      continue;
    }
    // The child chain is flattened; the zero-length line dropped; the half
    // circle of radius 0.5 becomes two quarter conics of weight cos(45°).
    ASSERT_EQ(l->Contours.size(), 2u);
    const auto& outer = l->Contours[0]->Elements;
    ASSERT_EQ(outer.size(), 3u);
    EXPECT_TRUE(outer[1]->IsCurve());
    EXPECT_NEAR(static_cast<const TBSpline&>(*outer[1]).Weight, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(outer[2]->GetEndPoint().y, 1, 1e-6);
    // The spline's weight comes from the rule, not from the file.
    const auto& s = static_cast<const TBSpline&>(*l->Contours[1]->Elements[0]);
    EXPECT_NEAR(s.Weight, WeightRule({0.2, 0.2}, {0.3, 0.4}, {0.4, 0.2}), 1e-6);
  }
}

TEST_F(LetterMail, ImportOfNothingLeavesExtremesEmpty) {
  TLetter l(65, nullptr);
  double minX = 0, maxX = 0;
  EXPECT_NE(l.ImportFromMailFile(File(), minX, maxX), 0);  // missing
  EXPECT_EQ(minX, 1e30);
  EXPECT_EQ(maxX, -1e30);
  auto letter = TwoSquares();
  ASSERT_EQ(letter->ExportToMailFile(File()), 0);
  ASSERT_EQ(l.ImportFromMailFile(File(), minX, maxX), 0);
  EXPECT_EQ(l.Contours.size(), 2u);
  EXPECT_TRUE(l.Contours[0]->Closed);
  EXPECT_DOUBLE_EQ(minX, 0);
  EXPECT_DOUBLE_EQ(maxX, 1.5);
}

}  // namespace
}  // namespace qm::fonts
