/*
 * Types foreign TEXT and MTEXT records into one new paragraph of a TTextLayout. For each text
 * TImporter first writes height, aspect, slant and angles into the layout's Params through
 * SetFrame, then types the codes as a baseline with Type. Measure types into a scratch layout to
 * get the span of the letters' bottom edges, which drives fitting, wrapping and alignment. Each
 * baseline is then moved so its start, middle or end and its chosen height lie on the alignment
 * point. ImportDxfText removes the paragraph and restores Params when nothing was typed.
 */
#include "text/dxf_text.h"

#include <algorithm>
#include <cmath>

#include "fonts/ttf_font.h"
#include "text/layout_detail.h"
#include "text/text_layout.h"

namespace qm::text {

namespace {

using exchange::formats::TForeignText;
using detail::kDeg;

// Heights and aspects outside these limits skip the text; the slant, in degrees, is clamped
// instead.
constexpr double kMinHeight = 0.0001, kMaxHeight = 1'000'000;
constexpr double kMinAspect = 0.001, kMaxAspect = 1000;
constexpr double kMaxSlant = 89;

// Reduces to (-180, 180]: 270 gives -90, -180 gives 180, 540 gives 180.
double Reduce(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r <= -180) r += 360;
  if (r > 180) r -= 360;
  return r;
}

// The characters of a UTF-8 line; a broken sequence gives U+FFFD.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the count of continuation bytes: 0 for ASCII, 1 to 3 for two- to
    // four-byte forms, -1 for a stray continuation or invalid lead.
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // The lead byte's payload bits; further bits are shifted in six at a time, so 0xC3 0xA9 gives
    // 0xE9.
    char32_t c = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
    ++i;
    for (int k = 0; k < n; ++k, ++i) {
      // A missing continuation byte is not consumed: the loop's increment is skipped and it is
      // read again as a lead.
      if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
        n = -1;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    out.push_back(n < 0 ? U'\uFFFD' : c);
  }
  return out;
}

// The codes of a line in the font's character set; characters it cannot
// hold are counted.
std::vector<std::uint16_t> Codes(const std::string& line, std::uint8_t charSet, long long& leftOut) {
  std::vector<std::uint16_t> codes;
  for (char32_t ch : Decode(line)) {
    // Control characters are dropped without being counted.
    if (ch < 32 || ch == 127) continue;
    const std::uint16_t code = fonts::UnicodeToCode(ch, charSet);
    // Code 0 means the character set has no place for the character; it is counted as left out.
    if (code == 0) {
      ++leftOut;
      continue;
    }
    codes.push_back(code);
  }
  return codes;
}

