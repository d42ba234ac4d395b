/*
 * Builds and runs the "Frame Alignment" dialog in one call. The eight radio buttons from kChoices
 * and the separate Center button share one QButtonGroup whose ids are the fitting kinds, so the
 * group's checked id is the answer. Only "&Corners" writes the choice back into kind. Cancel,
 * Escape and the close box leave it as it was.
 */
#include "generators/forms/frame_align_form.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qm::gen {

namespace {

struct TChoice {
  const char* name;
  int kind;
  int row, column;  // in the grid: rows Height, Width, Both; columns Scale, Stretch, Spaces
};
// Ids 1, 2 and 4..9 sit in the grid, and the Both row has no Scale cell. For example, {"StrchW",
// 5, 2, 2} puts kind 5 in row Width, column Stretch.
constexpr TChoice kChoices[] = {
    {"ScaleH", 1, 1, 1}, {"StrchH", 4, 1, 2}, {"SpaceH", 7, 1, 3},
    {"ScaleW", 2, 2, 1}, {"StrchW", 5, 2, 2}, {"SpaceW", 8, 2, 3},
    {"StrchB", 6, 3, 2}, {"SpaceB", 9, 3, 3},
};

}  // namespace

int RunFrameAlignForm(QWidget* parent, int& kind, const std::function<void(std::string_view)>& help) {
  QDialog dialog(parent);
  dialog.setObjectName("FrameAlignForm");
  dialog.setWindowTitle(QObject::tr("Frame Alignment"));
  auto* column = new QVBoxLayout(&dialog);
  auto* grid = new QGridLayout;
  column->addLayout(grid);
  const char* const heads[] = {"Scale", "Stretch", "Spaces"};
  // Row 0 and column 0 hold the headings, which is why the choices' rows and columns start at 1.
  for (int c = 0; c < 3; ++c) grid->addWidget(new QLabel(QObject::tr(heads[c]), &dialog), 0, c + 1);
  const char* const rows[] = {"Height", "Width", "Both"};
  for (int r = 0; r < 3; ++r) grid->addWidget(new QLabel(QObject::tr(rows[r]), &dialog), r + 1, 0);
  auto* group = new QButtonGroup(&dialog);
  for (const TChoice& c : kChoices) {
    auto* b = new QRadioButton(&dialog);
    b->setObjectName(c.name);
    group->addButton(b, c.kind);
    grid->addWidget(b, c.row, c.column);
  }
  // With Center taking id 3, every kind 1..9 has a button in the group, so a kind in that range
  // always finds one to check; 0 or 12 checks Center instead.
  auto* centre = new QRadioButton(QObject::tr("&Center"), &dialog);
  centre->setObjectName("Center");
  group->addButton(centre, 3);
  column->addWidget(centre);
  (kind >= 1 && kind <= 9 ? group->button(kind) : centre)->setChecked(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* corners = new QPushButton(QObject::tr("&Corners"), &dialog);
  corners->setObjectName("AbsoluteClick");
  corners->setDefault(true);
  // Captures kind and dialog by reference; both outlive exec(), and the lambda can only run during
  // it.
  QObject::connect(corners, &QPushButton::clicked, &dialog, [&] {
    kind = group->checkedId();
    dialog.done(kFrameAlignCorners);
  });
  auto* cancel = new QPushButton(QObject::tr("Cancel"), &dialog);
  cancel->setObjectName("BBCancel");
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  auto* helpButton = new QPushButton(QObject::tr("&Help"), &dialog);
  helpButton->setObjectName("BBHelp");
  // Help only calls the callback; the dialog stays open.
  QObject::connect(helpButton, &QPushButton::clicked, &dialog, [&help] {
    if (help) help("qmh_FrameAlignForm");
  });
  buttons->addWidget(corners);
  buttons->addWidget(cancel);
  buttons->addWidget(helpButton);
  column->addLayout(buttons);
  const int r = dialog.exec();
  // exec() gives 1 from done(kFrameAlignCorners) and 0 from reject(). Anything other than 1 is
  // reported as kFrameAlignCancel (2).
  return r == kFrameAlignCorners ? r : kFrameAlignCancel;
}

}  // namespace qm::gen
