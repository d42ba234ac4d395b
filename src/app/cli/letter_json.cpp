#include "app/cli/letter_json.h"

#include <cmath>
#include <cstdio>

namespace qm::cli {

std::string JsonNumber9(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

namespace {
std::string Pt(const TPointD& p) { return "[" + JsonNumber9(p.x) + ", " + JsonNumber9(p.y) + "]"; }
}  // namespace

void WriteLetterJson(std::ostream& out, const fonts::TLetter* letter,
                     const std::optional<TLetterDiagnostics>& diagnostics) {
  if (!letter) {
    out << "null";
    return;
  }
  const fonts::TLetter& l = *letter;
  out << "{\"code\": " << l.Code << ", \"width\": " << JsonNumber9(l.Width) << ", \"weight\": " << int(l.Weight)
      << ", \"italic\": " << int(l.Italic) << ", \"reserved\": " << int(l.Reserved) << ", \"advance\": "
      << (diagnostics ? JsonNumber9(diagnostics->advance) : "null") << ", \"blackBox\": "
      << (diagnostics ? "[" + JsonNumber9(diagnostics->blackBoxMin) + ", " + JsonNumber9(diagnostics->blackBoxMax) + "]"
                      : std::string("null"))
      << ", \"contours\": [";
  bool firstContour = true;
  for (const auto& c : l.Contours) {
    out << (firstContour ? "" : ", ") << "{\"closed\": " << (c->Closed ? "true" : "false") << ", \"elements\": [";
    firstContour = false;
    bool first = true;
    for (const auto& e : c->Elements) {
      TPointD a, b, d;
      double w;
      e->GetGeometry(a, b, d, w);
      out << (first ? "" : ", ");
      first = false;
      if (e->IsCurve())
        out << "{\"kind\": \"curve\", \"points\": [" << Pt(a) << ", " << Pt(b) << ", " << Pt(d)
            << "], \"weight\": " << JsonNumber9(w) << "}";
      else
        out << "{\"kind\": \"line\", \"points\": [" << Pt(a) << ", " << Pt(b) << "]}";
    }
    out << "]}";
  }
  out << "], \"kernOutline\": [";
  bool first = true;
  for (const auto& k : l.KernOutline) {
    out << (first ? "" : ", ") << "[" << Pt(k.GetStartPoint()) << ", " << Pt(k.GetEndPoint()) << "]";
    first = false;
  }
  out << "]}";
}

}  // namespace qm::cli
