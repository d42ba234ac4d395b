/*
 * Edits a copy of a text's stack and writes it back. Begin copies text_.Stack into edited_ and
 * keeps in origin_ the original number of each edited field, or 0 for the field it adds from the
 * marked text. Add, Modify, Delete, Swap and Distribute work on the selected field and refuse
 * while a question about an emptied field is pending. Delete raises that question and Answer
 * settles it. Ok drops empty fields, on page 1 checks that the grid can hold the copies, moves
 * every placeholder to its field's new number and installs the stack. On page 1 it also explodes
 * the stack, putting back the old stack and field numbers if the explode is refused.
 */
#include "text/stack/stack_wizard.h"

#include <algorithm>

#include "fonts/ttf_font.h"
#include "platform/codepage.h"
#include "text/text_layout.h"

namespace qm::text {

// Joins the marked characters as UTF-8. Each code is mapped to Unicode through its font's
// character set, and the raw code is kept when the mapping gives 0.
std::string MarkedFieldName(const TTextLayout& text) {
  std::string name;
  for (const auto& p : text.Paragraphs)
    for (const auto& l : p->Lines)
      for (const auto& c : l->Chars) {
        const TCharacter& ch = c->Character();
        if (!ch.Marked) continue;
        const std::uint8_t charSet = ch.FontRef ? fonts::FontCharSet(*ch.FontRef) : 0;
        std::uint32_t u = fonts::CodeToUnicode(ch.Code, charSet);
        if (u == 0) u = ch.Code;
        platform::AppendUtf8(name, static_cast<char32_t>(u));
        // Stops as soon as the name passes kStackNameBytes and returns it clipped to that size.
        if (name.size() > kStackNameBytes) return ClipUtf8(name, kStackNameBytes);
      }
  return name;
}

// Placeholders of the removed field n lose their field, and higher fields move down one: removing
// 2 of 4 turns 2→0, 3→2 and 4→3.
void RenumberAfterRemoval(TTextLayout& text, int n) {
  for (auto& p : text.Paragraphs)
    for (auto& l : p->Lines)
      for (auto& c : l->Chars) {
        std::int16_t& f = c->Character().FieldNo;
        if (f == n) f = 0;
        else if (f > n) --f;
      }
}

void TStackWizard::Begin() {
  edited_ = text_.Stack;
  origin_.clear();
  // origin_[i] is the original number of edited field i+1, which Ok uses to move the placeholders.
  for (int i = 1; i <= edited_.Count(); ++i) origin_.push_back(i);
  page_ = 0;
  selected_ = 0;
  selectedItem_ = -1;
  dataItem_.clear();
  asking_ = false;
  markedName_ = MarkedFieldName(text_);
  // When AddField accepts the name, the new field takes origin 0 so that no old placeholder maps
  // to it. The field is selected and its name is preloaded as the data item.
  if (!markedName_.empty() && edited_.AddField(markedName_, kept_.alignment)) {
    origin_.push_back(0);
    selected_ = edited_.Count();
    dataItem_ = markedName_;
  }
}

bool TStackWizard::Select(int field) {
  if (field < 1 || field > edited_.Count()) return false;
  selected_ = field;
  const TStackField& f = edited_.Field(field);
  selectedItem_ = f.items.empty() ? -1 : 0;
  dataItem_ = f.items.empty() ? std::string() : platform::AnyTextToUtf8(f.items.front());
  return true;
}

// -1 means no item; the data item then keeps its text.
bool TStackWizard::SelectItem(int item) {
  if (selected_ == 0) return false;
  const TStackField& f = edited_.Field(selected_);
  if (item < -1 || item >= static_cast<int>(f.items.size())) return false;
  selectedItem_ = item;
  if (item >= 0) dataItem_ = platform::AnyTextToUtf8(f.items[static_cast<std::size_t>(item)]);
  return true;
}

bool TStackWizard::Add() {
  if (selected_ == 0 || asking_ || dataItem_.empty()) return false;
  auto& items = edited_.Field(selected_).items;
  if (items.size() >= kMaxDataItems) return false;
  // Inserts after the selected item, or at the end when none is selected.
  if (selectedItem_ >= 0) items.insert(items.begin() + selectedItem_ + 1, dataItem_);
  else items.push_back(dataItem_);
  selectedItem_ = static_cast<int>(items.size()) - 1;
  return true;
}

bool TStackWizard::Modify() {
  if (selected_ == 0 || asking_ || dataItem_.empty() || selectedItem_ < 0) return false;
  edited_.Field(selected_).items[static_cast<std::size_t>(selectedItem_)] = dataItem_;
  return true;
}

bool TStackWizard::Delete() {
  if (selected_ == 0 || asking_ || selectedItem_ < 0) return false;
  auto& items = edited_.Field(selected_).items;
  items.erase(items.begin() + selectedItem_);
  // The selection stays at the same index, or moves to the new last item, or becomes -1 when the
  // field is empty.
  selectedItem_ = std::min(selectedItem_, static_cast<int>(items.size()) - 1);
  // A field left empty raises the removal question that Answer settles.
  asking_ = items.empty();
  return true;
}

void TStackWizard::Answer(bool yes) {
  if (!asking_) return;
  asking_ = false;
  // Yes removes every empty field, not only the selected one.
  if (yes) RemoveEmptyFields();
}

bool TStackWizard::Swap(int i, int j) {
  if (selected_ == 0 || asking_) return false;
  auto& items = edited_.Field(selected_).items;
  const int n = static_cast<int>(items.size());
  if (i < 0 || j < 0 || i >= n || j >= n) return false;
  std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(j)]);
  return true;
}

