#pragma once
// What the layout asks of the drawing's text (paragraphs, baselines and
// characters). The text itself comes with its own module; until then the
// layout holds this base, which holds no text and so answers "nothing" to
// every call: no extents, no pick, no marks, no change.
#include <cstdint>
#include <memory>

#include "geom/geometry.h"
#include "model/object.h"

namespace qm {

// A paragraph carrying unmarked copies of the marked text, made for one
// repetition of a transformation: it undergoes the same operations as the
// entity copies (its Origin with its lines) and is then appended to the text.
class TTextCopy {
 public:
  TTextCopy() = default;
  TTextCopy(const TTextCopy&) = delete;
  TTextCopy& operator=(const TTextCopy&) = delete;
  virtual ~TTextCopy() = default;
  virtual void Move(double dx, double dy) = 0;
  virtual void Rotate(double cx, double cy, double angle) = 0;
  virtual void Scale(double cx, double cy, double factor) = 0;
  virtual void Mirror(double x1, double y1, double x2, double y2) = 0;
};

class TLayoutText {
 public:
  TLayoutText() = default;
  TLayoutText(const TLayoutText&) = delete;
  TLayoutText& operator=(const TLayoutText&) = delete;
  virtual ~TLayoutText() = default;

  // Drawn after all layers (mode 1, the layout's fill mode).
  virtual void Draw(TCanvas& /*canvas*/, std::int16_t /*mode*/, std::int16_t /*fill*/) {}
  // As Draw, for a canvas that keeps only the region: what does not meet it
  // may be left out.
  virtual void DrawRegion(TCanvas& canvas, const TBox& /*region*/, std::int16_t mode, std::int16_t fill) {
    Draw(canvas, mode, fill);
  }
  // Extents of all (or the marked) characters; false when there are none.
  virtual bool Extents(bool /*onlyMarked*/, TBox& box) const {
    box = EmptyBox;
    return false;
  }
  virtual void Mark() {}
  virtual void Unmark() {}
  virtual void ClearVisited() {}
  virtual void Show(bool /*visible*/) {}
  // The same transformations as the layers' marked members.
  virtual void TransformMarked(double /*dx*/, double /*dy*/, double /*factor*/) {}
  virtual void ScaleXYMarked(double /*dx*/, double /*dy*/, double /*sx*/, double /*sy*/) {}
  // Deletes the marked characters; answers how many.
  virtual int DeleteMarked() { return 0; }
  // Deletes the marked characters of one layer's paragraphs; answers how many.
  virtual int DeleteMarkedOnLayer(std::int16_t /*layer*/) { return 0; }
  // The characters on that layer are deleted / the layer numbers above the
  // removed layer go down by one.
  virtual void DeleteOnLayer(std::int16_t /*layer*/) {}
  virtual void LayerRemoved(std::int16_t /*layer*/) {}
  // The character nearest to the point within the radius, or none.
  virtual TCadObj* FindNearest(const TCanvas* /*canvas*/, double /*tolerance*/, TPointD /*p*/) {
    return nullptr;
  }
  // A character's outline entity: the character leaves the text.
  virtual void RemoveCharacterOf(TCadObj& /*outline*/) {}
  // Takes a character; answers it as inserted, or null when refused (the
  // entity is then freed by the caller's pointer going out of scope).
  virtual TCadObj* InsertCharacter(std::unique_ptr<TCadObj> /*character*/) {
    return nullptr;
  }
  // Marks the characters in the band; answers whether anything changed.
  virtual bool MarkInWindow(TCanvas& /*canvas*/, bool /*shift*/, int /*layerChoice*/, int /*markMode*/) {
    return false;
  }
  // Moves (or copies) the marked characters to the target layer.
  virtual void MoveMarkedToLayer(std::int16_t /*target*/, bool /*copy*/) {}
  // Frees all text.
  virtual void Clear() {}

  // ---- copies for the transformations ----
  // The marked text copied as one new paragraph for layer `layer` (the last
  // layer when it is below 0; copied lines keep their own layers then), not
  // current; none when no character is marked.
  virtual std::unique_ptr<TTextCopy> CopyMarkedText(std::int16_t /*layer*/) { return nullptr; }
  // Appends a copy made by CopyMarkedText to the paragraphs.
  virtual void AppendTextCopy(std::unique_ptr<TTextCopy> /*copy*/) {}
  // The number of marked characters.
  virtual std::int64_t MarkedCharacterCount() const { return 0; }
  // Removes emptied lines and paragraphs.
  virtual void Purge() {}

  // The export's part: whether any character is marked, and the marked
  // characters of the layer's paragraphs appended to the group as nested
  // chains (answers the number of chains appended); a character's pieces
  // join where their ends lie within `chainTolerance`. With `characterTag`,
  // each character's chains carry ++*characterTag as their Tag, so the
  // contours of one glyph can be found together again.
  virtual bool HasMarkedText() const { return false; }
  virtual int ExportMarkedText(std::int16_t /*layer*/, TCommonGroup& /*group*/, double /*chainTolerance*/,
                               std::int32_t* /*characterTag*/ = nullptr) {
    return 0;
  }

  // The settings of the layout the text is installed in, which hands them
  // on (the defaults until then).
  const ModelSettings& Settings() const { return settings_ ? *settings_ : kDefaultModelSettings; }
  void SetSettings(const ModelSettings* settings) { settings_ = settings; }

 private:
  const ModelSettings* settings_ = nullptr;
};

}  // namespace qm
