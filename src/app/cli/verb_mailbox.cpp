// quillmar-cli mailbox: what a common geometry file (a mail-box file) holds,
// as the dump text or as JSON, and its rewrite in the current layout.
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/cli/verbs.h"
#include "app/json.h"
#include "common/mailbox_file.h"
#include "platform/codepage.h"

namespace qm::cli {

namespace {

// A Vec3f is written as [x, y, z] in single precision.
void Point(app::TJsonWriter& j, const Vec3f& p) { j.BeginArray().Single(p.x).Single(p.y).Single(p.z).End(); }

// These are the fields every common object shares. The galaxy, its groups, the chains and the
// entities all begin with them.
void CommonFields(app::TJsonWriter& j, const TCommonGraphObj& o) {
  j.Key("tag").Integer(o.Tag).Key("ref").Integer(o.Ref).Key("mark").Integer(o.Mark).Key("p1");
  Point(j, o.P1);
  j.Key("p2");
  Point(j, o.P2);
}

// Any kind not named here, 5X lines included, is reported as "vectors".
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

// Each entity gets its common fields, then the fields of its own kind, after a static_cast chosen
// by ClassKind. Lines and points add nothing beyond the common fields.
void Entities(app::TJsonWriter& j, const TCommonList& list) {
  j.BeginArray();
  for (const auto& e : list) {
    j.BeginObject().Key("kind").String(KindName(*e));
    CommonFields(j, *e);
    switch (e->ClassKind()) {
      case kCommonArc: j.Key("bulge").Single(static_cast<const TCommonArc&>(*e).Bulge); break;
      case kCommonCircle: {
        const auto& c = static_cast<const TCommonCircle&>(*e);
        j.Key("centre");
        Point(j, c.Centre);
        j.Key("radius").Single(c.Radius);
        break;
      }
      case kCommonSpline: {
        const auto& c = static_cast<const TCommonSpline&>(*e);
        j.Key("control");
        Point(j, c.Control);
        j.Key("weight").Single(c.Weight);
        break;
      }
      case kCommon5XLine: {
        const auto& c = static_cast<const TCommon5XLine&>(*e);
        j.Key("startVector");
        Point(j, c.StartVector);
        j.Key("endVector");
        Point(j, c.EndVector);
        break;
      }
      default: break;
    }
    j.End();
  }
  j.End();
}

// A chain tree as nested JSON objects; the open chains wait on a stack, so
// any nesting depth prints.
void PrintChain(app::TJsonWriter& j, const TCommonChain& top) {
  auto head = [&](const TCommonChain& c) {
    j.BeginObject();
    CommonFields(j, c);
    j.Key("level").Integer(c.Level).Key("number").Integer(c.Number).Key("colour").Integer(c.Colour);
    j.Key("direction").Integer(c.Direction).Key("min");
    Point(j, c.MinPt);
    j.Key("max");
    Point(j, c.MaxPt);
    j.Key("entities");
    Entities(j, c.Entities());
    j.Key("leadIn");
    Entities(j, c.LeadIn());
    j.Key("leadOut");
    Entities(j, c.LeadOut());
    j.Key("children").BeginArray();
  };
  // A frame is a chain whose object and "children" array are still open; next is the index of the
  // next child to print.
  struct Frame {
    const TCommonChain* chain;
    std::size_t next;
  };
  std::vector<Frame> stack{{&top, 0}};
  head(top);
  while (!stack.empty()) {
    Frame& f = stack.back();
    // A child gets its head written and its own frame pushed. A chain with no children left closes
    // its children array and its object, so the JSON nests exactly as the tree does. For a top
    // chain with one childless child, the order is head(top), head(child), child closed, top
    // closed.
    if (f.next < f.chain->Children().size()) {
      const TCommonChain& child = *f.chain->Children()[f.next++];
      head(child);
      stack.push_back({&child, 0});
    } else {
      j.End().End();
      stack.pop_back();
    }
  }
}

void PrintJson(std::ostream& out, const TCommonReadResult& r) {
  const TCommonGalaxy& g = *r.galaxy;
  app::TJsonWriter j(out);
  j.BeginObject().Key("result").Integer(r.result).Key("layout").String(r.oldLayout ? "old" : "new");
  j.Key("version").Number(g.Header.Version).Key("entityCount").Integer(g.CountEntities());
  j.Break("\n ").Key("galaxy").BeginObject();
  CommonFields(j, g);
  j.Key("min");
  Point(j, g.MinPt);
  j.Key("max");
  Point(j, g.MaxPt);
  j.End().Break("\n ").Key("groups").BeginArray("\n  ");
  for (const auto& grp : g.Groups()) {
    // The group's parameter bytes become lowercase hex, two digits per byte: {0x0a, 0xff} gives
    // "0aff". The reserve covers exactly that length.
    std::string params;
    params.reserve(grp->Params.size() * 2);
    for (std::uint8_t b : grp->Params) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", b);
      params += hex;
    }
    // Group names are single-byte Windows-1252 text.
    j.BeginObject().Key("name").String(platform::Cp1252ToUtf8(grp->Name));
    CommonFields(j, *grp);
    j.Key("style").Integer(grp->Style).Key("visible").Integer(grp->Visible).Key("colour").Integer(grp->Colour);
    j.Key("min");
    Point(j, grp->MinPt);
    j.Key("max");
    Point(j, grp->MaxPt);
    j.Key("chainCount").Integer(grp->ChainCount).Key("params").String(params);
    j.Key("spares").BeginArray().Integer(grp->Spare1).Integer(grp->Spare2).Integer(grp->Spare3).End();
    j.Break("\n   ").Key("root");
    PrintChain(j, grp->Root());
    j.End();
  }
  // This closes the groups array, then the outer object.
  j.End("\n ").End();
  out << "\n";
}

}  // namespace

int RunMailbox(const Options& opts, std::ostream& out, std::ostream& err) {
  if (opts.positional.size() != 1) {
    err << "quillmar-cli mailbox: expected one common geometry file\n";
    return kExitUsage;
  }
  const std::string& path = opts.positional[0];
  const TCommonReadResult r = LoadCommonFile(path, true);
  // A null galaxy means nothing was read, and r.message says why.
  if (!r.galaxy) {
    err << "quillmar-cli mailbox: " << path << ": " << r.message << "\n";
    return kExitFailure;
  }
  if (opts.Has("json")) PrintJson(out, r);
  else r.galaxy->Dump(out);
  // The rewrite comes after the report has been printed, so the report is out even when the write
  // fails. A non-zero return from SaveCommonFile is an errno value for strerror.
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
