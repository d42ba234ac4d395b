#pragma once
// What a toolpath computation answers instead of throwing: a code and, when
// it is not Ok, a message for the user (standard error, the script's
// "FILE:LINE: message", the dialog's message box).
#include <string>

namespace qm::cam {

enum class TCamStatus {
  Ok = 0,
  BadSettings,     // decided from the settings alone (the verb's status 2)
  NothingToCut,    // no geometry, or no closed contour where one is needed
  ToolDoesNotFit,  // the tool is wider than the region allows
  TooMuchWork,     // too many passes or moves
  BadGeometry,     // degenerate regions, radius-0 arcs, a galaxy the bridge rejects
  LibraryFailure,  // the clipping library failed or memory ran out
  WriteFailed,     // the program file could not be written
};

struct TCamResult {
  TCamStatus status = TCamStatus::Ok;
  std::string message;

  bool ok() const { return status == TCamStatus::Ok; }
  static TCamResult Fail(TCamStatus s, std::string m) { return {s, std::move(m)}; }
};

// The CLI's exit status: 0 written, 2 bad settings, 1 any other refusal.
inline int ExitStatusOf(TCamStatus s) {
  return s == TCamStatus::Ok ? 0 : (s == TCamStatus::BadSettings ? 2 : 1);
}

}  // namespace qm::cam
