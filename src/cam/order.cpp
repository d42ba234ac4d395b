/*
 * Orders the items (point chains, closed or open, some reversible, each with a stage) to shorten
 * the travel between one chain's exit and the next one's entry. Stages never mix: items are
 * grouped by stage and keep drawing order inside each stage. OrderChains builds the drawing order
 * as a baseline and a nearest-neighbour order using an R-tree per stage. When every chain is
 * closed or reversible, it improves each stage with budgeted 2-opt over neighbour lists. It then
 * re-picks the start vertices of closed chains and keeps the result only if its travel is strictly
 * below the drawing order's.
 */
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

// Each chain's 2-opt candidates are limited to this many nearby chains.
constexpr int kNeighbours = 8;

double Dist(TPointD a, TPointD b) { return std::hypot(b.x - a.x, b.y - a.y); }
BPoint B(TPointD p) { return BPoint(p.x, p.y); }
// The item sits in the high 32 bits and the vertex in the low 32, so tree entries are unique and
// remove() can find the exact entry.
std::uint64_t Key(std::size_t item, std::size_t vertex) { return (static_cast<std::uint64_t>(item) << 32) | vertex; }

// Closed chains are entered and left at the same vertex, so their `reversed` flag does not change
// Entry or Exit. Open chains swap their ends when reversed. Travel sums only the exit-to-entry
// links, not the link from the start point.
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

// Closed chains start at the vertex nearest the previous exit. Open chains are never reversed.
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

// For each stage, indexes every possible entry point: all vertices of closed chains, and the first
// vertex of open chains plus the last one when reversible. It repeatedly takes the entry nearest
// the current position and removes all of that item's entries. The position carries over from one
// stage to the next.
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

// 2-opt on one stage's chains, an open path closed into a cycle by a
// dummy chain at no distance from any other: a segment reversal may then
// reverse the shorter side of the cycle (the other side gives the same
// path read backwards, of the same travel).
class TTwoOpt {
 public:
  // Appends the dummy and maps each item to its index in t_. pos_ is indexed by item number, so it
  // is sized for all items even though t_ holds one stage.
  TTwoOpt(const TTour& tour, std::vector<TOrderStep>& t, std::int64_t& budget)
      : tour_(tour), t_(t), budget_(budget), pos_(tour.items.size()) {
    t_.push_back({-1, false, 0});  // the dummy
    for (std::size_t k = 0; k + 1 < t_.size(); ++k) pos_[static_cast<std::size_t>(t_[k].item)] = k;
  }
  void Run();

 private:
  std::size_t N() const { return t_.size(); }
  bool Dummy(std::size_t k) const { return t_[k].item < 0; }
  // Between the exit (or entry) of one and the entry (or exit) of another;
  // 0 when either is the dummy.
  double D(std::size_t a, bool aExit, std::size_t b, bool bExit) const {
    if (Dummy(a) || Dummy(b)) return 0;
    return Dist(aExit ? tour_.Exit(t_[a]) : tour_.Entry(t_[a]), bExit ? tour_.Exit(t_[b]) : tour_.Entry(t_[b]));
  }
  // Reversing b = a+1 .. c (cyclic), d = c+1: the gain in travel.
  double Gain(std::size_t a, std::size_t c) const {
    const std::size_t b = (a + 1) % N(), d = (c + 1) % N();
    return D(a, true, b, false) + D(c, true, d, false) - D(a, true, c, true) - D(b, false, d, false);
  }
  void Reverse(std::size_t a, std::size_t c);
  bool TryItem(std::size_t item);
  void BuildNeighbours();
  void Touch(std::size_t k) {
    if (Dummy(k)) return;
    const auto item = static_cast<std::size_t>(t_[k].item);
    if (!queued_[item]) {
      queued_[item] = 1;
      queue_.push_back(item);
    }
  }

  const TTour& tour_;
  std::vector<TOrderStep>& t_;
  std::int64_t& budget_;
  std::vector<std::size_t> pos_;
  std::vector<std::array<std::int32_t, kNeighbours>> near_;
  std::deque<std::size_t> queue_;
  std::vector<char> queued_;
};

// Indexes each chain's entry, plus the exit of open chains (a closed chain's exit is its entry).
// For each chain it asks for kNeighbours + 2 nearest points from its exit, and from its entry when
// open, so that hits on its own points and repeated items still leave up to 8 distinct others.
// Building costs 8 budget units per chain.
void TTwoOpt::BuildNeighbours() {
  std::vector<Entry> entries;
  for (std::size_t k = 0; k + 1 < N(); ++k) {
    const auto item = static_cast<std::size_t>(t_[k].item);
    entries.emplace_back(B(tour_.Entry(t_[k])), Key(item, 0));
    if (!tour_.items[item].closed) entries.emplace_back(B(tour_.Exit(t_[k])), Key(item, 1));
  }
  Tree tree(entries);
  near_.assign(tour_.items.size(), {});
  std::vector<Entry> found;
  for (std::size_t k = 0; k + 1 < N(); ++k) {
    const auto item = static_cast<std::size_t>(t_[k].item);
    auto& list = near_[item];
    list.fill(-1);
    found.clear();
    tree.query(bgi::nearest(B(tour_.Exit(t_[k])), kNeighbours + 2), std::back_inserter(found));
    if (!tour_.items[item].closed)
      tree.query(bgi::nearest(B(tour_.Entry(t_[k])), kNeighbours + 2), std::back_inserter(found));
    int n = 0;
    for (const Entry& e : found) {
      const auto other = static_cast<std::int32_t>(e.second >> 32);
      if (static_cast<std::size_t>(other) == item || std::find(list.begin(), list.end(), other) != list.end()) continue;
      if (n < kNeighbours) list[static_cast<std::size_t>(n++)] = other;
    }
    budget_ -= kNeighbours;
  }
}

