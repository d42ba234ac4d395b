#pragma once
// All text of a drawing: paragraphs of baselines of characters. A baseline
// is a straight writing line (origin and direction) on which characters are
// placed one after the other; the gap between neighbours follows their
// widths, the spacing and one of three spacing modes: box widths ('W'),
// fixed pitch ('C') or optical kerning on the letters' kerning outlines
// ('K').
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/layout_text.h"
#include "persist/text_records.h"
#include "text/char_index.h"
#include "text/character.h"
#include "text/stack.h"

namespace qm {
class TCadLayout;
}

namespace qm::text {

class TParagraph;
class TTextLayout;

// Where the text module finds its fonts. A drawing names fonts by FontRec;
// the source answers the font object, or none when it is not installed.
class TFontSource {
 public:
  virtual ~TFontSource() = default;
  virtual fonts::TFont* Find(const FontRec& rec) = 0;
  // The font to rebuild a character whose own font is missing ("Arial"
  // at 2048); none by default.
  virtual fonts::TFont* Fallback(FontRec& /*rec*/) { return nullptr; }
  // The font-usage table's record of a font reference.
  virtual TFontRecord TableRecord(const FontRec& rec) const;
};

// The text parameters the tool box edits: nine values and the font.
struct TTextParams {
  double height = 1;
  double aspect = 1;
  double charSpace = 10;  // percent of the height
  std::uint8_t kernMode = 'K';
  double slant = 0;       // degrees
  double rotation = 0;    // degrees, relative to the direction
  double wordSpace = 50;  // percent of the height
  double direction = 0;   // degrees
  double lineSpace = 1.5;
  FontRec font;
};

// Text parameter flags of ApplyParameters.
enum TParamBit : int {
  kParamHeight = 1,
  kParamAspect = 2,
  kParamCharSpace = 4,
  kParamKernMode = 8,
  kParamSlant = 16,
  kParamRotation = 32,
  kParamWordSpace = 64,
  kParamDirection = 128,
  kParamLineSpace = 256,
  kParamFont = 512,
  kParamAllButFont = 511,
};

// Editing key codes of TTextLayout::Key besides the printable codes.
inline constexpr std::uint16_t kKeyBackspace = 8;
inline constexpr std::uint16_t kKeyEnter = 13;
inline constexpr std::uint16_t kKeyDelete = 127;

// The angle in [0, 2π).
double NormalizeAngle(double a);

class TBaseLine {
 public:
  explicit TBaseLine(TParagraph* paragraph) : Paragraph(paragraph) {}

  TParagraph* Paragraph;
  std::int32_t Mode = 0;  // 0 straight, 1 on an ellipse, 2 along a curve
  TPointD BoxMin{FarValue, FarValue}, BoxMax{-FarValue, -FarValue};
  TPointD Origin;
  double Angle = 0;
  double WordSpace = 50;  // percent
  std::vector<std::unique_ptr<TCadChar>> Chars;
  int CurrentChar = -1;  // the character after which typing inserts; −1 before the first
  std::array<std::uint8_t, 60> Arc{};
  std::int16_t Layer = 0;
  // Where the line was last found in its paragraph (a hint, checked).
  mutable int PositionHint = -1;

  // Places the character at `index` (clamped) from its predecessor; its
  // outline is rebuilt unless `outline` is false (corners only).
  void PlaceChar(int index, bool outline = true);
  // Places every character (the marked ones only when asked) again.
  void Relayout(bool markedOnly = false);
  // Places every character's corners as Relayout does, leaving the glyphs
  // unmapped and the outlines as they were: for an arrangement that puts
  // every character on new corners straight after.
  void LayoutCorners();
  // Places from `index` to the end.
  void RelayoutFrom(int index);
  // Inserts after CurrentChar; the new character becomes current.
  TCadChar* InsertChar(std::unique_ptr<TCadChar> c);
  // Deletes the current character / the one after it; false when refused.
  bool DeleteBefore();
  bool DeleteAfter();
  double OffsetAlong(TPointD p) const;
  TPointD PointAt(double d) const;
  bool IsUpsideDown() const;
  bool AllMarked() const;
  bool AnyMarked() const;
  void UpdateBox();
  // The Arrangement hook: lines in mode 1 or 2 are put back to mode 0 and
  // laid out straight before an edit.
  void Straighten();
  // Moves, rotates, scales, mirrors the line with its characters.
  void Move(double dx, double dy);
  void Rotate(double cx, double cy, double angle);
  void Scale(double cx, double cy, double factor);
  void Mirror(double x1, double y1, double x2, double y2);
};

class TParagraph : public TTextCopy {
 public:
  explicit TParagraph(TTextLayout* text) : Text(text) {}

