#pragma once
// The "Sketcher" window: a stay-on-top tool window over the sketch. Its
// radio buttons, "&Snap 5" and its buttons call the sketch's operations (as
// the script's `sketch` verb does); "&Close" and the window's close box
// report the window closed, and the owner hides the sketcher.
#include <functional>

#include <QWidget>

#include "generators/sketch.h"

class QAbstractButton;

namespace qm::gen {

class TSketchForm : public QWidget {
 public:
  explicit TSketchForm(QWidget* parent = nullptr);

  // The sketch the controls work on (none: the window hides quietly); the
  // controls show its state.
  void SetSketch(TSketch* sketch);
  // After each operation of the controls.
  void SetOnChanged(std::function<void()> changed) { changed_ = std::move(changed); }
  // Called when the window is closed by the user.
  void SetOnClosed(std::function<void()> closed) { closed_ = std::move(closed); }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void Sync();
  void Act(const std::function<void(TSketch&)>& op);
  TSketch* sketch_ = nullptr;
  QAbstractButton *line_ = nullptr, *arc_ = nullptr, *tangent_ = nullptr, *corner_ = nullptr, *snap_ = nullptr;
  std::function<void()> changed_, closed_;
  bool quiet_ = false;
};

}  // namespace qm::gen
