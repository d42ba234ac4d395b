/*
 * Reads and writes the common geometry file as a flat byte stream. TReader walks the header, the
 * group list, each group's chain tree and every chain's entity lists, picking the old or new field
 * widths from the header version. It records the first failure with its offset and the refused
 * value, and Run turns that into an error kind and a message. TWriter emits the same structure,
 * always in the new layout, with each chain's children written between its head and its tail.
 * LoadCommonFile and SaveCommonFile wrap these with whole-file reading and an atomic write.
 */
#include "common/mailbox_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/byte_io.h"
#include "platform/atomic_file.h"

namespace qm {

// The final return covers values outside the enumerators, which the switch does not catch.
const char* CommonFileErrorText(TCommonFileError e) {
  switch (e) {
    case TCommonFileError::None: return "no error";
    case TCommonFileError::Missing: return "no such file";
    case TCommonFileError::CannotRead: return "cannot be read";
    case TCommonFileError::Truncated: return "truncated";
    case TCommonFileError::BadTag: return "bad tag";
    case TCommonFileError::BadCount: return "bad count";
    case TCommonFileError::BadVersion: return "version not finite";
    case TCommonFileError::NoGroup: return "no group";
    case TCommonFileError::NoEntity: return "no entity";
  }
  return "unknown error";
}

namespace {

// Sizes that bound the counts: a list of n records needs at least n times
// its smallest record.
constexpr std::size_t kPoint = 24;
// New common part: tag, ref and kind as Int32 (12), two points (48) and the mark (4), so 64 bytes;
// the old one has Int16 tag and kind and the two points, 52 bytes.
constexpr std::size_t kCommonNew = 4 + 4 + 4 + 2 * kPoint + 4;
constexpr std::size_t kCommonOld = 2 + 2 + 2 * kPoint;
// Marker Int16 plus Int32 count and capacity is 10 bytes; the old prefix uses Int16 count and two
// more Int16 fields, 8 bytes.
constexpr std::size_t kListNew = 2 + 4 + 4;
constexpr std::size_t kListOld = 2 + 2 + 2 + 2;
// A chain with no children or entities: common, level, child-list prefix, number and colour, two
// box points, direction, then three entity-list prefixes (only one in the old layout). New:
// 64+4+10+8+48+2+30 = 166 bytes.
constexpr std::size_t kChainNew = kCommonNew + 4 + kListNew + 8 + 2 * kPoint + 2 + 3 * kListNew;
constexpr std::size_t kChainOld = kCommonOld + 2 + kListOld + 4 + 2 * kPoint + 2 + kListOld;
constexpr std::size_t kNameBytes = 41;
// A group always holds its root chain, so its smallest record includes one empty chain; the new
// layout adds ChainCount, the parameter block and 10 bytes of spares.
constexpr std::size_t kGroupNew = kCommonNew + kNameBytes + 6 + 2 * kPoint + kChainNew + 4 + kParamBlockBytes + 10;
constexpr std::size_t kGroupOld = kCommonOld + kNameBytes + 6 + 2 * kPoint + kChainOld;

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

class TReader {
 public:
  // With `keep` false, entity records are parsed and checked but never stored.
  TReader(std::string_view bytes, bool keep) : in_(bytes), keep_(keep) {}