  TTextLayout* Text;
  std::int16_t Flags = 1;  // bit 0: shown
  int CurrentLine = -1;
  std::vector<std::unique_ptr<TBaseLine>> Lines;
  double LineSpace = 1.5;
  double FeedAngle = 3 * Pi / 2;
  TPointD BoxMin{FarValue, FarValue}, BoxMax{-FarValue, -FarValue};
  TPointD Origin;
  std::int16_t Layer = 0;
  std::int16_t ColorIndex = 0;
  // Where the paragraph was last found in the text (a hint, checked).
  mutable int PositionHint = -1;

  bool Shown() const { return (Flags & 1) != 0; }
  TBaseLine* Current() const {
    return CurrentLine >= 0 && CurrentLine < static_cast<int>(Lines.size()) ? Lines[CurrentLine].get() : nullptr;
  }
  // A new line after the current one (at (x, y) when there is none); the
  // characters after the cursor move onto it; later lines move on.
  TBaseLine* NewLine(std::int16_t layer, double x, double y, double lineSpace, double angle, double wordSpace);
  // Appends the next line's characters to the current line.
  bool JoinNextLine();
  void UpdateBox();

  void Move(double dx, double dy) override;
  void Rotate(double cx, double cy, double angle) override;
  void Scale(double cx, double cy, double factor) override;
  void Mirror(double x1, double y1, double x2, double y2) override;
};

// What converting the stored text into objects found.
struct TTextLoadReport {
  int characters = 0;
  // Per missing font (by name), the characters shown from their stored
  // outlines.
  std::vector<std::pair<std::string, int>> missingFonts;
};

class TTextLayout : public TLayoutText, public TTextWriteSource {
 public:
  explicit TTextLayout(TFontSource* fonts) : fonts_(fonts) {}
  ~TTextLayout() override;

  std::vector<std::unique_ptr<TParagraph>> Paragraphs;
  int CurrentParagraph = -1;
  bool ReverseEntry = false;
  TTextParams Params;
  // The layer new text goes on and its colour (told by the layout's owner).
  std::int16_t ActiveLayer = 0;
  std::int16_t ActiveColor = 0;
  // The palette size colour indexes are taken modulo.
  int PaletteSize = 16;
  // The data fields whose placeholders are characters of this text; saved
  // with it (and so in every undo snapshot).
  TStack Stack;

  TFontSource* Fonts() const { return fonts_; }
  void SetFonts(TFontSource* fonts) { fonts_ = fonts; }
  TParagraph* Current() const {
    return CurrentParagraph >= 0 && CurrentParagraph < static_cast<int>(Paragraphs.size())
               ? Paragraphs[CurrentParagraph].get()
               : nullptr;
  }
  TBaseLine* CurrentLine() const { return Current() ? Current()->Current() : nullptr; }

  // ---- building ------------------------------------------------------------------
  TParagraph* NewParagraph(std::int16_t layer, std::int16_t colorIndex, double x, double y, double lineSpace,
                           double angle);
  // Starts a paragraph when none is current and adds a baseline at (x, y).
  TBaseLine* StartLine(std::int16_t layer, std::int16_t colorIndex, double x, double y);
  // A character was put into one of the lines (after it was placed).
  void CharacterAdded(TCadChar& c);
  // A character made with the parameters (code as typed), not yet placed.
  std::unique_ptr<TCadChar> MakeChar(std::int16_t layer, std::uint16_t code, std::int16_t fieldNo = 0);
  // An editing key or a printable code at the cursor; false when nothing
  // happened.
  bool Key(std::uint16_t code);
  // The cursor: the character before which it stands, on the current line.
  void MoveCursor(int delta);
  void CursorHome();
  void CursorEnd();
  void LineUpDown(int delta);
  // Where the cursor stands: the insertion point on the current line, the
  // line's direction and the height of the character before it (or of the
  // parameters); false without a current line.
  bool CaretAt(TPointD& point, double& angle, double& height) const;
  void NextParagraph(int step);
  // The character hit at the point (or the nearest on a line it projects
  // onto); it becomes current. Of characters hit alike the first in text
  // order wins.
  TCadChar* FindAt(TPointD p);
  // Where the character stands: paragraph, line and position; false when it
  // is not in this text.
  bool Locate(const TCadChar& c, int& paragraph, int& line, int& index) const;
  // Re-applies the parameters whose bits are set to the marked characters.
  void ApplyParameters(int flags);
  // Vertical alignment of the marked characters: 0 top, 1 middle, 2 bottom.
  void AlignVertically(int how);
  // FieldNo of the marked characters.
  void SetFieldNumber(std::int16_t number);
  // The marked characters' codes, line by line, "\n" between lines (at
  // most 1023 codes).
  std::u16string MarkedCodes() const;
  // Text as typed: "\r\n", "\n" and a lone "\r" are each one Enter.
  void InsertText(const std::u16string& text);
  // Removes empty lines and paragraphs.
  void Purge() override;
  void SetLayerShown(std::int16_t layer, bool shown);
  std::int64_t CharacterCount() const;

