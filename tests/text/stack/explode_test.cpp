// The explode and the wizard on a small text of the in-memory test font.
#include "text/stack/explode.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/layout.h"
#include "text/stack/stack_wizard.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"
#include "text/tools/ellipse.h"

namespace qm::text {
namespace {

// The layout owns the TTextLayout through SetText; text is a raw pointer into it and stays valid
// as long as the fixture lives. Typing uses Box7 at height 2 with kerning mode 'W'.
struct Fixture {
  test::TFakeFonts fonts;
  TCadLayout layout;
  TTextLayout* text = nullptr;
  TStackWizardKept kept;
  Fixture() {
    auto t = std::make_unique<TTextLayout>(&fonts);
    // The pointer is taken before the unique_ptr is moved into the layout.
    text = t.get();
    layout.SetText(std::move(t));
    layout.AddLayer("Base", 1);
    text->Params.font = test::Vector("Box7");
    text->Params.height = 2;
    text->Params.kernMode = 'W';
  }
  // A line of typed text; characters [from, to) get field `field` and are
  // marked with the rest of the line when `mark`.
  TBaseLine& Line(double y, const std::u16string& s) {
    // No paragraph is current when StartLine runs.
    text->CurrentParagraph = -1;
    TBaseLine& l = *text->StartLine(0, 1, 0, y);
    for (char16_t c : s) text->Key(static_cast<std::uint16_t>(c));
    return l;
  }
  // With field 0 the characters are only marked, and their FieldNo is left as it was.
  static void Mark(TBaseLine& l, std::size_t from, std::size_t to, std::int16_t field = 0) {
    for (std::size_t i = from; i < to; ++i) {
      l.Chars[i]->Mark();
      if (field) l.Chars[i]->Character().FieldNo = field;
    }
  }
  // Every line's codes, paragraph by paragraph.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& p : text->Paragraphs)
      for (const auto& l : p->Lines) {
        std::string s;
        // Codes are cut to char; the tests type only ASCII.
        for (const auto& c : l->Chars) s += static_cast<char>(c->Character().Code);
        out.push_back(s);
      }
    return out;
  }
  // Adds the field with its alignment, then replaces the new last field's item list.
  void AddField(const std::string& name, std::vector<std::string> items, std::int16_t align = kStackAlignLeft) {
    text->Stack.AddField(name, align);
    text->Stack.Fields().back().items = std::move(items);
  }
};

using Texts = std::vector<std::string>;

TEST(StackExplode, TotalsAndItemIndexes) {
  Fixture f;
  f.AddField("A", {"1", "2", "3"});
  f.AddField("B", {"a", "b", "c", "d"});
  // Combined, the total is the product 3 × 4 = 12; otherwise it is the longest field, 4.
  EXPECT_EQ(StackTotal(f.text->Stack, true), 12);
  EXPECT_EQ(StackTotal(f.text->Stack, false), 4);
  // Rows needed for 12 copies: 3 per row gives 4 rows, and 5 per row rounds up to 3.
  EXPECT_EQ(GridFollow(12, 3), 4);
  EXPECT_EQ(GridFollow(12, 5), 3);
  // Combined: the last field fastest, the first changes every 4 copies.
  EXPECT_EQ(ItemIndexes(f.text->Stack, true, 0), (std::vector<std::int64_t>{0, 0}));
  // Copy 5 of 3 × 4 gives 5 / 4 = 1 for A and 5 % 4 = 1 for B.
  EXPECT_EQ(ItemIndexes(f.text->Stack, true, 5), (std::vector<std::int64_t>{1, 1}));
  EXPECT_EQ(ItemIndexes(f.text->Stack, true, 11), (std::vector<std::int64_t>{2, 3}));
  // Uncombined, copy k takes item k of each field, even past the end of a shorter field.
  EXPECT_EQ(ItemIndexes(f.text->Stack, false, 3), (std::vector<std::int64_t>{3, 3}));  // past A's end
}

// The item hand-out the copies were first made with: one counter walking
// the fields in stack order, a call per placeholder met; combined, the last
// field advances and carries into the ones before it. -1: end of data.
std::vector<std::vector<std::int64_t>> CounterAndCarry(const std::vector<std::int64_t>& sizes, bool combine,
                                                       std::int64_t copies) {
  // next holds each field's next item and c is the field the counter is at; c carries over from
  // copy to copy. item gives -1 once a field has run out.
  const std::size_t n = sizes.size();
  std::vector<std::int64_t> next(n, 0);
  const auto item = [&](std::size_t f) { return next[f] < sizes[f] ? next[f] : -1; };
  const auto atLast = [&](std::size_t f) { return next[f] == sizes[f] - 1; };
  std::size_t c = 0;
  std::vector<std::vector<std::int64_t>> out;
  for (std::int64_t k = 0; k < copies; ++k) {
    std::vector<std::int64_t> copy;
    for (std::size_t placeholder = 0; placeholder < n; ++placeholder, c = (c + 1) % n) {
      // Uncombined, every field advances on each use. Combined, only the last field advances on
      // its own; the fields before it wait for a carry.
      if (!combine || c + 1 < n) {
        copy.push_back(item(c));
        if (!combine) ++next[c];
        continue;
      }
      // The carry is decided before advancing. With sizes {3, 4}, copy 3 takes B's last item; B is
      // reset to 0 and A moves to 1, so copy 4 is {1, 0}.
      const bool carry = atLast(c);
      copy.push_back(item(c));
      ++next[c];
      // Each step resets the field it leaves and advances the one before it, and stops at the
      // first field that was not at its last item.
      for (std::size_t j = c; carry && j > 0;) {
        next[j] = 0;
        --j;
        const bool more = atLast(j);
        ++next[j];
        if (!more) break;
      }
    }
    out.push_back(copy);
  }
  return out;
}

// In that counter's own case, one placeholder per field per copy in stack
// order, every copy takes the items it took.
TEST(StackExplode, OnePlaceholderPerFieldInOrderTakesTheCountersItems) {
  const struct {
    std::vector<std::int64_t> sizes;
    bool combine;
  } cases[] = {
      {{3, 4}, true}, {{3, 4}, false}, {{2, 2, 2}, true}, {{4, 1, 3}, true},
      {{1, 5}, true}, {{5}, true},     {{2, 3, 1}, false}, {{3, 2, 4, 2}, true},
  };
  for (const auto& c : cases) {
    Fixture f;
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
      f.AddField(std::string(1, static_cast<char>('A' + i)), std::vector<std::string>(c.sizes[i], "H"));
    const std::int64_t total = StackTotal(f.text->Stack, c.combine);
    const auto expected = CounterAndCarry(c.sizes, c.combine, total);
    for (std::int64_t k = 0; k < total; ++k) {
      std::vector<std::int64_t> got = ItemIndexes(f.text->Stack, c.combine, k);
      for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] >= c.sizes[i]) got[i] = -1;
      EXPECT_EQ(got, expected[static_cast<std::size_t>(k)]) << "copy " << k << " of " << c.sizes.size() << " fields";
    }
  }
  // The copies themselves, two fields of 2 and 3 items combined.
  Fixture f;
  // Template "0 0": field 1 at the first character and field 2 at the third; the marked blank has
  // no field.
  TBaseLine& l = f.Line(0, u"0 0");
  Fixture::Mark(l, 0, l.Chars.size());
  l.Chars[0]->Character().FieldNo = 1;
  l.Chars[2]->Character().FieldNo = 2;
  f.AddField("one", {"A", "W"});
  f.AddField("two", {"H", "V", "i"});
  TExplodeSettings s;
  // 6 columns hold the 2 × 3 combined copies in one row.
  s.columns = 6;
  s.targetNew = false;
  ASSERT_TRUE(ExplodeStack(*f.text, f.layout, s).done);
  Texts expected;
  for (const auto& copy : CounterAndCarry({2, 3}, true, 6))
    expected.push_back(std::string(1, "AW"[copy[0]]) + " " + "HVi"[copy[1]]);
  EXPECT_EQ(f.Texts(), expected);
}

