// The drawing file's writer: the header with its preview, the layout, the
// layers with their entity records, the text and the stack block.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "persist/drawing_file.h"
#include "persist/drawing_records.h"
#include "persist/font_table.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace qm {

using namespace drawing_records;

namespace {

// The preview palette: the 20 classic colours, a 6×6×6 colour cube and a
// ramp of greys, 256 entries in all.
const std::array<std::uint32_t, 256>& PreviewPalette() {
  static const std::array<std::uint32_t, 256> kPalette = [] {
    std::array<std::uint32_t, 256> p{};
    static const std::uint8_t classic[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    int n = 0;
    for (auto& c : classic) p[n++] = (std::uint32_t(c[0]) << 16) | (std::uint32_t(c[1]) << 8) | c[2];
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) p[n++] = (std::uint32_t(r * 51) << 16) | (std::uint32_t(g * 51) << 8) | (b * 51);
    for (int i = 0; n < 256; ++i, ++n) {
      std::uint32_t v = static_cast<std::uint32_t>(8 + i * 12);
      p[n] = (v << 16) | (v << 8) | v;
    }
    return p;
  }();
  return kPalette;
}

std::uint8_t NearestIndex(std::uint32_t rgb) {
  const auto& pal = PreviewPalette();
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int best = 0;
  long bestD = 1L << 30;
  for (int i = 0; i < 256; ++i) {
    int pr = (pal[i] >> 16) & 0xFF, pg = (pal[i] >> 8) & 0xFF, pb = pal[i] & 0xFF;
    long d = long(r - pr) * (r - pr) + long(g - pg) * (g - pg) + long(b - pb) * (b - pb);
    if (d < bestD) {
      bestD = d;
      best = i;
      if (d == 0) break;
    }
  }
  return static_cast<std::uint8_t>(best);
}

void WriteHeader(TDrawingWriter& w, const TPreviewSource& preview) {
  w.Bytes(kVersionBytes, 4);
  w.Int16(1);
  // Bitmap information header of the 160 × 120, 8-bit preview.
  w.UInt32(40);
  w.Int32(160);
  w.Int32(120);
  w.UInt16(1);
  w.UInt16(8);
  w.UInt32(0);
  w.UInt32(19200);
  w.Zeros(16);
  // The palette as BGR0 quads, then the pixels, each written as one block.
  const auto& pal = PreviewPalette();
  std::array<std::uint8_t, 1024> quads;
  for (std::size_t i = 0; i < pal.size(); ++i) {
    quads[4 * i] = static_cast<std::uint8_t>(pal[i] & 0xFF);
    quads[4 * i + 1] = static_cast<std::uint8_t>((pal[i] >> 8) & 0xFF);
    quads[4 * i + 2] = static_cast<std::uint8_t>((pal[i] >> 16) & 0xFF);
    quads[4 * i + 3] = 0;
  }
  w.Bytes(quads.data(), quads.size());
  // Pixels, bottom row first, the view stretched into 160 × 120. A view
  // smaller than that shows each of its pixels in a run of columns and in
  // neighbouring rows, which are made once; many pixels share a colour (a
  // line and the background alternate along a row), so the nearest entries
  // of the last few colours are kept.
  constexpr int kWidth = 160, kHeight = 120;
  struct Run {
    int sx, start, length;
  };
  std::array<Run, kWidth> runs;
  std::size_t runCount = 0;
  for (int col = 0; col < kWidth; ++col) {
    const int sx = std::min(preview.width - 1, col * preview.width / kWidth);
    if (runCount > 0 && runs[runCount - 1].sx == sx)
      ++runs[runCount - 1].length;
    else
      runs[runCount++] = {sx, col, 1};
  }
  struct Cached {
    std::uint32_t rgb = 0xFFFFFFFFu;
    std::uint8_t index = 0;
  };
  std::array<Cached, 16> cache{};
  std::array<std::uint8_t, kWidth * kHeight> pixels;
  int lastSy = -2;  // no row made yet
  for (int row = kHeight - 1; row >= 0; --row) {
    std::uint8_t* line = pixels.data() + static_cast<std::size_t>(kHeight - 1 - row) * kWidth;
    const int sy = std::min(preview.height - 1, row * preview.height / kHeight);
    if (sy == lastSy) {
      std::memcpy(line, line - kWidth, kWidth);
      continue;
    }
    lastSy = sy;
    const std::uint32_t* src = preview.pixels + static_cast<std::ptrdiff_t>(sy) * preview.stride;
    for (std::size_t r = 0; r < runCount; ++r) {
      const std::uint32_t rgb = src[runs[r].sx] & 0xFFFFFF;
      Cached& c = cache[(rgb ^ (rgb >> 8) ^ (rgb >> 16)) & 15];
      if (c.rgb != rgb) c = {rgb, NearestIndex(rgb)};
      std::memset(line + runs[r].start, c.index, static_cast<std::size_t>(runs[r].length));
    }
  }
  w.Bytes(pixels.data(), pixels.size());
}

// Pieces of this size go to a streaming writer while the next is made.
constexpr std::size_t kPieceBytes = 4u << 20;

// Writes the drawing into `bytes`; with a sink, every piece of kPieceBytes
// or more is handed over as soon as it is full (bytes is left empty), and
// what remains at the end stays in `bytes`.
TSaveReport Serialize(const TDrawingToSave& d, const TPreviewSource& preview, std::string& bytes,
                      const std::function<void(std::string&&)>& sink) {
  bytes.clear();
  std::size_t entities = 0;
  for (const TCadGroup* g : d.layers) entities += static_cast<std::size_t>(g->MemberCount());
  // The expected size; a streamed drawing needs no more than a piece at a
  // time (and a small one, an undo snapshot, no more than itself).
  const std::size_t expected = kHeaderSize + 200 + d.layers.size() * 310 + entities * 50 + (d.stack ? d.stack->fields.size() * 300 : 0) +
                               (d.text ? d.text->CharacterCount() * 600 : 0);
  bytes.reserve(sink ? std::min(expected, kPieceBytes + 4096) : expected);
  TDrawingWriter w(bytes);
  WriteHeader(w, preview);

  w.Int16(kTagLayout);
  WriteBase(w, d.extents.Min, d.extents.Max, 0, ofVisible, 0);
  w.UInt8(d.textToolBoxShown ? 1 : 0);
  w.Int16(d.activeLayer);
  w.Int32(d.hasCurrentLayer ? 0 : -1);
  w.ListHeader(static_cast<std::int32_t>(d.layers.size()));
  for (std::size_t i = 0; i < d.layers.size(); ++i) {
    const TCadGroup& g = *d.layers[i];
    w.Int16(kTagLayer);
    WriteBase(w, g.P1(), g.P2(), static_cast<std::int16_t>(i), static_cast<std::uint16_t>(g.Flags() & kStoredFlags),
              g.Id());
    w.Int16(g.ColorIndex());
    w.ShortText256(g.Name());
    w.ListHeader(g.Members().Count());
    for (const TCadObj* e : g.Members()) {
      const auto tag = static_cast<std::int16_t>(e->ClassTag());
      const TEntityCodec* codec = CodecFor(tag);
      if (!codec) {
        bytes.clear();
        TSaveReport rep;
        rep.result = kSaveUnwritableMember;
        rep.message = "layer " + std::to_string(i) + " (\"" + g.Name() + "\") holds an object of class " +
                      std::to_string(tag) + " (id " + std::to_string(e->Id()) +
                      ") that a drawing file cannot store; nothing was written";
        return rep;
      }
      w.Int16(tag);
      codec->write(w, *e);
      if (sink && bytes.size() >= kPieceBytes) {
        sink(std::move(bytes));
        bytes = std::string();
        bytes.reserve(kPieceBytes + 4096);
      }
    }
  }
  if (d.textSource) {
    d.textSource->WriteText(w);
  } else if (d.text) {
    WriteFontTable(w, d.text->fonts);
    WriteTextLayout(w, d.text->paragraphs);
  } else {
    w.ListHeader(0);  // font-usage table
    w.Int16(kTagTextLayout);
    w.ListHeader(0);  // paragraphs
  }
  WriteStackBlock(w, d.stack ? *d.stack : TStackRecords{});
  return {};
}

}  // namespace