  // ---- records -------------------------------------------------------------------
  // Replaces the text by the records' (font table kept as read for the
  // fonts characters still name).
  TTextLoadReport LoadRecords(const TTextRecords& records, int layerCount);
  // The text of a version-4 text file, made anew with the fonts by name
  // (the current font where a name is unknown) on `layer`; the parameters
  // take the file's last values, as its tool box did.
  int LoadTextV4(const std::vector<TTextV4Paragraph>& paragraphs, std::int16_t layer);
  // The records to write (empty lines and paragraphs left out).
  TTextRecords ToRecords() const;
  // The font-usage table of ToRecords; `bytes`, when given, about the size
  // of the text's records.
  std::vector<TFontRecord> FontTable(std::size_t* bytes = nullptr) const;
  // The bytes of ToRecords' records, written from the characters one at a
  // time (how a drawing is saved).
  void WriteText(TDrawingWriter& w) const override;

  // ---- drawing and what changed -------------------------------------------------
  // One character in its paragraph's colour (closed outlines of outline
  // fonts filled when `fill` is set).
  void DrawCharacter(TCanvas& canvas, TCadChar& c, std::int16_t mode, std::int16_t fill);
  // The boxes where characters were and are since the last call (old and
  // new places of every character placed, moved, added or deleted); false
  // when the whole text must count as changed (after loading and other
  // changes of the whole text).
  bool TakeDirtyRegion(std::vector<TBox>& boxes);
  // The characters whose drawn box meets q (any order).
  void CharactersIn(const TBox& q, std::vector<TCadChar*>& out);

  // ---- the layout's interface ----------------------------------------------------
  void Draw(TCanvas& canvas, std::int16_t mode, std::int16_t fill) override;
  // Only the characters that meet the region, in text order.
  void DrawRegion(TCanvas& canvas, const TBox& region, std::int16_t mode, std::int16_t fill) override;
  bool Extents(bool onlyMarked, TBox& box) const override;
  void Mark() override;
  void Unmark() override;
  void ClearVisited() override;
  void Show(bool visible) override;
  // Toggles the characters in the band (all layers, or ActiveLayer's).
  bool MarkInWindow(TCanvas& canvas, bool shift, int layerChoice, int markMode) override;
  void TransformMarked(double dx, double dy, double factor) override;
  int DeleteMarked() override;
  void DeleteOnLayer(std::int16_t layer) override;
  void LayerRemoved(std::int16_t layer) override;
  TCadObj* FindNearest(const TCanvas* canvas, double tolerance, TPointD p) override;
  void MoveMarkedToLayer(std::int16_t target, bool copy) override;
  void Clear() override;
  std::unique_ptr<TTextCopy> CopyMarkedText(std::int16_t layer) override;
  void AppendTextCopy(std::unique_ptr<TTextCopy> copy) override;
  std::int64_t MarkedCharacterCount() const override;
  bool HasMarkedText() const override { return MarkedCharacterCount() > 0; }
  // Each marked character of the layer's paragraphs as chains of its
  // outline (a new chain where an outline entity does not start at the
  // previous end).
  int ExportMarkedText(std::int16_t layer, TCommonGroup& group, double chainTolerance,
                       std::int32_t* characterTag = nullptr) override;

 private:
  bool EditKey(TParagraph& paragraph, std::uint16_t code);
  // The index, built from the text when it is not.
  TCharIndex& Index() const;
  // The paragraph and line of a line of this text; false for any other.
  bool LocateLine(const TBaseLine* l, int& paragraph, int& line) const;
  // Whether a comes before b in text order (both in this text).
  bool Before(const TCadChar& a, const TCadChar& b) const;

  TFontSource* fonts_;
  // Font-usage records as read, kept while characters name them.
  std::vector<TFontRecord> readFonts_;
  // Every character by its drawn box; the text's extents; the dirty region.
  mutable TCharIndex index_;
  std::vector<TCadChar*> hits_;  // scratch of the lookups
  std::vector<TCharIndex::Hit> boxHits_;
};

}  // namespace qm::text
