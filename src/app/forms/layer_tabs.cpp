/*
 * Draws a bottom tab strip whose text, colour, weight and slant come from a look provider instead
 * of the stored tab text, and sizes each tab from that same look. Look falls back to the stored
 * text in the palette's window-text colour when no provider is set, and TabFont and tabSizeHint
 * both build on it. A right press makes the tab current before rightPressed is emitted. Renaming
 * runs through one overlaid line editor: StartNameEditor creates it and filters its events,
 * eventFilter turns Enter, Escape and focus loss into CloseEditor, and only CloseEditor clears the
 * editor and emits nameEntered.
 */
#include "app/forms/layer_tabs.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <cmath>

namespace qm::app {

// Tabs sit along the bottom and scroll rather than shrink, names are never elided, and the bar
// never takes keyboard focus.
TLayerTabBar::TLayerTabBar(QWidget* parent) : QTabBar(parent) {
  setObjectName("LayerSet");
  setShape(QTabBar::RoundedSouth);
  setDrawBase(true);
  setExpanding(false);
  setUsesScrollButtons(true);
  setElideMode(Qt::ElideNone);
  setFocusPolicy(Qt::NoFocus);
}

TLayerTabBar::~TLayerTabBar() = default;

// Without a provider, a tab shows its stored text in the window-text colour, neither bold nor
// italic.
TTabLook TLayerTabBar::Look(int index) const {
  if (look_) return look_(index);
  TTabLook l;
  l.name = tabText(index);
  l.color = palette().color(QPalette::WindowText);
  return l;
}

// Starts from the bar's own font, so only bold (layer holds something) and italic (layer hidden)
// vary per tab.
QFont TLayerTabBar::TabFont(int index) const {
  const TTabLook l = Look(index);
  QFont f = font();
  f.setBold(l.hasContent);
  f.setItalic(l.hidden);
  return f;
}

void TLayerTabBar::RefreshLooks() {
  // Setting a tab's text makes the bar measure its tabs again, which a bold
  // or italic name needs.
  for (int i = 0; i < count(); ++i) setTabText(i, tabText(i));
  update();
}

// Width is the name's advance in the tab's own font times 1.2, or 1.3 when italic, rounded up, at
// least 24; height is at least the font height plus 8. A 50-pixel name gives 60 (65 hidden); a
// 10-pixel name gives 12, raised to 24.
QSize TLayerTabBar::tabSizeHint(int index) const {
  QSize base = QTabBar::tabSizeHint(index);
  const TTabLook l = Look(index);
  const double factor = l.hidden ? 1.3 : 1.2;
  const int textWidth = QFontMetrics(TabFont(index)).horizontalAdvance(l.name);
  const int width = std::max(24, static_cast<int>(std::ceil(textWidth * factor)));
  return {width, std::max(base.height(), QFontMetrics(TabFont(index)).height() + 8)};
}

void TLayerTabBar::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  for (int i = 0; i < count(); ++i) {
    QStyleOptionTab opt;
    initStyleOption(&opt, i);
    // The style draws only the tab shape; with the text left in, the stored name would appear
    // under the look's name.
    opt.text.clear();
    p.drawControl(QStyle::CE_TabBarTabShape, opt);
    const TTabLook l = Look(i);
    p.setFont(TabFont(i));
    p.setPen(l.color);
    // The text stands 2 pixels below the tab's top.
    QRect r = opt.rect.adjusted(0, 2, 0, 0);
    p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, l.name);
  }
}

// Any right press is accepted, on a tab or not, so the base bar never acts on it; making the tab
// current first fires currentChanged before the menu opens.
void TLayerTabBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    const int index = tabAt(e->position().toPoint());
    if (index >= 0) {
      setCurrentIndex(index);
      emit rightPressed(index, e->globalPosition().toPoint());
    }
    e->accept();
    return;
  }
  QTabBar::mousePressEvent(e);
}

void TLayerTabBar::StartNameEditor(int index) {
  if (index < 0 || index >= count()) return;
  // Any editor already open is cancelled, not stored, so at most one exists.
  CloseEditor(false);
  editIndex_ = index;
  editor_ = new QLineEdit(this);
  editor_->setObjectName("LayerNameEditor");
  editor_->setMaxLength(255);
  const QString name = Look(index).name;
  editor_->setText(name);
  editor_->selectAll();
  const QRect r = tabRect(index);
  // Example: a 60-pixel tab and a name 50 pixels wide give ceil(60) + 12 = 72, so the editor is 72
  // wide.
  const int width = std::max(r.width(), static_cast<int>(std::ceil(1.2 * editor_->fontMetrics().horizontalAdvance(name))) + 12);
  editor_->setGeometry(r.left(), r.top(), width, r.height());
  editor_->installEventFilter(this);
  editor_->show();
  editor_->setFocus();
}

// Enter and Escape are consumed; focus loss cancels but returns false, so the editor still
// receives its FocusOut.
bool TLayerTabBar::eventFilter(QObject* watched, QEvent* e) {
  if (watched == editor_) {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        CloseEditor(true);
        return true;
      }
      if (k->key() == Qt::Key_Escape) {
        CloseEditor(false);
        return true;
      }
    } else if (e->type() == QEvent::FocusOut) {
      CloseEditor(false);
      return false;
    }
  }
  return QTabBar::eventFilter(watched, e);
}

// The members are cleared and the filter removed before hide(), so the focus loss that hiding
// causes finds no editor and does not re-enter. The text is read before the editor goes, deletion
// is deferred because this can run inside the editor's own event handling, and the signal comes
// last with the bar already idle.
void TLayerTabBar::CloseEditor(bool store) {
  if (!editor_) return;
  QLineEdit* ed = editor_;
  const int index = editIndex_;
  editor_ = nullptr;
  editIndex_ = -1;
  ed->removeEventFilter(this);
  const QString text = ed->text();
  ed->hide();
  ed->deleteLater();
  if (store) emit nameEntered(index, text);
}

}  // namespace qm::app
