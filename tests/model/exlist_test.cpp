// The owning list's position lookup, checked against a plain vector through
// every kind of change, and its batch replacement (used by groups).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "model/exlist.h"
#include "model/layout.h"
#include "model/refs.h"
#include "model_fixture.h"

namespace qm::test {
namespace {

struct Item : TListPosition {
  explicit Item(int v) : value(v) {}
  int value;
};
using List = TExList<Item>;

std::vector<int> Values(const List& list) {
  std::vector<int> out;
  for (const Item* i : list) out.push_back(i->value);
  return out;
}

// Random changes of every kind, each followed by a lookup of every item and
// of items that left: the answers are those of a linear search.
TEST(ExList, PositionsFollowEveryChange) {
  std::mt19937 rng(17);
  List list;
  std::vector<Item*> model;  // what the list must hold, in order
  std::vector<std::unique_ptr<Item>> gone;  // items that left (kept alive to be looked up)
  int next = 0;
  auto pick = [&](std::size_t n) { return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n)(rng)); };
  for (int step = 0; step < 600; ++step) {
    const int n = static_cast<int>(model.size());
    switch (pick(5)) {
      case 0:
        model.push_back(list.Add(std::make_unique<Item>(next++)));
        break;
      case 1: {  // insert in the middle
        const int at = pick(static_cast<std::size_t>(n));
        model.insert(model.begin() + at, list.Insert(at, std::make_unique<Item>(next++)));
        break;
      }
      case 2:  // take one out of the middle
        if (n > 0) {
          const int at = pick(static_cast<std::size_t>(n - 1));
          gone.push_back(list.Extract(model[static_cast<std::size_t>(at)]));
          ASSERT_EQ(gone.back().get(), model[static_cast<std::size_t>(at)]);
          model.erase(model.begin() + at);
        }
        break;
      case 3: {  // free every item with a value divisible by 7
        std::erase_if(model, [](const Item* i) { return i->value % 7 == 0; });
        list.DeleteIf([](const Item& i) { return i.value % 7 == 0; });
        break;
      }
      case 4:
      case 5: {  // replace a few by 0..2 pieces each
        std::vector<List::Replacement> batch;
        for (int k = 0; k < 3 && n > 0; ++k) {
          List::Replacement r;
          r.item = model[static_cast<std::size_t>(pick(static_cast<std::size_t>(n - 1)))];
          for (int p = pick(2); p > 0; --p) r.pieces.push_back(std::make_unique<Item>(next++));
          batch.push_back(std::move(r));
        }
        std::vector<std::pair<const Item*, std::vector<Item*>>> expected;
        for (const auto& r : batch) {
          std::vector<Item*> pieces;
          for (const auto& p : r.pieces) pieces.push_back(p.get());
          if (std::none_of(expected.begin(), expected.end(), [&](const auto& e) { return e.first == r.item; }))
            expected.emplace_back(r.item, pieces);
        }
        for (auto& taken : list.ReplaceMany(batch, [](Item&, List::Replacement&) {})) gone.push_back(std::move(taken));
        std::vector<Item*> after;
        for (Item* i : model) {
          auto e = std::find_if(expected.begin(), expected.end(), [&](const auto& x) { return x.first == i; });
          if (e == expected.end())
            after.push_back(i);
          else
            after.insert(after.end(), e->second.begin(), e->second.end());
        }
        model = std::move(after);
        break;
      }
    }
    ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
    for (int i = 0; i < list.Count(); ++i) {
      ASSERT_EQ(list.At(i), model[static_cast<std::size_t>(i)]);
      ASSERT_EQ(list.IndexOf(model[static_cast<std::size_t>(i)]), i) << "step " << step;
    }
    for (const auto& g : gone) ASSERT_EQ(list.IndexOf(g.get()), -1);
  }
  // A list moved from is empty and starts numbering again.
  List moved = std::move(list);
  EXPECT_EQ(list.Count(), 0);
  Item* a = list.Add(std::make_unique<Item>(-1));
  EXPECT_EQ(list.IndexOf(a), 0);
  EXPECT_EQ(moved.IndexOf(a), -1);
}

