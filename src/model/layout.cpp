#include "model/layout.h"

#include "model/chains.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/canvas.h"
#include "model/circle.h"
#include "model/lookup_slack.h"

namespace qm {

namespace {

TLayoutHost& NullHost() {
  static TLayoutHost host;
  return host;
}

bool SortedWindow(const TCanvas& canvas, TBox& w) {
  double x1, y1, x2, y2;
  canvas.WorldWindow(x1, y1, x2, y2);
  w = {{std::min(x1, x2), std::min(y1, y2)}, {std::max(x1, x2), std::max(y1, y2)}};
  return IsProperBox(w);
}

void SortHits(std::vector<TLayerIndex::Hit>& hits) {
  std::sort(hits.begin(), hits.end(),
            [](const TLayerIndex::Hit& a, const TLayerIndex::Hit& b) { return a.order < b.order; });
}

}  // namespace

bool TextPickAllowed(const TPickToolState& s) {
  if (s.toolCode == kToolTrim && s.trimHoldsEntity) return false;
  if (s.editButtonDown || s.toolState == TToolState::TrimBreak) return false;
  return s.toolCode != kToolTrim2 && s.toolCode != kToolBlend && s.toolCode != kToolChamfer;
}

// ---------------------------------------------------------------------------
// Construction, host, layers
// ---------------------------------------------------------------------------

TCadLayout::TCadLayout(TLayoutHost* host)
    : TCadNonShape(0, nullptr, ofVisible, EmptyBox.Min.x, EmptyBox.Min.y, EmptyBox.Max.x, EmptyBox.Max.y),
      host_(host ? host : &NullHost()),
      text_(std::make_unique<TLayoutText>()),
      chainMarking_(MakeChainMarking) {}

TCadLayout::~TCadLayout() {
  // The indexes first: freeing the layers tells nobody.
  indexes_.clear();
  currentLayer_ = nullptr;
  layers_.Clear();
  text_.reset();
}

void TCadLayout::SetHost(TLayoutHost* host) { host_ = host ? host : &NullHost(); }

void TCadLayout::SetText(std::unique_ptr<TLayoutText> text) {
  text_ = text ? std::move(text) : std::make_unique<TLayoutText>();
  text_->SetSettings(settings_);
}

void TCadLayout::SetSettings(const ModelSettings* settings) {
  settings_ = settings;
  text_->SetSettings(settings_);
}

int TCadLayout::IndexOfLayer(const TCadObj* layer) const {
  if (!layer) return -1;
  for (int i = 0; i < layers_.Count(); ++i)
    if (layers_.At(i) == layer) return i;
  return -1;
}

TLayerIndex* TCadLayout::IndexOf(const TCadObj* layer) {
  const auto it = indexes_.find(layer);
  return it == indexes_.end() ? nullptr : it->second.get();
}

void TCadLayout::QueryLayer(int index, const TBox& box, std::vector<TLayerIndex::Hit>& hits) {
  hits.clear();
  if (!layers_.At(index)) return;
  IndexAt(index).Query(box, hits);
  SortHits(hits);
}

TLayerIndex& TCadLayout::IndexAt(int index) {
  TCadGroup* layer = layers_.At(index);
  std::unique_ptr<TLayerIndex>& slot = indexes_[layer];
  if (!slot) slot = std::make_unique<TLayerIndex>(*layer);
  return *slot;
}

void TCadLayout::SetActiveLayer(int index) {
  if (TCadGroup* layer = layers_.At(index)) {
    activeLayer_ = static_cast<std::int16_t>(index);
    currentLayer_ = layer;
  } else {
    activeLayer_ = -1;
    currentLayer_ = nullptr;
  }
}

TCadGroup* TCadLayout::AddLayer(std::string_view name, std::int16_t colorIndex) {
  const int n = layers_.Count();
  if (n >= kMaxLayers) return nullptr;
  const std::string text = name.empty() ? "Layer " + std::to_string(n + 1) : std::string(name);
  auto group = std::make_unique<TCadGroup>(this, colorIndex, text);
  group->SetLayer(static_cast<std::int16_t>(n));
  TCadGroup* layer = layers_.Add(std::move(group));
  IndexAt(n);
  currentLayer_ = layer;
  host_->LayerTabAdded(n, *layer);
  SetActiveLayer(n);  // what the tab's selection does
  layer->Show();
  Modified();
  return layer;
}

TCadGroup* TCadLayout::NewLayerCommand(std::int16_t colorIndex) {
  host_->ResetActivity(true);
  if (layers_.Count() > 0) host_->RecordAction("Add Layer");
  TCadGroup* layer = AddLayer("", colorIndex);
  if (layer) host_->LayerVisibleChecked();
  return layer;
}

bool TCadLayout::EmptyLayer(int index) {
  TCadGroup* layer = layers_.At(index);
  if (!layer) return false;
  const auto number = static_cast<std::int16_t>(index);
  text_->DeleteOnLayer(number);
  // The members are freed below: the index starts again from nothing. Lists
  // that refer to them (marks, edits, chains) let go as each one is freed.
  IndexAt(index).Reset();
  if (layers_.Count() > 1) {
    host_->LayerTabRemoved(index);
    indexes_.erase(layer);
    if (currentLayer_ == layer) currentLayer_ = nullptr;
    layers_.Delete(index);
    for (int j = index; j < layers_.Count(); ++j) {
      // LayerRemoved counts the layer and its members down by one; the
      // numbers are then made to agree with the positions in any case, so
      // an entity never reports a layer it is not on.
      TCadGroup& behind = *layers_.At(j);
      behind.LayerRemoved();
      const auto k = static_cast<std::int16_t>(j);
      behind.SetLayer(k);
      behind.ForEachMember([k](TCadObj& m) { m.SetLayer(k); });
    }
    text_->LayerRemoved(number);
  } else {
    // The only layer stays, empty, with its name, colour and number.
    layer->ForEachMember([](TCadObj& m) { m.SetFlag(ofMarked, true); });
    layer->DeleteMarked();
    layer->SetPoints(EmptyBox.Min, EmptyBox.Max);
  }
  const int current = index > 0 ? index - 1 : layers_.Count() - 1;
  SetActiveLayer(current);
  currentLayer_->Show();
  host_->LayerTabSelected(current);
  UpdateExtents();
  Modified();
  return true;
}

void TCadLayout::Clear() {
  host_->LayerTabsCleared();
  indexes_.clear();
  currentLayer_ = nullptr;
  activeLayer_ = -1;
  layers_.Clear();
  text_->Clear();
  StorePoints(EmptyBox.Min, EmptyBox.Max);
}

TCadGroup* TCadLayout::AdoptLayer(std::unique_ptr<TCadGroup> layer) {
  if (!layer || layers_.Count() >= kMaxLayers) return nullptr;
  const int n = layers_.Count();
  layer->SetOwner(this);
  layer->SetLayer(static_cast<std::int16_t>(n));
  layer->ForEachMember([n](TCadObj& m) { m.SetLayer(static_cast<std::int16_t>(n)); });
  TCadGroup* g = layers_.Add(std::move(layer));
  IndexAt(n);
  host_->LayerTabAdded(n, *g);
  return g;
}

std::vector<std::unique_ptr<TCadGroup>> TCadLayout::TakeLayers() {
  std::vector<std::unique_ptr<TCadGroup>> out;
  host_->LayerTabsCleared();
  indexes_.clear();
  currentLayer_ = nullptr;
  activeLayer_ = -1;
  while (layers_.Count() > 0) out.push_back(layers_.Extract(layers_.Count() - 1));
  std::reverse(out.begin(), out.end());
  return out;
}

void TCadLayout::InvalidateIndex() {
  for (auto& entry : indexes_) entry.second->Reset();
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void TCadLayout::Draw(TCanvas& canvas, std::int16_t mode, std::int16_t /*fill*/) {
  for (int i = 0; i < layers_.Count(); ++i) DrawLayer(i, canvas, mode, fillMode_);
  DrawDirection(canvas, 3);
  text_->Draw(canvas, 1, fillMode_);
}

// The layer's own Draw, with the members outside the window left out: they
// would be clipped away entirely (in fill mode their edges still count for
// the rows they cross, so only members above or below the window go).
// The pen is left exactly as the group leaves it after each member.
void TCadLayout::DrawLayer(int index, TCanvas& canvas, std::int16_t mode, std::int16_t fill) {
  TCadGroup& layer = *layers_.At(index);
  layer.SetLayer(static_cast<std::int16_t>(index));
  if (!layer.IsVisible()) return;
  TLayerIndex& li = IndexAt(index);
  TBox window;
  const double px = canvas.PixelSize();
  if (mode < 0 || !li.InSync() || !SortedWindow(canvas, window) || !(px >= 0) || !std::isfinite(px)) {
    layer.Draw(canvas, mode, fill);
    return;
  }
  // A pixel of margin: nothing within it can reach a pixel of the window.
  window = Widened(window, px + kRelativeSlack * Magnitude(window));
  const platform::Rgb color = GroupColor(canvas, layer.ColorIndex());
  Pen& buffer = canvas.PenOf(Surface::Buffer);
  buffer.style = PenStyle::Solid;
  buffer.color = color;
  const std::int16_t number = layer.Layer();
  const bool rowsOnly = fill > 0;
  li.ForEachInOrder([&](TCadObj& m, const TBox& box) {
    m.SetLayer(number);
    const bool outside = IsProperBox(box) && (rowsOnly ? (box.Max.y < window.Min.y || box.Min.y > window.Max.y)
                                                        : !BoxesMeet(box, window));
    if (!outside) m.Draw(canvas, mode, fill);
    Pen& b = canvas.PenOf(Surface::Buffer);
    b.style = PenStyle::Solid;
    b.width = 1;
  });
  if (fill > 0) {
    canvas.PenOf(Surface::Buffer).color = color;
    canvas.FillSpans(false);
    canvas.ClearFillEdges();
  }
}

void TCadLayout::DrawRegion(TCanvas& canvas, const TBox& region, std::int16_t mode) {
  if (!IsProperBox(region)) {
    Draw(canvas, mode, fillMode_);
    return;
  }
  const double px = canvas.PixelSize();
  for (int i = 0; i < layers_.Count(); ++i) DrawLayerRegion(i, canvas, mode, fillMode_, region);
  // Arrowheads reach a few pixels beyond their entity.
  const TBox arrows = Widened(region, 10 * (std::isfinite(px) && px > 0 ? px : 0) + kRelativeSlack * Magnitude(region));
  for (int i = 0; i < layers_.Count(); ++i) {
    TCadGroup& layer = *layers_.At(i);
    if (!layer.IsVisible()) continue;
    if (!IndexAt(i).InSync()) {
      layer.DrawDirection(canvas, 3);
      continue;
    }
    // As the layer's DrawDirection, for the members near the region.
    const platform::Rgb color = GroupColor(canvas, layer.ColorIndex());
    canvas.PenOf(Surface::Buffer).color = color;
    const bool showArrows = canvas.ShowArrows();
    QueryLayer(i, arrows, hits_);
    for (const TLayerIndex::Hit& h : hits_) {
      TCadObj& member = *h.entity;
      const std::uint16_t saved = member.Flags();
      if (showArrows && TagCast<TCadGroup>(member.Owner())) member.SetFlag(ofShowDir, true);
      member.DrawDirection(canvas, 3);
      member.SetFlags(saved);
    }
  }
  text_->DrawRegion(canvas, region, 1, fillMode_);
}

void TCadLayout::DrawLayerRegion(int index, TCanvas& canvas, std::int16_t mode, std::int16_t fill,
                                 const TBox& region) {
  TCadGroup& layer = *layers_.At(index);
  layer.SetLayer(static_cast<std::int16_t>(index));
  if (!layer.IsVisible()) return;
  TLayerIndex& li = IndexAt(index);
  const double px = canvas.PixelSize();
  if (mode < 0 || !li.InSync() || !(px >= 0) || !std::isfinite(px)) {
    layer.Draw(canvas, mode, fill);
    return;
  }
  TBox q = Widened(region, px + kRelativeSlack * Magnitude(region));
  // A filled layer's rows pair the edges of everything crossing them.
  if (fill > 0) {
    q.Min.x = -std::numeric_limits<double>::infinity();
    q.Max.x = std::numeric_limits<double>::infinity();
  }
  const platform::Rgb color = GroupColor(canvas, layer.ColorIndex());
  Pen& buffer = canvas.PenOf(Surface::Buffer);
  buffer.style = PenStyle::Solid;
  buffer.color = color;
  const std::int16_t number = layer.Layer();
  QueryLayer(index, q, hits_);
  for (const TLayerIndex::Hit& h : hits_) {
    h.entity->SetLayer(number);
    h.entity->Draw(canvas, mode, fill);
    Pen& b = canvas.PenOf(Surface::Buffer);
    b.style = PenStyle::Solid;
    b.width = 1;
  }
  if (fill > 0) {
    canvas.PenOf(Surface::Buffer).color = color;
    canvas.FillSpans(false);
    canvas.ClearFillEdges();
  }
}

void TCadLayout::DrawDirection(TCanvas& canvas, std::int16_t mode) {
  for (TCadGroup* layer : layers_) layer->DrawDirection(canvas, mode);
}

// ---------------------------------------------------------------------------
// Extents
// ---------------------------------------------------------------------------

TBox TCadLayout::LayerExtents(int index) {
  if (!layers_.At(index)) return EmptyBox;
  return IndexAt(index).Extents();
}

bool TCadLayout::RecalcExtents(bool onlyMarked, TBox& box) {
  TBox b = EmptyBox, t;
  if (text_->Extents(onlyMarked, t)) b = MergeBoxes(b, t);
  for (int i = 0; i < layers_.Count(); ++i) {
    TCadGroup& layer = *layers_.At(i);
    TLayerIndex& li = IndexAt(i);
    if (!onlyMarked) {
      // Every layer's stored extents are kept current, a hidden layer's too:
      // the operations that follow (moves between layers, transformations,
      // deletions) also change hidden layers, and the stored extents are
      // what a drawing file records.
      const TBox e = li.Extents();
      if (!(e.Min == layer.P1() && e.Max == layer.P2())) layer.SetPoints(e.Min, e.Max);
      if (layer.IsVisible() && li.Count() > 0) b = MergeBoxes(b, e);
      continue;
    }
    if (!layer.IsVisible()) continue;
    b = MergeBoxes(b, li.UnionOf([](const TCadObj& e) { return e.IsMarked(); }));
  }
  box = b;
  return b.Min.x < 2147483647.0;
}

bool TCadLayout::UpdateExtents() {
  TBox b;
  const bool any = RecalcExtents(false, b);
  StorePoints(b.Min, b.Max);
  return any;
}

bool TCadLayout::RecalcExtentsWithText(bool onlyMarked, TBox& box) {
  RecalcExtents(onlyMarked, box);
  TBox t;
  if (text_->Extents(true, t)) box = MergeBoxes(box, t);
  return box.Min.x < 2147483647.0;
}

bool TCadLayout::MarkedExtents(TBox& box) const { return const_cast<TCadLayout*>(this)->RecalcExtents(true, box); }

// ---------------------------------------------------------------------------
// Marking, visibility, transformations
// ---------------------------------------------------------------------------

void TCadLayout::Mark() {
  TCadObj::Mark();
  for (TCadGroup* layer : layers_) layer->Mark();
}

void TCadLayout::Unmark() {
  TCadObj::Unmark();
  for (TCadGroup* layer : layers_) layer->Unmark();
  text_->Unmark();
}

void TCadLayout::ClearVisited() {
  TCadObj::ClearVisited();
  for (TCadGroup* layer : layers_) layer->ClearVisited();
  text_->ClearVisited();
}

void TCadLayout::ShowAll(bool visible) {
  for (TCadGroup* layer : layers_) {
    if (visible)
      layer->Show();
    else
      layer->Hide();
  }
  text_->Show(visible);
}

// The marked members are transformed in one pass per layer, which also
// measures them and hands their boxes to the layer's index; each index then
// settles its tree once rather than being told of every member.
void TCadLayout::Transform(double dx, double dy, double factor) {
  for (TCadGroup* layer : layers_) {
    TLayerIndex* li = IndexOf(layer);
    if (li) li->BeginBulk(factor, dx, factor, dy);
    bulkGeometry_ = true;
    const int n = layer->TransformMarked(dx, dy, factor, li);
    bulkGeometry_ = false;
    AfterBulkChange(*layer, li, n, n == layer->MemberCount());
  }
  text_->TransformMarked(dx, dy, factor);
  UpdateExtents();
  Modified();
}

void TCadLayout::AfterBulkChange(TCadGroup& layer, TLayerIndex* li, int changed, bool everyMemberMapped) {
  if (!li) return;
  // A visible layer has just measured its members' union; a hidden one has not.
  const TBox extents{layer.P1(), layer.P2()};
  li->EndBulk(changed, everyMemberMapped, layer.IsVisible() ? &extents : nullptr);
}

TScaleXYReport TCadLayout::ScaleXYAll(double dx, double dy, double sx, double sy, TMarkGroup* markGroup) {
  TScaleXYReport total;
  for (TCadGroup* layer : layers_) {
    TLayerIndex* li = IndexOf(layer);
    if (li) li->BeginBulk(sx, dx, sy, dy);
    bulkGeometry_ = true;
    const TScaleXYReport r = layer->ScaleXYMarked(markGroup, dx, dy, sx, sy, li);
    bulkGeometry_ = false;
    // Replacements came and went through the index already; only members
    // scaled in place, all of them, keep their boxes' order.
    AfterBulkChange(*layer, li, r.scaled + r.replaced, r.replaced == 0 && r.scaled == layer->MemberCount());
    total.scaled += r.scaled;
    total.replaced += r.replaced;
    total.notScaled += r.notScaled;
  }
  text_->ScaleXYMarked(dx, dy, sx, sy);
  UpdateExtents();
  Modified();
  return total;
}

int TCadLayout::DeleteMarked(TMarkGroup& markGroup) {
  markGroup.ClearMarked();
  int n = 0;
  for (TCadGroup* layer : layers_) n += layer->DeleteMarked();
  n += text_->DeleteMarked();
  UpdateExtents();
  Modified();
  return n;
}

std::int32_t TCadLayout::EntityCount() const {
  std::int32_t n = 0;
  for (const TCadGroup* layer : layers_) n += layer->MemberCount();
  return n;
}

// ---------------------------------------------------------------------------
// The pick, removing and inserting
// ---------------------------------------------------------------------------

TCadObj* TCadLayout::FindNearest(const TCanvas* canvas, double tolerance, TPointD p) {
  constexpr double kStop = 1e-11;
  const double radius = tolerance + 1e-5;
  // Everything that can become the candidate or end the search lies within
  // `reach` of the point; the lookup box holds all of it.
  const double reach = radius > kStop ? radius : kStop;
  const double e = reach * (1 + kRelativeSlack) + kRelativeSlack * (std::fabs(p.x) + std::fabs(p.y));
  const TBox q{{p.x - e, p.y - e}, {p.x + e, p.y + e}};
  TBox window{};
  if (canvas) SortedWindow(*canvas, window);
  double best = FarValue;
  TCadObj* candidate = nullptr;
  bool stop = false;
  for (int i = 0; i < layers_.Count() && !stop; ++i) {
    TCadGroup& layer = *layers_.At(i);
    if (!layer.IsVisible()) continue;
    TLayerIndex& li = IndexAt(i);
    hits_.clear();
    li.Query(q, hits_);
    if (hits_.empty()) continue;
    if (canvas) {
      const TBox ext = li.Extents();
      const bool outside = ext.Max.x < window.Min.x || ext.Min.x > window.Max.x || ext.Max.y < window.Min.y ||
                           ext.Min.y > window.Max.y;
      if (ext.Min.x < FarValue && outside) continue;
    }
    SortHits(hits_);
    for (const TLayerIndex::Hit& h : hits_) {
      TCadObj& m = *h.entity;
      if (m.IsVisited()) continue;
      const double d = m.DistanceTo(p);
      if (d < best && d < radius) {
        best = d;
        candidate = &m;
      }
      if (d < kStop) {
        stop = true;
        break;
      }
    }
  }
  if (!candidate && TextPickAllowed(host_->PickToolState())) candidate = text_->FindNearest(canvas, tolerance, p);
  return candidate;
}

std::unique_ptr<TCadObj> TCadLayout::RemoveEntity(TCadObj* entity) {
  if (!entity) return nullptr;
  TCadObj* owner = entity->Owner();
  if (owner && owner->IsCharacter()) {
    text_->RemoveCharacterOf(*entity);
    UpdateExtents();
    Modified();
    return nullptr;
  }
  const int i = IndexOfLayer(owner);
  if (i < 0) return nullptr;
  std::unique_ptr<TCadObj> out = layers_.At(i)->ExtractMember(entity);
  if (!out) return nullptr;
  UpdateExtents();
  Modified();
  return out;
}

TCadObj* TCadLayout::InsertIntoLayer(std::unique_ptr<TCadObj> entity, TMarkGroup* markGroup) {
  if (!entity) return nullptr;
  if (entity->IsCharacter()) {
    TCadObj* c = text_->InsertCharacter(std::move(entity));
    if (c) {
      UpdateExtents();
      Modified();
    }
    return c;
  }
  TCadGroup* layer = layers_.At(entity->Layer());
  if (!layer) layer = currentLayer_;
  if (!layer) layer = AddLayer("", host_->CurrentColor());
  if (!layer) return nullptr;
  const int index = IndexOfLayer(layer);
  TCadObj* e = layer->InsertMember(std::move(entity), nullptr, markGroup);
  if (!e) return nullptr;
  e->SetLayer(static_cast<std::int16_t>(index));
  const TBox widened = MergeBoxes(GetExtents(), LayerExtents(index));
  StorePoints(widened.Min, widened.Max);
  Modified();
  return e;
}

// ---------------------------------------------------------------------------
// The band
// ---------------------------------------------------------------------------

bool TCadLayout::MarkInWindow(TCanvas& canvas, bool shift, TPointD point, int layerChoice, int markMode,
                              TMarkGroup& markGroup) {
  ClearVisited();
  std::unique_ptr<TChainMarking> chains;
  if (markMode == kMarkChained && chainMarking_) chains = chainMarking_(*this);

  TBox band;
  const bool lookup = BandLookupBox(canvas, band);

  const int n = layers_.Count();
  std::vector<char> scanned(static_cast<std::size_t>(n), 0);
  const bool entirely = markMode == kMarkAllIn;
  std::vector<TLayerIndex::Hit> hits;
  for (int i = 0; i < n; ++i) {
    TCadGroup& layer = *layers_.At(i);
    if (layerChoice != kLayerAll && &layer != currentLayer_) continue;
    if (!layer.IsVisible()) continue;
    scanned[static_cast<std::size_t>(i)] = 1;
    hits.clear();
    if (lookup) {
      IndexAt(i).Query(band, hits);
      SortHits(hits);
    } else {
      std::uint32_t k = 0;
      layer.ForEachMember([&](TCadObj& m) { hits.push_back({k++, &m}); });
    }
    for (const TLayerIndex::Hit& h : hits) {
      TCadObj& m = *h.entity;
      if (m.IsVisited() || !m.InFrame(canvas, entirely)) continue;
      if (markMode == kMarkChained) {
        if (chains) chains->Treat(m, canvas, point);
      } else if (m.IsMarked()) {
        m.Unmark();
      } else {
        m.Mark();
      }
    }
  }

  int count = 0;
  if (markMode == kMarkChained) {
    if (chains) count = chains->UpdateMarkGroup(markGroup);
  } else {
    // Marks on layers that were not scanned (hidden, or not the current one)
    // stay in the mark group; only the scanned ones count for the answer.
    markGroup.ClearMarked();
    for (int i = 0; i < n; ++i) {
      const bool counts = scanned[static_cast<std::size_t>(i)] != 0;
      layers_.At(i)->ForEachMember([&](TCadObj& m) {
        if (!m.IsMarked()) return;
        markGroup.AddMarked(&m);
        if (counts) ++count;
      });
    }
  }
  const bool textChanged = text_->MarkInWindow(canvas, shift, layerChoice, markMode);
  chains.reset();
  ClearVisited();
  return textChanged || count > 0;
}

int TCadLayout::MoveMarkedToLayer(int target, bool copy, TMarkGroup* markGroup) {
  TCadGroup* to = layers_.At(target);
  if (!to) return -1;
  TBox markedText;
  const bool textMoves = text_->Extents(true, markedText);
  const auto number = static_cast<std::int16_t>(target);
  int moved = 0;
  for (int i = 0; i < layers_.Count(); ++i) {
    TCadGroup* from = layers_.At(i);
    if (from == to) continue;
    for (TCadObj* m : from->MemberList()) {
      if (!m->IsMarked() || m->Owner() != from) continue;
      if (copy) {
        std::unique_ptr<TCadObj> c = m->Clone();
        if (!c) continue;
        c->SetFlags(ofVisible);
        c->SetLayer(number);
        if (TCadObj* e = to->InsertMember(std::move(c))) e->SetLayer(number);
      } else {
        std::unique_ptr<TCadObj> e = from->ExtractMember(m);
        if (!e) continue;
        e->SetFlags(e->Flags() & ofVisible);
        if (markGroup) markGroup->RemoveMarked(e.get());
        if (TCadObj* in = to->InsertMember(std::move(e))) in->SetLayer(number);
      }
      ++moved;
    }
  }
  text_->MoveMarkedToLayer(number, copy);
  UpdateExtents();
  if (moved > 0 || textMoves) Modified();
  return moved;
}

// ---------------------------------------------------------------------------
// Open ends (the overlaps are in layout_overlaps.cpp)
// ---------------------------------------------------------------------------

namespace {

// Cells of side `tol` for the open-end search. Keys are clamped far beyond
// any drawing, which keeps them ordered: points within tol of each other
// lie in neighbouring (or the same) cells.
std::int64_t CellOf(double v, double tol, bool low) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  const double c = std::floor(v / tol);
  if (std::isnan(c)) return low ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  if (c <= -kLimit) return -static_cast<std::int64_t>(kLimit);
  if (c >= kLimit) return static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(c);
}

struct EndPoint {
  std::int64_t cx, cy;
  TPointD p;
  std::uint32_t owner;  // position of the member in scan order
  std::uint32_t which;  // 2 · owner for its start point, + 1 for its end point
};

}  // namespace

void TCadLayout::FindOpenEnds(TMarkerList& result) {
  result.Clear();
  const double tol = Settings().chainTolerance;
  std::vector<TCadObj*> all;
  for (TCadGroup* layer : layers_) {
    if (!layer->IsVisible()) continue;
    layer->ForEachMember([&](TCadObj& m) { all.push_back(&m); });
  }
  // With no positive tolerance nothing meets: every end is open. A point
  // that is not finite is never within the tolerance of another.
  const bool searchable = tol > 0;
  std::vector<EndPoint> points;
  if (searchable) {
    points.reserve(2 * all.size());
    for (std::uint32_t k = 0; k < all.size(); ++k) {
      const TPointD ends[2] = {all[k]->GetStartPoint(), all[k]->GetEndPoint()};
      for (std::uint32_t w = 0; w < 2; ++w) {
        const TPointD p = ends[w];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        points.push_back({CellOf(p.x, tol, true), CellOf(p.y, tol, true), p, k, 2 * k + w});
      }
    }
    std::sort(points.begin(), points.end(),
              [](const EndPoint& a, const EndPoint& b) { return a.cx != b.cx ? a.cx < b.cx : a.cy < b.cy; });
  }
  // Each point's column (the run of points with its cx), found once.
  const std::size_t n = points.size();
  std::vector<std::uint32_t> columnBegin(n), columnEnd(n);
  for (std::size_t b = 0; b < n;) {
    std::size_t e = b + 1;
    while (e < n && points[e].cx == points[b].cx) ++e;
    for (std::size_t j = b; j < e; ++j) {
      columnBegin[j] = static_cast<std::uint32_t>(b);
      columnEnd[j] = static_cast<std::uint32_t>(e);
    }
    b = e;
  }
  // Whether each point meets another member's point. In its own column the
  // candidates lie right next to it; other columns in reach are searched by
  // their rows.
  std::vector<char> met(2 * all.size(), 0);
  for (std::size_t i = 0; i < n; ++i) {
    const EndPoint& q = points[i];
    const std::int64_t x0 = CellOf(q.p.x - tol, tol, true), x1 = CellOf(q.p.x + tol, tol, false);
    const std::int64_t y0 = CellOf(q.p.y - tol, tol, true), y1 = CellOf(q.p.y + tol, tol, false);
    auto meets = [&](std::size_t j) { return points[j].owner != q.owner && SamePoint(q.p, points[j].p, tol); };
    bool found = false;
    for (std::size_t j = i; !found && j-- > columnBegin[i] && points[j].cy >= y0;) found = meets(j);
    for (std::size_t j = i + 1; !found && j < columnEnd[i] && points[j].cy <= y1; ++j) found = meets(j);
    auto searchColumn = [&](std::size_t b, std::size_t e) {
      const auto first = points.begin() + static_cast<std::ptrdiff_t>(b);
      const auto last = points.begin() + static_cast<std::ptrdiff_t>(e);
      const auto row = std::lower_bound(first, last, y0, [](const EndPoint& pt, std::int64_t y) { return pt.cy < y; });
      std::size_t j = static_cast<std::size_t>(row - points.begin());
      for (; !found && j < e && points[j].cy <= y1; ++j) found = meets(j);
    };
    for (std::size_t e = columnBegin[i]; !found && e > 0 && points[e - 1].cx >= x0; e = columnBegin[e - 1])
      searchColumn(columnBegin[e - 1], e);
    for (std::size_t b = columnEnd[i]; !found && b < n && points[b].cx <= x1; b = columnEnd[b])
      searchColumn(b, columnEnd[b]);
    met[q.which] = found;
  }
  for (std::uint32_t k = 0; k < all.size(); ++k) {
    const TCadObj& m = *all[k];
    if (TagCast<TCadCirc>(&m)) continue;
    if (!met[2 * k]) result.Add(std::make_unique<TMarker>(m.GetStartPoint()));
    if (!met[2 * k + 1]) result.Add(std::make_unique<TMarker>(m.GetEndPoint()));
  }
}

// ---------------------------------------------------------------------------
// Slots
// ---------------------------------------------------------------------------

double TCadLayout::DistanceTo(TPointD p) const {
  double best = FarValue;
  for (const TCadGroup* layer : layers_)
    if (layer->IsVisible()) best = std::min(best, layer->DistanceTo(p));
  return best;
}

bool TCadLayout::ClassAccepts(const TCadObj& other) const { return TagCast<TCadLayout>(&other) != nullptr; }

void TCadLayout::MemberChanged(TCadObj& member, TChange change) {
  // A layer's own extents or number: nothing to follow. Inside a bulk
  // change the geometry is settled per layer afterwards: no lookup per member.
  if (member.Owner() == this || (bulkGeometry_ && change == TChange::Geometry)) return;
  TLayerIndex* li = IndexOf(member.Owner());
  if (!li) return;  // not a layer's member (an outline of a character, a found part)
  switch (change) {
    case TChange::Inserted: li->Inserted(member); break;
    case TChange::Geometry:
      if (!bulkGeometry_) li->Changed(member);
      break;
    case TChange::Removing: li->Removing(member); break;
    case TChange::Layer: break;
  }
}

}  // namespace qm
