/*
 * Runs the font editor's operations on the one font it owns and swaps letters with the drawing
 * through a mail file. Insert has the host write the marked geometry, reads it into a new letter,
 * checks and normalises it, and only then replaces the letters at the selected code. Edit scales a
 * copy up to the design height for the host. Save builds a fresh vector font, either by moving a
 * vector font's letters or by copying a face's outlines into its code page, and that font replaces
 * the editor's.
 */
#include "fonts/font_editor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "fonts/letters_file.h"
#include "fonts/ttf_font.h"
#include "fonts/vek_file.h"

namespace qm::fonts {

namespace {

TFontEditorStatus Refuse(TFontEditorResult r, std::string message) { return {r, std::move(message)}; }

// Maps x to x·sx + dx and y to y·sy. Since y has no offset, y = 0 stays where it is.
void MapPoint(float (&p)[2], double sx, double dx, double sy) {
  p[0] = static_cast<float>(p[0] * sx + dx);
  p[1] = static_cast<float>(p[1] * sy);
}

// Every point's y within [lo, hi].
bool YWithin(const TLetter& letter, double lo, double hi) {
  for (const auto& c : letter.Contours)
    for (const auto& e : c->Elements) {
      double x0, y0, x1, y1;
      e->GetBounds(x0, y0, x1, y1);
      // The control point's y is added too, so the range covers the whole control polygon whatever
      // GetBounds reports for the curve.
      if (const auto* s = dynamic_cast<const TBSpline*>(e.get())) {
        y0 = std::min({y0, static_cast<double>(s->CtrlPt[1])});
        y1 = std::max({y1, static_cast<double>(s->CtrlPt[1])});
      }
      if (y0 < lo || y1 > hi) return false;
    }
  return true;
}

// Takes every letter with the code out of the font; answers how many.
int RemoveCode(TFont& font, std::uint16_t code) {
  int removed = 0;
  // Walks from the end so that each removal shifts only positions already visited. RemoveLetter
  // rebuilds the index each time, so n matches cost n rebuilds.
  for (std::size_t i = font.LetterCount(); i-- > 0;)
    if (font.Letters()[i]->Code == code) {
      font.RemoveLetter(i);
      ++removed;
    }
  return removed;
}

}  // namespace

void MapLetterPoints(TLetter& letter, double sx, double dx, double sy) {
  for (auto& c : letter.Contours) {
    for (auto& e : c->Elements) {
      if (auto* l = dynamic_cast<TLine*>(e.get())) {
        MapPoint(l->StartPt, sx, dx, sy);
        MapPoint(l->EndPt, sx, dx, sy);
      } else if (auto* s = dynamic_cast<TBSpline*>(e.get())) {
        MapPoint(s->StartPt, sx, dx, sy);
        MapPoint(s->CtrlPt, sx, dx, sy);
        MapPoint(s->EndPt, sx, dx, sy);
      }
    }
    // Moving points can change which ends meet, so each contour's closed state is recomputed after
    // all its elements are mapped.
    c->UpdateClosed();
  }
}

TFontEditorStatus TFontEditor::LoadVek(const std::string& fileName) {
  std::unique_ptr<TvekFont> loaded;
  const TVekStatus st = LoadVekFont(fileName, loaded);
  if (!st.ok() || !loaded) return Refuse(TFontEditorResult::CannotRead, fileName + ": " + st.message);
  rightToLeft_ = loaded->DirectionCode == kRightToLeft;
  SetFont(std::move(loaded), true, fileName);
  return {};
}

void TFontEditor::SetFont(std::unique_ptr<TFont> font, bool isVector, const std::string& fileName) {
  font_ = std::move(font);
  isVector_ = isVector;
  fileName_ = fileName;
  modified_ = false;
  // A face answers through IsRightToLeft, which a derived font may override, while a vector font
  // goes by its stored DirectionCode alone. A null font leaves rightToLeft_ unchanged.
  if (font_ && !isVector) rightToLeft_ = font_->IsRightToLeft();
  else if (font_) rightToLeft_ = font_->DirectionCode == kRightToLeft;
}

void TFontEditor::New() {
  SetFont(std::make_unique<TvekFont>(kLeftToRight, "No-Name"), true, "");
  rightToLeft_ = false;
}

TFontEditorStatus TFontEditor::Select(std::uint32_t code) {
  if (code > kLastCode) return Refuse(TFontEditorResult::BadCode, "Codes run from 0 to 65535");
  code_ = static_cast<std::uint16_t>(code);
  return {};
}

TFontEditorStatus TFontEditor::Insert() {
  if (!font_) return Refuse(TFontEditorResult::NoFont, "No font is loaded");
  if (!isVector_) return Refuse(TFontEditorResult::NotVector, "Only vector fonts take letters");
  // A file left from an earlier exchange must never pass for the marked
  // geometry.
  const std::string mail = MailLetPath(mailDir_);
  std::error_code ec;
  std::filesystem::remove(mail, ec);
  host_.WriteMarked(mail);
  if (!std::filesystem::exists(mail, ec)) return Refuse(TFontEditorResult::NothingMarked, "Nothing is marked");
  // The letter is built aside: the font changes only when it is whole.
  auto letter = std::make_unique<TLetter>(code_, font_.get());
  double minX = 0, maxX = 0;
  // minX and maxX receive the horizontal extent of the imported geometry, which sets both the
  // width and the x mapping below.
  const std::int32_t r = letter->ImportFromMailFile(mail, minX, maxX);
  std::filesystem::remove(mail, ec);
  if (r != 0) return Refuse(TFontEditorResult::CannotRead, "The marked geometry could not be read back");
  if (letter->Contours.empty() || !(maxX >= minX))
    return Refuse(TFontEditorResult::NoOutline, "The marked geometry has no outline");
  if (!YWithin(*letter, kLetterMinY, kLetterMaxY))
    return Refuse(TFontEditorResult::OutOfRange, "A letter reaches from y = -100 to y = 200 (cap height 100)");
  // Writing kDesignHeight as H: geometry from x = 20 to x = 70 gives d = 50, so s/H = 1/50. Then x
  // maps to (x − 20)/50, spanning 0..1, y maps to y/H, and Width becomes 50/H. A letter of zero
  // width gets s = 1, so its x maps to (x − minX)/H.
  const double d = maxX - minX;
  const double s = d > 0 ? kDesignHeight / d : 1;
  MapLetterPoints(*letter, s / kDesignHeight, -minX * s / kDesignHeight, 1 / kDesignHeight);
  letter->BuildKernOutline();
  letter->Width = static_cast<float>(d / kDesignHeight);
  // The old letters at the code are removed only now, after the new letter has passed every check,
  // so a refusal leaves them in place.
  RemoveCode(*font_, code_);
  font_->AddLetter(std::move(letter));
  modified_ = true;
  return {};
}

TFontEditorStatus TFontEditor::Edit() {
  if (!font_) return Refuse(TFontEditorResult::NoFont, "No font is loaded");
  if (!editorMode_) {
    // Editing keys are no characters to type.
    if (code_ < 32 || code_ == 127) return {};
    host_.TypeCode(code_);
    return {};
  }
  // The code is checked again so that only a letter of exactly this code, with an outline, is
  // sent.
  const TLetter* glyph = font_->GetLetter(code_, font_->GetWeight(), font_->GetItalic());
  if (!glyph || glyph->Code != code_ || glyph->Contours.empty())
    return Refuse(TFontEditorResult::NoLetter, "No letter at " + std::to_string(code_));
  std::unique_ptr<TLetter> copy = glyph->Clone(font_.get());
  // This reverses Insert's mapping: x is scaled by H times the letter's width and y by H. A letter
  // of width w therefore spans x from 0 to w·H at the design height.
  MapLetterPoints(*copy, kDesignHeight * glyph->Width, 0, kDesignHeight);
  const std::string mail = MailLetPath(mailDir_);
  if (copy->ExportToMailFile(mail) != 0)
    return Refuse(TFontEditorResult::CannotWrite, "The letter could not be written to " + mail);
  host_.ImportLetter(mail);
  return {};
}

TFontEditorStatus TFontEditor::Delete() {
  if (!font_) return Refuse(TFontEditorResult::NoFont, "No font is loaded");
  if (!isVector_) return Refuse(TFontEditorResult::NotVector, "Only vector fonts take letters");
  if (RemoveCode(*font_, code_) == 0) return Refuse(TFontEditorResult::NoLetter, "No letter at " + std::to_string(code_));
  modified_ = true;
  return {};
}

TFontEditorStatus TFontEditor::Save(const std::string& name, const std::string& fileName, platform::Flush flush) {
  if (!font_) return Refuse(TFontEditorResult::NoFont, "No font is loaded");
  if (name.empty()) return Refuse(TFontEditorResult::BadName, "The font needs a name");
  auto stored = std::make_unique<TvekFont>(rightToLeft_ ? kRightToLeft : kLeftToRight, name);
  if (isVector_) {
    // The letters move: the stored font is the editor's from now on.
    std::vector<std::unique_ptr<TLetter>> letters = font_->TakeLetters();
    stored->ReserveLetters(letters.size());
    for (auto& l : letters) stored->AddLetter(std::move(l));
  } else {
    // Vector fonts read codes below 256 in their own code page: each
    // character the face outlines goes to its code there.
    const std::uint8_t from = FontCharSet(*font_), to = FontCharSet(*stored);
    const int weight = font_->GetWeight();
    const bool italic = font_->GetItalic();
    // The loop runs to 256 inclusive. Code 32 keeps its code and needs no contour; every other
    // code needs a Unicode mapping, a target code in the new set and an outline.
    for (std::uint32_t code = 32; code <= 256; ++code) {
      const std::uint32_t ch = CodeToUnicode(static_cast<std::uint16_t>(code), from);
      if (ch == 0) continue;
      const std::uint16_t target = code == 32 ? 32 : UnicodeToCode(static_cast<char32_t>(ch), to);
      if (target == 0) continue;
      const TLetter* glyph = font_->GetLetter(static_cast<std::uint16_t>(code), weight, italic);
      if (!glyph || glyph->Code != code || (glyph->Contours.empty() && code != 32)) continue;
      std::unique_ptr<TLetter> copy = glyph->Clone(stored.get());
      copy->Code = target;
      // Two source codes can map to the same target; the later one replaces the earlier.
      RemoveCode(*stored, target);
      stored->AddLetter(std::move(copy));
    }
  }
  const TVekStatus st = SaveVekFont(fileName, stored.get(), flush);
  // The stored font is the editor's from now on, written or not.
  font_ = std::move(stored);
  isVector_ = true;
  if (!st.ok()) {
    modified_ = true;
    return Refuse(TFontEditorResult::CannotWrite, "Cannot write " + fileName + ": " + st.message);
  }
  fileName_ = fileName;
  modified_ = false;
  return {};
}

}  // namespace qm::fonts
