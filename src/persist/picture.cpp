/*
 * Loads a background picture file. It reads the whole file, decodes PCX itself and passes other
 * formats to the supplied decoder, then checks what the decoder produced. PictureMessageNumber
 * maps any result to a message number.
 */
#include "persist/picture.h"

#include <cerrno>
#include <new>

#include "persist/file_formats.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace qm {

int PictureMessageNumber(int result) {
  if (result == kPictureOk) return 0;
  if (result == kPictureCannotOpen) return 109;
  if (result == kPictureUnknownFormat) return 114;
  // Every result other than ok, cannot-open and unknown-format shares message 115.
  return 115;
}

bool IsPictureExtension(std::string_view path) {
  const TFileFormat* format = FileFormatOf(path);
  return format && format->family == TFormatFamily::Picture;
}

int LoadPicture(const std::string& path, TPictureDecoder* decoder, TDecodedPicture& out) {
  out = {};
  std::string bytes;
  int err = 0;
  try {
    // The read is capped at 512 MiB. An allocation failure becomes NoMemory, EFBIG becomes
    // TooLarge, and any other error becomes CannotOpen.
    err = platform::ReadWholeFile(path, bytes, 512u << 20);
  } catch (const std::bad_alloc&) {
    return kPictureNoMemory;
  }
  if (err == EFBIG) return kPictureTooLarge;
  if (err) return kPictureCannotOpen;
  if (bytes.empty()) return kPictureEmpty;
  const bool pcxSignature = static_cast<unsigned char>(bytes[0]) == 0x0A;
  // A .pcx name always uses the built-in decoder. For other names, a leading 0x0A byte sends the
  // file there only when no decoder was given.
  if (platform::HasExtension(path, ".pcx") || (pcxSignature && !decoder)) {
    switch (DecodePcx(bytes, out)) {
      case PcxResult::Ok: return kPictureOk;
      case PcxResult::NotPcx: return kPictureUnknownFormat;
      case PcxResult::Unsupported: return kPictureUnknownFormat;
      case PcxResult::Damaged: return kPictureDamaged;
      case PcxResult::TooLarge: return kPictureTooLarge;
    }
    return kPictureDamaged;
  }
  if (!decoder) return kPictureUnknownFormat;
  int r = decoder->Decode(path, bytes, out);
  // A decoder's success is accepted only if both sizes are positive and the pixel count equals
  // width times height.
  if (r == kPictureOk && (out.width <= 0 || out.height <= 0 ||
                          out.pixels.size() != static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height)))
    return kPictureDamaged;
  return r;
}

}  // namespace qm
