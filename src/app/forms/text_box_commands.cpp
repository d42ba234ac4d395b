// The text tool box window and the dialogs it opens: the text's own
// commands (apply, align, straighten, the ellipse, the frame, the curve),
// the dials and rulers wizard and the font chooser. Each runs as the
// script's command of the same name, so the window and scripts agree.
#include <QAction>
#include <QApplication>
#include <QLayout>
#include <algorithm>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/forms/artwork.h"
#include "app/forms/main_window.h"
#include "app/forms/window_text.h"
#include "app/frame_align_command.h"
#include "app/ruler_commands.h"
#include "app/stack_commands.h"
#include "app/text_commands.h"
#include "app/textbox_commands.h"
#include "drafting/forms/draft_toolbox_form.h"
#include "fonts/catalogue.h"
#include "fonts/forms/open_font_form.h"
#include "fonts/vek_file.h"
#include "generators/forms/frame_align_form.h"
#include "text/forms/fit_on_arc_form.h"
#include "text/forms/ruler_forms.h"
#include "text/forms/stack_forms.h"
#include "text/forms/text_toolbox_form.h"
#include "text/tools/text_toolbox.h"
#include "view/forms/open_canvas_widget.h"

namespace qm::app {

using window_detail::Q;

void TCADChild::BuildTextToolBox() {
  textBox_ = std::make_unique<text::TTextToolBox>(Document().Text());
  // The window has the text tool box: the drafting tool box's text button works.
  ws_->ToolBox().SetToolAvailable(TDraftButton::btnText, true);
  textBoxForm_ = new text::TTextToolBoxForm(*textBox_, config_.Registry(), this, this);
  textBoxForm_->SetRotationQuestion([this] {
    return prompts_->Ask(CaptionText(17, "Confirm"),
                         Message(117, "Should the character rotation follow the line direction?"),
                         false) == TAnswer::Yes;
  });
  // F6 closes it again from its own window.
  if (QAction* f6 = Action(TCommandId::ViewTextToolBox)) textBoxForm_->addAction(f6);
  using F = text::TTextToolBoxForm;
  connect(textBoxForm_, &F::closeRequested, this, [this] { ShowTextToolBox(false); });
  connect(textBoxForm_, &F::applyRequested, this, [this](int flags) {
    if (flags & text::kParamFont) {
      FontToMarkedText(*ws_);
      return;
    }
    std::vector<std::string> words{"textapply"};
    if ((flags & text::kParamAllButFont) == text::kParamAllButFont) {
      words.push_back("all");
    } else {
      std::size_t n = 0;
      const text::TFieldInfo* fields = text::ToolFields(n);
      for (std::size_t i = 0; i < n; ++i)
        if (flags & fields[i].bit) words.push_back(fields[i].key);
      if (flags & text::kParamKernMode) words.push_back("kern");
    }
    // The form has asked the question already: the rotation follows only
    // where its bit is set.
    words.insert(words.end(), {"follow", "no"});
    if (textBox_->AnyMarked()) TextBoxCommand(words);
  });
  connect(textBoxForm_, &F::alignRequested, this, [this](int kind) {
    static const char* const kWords[] = {"left", "center", "right", "box"};
    if (kind >= -1 && kind <= 2) TextBoxCommand({"textalign", kWords[kind + 1]});
    else if (kind >= 10 && kind <= 12) TextBoxCommand({"textalign", kind == 10 ? "top" : kind == 11 ? "middle" : "bottom"});
  });
  connect(textBoxForm_, &F::straightRequested, this, [this] { TextBoxCommand({"textstraight"}); });
  connect(textBoxForm_, &F::ellipseRequested, this, [this] { TextOnEllipseCommand(); });
  connect(textBoxForm_, &F::frameRequested, this, [this] { FrameAlignCommand(); });
  connect(textBoxForm_, &F::rulersRequested, this, [this] { RulerWizardCommand(); });
  connect(textBoxForm_, &F::stackRequested, this, [this] { StackWizardCommand(); });
  connect(textBoxForm_, &F::fontRequested, this, [this] { ChooseTextFont(); });
  connect(textBoxForm_, &F::curveRequested, this, [this] {
    // The curve is picked with a snap that finds entities.
    TDraftToolBox& tb = ws_->ToolBox();
    if (!tb.IsDown(TDraftButton::SBEnd) && !tb.IsDown(TDraftButton::SBMid) && !tb.IsDown(TDraftButton::SBFree))
      tb.Click(TDraftButton::SBEnd);
    ws_->Drafting().SetToolState(TToolState::PickTextCurve);
    SetCursorShape(kCursorFinger);
  });
}

void TCADChild::ShowToolButtonStates(const TCommandStates& states) {
  if (toolBoxForm_) {
    std::array<bool, kDraftButtonCount> draft{};
    for (std::size_t i = 0; i < draft.size(); ++i) draft[i] = states.Enabled(static_cast<TDraftButton>(i));
    toolBoxForm_->SetRowStates(draft);
  }
  if (textBoxForm_) {
    std::array<bool, text::kTextButtonCount> buttons{};
    for (std::size_t i = 0; i < buttons.size(); ++i) buttons[i] = states.Enabled(static_cast<text::TTextButton>(i));
    textBoxForm_->SetRowStates(buttons);
    if (textBoxForm_->isVisible()) textBoxForm_->Refresh();
  }
}

bool TCADChild::TextToolBoxShown() const { return textBoxForm_ && textBoxForm_->isVisible(); }

void TCADChild::ShowTextToolBox(bool show) {
  if (!textBoxForm_ || show == TextToolBoxShown()) return;
  text::TTextLayout& t = Document().Text();
  if (show) {
    if (!textStartValuesRead_) {
      // The [Quillmar] start values, once a run.
      textBox_->LoadStartValues([this](std::string_view key) -> std::optional<std::string> {
        std::string v = config_.ReadConfigText("Quillmar", key, "");
        if (v.empty()) return std::nullopt;
        return v;
      });
      textStartValuesRead_ = true;
    }
    if (t.Params.font.Name.empty()) {
      // The configured font, else "Arial"; none when the catalogue has neither.
      std::ostringstream out, err;
      for (const std::string& name : {config_.Record().DefaultFontName, std::string("Arial")})
        if (RunTextCommand(*ws_, {"font", name}, out, err).status == 0) break;
    }
    // Delete edits the text while the tool box is shown.
    if (QAction* del = Action(TCommandId::Delete)) del->setShortcut(QKeySequence());
    ws_->ShowTextBox(true);
    PlaceTextToolBox();
    textBoxForm_->show();
    textBoxForm_->raise();
  } else {
    textBoxForm_->hide();
    ws_->ShowTextBox(false);
    // "&Delete" has its key back.
    for (const TCommand& c : CommandTable())
      if (c.id == TCommandId::Delete)
        Action(c.id)->setShortcut(QKeySequence::fromString(Q(c.shortcut), QKeySequence::PortableText));
  }
  UpdateCommands();
}

void TCADChild::PlaceTextToolBox() {
  // A place kept from an earlier opening wins (the form reads it as it shows).
  platform::FormRegistry& kept = config_.Registry();
  constexpr int kNone = std::numeric_limits<int>::min();
  if (kept.ReadInt("TextToolBox.Left", kNone) != kNone && kept.ReadInt("TextToolBox.Top", kNone) != kNone) return;
  if (QLayout* l = layout()) l->activate();
  textBoxForm_->adjustSize();
  // At the view's top left, inset as the drafting tool box is from its
  // right edge; below the drafting tool box where the two would overlap.
  const QRect view(canvas_->mapToGlobal(QPoint(0, 0)), canvas_->size());
  const QSize size = textBoxForm_->frameGeometry().size();
  QRect box(QPoint(view.left() + 16, view.top() + 16), size);
  if (toolBoxForm_ && toolBoxForm_->isVisible()) {
    const QRect draft = toolBoxForm_->frameGeometry();
    if (box.intersects(draft)) box.moveTop(draft.bottom() + 8);
  }
  // Inside the view as far as it fits.
  box.moveLeft(std::max(view.left(), std::min(box.left(), view.right() - size.width())));
  box.moveTop(std::max(view.top(), std::min(box.top(), view.bottom() - size.height())));
  textBoxForm_->move(box.topLeft());
}

void TCADChild::TextBoxCommand(const std::vector<std::string>& words) {
  std::ostringstream out;
  const TTextBoxCommandResult r = RunTextBoxCommand(*ws_, words, out);
  if (!r.bad.empty()) ws_->Host().ShowError(r.bad);
  UpdateCommands();
}

void TCADChild::TextOnEllipseCommand() {
  // A dialog of its own each time, over the values kept for the run.
  text::TEllipseSettings settings = ws_->EllipseSettings();
  const int result = text::RunFitOnArcForm(this, settings, [this](std::string_view k) { ShowHelpTopic(k); });
  if (result == text::kFitOnArcCancel) return;
  ws_->EllipseSettings() = settings;
  if (result == text::kFitOnArcOk) {
    TextBoxCommand({"textellipse", "ok"});
    return;
  }
  // "&Point At": the centre is clicked in the view.
  ws_->Drafting().SetToolState(TToolState::PickEllipseCentre);
  if (ws_->ToolBox().SnapMode() == 0) ws_->ToolBox().ForceFreeSnap();
  SetCursorShape(kCursorFinger);
}

void TCADChild::FrameAlignCommand() {
  ws_->ResetActivity(true);
  if (!Document().Text().HasMarkedText()) return;
  int kind = frameAlignKind_;
  const auto help = [this](std::string_view keyword) { ShowHelpTopic(keyword); };
  if (gen::RunFrameAlignForm(this, kind, help) != gen::kFrameAlignCorners) return;
  frameAlignKind_ = kind;
  ws_->Drafting().SetToolState(TToolState::PickFrameCorner1);
  // The mark tool snaps to nothing: the corners take the free point then.
  if (ws_->ToolBox().SnapMode() == 0) ws_->ToolBox().ForceFreeSnap();
  SetCursorShape(kCursorFinger);
}

void TCADChild::RulerWizardCommand() {
  ws_->ResetActivity(false);
  text::TRulerFormHooks hooks;
  hooks.help = [this](std::string_view keyword) { ShowHelpTopic(keyword); };
  hooks.refuse = [this](const std::string& message) { prompts_->Tell("Error", Q(message), TNoteIcon::Error); };
  if (!text::RunRulerWizard(this, ws_->RulerWizard(), hooks)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TRulerMakeResult r = MakeRulerInDrawing(*ws_, ws_->RulerWizard());
  QApplication::restoreOverrideCursor();
  if (!r.made) ws_->Host().ShowError(r.message);
  UpdateCommands();
  activateWindow();
  canvas_->setFocus();
}

void TCADChild::StackWizardCommand() {
  RunCommand(TCommandId::StackWizard);
  activateWindow();
  canvas_->setFocus();
}

void TCADChild::RegisterStackWizardSource() {
  ws_->RegisterSettingsSource(
      TCommandId::StackWizard, SettingsSource<TStackWizardSettings>([this](TStackWizardSettings& s) {
        text::TStackFormHooks hooks;
        hooks.help = [this](std::string_view keyword) { ShowHelpTopic(keyword); };
        hooks.refuse = [this](QWidget*, const std::string& message) {
          prompts_->Tell("Error", Q(message), TNoteIcon::Error);
        };
        // The explode runs to its end without the message loop: no input
        // can reach the drawing meanwhile.
        hooks.apply = s.apply;
        return text::RunStackWizard(this, *s.wizard, hooks) ? TSettingsAnswer::Ready() : TSettingsAnswer::Cancel();
      }));
}

bool TCADChild::ChooseTextFont() {
  fonts::TFontList catalogue;
  fonts::TCatalogueOptions options;
  options.fontsDir = config_.Record().FontsDir;
  options.shippedDir = fonts::ShippedFontsDir();
  catalogue.Rescan(options);
  const text::TTextLayout& t = Document().Text();
  const std::optional<fonts::TFontChoice> choice =
      fonts::RunOpenFontForm(this, catalogue, ws_->Kept().openFont, t.Params.font.Name, MarkedFontSample(t),
                             [this](std::string_view keyword) { ShowHelpTopic(keyword); });
  if (!choice) return false;
  ApplyChosenFont(*ws_, *choice);
  UpdateCommands();
  return true;
}

}  // namespace qm::app