// The span of a line's letters along it from its origin: their bottom
// edges, all of them.
bool Span(const TBaseLine& line, double& lo, double& hi) {
  // Only corners 0 and 1, the bottom edge, are projected onto the line.
  lo = HUGE_VAL;
  hi = -HUGE_VAL;
  for (const auto& c : line.Chars) {
    const TCharacter& ch = c->Character();
    for (int k : {0, 1}) {
      const double d = line.OffsetAlong(ch.Corners[static_cast<std::size_t>(k)]);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  }
  // False for a line without characters, whose lo stays above hi.
  return lo <= hi;
}

class TImporter {
 public:
  TImporter(TTextLayout& text, std::int16_t layer, std::uint8_t charSet, TDxfTextReport& report)
      : text_(text), scratch_(text.Fonts()), layer_(layer), charSet_(charSet), report_(report) {}

  void Text(const TForeignText& t);
  void MText(const TForeignText& t);

 private:
  // The tool box's fields for a text of this frame; false (counted) when
  // a value is beyond the tool box's range.
  bool SetFrame(double angle, double height, double aspect, double oblique, bool mirrored, bool backwards);
  // One baseline at (x, y) along the tool box's direction with the codes.
  TBaseLine* Type(TTextLayout& into, double x, double y, const std::vector<std::uint16_t>& codes);
  // The span of the codes typed with the tool box's fields.
  double Measure(const std::vector<std::uint16_t>& codes, double* lo = nullptr);
  std::vector<std::vector<std::uint16_t>> Wrap(const std::vector<std::uint16_t>& codes, double width);

  TTextLayout& text_;
  // A layout sharing the fonts, used only by Measure and emptied around each use.
  TTextLayout scratch_;
  std::int16_t layer_;
  std::uint8_t charSet_;
  TDxfTextReport& report_;
};

bool TImporter::SetFrame(double angle, double height, double aspect, double oblique, bool mirrored, bool backwards) {
  // Written negated so NaN values are rejected too.
  if (!(height >= kMinHeight && height <= kMaxHeight) || !(std::fabs(aspect) >= kMinAspect && std::fabs(aspect) <= kMaxAspect)) {
    ++report_.skipped["out of range"];
    return false;
  }
  TTextParams& p = text_.Params;
  p.direction = Reduce(angle);
  // Letters turned over by a mirror stand on the other side of the line:
  // half a turn and mirrored along it.
  p.rotation = Reduce(mirrored ? angle + 180 : angle);
  p.height = height;
  // Exactly one of mirrored or backwards reverses the letters through a negative aspect; both
  // together cancel out.
  p.aspect = (mirrored != backwards) ? -aspect : aspect;
  p.slant = std::clamp(Reduce(oblique), -kMaxSlant, kMaxSlant);
  return true;
}

TBaseLine* TImporter::Type(TTextLayout& into, double x, double y, const std::vector<std::uint16_t>& codes) {
  // The target takes the tool box's current fields, so scratch and real typing use the same frame.
  into.Params = text_.Params;
  TBaseLine* line = into.StartLine(layer_, 0, x, y);
  for (std::uint16_t code : codes) line->InsertChar(into.MakeChar(layer_, code));
  line->UpdateBox();
  return line;
}

double TImporter::Measure(const std::vector<std::uint16_t>& codes, double* lo) {
  // Cleared before and after, so measuring never leaves lines in the scratch layout.
  scratch_.Clear();
  TBaseLine* line = Type(scratch_, 0, 0, codes);
  double a = 0, b = 0;
  if (!Span(*line, a, b)) a = b = 0;
  scratch_.Clear();
  if (lo) *lo = a;
  return b - a;
}

void TImporter::Text(const TForeignText& t) {
  if (t.lines.empty()) return;
  // Only the first line of a TEXT is typed.
  const std::vector<std::uint16_t> codes = Codes(t.lines.front(), charSet_, report_.leftOut);
  if (codes.empty()) return;
  // Flag value 2 marks text written backwards and value 4 upside down.
  const bool backwards = (t.flags & 2) != 0;
  double angle = t.angle, height = t.height, aspect = t.aspect;
  // Aligned (3) and fit (5) run from the first point to the second.
  const double dx = t.x2 - t.x, dy = t.y2 - t.y, dist = std::hypot(dx, dy);
  // Aligned or fit texts need a distinct second point; otherwise they are placed like left texts.
  const bool spanned = t.second && (t.halign == 3 || t.halign == 5) && dist > 0;
  if (spanned) angle = std::atan2(dy, dx) / kDeg + (t.mirrored ? 180 : 0);
  if (!SetFrame(angle, height, aspect, t.oblique, t.mirrored, backwards)) return;
  // The frame set above is used to measure the text at its own height and aspect.
  if (spanned) {
    const double span = Measure(codes);
    // The span grows with the height: a span of 4 against a distance of 10 scales the height by
    // 2.5.
    if (span > 0 && t.halign == 3) {
      height *= dist / span;
    } else if (span > 0) {
      // The span grows with the aspect less the gaps that do not.
      TTextParams keep = text_.Params;
      text_.Params.aspect *= 2;
      const double span2 = Measure(codes);
      text_.Params = keep;
      const double perAspect = (span2 - span) / std::fabs(aspect);
      // With span = G + P·aspect and span2 = G + 2P·aspect, the difference gives P. Example:
      // aspect 1, span 6, span2 10 give P 4 and G 2, so a distance of 14 fits with aspect 3.
      double fit = perAspect > 0 ? (dist - (span - perAspect * std::fabs(aspect))) / perAspect : aspect;
      // A NaN or too small fit becomes the minimum, a too large one the maximum, and the text is
      // counted as limited.
      if (!(fit >= kMinAspect && fit <= kMaxAspect)) {
        fit = fit > kMaxAspect ? kMaxAspect : kMinAspect;
        ++report_.limited["fit aspect"];
      }
      aspect = fit;
    }
    // A scaled height can now fall outside the range, which skips the text.
    if (!SetFrame(angle, height, aspect, t.oblique, t.mirrored, backwards)) return;
  }
  // Other alignments with a second point are typed there; left texts and aligned or fit texts use
  // the first point.
  const bool onSecond = t.second && !spanned && t.halign != 3 && t.halign != 5;
  const double ax = onSecond ? t.x2 : t.x, ay = onSecond ? t.y2 : t.y;
  TBaseLine* line = Type(text_, ax, ay, codes);
  double lo = 0, hi = 0;
  Span(*line, lo, hi);
  double along = 0;
  switch (t.second ? t.halign : 0) {
    // Centred and middle texts put the middle of the span on the point: lo 0 and hi 8 move it back
    // by 4.
    case 1: case 4: along = -(lo + hi) / 2; break;
    case 2: along = -hi; break;
    // A fitted or aligned line is shifted so its span starts on the first point.
    case 3: case 5: along = spanned ? -lo : 0; break;
    default: break;
  }
  const double a = angle * kDeg;
  // The letters' up vector: across the line, on the side they stand.
  double side = t.mirrored ? -1 : 1;
  if (t.flags & 4) side = -side;
  double up = 0;
  // Middle moves the line down by half the height and top by the whole; a top valign wins over a
  // middle halign.
  if (t.second && (t.valign == 2 || t.halign == 4)) up = -text_.Params.height / 2;
  if (t.second && t.valign == 3) up = -text_.Params.height;
  if (t.flags & 4) {
    // Upside down: every letter turned over on its own line.
    for (auto& c : line->Chars) {
      std::array<TPointD, 4> k = c->Character().Corners;
      std::swap(k[0], k[3]);
      std::swap(k[1], k[2]);
      // Swapping bottom and top corners turns the letter over within its own box; SetCorners
      // remaps it.
      c->SetCorners(k);
    }
  }
  // along times the line direction plus side × up times its normal (-sin, cos).
  const double mx = along * std::cos(a) - side * up * std::sin(a);
  const double my = along * std::sin(a) + side * up * std::cos(a);
  if (mx != 0 || my != 0) line->Move(mx, my);
  ++report_.baselines;
  report_.characters += static_cast<long long>(codes.size());
}

std::vector<std::vector<std::uint16_t>> TImporter::Wrap(const std::vector<std::uint16_t>& codes, double width) {
  std::vector<std::vector<std::uint16_t>> out;
  // A reference width that is not positive, or NaN, keeps the paragraph on one line.
  if (!(width > 0)) {
    out.push_back(codes);
    return out;
  }
  std::vector<std::uint16_t> line, word;
  // A word joins the line with a space when the result fits, or when the line is empty, so a word
  // wider than the width gets a line of its own. Runs of spaces collapse, since empty words are
  // ignored.
  const auto place = [&] {
    if (word.empty()) return;
    std::vector<std::uint16_t> tried = line;
    if (!tried.empty()) tried.push_back(32);
    tried.insert(tried.end(), word.begin(), word.end());
    if (!line.empty() && Measure(tried) > width) {
      out.push_back(std::move(line));
      line = word;
    } else {
      line = std::move(tried);
    }
    word.clear();
  };
  for (std::uint16_t c : codes) {
    if (c == 32) place();
    else word.push_back(c);
  }
  place();
  // The last line is kept even when empty, so an empty paragraph still takes a line's space.
  out.push_back(std::move(line));
  return out;
}

// MTEXT is never typed backwards.
void TImporter::MText(const TForeignText& t) {
  if (!SetFrame(t.angle, t.height, t.aspect, t.oblique, t.mirrored, false)) return;
  std::vector<std::vector<std::uint16_t>> lines;
  for (const std::string& paragraph : t.lines)
    for (auto& l : Wrap(Codes(paragraph, charSet_, report_.leftOut), t.wrap)) lines.push_back(std::move(l));
  // Only whitespace or unsupported characters: no baseline is typed.
  if (std::all_of(lines.begin(), lines.end(), [](const auto& l) { return l.empty(); })) return;
  const double a = t.angle * kDeg, h = text_.Params.height;
  const double ux = std::cos(a), uy = std::sin(a);
  const double side = t.mirrored ? -1 : 1;
  const double vx = -uy * side, vy = ux * side;
  // Height 3 and factor 1 put baselines 5 apart.
  const double step = 5.0 / 3.0 * h * t.lineFactor;
  const int n = static_cast<int>(lines.size());
  // Attachment 1 to 9 gives rows top, middle, bottom and columns left, centre, right: 5 gives row
  // 1, column 1.
  const int row = (t.attach - 1) / 3, column = (t.attach - 1) % 3;
  // The first baseline's place across the line from the insertion point.
  const double first = row == 0 ? -h : row == 1 ? -(h - (n - 1) * step) / 2 : (n - 1) * step;
  for (int i = 0; i < n; ++i) {
    // Empty lines are not typed but keep their place in the spacing.
    if (lines[static_cast<std::size_t>(i)].empty()) continue;
    const double across = first - i * step;
    TBaseLine* line = Type(text_, t.x + across * vx, t.y + across * vy, lines[static_cast<std::size_t>(i)]);
    double lo = 0, hi = 0;
    Span(*line, lo, hi);
    // The column moves the line's start, middle or end of its bottom-edge span onto the insertion
    // point.
    const double along = column == 0 ? -lo : column == 1 ? -(lo + hi) / 2 : -hi;
    if (along != 0) line->Move(along * ux, along * uy);
    ++report_.baselines;
    report_.characters += static_cast<long long>(lines[static_cast<std::size_t>(i)].size());
  }
}

}  // namespace

