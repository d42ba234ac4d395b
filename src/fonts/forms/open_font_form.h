#pragma once
// The font chooser "Fonts" on screen: a thin window over
// TOpenFontController. The list shows the catalogue's names with a picture
// telling vector fonts from TrueType faces; TrueType samples are shown in a
// label set in the face, vector samples are drawn from the font's glyphs.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/open_font_controller.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qm::fonts {

// Opens the help topic of a keyword ("qmh_OpenFontForm"); the dialog stays
// open.
using THelpRequest = std::function<void(std::string_view keyword)>;

// The paint box of vector samples: the chords of the sample in pixels.
class TSamplePaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TSamplePaintBox(QWidget* parent = nullptr);
  void SetSegments(std::vector<TPixelSegment> segments);
  const std::vector<TPixelSegment>& Segments() const { return segments_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<TPixelSegment> segments_;
};

class TOpenFontForm : public QDialog {
  Q_OBJECT
 public:
  // The controller outlives the form; OK and Cancel go through it.
  explicit TOpenFontForm(TOpenFontController& controller, QWidget* parent = nullptr, THelpRequest help = {});

  TOpenFontController& Controller() { return controller_; }

  void accept() override;
  void reject() override;

 private:
  // Shows the controller's state after a change.
  void Refresh();
  void ShowSample();

  TOpenFontController& controller_;
  THelpRequest help_;
  QListWidget* list_ = nullptr;
  QLineEdit* fontEdit_ = nullptr;
  QComboBox* style_ = nullptr;
  QCheckBox* italic_ = nullptr;
  QCheckBox* underline_ = nullptr;
  QComboBox* script_ = nullptr;
  QLabel* sampleLabel_ = nullptr;
  TSamplePaintBox* paintBox_ = nullptr;
  QPushButton* ok_ = nullptr;
  bool refreshing_ = false;
};

// Modal: the chosen font on OK, none on Cancel. `userFont` is preselected;
// `sample` holds the codes (below 256) to show, "" for the default sample;
// the controls start from `kept`, and OK keeps them there.
std::optional<TFontChoice> RunOpenFontForm(QWidget* parent, const TFontList& catalogue, TOpenFontMemory& kept,
                                           const std::string& userFont, const std::string& sample,
                                           const THelpRequest& help = {});

}  // namespace qm::fonts
