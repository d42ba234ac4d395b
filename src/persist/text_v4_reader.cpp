// The version-4 text file's reader (".txt"): its paragraphs, its layers
// with their groups of entities, and its frames.
#include <algorithm>
#include <cmath>

#include "common/conics.h"
#include "persist/drawing_file.h"
#include "persist/drawing_records.h"
#include "platform/codepage.h"

namespace qm {

using namespace drawing_records;

namespace {

// Each list of a version-4 text file: four Int16, the second the count,
// checked against the bytes left.
std::int16_t V4ListCount(TDrawingReader& r, std::size_t minRecordBytes) {
  // The first, third and fourth Int16 are read and not used.
  r.Int16();
  const std::int16_t count = r.Int16();
  r.Int16();
  r.Int16();
  if (!r.ok()) return 0;
  // The count is bounded by the bytes left divided by the smallest record, so 100 bytes left with
  // 18-byte records allow at most 5. A negative count also fails, and the 0 returned keeps the
  // caller's loop from running.
  if (count < 0 || static_cast<std::size_t>(count) > r.Remaining() / minRecordBytes) {
    r.Fail(StreamError::BadCount);
    return 0;
  }
  return count;
}

// A visible layer after the others, which becomes the active one.
void NewLayer(TLoadedDrawing& out, std::int16_t color, std::string name) {
  // Each layer's index is its position. The most recently added layer becomes active, so after a
  // full parse the Frames layer is the active one.
  auto layer = std::make_unique<TCadGroup>(nullptr, color, name);
  layer->SetLayer(static_cast<std::int16_t>(out.layers.size()));
  layer->SetFlag(ofVisible, true);
  out.layers.push_back(std::move(layer));
  out.activeLayer = static_cast<std::int16_t>(out.layers.size() - 1);
}

// The paragraphs with their lines and characters, into `out.textV4`.
void ReadParagraphs(TDrawingReader& r, TLoadedDrawing& out) {
  // The smallest character, line and paragraph records, following the reads below, used to bound
  // each list count.
  constexpr std::size_t kCharBytes = 2 + 2 + 2 + 4 + 32 + 24 + 21 + 4 + 4 + 1 + 4 + 4 + 1 + 4 + 4 + 16 + 2;
  constexpr std::size_t kLineBytes = 2 + 16 + 4 + 4 + 8;
  constexpr std::size_t kParagraphBytes = 2 + 8 + 4 + 4 + 8;
  // A leading Int16 before the list header is read and not used.
  r.Int16();
  const std::int16_t paragraphs = V4ListCount(r, kParagraphBytes);
  for (std::int16_t i = 0; i < paragraphs && r.ok(); ++i) {
    TTextV4Paragraph para;
    r.Int16();
    const std::int16_t lines = V4ListCount(r, kLineBytes);
    for (std::int16_t l = 0; l < lines && r.ok(); ++l) {
      TTextV4Line line;
      r.Int16();
      line.origin.x = r.Double();
      line.origin.y = r.Double();
      line.third = static_cast<double>(r.Single()) * 100;
      line.wordSpace = r.Single();
      const std::int16_t chars = V4ListCount(r, kCharBytes);
      for (std::int16_t c = 0; c < chars && r.ok(); ++c) {
        TTextV4Char ch;
        r.Int16();
        r.Int16();
        ch.code = r.UInt16();
        r.Int32();
        for (TPointD& p : ch.corners) {
          p.x = r.Single();
          p.y = r.Single();
        }
        r.Skip(24);
        ch.fontName = platform::Cp1252ToUtf8(r.FixedName(21));
        ch.height = r.Single();
        ch.aspect = r.Single();
        ch.kernMode = r.UInt8();
        ch.slant = r.Single();
        ch.rotation = r.Single();
        r.UInt8();
        r.Int32();
        ch.charSpace = r.Single();
        r.Skip(16);
        // A negative insertion position is clamped to 0.
        ch.insertAt = std::max<std::int16_t>(0, r.Int16());
        // A short read stops this loop; the outer loops also test r.ok() and stop too.
        if (!r.ok()) break;
        bool finite = std::isfinite(ch.height) && std::isfinite(ch.aspect) && std::isfinite(ch.slant) &&
                      std::isfinite(ch.rotation) && std::isfinite(ch.charSpace);
        for (const TPointD& p : ch.corners) finite = finite && Finite(p);
        // A dropped character has been fully read, so the reader stays aligned.
        if (!finite) {
          ++out.droppedCharacters;
          continue;
        }
        line.chars.push_back(std::move(ch));
      }
      // A line with a non-finite origin or word space is dropped with all its characters, and
      // those characters are not added to droppedCharacters. The third value is not checked.
      if (r.ok() && Finite(line.origin) && std::isfinite(line.wordSpace)) para.lines.push_back(std::move(line));
    }
    para.lineSpace = r.Single();
    para.direction = r.Single();
    r.Skip(8);
    // A paragraph with a non-finite line space or direction is likewise dropped with its lines,
    // and nothing is counted.
    if (r.ok() && std::isfinite(para.lineSpace) && std::isfinite(para.direction)) out.textV4.push_back(std::move(para));
  }
}

// One entity record after its type: a line, an arc or circle, or a conic
// as lines and arcs into `made`; `usable` false when its numbers are not
// finite. A record of another type cannot be passed over: the reader fails.
void ReadGroupEntity(TDrawingReader& r, std::int16_t type, std::vector<std::unique_ptr<TCadObj>>& made,
                     bool& usable) {
  if (type == 2011) {
    // Braced initialisers are evaluated left to right, so x is read before y.
    TPointD p1{r.Single(), r.Single()};
    TPointD p2{r.Single(), r.Single()};
    usable = Finite(p1) && Finite(p2);
    if (r.ok() && usable) made.push_back(std::make_unique<TCadLine>(0, nullptr, ofVisible, p1, p2));
  } else if (type == 2002) {
    // Center, radius, one unused byte, then the start and end angles in radians. A zero radius
    // makes the record unusable.
    TPointD c{r.Single(), r.Single()};
    const double radius = r.Single();
    r.UInt8();
    const double start = r.Single(), end = r.Single();
    usable = Finite(c) && std::isfinite(radius) && std::isfinite(start) && std::isfinite(end) && radius != 0;
    if (r.ok() && usable) {
      TArcRec rec;
      rec.Center = c;
      rec.Radius = radius;
      rec.AngleUnit = ArcAngleUnit::Radians;
      rec.StartAngle = start;
      rec.EndAngle = end;
      // Equal angles, or a sweep within kFullTurnTol of a full turn, give a circle of |radius|
      // instead of an arc.
      if (IsEqual(start, end) || Sweep(rec) >= TwoPi - kFullTurnTol) {
        made.push_back(std::make_unique<TCadCirc>(0, nullptr, ofVisible, c, std::fabs(radius)));
      } else {
        // The endpoints lie on the circle of radius |radius|. For example, center (0,0), radius 2,
        // angles 0 and π/2 give p1 (2,0) and p2 (0,2).
        const double r0 = std::fabs(radius);
        TPointD p1{c.x + r0 * std::cos(start), c.y + r0 * std::sin(start)};
        TPointD p2{c.x + r0 * std::cos(end), c.y + r0 * std::sin(end)};
        made.push_back(std::make_unique<TCadArc>(0, nullptr, ofVisible, p1, p2, BulgeFromArc(rec)));
      }
    }
  } else if (type == 2012) {
    // A conic: start, control, end and weight.
    const double sx = r.Single(), sy = r.Single(), cx = r.Single(), cy = r.Single();
    const double ex = r.Single(), ey = r.Single(), wt = r.Single();
    usable = std::isfinite(sx) && std::isfinite(sy) && std::isfinite(cx) && std::isfinite(cy) &&
             std::isfinite(ex) && std::isfinite(ey) && std::isfinite(wt);
    if (r.ok() && usable) {
      // One conic can yield several lines and arcs. Spans with non-finite numbers are skipped
      // without being counted.
      for (const TFittedSpan& sp :
           ConicToArcs(Vec3d{sx, sy, 0}, Vec3d{cx, cy, 0}, Vec3d{ex, ey, 0}, wt, TConicPrecision::Coarse)) {
        if (!Finite(sp.p1) || !Finite(sp.p2) || !std::isfinite(sp.bulge)) continue;
        if (sp.line)
          made.push_back(std::make_unique<TCadLine>(0, nullptr, ofVisible, sp.p1, sp.p2));
        else
          made.push_back(std::make_unique<TCadArc>(0, nullptr, ofVisible, sp.p1, sp.p2, sp.bulge));
      }
    }
  } else {
    // Without a size the record cannot be passed over.
    r.Fail(StreamError::BadTag);
  }
}

// The layers with their groups of entities.
void ReadLayers(TDrawingReader& r, TLoadedDrawing& out) {
  constexpr std::size_t kLayerBytes = 2 + 41 + 2 + 6 + 8;
  r.Int16();
  const std::int16_t layers = V4ListCount(r, kLayerBytes);
  for (std::int16_t i = 0; i < layers && r.ok(); ++i) {
    r.Int16();
    // A fixed 41-byte name field.
    std::string name = platform::Cp1252ToUtf8(r.FixedName(41));
    const std::int16_t color = r.Int16();
    r.Skip(6);
    if (!r.ok()) break;
    // A negative colour becomes 0. The layer is created before its groups are read, so it exists
    // even when it holds no groups.
    NewLayer(out, std::max<std::int16_t>(0, color), name);
    TCadGroup& layer = *out.layers.back();
    // A group's minimum is an Int16, a byte and an 8-byte list header. An entity's minimum is its
    // type plus a line's four Singles.
    const std::int16_t groups = V4ListCount(r, 2 + 1 + 8);
    for (std::int16_t g = 0; g < groups && r.ok(); ++g) {
      r.Int16();
      r.UInt8();
      const std::int16_t entities = V4ListCount(r, 2 + 16);
      for (std::int16_t e = 0; e < entities && r.ok(); ++e) {
        const std::int16_t type = r.Int16();
        std::vector<std::unique_ptr<TCadObj>> made;
        bool usable = true;
        ReadGroupEntity(r, type, made, usable);
        if (!r.ok()) break;
        if (!usable) {
          ++out.droppedEntities;
          continue;
        }
        for (auto& m : made) {
          // Entities are built on layer 0 and moved to this layer's index before insertion.
          m->SetLayer(layer.Layer());
          layer.InsertMember(std::move(m));
        }
      }
    }
  }
}

// The frames: rectangles of four sides, on a layer of their own.
void ReadFrames(TDrawingReader& r, TLoadedDrawing& out) {
  NewLayer(out, 2, "Frames");
  TCadGroup& frames = *out.layers.back();
  r.Int16();
  r.Int16();
  const std::int16_t rects = r.Int16();
  r.Int16();
  r.Int16();
  // Each rectangle takes 18 bytes: an Int16 plus four Singles.
  if (r.ok() && (rects < 0 || static_cast<std::size_t>(rects) > r.Remaining() / 18)) r.Fail(StreamError::BadCount);
  for (std::int16_t i = 0; i < rects && r.ok(); ++i) {
    r.Int16();
    const double x1 = r.Single(), y1 = r.Single(), x2 = r.Single(), y2 = r.Single();
    if (!r.ok()) break;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
      ++out.droppedEntities;
      continue;
    }
    // Side k joins corner k to corner k+1 mod 4, closing the rectangle
    // (x1,y1)→(x2,y1)→(x2,y2)→(x1,y2)→(x1,y1). A degenerate rectangle still gives four lines.
    const TPointD c[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    for (int k = 0; k < 4; ++k) {
      auto side = std::make_unique<TCadLine>(frames.Layer(), nullptr, ofVisible, c[k], c[(k + 1) % 4]);
      frames.InsertMember(std::move(side));
    }
  }
}

// The sections come in a fixed order: paragraphs, two Int32 and 8 bytes, layers, 16 bytes, frames,
// and then the data must end.
TLoadReport ParseTextV4Into(std::string_view bytes, TLoadedDrawing& out) {
  out = TLoadedDrawing{};
  TDrawingReader r(bytes);
  float version = 0;
  if (TLoadReport rep = ReadVersion(r, version); rep.result != kLoadOk) return rep;
  // Written as a negation so that a NaN version is rejected as well.
  if (!(version < kVersion5)) return Fail(r, kLoadBadStructure, "not a version-4 text file");
  out.version = version;
  r.version = version;

  // The Text layer takes index 0, so the file's own layers start at index 1.
  NewLayer(out, 0, "Text");

  ReadParagraphs(r, out);
  r.Int32();
  r.Int32();
  r.Skip(8);
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the text of the file is damaged");

  ReadLayers(r, out);
  r.Skip(16);
  if (!r.ok()) return Fail(r, kLoadBadStructure, "a layer of the file is damaged");

  ReadFrames(r, out);
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the frames of the file are damaged");
  // Bytes after the frames make the file damaged, not just ignored.
  if (!r.AtEnd()) {
    r.Fail(StreamError::BadValue);
    return Fail(r, kLoadBadStructure, "unexpected data after the end of the text file");
  }
  return {};
}

}  // namespace

// ParseTextV4Into resets `out` before it reads anything.
TLoadReport ParseTextV4(std::string_view bytes, TLoadedDrawing& out) {
  return ParseWhole(bytes, out, ParseTextV4Into);
}

}  // namespace qm
