// The font editor in the main window: its window, "&Font Editor ...", the
// text tool box's extended keyboard, and the editor's four messages, whose
// reactions are the workspace's (app/font_editor_commands.h), as for
// scripts.
#include <QAction>
#include <cstring>

#include "app/forms/artwork.h"
#include "app/forms/layer_tabs.h"
#include "app/forms/main_window.h"
#include "app/forms/window_text.h"
#include "exchange/mailbox_exchange.h"
#include "fonts/catalogue.h"
#include "fonts/forms/type_face_form.h"
#include "fonts/ttf_font.h"
#include "fonts/vek_file.h"
#include "platform/paths.h"
#include "text/font_dir_source.h"
#include "text/forms/text_toolbox_form.h"
#include "text/tools/text_toolbox.h"
#include "view/forms/open_canvas_widget.h"

namespace qm::app {

using window_detail::Q;

// The editor's messages to the window: calls inside the process.
class TCADChild::FontEditorMessages : public fonts::TFontEditorHost {
 public:
  // The window must outlive this object; it is owned by the window through fontMessages_ and keeps
  // only a reference to it.
  explicit FontEditorMessages(TCADChild& w) : w_(w) {}
  // Reports the hide as kMsgFontEditorShown with 0. It is dropped while fontEditorForm_ is still
  // null, which covers anything the form reports before its constructor returns.
  void EditorHidden() override {
    if (w_.fontEditorForm_) w_.WindowMessage(kMsgFontEditorShown, 0, 0);
  }
  // The letter's text is not passed on; only the message kind reaches the window.
  void ImportLetter(const std::string&) override { w_.WindowMessage(kMsgFontEditorLetter, 0, 0); }
  // The code travels as the message's first parameter. FontEditorCharacter keeps only its low 16
  // bits.
  void TypeCode(std::uint16_t code) override { w_.WindowMessage(kMsgFontEditorChar, code, 0); }
  void WriteMarked(const std::string&) override { w_.WindowMessage(kMsgFontEditorWantsMarked, 0, 0); }

