#include "common/settings.h"

namespace qm {

// A single ModelSettings, made on first call, that every caller shares and may change.
ModelSettings& CurrentModelSettings() {
  static ModelSettings settings;
  return settings;
}

}  // namespace qm