// The items are written in the placeholder's font, kerning mode and rise,
// whatever the tool box holds when the explode runs.
TEST(StackExplode, ItemsTakeThePlaceholdersFontKerningAndRise) {
  Fixture f;
  auto other = test::MakeBox7();
  other->Name = "Box8";
  fonts::TFont* box8 = other.get();
  // box8 stays valid after the move, because the fake fonts own the font now.
  f.fonts.Install(std::move(other));
  TBaseLine& l = f.Line(0, u"H");
  // Box8 and kerning 'C' are set before the two placeholder characters are typed, so only they
  // carry them; the "H" keeps Box7 and 'W'.
  f.text->Params.font = test::Vector("Box8");
  f.text->Params.kernMode = 'C';
  for (char16_t c : std::u16string(u"00")) f.text->Key(c);
  ASSERT_EQ(l.Chars.size(), 3u);
  for (std::size_t i = 1; i < 3; ++i) l.Chars[i]->Character().Rise = 0.25;
  Fixture::Mark(l, 0, 3, 0);
  // The whole line is the template, and only the two characters after "H" are field 1's
  // placeholder.
  Fixture::Mark(l, 1, 3, 1);
  // The tool box goes back to Box7 and 'W' before the explode, so any item in Box8 can only have
  // taken that font from the placeholder.
  f.text->Params.font = test::Vector("Box7");
  f.text->Params.kernMode = 'W';
  f.AddField("00", {"7", "88"});
  TExplodeSettings s;
  s.rows = 2;
  // Two copies in one column, the second 10 below the first.
  s.dy = -10;
  s.targetNew = false;
  ASSERT_TRUE(ExplodeStack(*f.text, f.layout, s).done);
  EXPECT_EQ(f.Texts(), (Texts{"H7", "H88"}));
  for (const auto& p : f.text->Paragraphs)
    for (const auto& line : p->Lines)
      for (const auto& ch : line->Chars) {
        const TCharacter& c = ch->Character();
        const bool item = c.Code != 'H';
        EXPECT_EQ(c.Rec.Name, item ? "Box8" : "Box7") << c.Code;
        if (item) {
          EXPECT_EQ(c.FontRef, box8) << c.Code;
        }
        EXPECT_EQ(c.KernMode, item ? 'C' : 'W') << c.Code;
        EXPECT_DOUBLE_EQ(c.Rise, item ? 0.25 : 0) << c.Code;
      }
  EXPECT_EQ(f.text->Params.font.Name, "Box7");  // the tool box's own font is back
}

