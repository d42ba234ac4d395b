// The System and Help menus: the tool bars' arrangement, the companion
// programs, the help pages and the About box; and coming forward when a
// second instance starts.
#include <QApplication>
#include <QStringList>
#include <QWindow>
#include <optional>
#include <string>

#include "app/forms/artwork.h"
#include "app/forms/customize_toolbars.h"
#include "app/forms/help.h"
#include "app/forms/main_window.h"
#include "app/forms/toolbars.h"
#include "app/forms/window_text.h"

namespace qm::app {

using window_detail::Q;

// Runs the customize dialog over the current tool bar layout. The dialog labels each button
// through the callback, which gives the action's tool tip, or the tag as a number when no action
// exists: tag 42 with no action is labelled "42". Accepting applies the dialog's layout, kDefault
// applies the default layout, and any other result changes nothing.
void TCADChild::CustomizeToolbarsCommand() {
  TCustomizeToolbarsDlg dlg(
      toolbars_->Current(),
      [this](std::int32_t tag) {
        QAction* a = ButtonAction(tag);
        return a ? a->toolTip() : QString::number(tag);
      },
      this);
  const int result = dlg.exec();
  if (result == TCustomizeToolbarsDlg::kAccepted) ApplyToolbarLayout(dlg.Result(), true);
  else if (result == TCustomizeToolbarsDlg::kDefault) ApplyToolbarLayout(DefaultToolbarLayout(), true);
}

void TCADChild::CompanionCommand(TCommandId id) {
  std::string_view exe;
  platform::FamilyWindow* window = nullptr;
  config_.FindFamilyWindows();
  FamilyHandles& family = config_.Family();
  // Any id other than the Sorvel and Imgel ids falls to Tornak.
  switch (id) {
    case TCommandId::SystemSorvel: exe = "Sorvel.exe", window = &family.sorvel; break;
    case TCommandId::SystemImgel: exe = "Imgel.exe", window = &family.imgel; break;
    default: exe = "Tornak.exe", window = &family.tornak; break;
  }
  // A companion whose window handle is valid is raised rather than launched again.
  if (window->valid()) {
    platform::RaiseFamilyWindow(*window);
    return;
  }
  // The shape is saved and restored around the launch, so the busy cursor ends with it. The
  // program name is passed with a leading backslash, as "\Sorvel.exe". A nonzero result shows a
  // note naming the program.
  const int before = cursorShape_;
  SetCursorShape(kCursorBusy);
  const int err = config_.LaunchCompanion("\\" + std::string(exe));
  SetCursorShape(before);
  if (err) prompts_->Tell(CaptionText(18, exe), Message(107, exe), TNoteIcon::Information);
}

// A keyword with no page of its own opens the contents page. A failure names the help directory.
void TCADChild::ShowHelpTopic(std::string_view keyword) {
  std::string_view page = HelpPageFor(keyword);
  if (page.empty()) page = kHelpContentsPage;
  if (!OpenHelpUrl(HelpUrl(HelpDirectory(), page)))
    prompts_->Tell("Quillmar", tr("The help could not be opened:\n%1").arg(Q(HelpDirectory())), TNoteIcon::Exclamation);
}

// The contents page is the default, and HowToUse opens the help-on-help page. Search offers every
// topic's keyword; cancelling opens nothing, and a chosen keyword without a page opens the
// keywords page.
void TCADChild::HelpCommand(TCommandId id) {
  std::string_view page = kHelpContentsPage;
  if (id == TCommandId::HelpHowToUse) page = kHelpOnHelpPage;
  if (id == TCommandId::HelpSearch) {
    QStringList keywords;
    for (const THelpTopic& t : HelpTopics()) keywords << Q(t.keyword);
    const std::optional<QString> k = prompts_->ChooseHelpKeyword(keywords);
    if (!k) return;
    page = HelpPageFor(k->toStdString());
    if (page.empty()) page = kHelpKeywordsPage;
  }
  if (!OpenHelpUrl(HelpUrl(HelpDirectory(), page)))
    prompts_->Tell("Quillmar", tr("The help could not be opened:\n%1").arg(Q(HelpDirectory())), TNoteIcon::Exclamation);
}

void TCADChild::AboutCommand() {
  // The version shown is the application's version, or "0.1.0" when that is empty.
  prompts_->Tell(tr("About Quillmar"),
                 tr("Quillmar %1\n\nTwo-dimensional drafting for engraving and sign making.\n\n"
                    "Licensed under the GNU General Public License, version 3 or later.")
                     .arg(QApplication::applicationVersion().isEmpty() ? QString("0.1.0")
                                                                       : QApplication::applicationVersion()),
                 TNoteIcon::Information);
}

void TCADChild::BringToFront() {
  showMaximized();
  raise();
  activateWindow();
  // windowHandle can be null before the window is created; then only the widget calls above act.
  if (QWindow* wh = windowHandle()) wh->requestActivate();
  update();
}

}  // namespace qm::app
