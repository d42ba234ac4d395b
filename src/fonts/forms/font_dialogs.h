#pragma once
// The font editor's two store dialogs: "Font name" (the name the stored
// font is known by) and the vector font save dialog.
#include <QDialog>
#include <QFileDialog>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::fonts {

// "Font name": OK stays off while the name is empty. A name another
// catalogue entry has is accepted, with a warning under the field.
class TFontNameForm : public QDialog {
  Q_OBJECT
 public:
  TFontNameForm(const std::string& name, std::function<bool(const std::string&)> taken, QWidget* parent = nullptr);
  std::string Name() const;

 private:
  void Changed();

  std::function<bool(const std::string&)> taken_;
  QLineEdit* edit_ = nullptr;
  QLabel* warning_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// Modal: the entered name on OK, none on Cancel.
std::optional<std::string> RunFontNameForm(QWidget* parent, const std::string& name,
                                           std::function<bool(const std::string&)> taken);

// The save dialog of vector fonts: "Vek font files (*.vek)", extension
// "vek" added, overwriting asked, starting in `directory` at `proposed`.
class TVekSaveDialog : public QFileDialog {
  Q_OBJECT
 public:
  TVekSaveDialog(const std::string& directory, const std::string& proposed, QWidget* parent = nullptr);
  std::string FileName() const;
};

// Modal: the chosen file on OK, none on Cancel.
std::optional<std::string> RunVekSaveDialog(QWidget* parent, const std::string& directory,
                                            const std::string& proposed);

}  // namespace qm::fonts
