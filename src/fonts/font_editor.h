#pragma once
// The font editor without its window: a font shown as a map of codes, one
// selected; letters inserted from the marked geometry of the drawing,
// sent back into it, deleted; the font stored as a vector font.
//
// The editor talks to the drawing through its host, the four messages of
// the main window, and through "mail.let" in the mail box. Every operation
// answers a result; a refused one leaves the font as it was.
#include <cstdint>
#include <memory>
#include <string>

#include "fonts/font.h"
#include "platform/atomic_file.h"

namespace qm::fonts {

class TFontEditorHost {
 public:
  virtual ~TFontEditorHost() = default;
  // The editor was hidden.
  virtual void EditorHidden() {}
  // "mail.let" holds a letter at the design height: import it into the
  // active layer, marked and framed.
  virtual void ImportLetter(const std::string& mailFile) = 0;
  // Keyboard mode: type this code at the text cursor.
  virtual void TypeCode(std::uint16_t code) = 0;
  // Write the marked entities, chained, to `mailFile`; nothing when none
  // is marked.
  virtual void WriteMarked(const std::string& mailFile) = 0;
};

enum class TFontEditorResult : std::uint8_t {
  Ok = 0,
  NoFont,         // no font is loaded
  NotVector,      // Insert and Delete take vector fonts only
  NothingMarked,  // Insert found no "mail.let"
  NoOutline,      // the marked geometry gives no contour
  OutOfRange,     // a point beyond the design range
  CannotRead,     // "mail.let" or a font file could not be read
  CannotWrite,    // the letter or the font could not be written
  NoLetter,       // no letter at the code
  BadName,        // an empty font name
  BadCode,        // a code beyond 0..65535
};

struct TFontEditorStatus {
  TFontEditorResult result = TFontEditorResult::Ok;
  std::string message;
  bool ok() const { return result == TFontEditorResult::Ok; }
};

// Heights a letter may reach at the design height (what a font stores).
inline constexpr double kLetterMinY = -100, kLetterMaxY = 200;
// The map's codes.
inline constexpr std::uint32_t kLastCode = 65535;

class TFontEditor {
 public:
  TFontEditor(TFontEditorHost& host, std::string mailDir) : host_(host), mailDir_(std::move(mailDir)) {}

  // ---- the font -------------------------------------------------------------------
  // A vector font file; a damaged one keeps the editor's font.
  TFontEditorStatus LoadVek(const std::string& fileName);
  // A font made elsewhere (a TrueType face: `isVector` false, its
  // character set decides the direction).
  void SetFont(std::unique_ptr<TFont> font, bool isVector, const std::string& fileName);
  // An empty vector font "No-Name".
  void New();
  const TFont* Font() const { return font_.get(); }
  TFont* Font() { return font_.get(); }
  bool IsVector() const { return font_ && isVector_; }
  bool Modified() const { return modified_; }
  // The file the font came from or was stored in ("" for a new font or a face).
  const std::string& FileName() const { return fileName_; }
  bool RightToLeft() const { return rightToLeft_; }
  void SetRightToLeft(bool rtl) { rightToLeft_ = rtl; }

  // ---- the map --------------------------------------------------------------------
  // Selects a cell; codes beyond 65535 are not cells.
  TFontEditorStatus Select(std::uint32_t code);
  std::uint16_t Code() const { return code_; }
  bool EditorMode() const { return editorMode_; }
  void SetEditorMode(bool editor) { editorMode_ = editor; }

  // ---- the buttons ----------------------------------------------------------------
  // The marked geometry becomes the letter at the code (replacing one that
  // is there): x from its leftmost to its rightmost point spans 0..1 and
  // gives the width, y is divided by the design height.
  TFontEditorStatus Insert();
  // Editor mode: the letter at the design height into "mail.let", then the
  // host imports it. Keyboard mode: the host types the code (not the
  // editing codes below 32 and 127).
  TFontEditorStatus Edit();
  TFontEditorStatus Delete();
  // Stores the font under `name` as a vector font into `fileName`; a
  // TrueType face keeps the characters it outlines from 33 to 256 (and its
  // space) at their codes in the new font's character set. The stored
  // font becomes the editor's, also when the write fails (then it stays
  // modified).
  TFontEditorStatus Save(const std::string& name, const std::string& fileName,
                         platform::Flush flush = platform::Flush::ToDisk);
  // Hiding the window.
  void Hide() { host_.EditorHidden(); }

  // Which buttons are on.
  bool CanSave() const { return font_ && (!isVector_ || font_->LetterCount() > 0); }
  bool CanEdit() const { return font_ != nullptr; }
  bool CanInsert() const { return font_ != nullptr; }
  bool CanDelete() const { return font_ != nullptr; }

  const std::string& MailDir() const { return mailDir_; }
  void SetMailDir(std::string dir) { mailDir_ = std::move(dir); }

 private:
  TFontEditorHost& host_;
  std::string mailDir_;
  std::unique_ptr<TFont> font_;
  bool isVector_ = false;
  bool modified_ = false;
  bool rightToLeft_ = false;
  bool editorMode_ = true;
  std::uint16_t code_ = 65;
  std::string fileName_;
};

// Maps every start, control and end point of a letter's contours.
void MapLetterPoints(TLetter& letter, double sx, double dx, double sy);

}  // namespace qm::fonts
