#include <gtest/gtest.h>

#include "common/settings.h"

namespace qm {
namespace {

// Until the configuration is read, geometry works with the configuration's
// own defaults (Chain_Tol=0.001, Units=MM), and the record is one per process.
TEST(CommonSettings, DefaultsAreTheConfigurationDefaultsAndTheRecordIsShared) {
  const ModelSettings saved = CurrentModelSettings();
  CurrentModelSettings() = ModelSettings{};
  EXPECT_DOUBLE_EQ(CurrentModelSettings().chainTolerance, 0.001);
  EXPECT_DOUBLE_EQ(CurrentModelSettings().unitFactor, 1.0);
  CurrentModelSettings().unitFactor = 25.4;
  EXPECT_EQ(&CurrentModelSettings(), &CurrentModelSettings());
  EXPECT_DOUBLE_EQ(CurrentModelSettings().unitFactor, 25.4);
  CurrentModelSettings() = saved;
}

}  // namespace
}  // namespace qm