// Every placeholder takes its own field's item: a second field's
// placeholder first, a field shown twice, a lone second field.
TEST(StackExplode, PlaceholdersTakeTheirOwnFieldsItems) {
  struct Case {
    const char* what;
    std::u16string typed;
    std::vector<std::pair<std::size_t, std::int16_t>> fields;  // position, field
    Texts expected;
  };
  const Case cases[] = {
      {"in stack order", u"0 0", {{0, 1}, {2, 2}}, {"A H", "A V", "W H", "W V"}},
      {"second field first", u"0 0", {{0, 2}, {2, 1}}, {"H A", "V A", "H W", "V W"}},
      {"one field twice", u"0 0", {{0, 1}, {2, 1}}, {"A A", "A A", "W W", "W W"}},
      {"only the second field", u"0", {{0, 2}}, {"H", "V", "H", "V"}},
  };
  // Each case gives four copies on 2 × 2; a placeholder of field 1 takes A or W, one of field 2
  // takes H or V, and a field used twice shows its item twice.
  for (const Case& c : cases) {
    Fixture f;
    TBaseLine& l = f.Line(0, c.typed);
    Fixture::Mark(l, 0, l.Chars.size());
    for (auto [at, field] : c.fields) l.Chars[at]->Character().FieldNo = field;
    f.AddField("one", {"A", "W"});
    f.AddField("two", {"H", "V"});
    TExplodeSettings s;
    s.columns = 2;
    s.rows = 2;
    s.targetNew = false;
    const TExplodeReport r = ExplodeStack(*f.text, f.layout, s);
    ASSERT_TRUE(r.done) << c.what << ": " << r.message;
    EXPECT_EQ(f.Texts(), c.expected) << c.what;
    // A successful explode empties the stack.
    EXPECT_TRUE(f.text->Stack.Empty());
  }
}

