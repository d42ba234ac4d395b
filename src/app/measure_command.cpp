/*
 * Drives the measuring box. TMeasureTool holds the cube and draws it through a view overlay that
 * the constructor installs and the destructor removes. It turns the controller's Press, Move and
 * Release into handle drags, hover changes and clicks on the cube. Every box change refreshes the
 * view and calls the form's change callback. WriteMeasureJson reports the cube's state, two
 * corners, click count, readout texts and numeric values.
 */
#include "app/measure_command.h"

#include <cctype>
#include <cmath>
#include <string>

#include "app/workspace.h"
#include "view/open_canvas.h"

namespace qm::app {

namespace {

constexpr platform::Rgb kBoxColour{255, 0, 0};
constexpr int kHandleCircleSteps = 16;

void DrawBox(view::TOpenCanvas& v, const gen::TMeasureCube& cube) {
  Pen& pen = v.PenOf(Surface::Screen);
  // The screen pen is saved here and restored at the end, so the overlay leaves the view's pen as
  // it found it.
  const Pen saved = pen;
  pen = Pen{kBoxColour, 1, PenStyle::Solid, PenMode::Copy};
  const auto& c = cube.Corners();
  auto line = [&](const Vec3f& a, const Vec3f& b) {
    const view::TPixelPoint p = v.WorldToPixelSingle(a.x, a.y), q = v.WorldToPixelSingle(b.x, b.y);
    v.DrawPixelLine(Surface::Screen, p.x, p.y, q.x, q.y);
  };
  // Bottom face, top face, the vertical edges, then the diagonal 1–3.
  for (int face = 0; face < 2; ++face) {
    // Corners 0–3 form the bottom face and 4–7 the top face. (i + 1) % 4 closes each loop, e.g. i
    // = 3 joins corner 3 to 0, and on the top face corner 7 to 4.
    for (int i = 0; i < 4; ++i) line(c[static_cast<std::size_t>(face * 4 + i)], c[static_cast<std::size_t>(face * 4 + (i + 1) % 4)]);
  }
  for (std::size_t i = 0; i < 4; ++i) line(c[i], c[i + 4]);
  line(c[0], c[2]);
  const double r = gen::kMeasureHitPixels;
  for (const Vec3f& h : cube.Handles()) {
    const view::TPixelPoint m = v.WorldToPixelSingle(h.x, h.y);
    // Each handle is drawn as a 16-segment polygon of radius kMeasureHitPixels. The sine term is
    // subtracted from m.y because pixel rows count downwards.
    for (int i = 0; i < kHandleCircleSteps; ++i) {
      const double a0 = TwoPi * i / kHandleCircleSteps, a1 = TwoPi * (i + 1) / kHandleCircleSteps;
      v.DrawPixelLine(Surface::Screen, m.x + static_cast<int>(std::lround(r * std::cos(a0))),
                      m.y - static_cast<int>(std::lround(r * std::sin(a0))),
                      m.x + static_cast<int>(std::lround(r * std::cos(a1))),
                      m.y - static_cast<int>(std::lround(r * std::sin(a1))));
    }
  }
  pen = saved;
}

// Lower-cases only the first letter, e.g. "Abc" becomes "abc".
std::string LowerFirst(const char* name) {
  std::string s = name;
  if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

}  // namespace

TMeasureTool::TMeasureTool(TWorkspace& ws) : ws_(ws) {
  ws_.View().SetOverlay(view::Overlay::MeasureCube, [this](view::TOpenCanvas& v) {
    if (cube_.Active) DrawBox(v, cube_);
  });
}

// Clearing the overlay stops the view from calling a lambda that captures this destroyed tool.
TMeasureTool::~TMeasureTool() { ws_.View().SetOverlay(view::Overlay::MeasureCube, {}); }

void TMeasureTool::Changed() {
  if (changed_) changed_();
}

void TMeasureTool::Hover(bool over) {
  // Only a real change reaches the hover callback, so the window switches its cursor once per
  // crossing rather than on every move.
  if (over == overHandle_) return;
  overHandle_ = over;
  if (hover_) hover_(over);
}

void TMeasureTool::SetActive(bool on) {
  if (on == cube_.Active) return;
  // Switching either way drops any drag and hover state and clears the handle the view marks.
  dragged_ = 0;
  Hover(false);
  ws_.View().SetCubeHandle(0);
  if (on) {
    // Measuring and sketching share the mouse: the sketcher closes first.
    ws_.ShowSketcher(false);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ws_.View().WorldWindow(x1, y1, x2, y2);
    cube_.SetMiddleHalf(x1, y1, x2, y2);
  }
  // Active is set only after the box is placed, so the refresh below draws the new box.
  cube_.Active = on;
  ws_.View().Refresh();
  ws_.Host().CommandsChanged();
  Changed();
}

void TMeasureTool::SetBox(double x1, double y1, double x2, double y2) {
  cube_.SetBox(x1, y1, 0, x2, y2, 0);
  ws_.View().Refresh();
  Changed();
}

bool TMeasureTool::SetByHandle(int handle, double x, double y) {
  if (!cube_.SetByHandle(handle, x, y)) return false;
  ws_.View().Refresh();
  Changed();
  return true;
}

void TMeasureTool::Press(int x, int y) {
  const view::TOpenCanvas& v = ws_.View();
  // The lambda maps world points to pixels so HitHandle can test them against the pressed pixel.
  // Its result becomes the dragged handle, and any nonzero value also stops hover checks in Move.
  dragged_ = cube_.HitHandle([&v](double wx, double wy) { return TPointD{v.WorldToPixelX(wx), v.WorldToPixelY(wy)}; },
                             x, y);
  ws_.View().SetCubeHandle(dragged_);
}

void TMeasureTool::Move(int x, int y, TPointD world) {
  // A handle from 1 to kMeasureHandleCount follows the pointer's world position. Another nonzero
  // press result ignores moves, and only with 0 is hovering checked.
  if (dragged_ > 0 && dragged_ <= gen::kMeasureHandleCount) {
    SetByHandle(dragged_, world.x, world.y);
    return;
  }
  if (dragged_ != 0) return;
  const view::TOpenCanvas& v = ws_.View();
  const int hit = cube_.HitHandle(
      [&v](double wx, double wy) { return TPointD{v.WorldToPixelX(wx), v.WorldToPixelY(wy)}; }, x, y);
  Hover(hit >= 1 && hit <= gen::kMeasureHandleCount);
}

void TMeasureTool::Release(bool snapped, TPointD world) {
  // Only a snapped release changes the box. With a handle held, the handle lands on the world
  // point; otherwise the point counts as a click on the cube.
  if (snapped) {
    if (dragged_ != 0) {
      SetByHandle(dragged_, world.x, world.y);
    } else {
      cube_.Click(world.x, world.y);
      ws_.View().Refresh();
      Changed();
    }
  }
  // The drag always ends on release, snapped or not.
  dragged_ = 0;
  ws_.View().SetCubeHandle(0);
}

void WriteMeasureJson(TJsonWriter& j, const TMeasureTool& tool) {
  const gen::TMeasureCube& cube = tool.Cube();
  const auto& c = cube.Corners();
  j.BeginObject().Key("active").Bool(cube.Active).Key("corners").BeginArray();
  // Only corners 0 and 2, diagonal on the bottom face, are written, each as an [x, y] array.
  for (std::size_t i : {std::size_t{0}, std::size_t{2}}) j.BeginArray().Single(c[i].x).Single(c[i].y).End();
  j.End().Key("clickCount").Integer(cube.ClickCount);
  const gen::TMeasureReadouts r = cube.Readouts();
  j.Key("fields").BeginObject();
  // "fields" keys each readout text by its field name. "values" repeats the same fields with a
  // lower-cased first letter and holds the numbers.
  for (int f = 0; f < gen::kMeasureFieldCount; ++f) {
    j.Key(gen::MeasureFieldName(static_cast<gen::TMeasureField>(f))).String(r.texts[static_cast<std::size_t>(f)]);
  }
  j.End().Key("values").BeginObject();
  for (int f = 0; f < gen::kMeasureFieldCount; ++f) {
    j.Key(LowerFirst(gen::MeasureFieldName(static_cast<gen::TMeasureField>(f))))
        .Number(r.values[static_cast<std::size_t>(f)]);
  }
  j.End().End();
}

}  // namespace qm::app
