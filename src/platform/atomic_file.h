#pragma once
// Whole-file writes that never damage the existing file: the bytes go to a
// temporary file beside the target, are flushed to disk and then renamed over
// the target. A failed or interrupted write leaves the old file as it was.
// Files that only have to outlive a crash of the program, not a power loss,
// may skip the flush (Flush::No): the rename still replaces the target
// whole, but after a power loss the file may be empty or partly written.
#include <string>
#include <string_view>

namespace qm::platform {

// Result: 0 on success, otherwise an errno value. A target that exists but is
// not writable by us, or has no write permission for anyone, is refused with
// EACCES rather than replaced. The temporary file's name starts with
// ".qm-tmp-" and the target's permissions are kept (new files get 0666 &
// ~umask). When `path` is a symbolic link the file it finally names is
// replaced (in that file's directory), so the link stays a link.
enum class Flush {
  ToDisk,  // fsync before the rename: the user's own files
  No,      // left to the system: undo snapshots and other working files
};
int WriteFileAtomically(const std::string& path, std::string_view bytes, Flush flush = Flush::ToDisk);

// The same write, for a file whose bytes are made piece by piece: each piece
// handed over is written by a thread of the writer's own while the caller
// makes the next, so making and writing overlap. The file takes its name
// only on Commit, with the rules above; a writer that is destroyed
// uncommitted, or whose writes failed, leaves the target as it was and no
// temporary file behind.
class TAtomicFileWriter {
 public:
  TAtomicFileWriter(std::string path, Flush flush);
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  // Creates the temporary file and starts the writing thread: 0 or errno.
  int Open();
  // Queues the piece (after Open succeeded).
  void Append(std::string piece);
  // Waits for the pieces to be written, then renames: 0 or the first errno.
  int Commit();

 private:
  struct State;
  std::string path_;
  Flush flush_;
  State* s_ = nullptr;
};

// Reads a whole file. Result: 0 on success, otherwise an errno value
// (ENOENT for a missing file). `maxBytes` bounds what is read (EFBIG beyond).
int ReadWholeFile(const std::string& path, std::string& out, std::size_t maxBytes = 256u << 20);

}  // namespace qm::platform
