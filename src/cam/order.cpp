#include "cam/order.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numeric>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

namespace qm::cam {

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using Entry = std::pair<BPoint, std::uint64_t>;  // (item << 32) | vertex
using Tree = bgi::rtree<Entry, bgi::rstar<16>>;

constexpr int kNeighbours = 8;

double Dist(TPointD a, TPointD b) { return std::hypot(b.x - a.x, b.y - a.y); }
BPoint B(TPointD p) { return BPoint(p.x, p.y); }
std::uint64_t Key(std::size_t item, std::size_t vertex) { return (static_cast<std::uint64_t>(item) << 32) | vertex; }

struct TTour {
  const std::vector<TOrderItem>& items;

  TPointD Entry(const TOrderStep& s) const {
    const auto& v = items[static_cast<std::size_t>(s.item)].vertices;
    if (items[static_cast<std::size_t>(s.item)].closed) return v[static_cast<std::size_t>(s.vertex)];
    return s.reversed ? v.back() : v.front();
  }
  TPointD Exit(const TOrderStep& s) const {
    const auto& v = items[static_cast<std::size_t>(s.item)].vertices;
    if (items[static_cast<std::size_t>(s.item)].closed) return v[static_cast<std::size_t>(s.vertex)];
    return s.reversed ? v.front() : v.back();
  }
  double Travel(const std::vector<TOrderStep>& steps) const {
    double t = 0;
    for (std::size_t k = 1; k < steps.size(); ++k) t += Dist(Exit(steps[k - 1]), Entry(steps[k]));
    return t;
  }
  // The closed chain's vertex nearest p.
  std::int32_t Nearest(std::size_t item, TPointD p) const {
    const auto& v = items[item].vertices;
    std::size_t best = 0;
    double bd = 1e300;
    for (std::size_t i = 0; i < v.size(); ++i)
      if (const double d = Dist(v[i], p); d < bd) bd = d, best = i;
    return static_cast<std::int32_t>(best);
  }
};

// Items by stage, each stage in the drawing's order.
std::vector<std::size_t> ByStage(const std::vector<TOrderItem>& items) {
  std::vector<std::size_t> idx(items.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return items[a].stage < items[b].stage; });
  return idx;
}

std::vector<TOrderStep> DrawingOrder(const TTour& tour, TPointD from) {
  std::vector<TOrderStep> steps;
  TPointD pos = from;
  for (std::size_t i : ByStage(tour.items)) {
    TOrderStep s;
    s.item = static_cast<std::int32_t>(i);
    if (tour.items[i].closed) s.vertex = tour.Nearest(i, pos);
    steps.push_back(s);
    pos = tour.Exit(s);
  }
  return steps;
}

std::vector<TOrderStep> NearestNeighbour(const TTour& tour, TPointD from) {
  const auto& items = tour.items;
  std::vector<TOrderStep> steps;
  steps.reserve(items.size());
  const std::vector<std::size_t> order = ByStage(items);
  TPointD pos = from;
  for (std::size_t a = 0; a < order.size();) {
    std::size_t b = a;
    while (b < order.size() && items[order[b]].stage == items[order[a]].stage) ++b;
    std::vector<Entry> entries;
    for (std::size_t k = a; k < b; ++k) {
      const std::size_t i = order[k];
      const auto& v = items[i].vertices;
      if (items[i].closed) {
        for (std::size_t j = 0; j < v.size(); ++j) entries.emplace_back(B(v[j]), Key(i, j));
      } else {
        entries.emplace_back(B(v.front()), Key(i, 0));
        if (items[i].reversible) entries.emplace_back(B(v.back()), Key(i, v.size() - 1));
      }
    }
    Tree tree(entries);  // bulk loaded
    std::vector<Entry> found;
    while (!tree.empty()) {
      found.clear();
      tree.query(bgi::nearest(B(pos), 1), std::back_inserter(found));
      const std::size_t item = found.front().second >> 32;
      const std::size_t vertex = found.front().second & 0xffffffffu;
      const auto& v = items[item].vertices;
      if (items[item].closed) {
        for (std::size_t j = 0; j < v.size(); ++j) tree.remove(Entry(B(v[j]), Key(item, j)));
      } else {
        tree.remove(Entry(B(v.front()), Key(item, 0)));
        if (items[item].reversible) tree.remove(Entry(B(v.back()), Key(item, v.size() - 1)));
      }
      TOrderStep s;
      s.item = static_cast<std::int32_t>(item);
      if (items[item].closed) s.vertex = static_cast<std::int32_t>(vertex);
      else s.reversed = vertex != 0;
      steps.push_back(s);
      pos = tour.Exit(s);
    }
    a = b;
  }
  return steps;
}