TSaveReport SerializeDrawing(const TDrawingToSave& d, const TPreviewSource& preview, std::string& bytes) {
  return Serialize(d, preview, bytes, {});
}

TSaveReport SaveDrawingFile(const std::string& path, const TDrawingToSave& drawing, const TPreviewSource& preview,
                            platform::Flush flush) {
  TSaveReport rep;
  if (preview.width <= 0 || preview.height <= 0 || !preview.pixels || preview.stride < preview.width) {
    rep.result = kSaveNoView;
    return rep;
  }
  std::string bytes;
  if (flush == platform::Flush::No) {
    // Working files (undo snapshots) are written while they are made: the
    // write of one piece overlaps the making of the next. A failure leaves
    // no file behind.
    platform::TAtomicFileWriter file(path, flush);
    if (int err = file.Open()) {
      rep.result = kSaveWriteFailed;
      rep.error = err;
      return rep;
    }
    rep = Serialize(drawing, preview, bytes, [&](std::string&& piece) { file.Append(std::move(piece)); });
    if (rep.result != kSaveOk) return rep;  // the writer goes uncommitted: nothing is touched
    file.Append(std::move(bytes));
    if (int err = file.Commit()) {
      rep.result = kSaveWriteFailed;
      rep.error = err;
    }
    return rep;
  }
  rep = SerializeDrawing(drawing, preview, bytes);
  if (rep.result != kSaveOk) return rep;  // the file on disk is not touched
  if (int err = platform::WriteFileAtomically(path, bytes, flush)) {
    rep.result = kSaveWriteFailed;
    rep.error = err;
  }
  return rep;
}

std::string WithDefaultExtension(const std::string& path) {
  std::string name = platform::FileNameOf(path);
  if (name.find('.') == std::string::npos) return path + ".qmd";
  return path;
}

}  // namespace qm
