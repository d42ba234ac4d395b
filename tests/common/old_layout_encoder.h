#pragma once
// Test-only: writes a galaxy in the old layout (files of versions below
// 5.0: 16-bit tags, kinds, levels, numbers, colours and counts; no Ref, no
// Mark, no lead lists and none of the group's later fields). The program
// never writes this layout; tests and the fuzzer's seeds use it to make
// files the reader must accept.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/common_objects.h"

namespace qm::fixtures {

class TOldLayoutEncoder {
 public:
  static std::string Encode(const TCommonGalaxy& g, double version = 4.0) {
    TOldLayoutEncoder e;
    e.I16(3000);
    e.F64(version);
    e.out_.append(72, '\0');
    e.Common(g);
    e.Point(g.MinPt);
    e.Point(g.MaxPt);
    e.List(static_cast<int>(g.Groups().size()));
    for (const auto& group : g.Groups()) {
      e.I16(3008);
      e.Common(*group);
      char name[41] = {};
      std::memcpy(name, group->Name.data(), std::min<std::size_t>(group->Name.size(), 40));
      e.out_.append(name, 41);
      e.I16(group->Style);
      e.I16(group->Visible);
      e.I16(group->Colour);
      e.Point(group->MinPt);
      e.Point(group->MaxPt);
      e.Chain(group->Root());
    }
    return e.out_;
  }

 private:
  void I16(int v) {
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    out_.push_back(static_cast<char>(u & 0xFF));
    out_.push_back(static_cast<char>(u >> 8));
  }
  void F64(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
  }
  void Point(const Vec3f& p) {
    F64(p.x);
    F64(p.y);
    F64(p.z);
  }
  // Marker, count, count again, max(4, count div 2).
  void List(int n) {
    I16(50);
    I16(n);
    I16(n);
    I16(n / 2 > 4 ? n / 2 : 4);
  }
  void Common(const TCommonGraphObj& o) {
    I16(o.Tag);
    I16(o.Kind);
    Point(o.P1);
    Point(o.P2);
  }
  void Chain(const TCommonChain& c) {
    Common(c);
    I16(c.Level);
    List(static_cast<int>(c.Children().size()));
    for (const auto& child : c.Children()) {
      I16(3007);
      Chain(*child);
    }
    I16(c.Number);
    I16(c.Colour);
    Point(c.MinPt);
    Point(c.MaxPt);
    I16(c.Direction);
    List(static_cast<int>(c.Entities().size()));
    for (const auto& e : c.Entities()) Entity(*e);
  }
  void Entity(const TCommonGraphObj& e) {
    switch (e.ClassKind()) {
      case kCommonArc:
        I16(3002);
        Common(e);
        F64(static_cast<const TCommonArc&>(e).Bulge);
        break;
      case kCommonCircle:
        I16(3003);
        Common(e);
        Point(static_cast<const TCommonCircle&>(e).Centre);
        F64(static_cast<const TCommonCircle&>(e).Radius);
        break;
      case kCommonPoint:
        I16(3005);
        Common(e);
        break;
      case kCommonSpline:
        I16(3006);
        Common(e);
        Point(static_cast<const TCommonSpline&>(e).Control);
        F64(static_cast<const TCommonSpline&>(e).Weight);
        break;
      default:
        I16(3004);
        Common(e);
        break;
    }
  }
  std::string out_;
};

}  // namespace qm::fixtures