TEST(StackExplode, TheTemplateLosesOnlyItsMarkedCharacters) {
  Fixture f;
  TBaseLine& l = f.Line(0, u"HA 00");
  const double hx = l.Chars[0]->Character().Corners[0].x;
  // Only "00" is marked, so it alone is the template; "HA " stays as text.
  Fixture::Mark(l, 3, 5, 1);
  f.Line(-10, u"iW");
  // The second line is not marked, yet it carries a field number.
  f.text->Paragraphs.back()->Lines.back()->Chars[0]->Character().FieldNo = 1;  // stale, outside the template
  f.AddField("00", {"1", "22"}, kStackAlignRight);
  TExplodeSettings s;
  s.rows = 2;
  s.dy = -20;
  // Uncombined, there are as many copies as the longest field has items, here 2.
  s.combine = false;
  const TExplodeReport r = ExplodeStack(*f.text, f.layout, s);
  ASSERT_TRUE(r.done) << r.message;
  EXPECT_EQ(r.copies, 2);
  // With targetNew at its default, each copy gets a new layer named after its text, which are the
  // two layers checked below.
  EXPECT_EQ(r.layers, 2);
  EXPECT_EQ(f.Texts(), (Texts{"HA ", "iW", "1", "22"}));
  EXPECT_EQ(f.text->Paragraphs[0]->Lines[0]->Chars[0]->Character().Corners[0].x, hx);  // not moved
  for (const auto& p : f.text->Paragraphs)
    for (const auto& line : p->Lines)
      for (const auto& c : line->Chars) EXPECT_EQ(c->Character().FieldNo, 0);
  EXPECT_EQ(f.layout.LayerAt(1)->Name(), "1");
  EXPECT_EQ(f.layout.LayerAt(2)->Name(), "22");
}

TEST(StackExplode, RightAlignedItemsEndWhereThePlaceholderEnded) {
  for (std::int16_t align : {kStackAlignRight, kStackAlignCenter, kStackAlignLeft}) {
    Fixture f;
    TBaseLine& l = f.Line(0, u"0000");
    Fixture::Mark(l, 0, 4, 1);
    const double start = l.Chars.front()->Character().Corners[0].x;
    const double end = l.Chars.back()->Character().Corners[1].x;
    f.AddField("0000", {"7"}, align);
    TExplodeSettings s;
    s.targetNew = false;
    ASSERT_TRUE(ExplodeStack(*f.text, f.layout, s).done);
    const TBaseLine& out = *f.text->Paragraphs.back()->Lines.back();
    ASSERT_EQ(out.Chars.size(), 1u);
    const TCharacter& seven = out.Chars[0]->Character();
    const double got = align == kStackAlignRight  ? seven.Corners[1].x - end
                       : align == kStackAlignLeft ? seven.Corners[0].x - start
                                                  : seven.Corners[0].x + seven.Corners[1].x - start - end;
    EXPECT_NEAR(got, 0, 1e-9) << align;
  }
}

