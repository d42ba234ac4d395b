/*
 * Builds the modal "Find" tool window and runs it once through RunFindForm. BuildFindTree fills
 * the tree from the statistics. It takes its words from hidden labels that the constructor creates
 * last, so Words() must be called on a constructed form, and it reads them in kWordLabels order.
 * The two checks start true in the constructor. RunFindForm then sets them from the caller's
 * values and copies them back after exec(), whatever closed the window.
 */
#include "generators/forms/find_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm::gen {

namespace {

// The hidden labels, in the order Words() reads them.
constexpr const char* kWordLabels[] = {"Arc(s)",    "Line(s)",  "Circle(s)", "Character(s)", "Baseline(s)",
                                       "Paragraph(s)", "Layer(s)", "Total",     "Entities"};

// Depth first: each node's item is created under its parent's item, or at the top of the tree when
// parent is null. Its children are added before its own expanded state is set.
void AddNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<TFindNode>& nodes) {
  for (const TFindNode& node : nodes) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, QString::fromStdString(node.text));
    AddNodes(item, tree, node.children);
    item->setExpanded(node.expanded);
  }
}

}  // namespace

TVerifyForm::TVerifyForm(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("VerifyForm");
  setWindowTitle(tr("Find"));
  auto* column = new QVBoxLayout(this);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("TreeView1");
  tree_->setHeaderHidden(true);
  column->addWidget(tree_, 1);

  auto* panel = new QGroupBox(tr("Where Are ...?"), this);
  auto* checks = new QVBoxLayout(panel);
  doubles_ = new QCheckBox(tr("&Overlapped Entities"), panel);
  doubles_->setObjectName("cbDoubles");
  chains_ = new QCheckBox(tr("&Disconnections"), panel);
  chains_->setObjectName("cbChains");
  checks->addWidget(doubles_);
  checks->addWidget(chains_);
  column->addWidget(panel);
  // Only a starting state; RunFindForm replaces it with the caller's values before the window is
  // shown.
  SetChecks(true, true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* process = new QPushButton(tr("&Process"), this);
  process->setObjectName("BBProccess");
  process->setDefault(true);
  // done(kFindProcess) makes exec() return 1. Escape or the close box rejects with 0, so
  // RunFindForm reports false.
  connect(process, &QPushButton::clicked, this, [this] { done(kFindProcess); });
  buttons->addWidget(process);
  column->addLayout(buttons);

  // Appended in kWordLabels order, so words_[i] is the label of kWordLabels[i], translated through
  // tr() with the rest of the window.
  for (const char* word : kWordLabels) {
    auto* label = new QLabel(tr(word), this);
    label->hide();
    words_.push_back(label);
  }
}

TFindWords TVerifyForm::Words() const {
  auto word = [this](std::size_t i) { return words_[i]->text().toStdString(); };
  TFindWords w;
  w.arcs = word(0);
  w.lines = word(1);
  w.circles = word(2);
  w.characters = word(3);
  w.baselines = word(4);
  w.paragraphs = word(5);
  w.layers = word(6);
  w.total = word(7);
  w.entities = word(8);
  return w;
}

void TVerifyForm::ShowTree(const std::vector<TFindNode>& tree) {
  tree_->clear();
  AddNodes(nullptr, tree_, tree);
}

void TVerifyForm::SetChecks(bool doubles, bool chains) {
  doubles_->setChecked(doubles);
  chains_->setChecked(chains);
}

bool TVerifyForm::Doubles() const { return doubles_->isChecked(); }
bool TVerifyForm::Chains() const { return chains_->isChecked(); }

bool RunFindForm(QWidget* parent, const TFindStatistics& stats, bool& doubles, bool& chains) {
  TVerifyForm form(parent);
  form.ShowTree(BuildFindTree(stats, form.Words()));
  form.SetChecks(doubles, chains);
  const int result = form.exec();
  // The checks are read back even when the window was closed without "&Process".
  doubles = form.Doubles();
  chains = form.Chains();
  return result == kFindProcess;
}

}  // namespace qm::gen