  // Success needs the whole structure read, at least one group, and, when entities are kept, at
  // least one entity; only then is result set to 0.
  TCommonReadResult Run() {
    auto galaxy = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
    if (ReadGalaxy(*galaxy)) {
      r_.galaxy = std::move(galaxy);
      // The galaxy is handed over even for NoGroup and NoEntity, while result stays −1.
      if (r_.galaxy->GroupTotal() == 0) {
        r_.error = TCommonFileError::NoGroup;
        r_.message = "no group";
      } else if (keep_ && r_.galaxy->CountEntities() == 0) {
        r_.error = TCommonFileError::NoEntity;
        r_.message = "no entity";
      } else {
        r_.result = 0;
      }
      return std::move(r_);
    }
    // No recorded error means the byte reader ran out without Fail being called, so it counts as a
    // plain truncation at the reader's own failure offset.
    if (r_.error == TCommonFileError::None) {
      r_.error = TCommonFileError::Truncated;
      r_.offset = in_.FailOffset();
    }
    switch (r_.error) {
      case TCommonFileError::Truncated:
        r_.message = "truncated at byte ";
        // A positive badValue under Truncated can only come from ListCount's room check, because a
        // zero count always fits; it gets its own message naming the count and the bytes left.
        if (r_.badValue > 0) {
          r_.message = "truncated: the list at byte " + std::to_string(r_.offset) + " announces " +
                       std::to_string(r_.badValue) + " records, more than the remaining " +
                       std::to_string(remainingAtFailure_) + " bytes hold";
          return std::move(r_);
        }
        break;
      case TCommonFileError::BadTag:
        r_.message = "tag " + std::to_string(r_.badValue) + " not allowed at byte ";
        break;
      case TCommonFileError::BadCount:
        r_.message = "bad count " + std::to_string(r_.badValue) + " at byte ";
        break;
      default: r_.message = std::string(CommonFileErrorText(r_.error)) + " at byte "; break;
    }
    r_.message += std::to_string(r_.offset);
    return std::move(r_);
  }

 private:
  // Only the first failure is recorded, but the byte reader is marked failed every time. Returning
  // false lets callers write `return Fail(...)`.
  bool Fail(TCommonFileError e, std::size_t offset, std::int32_t value = 0) {
    if (r_.error == TCommonFileError::None) {
      r_.error = e;
      r_.offset = offset;
      r_.badValue = value;
    }
    in_.Fail(offset);
    return false;
  }

  Vec3f Point() {
    // Separate declarators fix the read order x, y, z; the point is then narrowed to Single.
    const double x = in_.Double(), y = in_.Double(), z = in_.Double();
    return ToF(Vec3d{x, y, z});
  }

  void Common(TCommonGraphObj& o) {
    // The old layout has no Ref or Mark and stores kind before the points, so these get −1 and 0.
    if (old_) {
      o.Tag = in_.Int16();
      o.Kind = in_.Int16();
      o.Ref = -1;
      o.P1 = Point();
      o.P2 = Point();
      o.Mark = 0;
    } else {
      o.Tag = in_.Int32();
      o.Ref = in_.Int32();
      o.Kind = in_.Int32();
      o.P1 = Point();
      o.P2 = Point();
      o.Mark = in_.Int32();
    }
  }

  // The list prefix; the count must be ≥ 0 and leave room for that many
  // records of at least `minRecord` bytes. −1 after a failure. The marker
  // and the stored capacity are read and not used.
  std::int32_t ListCount(std::size_t minRecord) {
    // The list marker is read but never compared with kListMarker.
    in_.Int16();
    // `at` is the offset of the count itself, which failure messages report.
    const std::size_t at = in_.Position();
    std::int32_t count;
    if (old_) {
      count = in_.Int16();
      in_.Int16();
      in_.Int16();
    } else {
      count = in_.Int32();
      in_.Int32();
    }
    // A short read returns −1 without Fail, so Run reports it as a plain truncation.
    if (!in_.ok()) return -1;
    if (count < 0) {
      Fail(TCommonFileError::BadCount, at, count);
      return -1;
    }
    // A count the rest of the file cannot hold: cut short, or corrupt.
    if (static_cast<std::size_t>(count) > in_.Remaining() / minRecord) {
      remainingAtFailure_ = in_.Remaining();
      Fail(TCommonFileError::Truncated, at, count);
      return -1;
    }
    return count;
  }

