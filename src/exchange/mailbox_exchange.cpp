#include "exchange/mailbox_exchange.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "common/common_objects.h"
#include "common/conics.h"
#include "common/mailbox_file.h"
#include "common/settings.h"
#include "model/arc.h"
#include "model/chains.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/layout_text.h"
#include "model/line.h"
#include "model/refs.h"
#include "platform/paths.h"

namespace qm::exchange {

std::string MailBoxFile(const std::string& mailDir, std::string_view name) {
  return platform::JoinPath(mailDir, name);
}

// ---- export -------------------------------------------------------------------------------------

namespace {

// A new group for a layer: its name and colour (a layer that is gone gives
// an unnamed group of colour 0).
std::unique_ptr<TCommonGroup> GroupForLayer(const TCadLayout& layout, int layer) {
  const TCadGroup* l = layout.LayerAt(layer);
  return std::make_unique<TCommonGroup>(l ? std::string_view(l->Name()) : std::string_view(), 0,
                                        l ? l->ColorIndex() : 0);
}

// Every chain becomes one common chain of the group, numbered after the
// group's chains so far. The chains were grown (and judged closed) within
// the chain tolerance in drawing units, so they are joined with the same
// value: dividing it by the unit factor would leave a chain that closes
// within 0.001 inch open. O(entities) per chain, plus the nesting.
int ExportChain(const TCadChain& chain, TCommonGroup& group, float tolerance, bool nest) {
  auto out = std::make_unique<TCommonChain>(group.ChainTotal(), 0, group.Colour, nullptr);
  for (const TCadChnObj& element : chain.Elements()) {
    if (!element.Entity || element.Entity->IsCharacter()) continue;
    (void)element.Entity->ExportCommon(*out);
  }
  if (out->EntityCount() == 0) return 0;
  out->JoinAndStoreEnds(tolerance);
  group.AddChain(std::move(out), nest);
  return 1;
}

}  // namespace

TMarkedGalaxy MarkedGalaxy(TCadLayout& layout, const TMarkGroup& marked, TCadChainGroup& chains,
                           const TMarkedGalaxySettings& settings) {
  TMarkedGalaxy out;
  chains.BuildChainsOfMarked(marked, true);

  // By layer, then by the position at the last consolidation. O(c log c).
  std::vector<const TCadChain*> sorted;
  sorted.reserve(static_cast<std::size_t>(chains.Count()));
  for (const auto& c : chains.Chains()) sorted.push_back(c.get());
  std::stable_sort(sorted.begin(), sorted.end(), [](const TCadChain* a, const TCadChain* b) {
    return a->Layer != b->Layer ? a->Layer < b->Layer : a->Order < b->Order;
  });

  out.galaxy = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
  TCommonGalaxy& galaxy = *out.galaxy;
  const double chainTolerance = settings.chainTolerance;
  const auto tolerance = static_cast<float>(chainTolerance);
  std::int32_t characterTag = 0;
  std::int32_t* tags = settings.tagCharacters ? &characterTag : nullptr;
  std::unique_ptr<TCommonGroup> group;
  int groupLayer = -1;
  for (const TCadChain* chain : sorted) {
    if (!group || chain->Layer != groupLayer) {
      if (group) galaxy.AddGroup(std::move(group));
      group = GroupForLayer(layout, chain->Layer);
      groupLayer = chain->Layer;
    }
    out.chains += ExportChain(*chain, *group, tolerance, settings.nest);
  }
  if (group) galaxy.AddGroup(std::move(group));

  // The marked characters, layer by layer, into the group of the layer's
  // name (made when there is none).
  TLayoutText& text = layout.Text();
  if (text.HasMarkedText()) {
    for (int i = 0; i < layout.LayerCount(); ++i) {
      const auto layer = static_cast<std::int16_t>(i);
      if (TCommonGroup* existing = galaxy.FindGroup(layout.LayerAt(i)->Name())) {
        out.chains += text.ExportMarkedText(layer, *existing, chainTolerance, tags);
        continue;
      }
      auto fresh = GroupForLayer(layout, i);
      const int n = text.ExportMarkedText(layer, *fresh, chainTolerance, tags);
      if (n > 0) {
        out.chains += n;
        galaxy.AddGroup(std::move(fresh));
      }
    }
  }

  galaxy.DropEmptyGroups();
  galaxy.RecalcExtent(false, false);
  chains.ClearChains();
  return out;
}

TExportReport ExportMarked(TCadLayout& layout, const TMarkGroup& marked, TCadChainGroup& chains,
                           const std::string& path, bool nest, double chainTolerance, platform::Flush flush) {
  TExportReport report;
  TMarkedGalaxy made = MarkedGalaxy(layout, marked, chains, {nest, chainTolerance, false});
  report.chains = made.chains;
  report.result = SaveCommonFile(path, made.galaxy.get(), flush);
  if (report.result != 0) report.message = std::strerror(report.result);
  return report;
}

TMarkedGalaxy MarkedGalaxyOfLayers(TCadLayout& layout, const TMarkGroup& marked, TCadChainGroup& chains,
                                   const std::vector<int>& layers, const TMarkedGalaxySettings& settings) {
  TMarkedGalaxy out;
  chains.BuildChainsOfMarked(marked, true);
  auto wanted = [&](int layer) { return std::find(layers.begin(), layers.end(), layer) != layers.end(); };

  // Layer by layer in list order: each layer's chains (by their position),
  // then its marked text, into one group. O(c log c + layers).
  std::vector<const TCadChain*> sorted;
  for (const auto& c : chains.Chains())
    if (wanted(c->Layer)) sorted.push_back(c.get());
  std::stable_sort(sorted.begin(), sorted.end(), [](const TCadChain* a, const TCadChain* b) {
    return a->Layer != b->Layer ? a->Layer < b->Layer : a->Order < b->Order;
  });
  std::vector<int> order;
  for (int l : layers)
    if (l >= 0 && l < layout.LayerCount() && std::find(order.begin(), order.end(), l) == order.end()) order.push_back(l);
  std::sort(order.begin(), order.end());

  out.galaxy = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
  TCommonGalaxy& galaxy = *out.galaxy;
  const double chainTolerance = settings.chainTolerance;
  const auto tolerance = static_cast<float>(chainTolerance);
  std::int32_t characterTag = 0;
  std::int32_t* tags = settings.tagCharacters ? &characterTag : nullptr;
  TLayoutText& text = layout.Text();
  const bool anyText = text.HasMarkedText();
  std::size_t next = 0;
  for (int l : order) {
    auto group = GroupForLayer(layout, l);
    for (; next < sorted.size() && sorted[next]->Layer <= l; ++next)
      if (sorted[next]->Layer == l) out.chains += ExportChain(*sorted[next], *group, tolerance, settings.nest);
    if (anyText) out.chains += text.ExportMarkedText(static_cast<std::int16_t>(l), *group, chainTolerance, tags);
    if (group->ChainTotal() > 0) galaxy.AddGroup(std::move(group));
  }
  galaxy.RecalcExtent(false, false);
  chains.ClearChains();
  return out;
}

TExportReport ExportMarkedOfLayers(TCadLayout& layout, const TMarkGroup& marked, TCadChainGroup& chains,
                                   const std::string& path, bool nest, const std::vector<int>& layers,
                                   double chainTolerance) {
  TExportReport report;
  TMarkedGalaxy made = MarkedGalaxyOfLayers(layout, marked, chains, layers, {nest, chainTolerance, false});
  report.chains = made.chains;
  report.result = SaveCommonFile(path, made.galaxy.get());
  if (report.result != 0) report.message = std::strerror(report.result);
  return report;
}

// ---- import -------------------------------------------------------------------------------------

namespace {

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vec3f& p) { return Finite(p.x) && Finite(p.y); }
bool Finite(TPointD p) { return std::isfinite(p.x) && std::isfinite(p.y); }

constexpr std::uint16_t kImportedFlags = ofVisible | ofMarked;

// The drawing entities of one group, made before anything in the drawing
// changes, in the order of the walk: depth first, the children before the
// chain's own entities.
struct TGroupEntities {
  const TCommonGroup* group = nullptr;
  std::vector<std::unique_ptr<TCadObj>> entities;
};

// Appends the drawing equivalents of one common entity; circles, points and
// segments with vectors have none. Entities (and fitted spans) with points
// that are not finite, or beyond the Single range, are counted as dropped.
void Convert(const TCommonGraphObj& e, std::vector<std::unique_ptr<TCadObj>>& out, int& dropped) {
  switch (e.ClassKind()) {
    case kCommonLine:
      if (!Finite(e.P1) || !Finite(e.P2)) {
        ++dropped;
        return;
      }
      out.push_back(std::make_unique<TCadLine>(0, nullptr, kImportedFlags, e.P1.XY(), e.P2.XY()));
      return;
    case kCommonArc: {
      const auto& a = static_cast<const TCommonArc&>(e);
      if (!Finite(a.P1) || !Finite(a.P2) || !Finite(a.Bulge)) {
        ++dropped;
        return;
      }
      out.push_back(std::make_unique<TCadArc>(0, nullptr, kImportedFlags, a.P1.XY(), a.P2.XY(), a.Bulge));
      return;
    }
    case kCommonSpline: {
      const auto& s = static_cast<const TCommonSpline&>(e);
      if (!Finite(s.P1) || !Finite(s.P2) || !Finite(s.Control) || !Finite(s.Weight)) {
        ++dropped;
        return;
      }
      // z plays no part in the drawing: the conic is fitted in the plane.
      const Vec3d p1{s.P1.x, s.P1.y, 0}, control{s.Control.x, s.Control.y, 0}, p2{s.P2.x, s.P2.y, 0};
      for (const TFittedSpan& span : ConicToArcs(p1, control, p2, s.Weight, TConicPrecision::Coarse)) {
        // Spans are narrowed as every drawing point read from the file was.
        const Vec3f a = ToF(span.p1), b = ToF(span.p2);
        if (!Finite(a) || !Finite(b) || !Finite(span.p1) || !Finite(span.p2) ||
            (!span.line && !std::isfinite(span.bulge))) {
          ++dropped;
          continue;
        }
        if (span.line) out.push_back(std::make_unique<TCadLine>(0, nullptr, kImportedFlags, span.p1, span.p2));
        else out.push_back(std::make_unique<TCadArc>(0, nullptr, kImportedFlags, span.p1, span.p2, span.bulge));
      }
      return;
    }
    default:
      return;  // circles, points, segments with vectors
  }
}

// Walks the group's chain tree with an explicit stack (the depth is bounded
// only by the file): O(chains + entities).
void ConvertGroup(const TCommonGroup& group, TGroupEntities& result, int& dropped) {
  struct Frame {
    const TCommonChain* chain;
    std::size_t next;
  };
  std::vector<Frame> stack{{&group.Root(), 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    const auto& children = f.chain->Children();
    if (f.next < children.size()) {
      const TCommonChain* child = children[f.next++].get();
      stack.push_back({child, 0});
      continue;
    }
    for (const auto& e : f.chain->Entities()) {
      if (IsEntityKind(e->Kind)) Convert(*e, result.entities, dropped);
    }
    stack.pop_back();
  }
}

// The name a new layer takes from a group: at most 40 characters.
std::string_view LayerName(const TCommonGroup& g) {
  return std::string_view(g.Name).substr(0, std::min<std::size_t>(g.Name.size(), kCommonNameBytes));
}

}  // namespace

TImportReport ImportGalaxy(TCadLayout& layout, const TCommonGalaxy& galaxy, TMarkGroup& marked) {
  TImportReport report;

  // Everything is converted first; only groups that yield entities go on.
  std::vector<TGroupEntities> groups;
  for (const auto& g : galaxy.Groups()) {
    TGroupEntities ge;
    ge.group = g.get();
    ConvertGroup(*g, ge, report.droppedEntities);
    if (!ge.entities.empty()) groups.push_back(std::move(ge));
  }
  if (groups.empty()) return report;

  // The layer rule, decided before anything changes. One group: the current
  // layer. Several: the first takes the current layer when it is empty (and
  // its name and colour), each other one a new layer.
  TCadGroup* current = layout.CurrentLayer();
  const bool single = groups.size() == 1;
  const bool reuseCurrent = current && (single || current->MemberCount() == 0);
  const std::size_t newLayers = groups.size() - (reuseCurrent ? 1 : 0);
  if (static_cast<std::size_t>(layout.LayerCount()) + newLayers > static_cast<std::size_t>(TCadLayout::kMaxLayers)) {
    report.result = -1;
    report.message = "the file needs " + std::to_string(newLayers) + " new layers; a drawing holds at most " +
                     std::to_string(TCadLayout::kMaxLayers);
    return report;
  }

  layout.Unmark();
  marked.ClearMarked();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const TCommonGroup& g = *groups[i].group;
    TCadGroup* target = nullptr;
    if (i == 0 && reuseCurrent) {
      target = current;
      if (!single) {
        target->SetName(LayerName(g));
        target->SetColorIndex(g.Colour);
      }
    } else {
      target = layout.AddLayer(LayerName(g), g.Colour);
    }
    if (!target) continue;  // cannot happen: the layers were counted
    const auto index = static_cast<std::int16_t>(layout.IndexOfLayer(target));
    for (auto& e : groups[i].entities) {
      e->SetLayer(index);
      if (layout.InsertIntoLayer(std::move(e), &marked)) ++report.created;
    }
  }
  report.imported = report.created > 0;
  if (report.imported) {
    layout.UpdateExtents();
    layout.Host().SetModified();
  }
  return report;
}

