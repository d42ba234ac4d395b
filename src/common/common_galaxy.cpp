/*
 * Keeps the top of the exchange model: an ordered list of owned groups and a box that is the union
 * of their boxes. AddGroup refreshes and merges each group's box as it arrives. AppendGroup and
 * DropEmptyGroups leave the box as it is, so RecalcExtent must follow them whenever the box is
 * needed. Transforms go to the base ends, the box corners and every group, and Draw brackets the
 * groups' drawing with the renderer's Begin and End.
 */
#include "common/common_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <sstream>
#include <utility>

#include "common/common_detail.h"

namespace qm {

using namespace common_detail;

// ===========================================================================
// TCommonGalaxy
// ===========================================================================

TCommonGalaxy::TCommonGalaxy(std::int32_t tag, float version) : TCommonGraphObj(kCommonGalaxy, tag) {
  Header.Version = version;
}

TCommonGalaxy::~TCommonGalaxy() = default;

// Refreshes the group over all its chains, ignoring visibility and style, before merging its box.
TCommonGroup& TCommonGalaxy::AddGroup(std::unique_ptr<TCommonGroup> group) {
  group->RecalcExtent(false, false);
  GrowExtent(group->MinPt, group->MaxPt);
  groups_.push_back(std::move(group));
  return *groups_.back();
}

TCommonGroup& TCommonGalaxy::AppendGroup(std::unique_ptr<TCommonGroup> group) {
  groups_.push_back(std::move(group));
  return *groups_.back();
}

// A group rejected by the flags returns false and adds nothing to the box.
void TCommonGalaxy::RecalcExtent(bool onlyVisible, bool onlyStyleOne) {
  MinPt = kEmptyMin;
  MaxPt = kEmptyMax;
  for (const auto& g : groups_) {
    if (g->RecalcExtent(onlyVisible, onlyStyleOne)) GrowExtent(g->MinPt, g->MaxPt);
  }
}

// Matched by address, so an unknown pointer changes nothing; erasing frees the group.
void TCommonGalaxy::RemoveGroup(const TCommonGroup* group) {
  auto it = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.get() == group; });
  if (it == groups_.end()) return;
  groups_.erase(it);
  RecalcExtent(false, false);
}

void TCommonGalaxy::DropEmptyGroups() {
  std::erase_if(groups_, [](const auto& g) { return g->ChainTotal() == 0; });
}

TCommonGroup* TCommonGalaxy::FindGroup(std::string_view name) const {
  for (const auto& g : groups_) {
    if (g->Name == name) return g.get();
  }
  return nullptr;
}

// Every chain in each tree counts, the root too, together with its lead-in and lead-out entities.
std::int64_t TCommonGalaxy::CountEntities() const {
  std::int64_t n = 0;
  for (const auto& g : groups_) {
    WalkTree(g->Root(), [&](const TCommonChain& c) {
      n += static_cast<std::int64_t>(c.Entities().size() + c.LeadIn().size() + c.LeadOut().size());
    });
  }
  return n;
}

void TCommonGalaxy::GetExtent(Vec3f& min, Vec3f& max) const {
  min = MinPt;
  max = MaxPt;
}

void TCommonGalaxy::Scale(double f) {
  TCommonGraphObj::Scale(f);
  ScaleP(MinPt, f);
  ScaleP(MaxPt, f);
  for (auto& g : groups_) g->Scale(f);
}

void TCommonGalaxy::Translate(double dx, double dy, double dz) {
  TCommonGraphObj::Translate(dx, dy, dz);
  TranslateP(MinPt, dx, dy, dz);
  TranslateP(MaxPt, dx, dy, dz);
  for (auto& g : groups_) g->Translate(dx, dy, dz);
}

void TCommonGalaxy::Rotate(double angle, double cx, double cy) {
  TCommonGraphObj::Rotate(angle, cx, cy);
  RotateXY(MinPt, std::cos(angle), std::sin(angle), cx, cy);
  RotateXY(MaxPt, std::cos(angle), std::sin(angle), cx, cy);
  for (auto& g : groups_) g->Rotate(angle, cx, cy);
}

void TCommonGalaxy::Dump(std::ostream& out) const {
  for (const auto& g : groups_) g->Dump(out);
}

void TCommonGalaxy::Draw(TCommonRenderer& renderer) const {
  renderer.Begin();
  const int palette = renderer.PaletteSize();
  for (const auto& g : groups_) {
    if (g->Visible == 0) continue;
    if (palette > 0) {
      // Colour −1 with 16 entries wraps to 15. A colour equal to the background moves up one, and
      // past the last entry it wraps to 0.
      int colour = ((g->Colour % palette) + palette) % palette;
      if (colour == renderer.BackgroundColour()) ++colour;
      if (colour >= palette) colour = 0;
      renderer.SetColour(colour);
    }
    std::uint16_t dash = 0;
    // Bit 2 wins when both bits are set; the dash is cleared after each group so it does not carry
    // over to the next one.
    if (g->Style & 1) dash = 0x9999;
    if (g->Style & 2) dash = 0xA5A5;
    if (dash) renderer.SetDash(dash);
    g->Draw(renderer);
    if (dash) renderer.SetDash(0);
  }
  renderer.End();
}

void TCommonGalaxy::ClearTags() {
  Tag = 0;
  for (auto& g : groups_) g->ClearTags();
}

}  // namespace qm