  // A tag, which must be `allowed` (0: any entity tag).
  bool Tag(std::int16_t allowed, std::int16_t& tag) {
    const std::size_t at = in_.Position();
    tag = in_.Int16();
    if (!in_.ok()) return false;
    const bool entity = tag == kTagArc || tag == kTagCircle || tag == kTagLine || tag == kTagPoint ||
                        tag == kTagSpline || tag == kTag5XLine;
    // A nonzero `allowed` demands exactly that tag; zero accepts any of the six entity tags.
    if (allowed ? tag != allowed : !entity) return Fail(TCommonFileError::BadTag, at, tag);
    return true;
  }

  bool EntityList(TCommonList& list) {
    // The smallest entity is its Int16 tag plus the common part, e.g. 66 bytes in the new layout.
    const std::int32_t n = ListCount((old_ ? kCommonOld : kCommonNew) + 2);
    if (n < 0) return false;
    // Reserving is done only with a count already checked against the remaining bytes.
    if (keep_) list.reserve(list.size() + static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
      std::int16_t tag;
      if (!Tag(0, tag)) return false;
      std::unique_ptr<TCommonGraphObj> e;
      switch (tag) {
        case kTagArc: {
          auto a = std::make_unique<TCommonArc>(Vec3f{}, 0, 0.0f, Vec3f{});
          Common(*a);
          a->Bulge = static_cast<float>(in_.Double());
          e = std::move(a);
          break;
        }
        case kTagCircle: {
          auto c = std::make_unique<TCommonCircle>(Vec3f{}, 0, 0.0f);
          Common(*c);
          c->Centre = Point();
          c->Radius = static_cast<float>(in_.Double());
          e = std::move(c);
          break;
        }
        case kTagLine: {
          auto l = std::make_unique<TCommonLine>(Vec3f{}, 0, Vec3f{});
          Common(*l);
          e = std::move(l);
          break;
        }
        case kTagPoint: {
          auto p = std::make_unique<TCommonPoint>(Vec3f{}, 0);
          Common(*p);
          e = std::move(p);
          break;
        }
        case kTagSpline: {
          auto s = std::make_unique<TCommonSpline>(Vec3f{}, 0, 1.0f, Vec3f{}, Vec3f{});
          Common(*s);
          s->Control = Point();
          s->Weight = static_cast<float>(in_.Double());
          e = std::move(s);
          break;
        }
        // Tag has already refused every other tag, so only 5XLine records reach this branch.
        default: {  // kTag5XLine: the vectors are raw Singles
          auto x = std::make_unique<TCommon5XLine>(Vec3f{}, Vec3f{}, Vec3f{}, 0, Vec3f{});
          Common(*x);
          x->StartVector = {in_.Single(), in_.Single(), in_.Single()};
          x->EndVector = {in_.Single(), in_.Single(), in_.Single()};
          e = std::move(x);
          break;
        }
      }
      // Checked once after the whole record, so a record cut short is never added to the list.
      if (!in_.ok()) return false;
      // Without keep, `e` is destroyed at the end of the iteration.
      if (keep_) list.push_back(std::move(e));
    }
    return true;
  }

  // A chain up to its child list; answers the child count (−1 on failure).
  std::int32_t ChainHead(TCommonChain& c) {
    Common(c);
    // The child count follows the level, and the chain's own fields follow its children.
    c.Level = old_ ? in_.Int16() : in_.Int32();
    return ListCount((old_ ? kChainOld : kChainNew) + 2);
  }

  bool ChainTail(TCommonChain& c) {
    c.Number = old_ ? in_.Int16() : in_.Int32();
    c.Colour = old_ ? in_.Int16() : in_.Int32();
    c.MinPt = Point();
    c.MaxPt = Point();
    c.Direction = in_.Int16();
    if (!EntityList(c.Entities())) return false;
    // Lead-in and lead-out lists exist only in the new layout.
    if (!old_ && (!EntityList(c.LeadIn()) || !EntityList(c.LeadOut()))) return false;
    return in_.ok();
  }

