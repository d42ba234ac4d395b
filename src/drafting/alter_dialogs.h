#pragma once
// The entity edit dialogs as plain controllers: "Edit Line Data", "Edit
// Circular Arc Data" and "Edit Circle Data". Each lists the entities being
// edited (weakly: a freed entity drops out), shows their common values in
// numeric fields, and changes all of them at once by its buttons. The Qt
// windows and the script's `alter` command only mirror these.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "drafting/calc_edit.h"
#include "drafting/drafting_host.h"
#include "model/refs.h"

namespace qm {

class TEditGroup;

// What a dialog asks of the window.
class TAlterHost {
 public:
  virtual ~TAlterHost() = default;
  // Before entities change: a drafting change still pending becomes its
  // own step.
  virtual void BeforeChange() {}
  // Entities changed: one undo step under `name`, the region redrawn.
  virtual void Changed(std::string_view /*name*/, const TBox& /*region*/) {}
  // The snap mode follows the snap button that is down.
  virtual void CurrentSnapMode() {}
  // The dialog was hidden: the drawing is shown again.
  virtual void DialogHidden(TEditDialogKind /*kind*/) {}
  // Its close box: editing ends, marking is selected and "Edit Entity"
  // released.
  virtual void DialogClosed(TEditDialogKind /*kind*/) {}
};

class TAlterDialog {
 public:
  struct Field {
    const char* name;
    TCalcEdit edit;
  };
  struct Button {
    const char* name;
    const char* hint;
    bool force;  // enabled only while an entity is shown
    bool enabled = true;
  };
  enum class TPress : std::uint8_t { Done, Unknown, Disabled };

  virtual ~TAlterDialog() = default;
  TAlterDialog(const TAlterDialog&) = delete;
  TAlterDialog& operator=(const TAlterDialog&) = delete;

  TEditDialogKind Kind() const { return kind_; }
  const char* Caption() const { return caption_; }
  void SetHost(TAlterHost* host) { host_ = host; }
  // Told after everything a window shows of the dialog may have changed:
  // shown or hidden, the buttons enabled, a pick request made or served,
  // the entities listed again. The fields tell their own changes.
  void SetOnChanged(std::function<void()> changed) { changed_ = std::move(changed); }

  bool Visible() const { return visible_; }
  // Shown: nothing displayed, the source group loaded again.
  void Show();
  // Hidden: the listed entities lose ofPreview and the list and the edit
  // group are emptied; a pick request is dropped.
  void Hide();
  // The close box: hidden, and the window goes back to marking.
  void Close();

  int PendingPick() const { return pendingPick_; }
  const TRefList& Edited() const { return edited_; }
  TEditGroup* SourceGroup() const { return sourceGroup_; }
  void SetSourceGroup(TEditGroup* group) { sourceGroup_ = group; }
  TCadObj* Displayed() const { return displayed_.get(); }

  // Every member of the group through ShowEntity, in member order.
  void LoadEdited(TEditGroup* group);
  // The entity moves to the end of the list; the first shows its values,
  // every later one empties the fields it disagrees on.
  void ShowEntity(TCadObj* entity);
  // A point handed to a pick request: false when none waits (or hidden).
  bool TakePickedPoint(double x, double y);

  std::vector<Field>& Fields() { return fields_; }
  const std::vector<Button>& Buttons() const { return buttons_; }
  // A field by its name, in any case ("CentreX" for "CenterX"); null when
  // the dialog has none.
  TCalcEdit* FieldNamed(std::string_view name);
  // A button by its name or its hint; null when none.
  const Button* ButtonNamed(std::string_view nameOrHint) const;
  // Presses a button by name or hint.
  TPress Press(std::string_view nameOrHint);

 protected:
  TAlterDialog(TEditDialogKind kind, const char* caption, std::vector<const char*> fieldNames,
               std::vector<Button> buttons);
  // The entity's value for each field, in field order (a fixed array: the
  // dialogs reload every listed entity after each press).
  using TValues = std::array<double, 11>;
  virtual TValues Values(const TCadObj& e) const = 0;
  virtual bool Accepts(const TCadObj& e) const = 0;
  // The button's change to one entity; true when it changed.
  virtual bool Apply(std::string_view button, TCadObj& e) = 0;
  // A picked point for pick request `which`; true when it changed.
  virtual bool ApplyPick(int which, TPointD p, TCadObj& e) = 0;
  // A field's value when its text is not empty.
  bool Typed(const char* name, double& v);

 private:
  void Finish(std::string_view name, const TBox& before, bool changed);
  void Load(TEditGroup* group);
  void ShowOne(TCadObj* entity);
  // The entity's values into the fields: the first listed shows them, a
  // later one empties the fields it disagrees on.
  void ShowValues(TCadObj* entity, bool first);
  void Notify() {
    if (changed_) changed_();
  }

  TEditDialogKind kind_;
  const char* caption_;
  std::vector<Field> fields_;
  std::vector<Button> buttons_;
  TAlterHost* host_ = nullptr;
  std::function<void()> changed_;
  bool visible_ = false;
  int pendingPick_ = 0;
  TRefList edited_;
  TEditGroup* sourceGroup_ = nullptr;
  TEntityRef<TCadObj> displayed_;
};

class TAlterLine final : public TAlterDialog {
 public:
  TAlterLine();

 protected:
  TValues Values(const TCadObj& e) const override;
  bool Accepts(const TCadObj& e) const override;
  bool Apply(std::string_view button, TCadObj& e) override;
  bool ApplyPick(int which, TPointD p, TCadObj& e) override;
};

class TAlterArc final : public TAlterDialog {
 public:
  TAlterArc();

 protected:
  TValues Values(const TCadObj& e) const override;
  bool Accepts(const TCadObj& e) const override;
  bool Apply(std::string_view button, TCadObj& e) override;
  bool ApplyPick(int which, TPointD p, TCadObj& e) override;

 private:
  bool ForceIncluded(TCadObj& e, double radians);
};

class TAlterCirc final : public TAlterDialog {
 public:
  TAlterCirc();

 protected:
  TValues Values(const TCadObj& e) const override;
  bool Accepts(const TCadObj& e) const override;
  bool Apply(std::string_view button, TCadObj& e) override;
  bool ApplyPick(int which, TPointD p, TCadObj& e) override;
};

}  // namespace qm
