/*
 * Turns a toolpath summary into text in two forms: WriteSummaryJson emits one JSON object through
 * the writer, and SummaryLine formats one short line. In the JSON every length passes through
 * Rounded, so it shows the same decimals the program carries, and the time is rounded to a tenth.
 * The line form prints raw lengths with one decimal and the time as whole minutes and seconds.
 */
#include "cam/summary.h"

#include <cmath>
#include <cstdio>

#include "text/tools/json_writer.h"

namespace qm::cam {

namespace {

// A length as written in the program (4 or 5 decimals), -0 as 0.
double Rounded(double v, bool inches) {
  // Inches keep 5 decimals and millimetres 4; for example 1.234567 mm becomes round(12345.67) /
  // 1e4 = 1.2346.
  const double p = inches ? 1e5 : 1e4;
  const double r = std::round(v * p) / p;
  // A small negative value rounds to -0, which compares equal to 0, so this returns +0 and the
  // JSON never shows "-0".
  return r == 0 ? 0 : r;
}

// Writes a point as a three-number array [x, y, z], each rounded like the other lengths.
void Point(text::TJsonWriter& json, const TPoint3& p, bool inches) {
  json.BeginArray();
  json.Number(Rounded(p.x, inches)).Number(Rounded(p.y, inches)).Number(Rounded(p.z, inches));
  json.End();
}

}  // namespace

void WriteSummaryJson(text::TJsonWriter& json, const TToolpathSummary& s) {
  const bool in = s.inches;
  const TProgramMeasures& m = s.measures;
  json.BeginObject();
  json.Key("op").String(OpName(s.op));
  json.Key("units").String(in ? "in" : "mm");
  json.Key("dialect").String(DialectName(s.dialect));
  json.Key("tool").BeginObject();
  json.Key("kind").String(ToolKindName(s.tool.kind));
  json.Key("diameter").Number(s.tool.diameter);
  // Only a V-bit uses angle and tip; other kinds write null, so the tool object always has the
  // same four keys.
  if (s.tool.kind == TToolKind::VBit) {
    json.Key("angle").Number(s.tool.angle);
    json.Key("tip").Number(s.tool.tip);
  } else {
    json.Key("angle").Null();
    json.Key("tip").Null();
  }
  json.End();
  json.Key("chains").Integer(s.stats.chains);
  json.Key("passes").Integer(s.stats.passes);
  json.Key("cutLength").Number(Rounded(m.cutLength, in));
  json.Key("plungeLength").Number(Rounded(m.plungeLength, in));
  json.Key("travel").Number(Rounded(m.travel, in));
  json.Key("travelDrawingOrder").Number(Rounded(s.stats.travelDrawingOrder, in));
  json.Key("moves").BeginObject();
  json.Key("rapid").Integer(m.rapid).Key("linear").Integer(m.linear).Key("arc").Integer(m.arc);
  json.End();
  json.Key("extents").BeginObject();
  json.Key("min");
  Point(json, m.min, in);
  json.Key("max");
  Point(json, m.max, in);
  json.End();
  json.Key("maxDepth").Number(Rounded(m.maxDepth, in));
  // Rounded to a tenth rather than to the length decimals: 251.37 becomes 251.4.
  json.Key("estimatedTime").Number(std::round(m.estimatedTime * 10) / 10);
  json.Key("clampedLength").Number(Rounded(s.stats.clampedLength, in));
  json.Key("cuspHeight").Number(Rounded(s.stats.cuspHeight, in));
  json.Key("tooNarrowLength").Number(Rounded(s.stats.tooNarrowLength, in));
  json.Key("leftOut").BeginObject().Key("openChains").Integer(s.stats.openChainsLeftOut).End();
  json.Key("output").String(s.output);
  json.Key("bytes").Integer(s.bytes);
  json.End();
}

std::string SummaryLine(const TToolpathSummary& s) {
  const char* u = s.inches ? "in" : "mm";
  // Rounded to whole seconds before splitting: 252 gives 4 min 12 s.
  const auto seconds = static_cast<long long>(std::llround(s.measures.estimatedTime));
  char buf[256];
  // The op name is copied into a std::string because a string_view need not end in a NUL, which %s
  // requires; snprintf truncates at the buffer's 256 bytes.
  std::snprintf(buf, sizeof buf, "%s: %d chains, %d passes, cut %.1f %s, travel %.1f %s, about %lld min %lld s",
                std::string(OpName(s.op)).c_str(), s.stats.chains, s.stats.passes, s.measures.cutLength, u,
                s.measures.travel, u, seconds / 60, seconds % 60);
  return buf;
}

}  // namespace qm::cam