 private:
  TCADChild& w_;
};

// Order matters: the editor keeps references to fontMessages_, so the messages and reactions are
// made before it. The form needs the editor, so it comes last.
void TCADChild::BuildFontEditor() {
  fontMessages_ = std::make_unique<FontEditorMessages>(*this);
  fontReactions_ = std::make_unique<TWorkspaceFontHost>(*ws_);
  fontEditor_ = std::make_unique<fonts::TFontEditor>(*fontMessages_, config_.Record().MailDir);
  fonts::TTypeFaceHooks hooks;
  hooks.ask = [this](const QString& caption, const QString& text) {
    // Only a Yes answer counts as consent.
    return prompts_->Ask(caption, text, false) == TAnswer::Yes;
  };
  hooks.tell = [this](const QString& text) { prompts_->Tell("Font Editor", text, TNoteIcon::Exclamation); };
  hooks.text = [this](int number, const char* fallback) { return Message(number, fallback); };
  // Only a directory-backed font source can rescan; any other source is left as it is.
  hooks.stored = [this](const std::string&) {
    // Text finds the stored font from now on.
    if (auto* dir = dynamic_cast<text::TDirFontSource*>(&Document().Fonts())) dir->Rescan();
  };
  hooks.help = [this](std::string_view keyword) { ShowHelpTopic(keyword); };
  fontEditorForm_ = new fonts::TTypeFaceForm(*fontEditor_, std::move(hooks), this);
  ws_->RegisterCommand(TCommandId::ViewFontEditor, [this] { ShowFontEditor(!fontEditorShown_); });
  // Without the text tool box form there is no charmap request to connect.
  if (textBoxForm_)
    connect(textBoxForm_, &text::TTextToolBoxForm::charmapRequested, this, [this] {
      // Closes the editor only if it is shown in keyboard mode. Shown in the ordinary mode, !(true
      // && false) is true, so it is reopened in keyboard mode instead.
      ShowFontEditor(!(fontEditorShown_ && fontEditorForm_->KeyboardMode()), true);
    });
}

// Hiding only closes the form. Showing reads the mail directory and the catalogue options from the
// configuration anew each time, so changes made since the last show take effect.
void TCADChild::ShowFontEditor(bool show, bool keyboard) {
  if (!fontEditorForm_) return;
  if (!show) {
    fontEditorForm_->close();
    return;
  }
  fontEditor_->SetMailDir(config_.Record().MailDir);
  fonts::TCatalogueOptions options;
  options.fontsDir = config_.Record().FontsDir;
  options.shippedDir = fonts::ShippedFontsDir();
  fontEditorForm_->SetCatalogueOptions(options);
  fontEditorForm_->SetKeyboardMode(keyboard);
  if (keyboard) {
    // The keyboard shows the text's font.
    const text::FontRec& rec = Document().Text().Params.font;
    fonts::TFontList catalogue;
    catalogue.Rescan(options);
    // Stays 1 when the text has no font source or the source does not find the font.
    int charSet = 1;
    if (text::TFontSource* source = Document().Text().Fonts())
      if (fonts::TFont* font = source->Find(rec)) charSet = fonts::FontCharSet(*font);
    // A weight outside 1..9, such as 0, falls back to 4.
    const int weight = rec.Weight >= 1 && rec.Weight <= 9 ? rec.Weight : 4;
    OpenInFontEditor(*fontEditor_, catalogue, rec.Name, weight, rec.Italic != 0, charSet);
  }
  fontEditorForm_->Refresh();
  fontEditorForm_->show();
  fontEditorForm_->raise();
  // Pairs with the 0 that EditorHidden sends, so the window's shown state follows the form.
  WindowMessage(kMsgFontEditorShown, 1, 0);
  // As the editor, the window asks for a font at once.
  if (!keyboard) fontEditorForm_->Load();
}

void TCADChild::FontEditorShown(bool shown) {
  fontEditorShown_ = shown;
  // No text is begun while the font editor is shown.
  if (textBoxForm_) ws_->ToolBox().SetToolAvailable(TDraftButton::btnText, !shown);
  UpdateCommands();
}

void TCADChild::FontEditorLetterReady() {
  // The same letter file in the mail box serves both the import here and the export in
  // FontEditorWantsMarked.
  const std::string path = exchange::MailBoxFile(config_.Record().MailDir, exchange::kMailLet);
  // The cursor in use before the import is restored afterwards, not the plain arrow.
  const int before = cursorShape_;
  SetCursorShape(kCursorBusy);
  const exchange::TImportReport r = fontReactions_->ImportLetterReport(path);
  tabs_->update();
  SetCursorShape(before);
  // Any nonzero result is a failure, reported with the reader's message.
  if (r.result != 0) prompts_->Tell("Quillmar", Q("Cannot read " + path + ": " + r.message), TNoteIcon::Exclamation);
  UpdateCommands();
}

void TCADChild::FontEditorCharacter(std::int64_t wParam) {
  const auto code = static_cast<std::uint16_t>(wParam & 0xFFFF);
  // A code of 0 is ignored.
  if (code == 0) return;
  fontReactions_->TypeCodeReport(code);
  // The drawing is redrawn shortly, as after a typed key.
  charDrawTimer_.start();
  tabs_->update();
  // Focus returns to the drawing, so the next keys typed go to the text there.
  activateWindow();
  canvas_->setFocus();
}

void TCADChild::FontEditorWantsMarked() {
  const std::string path = exchange::MailBoxFile(config_.Record().MailDir, exchange::kMailLet);
  const exchange::TExportReport r = fontReactions_->WriteMarkedReport(path);
  if (r.result != 0)
    prompts_->Tell("Quillmar", Q("Cannot write " + path + ": " + (r.message.empty() ? std::strerror(r.result) : r.message)),
                   TNoteIcon::Exclamation);
}

}  // namespace qm::app
