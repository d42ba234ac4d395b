#pragma once
// The stack wizard's logic, shared by its dialogs, the script and the
// batch: page 0 edits a copy of the text's stack (fields, items, the
// serial-number generator, data files), page 1 sets up the explode. OK on
// either page applies the copy as one step: the placeholders follow their
// fields (a removed field's become ordinary text, later ones move down),
// the marked characters become the placeholder of the field named after
// them, and (page 1) the explode runs. Cancel leaves the text untouched.
#include <cstdint>
#include <string>
#include <vector>

#include "text/stack.h"
#include "text/stack/explode.h"
#include "text/stack/numerator.h"
#include "text/stack/stack_data.h"

namespace qm::text {

class TTextLayout;

// What stays from one use of the wizard to the next.
struct TStackWizardKept {
  TNumeratorSetup numerator;
  std::vector<std::string> numeratorLines;
  std::int64_t numeratorOverflowed = 0;
  TExplodeSettings explode;
  bool shareToGroups = false;
  std::int16_t alignment = kStackAlignNone;  // the checked alignment button
};

// What one use of the wizard may make: serial numbers generated, and the
// explode's copies and their characters. A fuzzer lowers them.
struct TStackLimits {
  std::int64_t lines = kNumeratorMaxLines;
  std::int64_t characters = kMaxExplodeCharacters;
};

// The name of the marked text's field: the marked characters' text as
// UTF-8, joined without separator, cut to 255 bytes.
std::string MarkedFieldName(const TTextLayout& text);
// Field n removed from the text's placeholders: its characters become
// ordinary text, every larger field number goes down by one.
void RenumberAfterRemoval(TTextLayout& text, int n);

class TStackWizard {
 public:
  TStackWizard(TTextLayout& text, TStackWizardKept& kept) : text_(text), kept_(kept) {}

  // Starts on page 0 with a copy of the stack; the marked text's name is
  // added as a field and selected when it is new.
  void Begin();
  int Page() const { return page_; }
  const TStack& Edited() const { return edited_; }
  TStackWizardKept& Kept() { return kept_; }
  void SetLimits(const TStackLimits& limits) { limits_ = limits; }
  int Selected() const { return selected_; }          // 1-based, 0 none
  int SelectedItem() const { return selectedItem_; }  // 0-based, -1 none
  const std::string& DataItem() const { return dataItem_; }
  bool AskingToRemove() const { return asking_; }

  // ---- page 0 (false: the control is disabled or the value out of range) ----
  bool Select(int field);
  bool SelectItem(int item);
  void SetDataItem(std::string text) { dataItem_ = std::move(text); }
  bool Add();     // appended, or inserted after the selected item
  bool Modify();  // the selected item replaced
  // Deletes the selected item; true when the field became empty and the
  // question "Remove Empty Stack" waits for Answer.
  bool Delete();
  void Answer(bool yes);
  bool Swap(int i, int j);  // 0-based items of the selected field
  bool SetAlignment(std::int16_t a);
  bool SetShareToGroups(bool on);
  // The generator's lines into the serial-number list; its message when
  // refused.
  std::string Generate();
  // The serial-number list (or any lines) distributed to the fields.
  bool Distribute(const std::vector<std::string>& lines);
  bool CanDistribute() const { return selected_ > 0; }
  // Items appended to field n (a data file's column); false past the
  // item limit.
  bool Append(int n, const std::vector<std::string>& items);
  // Removes the fields without items (a later field's placeholders move
  // down).
  void RemoveEmptyFields();

  // ---- flow ----
  void Next();
  void Back() { page_ = 0; }
  std::int64_t Total() const { return StackTotal(edited_, kept_.explode.combine); }
  // OK on the current page: applied to the text; `report` tells the
  // explode's (page 1). A refused explode changes nothing and keeps the
  // page; its message is in report.message.
  bool Ok(TCadLayout& layout, TExplodeReport& report, const TExplodeProgress& progress = {});

 private:
  void RemoveField(int n);

  TTextLayout& text_;
  TStackWizardKept& kept_;
  TStackLimits limits_;
  TStack edited_;
  // Per edited field, its position in the text's stack (0: new).
  std::vector<int> origin_;
  int page_ = 0;
  int selected_ = 0;
  int selectedItem_ = -1;
  std::string dataItem_;
  std::string markedName_;
  bool asking_ = false;
};

}  // namespace qm::text
