/*
 * The font editor's tool window holds a scrolling character map of every code and a preview of the
 * selected glyph. It also has direction radio buttons and the Load, Save, New, Insert, Edit and
 * Delete buttons. Every user action calls into TFontEditor, and Refresh then reads the editor's
 * state back into the map, preview, caption and button states, so the selected code and font live
 * in the editor. Load and Store rescan the catalogue first, so the chooser and the name check see
 * the files on disk. In keyboard mode the side panel is hidden and only the map remains.
 */
#include "fonts/forms/type_face_form.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "fonts/font_editor_view.h"
#include "fonts/forms/font_dialogs.h"
#include "fonts/forms/open_font_form.h"
#include "fonts/vek_file.h"

namespace qm::fonts {

namespace {

void DrawSegments(QPainter& p, const std::vector<TPixelSegment>& segments) {
  // Segments arrive already placed in the painter's coordinates by MapCellSegments or
  // PreviewPicture.
  for (const TPixelSegment& s : segments) p.drawLine(QPointF(s.p1.x, s.p1.y), QPointF(s.p2.x, s.p2.y));
}

// An arrow along the line direction, for the direction's radio buttons.
QIcon ArrowIcon(bool leftToRight) {
  QPixmap pm(24, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(QPointF(3, 6), QPointF(21, 6));
  // The head strokes run from the tip back 6 pixels and out 4 to each side: tip 21 and back 15 for
  // left to right, mirrored to 3 and 9.
  const double tip = leftToRight ? 21 : 3, back = leftToRight ? 15 : 9;
  p.drawLine(QPointF(tip, 6), QPointF(back, 2));
  p.drawLine(QPointF(tip, 6), QPointF(back, 10));
  return QIcon(pm);
}

}  // namespace

// ---- the map --------------------------------------------------------------------------------------

TCharMapGrid::TCharMapGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("CharMapGrid");
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // One arrow step scrolls exactly one row of cells.
  verticalScrollBar()->setSingleStep(kMapCell);
  viewport()->setAutoFillBackground(true);
  QPalette pal = viewport()->palette();
  pal.setColor(QPalette::Window, Qt::white);
  viewport()->setPalette(pal);
  // The width fits exactly 10 cells of 24 pixels (240), plus both frame edges and the always-shown
  // scroll bar, since horizontal scrolling is off.
  const int width = kMapColumns * kMapCell + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  setFixedWidth(width);
  // At least eight rows stay visible.
  setMinimumHeight(8 * kMapCell);
  UpdateRange();
}

void TCharMapGrid::SetGlyphFont(TFont* font) {
  font_ = font;
  viewport()->update();
}

void TCharMapGrid::UpdateRange() {
  verticalScrollBar()->setPageStep(viewport()->height());
  // The content is 6554 × 24 = 157296 pixels tall. The range ends where the last row meets the
  // viewport's bottom, and is 0 if the viewport is taller.
  verticalScrollBar()->setRange(0, std::max(0, kMapRows * kMapCell - viewport()->height()));
}

void TCharMapGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // The range and page step depend on the viewport's height, so they are recomputed on every
  // resize.
  UpdateRange();
}

QRect TCharMapGrid::CellRect(std::uint16_t code) const {
  const int row = code / kMapColumns, column = code % kMapColumns;
  // Viewport coordinates: code 123 is row 12, column 3, giving x 72 and y 288 minus the scroll
  // offset, so rows above the view get negative y.
  return {column * kMapCell, row * kMapCell - verticalScrollBar()->value(), kMapCell, kMapCell};
}

void TCharMapGrid::SetCode(std::uint16_t code) {
  // The old cell's rectangle is taken before code_ changes, so its highlight can be repainted
  // away.
  const QRect old = CellRect(code_);
  code_ = code;
  const QRect cell = CellRect(code);
  QScrollBar* bar = verticalScrollBar();
  // Scrolls just enough to bring the new cell fully into view, by its overshoot above the top or
  // below the bottom.
  if (cell.top() < 0) bar->setValue(bar->value() + cell.top());
  else if (cell.bottom() >= viewport()->height()) bar->setValue(bar->value() + cell.bottom() + 1 - viewport()->height());
  viewport()->update(old);
  // Recomputed because scrolling may have moved the cell since `cell` was taken.
  viewport()->update(CellRect(code));
}

std::int32_t TCharMapGrid::CodeAt(const QPoint& p) const {
  // Integer division truncates toward zero, so without this check points just left of or above the
  // viewport would map to column or row 0.
  if (p.x() < 0 || p.y() < 0) return -1;
  // The scroll offset turns the viewport y into a content y before it is divided into rows.
  return MapCellCode(p.x() / kMapCell, (p.y() + verticalScrollBar()->value()) / kMapCell);
}