bool TStackWizard::SetAlignment(std::int16_t a) {
  if (a < kStackAlignRight || a > kStackAlignNone) return false;
  // kept_ remembers the alignment for the field Begin adds from the marked text.
  kept_.alignment = a;
  if (selected_ > 0) edited_.Field(selected_).alignment = a;
  return true;
}

bool TStackWizard::SetShareToGroups(bool on) {
  if (selected_ == 0) return false;
  kept_.shareToGroups = on;
  return true;
}

std::string TStackWizard::Generate() {
  TGenerated g = GenerateSerials(kept_.numerator, limits_.lines);
  // An empty result means success or step 0; only success replaces the numerator lines.
  if (!g.done) return g.message;
  kept_.numeratorLines = std::move(g.lines);
  kept_.numeratorOverflowed = g.overflowed;
  return {};
}

bool TStackWizard::Distribute(const std::vector<std::string>& lines) {
  if (selected_ == 0 || asking_) return false;
  const auto fields = static_cast<std::size_t>(edited_.Count());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Sharing deals the lines round-robin from field 1: 5 lines over 2 fields go to 1,2,1,2,1.
    // selected_ ≠ 0 ensures at least one field exists. A line meant for a full field is dropped.
    const std::size_t f = kept_.shareToGroups ? i % fields : static_cast<std::size_t>(selected_ - 1);
    auto& items = edited_.Fields()[f].items;
    if (items.size() < kMaxDataItems) items.push_back(lines[i]);
  }
  const auto& sel = edited_.Field(selected_).items;
  selectedItem_ = sel.empty() ? -1 : static_cast<int>(sel.size()) - 1;
  return true;
}

bool TStackWizard::Append(int n, const std::vector<std::string>& items) {
  if (n < 1 || n > edited_.Count()) return false;
  auto& list = edited_.Field(n).items;
  // All or nothing: nothing is added when the field would pass kMaxDataItems.
  if (list.size() + items.size() > kMaxDataItems) return false;
  list.insert(list.end(), items.begin(), items.end());
  return true;
}

void TStackWizard::RemoveField(int n) {
  edited_.RemoveField(n);
  // origin_ and the selection are kept aligned with edited_'s field numbers.
  origin_.erase(origin_.begin() + (n - 1));
  if (selected_ == n) {
    selected_ = 0;
    selectedItem_ = -1;
  } else if (selected_ > n) {
    --selected_;
  }
}

void TStackWizard::RemoveEmptyFields() {
  // n advances only past a kept field, since removal slides the next field into place n.
  for (int n = 1; n <= edited_.Count();)
    if (edited_.Field(n).items.empty()) RemoveField(n);
    else ++n;
  asking_ = false;
}

void TStackWizard::Next() {
  RemoveEmptyFields();
  page_ = 1;
}

bool TStackWizard::Ok(TCadLayout& layout, TExplodeReport& report, const TExplodeProgress& progress) {
  report = {};
  // Works on copies, so a refused Ok leaves edited_ and origin_ as they were.
  TStack stack = edited_;
  std::vector<int> origin = origin_;
  // Empty fields go on OK too (page 0's OK runs it like Next).
  for (int n = 1; n <= stack.Count();)
    if (stack.Field(n).items.empty()) {
      stack.RemoveField(n);
      origin.erase(origin.begin() + (n - 1));
    } else {
      ++n;
    }
  if (page_ == 1) {
    if (stack.Empty()) {
      report.message = "The stack holds no data";
      return false;
    }
    // Checked on the edited stack before anything changes.
    const std::int64_t total = StackTotal(stack, kept_.explode.combine);
    if (static_cast<std::int64_t>(kept_.explode.rows) * kept_.explode.columns < total) {
      report.message = "The grid of " + std::to_string(kept_.explode.rows) + " x " +
                       std::to_string(kept_.explode.columns) + " holds fewer copies than the " +
                       std::to_string(total) + " the stack asks for";
      return false;
    }
  }
  // The placeholders follow their fields: old position → new.
  const int oldCount = text_.Stack.Count();
  // map turns an old field number into a new one, with 0 for removed fields: origin {3,1,0} gives
  // map[3]=1, map[1]=2, map[2]=0.
  std::vector<std::int16_t> map(static_cast<std::size_t>(oldCount) + 1, 0);
  for (std::size_t i = 0; i < origin.size(); ++i)
    if (origin[i] > 0) map[static_cast<std::size_t>(origin[i])] = static_cast<std::int16_t>(i + 1);
  // Every character's field number before the remap, kept so that a refused explode can be undone.
  std::vector<std::pair<TCadChar*, std::int16_t>> was;  // to undo a refused explode
  for (auto& p : text_.Paragraphs)
    for (auto& l : p->Lines)
      for (auto& c : l->Chars) {
        std::int16_t& f = c->Character().FieldNo;
        was.emplace_back(c.get(), f);
        // Numbers outside 1..oldCount are left as they are.
        if (f >= 1 && f <= oldCount) f = map[static_cast<std::size_t>(f)];
      }
  TStack before = std::move(text_.Stack);
  text_.Stack = std::move(stack);
  const int n = text_.Stack.FindField(markedName_);
  // On page 1 only a found field takes the marked text as its placeholders; page 0 passes on
  // FindField's result whatever it is.
  if (n > 0 || page_ == 0) text_.SetFieldNumber(static_cast<std::int16_t>(n));
  if (page_ == 0) return true;
  for (TStackField& f : text_.Stack.Fields()) f.nextIndex = 0;
  report = ExplodeStack(text_, layout, kept_.explode, progress, limits_.characters);
  // A refused explode restores the stack and each character's old field number, while edited_
  // keeps the edits.
  if (!report.done) {
    text_.Stack = std::move(before);
    for (auto& [c, f] : was) c->Character().FieldNo = f;
    return false;
  }
  return true;
}

}  // namespace qm::text
