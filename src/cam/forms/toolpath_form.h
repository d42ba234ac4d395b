#pragma once
// The "Toolpath" dialog: a field per option of the `gcode` verb, the
// geometry ("Marked" or "Layers"), and "Preview", "Save G-code..." and
// "Close". It stays open beside the drawing (non-modal). Its fields are
// TToolpathFieldValues (cam/toolpath_fields.h); the window answers the two
// buttons, so the dialog computes nothing itself.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QDialog>

#include "cam/cam_result.h"
#include "cam/settings.h"
#include "cam/toolpath_fields.h"

class QLabel;
class QListWidget;
class QRadioButton;
class QWidget;

namespace qm::cam {

class TToolpathForm : public QDialog {
  Q_OBJECT
 public:
  // Preview: makes and shows the program; its summary line in `summary`.
  using TPreview = std::function<TCamResult(const TToolpathSettings&, std::string& summary)>;
  // Save: makes the program and writes it to the path.
  using TSave = std::function<TCamResult(const TToolpathSettings&, const std::string& path, std::string& summary)>;
  // How a refusal is shown (a message box unless set).
  using TMessage = std::function<void(const QString&)>;

  TToolpathForm(QWidget* parent, TPreview preview, TSave save);

  // The fields of `settings`; `layers` the drawing's layer names, `visible`
  // those checked when the settings name none.
  void Load(const TToolpathSettings& settings, const std::vector<std::string>& layers,
            const std::vector<std::string>& visible);
  // The settings the fields say, checked (BadSettings with the dialog's
  // message otherwise).
  TCamResult Read(TToolpathSettings& out) const;
  TToolpathFieldValues Values() const;

  // The buttons' work ("Save G-code..." asks for the file first).
  void Preview();
  void SaveTo(const std::string& path);
  void SetMessageSink(TMessage sink) { message_ = std::move(sink); }
  QString SummaryText() const;

 private:
  void SaveAsked();
  void Refuse(const TCamResult& r);

  TPreview preview_;
  TSave save_;
  TMessage message_;
  TToolpathSettings base_;
  std::map<std::string, QWidget*, std::less<>> fields_;
  QRadioButton* marked_ = nullptr;
  QRadioButton* layers_ = nullptr;
  QListWidget* layerList_ = nullptr;
  QLabel* summary_ = nullptr;
  QString lastDir_;
};

}  // namespace qm::cam