// A template line on an ellipse: each copy is arranged on the ellipse
// moved by its offset, so an item equal to the placeholder gives the
// template's characters moved.
TEST(StackExplode, CopiesOfALineOnAnEllipseAreArrangedOnTheMovedEllipse) {
  Fixture f;
  TBaseLine& l = f.Line(0, u"H00");
  Fixture::Mark(l, 0, 3);
  TEllipseSettings e;
  e.width = 20;
  e.height = 12;
  // The line is put on a 20 × 12 ellipse centred at (5, 5), which sets its Mode to 1.
  ASSERT_EQ(PutOnEllipse(*f.text, e, {5, 5}).arranged, 1);
  ASSERT_EQ(f.text->Paragraphs.size(), 1u);
  const TBaseLine& arranged = *f.text->Paragraphs[0]->Lines[0];
  ASSERT_EQ(arranged.Mode, 1);
  std::vector<std::array<TPointD, 4>> before;
  for (const auto& c : arranged.Chars) before.push_back(c->Character().Corners);
  for (std::size_t i = 1; i < 3; ++i) arranged.Chars[i]->Character().FieldNo = 1;
  // Each item equals the placeholder, so every copy should be the template's characters moved by
  // its offset.
  f.AddField("00", {"00", "00"});
  TExplodeSettings s;
  s.columns = 2;
  // Copy k lies 30·k to the right: its ellipse centre moves to (5 + 30·k, 5) and every corner
  // moves by the same amount.
  s.dx = 30;
  s.targetNew = false;
  ASSERT_TRUE(ExplodeStack(*f.text, f.layout, s).done);
  ASSERT_EQ(f.text->Paragraphs.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const TBaseLine& copy = *f.text->Paragraphs[k]->Lines[0];
    EXPECT_EQ(copy.Mode, 1);
    EXPECT_NEAR(LoadArcBlock(copy).center.x, 5 + 30.0 * k, 1e-12);
    EXPECT_NEAR(LoadArcBlock(copy).center.y, 5, 1e-12);
    ASSERT_EQ(copy.Chars.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
      for (std::size_t q = 0; q < 4; ++q) {
        EXPECT_NEAR(copy.Chars[i]->Character().Corners[q].x, before[i][q].x + 30.0 * k, 1e-9) << k << " " << i;
        EXPECT_NEAR(copy.Chars[i]->Character().Corners[q].y, before[i][q].y, 1e-9) << k << " " << i;
      }
  }
}

TEST(StackExplode, RefusalsChangeNothing) {
  Fixture f;
  TBaseLine& l = f.Line(0, u"00");
  Fixture::Mark(l, 0, 2, 1);
  f.AddField("00", {"1", "2", "3"});
  TExplodeSettings s;
  s.columns = 2;  // 1 x 2 < 3
  const TExplodeReport r = ExplodeStack(*f.text, f.layout, s);
  EXPECT_FALSE(r.done);
  EXPECT_FALSE(r.message.empty());
  EXPECT_EQ(f.Texts(), Texts{"00"});
  EXPECT_EQ(f.text->Stack.Count(), 1);
  // A refused explode adds no layer to the layout.
  EXPECT_EQ(f.layout.LayerCount(), 1);
}

// The limits a caller lowers: characters in the copies, and copies even of
// empty items (each is a paragraph), counted before anything is made.
TEST(StackExplode, LoweredLimitsRefuseBeforeAnythingIsMade) {
  const struct {
    std::vector<std::string> items;
    std::int64_t limit;
    // A single limit argument bounds both characters and copies. 1 + 2 + 3 = 6 characters pass at
    // 6 and fail at 5. Three empty items hold no characters but still make 3 copies, so they pass
    // at 3 and fail at 2.
    const char* message;  // "" when done
  } cases[] = {
      {{"1", "22", "333"}, 6, ""},
      {{"1", "22", "333"}, 5, "The copies would hold more than 5 characters"},
      {{"", "", ""}, 3, ""},
      {{"", "", ""}, 2, "More than 2 copies"},
  };
  for (const auto& c : cases) {
    Fixture f;
    TBaseLine& l = f.Line(0, u"0");
    Fixture::Mark(l, 0, 1, 1);
    f.AddField("0", c.items);
    TExplodeSettings s;
    s.rows = 3;
    s.targetNew = false;
    const TExplodeReport r = ExplodeStack(*f.text, f.layout, s, {}, c.limit);
    EXPECT_EQ(r.message, c.message) << c.limit;
    EXPECT_EQ(r.done, !*c.message) << c.limit;
    if (!r.done) {
      EXPECT_EQ(f.Texts(), Texts{"0"}) << c.limit;
    }
  }
  TNumeratorSetup n;
  n.from = 1;
  n.to = 11;
  // The serial numbers 1 to 11 are 11 lines, so a limit of 10 refuses them.
  EXPECT_EQ(GenerateSerials(n, 11).lines.size(), 11u);
  EXPECT_EQ(GenerateSerials(n, 10).message, "More than 10 serial numbers");
}

TEST(StackWizard, EditsACopyAndRenumbersOnOk) {
  Fixture f;
  TBaseLine& a = f.Line(0, u"AA");
  TBaseLine& b = f.Line(-5, u"HH");
  TBaseLine& c = f.Line(-10, u"VV");
  Fixture::Mark(a, 0, 2, 1);
  Fixture::Mark(b, 0, 2, 2);
  Fixture::Mark(c, 0, 2, 3);
  f.AddField("AA", {"1"});
  f.AddField("HH", {"2"});
  f.AddField("VV", {"3"});
  f.text->Unmark();
  // Marking the "H" alone, outside any field, makes Begin add it as a new fourth field and select
  // it.
  Fixture::Mark(b, 0, 1);  // "H" marked: a new field
  TStackWizard w(*f.text, f.kept);
  w.Begin();
  ASSERT_EQ(w.Selected(), 4);
  EXPECT_EQ(w.DataItem(), "H");
  ASSERT_TRUE(w.Select(2));
  // Deleting HH's only item asks first; while the question is open, Add is refused. Answering no
  // keeps the field in the edit, so the count stays 4.
  EXPECT_TRUE(w.Delete());  // HH's last item: the question
  EXPECT_TRUE(w.AskingToRemove());
  EXPECT_FALSE(w.Add());     // nothing else meanwhile
  w.Answer(false);
  EXPECT_EQ(w.Edited().Count(), 4);
  // Cancel: the text is as it was.
  EXPECT_EQ(f.text->Stack.Count(), 3);
  ASSERT_TRUE(w.Select(4));
  w.SetDataItem("9");
  ASSERT_TRUE(w.Add());
  TExplodeReport r;
  ASSERT_TRUE(w.Ok(f.layout, r));  // page 0: HH (empty) goes, VV moves down
  ASSERT_EQ(f.text->Stack.Count(), 3);
  EXPECT_EQ(f.text->Stack.Field(2).name, "VV");
  EXPECT_EQ(f.text->Stack.Field(3).name, "H");
  EXPECT_EQ(a.Chars[0]->Character().FieldNo, 1);
  // Fields are renumbered on Ok: the new field "H" is now 3, VV moves to 2, and HH's former
  // placeholder is plain text with field 0.
  EXPECT_EQ(b.Chars[0]->Character().FieldNo, 3);  // marked: the new field's
  EXPECT_EQ(b.Chars[1]->Character().FieldNo, 0);  // HH's placeholder is text now
  EXPECT_EQ(c.Chars[0]->Character().FieldNo, 2);
}

TEST(StackWizard, SharedGroupsAndTheExplodePage) {
  Fixture f;
  TBaseLine& l = f.Line(0, u"0 0");
  Fixture::Mark(l, 0, 1, 1);
  // Field 1, "X", starts with no items; the second marked "0" has no field, so Begin adds it as
  // field 2.
  f.AddField("X", {});
  Fixture::Mark(l, 2, 3);
  TStackWizard w(*f.text, f.kept);
  w.Begin();  // "0" is new: field 2
  ASSERT_EQ(w.Edited().Count(), 2);
  f.kept.numerator.mask = "#";
  f.kept.numerator.from = 1;
  f.kept.numerator.to = 4;
  ASSERT_EQ(w.Generate(), "");
  ASSERT_TRUE(w.SetShareToGroups(true));
  ASSERT_TRUE(w.Distribute(f.kept.numeratorLines));
  EXPECT_EQ(w.Edited().Field(1).items, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(w.Edited().Field(2).items, (std::vector<std::string>{"2", "4"}));
  w.Next();
  f.kept.explode.combine = true;
  // Combined, the total is 2 × 2 = 4 copies.
  EXPECT_EQ(w.Total(), 4);
  f.kept.explode.columns = 2;
  f.kept.explode.rows = 1;
  f.kept.explode.targetNew = false;
  TExplodeReport r;
  // Two columns and one row give only 2 places for 4 copies, so Ok is refused and the wizard stays
  // on the explode page with the text unchanged.
  EXPECT_FALSE(w.Ok(f.layout, r));  // 2 < 4: refused, kept
  EXPECT_EQ(w.Page(), 1);
  EXPECT_EQ(f.text->Stack.Count(), 1);
  f.kept.explode.rows = 2;
  ASSERT_TRUE(w.Ok(f.layout, r)) << r.message;
  EXPECT_EQ(r.copies, 4);
  // The unmarked blank stays where it was.
  EXPECT_EQ(f.Texts(), (Texts{" ", "12", "14", "32", "34"}));
}

}  // namespace
}  // namespace qm::text
