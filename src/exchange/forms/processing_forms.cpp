/*
 * Builds the Parallel, Shadow and Combine dialogs, each a modal QDialog on the stack whose widgets
 * are all parented to it and so go with it. Each function fills its widgets from `settings` and
 * runs exec(). Only on OK does it read the widgets back into `settings`; Cancel returns false
 * before anything is written. Shadow and Combine keep a `follow` lambda that disables choices
 * clashing with others and moves the check off them. It runs once after the starting values are
 * set, and again from signals.
 */
#include "exchange/forms/processing_forms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qm::exchange {

namespace {

// The box is parented to d, so the dialog owns it. OK maps to accept and Cancel to reject, which
// is what exec() then returns.
QDialogButtonBox* OkCancel(QDialog& d) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  return buttons;
}

// Unpacks 0xRRGGBB: 0xFF8000 gives QColor(255, 128, 0).
QColor Rgb(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

bool RunParallelForm(QWidget* parent, TParallelSettings& settings) {
  QDialog d(parent);
  d.setWindowTitle(QStringLiteral("Parallel Parameters"));
  auto* layout = new QVBoxLayout(&d);
  auto* form = new QFormLayout;
  auto* distance = new QDoubleSpinBox(&d);
  distance->setDecimals(5);
  // The range keeps the distance above zero. setValue clamps a kept value outside it, so a kept 0
  // shows, and comes back, as 0.00001.
  distance->setRange(0.00001, 1e6);
  distance->setValue(settings.distance);
  form->addRow(QStringLiteral("&Distance"), distance);
  layout->addLayout(form);
  auto* sides = new QGroupBox(&d);
  auto* sideRow = new QHBoxLayout(sides);
  // The three buttons share the group box as parent, which makes them exclusive without a button
  // group.
  auto* left = new QRadioButton(QStringLiteral("&Left"), sides);
  auto* right = new QRadioButton(QStringLiteral("&Right"), sides);
  auto* both = new QRadioButton(QStringLiteral("&Both"), sides);
  for (auto* b : {left, right, both}) sideRow->addWidget(b);
  (settings.side == TParallelSide::Left ? left : settings.side == TParallelSide::Right ? right : both)->setChecked(true);
  layout->addWidget(sides);
  auto* sharp = new QCheckBox(QStringLiteral("&Sharp Corners"), &d);
  sharp->setChecked(settings.sharp);
  layout->addWidget(sharp);
  layout->addWidget(OkCancel(d));
  if (d.exec() != QDialog::Accepted) return false;
  settings.distance = distance->value();
  settings.side = left->isChecked() ? TParallelSide::Left : right->isChecked() ? TParallelSide::Right : TParallelSide::Both;
  settings.sharp = sharp->isChecked();
  return true;
}

bool RunShadowForm(QWidget* parent, TShadowSettings& settings) {
  QDialog d(parent);
  d.setWindowTitle(QStringLiteral("Shadow Parameters"));
  auto* layout = new QVBoxLayout(&d);
  // The eight directions around a centre, tag k pointing at k·45° − 180°.
  auto* directions = new QGroupBox(&d);
  auto* grid = new QGridLayout(directions);
  auto* group = new QButtonGroup(&d);
  // Gives each tag's {column, row} in a 3×3 grid with the centre left empty: tag 0 is top middle,
  // 2 middle right, 4 bottom middle and 6 middle left.
  static constexpr int kCell[8][2] = {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}};
  for (int tag = 0; tag < 8; ++tag) {
    auto* b = new QRadioButton(directions);
    b->setToolTip(QString::number(tag * 45 - 180) + QStringLiteral("°"));
    // The button group is exclusive and its ids are the tags, so checkedId() is the chosen
    // direction.
    group->addButton(b, tag);
    grid->addWidget(b, kCell[tag][1], kCell[tag][0]);
  }
  layout->addWidget(directions);
  // Parented straight to d, these two are the only radio buttons with that parent, so they exclude
  // each other.
  auto* ground = new QRadioButton(QStringLiteral("&Ground"), &d);
  auto* wall = new QRadioButton(QStringLiteral("&Wall"), &d);
  auto* kinds = new QHBoxLayout;
  kinds->addWidget(ground);
  kinds->addWidget(wall);
  layout->addLayout(kinds);
  auto* form = new QFormLayout;
  auto* offset = new QSpinBox(&d);
  auto* length = new QSpinBox(&d);
  for (auto* s : {offset, length}) s->setRange(0, 1000000);
  // After the casts to int, setValue clamps both values to 0..1000000.
  offset->setValue(static_cast<int>(settings.offset));
  length->setValue(static_cast<int>(settings.length));
  form->addRow(QStringLiteral("&Offset"), offset);
  form->addRow(QStringLiteral("&Length"), length);
  layout->addLayout(form);
  layout->addWidget(OkCancel(d));
  auto follow = [&] {
    // Ground shadows never fall sideways; a wall shadow has no length.
    const bool isGround = ground->isChecked();
    // On Ground, tags 0 and 4 are disabled and the length is enabled; on Wall, all eight
    // directions are open and the length is off. If the checked direction has just been disabled,
    // the check moves to tag 1, so a disabled direction is never returned.
    group->button(0)->setEnabled(!isGround);
    group->button(4)->setEnabled(!isGround);
    length->setEnabled(isGround);
    if (isGround && (group->checkedId() == 0 || group->checkedId() == 4)) group->button(1)->setChecked(true);
  };
  (settings.wall ? wall : ground)->setChecked(true);
  // A direction outside 0..7 starts at tag 1. The kind is checked first, so the follow() call
  // below can already move a Ground start off direction 0 or 4: direction 4 with Ground ends on 1.
  group->button(settings.direction >= 0 && settings.direction < 8 ? settings.direction : 1)->setChecked(true);
  follow();
  // Connected after the starting values are set. toggled fires both when Ground is checked and
  // when Wall unchecks it, so this one connection covers both kinds.
  QObject::connect(ground, &QRadioButton::toggled, &d, follow);
  if (d.exec() != QDialog::Accepted) return false;
  settings.direction = group->checkedId();
  settings.wall = wall->isChecked();
  settings.offset = offset->value();
  settings.length = length->value();
  return true;
}