TImportReport ImportCommonFile(TCadLayout& layout, const std::string& path, TMarkGroup& marked) {
  TCommonReadResult r = LoadCommonFile(path, true);
  if (r.result != 0 || !r.galaxy) {
    TImportReport report;
    report.result = -1;
    report.message = r.message.empty() ? CommonFileErrorText(r.error) : r.message;
    return report;
  }
  return ImportGalaxy(layout, *r.galaxy, marked);
}

TImportReport ImportGalaxyIntoLayers(TCadLayout& layout, const TCommonGalaxy& galaxy, const std::vector<int>& layers,
                                     TMarkGroup& marked, TRefList* created) {
  TImportReport report;
  // Everything is converted before the drawing changes.
  std::vector<TGroupEntities> groups;
  std::vector<int> targets;
  for (std::size_t i = 0; i < galaxy.Groups().size(); ++i) {
    TGroupEntities ge;
    ge.group = galaxy.Groups()[i].get();
    ConvertGroup(*ge.group, ge, report.droppedEntities);
    if (ge.entities.empty()) continue;
    int target = i < layers.size() ? layers[i] : -1;
    if (target < 0 || target >= layout.LayerCount()) target = layout.CurrentLayer() ? layout.IndexOfLayer(layout.CurrentLayer()) : -1;
    if (target < 0) continue;
    groups.push_back(std::move(ge));
    targets.push_back(target);
  }
  if (groups.empty()) return report;
  layout.Unmark();
  marked.ClearMarked();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto index = static_cast<std::int16_t>(targets[i]);
    for (auto& e : groups[i].entities) {
      e->SetLayer(index);
      if (TCadObj* in = layout.InsertIntoLayer(std::move(e), &marked)) {
        ++report.created;
        if (created) created->Add(in);
      }
    }
  }
  report.imported = report.created > 0;
  if (report.imported) {
    layout.UpdateExtents();
    layout.Host().SetModified();
  }
  return report;
}

}  // namespace qm::exchange
