/*
 * Reads the point list one byte at a time into a bounded line buffer and takes exactly two
 * blank-separated numbers from each line that is not blank or a comment. Each point is handed on
 * as soon as it is read. Reading stops at the end of the input or at the first bad line, whose
 * number and message go back in the result.
 */
#include "generators/sketch_points.h"

#include <cmath>
#include <cstdlib>

namespace qm::gen {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One number at `pos`, skipping blanks first; false when there is none.
bool ReadOne(const std::string& s, std::size_t& pos, double& v) {
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  if (pos >= s.size()) return false;
  const char* begin = s.c_str() + pos;
  char* end = nullptr;
  v = std::strtod(begin, &end);
  if (end == begin) return false;
  pos += static_cast<std::size_t>(end - begin);
  // A number must end at a blank or at the line's end, so "1,2" or "3x" fails.
  return pos >= s.size() || IsBlank(s[pos]);
}

}  // namespace

TSketchPointsResult ReadSketchPoints(std::istream& in, const std::function<void(TPointD)>& point) {
  TSketchPointsResult r;
  std::string line;
  auto fail = [&](std::string message) {
    r.ok = false;
    r.message = std::move(message);
    return r;
  };
  while (true) {
    line.clear();
    bool tooLong = false;
    int c = 0;
    while ((c = in.get()) != std::char_traits<char>::eof() && c != '\n') {
      // Bytes past the limit are still read up to the newline, so the buffer never holds more than
      // 4096 bytes.
      if (line.size() >= kSketchPointsMaxLine) {
        tooLong = true;
        continue;
      }
      line.push_back(static_cast<char>(c));
    }
    // An empty tail after the last newline ends the reading without counting as a line.
    if (c == std::char_traits<char>::eof() && line.empty() && !tooLong) break;
    ++r.line;
    if (tooLong) return fail("line longer than 4096 bytes");
    std::size_t pos = 0;
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos >= line.size() || line[pos] == '#') {
      if (c == std::char_traits<char>::eof()) break;
      continue;
    }
    TPointD p;
    // A NUL byte would cut strtod's C string short of the line, so a line containing one is
    // refused.
    if (line.find('\0') != std::string::npos || !ReadOne(line, pos, p.x) || !ReadOne(line, pos, p.y))
      return fail("wants two numbers X Y");
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos < line.size()) return fail("wants two numbers X Y");
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) >= kSketchPointsMaxMagnitude ||
        std::fabs(p.y) >= kSketchPointsMaxMagnitude)
      return fail("a coordinate is not finite or not below 1e30 in magnitude");
    if (r.count >= kSketchPointsMaxCount) return fail("more than 1000000 points");
    ++r.count;
    point(p);
    if (c == std::char_traits<char>::eof()) break;
  }
  r.line = r.ok ? 0 : r.line;
  return r;
}

}  // namespace qm::gen
