/*
 * Decodes a PCX picture held in memory into opaque 32-bit pixels. DecodePcx first checks the
 * 128-byte header, picks one of three pixel layouts and sets up the palette. It rejects data too
 * short for the picture before allocating anything. It then expands the run-length data one scan
 * line at a time, all planes together, and converts each line into the matching output row. A
 * failure during decoding returns with `out` partly filled; the result code tells which case
 * occurred.
 */
#include "persist/pcx.h"

#include <algorithm>
#include <array>

namespace qm {

namespace {

// Reads a little-endian 16-bit value; every header offset used is below 128, and the size check
// has already guaranteed 128 bytes.
std::uint16_t U16(std::string_view b, std::size_t off) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[off]) | (static_cast<std::uint8_t>(b[off + 1]) << 8));
}

// Alpha is set to 0xFF, so every decoded pixel is opaque.
std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

}  // namespace

PcxResult DecodePcx(std::string_view bytes, TDecodedPicture& out) {
  out = {};
  if (bytes.size() < 128 || static_cast<std::uint8_t>(bytes[0]) != 0x0A) return PcxResult::NotPcx;
  const int version = static_cast<std::uint8_t>(bytes[1]);
  const int encoding = static_cast<std::uint8_t>(bytes[2]);
  const int bpp = static_cast<std::uint8_t>(bytes[3]);
  if (version > 5 || encoding > 1) return PcxResult::NotPcx;
  const int xmin = U16(bytes, 4), ymin = U16(bytes, 6), xmax = U16(bytes, 8), ymax = U16(bytes, 10);
  const int planes = static_cast<std::uint8_t>(bytes[65]);
  const int bytesPerLine = U16(bytes, 66);
  if (xmax < xmin || ymax < ymin) return PcxResult::Damaged;
  // Bounds are inclusive: xmin 0 and xmax 639 give a width of 640. Each side is capped at 32768
  // and the area at 2^28 pixels.
  const long width = long(xmax) - xmin + 1, height = long(ymax) - ymin + 1;
  if (width > 32768 || height > 32768 || width * height > (1L << 28)) return PcxResult::TooLarge;

  enum class Kind { Palette, Planar, Rgb24 } kind;
  // Palette means one plane of 1, 2, 4 or 8 bits. Planar means 2 to 4 one-bit planes combined into
  // a palette index. Rgb24 means three 8-bit planes.
  if (planes == 1 && (bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8)) kind = Kind::Palette;
  else if (bpp == 1 && (planes == 2 || planes == 3 || planes == 4)) kind = Kind::Planar;
  else if (bpp == 8 && planes == 3) kind = Kind::Rgb24;
  else return PcxResult::Unsupported;
  // Each plane's line must hold the picture's width.
  const int bitsPerPlanePixel = kind == Kind::Palette ? bpp : kind == Kind::Rgb24 ? 8 : 1;
  // For example, a 4-bit picture 100 pixels wide needs 400 bits per line, so bytesPerLine must be
  // at least 50.
  if (bytesPerLine == 0 || long(bytesPerLine) * 8 < width * bitsPerPlanePixel)
    return PcxResult::Damaged;

  // Palettes: the 16-entry header palette, or 256 entries after a 0x0C byte
  // at the end of 8-bit files.
  std::array<std::uint32_t, 256> palette{};
  for (int i = 0; i < 16; ++i)
    palette[i] = Rgb(static_cast<std::uint8_t>(bytes[16 + 3 * i]), static_cast<std::uint8_t>(bytes[17 + 3 * i]),
                     static_cast<std::uint8_t>(bytes[18 + 3 * i]));
  std::size_t dataEnd = bytes.size();
  if (kind == Kind::Palette && bpp == 8) {
    // The 256-entry palette is the file's last 768 bytes, preceded by a 0x0C marker; the run data
    // ends before that marker.
    if (bytes.size() < 128 + 769 || static_cast<std::uint8_t>(bytes[bytes.size() - 769]) != 0x0C)
      return PcxResult::Damaged;
    std::size_t p = bytes.size() - 768;
    for (int i = 0; i < 256; ++i)
      palette[i] = Rgb(static_cast<std::uint8_t>(bytes[p + 3 * i]), static_cast<std::uint8_t>(bytes[p + 3 * i + 1]),
                       static_cast<std::uint8_t>(bytes[p + 3 * i + 2]));
    dataEnd = bytes.size() - 769;
  } else if (kind == Kind::Palette && bpp == 1) {
    // Monochrome files often leave the header palette empty.
    if (palette[0] == palette[1]) {
      palette[0] = Rgb(0, 0, 0);
      palette[1] = Rgb(255, 255, 255);
    }
  }

  const std::size_t lineBytes = std::size_t(bytesPerLine) * planes;
  // Refuse data too short for the picture before allocating it: a run of two
  // bytes covers at most 63 bytes of the lines, unencoded data one byte each.
  const std::size_t decoded = lineBytes * static_cast<std::size_t>(height);
  // Example: 640 decoded bytes under run-length encoding need at least 640/63 = 10 two-byte runs,
  // giving 20 bytes, plus min(640%63, 2) = 2, for 22 bytes in all.
  const std::size_t leastEncoded = encoding == 1 ? decoded / 63 * 2 + std::min<std::size_t>(decoded % 63, 2) : decoded;
  if (dataEnd < 128 || dataEnd - 128 < leastEncoded) return PcxResult::Damaged;
  std::vector<std::uint8_t> line(lineBytes);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.pixels.assign(static_cast<std::size_t>(width * height), 0xFF000000u);
  out.dpiX = U16(bytes, 12);
  out.dpiY = U16(bytes, 14);

  std::size_t pos = 128;
  // runLeft and runValue live outside the line loop, so a run that starts at the end of one line
  // carries on into the next.
  std::size_t runLeft = 0;
  std::uint8_t runValue = 0;
  for (long y = 0; y < height; ++y) {
    // Runs may cross line ends in files written by some programs.
    for (std::size_t i = 0; i < lineBytes; ++i) {
      if (runLeft == 0) {
        if (pos >= dataEnd) return PcxResult::Damaged;
        std::uint8_t b = static_cast<std::uint8_t>(bytes[pos++]);
        // In encoded data, a byte with both top bits set holds a count in its low six bits, and
        // the next byte is the value: 0xC5 0x20 gives five bytes of 0x20. In unencoded data every
        // byte is a literal.
        if (encoding == 1 && (b & 0xC0) == 0xC0) {
          runLeft = b & 0x3F;
          if (pos >= dataEnd) return PcxResult::Damaged;
          runValue = static_cast<std::uint8_t>(bytes[pos++]);
          // A zero count writes nothing; --i makes the loop fill the same position again from the
          // next byte. The unsigned wrap at i = 0 is undone by the loop's ++i.
          if (runLeft == 0) {
            --i;
            continue;
          }
        } else {
          runLeft = 1;
          runValue = b;
        }
      }
      line[i] = runValue;
      --runLeft;
    }
    std::uint32_t* row = out.pixels.data() + y * width;
    for (long x = 0; x < width; ++x) {
      switch (kind) {
        case Kind::Palette: {
          // Pixels are packed most significant bit first. With bpp 2 and x 5, bit is 10, so the
          // value comes from byte 1 shifted right by 8 - 2 - 2 = 4.
          long bit = x * bpp;
          int v = (line[static_cast<std::size_t>(bit / 8)] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
          row[x] = palette[static_cast<std::size_t>(v)];
          break;
        }
        case Kind::Planar: {
          int v = 0;
          for (int p = 0; p < planes; ++p)
            v |= ((line[std::size_t(p) * bytesPerLine + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) << p;
          row[x] = palette[static_cast<std::size_t>(v)];
          break;
        }
        case Kind::Rgb24:
          // A line holds the red, green and blue planes in turn, each bytesPerLine long.
          row[x] = Rgb(line[static_cast<std::size_t>(x)], line[std::size_t(bytesPerLine) + x],
                       line[2 * std::size_t(bytesPerLine) + x]);
          break;
      }
    }
  }
  return PcxResult::Ok;
}

}  // namespace qm
