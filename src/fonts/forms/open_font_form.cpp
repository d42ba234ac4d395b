/*
 * Puts TOpenFontController on screen. The constructor fills the list, weight and script boxes from
 * the controller's lists. Each user change is passed to the controller and followed by Refresh,
 * which copies the controller's whole state back into the widgets and redraws the sample. The
 * refreshing_ flag guards that round trip. A vector font's sample is drawn as chords in
 * TSamplePaintBox, while a TrueType face's sample is shown as text in a label set in a QFont. OK
 * and Cancel also pass through the controller, and RunOpenFontForm reads the choice from it after
 * the dialog closes.
 */
#include "fonts/forms/open_font_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qm::fonts {

namespace {

constexpr int kSampleBoxHeight = 60;  // 12 units: the 5-unit letters and room around them

// The pictures of the two kinds: a single stroke for vector fonts, a filled
// letter shape for TrueType faces.
QIcon KindIcon(bool vector) {
  // A transparent 16 × 16 pixmap, so the icon sits on the list's own background.
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  if (vector) {
    p.setPen(QPen(QColor(0, 0, 160), 1.5));
    p.drawPolyline(QPolygonF({QPointF(2, 13), QPointF(6, 3), QPointF(10, 13), QPointF(14, 3)}));
  } else {
    QPainterPath t;
    t.addRect(2, 2, 12, 3);
    t.addRect(6.5, 5, 3, 10);
    p.fillPath(t, QColor(0, 110, 0));
  }
  return QIcon(pm);
}

}  // namespace

TSamplePaintBox::TSamplePaintBox(QWidget* parent) : QWidget(parent) {
  setObjectName("SamplePaintBox");
  // Same fixed height as the sample label, so switching between label and paint box keeps the
  // layout steady.
  setFixedHeight(kSampleBoxHeight);
  setMinimumWidth(320);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

void TSamplePaintBox::SetSegments(std::vector<TPixelSegment> segments) {
  // The chords are moved in, and update() schedules a repaint with the new set.
  segments_ = std::move(segments);
  update();
}

void TSamplePaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(Qt::black, 1));
  // Segments are already in this widget's pixel coordinates; no scaling happens here.
  for (const TPixelSegment& s : segments_) p.drawLine(QPointF(s.p1.x, s.p1.y), QPointF(s.p2.x, s.p2.y));
}

TOpenFontForm::TOpenFontForm(TOpenFontController& controller, QWidget* parent, THelpRequest help)
    : QDialog(parent), controller_(controller), help_(std::move(help)) {
  setObjectName("OpenFontForm");
  setWindowTitle("Fonts");

  fontEdit_ = new QLineEdit(this);
  fontEdit_->setObjectName("FontEdit");
  // Display only: Refresh fills it with the controller's FontEditText, and no signal of it is
  // connected.
  fontEdit_->setEnabled(false);
  list_ = new QListWidget(this);
  list_->setObjectName("FontListBox1");
  const QIcon vectorIcon = KindIcon(true), ttIcon = KindIcon(false);
  // Rows are added in the controller's item order, so a list row number is the index passed to
  // controller_.Select.
  for (const auto& item : controller_.Items())
    new QListWidgetItem(item.isVector ? vectorIcon : ttIcon, QString::fromStdString(item.name), list_);

  style_ = new QComboBox(this);
  style_->setObjectName("StyleCB");
  for (const std::string& c : WeightCaptions()) style_->addItem(QString::fromStdString(c));
  italic_ = new QCheckBox("&Italic", this);
  italic_->setObjectName("ItalicCB");
  underline_ = new QCheckBox("&Under Line", this);
  underline_->setObjectName("UnderLineCB");
  // Hidden, and Refresh always unchecks it; no signal of it reaches the controller.
  underline_->setVisible(false);
  script_ = new QComboBox(this);
  script_->setObjectName("ScriptCB");
  for (const TCharSetChoice& c : CharSetChoices()) script_->addItem(QString::fromStdString(c.caption));

  sampleLabel_ = new QLabel(this);
  sampleLabel_->setObjectName("SampleLabel");
  sampleLabel_->setFixedHeight(kSampleBoxHeight);
  sampleLabel_->setMinimumWidth(320);
  sampleLabel_->setAlignment(Qt::AlignCenter);
  paintBox_ = new TSamplePaintBox(this);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                       Qt::Vertical, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  buttons->button(QDialogButtonBox::Help)->setObjectName("HelpBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &TOpenFontForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TOpenFontForm::reject);
  // Help calls the hook with the controller's topic and leaves the dialog open; without a hook the
  // button does nothing.
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
    if (help_) help_(TOpenFontController::kHelpTopic);
  });

  auto* names = new QVBoxLayout;
  names->addWidget(fontEdit_);
  names->addWidget(list_);
  auto* styles = new QVBoxLayout;
  styles->addWidget(style_);
  styles->addWidget(italic_);
  styles->addWidget(underline_);
  styles->addWidget(script_);
  styles->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(names, 2);
  top->addLayout(styles, 1);
  top->addWidget(buttons);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(sampleLabel_);
  all->addWidget(paintBox_);

  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Refresh sets these widgets itself, which emits these same signals; the flag keeps those
    // echoes out of the controller and out of a recursive Refresh.
    if (refreshing_) return;
    controller_.Select(row);
    Refresh();
  });
  connect(style_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (refreshing_) return;
    controller_.SetWeightItem(i);
    Refresh();
  });
  connect(italic_, &QCheckBox::toggled, this, [this](bool on) {
    if (refreshing_) return;
    controller_.SetItalic(on);
    Refresh();
  });
  connect(script_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (refreshing_) return;
    controller_.SetCharSetItem(i);
    Refresh();
  });
  // Shows the controller's starting state, including the preselected font and its sample.
  Refresh();
}