void TCharMapGrid::mousePressEvent(QMouseEvent* e) {
  const std::int32_t code = CodeAt(e->position().toPoint());
  // The cells past 65535 are no codes.
  if (code < 0 || e->button() != Qt::LeftButton) return;
  SetCode(static_cast<std::uint16_t>(code));
  emit codeSelected(code_);
}

void TCharMapGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  const std::int32_t code = CodeAt(e->position().toPoint());
  // A double click selects the cell as a press does, then also reports it as activated.
  if (code < 0 || e->button() != Qt::LeftButton) return;
  SetCode(static_cast<std::uint16_t>(code));
  emit codeSelected(code_);
  emit codeActivated(code_);
}

void TCharMapGrid::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  const int top = verticalScrollBar()->value();
  const QRect dirty = e->rect();
  // Only rows touching the dirty rectangle are painted, clamped to the map's first and last rows.
  const int firstRow = std::max(0, (dirty.top() + top) / kMapCell);
  const int lastRow = std::min(kMapRows - 1, (dirty.bottom() + top) / kMapCell);
  painted_ = 0;
  for (int row = firstRow; row <= lastRow; ++row) {
    const int y = row * kMapCell - top;
    for (int column = 0; column < kMapColumns; ++column) {
      const std::int32_t code = MapCellCode(column, row);
      // Codes past the last one occur only at the end of the last row, so the rest of that row is
      // skipped.
      if (code < 0) break;
      const QRect cell(column * kMapCell, y, kMapCell, kMapCell);
      if (!cell.intersects(dirty)) continue;
      // The selected cell gets a light blue fill under its grid lines.
      if (code == code_) p.fillRect(cell, QColor(0xC0, 0xD8, 0xFF));
      p.setPen(QColor(0xC0, 0xC0, 0xC0));
      // Shrunk by one pixel, so the 1-pixel border stays inside the cell's 24 pixels.
      p.drawRect(cell.adjusted(0, 0, -1, -1));
      if (!font_) continue;
      const std::vector<TPixelSegment> glyph = MapCellSegments(*font_, static_cast<std::uint16_t>(code), cell.left(),
                                                               cell.top());
      if (glyph.empty()) continue;
      // painted_ counts the cells whose glyph was drawn in this paint; cells without a letter of
      // their own are not counted.
      ++painted_;
      p.save();
      // Clipped to the cell, so a glyph wider than the cell cannot draw over its neighbours.
      p.setClipRect(cell);
      p.setPen(QPen(Qt::black, 1));
      DrawSegments(p, glyph);
      p.restore();
    }
  }
}

// ---- the preview ----------------------------------------------------------------------------------

TGlyphPreview::TGlyphPreview(QWidget* parent) : QWidget(parent) {
  setObjectName("PreviewPaintBox");
  setMinimumSize(120, 120);
}

void TGlyphPreview::Show(TFont* font, std::uint16_t code) {
  font_ = font;
  code_ = code;
  // Only schedules a repaint; the glyph is computed at paint time from the stored font and code.
  update();
}

void TGlyphPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // Reset before the no-font return, so a preview without a font reports 0.
  painted_ = 0;
  if (!font_) return;
  const TPreviewPicture pic = PreviewPicture(*font_, code_, width(), height());
  p.setPen(QPen(Qt::red, 1));
  // Red guides across the full width mark the baseline and the cap line from PreviewPicture.
  p.drawLine(QPointF(0, pic.baseline), QPointF(width(), pic.baseline));
  p.drawLine(QPointF(0, pic.capLine), QPointF(width(), pic.capLine));
  p.setPen(QPen(Qt::black, 1));
  DrawSegments(p, pic.glyph);
  // The number of chords drawn, or 0 when the font has no letter of its own at the code.
  painted_ = static_cast<int>(pic.glyph.size());
}

// ---- the window -----------------------------------------------------------------------------------

