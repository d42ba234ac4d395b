/*
 * Runs the window's prompts as modal Qt dialogs parented to `parent_`, each returning only once
 * the dialog closes: message boxes for questions and notes, file dialogs whose filter lists come
 * from the format table, a palette pop-up of tool buttons, a keyword picker and the printer
 * dialogs. A cancel comes back as an empty optional, No or false. The open and save dialogs share
 * `lastDir_`: each file chosen sets it to that file's directory, so the next dialog of either kind
 * starts there. A cancelled dialog leaves it as it was.
 */
#include "app/forms/window_prompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolButton>
#include <QWidgetAction>

#include "persist/file_formats.h"

namespace qm::app {

namespace {

// The format table's filters for one dialog, in the table's order.
QStringList DialogFilters(std::uint8_t dialog) {
  QStringList filters;
  for (const TFileFormat& f : FileFormats())
    if (f.dialogs & dialog) filters << QString::fromStdString(DialogFilter(f));
  return filters;
}

}  // namespace

// The catch-all filter goes after every table entry and is offered only when opening.
QStringList OpenDialogFilters() { return DialogFilters(kInOpenDialog) << "All files (*)"; }

// The drawing's own filter comes first: it is all that is offered when
// nothing is marked.
QStringList SaveDialogFilters() { return DialogFilters(kInSaveDialog); }

TAnswer TQtPrompts::Ask(const QString& caption, const QString& text, bool withCancel) {
  QMessageBox box(QMessageBox::Question, caption, text,
                  withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                             : QMessageBox::Yes | QMessageBox::No,
                  parent_);
  // Enter answers Yes. Escape answers Cancel when it is offered and No otherwise.
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
  switch (box.exec()) {
    case QMessageBox::Yes: return TAnswer::Yes;
    case QMessageBox::No: return TAnswer::No;
    // Any other way of closing counts as Cancel when Cancel is offered and as No otherwise, so the
    // two-button question never returns Cancel.
    default: return withCancel ? TAnswer::Cancel : TAnswer::No;
  }
}

void TQtPrompts::Tell(const QString& caption, const QString& text, TNoteIcon icon) {
  // Exclamation shows as Qt's Warning; any value other than Information and Exclamation shows as
  // Critical.
  QMessageBox::Icon i = icon == TNoteIcon::Information   ? QMessageBox::Information
                        : icon == TNoteIcon::Exclamation ? QMessageBox::Warning
                                                         : QMessageBox::Critical;
  QMessageBox box(i, caption, text, QMessageBox::Ok, parent_);
  box.exec();
}

std::optional<std::string> TQtPrompts::ChooseOpenFile() {
  // The ";;" separates the filters in Qt's filter string. An empty name means the dialog was
  // cancelled.
  QString name = QFileDialog::getOpenFileName(parent_, "Open", lastDir_, OpenDialogFilters().join(";;"));
  if (name.isEmpty()) return std::nullopt;
  lastDir_ = QFileInfo(name).absolutePath();
  return name.toStdString();
}

std::optional<std::string> TQtPrompts::ChooseSaveFile(bool drawingTypeOnly) {
  QStringList filters = SaveDialogFilters();
  // Keeps only the first filter, the first save-dialog format of the table.
  if (drawingTypeOnly) filters = filters.mid(0, 1);
  // The dialog asks before an existing file is replaced.
  QString name = QFileDialog::getSaveFileName(parent_, "Save As", lastDir_, filters.join(";;"));
  if (name.isEmpty()) return std::nullopt;
  lastDir_ = QFileInfo(name).absolutePath();
  return name.toStdString();
}

std::optional<int> TQtPrompts::ChooseColorIndex(int current, const platform::ColorTable& colors, QPoint at) {
  // A grid of the palette's colours in a pop-up.
  QMenu menu(parent_);
  // The action, grid and buttons all have the stack `menu` as an ancestor, so they are destroyed
  // with it when this call returns.
  auto* action = new QWidgetAction(&menu);
  auto* grid = new QWidget(&menu);
  auto* layout = new QGridLayout(grid);
  layout->setSpacing(2);
  layout->setContentsMargins(4, 4, 4, 4);
  // Stays empty unless a swatch is clicked, so closing the menu with Escape or a click outside
  // answers nothing.
  std::optional<int> chosen;
  const int n = colors.Count();
  const int columns = 5;
  for (int i = 0; i < n; ++i) {
    const platform::Rgb c = colors.At(i);
    QPixmap swatch(20, 20);
    swatch.fill(QColor(c.r, c.g, c.b));
    {
      QPainter p(&swatch);
      // The current colour gets a thick red border and the others a thin grey one. The -1
      // adjustment keeps the right and bottom lines inside the 20×20 pixmap.
      p.setPen(i == current ? QPen(Qt::red, 3) : QPen(Qt::gray, 1));
      p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    }
    auto* b = new QToolButton(grid);
    b->setIcon(QIcon(swatch));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    b->setToolTip(QString::number(i));
    // The lambda holds `chosen` and `menu` by reference. They stay valid because `menu.exec` runs
    // the menu's event loop inside this call.
    QObject::connect(b, &QToolButton::clicked, &menu, [&chosen, &menu, i] {
      chosen = i;
      menu.close();
    });
    // Row-major, five per row. For example, index 7 goes to row 1, column 2.
    layout->addWidget(b, i / columns, i % columns);
  }
  action->setDefaultWidget(grid);
  menu.addAction(action);
  // Kept on the screen the position lies on.
  const QSize size = menu.sizeHint();
  if (QScreen* s = QGuiApplication::screenAt(at); s) {
    const QRect r = s->availableGeometry();
    // The upper bound is never below the lower one, as std::clamp requires. A menu wider than the
    // screen therefore sits at the left edge. For example, with a screen spanning 0..1919, a width
    // of 200 and x = 1850, x becomes 1719. With no screen at the point, the position is left
    // unchanged.
    at.setX(std::clamp(at.x(), r.left(), std::max(r.left(), r.right() - size.width())));
    at.setY(std::clamp(at.y(), r.top(), std::max(r.top(), r.bottom() - size.height())));
  }
  menu.exec(at);
  return chosen;
}

std::optional<QString> TQtPrompts::ChooseHelpKeyword(const QStringList& keywords) {
  bool ok = false;
  const QString k = QInputDialog::getItem(parent_, "Search for Help On", "Keyword:", keywords, 0, true, &ok);
  // The combo box is editable, so the answer may be a listed keyword or typed text. A cancel, or
  // text that is blank after trimming, gives nothing.
  if (!ok || k.trimmed().isEmpty()) return std::nullopt;
  return k.trimmed();
}

bool TQtPrompts::PrinterSetup(QPrinter& printer) {
  QPageSetupDialog d(&printer, parent_);
  // The dialog edits the given printer in place. The result is true only when it is accepted.
  return d.exec() == QDialog::Accepted;
}

bool TQtPrompts::PrintDialog(QPrinter& printer) {
  QPrintDialog d(&printer, parent_);
  return d.exec() == QDialog::Accepted;
}

}  // namespace qm::app
