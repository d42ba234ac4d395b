/*
 * Builds the point panel: nine checkable tool buttons in a 3 × 3 grid, with optional anchor and
 * manual buttons below. They all sit in one exclusive QButtonGroup whose ids are the point codes.
 * The group is the only state: Selected, Select and Button all go through it, and only a user's
 * click reaches the chosen callback.
 */
#include "generators/forms/mighty_nine.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::gen {

namespace {

// Indexed by code − 1: ten point hints for codes 1..10.
const char* const kHints[] = {"Lower Left of Marked Area",  "Bottom of Marked Area", "Lower Right of Marked Area",
                              "Right of Marked Area",       "Upper Right of Marked Area", "Top of Marked Area",
                              "Upper Left of Marked Area",  "Left of Marked Area", "Center of Marked Area",
                              "Anchor Position"};

// Where each point sits in the grid (row from the top, column), and the
// arrow it shows.
struct TCell {
  int row, column;
  const char* glyph;
};
// Indexed by code − 1, going round the box from lower left. For example, code 4, "Right of Marked
// Area", sits at row 1, column 2 with a right arrow, and code 9 is the centre.
const TCell kCells[9] = {{2, 0, "\u2199"}, {2, 1, "\u2193"}, {2, 2, "\u2198"}, {1, 2, "\u2192"}, {0, 2, "\u2197"},
                         {0, 1, "\u2191"}, {0, 0, "\u2196"}, {1, 0, "\u2190"}, {1, 1, "\u2022"}};

}  // namespace

// Codes outside 1..10, 11 among them, give an empty hint.
const char* TMightyNine::Hint(int code) { return code >= 1 && code <= 10 ? kHints[code - 1] : ""; }

TMightyNine::TMightyNine(const QString& title, int selected, const TOptions& options, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)) {
  setObjectName("MightyNine");
  group_->setExclusive(true);
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  auto make = [this, &options](int code, const QString& text, const QString& hint) {
    auto* b = new QToolButton(this);
    // For example, nameBase 100 and code 3 give "B103".
    b->setObjectName(QStringLiteral("B%1").arg(options.nameBase + code));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    group_->addButton(b, code);
    return b;
  };
  for (int k = 1; k <= 9; ++k) {
    QToolButton* b = make(k, QString::fromUtf8(kCells[k - 1].glyph), tr(kHints[k - 1]));
    b->setFixedSize(26, 26);  // equal cells: the grid is the figure of the marked area
    grid->addWidget(b, kCells[k - 1].row, kCells[k - 1].column);
  }
  column->addLayout(grid);
  if (options.anchor) {
    QToolButton* b = make(10, tr(kHints[9]), tr(kHints[9]));
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(b);
  }
  if (options.manual) {
    // The manual button's caption is fixed; options.manual supplies only its tooltip.
    QToolButton* b = make(11, tr("Manual"), tr(options.manual));
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(b);
  }
  // A code with no button here, such as 10 without the anchor, falls back to 1. setChecked does
  // not emit idClicked, so this start is not reported.
  Select(group_->button(selected) ? selected : 1);
  connect(group_, &QButtonGroup::idClicked, this, [this](int code) {
    if (chosen_) chosen_(code);
  });
}

// checkedId() is -1 when nothing is checked, which reads as 1.
int TMightyNine::Selected() const { return group_->checkedId() > 0 ? group_->checkedId() : 1; }

void TMightyNine::Select(int code) {
  if (QAbstractButton* b = group_->button(code)) b->setChecked(true);
}

QAbstractButton* TMightyNine::Button(int code) const { return group_->button(code); }

}  // namespace qm::gen
