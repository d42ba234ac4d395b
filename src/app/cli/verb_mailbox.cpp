// quillmar-cli mailbox: what a common geometry file (a mail-box file) holds,
// as the dump text or as JSON, and its rewrite in the current layout.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/cli/verbs.h"
#include "common/mailbox_file.h"
#include "platform/codepage.h"

namespace qm::cli {

namespace {

// The shortest text that reads back to the same value; null when not finite.
template <class T>
std::string Num(T v) {
  if (!std::isfinite(v)) return "null";
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string Point(const Vec3f& p) { return "[" + Num(p.x) + ", " + Num(p.y) + ", " + Num(p.z) + "]"; }

// A group name (single-byte Windows-1252 text) as a JSON string.
std::string Json(std::string_view name) {
  std::string out = "\"";
  for (char ch : platform::Cp1252ToUtf8(name)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string CommonFields(const TCommonGraphObj& o) {
  return "\"tag\": " + std::to_string(o.Tag) + ", \"ref\": " + std::to_string(o.Ref) +
         ", \"mark\": " + std::to_string(o.Mark) + ", \"p1\": " + Point(o.P1) + ", \"p2\": " + Point(o.P2);
}

const char* KindName(const TCommonGraphObj& e) {
  switch (e.ClassKind()) {
    case kCommonArc: return "arc";
    case kCommonCircle: return "circle";
    case kCommonLine: return "line";
    case kCommonPoint: return "point";
    case kCommonSpline: return "spline";
    default: return "vectors";
  }
}

std::string Entities(const TCommonList& list) {
  std::string s = "[";
  bool first = true;
  for (const auto& e : list) {
    s += first ? "" : ", ";
    first = false;
    s += "{\"kind\": \"" + std::string(KindName(*e)) + "\", " + CommonFields(*e);
    switch (e->ClassKind()) {
      case kCommonArc: s += ", \"bulge\": " + Num(static_cast<const TCommonArc&>(*e).Bulge); break;
      case kCommonCircle: {
        const auto& c = static_cast<const TCommonCircle&>(*e);
        s += ", \"centre\": " + Point(c.Centre) + ", \"radius\": " + Num(c.Radius);
        break;
      }
      case kCommonSpline: {
        const auto& c = static_cast<const TCommonSpline&>(*e);
        s += ", \"control\": " + Point(c.Control) + ", \"weight\": " + Num(c.Weight);
        break;
      }
      case kCommon5XLine: {
        const auto& c = static_cast<const TCommon5XLine&>(*e);
        s += ", \"startVector\": " + Point(c.StartVector) + ", \"endVector\": " + Point(c.EndVector);
        break;
      }
      default: break;
    }
    s += "}";
  }
  return s + "]";
}

// A chain tree as nested JSON objects; the open chains wait on a stack, so
// any nesting depth prints.
void PrintChain(std::ostream& out, const TCommonChain& top) {
  auto head = [&](const TCommonChain& c) {
    out << "{" << CommonFields(c) << ", \"level\": " << c.Level << ", \"number\": " << c.Number
        << ", \"colour\": " << c.Colour << ", \"direction\": " << c.Direction << ", \"min\": " << Point(c.MinPt)
        << ", \"max\": " << Point(c.MaxPt) << ", \"entities\": " << Entities(c.Entities())
        << ", \"leadIn\": " << Entities(c.LeadIn()) << ", \"leadOut\": " << Entities(c.LeadOut())
        << ", \"children\": [";
  };
  struct Frame {
    const TCommonChain* chain;
    std::size_t next;
  };
  std::vector<Frame> stack{{&top, 0}};
  head(top);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next < f.chain->Children().size()) {
      if (f.next > 0) out << ", ";
      const TCommonChain& child = *f.chain->Children()[f.next++];
      head(child);
      stack.push_back({&child, 0});
    } else {
      out << "]}";
      stack.pop_back();
    }
  }
}

void PrintJson(std::ostream& out, const TCommonReadResult& r) {
  const TCommonGalaxy& g = *r.galaxy;
  out << "{\"result\": " << r.result << ", \"layout\": \"" << (r.oldLayout ? "old" : "new")
      << "\", \"version\": " << Num(g.Header.Version) << ", \"entityCount\": " << g.CountEntities() << ",\n"
      << " \"galaxy\": {" << CommonFields(g) << ", \"min\": " << Point(g.MinPt) << ", \"max\": " << Point(g.MaxPt)
      << "},\n \"groups\": [";
  bool first = true;
  for (const auto& grp : g.Groups()) {
    out << (first ? "\n  " : ",\n  ");
    first = false;
    std::string params;
    params.reserve(grp->Params.size() * 2);
    for (std::uint8_t b : grp->Params) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", b);
      params += hex;
    }
    out << "{\"name\": " << Json(grp->Name) << ", " << CommonFields(*grp) << ", \"style\": " << grp->Style
        << ", \"visible\": " << grp->Visible << ", \"colour\": " << grp->Colour << ", \"min\": " << Point(grp->MinPt)
        << ", \"max\": " << Point(grp->MaxPt) << ", \"chainCount\": " << grp->ChainCount << ", \"params\": \""
        << params << "\", \"spares\": [" << grp->Spare1 << ", " << grp->Spare2 << ", " << grp->Spare3
        << "],\n   \"root\": ";
    PrintChain(out, grp->Root());
    out << "}";
  }
  out << (first ? "]}\n" : "\n ]}\n");
}

}  // namespace

int RunMailbox(const Options& opts, std::ostream& out, std::ostream& err) {
  if (opts.positional.size() != 1) {
    err << "quillmar-cli mailbox: expected one common geometry file\n";
    return kExitUsage;
  }
  const std::string& path = opts.positional[0];
  const TCommonReadResult r = LoadCommonFile(path, true);
  if (!r.galaxy) {
    err << "quillmar-cli mailbox: " << path << ": " << r.message << "\n";
    return kExitFailure;
  }
  if (opts.Has("json")) PrintJson(out, r);
  else r.galaxy->Dump(out);
  if (opts.values.count("rewrite")) {
    const std::string target = opts.Value("rewrite");
    if (const int e = SaveCommonFile(target, r.galaxy.get())) {
      err << "quillmar-cli mailbox: Cannot write " << target << ": " << std::strerror(e) << "\n";
      return kExitFailure;
    }
  }
  return kExitOk;
}

}  // namespace qm::cli