void TOpenFontForm::Refresh() {
  refreshing_ = true;
  // Every widget is set while refreshing_ is on, and the flag is cleared before ShowSample, which
  // sets none of the watched widgets.
  list_->setCurrentRow(controller_.Selected());
  fontEdit_->setText(QString::fromStdString(controller_.FontEditText()));
  ok_->setEnabled(controller_.OkEnabled());
  const bool styled = controller_.StyleEnabled();
  // The four style controls share one enabled state taken from the controller.
  for (QWidget* w : {static_cast<QWidget*>(style_), static_cast<QWidget*>(italic_), static_cast<QWidget*>(underline_),
                     static_cast<QWidget*>(script_)})
    w->setEnabled(styled);
  style_->setCurrentIndex(controller_.WeightItem());
  italic_->setChecked(controller_.Italic());
  underline_->setChecked(false);
  script_->setCurrentIndex(controller_.CharSetItem());
  refreshing_ = false;
  ShowSample();
}

void TOpenFontForm::ShowSample() {
  const TFontItem* item = controller_.Chosen();
  if (item && item->IsVector) {
    std::vector<TPixelSegment> segments;
    std::string error;
    // The controller draws at the paint box's height, kSampleBoxHeight. When the drawing fails,
    // `error` is shown in the label instead.
    const bool drawn = controller_.DrawVectorSample(paintBox_->height(), segments, error);
    paintBox_->SetSegments(std::move(segments));
    paintBox_->setVisible(drawn);
    sampleLabel_->setVisible(!drawn);
    // The dialog's own font is used, so an error message is not set in a previously shown face.
    sampleLabel_->setFont(font());
    sampleLabel_->setText(drawn ? QString() : QString::fromStdString(error));
    return;
  }
  paintBox_->SetSegments({});
  paintBox_->setVisible(false);
  sampleLabel_->setVisible(true);
  // No chosen entry leaves the label empty.
  if (!item) {
    sampleLabel_->setText(QString());
    return;
  }
  // The face the entry stands for (an alias: the family it resolves to).
  QFont f(QString::fromStdString(item->AliasOf.empty() ? item->Name : item->AliasOf));
  const TLogFont& lf = controller_.LogFont();
  // Only a negative lfHeight is used, by its magnitude: −20 gives 20 pixels, while 0 or a positive
  // value falls back to 26.
  f.setPixelSize(-lf.lfHeight > 0 ? -lf.lfHeight : 26);
  // The weight is clamped to 100–900, the span of QFont::Weight's named values: 1000 becomes 900
  // and 0 becomes 100.
  f.setWeight(static_cast<QFont::Weight>(std::clamp(lf.lfWeight, 100, 900)));
  f.setItalic(lf.lfItalic != 0);
  sampleLabel_->setFont(f);
  sampleLabel_->setText(QString::fromStdString(controller_.SampleUtf8()));
}

void TOpenFontForm::accept() {
  // When the controller disallows OK, the dialog stays open and Ok is not called.
  if (!controller_.OkEnabled()) return;
  controller_.Ok();
  QDialog::accept();
}

void TOpenFontForm::reject() {
  controller_.Cancel();
  QDialog::reject();
}

std::optional<TFontChoice> RunOpenFontForm(QWidget* parent, const TFontList& catalogue, TOpenFontMemory& kept,
                                           const std::string& userFont, const std::string& sample,
                                           const THelpRequest& help) {
  // The controller is declared before the form, so it is destroyed after it, as the form requires.
  TOpenFontController controller(catalogue, kept, userFont, sample);
  TOpenFontForm form(controller, parent, help);
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  // Read after exec, once OK has gone through controller_.Ok and into `kept`.
  return controller.Choice();
}

}  // namespace qm::fonts
