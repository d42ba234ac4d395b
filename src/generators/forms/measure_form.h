#pragma once
// The "Measure" window: a stay-on-top tool window with the box's read-only
// fields (XMin … Angle; the Z fields exist but stay hidden) and Cancel.
// Hiding it by any means (Cancel, the window's close box) reports it, and
// the owner switches measuring off.
#include <functional>

#include <QWidget>

#include "generators/measure.h"

class QLineEdit;

namespace qm::gen {

class TMeasureForm : public QWidget {
 public:
  explicit TMeasureForm(QWidget* parent = nullptr);

  // The fields show the read-outs.
  void SetReadouts(const TMeasureReadouts& readouts);
  // Called when the window is hidden other than by SetShown(false).
  void SetOnClosed(std::function<void()> closed) { closed_ = std::move(closed); }
  // Shows or hides the window without reporting it.
  void SetShown(bool shown);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  std::array<QLineEdit*, kMeasureFieldCount> fields_{};
  std::function<void()> closed_;
  bool quiet_ = false;
};

}  // namespace qm::gen