bool RunCombineForm(QWidget* parent, const std::vector<TCombineLayer>& layers, std::uint32_t backgroundRgb,
                    TCombineSettings& settings) {
  // With no layers there is nothing to pick, so no dialog is shown.
  if (layers.empty()) return false;
  QDialog d(parent);
  d.setWindowTitle(QStringLiteral("Boolean Operations between Layers"));
  auto* layout = new QVBoxLayout(&d);
  auto* form = new QFormLayout;
  auto* layer1 = new QComboBox(&d);
  auto* layer2 = new QComboBox(&d);
  // Each entry shows the layer's name in its own colour over the background colour. Item indices
  // match positions in `layers`, and those positions are what layer1 and layer2 return.
  auto fill = [&](QComboBox* box) {
    box->clear();
    for (const TCombineLayer& l : layers) {
      box->addItem(QString::fromStdString(l.name));
      box->setItemData(box->count() - 1, Rgb(l.rgb), Qt::ForegroundRole);
      box->setItemData(box->count() - 1, Rgb(backgroundRgb), Qt::BackgroundRole);
    }
  };
  fill(layer1);
  fill(layer2);
  layer1->setCurrentIndex(0);
  // The second box starts on the second layer when there is one, so all three operations are open
  // at first.
  layer2->setCurrentIndex(layers.size() > 1 ? 1 : 0);
  form->addRow(QStringLiteral("Layer &1:"), layer1);
  form->addRow(QStringLiteral("Layer &2:"), layer2);
  layout->addLayout(form);
  auto* ops = new QHBoxLayout;
  auto* unite = new QPushButton(QStringLiteral("∪"), &d);
  auto* subtract = new QPushButton(QStringLiteral("−"), &d);
  auto* intersect = new QPushButton(QStringLiteral("∩"), &d);
  unite->setToolTip(QStringLiteral("Union"));
  subtract->setToolTip(QStringLiteral("Layer 1 minus layer 2"));
  intersect->setToolTip(QStringLiteral("Intersection"));
  auto* opGroup = new QButtonGroup(&d);
  int id = 0;
  // Ids 0, 1 and 2 go to union, difference and intersection in that order. The group is exclusive,
  // so the checkable buttons act like radio buttons.
  for (auto* b : {unite, subtract, intersect}) {
    b->setCheckable(true);
    opGroup->addButton(b, id++);
    ops->addWidget(b);
  }
  unite->setChecked(true);
  layout->addLayout(ops);
  auto* target = new QGroupBox(QStringLiteral("Target Layer"), &d);
  auto* targetRow = new QHBoxLayout(target);
  auto* current = new QRadioButton(QStringLiteral("&Current"), target);
  auto* fresh = new QRadioButton(QStringLiteral("&New"), target);
  targetRow->addWidget(current);
  targetRow->addWidget(fresh);
  current->setChecked(true);
  layout->addWidget(target);
  auto* remove = new QCheckBox(QStringLiteral("&Delete Originals"), &d);
  layout->addWidget(remove);
  layout->addWidget(OkCancel(d));
  auto follow = [&] {
    // Difference and intersection need two different layers.
    const bool differ = layer1->currentIndex() != layer2->currentIndex();
    subtract->setEnabled(differ);
    intersect->setEnabled(differ);
    // When both boxes name the same layer, only union stays enabled, and it is checked.
    if (!differ) unite->setChecked(true);
  };
  // activated fires only on the user's choice. Picking layer 1 refills layer 2 and sets it back to
  // its first entry, and follow() then rechecks the pair.
  QObject::connect(layer1, qOverload<int>(&QComboBox::activated), &d, [&](int) {
    fill(layer2);
    layer2->setCurrentIndex(0);
    follow();
  });
  // currentIndexChanged also fires on changes made in code, such as the refill above.
  QObject::connect(layer2, qOverload<int>(&QComboBox::currentIndexChanged), &d, [&](int) { follow(); });
  follow();
  if (d.exec() != QDialog::Accepted) return false;
  settings.layer1 = layer1->currentIndex();
  settings.layer2 = layer2->currentIndex();
  // Any other id, including −1 for no checked button, gives Union.
  settings.operation = opGroup->checkedId() == 1   ? TCombineOperation::Difference
                       : opGroup->checkedId() == 2 ? TCombineOperation::Intersection
                                                   : TCombineOperation::Union;
  settings.newLayer = fresh->isChecked();
  settings.deleteOriginals = remove->isChecked();
  return true;
}

}  // namespace qm::exchange