  // A chain and everything nested in it. Children are stored inside their
  // parent's record, so the walk keeps the open chains on a stack.
  bool ChainTree(TCommonChain& top) {
    struct Frame {
      TCommonChain* chain;
      std::int32_t remaining;
    };
    std::vector<Frame> stack;
    const std::int32_t n = ChainHead(top);
    if (n < 0) return false;
    stack.push_back({&top, n});
    while (!stack.empty()) {
      if (stack.back().remaining > 0) {
        --stack.back().remaining;
        std::int16_t tag;
        if (!Tag(kTagChain, tag)) return false;
        TCommonChain* parent = stack.back().chain;
        // The child joins its parent before its head is read; after a failure Run discards the
        // whole galaxy. Frames hold chain pointers, not references into `stack`, so they survive
        // the vector's growth.
        TCommonChain& child = parent->AddChild(std::make_unique<TCommonChain>(-999, -999, -999, parent));
        const std::int32_t m = ChainHead(child);
        if (m < 0) return false;
        stack.push_back({&child, m});
      } else {
        TCommonChain* c = stack.back().chain;
        stack.pop_back();
        if (!ChainTail(*c)) return false;
      }
    }
    return true;
  }

  bool Group(TCommonGroup& g) {
    Common(g);
    char name[kNameBytes];
    // All 41 bytes are consumed even though only the name part is examined.
    in_.Bytes(name, kNameBytes);
    // Up to the first zero; a name without one is its first 40 bytes.
    const std::string_view field(name, kCommonNameBytes);
    g.Name = std::string(field.substr(0, field.find('\0')));
    g.Style = in_.Int16();
    g.Visible = in_.Int16();
    g.Colour = in_.Int16();
    g.MinPt = Point();
    g.MaxPt = Point();
    // The root chain's tree sits between the box and the new-layout trailer, so the trailer cannot
    // be read until the whole tree has been read.
    if (!in_.ok() || !ChainTree(g.Root())) return false;
    if (!old_) {
      g.ChainCount = in_.Int32();
      in_.Bytes(g.Params.data(), g.Params.size());
      g.Spare1 = in_.Int32();
      g.Spare2 = in_.Int32();
      g.Spare3 = in_.Int16();
    }
    return in_.ok();
  }

  bool ReadGalaxy(TCommonGalaxy& galaxy) {
    const std::int16_t tag = in_.Int16();
    if (!in_.ok()) return false;
    // The header tag must be the file's first Int16, so the offset reported is 0.
    if (tag != kTagHeader) return Fail(TCommonFileError::BadTag, 0, tag);
    const std::size_t versionAt = in_.Position();
    const double version = in_.Double();
    if (!in_.ok()) return false;
    // Must come before the layout choice: a NaN compares false with 5.0 and would otherwise select
    // the new layout.
    if (!std::isfinite(version)) return Fail(TCommonFileError::BadVersion, versionAt);
    galaxy.Header.Version = version;
    // Decided once here; every later record read uses this width.
    old_ = version < 5.0;
    r_.oldLayout = old_;
    in_.Bytes(galaxy.Header.Reserved1.data(), galaxy.Header.Reserved1.size());
    in_.Bytes(galaxy.Header.Reserved2.data(), galaxy.Header.Reserved2.size());
    Common(galaxy);
    galaxy.MinPt = Point();
    galaxy.MaxPt = Point();
    const std::int32_t n = ListCount((old_ ? kGroupOld : kGroupNew) + 2);
    if (n < 0) return false;
    for (std::int32_t i = 0; i < n; ++i) {
      std::int16_t t;
      if (!Tag(kTagGroup, t)) return false;
      // The group's placeholder name is replaced when Group reads the stored one.
      TCommonGroup& g = galaxy.AppendGroup(std::make_unique<TCommonGroup>("New Group", 0, -1));
      if (!Group(g)) return false;
    }
    return in_.ok();
  }

  TByteReader in_;
  bool keep_;
  bool old_ = false;
  // Kept only for the truncation message in Run.
  std::size_t remainingAtFailure_ = 0;
  TCommonReadResult r_;
};

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

class TWriter {
 public:
  explicit TWriter(std::string& out) : w_(out) {}

