#pragma once
// The reference point panel of the generator dialogs: nine buttons laid out
// as the points of the marked area (corners, edge middles, centre) in a
// 3 × 3 grid, optionally the marking frame's anchor and a manual entry.
// Button k answers the point code k of the marking frame (1–9, 10 the
// anchor, 11 manual). The panel only reports the choice; what a choice does
// (fill the point fields, or nothing until the command is applied) is the
// dialog controller's business.
#include <QGroupBox>
#include <functional>

class QAbstractButton;
class QButtonGroup;

namespace qm::gen {

class TMightyNine : public QGroupBox {
 public:
  struct TOptions {
    // Object names are "B" followed by nameBase + k: 0 gives B1..B11, 100
    // gives B101..B111 (the mirror dialog's first point), and so on.
    int nameBase = 0;
    bool anchor = true;        // B10, the anchor of the marking frame
    const char* manual = nullptr;  // the hint of B11; none: no manual entry
  };
  // `selected` is checked at the start; an unknown code selects B1.
  TMightyNine(const QString& title, int selected, const TOptions& options, QWidget* parent);

  // The checked button's code.
  int Selected() const;
  // Checks a button without reporting it.
  void Select(int code);
  // Called with the code when the user clicks a button (also the checked one).
  void OnChosen(std::function<void(int)> chosen) { chosen_ = std::move(chosen); }
  QAbstractButton* Button(int code) const;

  // The hint of point button k (1–10).
  static const char* Hint(int code);

 private:
  QButtonGroup* group_;
  std::function<void(int)> chosen_;
};

}  // namespace qm::gen
