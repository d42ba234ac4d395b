/*
 * Builds the two modal dialogs the font editor uses when storing a font. The first is a name entry
 * that checks the typed name live against the caller's predicate. The second is a save dialog for
 * .vek files. Each Run function builds its dialog on the stack, runs it with exec, and turns
 * Cancel or an empty result into no value.
 */
#include "fonts/forms/font_dialogs.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::fonts {

TFontNameForm::TFontNameForm(const std::string& name, std::function<bool(const std::string&)> taken, QWidget* parent)
    : QDialog(parent), taken_(std::move(taken)) {
  setObjectName("FontNameForm");
  setWindowTitle("Font name");
  edit_ = new QLineEdit(QString::fromStdString(name), this);
  edit_->setObjectName("FontNameEdit");
  edit_->setToolTip("Enter font user name");
  edit_->setStatusTip(edit_->toolTip());
  warning_ = new QLabel(this);
  warning_->setObjectName("NameWarning");
  warning_->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(QDialogButtonBox::Ok);
  ok_->setObjectName("OKBtn");
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(edit_, &QLineEdit::textChanged, this, &TFontNameForm::Changed);
  auto* column = new QVBoxLayout(this);
  column->addWidget(edit_);
  column->addWidget(warning_);
  column->addWidget(buttons);
  // Run once here so the OK state and the warning match the starting name before any typing.
  Changed();
}

std::string TFontNameForm::Name() const { return edit_->text().toStdString(); }

void TFontNameForm::Changed() {
  const std::string name = Name();
  // OK is off only for an empty name; a taken name stays acceptable.
  ok_->setEnabled(!name.empty());
  // Empty text is never passed to the predicate.
  const bool taken = !name.empty() && taken_ && taken_(name);
  warning_->setText(taken ? QStringLiteral("Another font has this name: text in drawings finds that font first.")
                          : QString());
  // The label is hidden when there is nothing to say, so it takes no room under the field.
  warning_->setVisible(taken);
}

std::optional<std::string> RunFontNameForm(QWidget* parent, const std::string& name,
                                           std::function<bool(const std::string&)> taken) {
  TFontNameForm form(name, std::move(taken), parent);
  // An accepted but empty name is treated like Cancel.
  if (form.exec() != QDialog::Accepted || form.Name().empty()) return std::nullopt;
  return form.Name();
}

TVekSaveDialog::TVekSaveDialog(const std::string& directory, const std::string& proposed, QWidget* parent)
    : QFileDialog(parent, "Save font", QString::fromStdString(directory), "Vek font files (*.vek)") {
  setObjectName("VekSaveDialog1");
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setDefaultSuffix("vek");
  // Our own dialog everywhere: the same on every desktop and under tests.
  setOption(QFileDialog::DontUseNativeDialog, true);
  if (!proposed.empty()) {
    const QFileInfo f(QString::fromStdString(proposed));
    // An absolute proposal moves the dialog into its folder. A relative one keeps `directory` and
    // only preselects the file name.
    if (f.isAbsolute()) setDirectory(f.absolutePath());
    selectFile(f.fileName());
  }
}

std::string TVekSaveDialog::FileName() const {
  const QStringList files = selectedFiles();
  // No selection gives an empty string, which RunVekSaveDialog treats as Cancel.
  return files.isEmpty() ? std::string() : files.front().toStdString();
}

std::optional<std::string> RunVekSaveDialog(QWidget* parent, const std::string& directory,
                                            const std::string& proposed) {
  TVekSaveDialog dialog(directory, proposed, parent);
  // FileName is called twice, and both calls read the same selection after exec.
  if (dialog.exec() != QDialog::Accepted || dialog.FileName().empty()) return std::nullopt;
  return dialog.FileName();
}

}  // namespace qm::fonts