  void Galaxy(const TCommonGalaxy& g) {
    w_.Int16(kTagHeader);
    // A version below 5.0 or a NaN (the comparison is false) is written as kCommonVersionExport,
    // since the body is always the new layout.
    w_.Double(g.Header.Version >= 5.0 ? g.Header.Version : static_cast<double>(kCommonVersionExport));
    w_.Bytes(g.Header.Reserved1.data(), g.Header.Reserved1.size());
    w_.Bytes(g.Header.Reserved2.data(), g.Header.Reserved2.size());
    Common(g);
    Point(g.MinPt);
    Point(g.MaxPt);
    ListHeader(static_cast<std::int32_t>(g.Groups().size()));
    for (const auto& group : g.Groups()) {
      w_.Int16(kTagGroup);
      Group(*group);
    }
  }

 private:
  void Point(const Vec3f& p) {
    w_.Double(p.x);
    w_.Double(p.y);
    w_.Double(p.z);
  }

  // Always the new widths, whatever layout the galaxy was read from.
  void Common(const TCommonGraphObj& o) {
    w_.Int32(o.Tag);
    w_.Int32(o.Ref);
    w_.Int32(o.Kind);
    Point(o.P1);
    Point(o.P2);
    w_.Int32(o.Mark);
  }

  void ListHeader(std::int32_t count) {
    w_.Int16(kListMarker);
    w_.Int32(count);
    // The capacity field is written equal to the count.
    w_.Int32(count);
  }

  // Both the stored Kind and the object's class kind must be entity kinds; other members are
  // skipped.
  static bool Writable(const TCommonGraphObj& e) { return IsEntityKind(e.Kind) && IsEntityKind(e.ClassKind()); }

  void EntityList(const TCommonList& list) {
    // A counting pass comes first because the list prefix must hold the number of records actually
    // written.
    std::int32_t n = 0;
    for (const auto& e : list) n += Writable(*e) ? 1 : 0;
    ListHeader(n);
    for (const auto& e : list) {
      if (!Writable(*e)) continue;
      // The record follows the object's class, not its stored Kind.
      switch (e->ClassKind()) {
        case kCommonArc:
          w_.Int16(kTagArc);
          Common(*e);
          w_.Double(static_cast<const TCommonArc&>(*e).Bulge);
          break;
        case kCommonCircle: {
          const auto& c = static_cast<const TCommonCircle&>(*e);
          w_.Int16(kTagCircle);
          Common(c);
          Point(c.Centre);
          w_.Double(c.Radius);
          break;
        }
        case kCommonLine:
          w_.Int16(kTagLine);
          Common(*e);
          break;
        case kCommonPoint:
          w_.Int16(kTagPoint);
          Common(*e);
          break;
        case kCommonSpline: {
          const auto& s = static_cast<const TCommonSpline&>(*e);
          w_.Int16(kTagSpline);
          Common(s);
          Point(s.Control);
          w_.Double(s.Weight);
          break;
        }
        default: {  // kCommon5XLine
          const auto& x = static_cast<const TCommon5XLine&>(*e);
          w_.Int16(kTag5XLine);
          Common(x);
          // The two vectors go out as six raw Singles, matching the reader's 5XLine branch.
          for (float v : {x.StartVector.x, x.StartVector.y, x.StartVector.z, x.EndVector.x, x.EndVector.y,
                          x.EndVector.z}) {
            w_.Single(v);
          }
          break;
        }
      }
    }
  }

  void ChainHead(const TCommonChain& c) {
    Common(c);
    w_.Int32(c.Level);
    ListHeader(static_cast<std::int32_t>(c.Children().size()));
  }

  void ChainTail(const TCommonChain& c) {
    w_.Int32(c.Number);
    w_.Int32(c.Colour);
    Point(c.MinPt);
    Point(c.MaxPt);
    w_.Int16(c.Direction);
    EntityList(c.Entities());
    EntityList(c.LeadIn());
    EntityList(c.LeadOut());
  }