// Reverses the shorter side of the cycle; the cycle is the same either way. With N 10, a 1 and c
// 8, the run 2..8 has length 7, so 9, 0, 1 (length 3) is reversed instead. Each moved chain flips
// `reversed`, and the chains at the four changed link ends are queued again.
void TTwoOpt::Reverse(std::size_t a, std::size_t c) {
  std::size_t b = (a + 1) % N(), d = (c + 1) % N();
  std::size_t len = (c + N() - b) % N() + 1;
  if (2 * len > N()) {  // the other side: d .. a
    b = d;
    c = a;
    len = N() - len;
  }
  for (std::size_t k = 0; k < len / 2; ++k) std::swap(t_[(b + k) % N()], t_[(c + N() - k) % N()]);
  for (std::size_t k = 0; k < len; ++k) {
    TOrderStep& s = t_[(b + k) % N()];
    if (s.item < 0) continue;
    s.reversed = !s.reversed;
    pos_[static_cast<std::size_t>(s.item)] = (b + k) % N();
  }
  budget_ -= static_cast<std::int64_t>(len);
  for (std::size_t k : {(b + N() - 1) % N(), b, c, (c + 1) % N()}) Touch(k);
}

// For each neighbour, end 0 tries a link between the two chains' exits and end 1 a link between
// their entries. Both directions of the reversal are tried. The first gain above 1e-9 is taken,
// and each neighbour checked costs one budget unit.
bool TTwoOpt::TryItem(std::size_t item) {
  const std::size_t k = pos_[item];
  for (int end = 0; end < 2; ++end) {
    // end 0: a new edge between exits (x_k, x_p); end 1: between entries (e_k, e_p).
    for (std::int32_t other : near_[item]) {
      if (other < 0) break;
      --budget_;
      const std::size_t p = pos_[static_cast<std::size_t>(other)];
      const std::size_t a = end == 0 ? k : (k + N() - 1) % N();
      const std::size_t c = end == 0 ? p : (p + N() - 1) % N();
      if (a == c) continue;
      if (Gain(a, c) > 1e-9) {
        Reverse(a, c);
        return true;
      }
      if (Gain(c, a) > 1e-9) {
        Reverse(c, a);
        return true;
      }
    }
  }
  return false;
}

void TTwoOpt::Run() {
  // With fewer than four positions, counting the dummy, every cycle is the same up to direction,
  // so no move can gain.
  if (N() >= 4) {
    BuildNeighbours();
    queued_.assign(tour_.items.size(), 0);
    for (std::size_t k = 0; k + 1 < N(); ++k) Touch(k);
    while (!queue_.empty() && budget_ > 0) {
      const std::size_t item = queue_.front();
      queue_.pop_front();
      queued_[item] = 0;
      // A chain whose move succeeded is queued again, from its new position, to look for further
      // gains.
      if (TryItem(item)) Touch(pos_[item]);
    }
  }
  // The path starts after the dummy.
  const auto dummy = static_cast<std::size_t>(
      std::find_if(t_.begin(), t_.end(), [](const TOrderStep& s) { return s.item < 0; }) - t_.begin());
  // Rotating so the dummy is last, then dropping it, leaves the open path.
  std::rotate(t_.begin(), t_.begin() + static_cast<std::ptrdiff_t>(dummy + 1), t_.end());
  t_.pop_back();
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

// Gives the nearest-neighbour order without 2-opt, together with the drawing order's travel for
// comparison.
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
  // With optimisation off or fewer than two items, the drawing order is the result.
  if (!optimize || items.size() < 2) {
    r.steps = std::move(drawing);
    r.travel = r.travelDrawingOrder;
    return r;
  }
  std::vector<TOrderStep> steps = NearestNeighbour(tour, from);
  // 2-opt reverses runs of chains, which flips open chains, so it runs only when each chain is
  // closed or reversible.
  const bool flippable = std::all_of(items.begin(), items.end(), [](const TOrderItem& i) { return i.closed || i.reversible; });
  if (flippable) {
    // A negative budget becomes 2000 per item plus 10000; for 50 items that is 110000. The budget
    // is passed by reference, so all stages draw on the same amount.
    if (budget < 0) budget = 2000 * static_cast<std::int64_t>(items.size()) + 10000;
    // Each stage on its own (its chains stay together, in stage order).
    std::vector<TOrderStep> all;
    for (std::size_t a = 0; a < steps.size();) {
      std::size_t b = a;
      // The nearest-neighbour order keeps stages contiguous, so each run here is one whole stage.
      const std::int32_t stage = items[static_cast<std::size_t>(steps[a].item)].stage;
      while (b < steps.size() && items[static_cast<std::size_t>(steps[b].item)].stage == stage) ++b;
      std::vector<TOrderStep> part(steps.begin() + static_cast<std::ptrdiff_t>(a), steps.begin() + static_cast<std::ptrdiff_t>(b));
      TTwoOpt(tour, part, budget).Run();
      all.insert(all.end(), part.begin(), part.end());
      a = b;
    }
    // Kept only when it is shorter than the nearest-neighbour order.
    if (tour.Travel(all) < tour.Travel(steps)) steps = std::move(all);
  }
  RepickStarts(tour, steps);
  const double travel = tour.Travel(steps);
  // A tie keeps the drawing order.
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