TTypeFaceForm::TTypeFaceForm(TFontEditor& editor, TTypeFaceHooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Tool), editor_(editor), hooks_(std::move(hooks)) {
  // The Qt::Tool flag passed to the base class makes this a tool window.
  setObjectName("TypeFaceForm");
  map_ = new TCharMapGrid(this);
  connect(map_, &TCharMapGrid::codeSelected, this, [this](std::uint16_t code) { SelectCode(code); });
  // A double click has already selected the code through codeSelected, so activation only sends
  // the letter to the editor.
  connect(map_, &TCharMapGrid::codeActivated, this, [this](std::uint16_t) { EditLetter(); });

  side_ = new QWidget(this);
  auto* column = new QVBoxLayout(side_);
  column->setContentsMargins(0, 0, 0, 0);
  codeLabel_ = new QLabel(side_);
  codeLabel_->setObjectName("UnicodeLabel");
  preview_ = new TGlyphPreview(side_);
  ltr_ = new QRadioButton(side_);
  ltr_->setObjectName("LeftToRight");
  ltr_->setIcon(ArrowIcon(true));
  ltr_->setToolTip("Left to right");
  rtl_ = new QRadioButton(side_);
  rtl_->setObjectName("RightToLeft");
  rtl_->setIcon(ArrowIcon(false));
  rtl_->setToolTip("Right to left");
  // Only the right-to-left button is wired: both radios share side_ and so are exclusive, and
  // checking left to right unchecks this one, which passes false.
  connect(rtl_, &QRadioButton::toggled, this, [this](bool on) { editor_.SetRightToLeft(on); });
  auto* direction = new QHBoxLayout;
  direction->addWidget(ltr_);
  direction->addWidget(rtl_);
  direction->addStretch();
  column->addWidget(codeLabel_);
  column->addWidget(preview_, 1);
  column->addLayout(direction);
  load_ = Button("LoadBitBtn", "&Load", "Load a font");
  store_ = Button("StoreBitBtn", "&Save", "Save a font");
  new_ = Button("NewBitBtn", "&New", "Clear all letters");
  insert_ = Button("InsertBitBtn", "&Insert", "Add letter to font");
  edit_ = Button("EditBitBtn", "&Edit", "Send letter to editor");
  delete_ = Button("DelBitBtn", "&Delete", "Clear letter from the font");
  connect(load_, &QPushButton::clicked, this, [this] { Load(); });
  connect(store_, &QPushButton::clicked, this, [this] { Store(); });
  connect(new_, &QPushButton::clicked, this, [this] { NewFont(); });
  connect(insert_, &QPushButton::clicked, this, [this] { InsertLetter(); });
  connect(edit_, &QPushButton::clicked, this, [this] { EditLetter(); });
  connect(delete_, &QPushButton::clicked, this, [this] { DeleteLetter(); });
  for (QPushButton* b : {load_, store_, new_, insert_, edit_, delete_}) column->addWidget(b);

  auto* row = new QHBoxLayout(this);
  row->addWidget(map_);
  row->addWidget(side_);
  // The map takes the editor's current code before the first Refresh, so it opens scrolled to that
  // code.
  map_->SetCode(editor_.Code());
  Refresh();
}

QPushButton* TTypeFaceForm::Button(const char* name, const char* caption, const char* hint) {
  // Parented to side_, so hiding side_ in keyboard mode hides every button.
  auto* b = new QPushButton(QString::fromUtf8(caption), side_);
  b->setObjectName(name);
  b->setToolTip(hint);
  b->setStatusTip(hint);
  return b;
}

void TTypeFaceForm::SetKeyboardMode(bool keyboard) {
  keyboard_ = keyboard;
  // Keyboard mode and editor mode are opposites.
  editor_.SetEditorMode(!keyboard);
  // The keyboard is the map alone.
  side_->setVisible(!keyboard);
  // Shrinks the window to the map alone, or grows it back when the side panel returns.
  adjustSize();
}

void TTypeFaceForm::Refresh() {
  setWindowTitle(QString::fromStdString(FontEditorCaption(editor_)));
  TFont* font = editor_.Font();
  map_->SetGlyphFont(font);
  // Called only when the codes differ, because SetCode scrolls the map; otherwise the user's own
  // scroll position is kept.
  if (map_->Code() != editor_.Code()) map_->SetCode(editor_.Code());
  preview_->Show(font, editor_.Code());
  codeLabel_->setText(QString::number(editor_.Code()));
  (editor_.RightToLeft() ? rtl_ : ltr_)->setChecked(true);
  // The button states come only from the editor's Can queries.
  store_->setEnabled(editor_.CanSave());
  edit_->setEnabled(editor_.CanEdit());
  insert_->setEnabled(editor_.CanInsert());
  delete_->setEnabled(editor_.CanDelete());
}

void TTypeFaceForm::Refused(const TFontEditorStatus& st) {
  // A success, or a missing tell hook, stays silent.
  if (st.ok() || !hooks_.tell) return;
  hooks_.tell(QString::fromStdString(st.message));
}