  // Children are written inside their parent's record: the open chains
  // wait on a stack.
  void ChainTree(const TCommonChain& top) {
    struct Frame {
      const TCommonChain* chain;
      std::size_t next;
    };
    std::vector<Frame> stack{{&top, 0}};
    ChainHead(top);
    while (!stack.empty()) {
      // `f` is not touched after push_back, which may move the frames.
      Frame& f = stack.back();
      if (f.next < f.chain->Children().size()) {
        const TCommonChain& child = *f.chain->Children()[f.next++];
        w_.Int16(kTagChain);
        ChainHead(child);
        stack.push_back({&child, 0});
      } else {
        ChainTail(*f.chain);
        stack.pop_back();
      }
    }
  }

  void Group(const TCommonGroup& g) {
    Common(g);
    char name[kNameBytes] = {};
    const std::string_view n(g.Name);
    // find returns npos without a zero, so the minimum then picks the length or the field limit.
    // "Pocket" copies 6 bytes; the zeroed buffer pads the rest of the 41.
    const std::size_t len = std::min({n.size(), n.find('\0'), kCommonNameBytes});
    std::memcpy(name, n.data(), len);
    w_.Bytes(name, kNameBytes);
    w_.Int16(g.Style);
    w_.Int16(g.Visible);
    w_.Int16(g.Colour);
    Point(g.MinPt);
    Point(g.MaxPt);
    ChainTree(g.Root());
    w_.Int32(g.ChainCount);
    w_.Bytes(g.Params.data(), g.Params.size());
    w_.Int32(g.Spare1);
    w_.Int32(g.Spare2);
    w_.Int16(g.Spare3);
  }

  TByteWriter w_;
};

// An upper bound of the file's size, so the buffer grows once.
std::size_t SizeBound(const TCommonGalaxy& g) {
  // The 256 bytes cover the header, galaxy common part, box and group-list prefix.
  std::size_t n = 256;
  for (const auto& group : g.Groups()) {
    n += kGroupNew + 2;
    std::vector<const TCommonChain*> stack{&group->Root()};
    while (!stack.empty()) {
      const TCommonChain* c = stack.back();
      stack.pop_back();
      // 98 bytes per entity covers the largest record: a spline's tag (2), common part (64),
      // control point (24) and weight (8).
      n += kChainNew + 2 + (c->Entities().size() + c->LeadIn().size() + c->LeadOut().size()) * (kCommonNew + 2 + 32);
      for (const auto& child : c->Children()) stack.push_back(child.get());
    }
  }
  return n;
}

}  // namespace

TCommonReadResult ReadCommonGeometry(std::string_view bytes, bool keepEntities) {
  return TReader(bytes, keepEntities).Run();
}

std::string WriteCommonGeometry(const TCommonGalaxy& galaxy) {
  std::string out;
  out.reserve(SizeBound(galaxy));
  TWriter(out).Galaxy(galaxy);
  return out;
}

TCommonReadResult LoadCommonFile(const std::string& path, bool keepEntities) {
  TCommonReadResult r;
  // Wildcards are reported as a missing file before any file access.
  if (path.find_first_of("*?") != std::string::npos) {
    r.error = TCommonFileError::Missing;
    r.osError = ENOENT;
    r.message = "no such file";
    return r;
  }
  std::string bytes;
  // A nonzero return is an errno; ENOENT maps to Missing and any other to CannotRead.
  if (const int err = platform::ReadWholeFile(path, bytes)) {
    r.error = err == ENOENT ? TCommonFileError::Missing : TCommonFileError::CannotRead;
    r.osError = err;
    r.message = std::strerror(err);
    return r;
  }
  return ReadCommonGeometry(bytes, keepEntities);
}

int SaveCommonFile(const std::string& path, const TCommonGalaxy* galaxy, platform::Flush flush) {
  if (!galaxy) return 0;
  // The whole file is built in memory before the atomic write begins.
  return platform::WriteFileAtomically(path, WriteCommonGeometry(*galaxy), flush);
}

}  // namespace qm
