#pragma once
// A character of text is two objects: TCharacter, a copy of a font letter
// mapped onto a quadrilateral (its four corners) with the parameters it was
// made with, and TCadChar, the drawing entity that owns it and the line and
// arc entities converted from the mapped outline. Those members are what is
// drawn, hit and exported; they belong to the character alone and are never
// layer members.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fonts/font.h"
#include "fonts/glyph.h"
#include "geom/geometry.h"
#include "model/object.h"

namespace qm::text {

class TBaseLine;
class TCharIndex;

// The font reference stored with every character.
struct FontRec {
  std::uint8_t Kind = 1;  // 1 vector font, 0 TrueType
  std::string Name;
  std::uint8_t Weight = 0;  // TrueType weight in hundreds; 0 for vector fonts
  std::uint8_t Italic = 0;
  std::int16_t Height = 1;  // the TrueType height; 1 for vector fonts
  bool operator==(const FontRec&) const = default;
};

// The parameters a character is made with.
struct TCharParams {
  std::int16_t fieldNo = 0;
  std::uint8_t kernMode = 'K';
  double wordSpace = 0.5;  // fraction of the height
  double charSpace = 0;    // fraction of the height
  double rise = 0;
  double angle = 0;  // radians
  double slant = 0;  // radians
  double aspect = 1;
  double height = 1;
};

// The glyph instance. Width is in world units (negative with a negative
// aspect); Contours and KernOutline are the mapped copies.
class TCharacter : public fonts::TLetter {
 public:
  // A character at the origin. `font` may be null (no glyph; the character
  // keeps what it is given). A code the font lacks becomes 32.
  TCharacter(const TCharParams& p, fonts::TFont* font, const FontRec& rec, std::uint16_t code);

  bool HasGlyph() const { return Glyph && !Glyph->Contours.empty(); }
  // Maps the glyph's contours and kerning outline onto the corners; without
  // a glyph only the corners, centre and box change.
  void MapToQuad(const std::array<TPointD, 4>& corners);
  // Takes the corners (centre, box) and leaves the mapping of the glyph
  // until it is needed (EnsureMapped): reading many characters maps none.
  void SetCornersUnmapped(const std::array<TPointD, 4>& corners);
  void EnsureMapped() {
    if (!mapped_) MapToQuad(Corners);
  }
  void UpdateBox();
  // The midpoint of the midpoints of the bottom and top edges.
  static TPointD CenterOf(const std::array<TPointD, 4>& c);

  std::array<TPointD, 4> Corners{};
  TPointD BoxMin, BoxMax, Center;
  const fonts::TLetter* Glyph = nullptr;  // not owned
  FontRec Rec;
  double Height = 1;
  double Aspect = 1;
  std::uint8_t KernMode = 'K';
  double Slant = 0;
  double Angle = 0;
  std::uint8_t Marked = 0;
  double Rise = 0;
  double CharSpace = 0;
  std::int16_t FieldNo = 0;
  fonts::TFont* FontRef = nullptr;  // not owned, not stored

 private:
  bool mapped_ = false;
};

// A line, arc or circle record of an outline as the file stores it.
struct TOutlineEntity {
  std::int16_t tag = 1001;
  TPointD p1, p2;
  std::uint16_t flags = 0;
  std::int32_t id = 0;
  double bulge = 0;
};

class TCadChar : public TCadNonShape {
 public:
  static constexpr TClassTag kTag = TClassTag::Character;
  static constexpr bool HasTag(TClassTag tag) { return tag == kTag; }

  TCadChar(std::int16_t layer, TBaseLine* line, const TCharParams& p, fonts::TFont* font, const FontRec& rec,
           std::uint16_t code, std::uint16_t flags);
  ~TCadChar() override;

  TCharacter& Character() { return character_; }
  const TCharacter& Character() const { return character_; }
  TBaseLine* Line() const { return line_; }
  void SetLine(TBaseLine* line) { line_ = line; }
  const std::vector<std::unique_ptr<TCadObj>>& Members() const { return members_; }

  // The outline as entities again, from the mapped contours. A character
  // without a glyph keeps the members it has (its stored outline).
  void RebuildMembers();
  // Replaces the members by stored outline entities (owned from now on).
  void AdoptMembers(std::vector<std::unique_ptr<TCadObj>> members);
  // P1/P2 := the box of the corners.
  void UpdateEntityBox() { StorePoints(character_.BoxMin, character_.BoxMax); }
  // The point lies inside the quadrilateral of the corners.
  bool HitTest(TPointD p) const;
  // Places the glyph on new corners, maps it and rebuilds the members.
  void SetCorners(const std::array<TPointD, 4>& corners) { SetCorners(character_.Corners, corners); }
  // The same, for a character whose corners were already set to the new
  // ones (unmapped) and stood at `was` before: a stored outline follows that
  // shift.
  void SetCorners(std::array<TPointD, 4> was, const std::array<TPointD, 4>& corners);
  // The box of the corners and of the outline entities: all it draws.
  TBox DrawnBox() const;
  // Whether the glyph comes from the stored outline (its font is missing).
  bool ShownFromStoredOutline() const { return storedOutline_; }
  void SetShownFromStoredOutline(bool stored) { storedOutline_ = stored; }

  // ---- entity operations ----------------------------------------------------
  void Draw(TCanvas& canvas, std::int16_t mode, std::int16_t fill) override;
  TBox GetExtents() const override;
  void Mark() override;
  void Unmark() override;
  void SpreadMark(bool marked) override { marked ? Mark() : Unmark(); }
  void SetVisited() override;
  void ClearVisited() override;
  double DistanceTo(TPointD p) const override;
  // A free character with the same parameters, corners and members.
  std::unique_ptr<TCadObj> Clone() const override;
  bool InFrame(const TCanvas& frame, bool entirely) const override;
  void Transform(double dx, double dy, double factor) override;
  void Move(double dx, double dy) override;
  void Rotate(double cx, double cy, double angle) override;
  void Scale(double cx, double cy, double factor) override;
  void Mirror(double x1, double y1, double x2, double y2) override;
  void LayerRemoved() override;
  bool IsCharacter() const override { return true; }
  // Its outline entities read the settings of the text it is placed in.
  const ModelSettings* OwnSettings() const override;
  bool ClassAccepts(const TCadObj& other) const override { return other.ClassTag() == kTag; }
  TClassTag ClassTag() const override { return kTag; }

 private:
  friend class TCharIndex;
  TCadChar(const TCadChar& other);
  // After the corners changed: map, box, members.
  void Refresh();
  // The index holding the character hears of its new place.
  void Reindex();

  TBaseLine* line_ = nullptr;
  TCharacter character_;
  std::vector<std::unique_ptr<TCadObj>> members_;
  bool storedOutline_ = false;
  // The index that holds the character and its slot there (a copy is held
  // by none).
  TCharIndex* index_ = nullptr;
  std::uint32_t indexSlot_ = 0xFFFFFFFFu;
};

// The bilinear map of the unit box onto the quadrilateral.
TPointD BilinearMap(const std::array<TPointD, 4>& c, double u, double v);

}  // namespace qm::text
