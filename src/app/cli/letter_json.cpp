/*
 * Writes one glyph letter through the JSON writer in the shape listed in the header. Every
 * BeginObject or BeginArray is closed by a matching End, and the chained calls write each key
 * followed by its value. Contours, their elements and the kern outline are written in stored
 * order.
 */
#include "app/cli/letter_json.h"

namespace qm::cli {

namespace {
// A point is a two-element array [x, y] written with kLetterDigits significant digits.
void Point(app::TJsonWriter& j, const TPointD& p) {
  j.BeginArray().Number(p.x, kLetterDigits).Number(p.y, kLetterDigits).End();
}
}  // namespace

void WriteLetterJson(app::TJsonWriter& j, const fonts::TLetter* letter,
                     const std::optional<TLetterDiagnostics>& diagnostics) {
  // A missing letter is written as JSON null where the object would stand.
  if (!letter) {
    j.Null();
    return;
  }
  const fonts::TLetter& l = *letter;
  j.BeginObject().Key("code").Integer(l.Code).Key("width").Number(l.Width, kLetterDigits);
  j.Key("weight").Integer(l.Weight).Key("italic").Integer(l.Italic).Key("reserved").Integer(l.Reserved);
  j.Key("advance");
  if (diagnostics) j.Number(diagnostics->advance, kLetterDigits);
  else j.Null();
  j.Key("blackBox");
  if (diagnostics)
    j.BeginArray().Number(diagnostics->blackBoxMin, kLetterDigits).Number(diagnostics->blackBoxMax, kLetterDigits).End();
  else
    j.Null();
  j.Key("contours").BeginArray();
  for (const auto& c : l.Contours) {
    j.BeginObject().Key("closed").Bool(c->Closed).Key("elements").BeginArray();
    for (const auto& e : c->Elements) {
      TPointD a, b, d;
      double w;
      // GetGeometry fills a, b, d and w for every element; a line uses only a and b.
      e->GetGeometry(a, b, d, w);
      j.BeginObject().Key("kind").String(e->IsCurve() ? "curve" : "line").Key("points").BeginArray();
      Point(j, a);
      Point(j, b);
      // A curve adds its third point d and closes the points array before "weight"; a line just
      // closes the array.
      if (e->IsCurve()) {
        Point(j, d);
        j.End().Key("weight").Number(w, kLetterDigits);
      } else {
        j.End();
      }
      j.End();
    }
    // The first End closes the elements array and the second closes the contour object.
    j.End().End();
  }
  j.End().Key("kernOutline").BeginArray();
  for (const auto& k : l.KernOutline) {
    j.BeginArray();
    Point(j, k.GetStartPoint());
    Point(j, k.GetEndPoint());
    j.End();
  }
  // The first End closes the kernOutline array and the second closes the letter object.
  j.End().End();
}

}  // namespace qm::cli
