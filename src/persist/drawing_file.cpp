/*
 * Loads a drawing file from disk and chooses its parser. LoadDrawingFile rejects wildcard or
 * missing names, then reads the whole file with a size cap. RouteFile picks the parser by
 * extension, and for drawing extensions or unknown ones by the header's Single version and Int16
 * kind. Fail, ReadVersion and LargestId serve the native and version-4 parsers: Fail turns a
 * reader's state into a report, ReadVersion refuses anything below 4.0, and LargestId gives the
 * value the id counter is raised to after a whole parse.
 */
#include "persist/drawing_file.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "persist/drawing_records.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace qm {

namespace drawing_records {

TLoadReport Fail(const TDrawingReader& r, int result, std::string message) {
  TLoadReport rep;
  rep.result = result;
  rep.error = r.error();
  // While the reader is still fine, the report points at the current position; after a stream
  // error it points where that error arose.
  rep.offset = r.ok() ? r.Position() : r.ErrorOffset();
  rep.message = std::move(message);
  return rep;
}

TLoadReport ReadVersion(TDrawingReader& r, float& version) {
  version = r.Single();
  std::int16_t kind = r.Int16();
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the file is too short to be a drawing");
  // An unknown kind counts as version 0, so the check below reports it as an old version rather
  // than a bad structure.
  if (kind != 1 && kind != 3) version = 0;
  // Written as a negated comparison so that a NaN version fails too.
  if (!(version >= kVersion4)) return Fail(r, kLoadOldVersion, "the drawing's version is older than 4.0");
  return {};
}

std::int32_t LargestId(const TLoadedDrawing& d) {
  // Starts at the Int32 minimum, so an empty drawing yields it and ParseWhole's max with the saved
  // counter leaves the counter unchanged.
  std::int32_t largest = std::numeric_limits<std::int32_t>::min();
  for (const auto& layer : d.layers) {
    largest = std::max(largest, layer->Id());
    for (const TCadObj* e : layer->Members()) largest = std::max(largest, e->Id());
  }
  for (const TParagraphRecord& p : d.text.paragraphs)
    for (const TBaseLineRecord& b : p.lines)
      for (const TCharacterRecord& c : b.chars) {
        largest = std::max(largest, c.id);
        for (const TOutlineRecord& o : c.outline) largest = std::max(largest, o.id);
      }
  return largest;
}

}  // namespace drawing_records

using namespace drawing_records;

int EffectiveActiveLayer(const TLoadedDrawing& d) {
  const int count = static_cast<int>(d.layers.size());
  // With 3 layers, a stored 5 or −1 gives 2; with no layers the result is −1.
  return d.activeLayer >= 0 && d.activeLayer < count ? d.activeLayer : count - 1;
}

FileKind RouteByName(std::string_view path, bool isSnapshot) {
  if (isSnapshot) return FileKind::Native;
  const TFileFormat* format = FileFormatOf(path);
  return format ? format->kind : FileKind::Unknown;
}

FileKind RouteByHeader(std::string_view bytes) {
  TDrawingReader r(bytes);
  float version = r.Single();
  std::int16_t kind = r.Int16();
  if (!r.ok() || (kind != 1 && kind != 3)) return FileKind::Unknown;
  // A native file must be longer than the fixed header that holds its preview.
  if (version >= kVersion5 && version <= kNewestVersion && bytes.size() > kHeaderSize) return FileKind::Native;
  if (version >= kVersion4 && version < kVersion5) return FileKind::CadV4;
  return FileKind::Unknown;
}

FileKind RouteFile(std::string_view path, bool isSnapshot, std::string_view bytes) {
  const FileKind byName = RouteByName(path, isSnapshot);
  if (byName == FileKind::Unknown) return RouteByHeader(bytes);
  // Converter and picture kinds go by their extension alone; the bytes are not inspected.
  if (byName != FileKind::Native && byName != FileKind::CadV4 && byName != FileKind::TextV4) return byName;
  // A drawing extension: the version decides. Saving writes the native
  // format under any of them, so from 5.0 a file is always read natively;
  // only a version-4 file goes by its extension. A header that is not that
  // of a version-4 file (too short, an unknown kind, older than 4.0) goes to
  // the native reader, which says what is wrong with it.
  TDrawingReader r(bytes);
  const float version = r.Single();
  const std::int16_t kind = r.Int16();
  const bool v4 = r.ok() && (kind == 1 || kind == 3) && version >= kVersion4 && version < kVersion5;
  return v4 ? byName : FileKind::Native;
}

TLoadReport LoadDrawingFile(const std::string& path, bool isSnapshot, TLoadedDrawing& out) {
  TLoadReport rep;
  // A name holding "*" or "?" counts as missing before the file system is asked.
  if (path.find_first_of("*?") != std::string::npos || !platform::FileExists(path)) {
    rep.result = kLoadMissing;
    rep.message = "the file does not exist";
    return rep;
  }
  std::string bytes;
  // The cap is 2 << 30 bytes (2 GiB). EFBIG becomes "too large"; any other nonzero error becomes
  // "cannot be read".
  if (int err = platform::ReadWholeFile(path, bytes, std::size_t(2) << 30)) {
    rep.result = kLoadCannotRead;
    rep.message = err == EFBIG ? "the file is too large" : "the file cannot be read";
    return rep;
  }
  switch (RouteFile(path, isSnapshot, bytes)) {
    case FileKind::Native: return ParseDrawing(bytes, out);
    case FileKind::CadV4: return ParseCadV4(bytes, out);
    case FileKind::TextV4: return ParseTextV4(bytes, out);
    case FileKind::Unknown:
      rep.result = kLoadBadStructure;
      rep.message = "the file is not a drawing";
      return rep;
    // Any kind other than these four, such as a converter format, lands here.
    default:
      rep.result = kLoadNotAvailable;
      rep.message = "this kind of file cannot be read yet";
      return rep;
  }
}

}  // namespace qm
