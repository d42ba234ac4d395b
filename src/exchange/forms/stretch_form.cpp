/*
 * Runs the Stretch Parameters dialog on a local copy of the settings, so Cancel leaves the
 * caller's settings untouched. `field` makes every numeric field: it ties a spin box to a double
 * and queues a commit closure, and nothing is written back until OK, when all the closures run.
 * Each of the six shape tabs has its own copy of the size values. After the commits, the shown
 * tab's copy becomes the size values and the tab index becomes the shape, and the result is handed
 * back in one assignment.
 */
#include "exchange/forms/stretch_form.h"

#include <algorithm>

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "exchange/stretcher.h"

namespace qm::exchange {

namespace {

// kSmallest is the lower bound of sizes, so a size can never be zero or negative.
constexpr double kLimit = 1e8;
constexpr double kSmallest = 0.00001;

}  // namespace

bool RunStretchForm(QWidget* parent, TStretchSettings& settings) {
  TStretchSettings s = settings;
  QDialog dialog(parent);
  dialog.setObjectName("StretchForm");
  dialog.setWindowTitle("Stretch Parameters");
  auto* column = new QVBoxLayout(&dialog);
  std::vector<std::function<void()>> commits;

  // A field with 5 decimals over `value`; sizes are above 0.
  auto field = [&](QFormLayout* form, const char* name, const char* label, double& value, bool size) {
    auto* box = new QDoubleSpinBox(&dialog);
    box->setObjectName(name);
    box->setDecimals(5);
    // Sizes range from kSmallest to kLimit and other fields from −kLimit to kLimit; setValue
    // clamps a kept value into that range.
    box->setRange(size ? kSmallest : -kLimit, kLimit);
    box->setValue(value);
    form->addRow(label, box);
    // The closure holds a reference to value, which lives in s or in an element of copies. copies
    // is sized once and never grows, so these references stay valid until the commits run.
    commits.push_back([box, &value] { value = box->value(); });
  };

  auto* common = new QFormLayout;
  field(common, "CenterX", "&Center X :", s.cx, false);
  field(common, "CenterY", "&Center Y :", s.cy, false);
  field(common, "Rotation", "&Rotation :", s.rotation, false);
  column->addLayout(common);

  auto radios = [&](const char* title, std::initializer_list<const char*> captions, int checked) {
    auto* group = new QGroupBox(title, &dialog);
    auto* row = new QHBoxLayout(group);
    auto* buttons = new QButtonGroup(group);
    int id = 0;
    for (const char* c : captions) {
      auto* b = new QRadioButton(c, group);
      // Ids follow caption order from 0, and the button whose id equals `checked` starts on;
      // handleMode and edgeMode are cast to and from these ids.
      b->setChecked(id == checked);
      buttons->addButton(b, id++);
      row->addWidget(b);
    }
    column->addWidget(group);
    return buttons;
  };
  QButtonGroup* handles = radios("Handles", {"&Free", "Fo&llow", "&Mirror"}, static_cast<int>(s.handleMode));
  QButtonGroup* edges =
      radios("Edges", {"&Arcs XY", "Arcs &X", "Arcs &Y", "&Lines"}, static_cast<int>(s.edgeMode));

  // One page per shape, in the order of TEnvelopeShape. Pages share W and H
  // as the dialog's fields do.
  auto* pages = new QTabWidget(&dialog);
  pages->setObjectName("Shapes");
  auto page = [&](const char* caption) {
    auto* w = new QWidget(pages);
    auto* form = new QFormLayout(w);
    pages->addTab(w, caption);
    return form;
  };
  // Each page edits its own copy; the page shown at OK is taken.
  struct Page {
    double w, h, r, h1, h2, d1, d2, sa, ea, angle;
  };
  // All six copies start from the same kept values; only Circle and Section below start r
  // differently.
  std::vector<Page> copies(6, Page{s.w, s.h, s.r, s.h1, s.h2, s.d1, s.d2, s.sa, s.ea, s.angle});
  {
    Page& p = copies[0];
    QFormLayout* f = page("&Box");
    field(f, "BoxW", "&W:", p.w, true);
    field(f, "BoxH", "&H:", p.h, true);
  }
  {
    Page& p = copies[1];
    // The circle's radius starts at half the larger of W and H: W 40 and H 30 give R 20.
    p.r = std::max(s.w, s.h) / 2;
    QFormLayout* f = page("&Circle");
    field(f, "CircleR", "&R:", p.r, true);
  }
  {
    Page& p = copies[2];
    // The section's radius starts at twice H: H 30 gives R 60.
    p.r = 2 * s.h;
    QFormLayout* f = page("&Section");
    field(f, "SectionR", "&R:", p.r, true);
    field(f, "SectionH", "&H:", p.h, true);
    field(f, "SectionSA", "&Start angle:", p.sa, false);
    field(f, "SectionEA", "&End angle:", p.ea, false);
  }
  {
    Page& p = copies[3];
    QFormLayout* f = page("S&kew");
    field(f, "SkewW", "&W:", p.w, true);
    field(f, "SkewH", "&H:", p.h, true);
    field(f, "SkewANGLE", "&Angle:", p.angle, false);
  }
  {
    Page& p = copies[4];
    QFormLayout* f = page("&Trapeze");
    field(f, "TrapezeW", "&W:", p.w, true);
    field(f, "TrapezeH", "&H:", p.h, true);
    field(f, "TrapezeANGLE", "&Angle:", p.angle, false);
  }
  {
    Page& p = copies[5];
    QFormLayout* f = page("Ba&nner");
    field(f, "BannerW", "&W:", p.w, true);
    field(f, "BannerH1", "&H1:", p.h1, true);
    field(f, "BannerH2", "&H2:", p.h2, true);
    field(f, "BannerD1", "&D1:", p.d1, false);
    field(f, "BannerD2", "&D2:", p.d2, false);
  }
  // Tabs are in shape order, so the kept shape picks the starting tab and the tab index maps
  // straight back at OK.
  pages->setCurrentIndex(static_cast<int>(s.shape));
  column->addWidget(pages);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  column->addWidget(buttons);

  if (dialog.exec() != QDialog::Accepted) return false;
  // The commits must run before the shown page is read, because the copies only hold the user's
  // edits after this.
  for (const auto& c : commits) c();
  const int shown = pages->currentIndex();
  const Page& p = copies[static_cast<std::size_t>(shown)];
  s.shape = static_cast<TEnvelopeShape>(shown);
  // Only the shown page's values are taken, so edits on other tabs are dropped: a width typed on
  // Box while Skew is shown is lost.
  s.w = p.w, s.h = p.h, s.r = p.r, s.h1 = p.h1, s.h2 = p.h2, s.d1 = p.d1, s.d2 = p.d2;
  s.sa = p.sa, s.ea = p.ea, s.angle = p.angle;
  s.handleMode = static_cast<THandleMode>(handles->checkedId());
  s.edgeMode = static_cast<TEdgeMode>(edges->checkedId());
  settings = s;
  return true;
}

}  // namespace qm::exchange
