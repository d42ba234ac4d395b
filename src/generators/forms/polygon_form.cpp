/*
 * Builds "Polygon Definition" on the shared TGeneratorForm: four tab pages of figure sizes bound
 * to d.fields, then the reference point panel with X, Y and two buttons that close the dialog for
 * picking. The shown tab drives d through SetPage, and d decides whether the nine reference points
 * may be chosen; when it says no, the centre is forced. On closing, the form writes the fields,
 * then the reference point, then runs the check for that result. A non-empty answer keeps the
 * dialog open.
 */
#include "generators/forms/polygon_form.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadioButton>
#include <QTabWidget>
#include <cmath>
#include <numbers>

#include "generators/forms/generator_form_parts.h"
#include "generators/forms/mighty_nine.h"
#include "generators/generator_dialogs.h"

namespace qm::gen {

namespace {

using forms_detail::TGeneratorForm;

// The pictures beside the choices: a hexagon with its radius to a corner
// or to an edge's middle, and a square with rounded (outside) or notched
// (inside) corners.
enum class TPicture { ByCorner, ByEdge, Out, In };

// Draws a 48 × 48 transparent icon with a black outline; the hexagon icons also get a red radius
// from the centre.
QPixmap Picture(TPicture kind) {
  constexpr int kSize = 48;
  QPixmap pm(kSize, kSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.5));
  const QPointF c(kSize / 2.0, kSize / 2.0);
  if (kind == TPicture::ByCorner || kind == TPicture::ByEdge) {
    const double r = 18;
    QPolygonF hex;
    // Seven points, the last equal to the first, close the outline. k = 0 is the rightmost corner
    // at angle 0, and y is negated because screen y grows downwards.
    for (int k = 0; k <= 6; ++k) {
      const double a = k * std::numbers::pi / 3;
      hex << QPointF(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
    }
    p.drawPolyline(hex);
    p.setPen(QPen(Qt::red, 1.5));
    // ByEdge ends at the middle of the edge between the corners at 0° and 60°.
    const QPointF to = kind == TPicture::ByCorner ? hex[0] : (hex[0] + hex[1]) / 2;
    p.drawLine(c, to);
    p.drawEllipse(c, 1.5, 1.5);
    return pm;
  }
  const QRectF box(8, 8, 32, 32);
  const double r = 8;
  QPainterPath path;
  if (kind == TPicture::Out) {
    // Out rounds the corners outward; the other branch cuts concave notches instead.
    path.addRoundedRect(box, r, r);
  } else {
    // Each arc is a quarter circle of radius r centred on a corner of box, so the corner is cut
    // inward; for example, the top right arc runs from (right − r, top) to (right, top + r).
    path.moveTo(box.left() + r, box.top());
    path.lineTo(box.right() - r, box.top());
    path.arcTo(QRectF(box.right() - r, box.top() - r, 2 * r, 2 * r), 180, 90);
    path.lineTo(box.right(), box.bottom() - r);
    path.arcTo(QRectF(box.right() - r, box.bottom() - r, 2 * r, 2 * r), 90, 90);
    path.lineTo(box.left() + r, box.bottom());
    path.arcTo(QRectF(box.left() - r, box.bottom() - r, 2 * r, 2 * r), 0, 90);
    path.lineTo(box.left(), box.top() + r);
    path.arcTo(QRectF(box.left() - r, box.top() - r, 2 * r, 2 * r), 270, 90);
  }
  p.drawPath(path);
  return pm;
}

// Two choices, each with its picture; `second` checks the second.
void Choices(QDialog& owner, QFormLayout* form, const QString& first, const char* firstName, TPicture firstPicture,
             const QString& other, const char* otherName, TPicture otherPicture, bool second, bool*& out) {
  auto* row = new QHBoxLayout;
  auto add = [&](const QString& caption, const char* name, TPicture picture, bool checked) {
    auto* b = new QRadioButton(caption, &owner);
    b->setObjectName(name);
    b->setChecked(checked);
    auto* pic = new QLabel(&owner);
    pic->setPixmap(Picture(picture));
    row->addWidget(b);
    row->addWidget(pic);
    return b;
  };
  // Exactly one of the pair starts checked, chosen by `second`.
  add(first, firstName, firstPicture, !second);
  QRadioButton* b = add(other, otherName, otherPicture, second);
  form->addRow(row);
  // Only the second button is connected: choosing the first toggles the second off, so *out
  // follows it both ways. The lambda copies the pointer, so the bool it points to must outlive the
  // dialog.
  QObject::connect(b, &QRadioButton::toggled, &owner, [out](bool on) { *out = on; });
}

QFormLayout* Page(QTabWidget* tabs, const QString& title, const char* name) {
  auto* page = new QWidget(tabs);
  page->setObjectName(name);
  auto* form = new QFormLayout(page);
  tabs->addTab(page, title);
  return form;
}

// Only codes 1..9, since this panel is built with no anchor or manual button.
void EnableAnchors(TMightyNine* nine, bool on) {
  for (int k = 1; k <= 9; ++k)
    if (QAbstractButton* b = nine->Button(k)) b->setEnabled(on);
}

}  // namespace

int RunPolygonForm(QWidget* parent, TPolygonDialog& d, const THelpRequest& help, const TShowRefusal& refuse) {
  TGeneratorForm f(parent, QObject::tr("Polygon Definition"), "PolygonForm", "qmh_PolygonForm", help, refuse);
  TPolygonSettings& s = d.fields;
  auto* tabs = new QTabWidget(&f.dialog);
  tabs->setObjectName("PageControl");
  QFormLayout* rect = Page(tabs, QObject::tr("Rectangle"), "RectanglePage");
  f.Field(rect, QObject::tr("&Width:"), "RectWidthCalc", 4, 0.0001, 9999, s.rectWidth);
  f.Field(rect, QObject::tr("&Height:"), "RectHeightCalc", 4, 0.0001, 9999, s.rectHeight);
  f.Field(rect, QObject::tr("&Angle:"), "RectAngCalc", 4, -360, 360, s.rectAngle);
  QFormLayout* ngon = Page(tabs, QObject::tr("Regular N-Gon"), "RegularPage");
  // Vertex count 3..9999, rounded to an int when committed.
  f.Whole(ngon, QObject::tr("# &Vertices:"), "NGonVertices", 3, 9999, s.vertices);
  f.Field(ngon, QObject::tr("&Radius:"), "NGonRadCalc", 4, 0.0001, 9999, s.ngonRadius);
  f.Field(ngon, QObject::tr("&Angle:"), "NGonAngCalc", 4, -360, 360, s.ngonAngle);
  bool* toEdge = &s.radiusToEdge;
  Choices(f.dialog, ngon, QObject::tr("Radius to &Corner"), "Rad2Corner", TPicture::ByCorner,
          QObject::tr("Radius to &Edge"), "Rad2Edge", TPicture::ByEdge, s.radiusToEdge, toEdge);
  QFormLayout* ob = Page(tabs, QObject::tr("Obround Rectangle"), "ObroundPage");
  f.Field(ob, QObject::tr("&Width:"), "ObWidthCalc", 5, 0.0001, 9999, s.obWidth);
  f.Field(ob, QObject::tr("&Height:"), "ObHeightCalc", 5, 0.0001, 9999, s.obHeight);
  f.Field(ob, QObject::tr("&Radius:"), "ObRadCalc", 5, 0, 9999, s.obRadius)->setToolTip(QObject::tr("Corner radius"));
  f.Field(ob, QObject::tr("&Angle:"), "ObAngCalc", 5, -360, 360, s.obAngle);
  bool* inside = &s.insideCorners;
  Choices(f.dialog, ob, QObject::tr("&Outside Corners"), "RadOutside", TPicture::Out, QObject::tr("&Inside Corners"),
          "RadInside", TPicture::In, s.insideCorners, inside);
  QFormLayout* el = Page(tabs, QObject::tr("Ellipse"), "EllipsePage");
  f.Field(el, QObject::tr("&Width:"), "EllipseWidthCalc", 5, 0.0001, 9999, s.ellipseWidth);
  f.Field(el, QObject::tr("&Height:"), "EllipseHeightCalc", 5, 0.0001, 9999, s.ellipseHeight);
  f.Field(el, QObject::tr("&Angle:"), "EllipseAngCalc", 5, -360, 360, s.ellipseAngle);
  f.column->addWidget(tabs);

  // The reference point: the nine points of the figure's box and its place.
  auto* row = new QHBoxLayout;
  // No anchor and no manual button. s.anchor is checked at the start, or 1 if the panel has no
  // such code.
  auto* nine = new TMightyNine(QObject::tr("Reference point"), s.anchor, {0, false, nullptr}, &f.dialog);
  nine->setObjectName("MightyNine");
  row->addWidget(nine);
  auto* place = new QFormLayout;
  f.Field(place, QObject::tr("&X:"), "AXCalc", 4, -9999, 9999, s.x)->setToolTip(QObject::tr("X to Bring Referecne Point To"));
  f.Field(place, QObject::tr("&Y:"), "AYCalc", 4, -9999, 9999, s.y)->setToolTip(QObject::tr("Y to Bring Referecne Point To"));
  // Both buttons close the dialog with a picking result for the caller, after the fields are
  // written.
  place->addRow(f.Closer(&f.dialog, QObject::tr("&Point At"), "BitBtn4", DialogResult(TToolState::PickPolygon)));
  place->addRow(f.Closer(&f.dialog, QObject::tr("&2 Clicks"), "Corners", DialogResult(TToolState::PickPolygonCorner1)));
  row->addLayout(place);
  f.column->addLayout(row);

  // The regular polygon is placed by its centre.
  const auto showPage = [&d, nine](int index) {
    d.SetPage(static_cast<TFigurePage>(index));
    // When d refuses anchors, 9 (the centre) is checked before the buttons are disabled, so
    // Selected() reports the centre.
    if (!d.AnchorsEnabled()) nine->Select(9);
    EnableAnchors(nine, d.AnchorsEnabled());
  };
  // Connected before the index is set, so a move to s.page runs showPage.
  QObject::connect(tabs, &QTabWidget::currentChanged, &f.dialog, showPage);
  tabs->setCurrentIndex(static_cast<int>(s.page));
  // setCurrentIndex emits nothing when s.page is the first tab, which is already current, so
  // showPage is also run directly. For any other page it runs twice with the same outcome.
  showPage(static_cast<int>(s.page));
  // Registered after every field, so it runs after their commits and before the check.
  f.OnCommit([&s, nine] { s.anchor = nine->Selected(); });
  // OK and "&Point At" check first; "&2 Clicks" is checked at the second click.
  f.CheckWith([&d](int result) -> std::string {
    // Check gets true for OK and false for "&Point At"; an empty string lets the dialog close.
    if (result == kDialogOk) return d.Check(true);
    if (result == DialogResult(TToolState::PickPolygon)) return d.Check(false);
    return {};
  });
  f.Buttons();
  // Cancel or the close box gives kDialogCancel; the other closing buttons return their own
  // results.
  return f.Run();
}

}  // namespace qm::gen