bool TTypeFaceForm::StoreFirst() {
  if (!editor_.Modified()) return true;
  // hooks_.text looks up a text by number with a default; without the hook the default is used as
  // is.
  const QString caption = hooks_.text ? hooks_.text(18, "Font Editor") : QStringLiteral("Font Editor");
  const QString text = hooks_.text ? hooks_.text(116, "The font has been changed. Save it first?")
                                   : QStringLiteral("The font has been changed. Save it first?");
  // A supplied ask hook is used instead of the message box.
  const bool yes = hooks_.ask ? hooks_.ask(caption, text)
                              : QMessageBox::question(this, caption, text) == QMessageBox::Yes;
  // Returns true on every path, so the caller goes on whether Store saved the font or one of its
  // dialogs was cancelled.
  if (yes) Store();
  return true;
}

void TTypeFaceForm::Rescan() {
  TCatalogueOptions o = options_;
  // The options are copied, so an empty shipped folder is filled in for this scan without changing
  // options_.
  if (o.shippedDir.empty()) o.shippedDir = ShippedFontsDir();
  catalogue_.Rescan(o);
}

void TTypeFaceForm::Load() {
  // Offers to save unsaved changes before the font is replaced.
  StoreFirst();
  Rescan();
  const std::string current = editor_.Font() ? editor_.Font()->Name : std::string();
  // An empty sample asks for the chooser's default sample; kept_ carries the chooser's settings
  // from one Load to the next.
  const std::optional<TFontChoice> choice = RunOpenFontForm(this, catalogue_, kept_, current, "", hooks_.help);
  if (!choice) return;
  const TFontEditorStatus st = OpenFontChoice(editor_, catalogue_, *choice);
  if (!st.ok() && hooks_.tell) {
    // A damaged file keeps the editor's font.
    const QString damaged = hooks_.text ? hooks_.text(108, "The font file cannot be read.") : QString();
    // The text hook's message, if it gives one, comes first, with the editor's own message on the
    // next line.
    hooks_.tell(damaged.isEmpty() ? QString::fromStdString(st.message)
                                  : damaged + "\n" + QString::fromStdString(st.message));
  }
  Refresh();
}

void TTypeFaceForm::Store() {
  // There is nothing to store without a font.
  if (!editor_.Font()) return;
  Rescan();
  const std::string own = editor_.FileName();
  const std::optional<std::string> name = RunFontNameForm(
      this, editor_.Font()->Name, [this, own](const std::string& n) { return NameTakenByOther(catalogue_, n, own); });
  if (!name) return;
  const std::string shipped = options_.shippedDir.empty() ? ShippedFontsDir() : options_.shippedDir;
  const std::optional<std::string> file =
      RunVekSaveDialog(this, options_.fontsDir, ProposedVekFile(editor_, options_.fontsDir, shipped));
  if (!file) return;
  const TFontEditorStatus st = editor_.Save(*name, *file);
  Refused(st);
  if (st.ok()) {
    // Rescanned so the new file is in the catalogue before the stored hook hears of it.
    Rescan();
    if (hooks_.stored) hooks_.stored(*file);
  }
  Refresh();
}

void TTypeFaceForm::NewFont() {
  // Offers to save unsaved changes before the letters are cleared.
  StoreFirst();
  editor_.New();
  Refresh();
}

void TTypeFaceForm::InsertLetter() {
  // A refusal from Insert is told to the user, and the window is refreshed either way.
  Refused(editor_.Insert());
  Refresh();
}

void TTypeFaceForm::EditLetter() {
  const TFontEditorStatus st = editor_.Edit();
  // A code without a glyph sends nothing, and says nothing.
  if (st.result != TFontEditorResult::NoLetter) Refused(st);
}

void TTypeFaceForm::DeleteLetter() {
  const TFontEditorStatus st = editor_.Delete();
  // NoLetter from Delete stays silent, as it does for Edit; other refusals are told.
  if (st.result != TFontEditorResult::NoLetter) Refused(st);
  Refresh();
}

void TTypeFaceForm::SelectCode(std::uint16_t code) {
  // The editor keeps the selected code; Refresh carries it to the map, preview and label.
  editor_.Select(code);
  Refresh();
}

void TTypeFaceForm::closeEvent(QCloseEvent* e) {
  // In keyboard mode closing asks nothing about unsaved changes, and the close always goes ahead.
  if (!keyboard_) StoreFirst();
  e->accept();
}

void TTypeFaceForm::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // Hides that come from outside the application, such as minimising, do not reach the editor;
  // only hides done by the program call editor_.Hide.
  if (!e->spontaneous()) editor_.Hide();
}

}  // namespace qm::fonts
