// Finding characters through their index after edits, the dirty region the
// edits leave, and the view drawing only that region again.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/layout.h"
#include "model/line.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"
#include "view/layout_content.h"
#include "view/open_canvas.h"

namespace qm::text {
namespace {

// `owned` is declared before `text` so the reference binds to a live object; after ViewFixture
// moves `owned` into a layout, `text` still names the same TTextLayout.
struct Fixture {
  test::TFakeFonts fonts;
  std::unique_ptr<TTextLayout> owned = std::make_unique<TTextLayout>(&fonts);
  TTextLayout& text = *owned;
  Fixture() {
    text.Params.font = test::Vector("Box7");
    text.Params.height = 2;
    text.Params.charSpace = 30;
    text.Params.kernMode = 'W';
    text.Params.lineSpace = 4;
  }
  // Each UTF-16 unit is sent to Key as one keystroke.
  void Type(const std::u16string& s) {
    for (char16_t c : s) text.Key(static_cast<std::uint16_t>(c));
  }
  // Every character, of hidden paragraphs too, in paragraph, line and character order.
  std::vector<TCadChar*> All() const {
    std::vector<TCadChar*> out;
    for (const auto& p : text.Paragraphs)
      for (const auto& l : p->Lines)
        for (const auto& c : l->Chars) out.push_back(c.get());
    return out;
  }
};

// What a scan of every character in text order answers.
TCadChar* FirstHit(const TTextLayout& t, TPointD p) {
  // Hidden paragraphs are skipped, so a character in one must not be found by FindAt either.
  for (const auto& para : t.Paragraphs)
    if (para->Shown())
      for (const auto& l : para->Lines)
        for (const auto& c : l->Chars)
          if (c->HitTest(p)) return c.get();
  return nullptr;
}

// Reference for FindNearest: the shown character strictly nearer than `tolerance`, the first in
// text order on ties; a distance of exactly 0 is taken when nothing was found yet, so with
// tolerance 0 only a touching character can win, and with 0.3 one at exactly 0.3 is not chosen.
TCadChar* Nearest(const TTextLayout& t, TPointD p, double tolerance) {
  TCadChar* best = nullptr;
  double bestD = tolerance;
  for (const auto& para : t.Paragraphs)
    if (para->Shown())
      for (const auto& l : para->Lines)
        for (const auto& c : l->Chars) {
          const double d = c->DistanceTo(p);
          if (d < bestD || (d == 0 && !best)) {
            bestD = d;
            best = c.get();
          }
        }
  return best;
}

using Edit = std::function<void(Fixture&)>;

// `prepare` is null for most cases; where set it runs before the edit, and before the DirtyRegion
// tests take the first region.
struct EditCase {
  const char* name;
  Edit prepare;  // what the drawing shows before the edit (marks)
  Edit edit;
};

// Text on two lines of one paragraph and one more paragraph; the edits
// follow.
void Start(Fixture& f) {
  // "HAV WiH", Enter and "0123" make two lines of the first paragraph; the second paragraph,
  // "WAVE", starts 20 units below.
  f.text.StartLine(0, 0, 0, 0);
  f.Type(u"HAV WiH");
  f.text.Key(kKeyEnter);
  f.Type(u"0123");
  f.text.CurrentParagraph = -1;
  f.text.StartLine(0, 0, 0, -20);
  f.Type(u"WAVE");
  // The index exists before the edits, so that they must keep it current.
  f.text.FindNearest(nullptr, 0, {-100, -100});
}

// Built once; every test applies each case to a fresh Fixture.
const std::vector<EditCase>& Edits() {
  static const std::vector<EditCase> cases = {
      {"typing at the end", nullptr, [](Fixture& f) { f.Type(u"HH"); }},
      {"backspace", nullptr,
       [](Fixture& f) {
         f.text.Key(kKeyBackspace);
         f.text.Key(kKeyBackspace);
       }},
      {"typing at the start of a line", nullptr,
       [](Fixture& f) {
         // Cursor to the start of the first line of the first paragraph, so the typed characters
         // push the rest of that line along.
         f.text.CurrentParagraph = 0;
         f.text.Paragraphs[0]->CurrentLine = 0;
         f.text.CursorHome();
         f.Type(u"AW");
       }},
      {"enter mid-line", nullptr,
       [](Fixture& f) {
         f.text.CurrentParagraph = 0;
         f.text.Paragraphs[0]->CurrentLine = 0;
         // With the cursor at character index 2 of the first line, Enter splits that line in the
         // middle.
         f.text.Paragraphs[0]->Lines[0]->CurrentChar = 2;
         f.text.Key(kKeyEnter);
       }},
      {"delete joining lines", nullptr,
       [](Fixture& f) {
         f.text.CurrentParagraph = 0;
         f.text.Paragraphs[0]->CurrentLine = 0;
         // At the end of the first line, Delete joins it with the second line.
         f.text.CursorEnd();
         f.text.Key(kKeyDelete);
       }},
      {"moving a paragraph", nullptr, [](Fixture& f) { f.text.Paragraphs[0]->Move(7, -3); }},
      {"rotating a paragraph", nullptr, [](Fixture& f) { f.text.Paragraphs[1]->Rotate(0, -20, 0.5); }},
      {"deleting marked characters",
       [](Fixture& f) {
         // One marked character in each paragraph, so the deletion changes both.
         f.text.Paragraphs[0]->Lines[0]->Chars[1]->Mark();
         f.text.Paragraphs[1]->Lines[0]->Chars[0]->Mark();
       },
       [](Fixture& f) { f.text.DeleteMarked(); }},
      {"new parameters for marked characters", [](Fixture& f) { f.text.Paragraphs[0]->Lines[0]->Chars[0]->Mark(); },
       [](Fixture& f) {
         f.text.Params.height = 5;
         f.text.ApplyParameters(kParamHeight);
       }},
      {"marked text moved to another layer", [](Fixture& f) { f.text.Paragraphs[1]->Lines[0]->Chars[2]->Mark(); },
       [](Fixture& f) {
         f.text.ActiveColor = 3;
         f.text.MoveMarkedToLayer(1, false);
       }},
      {"a moved copy appended", [](Fixture& f) { f.text.Paragraphs[0]->Lines[1]->Chars[1]->Mark(); },
       [](Fixture& f) {
         // The copy is moved before it is appended, so its characters lie apart from the originals
         // and must enter the index in their own places.
         auto copy = f.text.CopyMarkedText(-1);
         copy->Move(3, -12);
         f.text.AppendTextCopy(std::move(copy));
       }},
      {"a paragraph hidden", nullptr, [](Fixture& f) { f.text.Paragraphs[1]->Flags = 0; }},
      {"loading the records", nullptr, [](Fixture& f) { f.text.LoadRecords(f.text.ToRecords(), 2); }},
  };
  return cases;
}

TEST(CharacterIndex, FindAtAndThePickAnswerAsAScanAfterEveryEdit) {
  for (const EditCase& e : Edits()) {
    Fixture f;
    Start(f);
    if (e.prepare) e.prepare(f);
    e.edit(f);
    TBox box;
    // The grid covers the extents with a margin of 1 on every side, so points just outside the
    // text are tried as well.
    ASSERT_TRUE(f.text.Extents(false, box)) << e.name;
    int hits = 0;
    for (double x = box.Min.x - 1; x <= box.Max.x + 1; x += 0.37)
      for (double y = box.Min.y - 1; y <= box.Max.y + 1; y += 0.41) {
        const TPointD p{x, y};
        TCadChar* want = FirstHit(f.text, p);
        if (want) {
          ++hits;
          ASSERT_EQ(f.text.FindAt(p), want) << e.name << " at " << x << ", " << y;
          int pi = 0, li = 0, ci = 0;
          // FindAt also moves the cursor: CurrentParagraph and that paragraph's CurrentLine must
          // name the place Locate gives for the hit character.
          ASSERT_TRUE(f.text.Locate(*want, pi, li, ci));
          EXPECT_EQ(f.text.CurrentParagraph, pi) << e.name;
          EXPECT_EQ(f.text.Paragraphs[static_cast<std::size_t>(pi)]->CurrentLine, li) << e.name;
        }
        // Checked at every grid point, the ones without a hit too.
        ASSERT_EQ(f.text.FindNearest(nullptr, 0.3, p), Nearest(f.text, p, 0.3)) << e.name << " at " << x << ", " << y;
      }
    // More than 20 hits shows the grid crossed the text, so the comparisons were not only of null
    // results.
    EXPECT_GT(hits, 20) << e.name;
  }
}

// Band marking looks only at the characters near the band; it must mark
// what testing every shown character against the band marks.
TEST(CharacterIndex, BandMarkingAnswersAsAScanAfterEveryEdit) {
  for (const EditCase& e : Edits()) {
    Fixture f;
    Start(f);
    if (e.prepare) e.prepare(f);
    e.edit(f);
    // Marks left by `prepare` are cleared, so only MarkInWindow's marks are compared.
    f.text.Unmark();
    TBox box = EmptyBox;  // hidden paragraphs' characters too
    for (const TCadChar* c : f.All()) box = MergeBoxes(box, {c->Character().BoxMin, c->Character().BoxMax});
    const double w = box.Max.x - box.Min.x, h = box.Max.y - box.Min.y;
    RecordingCanvas canvas;
    for (int k = 0; k < 40; ++k) {
      // Bands from a sliver to the whole text, some given corner first.
      const double x1 = box.Min.x - 1 + (k % 7) * w / 6, y1 = box.Min.y - 1 + (k % 5) * h / 4;
      // E.g. k=0 gives x2 = x1 - 0.3 and y2 = y1 + 0.5, a sliver below and left of the text given
      // right corner first; k=1 gives x1 = Min.x - 1 + w/6 and x2 = x1 + 0.3 + w/2, a band across
      // a third of the text.
      const double x2 = x1 + (k % 2 ? 1 : -1) * (0.3 + (k % 3) * w / 2), y2 = y1 + (0.5 + (k % 4) * h / 3);
      canvas.band[0] = x1, canvas.band[1] = y1, canvas.band[2] = x2, canvas.band[3] = y2;
      // Mode 0 passes true to InFrame and mode 1 false; layers 2 accepts every layer and 0 only
      // the active one, as the expected map encodes.
      for (int mode : {0, 1})
        for (int layers : {0, 2}) {
          std::map<const TCadChar*, bool> want;
          for (const auto& para : f.text.Paragraphs)
            for (const auto& l : para->Lines)
              for (const auto& c : l->Chars)
                want[c.get()] = para->Shown() && (layers == 2 || c->Layer() == f.text.ActiveLayer) &&
                                c->InFrame(canvas, mode == 0);
          bool any = false;
          for (const auto& [c, on] : want) any = any || on;
          // The return value must say whether anything was marked at all.
          ASSERT_EQ(f.text.MarkInWindow(canvas, false, layers, mode), any) << e.name << " band " << k;
          // Hidden characters are checked too: they must stay unmarked.
          for (TCadChar* c : f.All()) ASSERT_EQ(c->Character().Marked != 0, want[c]) << e.name << " band " << k;
          f.text.Unmark();
        }
    }
  }
}

TEST(CharacterIndex, ExtentsFollowTheEdits) {
  for (const EditCase& e : Edits()) {
    Fixture f;
    Start(f);
    if (e.prepare) e.prepare(f);
    TBox before;
    // Extents is asked once before the edit, so any extents the layout holds from then on must
    // follow the edit.
    f.text.Extents(false, before);
    e.edit(f);
    TBox now, scanned = EmptyBox;
    for (const auto& para : f.text.Paragraphs)
      if (para->Shown())
        for (const auto& l : para->Lines)
          for (const auto& c : l->Chars) scanned = MergeBoxes(scanned, c->GetExtents());
    ASSERT_TRUE(f.text.Extents(false, now)) << e.name;
    // Exact equality with the union of the shown characters' extents.
    EXPECT_EQ(now.Min, scanned.Min) << e.name;
    EXPECT_EQ(now.Max, scanned.Max) << e.name;
  }
}

bool Within(const TBox& inner, const std::vector<TBox>& boxes) {
  // Each corner region of `inner` lies in some box of the region: checked on
  // a grid over it.
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      // 9 by 9 points including corners and edges, e.g. i=4 is the middle in x; each point must
      // lie, bounds included, in at least one box.
      const TPointD p{inner.Min.x + (inner.Max.x - inner.Min.x) * i / 8, inner.Min.y + (inner.Max.y - inner.Min.y) * j / 8};
      bool in = false;
      for (const TBox& b : boxes) in = in || (p.x >= b.Min.x && p.x <= b.Max.x && p.y >= b.Min.y && p.y <= b.Max.y);
      if (!in) return false;
    }
  return true;
}

TEST(DirtyRegion, CoversTheOldAndNewPlacesOfEveryCharacterThatChanged) {
  for (const EditCase& e : Edits()) {
    // Loading answers false from TakeDirtyRegion, the whole text changed, as the typing test
    // shows, so it leaves no region to check; the hidden paragraph case is skipped as well.
    if (std::string(e.name) == "loading the records" || std::string(e.name) == "a paragraph hidden") continue;
    Fixture f;
    Start(f);
    if (e.prepare) e.prepare(f);
    std::vector<TBox> boxes;
    // This take empties the region, so the next one holds only what the edit dirtied.
    f.text.TakeDirtyRegion(boxes);  // what the first drawing covered
    std::map<const TCadChar*, TBox> before;
    // Keyed by character pointer: a character the edit removes is missing from `after`, one it
    // adds is missing from `before`.
    for (TCadChar* c : f.All()) before[c] = c->DrawnBox();
    e.edit(f);
    ASSERT_TRUE(f.text.TakeDirtyRegion(boxes)) << e.name;
    ASSERT_FALSE(boxes.empty()) << e.name;
    std::map<const TCadChar*, TBox> after;
    for (TCadChar* c : f.All()) after[c] = c->DrawnBox();
    for (const auto& [c, b] : before) {
      auto it = after.find(c);
      // A character drawn in the same box before and after needs no cover; every other old box
      // must lie in the region.
      if (it != after.end() && it->second.Min == b.Min && it->second.Max == b.Max) continue;
      EXPECT_TRUE(Within(b, boxes)) << e.name << ": an old place";
    }
    for (const auto& [c, b] : after) {
      auto it = before.find(c);
      if (it != before.end() && it->second.Min == b.Min && it->second.Max == b.Max) continue;
      EXPECT_TRUE(Within(b, boxes)) << e.name << ": a new place";
    }
    // Taken: nothing is left until the next change.
    ASSERT_TRUE(f.text.TakeDirtyRegion(boxes));
    EXPECT_TRUE(boxes.empty()) << e.name;
  }
}

TEST(DirtyRegion, TypingAtTheEndStaysNearTheNewCharacter) {
  Fixture f;
  Start(f);
  std::vector<TBox> boxes;
  f.text.TakeDirtyRegion(boxes);
  f.Type(u"H");
  ASSERT_TRUE(f.text.TakeDirtyRegion(boxes));
  // One box, no wider or taller than the typed character's drawn box, with 1e-5 of slack for
  // rounding.
  ASSERT_EQ(boxes.size(), 1u);
  const TCadChar& typed = *f.text.CurrentLine()->Chars.back();
  const TBox b = typed.DrawnBox();
  EXPECT_LE(boxes[0].Max.x - boxes[0].Min.x, b.Max.x - b.Min.x + 1e-5);
  EXPECT_LE(boxes[0].Max.y - boxes[0].Min.y, b.Max.y - b.Min.y + 1e-5);
  // A load changes the whole text.
  f.text.LoadRecords(f.text.ToRecords(), 1);
  EXPECT_FALSE(f.text.TakeDirtyRegion(boxes));
}

// A drawing with text over layer geometry, drawn by a view; the text is
// the layout's.
struct ViewFixture : Fixture {
  // `content` refers to `layout`, so `layout` must be declared first.
  TCadLayout layout;
  view::TLayoutContent content{layout};
  view::TOpenCanvas canvas;
  explicit ViewFixture(std::int16_t fill) {
    // The text moves into the layout; `text` keeps referring to the same object.
    layout.SetText(std::move(owned));
    layout.SetFillMode(fill);
    layout.AddLayer("", 1);
    layout.AddLayer("", 2);
    // Lines crossing the text, and closed squares for the filled view.
    for (int i = 0; i < 12; ++i) {
      const double x = i * 2.5 - 3;
      // Crossing lines alternate between the two layers; the squares' four sides all go to the
      // second, one square per step of 2.5 in x.
      layout.LayerAt(i % 2)->InsertMember(std::make_unique<TCadLine>(TPointD{x, -25}, TPointD{x + 4, 5}));
      const TPointD s[4] = {{x, -10}, {x + 1.5, -10}, {x + 1.5, -8.5}, {x, -8.5}};
      for (int k = 0; k < 4; ++k) layout.LayerAt(1)->InsertMember(std::make_unique<TCadLine>(s[k], s[(k + 1) % 4]));
    }
    canvas.SetViewBounds(0, 0, 240, 320);
    canvas.SetContent(&content);
    canvas.SetWindow({-5, -30, 35, 0});
  }
  // The canvas drops its content pointer before any member is destroyed.
  ~ViewFixture() { canvas.SetContent(nullptr); }
};

TEST(DirtyRegion, RedrawingOnlyTheRegionGivesTheFullDrawing) {
  for (std::int16_t fill : {0, 1}) {
    for (const EditCase& e : Edits()) {
      if (std::string(e.name) == "loading the records" || std::string(e.name) == "a paragraph hidden") continue;
      ViewFixture v(fill);
      Start(v);
      if (e.prepare) e.prepare(v);
      // The full drawing before the edit, kept to show that the edit changed some pixels.
      v.canvas.RebuildView();
      const view::TRaster before = v.canvas.BufferImage();
      std::vector<TBox> boxes;
      // Discards what the first drawing covered, so the next take holds only the edit's region.
      v.text.TakeDirtyRegion(boxes);
      e.edit(v);
      ASSERT_TRUE(v.text.TakeDirtyRegion(boxes)) << e.name;
      // Only the dirty boxes are drawn again; the full redraw after must then add nothing.
      for (const TBox& b : boxes) v.canvas.RebuildRegion(b);
      const view::TRaster partial = v.canvas.BufferImage();
      v.canvas.RebuildView();
      const view::TRaster& full = v.canvas.BufferImage();
      int differ = 0, changed = 0;
      for (int y = 0; y < full.Height(); ++y)
        for (int x = 0; x < full.Width(); ++x) {
          // `differ` must be 0 in both fill modes; `changed` counts pixels the edit altered at
          // all.
          differ += partial.Pixel(x, y) != full.Pixel(x, y);
          changed += before.Pixel(x, y) != full.Pixel(x, y);
        }
      EXPECT_EQ(differ, 0) << e.name << (fill ? ", filled" : "");
      // (The moved characters stay marked and look as they did.)
      if (std::string(e.name) != "marked text moved to another layer") {
        EXPECT_GT(changed, 0) << e.name;
      }
    }
  }
}

TEST(DirtyRegion, TheRegionIsAllThatIsDrawnAgain) {
  ViewFixture v(0);
  Start(v);
  v.canvas.RebuildView();
  std::vector<TBox> boxes;
  v.text.TakeDirtyRegion(boxes);
  // A pixel far from the typing, changed behind the view's back, stays.
  v.canvas.BufferImage().SetPixel(2, 2, 0xFF123456u);
  v.Type(u"H");
  ASSERT_TRUE(v.text.TakeDirtyRegion(boxes));
  ASSERT_EQ(boxes.size(), 1u);
  // RebuildRegion returns the pixel rectangle it drew; under 40 pixels each way for one character.
  const view::TPixelRect r = v.canvas.RebuildRegion(boxes[0]);
  EXPECT_LT(r.x2 - r.x1, 40);
  EXPECT_LT(r.y2 - r.y1, 40);
  // Unchanged, so pixels outside the returned rectangle were not drawn again.
  EXPECT_EQ(v.canvas.BufferImage().Pixel(2, 2), 0xFF123456u);
}

}  // namespace
}  // namespace qm::text
