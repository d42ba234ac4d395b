/*
 * The toolpath dialog, which is modeless. It builds one labelled field for each entry of
 * ToolpathFields: a combo box when the field has choices, a line edit otherwise. Load fills the
 * fields and the layer list from settings. Values reads them back over the loaded settings, and
 * Read turns them into checked settings. Preview and Save hand checked settings to the callbacks
 * given at construction. They show the summary those callbacks return, or on refusal clear it and
 * show the message.
 */
#include "cam/forms/toolpath_form.h"

#include <algorithm>

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qm::cam {

namespace {

// The length is passed explicitly, so the view need not be null-terminated.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

TToolpathForm::TToolpathForm(QWidget* parent, TPreview preview, TSave save)
    : QDialog(parent), preview_(std::move(preview)), save_(std::move(save)) {
  setWindowTitle(QStringLiteral("Toolpath"));
  setObjectName(QStringLiteral("ToolpathForm"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  // The options in two columns of label and field, in the verb's order.
  auto* grid = new QGridLayout;
  const auto fields = ToolpathFields();
  // Half rounds up: 7 fields put fields 0–3 in rows 0–3 of columns 0–1 and fields 4–6 in rows 0–2
  // of columns 2–3.
  const std::size_t half = (fields.size() + 1) / 2;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const TToolpathField& f = fields[i];
    QWidget* w = nullptr;
    if (!f.choices.empty()) {
      auto* box = new QComboBox(this);
      for (std::string_view word : f.choices) box->addItem(Q(word));
      w = box;
    } else {
      w = new QLineEdit(this);
    }
    w->setObjectName(QStringLiteral("ToolpathField_") + Q(f.key));
    auto* label = new QLabel(Q(f.label), this);
    label->setBuddy(w);
    const int row = static_cast<int>(i % half), column = i < half ? 0 : 2;
    grid->addWidget(label, row, column);
    grid->addWidget(w, row, column + 1);
    // Load looks up each key of ToolpathFields here without checking. That holds because both walk
    // the same list.
    fields_.emplace(std::string(f.key), w);
  }
  layout->addLayout(grid);
  // The geometry: the marking, or the layers checked.
  auto* geometry = new QGroupBox(this);
  auto* geometryRow = new QHBoxLayout(geometry);
  marked_ = new QRadioButton(QStringLiteral("M&arked"), geometry);
  marked_->setObjectName(QStringLiteral("ToolpathMarked"));
  layers_ = new QRadioButton(QStringLiteral("&Layers"), geometry);
  layers_->setObjectName(QStringLiteral("ToolpathLayers"));
  layerList_ = new QListWidget(geometry);
  layerList_->setObjectName(QStringLiteral("ToolpathLayerList"));
  layerList_->setMaximumHeight(90);
  geometryRow->addWidget(marked_);
  geometryRow->addWidget(layers_);
  geometryRow->addWidget(layerList_, 1);
  // This follows later changes only; Load sets the list's enabled state itself because toggled is
  // not emitted when the check does not change.
  connect(layers_, &QRadioButton::toggled, layerList_, &QWidget::setEnabled);
  layout->addWidget(geometry);
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("ToolpathSummary"));
  summary_->setWordWrap(true);
  layout->addWidget(summary_);
  auto* buttons = new QHBoxLayout;
  auto* previewButton = new QPushButton(QStringLiteral("Pre&view"), this);
  previewButton->setObjectName(QStringLiteral("ToolpathPreview"));
  auto* saveButton = new QPushButton(QStringLiteral("&Save G-code..."), this);
  saveButton->setObjectName(QStringLiteral("ToolpathSave"));
  auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
  closeButton->setObjectName(QStringLiteral("ToolpathClose"));
  buttons->addStretch(1);
  for (QPushButton* b : {previewButton, saveButton, closeButton}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(previewButton, &QPushButton::clicked, this, [this] { Preview(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { SaveAsked(); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
  // The warning goes through this hook, and Refuse calls it only when it is set.
  message_ = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
}

void TToolpathForm::Load(const TToolpathSettings& settings, const std::vector<std::string>& layers,
                         const std::vector<std::string>& visible) {
  // The settings are kept so that Values and Read start from every value the fields do not show.
  base_ = settings;
  const TToolpathFieldValues values(settings);
  for (const TToolpathField& f : ToolpathFields()) {
    QWidget* w = fields_.find(f.key)->second;
    const QString text = Q(values.Value(f.key));
    // A value not among the choices gives findText −1, which falls back to the first item.
    if (auto* box = qobject_cast<QComboBox*>(w)) box->setCurrentIndex(std::max(0, box->findText(text)));
    else static_cast<QLineEdit*>(w)->setText(text);
  }
  // When the settings name no layers, the visible ones start checked.
  const std::vector<std::string>& chosen = settings.layers.empty() ? visible : settings.layers;
  layerList_->clear();
  for (const std::string& name : layers) {
    auto* item = new QListWidgetItem(Q(name), layerList_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(std::find(chosen.begin(), chosen.end(), name) != chosen.end() ? Qt::Checked : Qt::Unchecked);
  }
  (settings.marked ? marked_ : layers_)->setChecked(true);
  layerList_->setEnabled(!settings.marked);
}

TToolpathFieldValues TToolpathForm::Values() const {
  TToolpathFieldValues values(base_);
  for (const auto& [key, w] : fields_) {
    // A combo box's text is taken as it is; a line edit's text is trimmed first.
    const QString text = qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->currentText()
                                                     : static_cast<QLineEdit*>(w)->text().trimmed();
    values.SetValue(key, text.toStdString());
  }
  if (marked_->isChecked()) {
    values.SetMarked();
  } else {
    std::vector<std::string> names;
    for (int i = 0; i < layerList_->count(); ++i)
      if (layerList_->item(i)->checkState() == Qt::Checked) names.push_back(layerList_->item(i)->text().toStdString());
    values.SetLayers(std::move(names));
  }
  return values;
}

TCamResult TToolpathForm::Read(TToolpathSettings& out) const { return Values().Read(base_, out); }

void TToolpathForm::Refuse(const TCamResult& r) {
  // The summary is cleared so that a refused run leaves no earlier result showing.
  summary_->clear();
  if (message_) message_(Q(r.message));
}

void TToolpathForm::Preview() {
  TToolpathSettings s;
  std::string summary;
  TCamResult r = Read(s);
  // The preview callback runs only on settings that read cleanly; either failure goes to Refuse.
  if (r.ok()) r = preview_(s, summary);
  if (!r.ok()) return Refuse(r);
  summary_->setText(Q(summary));
}

void TToolpathForm::SaveTo(const std::string& path) {
  TToolpathSettings s;
  std::string summary;
  TCamResult r = Read(s);
  if (r.ok()) r = save_(s, path, summary);
  if (!r.ok()) return Refuse(r);
  summary_->setText(Q(summary));
}

void TToolpathForm::SaveAsked() {
  // Settings that cannot make a program are said before the file is asked.
  TToolpathSettings s;
  // Refused settings are reported before any file is asked for. SaveTo reads the settings again
  // after the path is chosen.
  if (TCamResult r = Read(s); !r.ok()) return Refuse(r);
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save G-code"), lastDir_,
                                                    QStringLiteral("G-code (*.nc *.ngc *.gcode);;All files (*)"));
  // A cancelled dialog answers an empty path, and nothing is saved.
  if (path.isEmpty()) return;
  // The next save dialog opens in the folder of this file.
  lastDir_ = QFileInfo(path).absolutePath();
  SaveTo(path.toStdString());
}

QString TToolpathForm::SummaryText() const { return summary_->text(); }

}  // namespace qm::cam
