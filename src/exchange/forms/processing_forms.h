#pragma once
// The dialogs of Parallel, Shadow and Combine on screen. Each runs modally
// from the kept settings and answers true on OK, with the settings the user
// chose in `settings`; Cancel changes nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/processing.h"

class QWidget;

namespace qm::exchange {

bool RunParallelForm(QWidget* parent, TParallelSettings& settings);
bool RunShadowForm(QWidget* parent, TShadowSettings& settings);

// A layer as the Combine dialog lists it: its name drawn in its colour.
struct TCombineLayer {
  std::string name;
  std::uint32_t rgb = 0;  // 0xRRGGBB
};
bool RunCombineForm(QWidget* parent, const std::vector<TCombineLayer>& layers, std::uint32_t backgroundRgb,
                    TCombineSettings& settings);

}  // namespace qm::exchange
