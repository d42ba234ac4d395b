// The native drawing's reader, versions 5.0 to 5.09: the header with its
// preview, the layout, the layers with their entity records, the font
// table, the text and the stack block.
#include <unordered_set>

#include "model/layout.h"
#include "persist/drawing_file.h"
#include "persist/drawing_records.h"
#include "persist/font_table.h"
#include "persist/stack_block.h"

namespace qm {

using namespace drawing_records;

namespace {

// An outline member read from a file of 5.08 or later that no character
// may own: kept hidden unless a character holds its own copy.
struct Orphan {
  std::size_t layer;
  TCadObj* member;
};

// Before 5.08 characters name their outlines by index into their layer's
// member records as stored, outline members included: every record is
// kept here until the text is read. From 5.08 an outline member nobody
// owns is hidden, or dropped when a character holds its own copy.
struct TMemberRecords {
  bool inlineOutlines = false;
  std::vector<std::vector<TStoredMember>> stored;
  std::vector<std::vector<TCadObj*>> storedEntities;
  std::vector<Orphan> orphans;
};

// Layer record `i` with its members, into `out.layers`.
TLoadReport ReadLayer(TDrawingReader& r, std::int32_t i, std::size_t base, TMemberRecords& m, TLoadedDrawing& out) {
  if (r.Int16() != kTagLayer) {
    if (r.ok()) r.Fail(StreamError::BadTag);
    return Fail(r, kLoadBadStructure, "a layer record is damaged");
  }
  Base lb = ReadBase(r);
  std::int16_t color = r.Int16();
  std::string name = r.ShortText256();
  auto layer = std::make_unique<TCadGroup>(nullptr, color, name);
  layer->SetLayer(static_cast<std::int16_t>(i));
  layer->SetFlag(ofVisible, (lb.flags & ofVisible) != 0);
  if (lb.hasId) layer->AdoptStoredId(lb.id);
  const std::int32_t members = r.ListHeader(2 + base);
  if (!r.ok()) return Fail(r, kLoadBadStructure, "a layer's member list is damaged");
  if (!m.inlineOutlines) {
    m.stored[static_cast<std::size_t>(i)].reserve(static_cast<std::size_t>(members));
    m.storedEntities[static_cast<std::size_t>(i)].reserve(static_cast<std::size_t>(members));
  }
  for (std::int32_t j = 0; j < members; ++j) {
    std::int16_t etag = r.Int16();
    if (!r.ok()) break;
    const TEntityCodec* codec = CodecFor(etag);
    if (!codec) {
      r.Fail(StreamError::BadTag);
      break;
    }
    bool dropped = false, inChar = false;
    std::unique_ptr<TCadObj> e = ReadEntity(r, *codec, dropped, inChar);
    if (!r.ok()) break;
    if (!m.inlineOutlines) {
      TStoredMember sm;
      sm.usable = !dropped && e;
      if (e) {
        sm.record.tag = etag;
        sm.record.p1 = e->P1();
        sm.record.p2 = e->P2();
        sm.record.layer = static_cast<std::int16_t>(i);
        sm.record.flags = static_cast<std::uint16_t>(StoredFlags(*e) | ofInChar);
        sm.record.id = e->Id();
        if (const auto* arc = TagCast<TCadArc>(e.get())) sm.record.bulge = arc->Bulge();
      }
      m.stored[static_cast<std::size_t>(i)].push_back(sm);
    }
    if (dropped) {
      ++out.droppedEntities;
      if (!m.inlineOutlines) m.storedEntities[static_cast<std::size_t>(i)].push_back(nullptr);
      continue;
    }
    // Before 5.08 an outline member is a copy its character keeps itself:
    // left out of the layer.
    if (inChar && !m.inlineOutlines) {
      m.storedEntities[static_cast<std::size_t>(i)].push_back(nullptr);
      continue;
    }
    e->SetLayer(static_cast<std::int16_t>(i));
    TCadObj* member = layer->InsertMember(std::move(e));
    if (!m.inlineOutlines) m.storedEntities[static_cast<std::size_t>(i)].push_back(member);
    if (inChar && member) {
      member->SetFlags(0);
      m.orphans.push_back({static_cast<std::size_t>(i), member});
    }
  }
  if (!r.ok()) return Fail(r, kLoadBadStructure, "an entity record is damaged");
  out.layers.push_back(std::move(layer));
  return {};
}

// After the text was read: the members it claimed leave the layers, and
// the orphans are settled.
void SettleOutlines(const TTextReadReport& textReport, TMemberRecords& m, TLoadedDrawing& out) {
  // Members claimed by index are now the characters' own: they leave the
  // layers.
  for (const auto& [layerIndex, memberIndex] : textReport.claimed) {
    TCadObj*& e = m.storedEntities[layerIndex][memberIndex];
    if (e) out.layers[layerIndex]->DeleteMember(e, nullptr, false);
    e = nullptr;
  }
  // An unowned outline member whose id a character's outline entity carries
  // is a stale duplicate of it; the others stay hidden.
  if (!m.orphans.empty()) {
    std::unordered_set<std::int32_t> outlineIds;
    for (const TParagraphRecord& p : out.text.paragraphs)
      for (const TBaseLineRecord& b : p.lines)
        for (const TCharacterRecord& c : b.chars)
          for (const TOutlineRecord& o : c.outline) outlineIds.insert(o.id);
    for (const Orphan& o : m.orphans) {
      if (outlineIds.count(o.member->Id())) {
        out.layers[o.layer]->DeleteMember(o.member, nullptr, false);
        ++out.staleOutlines;
      } else {
        ++out.hiddenOrphans;
      }
    }
  }
}

TLoadReport ParseNativeInto(std::string_view bytes, TLoadedDrawing& out) {
  out = TLoadedDrawing{};
  TDrawingReader r(bytes);
  float version = 0;
  if (TLoadReport rep = ReadVersion(r, version); rep.result != kLoadOk) return rep;
  if (version < kVersion5) return Fail(r, kLoadBadStructure, "a version-4 drawing must be read as a .cad file");
  if (!(version <= kNewestVersion))
    return Fail(r, kLoadBadStructure, "the drawing was written by a newer version of the program");
  out.version = version;
  r.version = version;
  r.Skip(kHeaderSize - 6);  // the preview is for the open dialog only
  std::int16_t tag = r.Int16();
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the file ends inside its header");
  if (tag != kTagLayout) {
    r.Fail(StreamError::BadTag);
    return Fail(r, kLoadBadStructure, "the file holds no drawing layout");
  }

  // The layout record.
  Base layoutBase = ReadBase(r);
  if (VersionAtLeast(version, kVersion508)) r.UInt8();  // was the text tool box shown
  out.activeLayer = r.Int16();
  r.Int32();  // had a current layer
  out.extents = Finite(layoutBase.p1) && Finite(layoutBase.p2) ? TBox{layoutBase.p1, layoutBase.p2} : EmptyBox;
  const std::size_t base = BaseSize(version);
  const std::int32_t layerCount = r.ListHeader(2 + base + 2 + 256 + 10);
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the layer list is damaged");
  if (layerCount > TCadLayout::kMaxLayers) {
    r.Fail(StreamError::BadCount);
    return Fail(r, kLoadBadStructure, "the drawing has more layers than a layout can hold");
  }
  out.layers.reserve(static_cast<std::size_t>(layerCount));
  TMemberRecords m;
  m.inlineOutlines = VersionAtLeast(version, kVersion508);
  m.stored.resize(m.inlineOutlines ? 0 : static_cast<std::size_t>(layerCount));
  m.storedEntities.resize(m.stored.size());
  for (std::int32_t i = 0; i < layerCount; ++i)
    if (TLoadReport rep = ReadLayer(r, i, base, m, out); rep.result != kLoadOk) return rep;

  // The font-usage table and the text layout.
  if (!ReadFontTable(r, out.text.fonts)) return Fail(r, kLoadBadStructure, "the font table is damaged");
  TTextReadReport textReport;
  if (!ReadTextLayout(r, m.stored, out.text.paragraphs, textReport))
    return Fail(r, kLoadBadStructure, "the text layout record is damaged");
  out.droppedCharacters = textReport.droppedCharacters;
  out.badOutlineIndexes = textReport.badOutlineIndexes;
  SettleOutlines(textReport, m, out);
  // Text needs a layer to live on.
  if (out.layers.empty() && !out.text.paragraphs.empty()) {
    auto layer = std::make_unique<TCadGroup>(nullptr, 0, "Layer 1");
    layer->SetLayer(0);
    layer->SetFlag(ofVisible, true);
    out.layers.push_back(std::move(layer));
    out.addedTextLayer = true;
  }

  // The stack block: absent when the text layout ends the file.
  if (!r.AtEnd()) {
    if (!ReadStackBlock(r, out.stack)) return Fail(r, kLoadBadStructure, "the stack block is damaged");
    if (!r.AtEnd()) {
      r.Fail(StreamError::BadValue);
      return Fail(r, kLoadBadStructure, "unexpected data after the end of the drawing");
    }
  }
  return {};
}

}  // namespace

TLoadReport ParseDrawing(std::string_view bytes, TLoadedDrawing& out) {
  return ParseWhole(bytes, out, ParseNativeInto);
}

}  // namespace qm
