/*
 * Builds and edits a group: a named, coloured container whose chains hang in a tree under a root
 * chain the group owns. With nesting on, a new chain goes under the deepest chain that contains
 * its first point, and it takes over the siblings it contains there, using a per-chain index built
 * on first use. Without nesting, the chain simply becomes a child of the given parent. ChainCount
 * and the group box grow as chains go in, and RecalcExtent rebuilds the box from the root's
 * children.
 */
#include "common/common_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <sstream>
#include <utility>

#include "common/common_detail.h"
#include "common/nest_index.h"
#include "common/param_block.h"

namespace qm {

using namespace common_detail;

// ===========================================================================
// TCommonGroup
// ===========================================================================

namespace {

// Stops at the first NUL or at kCommonNameBytes; with no NUL, find gives npos and only the length
// limit applies.
std::string CutName(std::string_view name) {
  name = name.substr(0, std::min(name.find('\0'), kCommonNameBytes));
  return std::string(name);
}

}  // namespace

TCommonGroup::TCommonGroup(std::string_view name, std::int32_t tag, std::int32_t colour)
    : TCommonGraphObj(kCommonGroup, tag),
      Name(CutName(name)),
      Colour(static_cast<std::int16_t>(colour)),
      Params(DefaultParamBlock()),
      root_(std::make_unique<TCommonChain>(1, tag, colour, nullptr)) {}

// Hands the chain back only when nesting and parent holds entities that do not contain its test
// point; otherwise the group keeps the chain and nullptr comes back.
std::unique_ptr<TCommonChain> TCommonGroup::InsertChain(std::unique_ptr<TCommonChain> chain, TCommonChain& parent,
                                                        bool nest) {
  if (!nest) {
    ++ChainCount;
    TCommonChain& c = parent.AddChild(std::move(chain));
    c.SetLevel(parent.Level + 1);
    GrowExtent(c.MinPt, c.MaxPt);
    return nullptr;
  }
  const TCommonGraphObj* first = chain->FirstEntity();
  // An empty chain tests with kUndefinedPoint.
  const Vec3f test = first ? first->GetStart() : kUndefinedPoint;
  TCommonChain* p = &parent;
  if (p->FirstEntity() && !p->Contains(test)) return chain;
  // Built on first use: the list is compacted, the children are numbered in list order, then they
  // are indexed.
  auto indexOf = [](TCommonChain& c) -> TNestIndex& {
    if (!c.nestIndex_) {
      c.nestIndex_ = std::make_unique<TNestIndex>();
      c.Compact();
      for (auto& child : c.children_) child->nestOrder_ = c.nestIndex_->nextOrder++;
      c.nestIndex_->count = c.children_.size();
      c.nestIndex_->Rebuild(c.children_);
    }
    return *c.nestIndex_;
  };
  // Descend while a child contains the test point (the first in list
  // order); every level passed counts the chain once more.
  for (;;) {
    // Example: a chain that enters two nested chains before stopping adds 3 to ChainCount.
    ++ChainCount;
    TCommonChain* into = nullptr;
    for (TCommonChain* child : indexOf(*p).BoxesHolding(test)) {
      if (child->Contains(test)) {
        into = child;
        break;
      }
    }
    if (!into) break;
    p = into;
  }
  // The chain becomes p's child and first takes under itself, in list
  // order, every sibling whose first point it contains.
  TNestIndex& index = indexOf(*p);
  std::vector<TCommonChain*> taken;
  for (TCommonChain* child : index.FirstPointsIn(*chain)) {
    if (chain->Contains(TNestIndex::FirstPoint(*child))) taken.push_back(child);
  }
  if (!taken.empty()) {
    for (TCommonChain* child : taken) index.Remove(child);
    // Taken in list order; each leaves a hole in the parent's list.
    for (TCommonChain* child : taken) chain->AddChild(std::move(p->children_[child->listPos_]));
    p->holes_ += taken.size();
    // Compacts once holes exceed half the list: 3 holes in a list of 5 trigger it, 2 do not.
    if (p->holes_ * 2 > p->children_.size()) p->Compact();
  }
  TCommonChain& c = p->AddChild(std::move(chain));
  c.SetLevel(p->Level + 1);
  GrowExtent(c.MinPt, c.MaxPt);
  return nullptr;
}

void TCommonGroup::AddChain(std::unique_ptr<TCommonChain> chain, bool nest) {
  // The chain's box must be current first, since InsertChain grows the group box from it.
  chain->RecalcExtent();
  if (nest) chain->ComputeDirection();
  // Only a root that holds entities (read from a foreign file) refuses a
  // chain; it then goes in without nesting.
  if (auto refused = InsertChain(std::move(chain), *root_, nest)) InsertChain(std::move(refused), *root_, false);
}

bool TCommonGroup::RecalcExtent(bool onlyVisible, bool onlyStyleOne) {
  // Both filters need the value to be exactly 1, and a rejected group keeps its old box. Only the
  // root's children count, not entities held on the root itself.
  if ((onlyVisible && Visible != 1) || (onlyStyleOne && Style != 1)) return false;
  MinPt = kEmptyMin;
  MaxPt = kEmptyMax;
  for (const auto& c : root_->Children()) {
    c->RecalcExtent();
    GrowExtent(c->MinPt, c->MaxPt);
  }
  return true;
}

void TCommonGroup::RemoveChain(const TCommonChain* chain) {
  // An unknown chain changes nothing; otherwise the box is rebuilt from the remaining children.
  if (!root_->DetachChild(chain)) return;  // freed (without recursion) here
  RecalcExtent(false, false);
}

void TCommonGroup::GetExtent(Vec3f& min, Vec3f& max) const {
  min = MinPt;
  max = MaxPt;
}

void TCommonGroup::Scale(double f) {
  TCommonGraphObj::Scale(f);
  ScaleP(MinPt, f);
  ScaleP(MaxPt, f);
  root_->Scale(f);
}

void TCommonGroup::Translate(double dx, double dy, double dz) {
  TCommonGraphObj::Translate(dx, dy, dz);
  TranslateP(MinPt, dx, dy, dz);
  TranslateP(MaxPt, dx, dy, dz);
  root_->Translate(dx, dy, dz);
}

void TCommonGroup::Rotate(double angle, double cx, double cy) {
  TCommonGraphObj::Rotate(angle, cx, cy);
  RotateXY(MinPt, std::cos(angle), std::sin(angle), cx, cy);
  RotateXY(MaxPt, std::cos(angle), std::sin(angle), cx, cy);
  root_->Rotate(angle, cx, cy);
}

void TCommonGroup::Dump(std::ostream& out) const {
  out << "Group : " << Name << "\n";
  out << "Group : " << Numbers({MinPt.x, MinPt.y, MaxPt.x, MaxPt.y}) << "\n";
  out << "Group sons count: " << ChainTotal() << " Group Entity count: " << root_->EntityCount() << "\n";
  for (const auto& c : root_->Children()) {
    out << "Entity count :" << c->EntityCount() << "\n";
    c->Dump(out);
  }
}

void TCommonGroup::ClearTags() {
  Tag = 0;
  root_->ClearTags();
}

}  // namespace qm
