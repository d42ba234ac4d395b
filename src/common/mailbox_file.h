#pragma once
// The common geometry file: one galaxy, its header first. Every exchange
// with the engines, the companions, the clipboard and the font editor goes
// through one in the mail-box directory.
//
// Each read or write carries its own layout: the header's version decides it
// (the new layout from 5.0 on, the old one below). The writer always writes
// the new layout; a galaxy whose version is below 5.0 (or not a number) is
// written as 6.0.
//
// The reader treats its input as hostile: a truncated record, a tag not
// allowed in its list, a count below 0 or beyond what the remaining bytes
// can hold, or a version that is not finite fails the whole read with the
// byte offset; nothing is reserved from a stored capacity; the nesting
// depth is bounded only by the file (no recursion). Values that are not
// finite or beyond the Single range are kept as read (the importer drops
// such entities).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/common_objects.h"
#include "platform/atomic_file.h"

namespace qm {

// Record tags.
inline constexpr std::int16_t kTagHeader = 3000;
inline constexpr std::int16_t kTagArc = 3002;
inline constexpr std::int16_t kTagCircle = 3003;
inline constexpr std::int16_t kTagLine = 3004;
inline constexpr std::int16_t kTagPoint = 3005;
inline constexpr std::int16_t kTagSpline = 3006;
inline constexpr std::int16_t kTagChain = 3007;
inline constexpr std::int16_t kTagGroup = 3008;
inline constexpr std::int16_t kTag5XLine = 3011;
// The Int16 written before every list.
inline constexpr std::int16_t kListMarker = 50;

// The versions the program writes.
inline constexpr float kCommonVersionExport = 6.0f;
inline constexpr float kCommonVersionSketch = 5.0f;
// The program's own version number as drawing files store it: the Single
// with the bytes 4A E1 A2 40 (not the nearest Single to 5.09).
inline constexpr float kCommonVersionLetters = std::bit_cast<float>(0x40A2E14Au);

enum class TCommonFileError : std::uint8_t {
  None = 0,
  Missing,     // no such file, or "*" or "?" in the path
  CannotRead,  // the file exists but could not be read (see osError)
  Truncated,   // the data ended inside a record, or a list announces more
               // records than the remaining bytes can hold
  BadTag,      // a tag not allowed where it stands
  BadCount,    // a count below 0
  BadVersion,  // a version that is not finite
  NoGroup,     // read, but the galaxy holds no group
  NoEntity,    // read with entities kept, but no chain holds one
};

const char* CommonFileErrorText(TCommonFileError e);

struct TCommonReadResult {
  // 0 on success; −1 for a missing or unreadable file, a damaged structure,
  // a galaxy without groups, or (entities kept) one without entities.
  int result = -1;
  // The galaxy whenever the whole structure was read (also with NoGroup and
  // NoEntity); none after a structural failure.
  std::unique_ptr<TCommonGalaxy> galaxy;
  TCommonFileError error = TCommonFileError::None;
  std::size_t offset = 0;  // where the structure broke
  std::int32_t badValue = 0;  // the tag or count that was refused (0 for a plain truncation)
  int osError = 0;            // errno for Missing and CannotRead
  bool oldLayout = false;     // the header's version was below 5.0
  // "truncated at byte N", "tag 1234 not allowed at byte N", …
  std::string message;
};

// Parses a whole file's bytes. With keepEntities false every entity record
// is read and dropped (chains keep their structure). Bytes after the galaxy
// are ignored.
TCommonReadResult ReadCommonGeometry(std::string_view bytes, bool keepEntities);

// The file's bytes in the new layout. Entity lists hold only members of the
// entity kinds, each written by its class's record; counts are the records
// written and capacities equal the counts.
std::string WriteCommonGeometry(const TCommonGalaxy& galaxy);

// Reads a file: −1 (Missing) when the path holds "*" or "?" or the file
// does not exist, otherwise as ReadCommonGeometry.
TCommonReadResult LoadCommonFile(const std::string& path, bool keepEntities);

// Writes the galaxy through a temporary file renamed over `path`, so a
// failed write leaves an existing file as it was. Answers 0, or the errno
// of the failure; writes nothing (and answers 0) when no galaxy is given.
// `flush` as for every atomic write (Flush::No for working files and for
// benchmarks that measure the writing alone).
int SaveCommonFile(const std::string& path, const TCommonGalaxy* galaxy,
                   platform::Flush flush = platform::Flush::ToDisk);

}  // namespace qm