TDxfTextReport ImportDxfText(TTextLayout& text, const std::vector<TForeignText>& texts, std::int16_t layer) {
  TDxfTextReport report;
  // Nothing to type: no paragraph is made.
  if (texts.empty()) return report;
  fonts::TFont* font = text.Fonts() ? text.Fonts()->Find(text.Params.font) : nullptr;
  if (!font) {
    report.noFont = true;
    return report;
  }
  const TTextParams before = text.Params;
  // The paragraph takes the tool box's line space and direction, the direction converted to
  // radians.
  TParagraph* para = text.NewParagraph(layer, 0, 0, 0, text.Params.lineSpace, text.Params.direction * kDeg);
  const int index = text.CurrentParagraph;
  TImporter importer(text, layer, fonts::FontCharSet(*font), report);
  for (const TForeignText& t : texts) {
    if (t.mtext) importer.MText(t);
    else importer.Text(t);
  }
  // An empty paragraph is removed and the fields it changed are restored; otherwise Params keep
  // the last text's frame.
  if (para->Lines.empty()) {
    text.Paragraphs.erase(text.Paragraphs.begin() + index);
    text.CurrentParagraph = static_cast<int>(text.Paragraphs.size()) - 1;
    text.Params = before;
    return report;
  }
  para->UpdateBox();
  return report;
}

}  // namespace qm::text
