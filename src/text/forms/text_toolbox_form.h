#pragma once
// The text tool box on screen ("Text Tool Box"): a stay-on-top tool window
// with only a close box, mirroring TTextToolBox (text/tools/text_toolbox.h).
//
// The controller is the model: the numeric fields edit its parameters
// (refused values keep the previous one), the kerning combo its mode, and
// Fetch copies the current character's parameters into it. Refresh
// re-reads everything, the enabled states included; the main window calls
// it whenever the text or the marking changed.
//
// The buttons that change the drawing do not act here: the form settles
// what the user is asked (the fields are validated, the rotation question
// answered) and reports the request; the main window acts (one undo step),
// redraws and gets the focus back.
//
// Keys pressed anywhere in the window but in a numeric field go to the key
// target (the main window), so typing goes on into the text while the tool
// box is in front. The window's place is kept in the form registry as
// "TextToolBox.Left"/"TextToolBox.Top": read when it is shown (and put back
// on a screen when it would lie off every screen), written when hidden.
#include <QWidget>
#include <array>
#include <functional>

#include "text/tools/text_buttons.h"
#include "text/tools/text_toolbox.h"

class QComboBox;
class QToolButton;
class QPushButton;

namespace qm {
class TCalcEdit;
class TCalcEditWidget;
namespace platform {
class FormRegistry;
}
}  // namespace qm

namespace qm::text {

// Where a window of the given size goes when asked to stand at `wanted`:
// there when it lies on one of the screens' available areas, else moved
// onto the nearest such area (the primary screen's without screens).
QPoint ClampToScreens(const QPoint& wanted, const QSize& size);

class TTextToolBoxForm : public QWidget {
  Q_OBJECT
 public:
  // The controller, the registry and the key target must outlive the form.
  TTextToolBoxForm(TTextToolBox& toolBox, platform::FormRegistry& registry, QWidget* keyTarget,
                   QWidget* parent = nullptr);
  ~TTextToolBoxForm() override;
  TTextToolBoxForm(const TTextToolBoxForm&) = delete;
  TTextToolBoxForm& operator=(const TTextToolBoxForm&) = delete;

  TTextToolBox& ToolBox() const { return toolBox_; }
  // Re-reads the fields, the kerning mode, the font and the enabled states.
  void Refresh();
  // "Stack Wizard" is a command of the main window: its state comes from
  // there (off until set).
  void SetStackEnabled(bool on);
  // The Yes/No box of the rotation question (answers Yes); the default is
  // a message box with the given text and caption.
  void SetRotationQuestion(std::function<bool()> ask) { ask_ = std::move(ask); }
  void SetRotationQuestionText(QString text, QString caption);

  // Applies with the flags as the buttons do: the fields are validated
  // (false, the focus on the bad one, when one does not evaluate), the
  // rotation question is asked when it arises, then applyRequested.
  bool RequestApply(int flags);

 signals:
  // Apply the parameters with these flags to the marked text; the rotation
  // question is settled (the rotation follows only when its bit is set).
  void applyRequested(int flags);
  // The alignment buttons: −1 left, 1 right, 0 centre, 2 box; 10, 11, 12
  // the character top, middle and bottom.
  void alignRequested(int kind);
  void straightRequested();
  void ellipseRequested();
  void curveRequested();
  void frameRequested();
  void rulersRequested();
  void stackRequested();
  void fontRequested();
  // The close box: the main window hides the tool box with all its effects.
  void closeRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  struct Row {
    const TFieldInfo* info = nullptr;
    TCalcEdit* field = nullptr;
    TCalcEditWidget* widget = nullptr;
  };
  // A button of the table (text/tools/text_buttons.h).
  QToolButton* Button(TTextButton id);
  void Acted();  // the focus goes back to the main window
  void FieldChanged(Row& row);
  // Whether the main window listens to a button's request.
  template <class Signal>
  bool Heard(Signal signal) const;

  TTextToolBox& toolBox_;
  platform::FormRegistry& registry_;
  QWidget* keyTarget_;
  std::function<bool()> ask_;
  QString askText_, askCaption_;
  // The numeric fields outlive their widgets.
  std::array<std::unique_ptr<TCalcEdit>, 8> fields_;
  std::array<Row, 8> rows_{};
  QComboBox* kern_ = nullptr;
  QToolButton* font_ = nullptr;
  QToolButton* fetch_ = nullptr;
  QToolButton* charmap_ = nullptr;
  QToolButton* stack_ = nullptr;
  QToolButton* rulers_ = nullptr;
  QToolButton* frame_ = nullptr;
  QToolButton* curve_ = nullptr;
  std::vector<QToolButton*> markedButtons_;  // enabled while text is marked
  bool stackEnabled_ = false;
  bool syncing_ = false;
};

}  // namespace qm::text
