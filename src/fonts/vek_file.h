#pragma once
// Vector font files (*.vek): versions 1, 3 and 5 are read, version 5 is
// written.
//
// The reader treats its input as hostile: counts are bounded by the bytes
// that remain over the smallest item of their list and capacities are
// ignored; an item whose tag is not allowed in its list refuses the file
// (letters hold outline and contour lists, contours hold elements; nothing
// nests deeper); a width that is not a number refuses it too. The font is
// built aside and handed over only when the whole font was read.
//
// Item rules: the kerning outline holds lines, so a curve read there
// becomes its 64 lines and a contour its lines (curves exploded); the
// contour list holds contours, so a line or curve read there becomes a
// contour of one element.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "fonts/font.h"
#include "fonts/vek_stream.h"
#include "platform/atomic_file.h"

namespace qm::fonts {

// The language file's message for a damaged font file, and its caption.
inline constexpr int kVekDamagedText = 108;
inline constexpr int kVekDamagedCaption = 19;

struct TVekStatus {
  TVekError error = TVekError::None;
  // "unknown tag 77 at byte 40", "truncated at byte 9"…
  std::string message;
  std::size_t offset = 0;
  bool ok() const { return error == TVekError::None; }
};

// Parses a whole file's bytes into a new font (none unless ok()).
std::unique_ptr<TvekFont> ReadVekFont(std::string_view bytes, TVekStatus& status);

// Reads the file. On success `font` holds the font read: a new TvekFont when
// it was empty, else the given font with its direction, name, version and
// letters replaced. A file whose name is empty frees `font` (NoName). Any
// other failure leaves `font` as it was.
TVekStatus LoadVekFont(const std::string& fileName, std::unique_ptr<TvekFont>& font);

// The version-5 bytes of a font. Sets Version to 5.0 and sorts its letters
// by code (stably) first. Fails (CannotWrite) on a width or a point that is
// not a number.
TVekStatus WriteVekFont(TFont& font, std::string& bytes);

// Writes the file through a temporary file renamed over it (flushed to disk
// unless told otherwise). Nothing happens (and ok() is answered) when
// `font` is none.
TVekStatus SaveVekFont(const std::string& fileName, TFont* font, platform::Flush flush = platform::Flush::ToDisk);

// The directory of the fonts that ship with the program: "fonts" beside the
// executable when it exists (the build tree), else the installed
// share/quillmar/fonts relative to the executable's directory, else the
// configured install prefix. With a trailing '/'; "" when none exists.
std::string ShippedFontsDir();

}  // namespace qm::fonts
