#pragma once
// The font editor on screen, "Font Editor": a thin window over TFontEditor
// (fonts/font_editor.h). The character map, the preview, the direction and
// the six buttons; each button runs the editor's operation of the same
// name, as the script command "fonteditor" does, and says why when the
// editor refuses. As the text tool box's extended keyboard the window shows
// the map only, and choosing a character types it.
#include <QAbstractScrollArea>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "fonts/catalogue.h"
#include "fonts/font_editor.h"
#include "fonts/forms/open_font_form.h"
#include "fonts/open_font_controller.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace qm::fonts {

// The character map "CharMapGrid": 10 columns of 24-pixel cells for the
// codes 0–65535; only the visible cells are painted.
class TCharMapGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TCharMapGrid(QWidget* parent = nullptr);
  // The font whose glyphs the cells show (none: empty cells).
  void SetGlyphFont(TFont* font);
  // Selects the code's cell and scrolls it into view.
  void SetCode(std::uint16_t code);
  std::uint16_t Code() const { return code_; }
  // The code's cell in the viewport.
  QRect CellRect(std::uint16_t code) const;
  // How many cells the last paint drew a glyph in.
  int GlyphCellsPainted() const { return painted_; }

 signals:
  void codeSelected(std::uint16_t code);
  void codeActivated(std::uint16_t code);  // a double click

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  std::int32_t CodeAt(const QPoint& p) const;
  void UpdateRange();

  TFont* font_ = nullptr;
  std::uint16_t code_ = 65;
  int painted_ = 0;
};

// The selected glyph at half the box's height between two red reference
// lines (baseline and cap height).
class TGlyphPreview : public QWidget {
  Q_OBJECT
 public:
  explicit TGlyphPreview(QWidget* parent = nullptr);
  void Show(TFont* font, std::uint16_t code);
  int SegmentsPainted() const { return painted_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  TFont* font_ = nullptr;
  std::uint16_t code_ = 0;
  int painted_ = 0;
};

// What the window around the editor provides.
struct TTypeFaceHooks {
  // A Yes/No question (the store question): true for Yes.
  std::function<bool(const QString& caption, const QString& text)> ask;
  // A refusal or a failure.
  std::function<void(const QString& text)> tell;
  // A language text by number, the fallback when it has none.
  std::function<QString(int number, const char* fallback)> text;
  // The font was stored into this file (the window's text fonts follow).
  std::function<void(const std::string& file)> stored;
  THelpRequest help;
};

class TTypeFaceForm : public QWidget {
  Q_OBJECT
 public:
  // The editor outlives the form.
  TTypeFaceForm(TFontEditor& editor, TTypeFaceHooks hooks, QWidget* parent = nullptr);

  TFontEditor& Editor() { return editor_; }
  // The catalogue's directories; the catalogue is read again for every
  // Load and after every store.
  void SetCatalogueOptions(TCatalogueOptions options) { options_ = std::move(options); }
  const TFontList& Catalogue() const { return catalogue_; }
  // Editor mode (full width) or keyboard mode (the map only).
  void SetKeyboardMode(bool keyboard);
  bool KeyboardMode() const { return keyboard_; }
  TCharMapGrid& Map() { return *map_; }
  TGlyphPreview& Preview() { return *preview_; }

  // The buttons.
  void Load();
  void Store();
  void NewFont();
  void InsertLetter();
  void EditLetter();
  void DeleteLetter();
  void SelectCode(std::uint16_t code);
  // Shows the editor's state: caption, map, preview, label, direction and
  // which buttons are on.
  void Refresh();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  QPushButton* Button(const char* name, const char* caption, const char* hint);
  // The store question when the font is modified; false when the store
  // that Yes runs did not happen (the caller stops).
  bool StoreFirst();
  void Refused(const TFontEditorStatus& st);
  void Rescan();

  TFontEditor& editor_;
  TTypeFaceHooks hooks_;
  TCatalogueOptions options_;
  TFontList catalogue_;
  TOpenFontMemory kept_;
  bool keyboard_ = false;
  TCharMapGrid* map_ = nullptr;
  TGlyphPreview* preview_ = nullptr;
  QLabel* codeLabel_ = nullptr;
  QRadioButton* ltr_ = nullptr;
  QRadioButton* rtl_ = nullptr;
  QWidget* side_ = nullptr;
  QPushButton *load_ = nullptr, *store_ = nullptr, *new_ = nullptr, *insert_ = nullptr, *edit_ = nullptr,
              *delete_ = nullptr;
};

}  // namespace qm::fonts
