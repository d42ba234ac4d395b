// The window's drawing area (the view framed by its scales, the layer tabs
// below) and the small windows of the measuring box and the sketcher.
#include <QGridLayout>
#include <QVBoxLayout>

#include "app/forms/artwork.h"
#include "app/forms/layer_tabs.h"
#include "app/forms/main_window.h"
#include "app/measure_command.h"
#include "app/sketch_command.h"
#include "generators/forms/measure_form.h"
#include "generators/forms/sketch_form.h"
#include "view/forms/open_canvas_widget.h"
#include "view/forms/screen_scale_widget.h"

namespace qm::app {

void TCADChild::BuildDrawingArea() {
  // The drawing area: the view inset by 2 pixels in its panel, the layer
  // tabs below it.
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  alignPanel_ = new QWidget(central);
  alignPanel_->setObjectName("AlignPanel");
  auto* inset = new QGridLayout(alignPanel_);
  inset->setContentsMargins(2, 2, 2, 2);
  inset->setSpacing(0);
  canvas_ = new view::TOpenCanvasWidget(alignPanel_);
  canvas_->setObjectName("ChildOpenGL");
  canvas_->setFocusPolicy(Qt::StrongFocus);
  canvas_->installEventFilter(this);
  inset->addWidget(canvas_, 1, 1);
  inset->setColumnStretch(1, 1);
  inset->setRowStretch(1, 1);
  // The scales frame the view: the top and bottom ones across the whole
  // width, the left and right ones between them.
  using view::TScaleType;
  static constexpr struct {
    TScaleType type;
    const char* name;
    int row, column, columns;
  } kScales[] = {{TScaleType::Left, "LeftScale", 1, 0, 1},
                 {TScaleType::Top, "TopScale", 0, 0, 3},
                 {TScaleType::Right, "RightScale", 1, 2, 1},
                 {TScaleType::Bottom, "BottomScale", 2, 0, 3}};
  for (std::size_t i = 0; i < scales_.size(); ++i) {
    scales_[i] = new view::TScreenScaleWidget(kScales[i].type, canvas_->View(), *canvas_, alignPanel_);
    scales_[i]->setObjectName(kScales[i].name);
    inset->addWidget(scales_[i], kScales[i].row, kScales[i].column, 1, kScales[i].columns);
  }
  tabs_ = new TLayerTabBar(central);
  column->addWidget(alignPanel_, 1);
  column->addWidget(tabs_, 0, Qt::AlignLeft);
  setCentralWidget(central);
}

void TCADChild::BuildMeasureAndSketchForms() {
  // "&Measure": its window follows the box; closing it switches measuring off.
  auto* measureForm = new gen::TMeasureForm(this);
  measureForm->SetOnClosed([this] { ws_->Measure().SetActive(false); });
  ws_->Measure().SetOnChanged([this, measureForm] {
    measureForm->SetReadouts(ws_->Measure().Cube().Readouts());
    measureForm->SetShown(ws_->Measure().Active());
  });
  // The finger over a handle of the box, the window's cursor elsewhere.
  ws_->Measure().SetOnHandleHover(
      [this](bool over) { canvas_->setCursor(WindowCursor(over ? kCursorFinger : cursorShape_)); });
  // The sketcher's window, shown while the sketcher is; closing it closes
  // the sketcher as Reset Activity does.
  auto* sketchForm = new gen::TSketchForm(this);
  sketchForm->SetOnChanged([this] { ws_->Sketcher().Changed(); });
  sketchForm->SetOnClosed([this] {
    if (ws_->Sketcher().Shown()) ws_->ResetActivity(true);
  });
  ws_->Sketcher().SetOnChanged([this, sketchForm] { sketchForm->SetSketch(ws_->Sketcher().Sketch()); });
}

}  // namespace qm::app