class TTwoOpt {
 public:
  TTwoOpt(const TTour& tour, std::vector<TOrderStep>& t, std::int64_t budget)
      : tour_(tour), t_(t), budget_(budget), pos_(tour.items.size()) {
    for (std::size_t k = 0; k < t_.size(); ++k) pos_[static_cast<std::size_t>(t_[k].item)] = k;
  }
  void Run();

 private:
  TPointD E(std::size_t k) const { return tour_.Entry(t_[k]); }
  TPointD X(std::size_t k) const { return tour_.Exit(t_[k]); }
  std::int32_t Stage(std::size_t k) const { return tour_.items[static_cast<std::size_t>(t_[k].item)].stage; }
  // Reversing t[i+1..j] (i < j): the gain in travel.
  double Gain(std::size_t i, std::size_t j) const {
    const std::size_t n = t_.size();
    double g = Dist(X(i), E(i + 1)) - Dist(X(i), X(j));
    if (j + 1 < n) g += Dist(X(j), E(j + 1)) - Dist(E(i + 1), E(j + 1));
    return g;
  }
  void Reverse(std::size_t i, std::size_t j);
  bool TryItem(std::size_t item);
  void BuildNeighbours();

  const TTour& tour_;
  std::vector<TOrderStep>& t_;
  std::int64_t budget_;
  std::vector<std::size_t> pos_;
  std::vector<std::array<std::int32_t, kNeighbours>> near_;
  std::deque<std::size_t> queue_;
  std::vector<char> queued_;
};

void TTwoOpt::BuildNeighbours() {
  std::vector<Entry> entries;
  for (std::size_t k = 0; k < t_.size(); ++k) {
    const auto item = static_cast<std::size_t>(t_[k].item);
    entries.emplace_back(B(E(k)), Key(item, 0));
    if (!tour_.items[item].closed) entries.emplace_back(B(X(k)), Key(item, 1));
  }
  Tree tree(entries);
  near_.assign(tour_.items.size(), {});
  std::vector<Entry> found;
  for (std::size_t k = 0; k < t_.size(); ++k) {
    const auto item = static_cast<std::size_t>(t_[k].item);
    auto& list = near_[item];
    list.fill(-1);
    found.clear();
    tree.query(bgi::nearest(B(X(k)), kNeighbours + 2), std::back_inserter(found));
    if (!tour_.items[item].closed) tree.query(bgi::nearest(B(E(k)), kNeighbours + 2), std::back_inserter(found));
    int n = 0;
    for (const Entry& e : found) {
      const auto other = static_cast<std::int32_t>(e.second >> 32);
      if (static_cast<std::size_t>(other) == item || std::find(list.begin(), list.end(), other) != list.end()) continue;
      if (n < kNeighbours) list[static_cast<std::size_t>(n++)] = other;
    }
    budget_ -= kNeighbours;
  }
}

void TTwoOpt::Reverse(std::size_t i, std::size_t j) {
  std::reverse(t_.begin() + static_cast<std::ptrdiff_t>(i + 1), t_.begin() + static_cast<std::ptrdiff_t>(j + 1));
  for (std::size_t k = i + 1; k <= j; ++k) {
    t_[k].reversed = !t_[k].reversed;
    pos_[static_cast<std::size_t>(t_[k].item)] = k;
  }
  budget_ -= static_cast<std::int64_t>(j - i);
  for (std::size_t k : {i, i + 1, j, j + 1})
    if (k < t_.size()) {
      const auto item = static_cast<std::size_t>(t_[k].item);
      if (!queued_[item]) {
        queued_[item] = 1;
        queue_.push_back(item);
      }
    }
}