TEST(ExList, ReplaceManyKeepsOrderAndLeavesBadEntriesAlone) {
  List list;
  std::vector<Item*> item;
  for (int v = 0; v < 6; ++v) item.push_back(list.Add(std::make_unique<Item>(v)));
  auto entry = [](const Item* target, std::vector<int> pieces) {
    List::Replacement r;
    r.item = target;
    for (int v : pieces) r.pieces.push_back(std::make_unique<Item>(v));
    return r;
  };
  Item outsider(99);
  std::vector<List::Replacement> batch;
  batch.push_back(entry(item[4], {40}));
  batch.push_back(entry(item[0], {}));  // goes without a replacement
  batch.push_back(entry(item[2], {20, 21}));
  batch.push_back(entry(item[2], {22}));  // named twice: left out
  batch.push_back(entry(&outsider, {98}));  // not listed: left out
  batch.push_back(entry(item[5], {50}));
  std::vector<int> seen;
  auto taken = list.ReplaceMany(batch, [&](Item& i, List::Replacement&) {
    EXPECT_EQ(list.Count(), 6);  // unchanged while the callback runs
    seen.push_back(i.value);
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 4, 5}));
  EXPECT_EQ(Values(list), (std::vector<int>{1, 20, 21, 3, 40, 50}));
  ASSERT_EQ(taken.size(), 4u);
  for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i]->value, seen[i]);
  EXPECT_EQ(batch[3].item, nullptr);
  ASSERT_EQ(batch[3].pieces.size(), 1u);
  EXPECT_EQ(batch[3].pieces[0]->value, 22);
  EXPECT_EQ(batch[4].item, nullptr);
  EXPECT_EQ(batch[4].pieces.size(), 1u);
  EXPECT_TRUE(batch[2].pieces.empty());
  EXPECT_EQ(list.IndexOf(item[3]), 3);
  EXPECT_EQ(list.IndexOf(item[2]), -1);
}

// A line that, when freed, records how many members its group holds then.
class Witness : public TCadLine {
 public:
  Witness(TPointD a, TPointD b, int* seen) : TCadLine(a, b), seen_(seen) {}
  ~Witness() override {
    if (auto* g = dynamic_cast<TCadGroup*>(Owner())) *seen_ = g->MemberCount();
  }

 private:
  int* seen_;
};

using GroupReplace = ModelTest;

// Through a layout: the layer's index, the mark group, references and the
// extents follow a batch replacement.
TEST_F(GroupReplace, ReplaceMembersKeepsIndexMarksAndExtents) {
  TCadLayout layout;
  TCadGroup* layer = layout.AddLayer("", 1);
  int seenAtFree = -1;
  std::vector<TCadObj*> m;
  for (int i = 0; i < 5; ++i) m.push_back(layer->InsertMember(Line(i * 10, 0, i * 10 + 1, 0)));
  TCadObj* edge = layer->InsertMember(std::make_unique<Witness>(TPointD{50, 0}, TPointD{51, 5}, &seenAtFree));
  TMarkGroup marks;
  m[1]->Mark();
  marks.AddMarked(m[1]);
  EXPECT_EQ(layout.FindNearest(nullptr, 0.1, {10.5, 0}), m[1]);  // the index is built
  TEntityRef<TCadObj> ref(m[1]);

  std::vector<TMemberReplacement> batch(3);
  batch[0].item = m[1];
  batch[0].pieces.push_back(Line(10, 0, 10.5, 0));
  batch[0].pieces.push_back(Line(10.5, 0, 11, 0));
  batch[0].pieces[1]->Mark();
  batch[1].item = m[3];  // no pieces: just goes
  batch[2].item = edge;
  batch[2].pieces.push_back(Line(50, 0, 51, 1));
  std::vector<TCadObj*> pieces{batch[0].pieces[0].get(), batch[0].pieces[1].get(), batch[2].pieces[0].get()};
  EXPECT_EQ(layer->ReplaceMembers(batch, &marks), 3);

  EXPECT_EQ(layer->MemberList(), (std::vector<TCadObj*>{m[0], pieces[0], pieces[1], m[2], m[4], pieces[2]}));
  EXPECT_EQ(seenAtFree, 6);  // freed once the group held the result
  EXPECT_FALSE(ref);
  EXPECT_EQ(marks.MemberCount(), 1);  // the replaced member left, the marked piece joined
  EXPECT_TRUE(marks.Contains(pieces[1]));
  for (TCadObj* p : pieces) EXPECT_EQ(p->Owner(), layer);
  EXPECT_EQ(layout.FindNearest(nullptr, 0.1, {10.7, 0}), pieces[1]);
  EXPECT_EQ(layout.FindNearest(nullptr, 0.1, {30.5, 0}), nullptr);
  // The member at the edge went: the extents shrank to what is left.
  EXPECT_EQ(layer->GetExtents(), (TBox{{0, 0}, {51, 1}}));
  EXPECT_EQ(layout.LayerExtents(0), layer->GetExtents());
  EXPECT_EQ(layer->Members().IndexOf(m[4]), 4);
}

}  // namespace
}  // namespace qm::test
