#pragma once
// The "Stretch Parameters" dialog: the centre, the rotation, the handle and
// edge modes and one page per envelope shape. Runs modally over the
// settings; true on OK (the settings then hold the fields, the shape being
// the page shown), false on Cancel (nothing changed).
class QWidget;

namespace qm::exchange {

struct TStretchSettings;

bool RunStretchForm(QWidget* parent, TStretchSettings& settings);

}  // namespace qm::exchange
