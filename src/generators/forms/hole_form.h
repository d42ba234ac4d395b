#pragma once
// "Hole Library" on screen, a thin dialog over THoleDialog
// (generators/generator_dialogs.h); results and checks as "Polygon
// Definition" (polygon_form.h): OK, Cancel, or PickHole for "&Point At".
#include "generators/forms/polygon_form.h"

namespace qm::gen {

class THoleDialog;

// Help asks for "qmh_HoleLibForm" and stays open.
int RunHoleForm(QWidget* parent, THoleDialog& dialog, const THelpRequest& help = {},
                const TShowRefusal& refuse = {});

}  // namespace qm::gen
