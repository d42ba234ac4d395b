// Writing SVG: one layer group per group, one path or circle per chain.
#include "exchange/formats/svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "common/common_objects.h"
#include "exchange/formats/galaxy_paths.h"
#include "platform/codepage.h"
#include "platform/palette.h"
#include "platform/xml_text.h"

namespace qm::exchange::formats {

namespace {

constexpr double kPi = std::numbers::pi;

// Without a format, std::to_chars writes the shortest text that reads back as the same double, so
// 0.1 stays "0.1"; 32 bytes hold any such form.
void AppendNumber(std::string& out, double v) {
  if (v == 0) v = 0;  // no "-0"
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// box is {min x, min y, max x, max y}; each call widens it to take in (x, y).
void Grow(double (&box)[4], double x, double y) {
  box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
}

// Bounds an arc by its two ends plus each point where the circle meets an axis direction (a
// multiple of π/2) strictly inside the sweep. rel is the fraction of the sweep reached at that
// angle, and dividing by a signed sweep serves clockwise arcs too: with start 0.1 and sweep π/2,
// the angle π/2 gives rel ≈ 0.94, so the top point (cx, cy + r) is added.
void GrowArc(double (&box)[4], const TOutPiece& p) {
  Grow(box, p.x1, p.y1);
  Grow(box, p.x2, p.y2);
  const TBulgeArc a = BulgeArcGeometry(p.x1, p.y1, p.x2, p.y2, p.bulge);
  // The circle's extreme points that lie within the sweep.
  for (int k = -4; k <= 4; ++k) {
    const double ang = k * kPi / 2;
    double rel = (ang - a.start) / a.sweep;
    if (rel > 0 && rel < 1) Grow(box, a.cx + a.r * std::cos(ang), a.cy + a.r * std::sin(ang));
    // Also one turn away.
    for (double turn : {-2 * kPi, 2 * kPi}) {
      rel = (ang + turn - a.start) / a.sweep;
      if (rel > 0 && rel < 1) Grow(box, a.cx + a.r * std::cos(ang), a.cy + a.r * std::sin(ang));
    }
  }
}

}  // namespace

// Bounds every piece first, because the root's size and viewBox come before any shape in the text.
// Returns Ok with the whole text moved into out, or a failure status with report.message set and
// out left as it was.
TConvertStatus WriteSvg(const TCommonGalaxy& galaxy, const TWriteOptions& options, std::string& out,
                        TConvertReport& report) {
  report.format = "svg";
  report.units = "mm";
  report.scale = 1;
  const std::vector<TOutGroup> groups = CollectOutput(galaxy, options.unitFactor, 0.01, report);
  // Starts inverted so the first Grow replaces all four values.
  double box[4] = {1e300, 1e300, -1e300, -1e300};
  long long shapes = 0;
  for (const TOutGroup& g : groups)
    for (const TOutRun& run : g.runs)
      for (const TOutPiece& p : run.pieces) {
        ++shapes;
        if (p.kind == TOutPiece::Kind::Circle) {
          Grow(box, p.cx - p.r, p.cy - p.r);
          Grow(box, p.cx + p.r, p.cy + p.r);
        } else if (p.kind == TOutPiece::Kind::Arc) {
          GrowArc(box, p);
        } else {
          Grow(box, p.x1, p.y1);
          Grow(box, p.x2, p.y2);
        }
      }
  if (shapes == 0) {
    report.status = TConvertStatus::NothingConvertible;
    report.message = "nothing to write";
    return report.status;
  }
  // An infinite bound would put "inf" into the size and viewBox, so the write stops before any
  // text is made.
  for (double v : box)
    if (!std::isfinite(v)) {
      report.status = TConvertStatus::CannotWrite;
      report.message = "a coordinate is not a finite number";
      return report.status;
    }
  // Clamped to 1e-3 so a drawing that is flat in one direction still gets a positive size: a lone
  // line from (0, 5) to (10, 5) gives w = 10 and h = 0.001.
  const double w = std::max(box[2] - box[0], 1e-3), h = std::max(box[3] - box[1], 1e-3);
  // An empty options.palette means the default palette. Otherwise each 0xRRGGBB entry is split
  // into bytes, each cast keeping the low 8 bits of its shift.
  const platform::ColorTable table =
      options.palette.empty() ? platform::ColorTable::FromDefaultPalette() : platform::ColorTable([&] {
        std::vector<platform::Rgb> e;
        for (std::uint32_t c : options.palette)
          e.push_back({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
        return e;
      }());

  std::string s;
  // A rough guess of about 40 bytes per shape plus the header, to spare regrowing the string.
  s.reserve(static_cast<std::size_t>(shapes) * 40 + 512);
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
       "version=\"1.1\" width=\"";
  // width and height in millimetres equal the viewBox size, so one user unit is one millimetre and
  // the stroke width of 0.025 below is in millimetres.
  AppendNumber(s, w);
  s += "mm\" height=\"";
  AppendNumber(s, h);
  s += "mm\" viewBox=\"";
  // Every y is written negated to turn the drawing's upward y into SVG's downward y. The viewBox
  // top is therefore −max y: a box from y 2 to 7 gives min-y −7 and height 5.
  AppendNumber(s, box[0]);
  s += ' ';
  AppendNumber(s, -box[3]);
  s += ' ';
  AppendNumber(s, w);
  s += ' ';
  AppendNumber(s, h);
  s += "\">\n";
  long long nPath = 0, nCircle = 0, nG = 0;
  int layerNo = 0;
  for (const TOutGroup& g : groups) {
    // Counted before the empty check, so ids follow each group's position and skip the numbers of
    // empty groups.
    ++layerNo;
    if (g.runs.empty()) continue;
    // With an empty colour table, every layer is black.
    const platform::Rgb rgb = table.Count() > 0 ? table.At(g.colour) : platform::Rgb{};
    // Eight bytes hold "#rrggbb" and its terminator.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", rgb.r, rgb.g, rgb.b);
    s += "<g inkscape:groupmode=\"layer\" inkscape:label=\"";
    // Group names are Windows-1252; they are turned into UTF-8 and escaped for an attribute value.
    platform::AppendXmlText(s, platform::Cp1252ToUtf8(g.name), platform::TXmlPlace::Attribute);
    s += "\" id=\"layer" + std::to_string(layerNo) + "\" stroke=\"" + colour +
         "\" fill=\"none\" stroke-width=\"0.025\">\n";
    ++nG;
    for (const TOutRun& run : g.runs) {
      if (run.pieces.size() == 1 && run.pieces[0].kind == TOutPiece::Kind::Circle) {
        const TOutPiece& c = run.pieces[0];
        s += "<circle cx=\"";
        AppendNumber(s, c.cx);
        s += "\" cy=\"";
        AppendNumber(s, -c.cy);
        s += "\" r=\"";
        AppendNumber(s, c.r);
        s += "\"/>\n";
        ++nCircle;
        continue;
      }
      // The path starts at the first piece's start, and each piece then adds only its end point,
      // so the pieces must follow on end to start.
      s += "<path d=\"M";
      AppendNumber(s, run.pieces[0].x1);
      s += ' ';
      AppendNumber(s, -run.pieces[0].y1);
      for (std::size_t k = 0; k < run.pieces.size(); ++k) {
        const TOutPiece& p = run.pieces[k];
        // A final arc of a closed run is still written in full before Z.
        if (run.closed && k + 1 == run.pieces.size() && p.kind == TOutPiece::Kind::Line) break;  // Z draws it
        if (p.kind == TOutPiece::Kind::Arc) {
          const TBulgeArc a = BulgeArcGeometry(p.x1, p.y1, p.x2, p.y2, p.bulge);
          s += 'A';
          // Both radii are equal and the rotation is 0. The large-arc flag is set only when the
          // arc turns more than half a circle, so a sweep of exactly π gets 0.
          AppendNumber(s, a.r);
          s += ' ';
          AppendNumber(s, a.r);
          // y is flipped: counter-clockwise here is the negative sense there.
          s += std::fabs(a.sweep) > kPi ? " 0 1 " : " 0 0 ";
          s += p.bulge > 0 ? "0 " : "1 ";
        } else {
          s += 'L';
        }
        AppendNumber(s, p.x2);
        s += ' ';
        AppendNumber(s, -p.y2);
      }
      if (run.closed) s += 'Z';
      s += "\"/>\n";
      ++nPath;
    }
    s += "</g>\n";
  }
  s += "</svg>\n";
  // The g and path counts are always added, even as zero; circle only when some were written.
  report.written["g"] += nG;
  report.written["path"] += nPath;
  if (nCircle) report.written["circle"] += nCircle;
  out = std::move(s);
  return TConvertStatus::Ok;
}

}  // namespace qm::exchange::formats
