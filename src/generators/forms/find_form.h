#pragma once
// The "Find" window (a stay-on-top tool window shown modally): the tree of
// the drawing's statistics, the panel "Where Are ...?" with its two checks
// ("&Overlapped Entities", "&Disconnections") and "&Process". Hidden labels
// hold the tree's words, so that they are translated with the window.
#include <vector>

#include <QDialog>

#include "generators/find.h"

class QCheckBox;
class QLabel;
class QTreeWidget;

namespace qm::gen {

// "&Process" closes the window with this result.
inline constexpr int kFindProcess = 1;

class TVerifyForm : public QDialog {
 public:
  explicit TVerifyForm(QWidget* parent = nullptr);

  // The tree's words as the hidden labels hold them.
  TFindWords Words() const;
  // Replaces the tree; nodes marked expanded are shown open.
  void ShowTree(const std::vector<TFindNode>& tree);
  void SetChecks(bool doubles, bool chains);
  bool Doubles() const;
  bool Chains() const;

 private:
  QTreeWidget* tree_ = nullptr;
  QCheckBox* doubles_ = nullptr;
  QCheckBox* chains_ = nullptr;
  std::vector<QLabel*> words_;
};

// Shows the window modally over the statistics with the checks as given;
// the checks come back as they were left. True for "&Process".
bool RunFindForm(QWidget* parent, const TFindStatistics& stats, bool& doubles, bool& chains);

}  // namespace qm::gen