bool TTwoOpt::TryItem(std::size_t item) {
  const std::size_t n = t_.size();
  const std::size_t k = pos_[item];
  for (int end = 0; end < 2; ++end) {
    // end 0: a new edge between exits (x_k, x_p); end 1: between entries (e_k, e_p).
    for (std::int32_t other : near_[item]) {
      if (other < 0) break;
      --budget_;
      const std::size_t p = pos_[static_cast<std::size_t>(other)];
      std::size_t i = std::min(k, p), j = std::max(k, p);
      if (end == 1) {
        if (i == 0) continue;
        --i, --j;
      }
      if (i >= j || j >= n || Stage(i + 1) != Stage(j)) continue;
      if (Gain(i, j) > 1e-9) {
        Reverse(i, j);
        return true;
      }
    }
  }
  return false;
}

void TTwoOpt::Run() {
  if (t_.size() < 3) return;
  BuildNeighbours();
  queued_.assign(tour_.items.size(), 1);
  for (const TOrderStep& s : t_) queue_.push_back(static_cast<std::size_t>(s.item));
  while (!queue_.empty() && budget_ > 0) {
    const std::size_t item = queue_.front();
    queue_.pop_front();
    queued_[item] = 0;
    if (TryItem(item) && !queued_[item]) {
      queued_[item] = 1;
      queue_.push_back(item);
    }
  }
}

// Closed chains start again at the vertex that shortens their two links.
void RepickStarts(const TTour& tour, std::vector<TOrderStep>& t) {
  for (std::size_t k = 1; k < t.size(); ++k) {
    const auto item = static_cast<std::size_t>(t[k].item);
    if (!tour.items[item].closed) continue;
    const TPointD prev = tour.Exit(t[k - 1]);
    const bool hasNext = k + 1 < t.size();
    const TPointD next = hasNext ? tour.Entry(t[k + 1]) : TPointD{};
    const auto& v = tour.items[item].vertices;
    double best = 1e300;
    for (std::size_t j = 0; j < v.size(); ++j) {
      const double d = Dist(prev, v[j]) + (hasNext ? Dist(v[j], next) : 0);
      if (d < best) best = d, t[k].vertex = static_cast<std::int32_t>(j);
    }
  }
}

}  // namespace

TOrderResult NearestNeighbourOrder(const std::vector<TOrderItem>& items, TPointD from) {
  TTour tour{items};
  TOrderResult r;
  r.steps = NearestNeighbour(tour, from);
  r.travel = tour.Travel(r.steps);
  r.travelDrawingOrder = tour.Travel(DrawingOrder(tour, from));
  return r;
}

TOrderResult OrderChains(const std::vector<TOrderItem>& items, TPointD from, bool optimize, std::int64_t budget) {
  TTour tour{items};
  TOrderResult r;
  std::vector<TOrderStep> drawing = DrawingOrder(tour, from);
  r.travelDrawingOrder = tour.Travel(drawing);
  if (!optimize || items.size() < 2) {
    r.steps = std::move(drawing);
    r.travel = r.travelDrawingOrder;
    return r;
  }
  std::vector<TOrderStep> steps = NearestNeighbour(tour, from);
  const bool flippable = std::all_of(items.begin(), items.end(), [](const TOrderItem& i) { return i.closed || i.reversible; });
  if (flippable) {
    if (budget < 0) budget = 60 * static_cast<std::int64_t>(items.size()) + 10000;
    TTwoOpt(tour, steps, budget).Run();
  }
  RepickStarts(tour, steps);
  const double travel = tour.Travel(steps);
  if (travel < r.travelDrawingOrder) {
    r.steps = std::move(steps);
    r.travel = travel;
  } else {
    r.steps = std::move(drawing);
    r.travel = r.travelDrawingOrder;
  }
  return r;
}

}  // namespace qm::cam
