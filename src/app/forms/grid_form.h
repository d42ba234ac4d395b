#pragma once
// "Grid Parameters": the construction grid's origin, spacing, display and
// colour.
#include <QWidget>

#include "platform/palette.h"
#include "view/grid.h"

namespace qm::app {

// Shows the dialog modally over `parent` with the grid's settings. OK
// stores what was typed into `grid` and answers true; Cancel leaves `grid`
// as it was and answers false.
bool RunGridForm(QWidget* parent, view::TGridSettings& grid, const platform::ColorTable& colors);

}  // namespace qm::app
