/*
 * Finds and opens the program's help pages. A fixed list pairs topic keywords with pages, each a
 * file with an optional anchor, and HelpPageFor maps a keyword to one of these pages.
 * HelpDirectory picks the help folder beside the executable or under the installed data, and
 * HelpUrl joins folder and page into a local file URL with a fragment. OpenHelpUrl hands that URL
 * to the opener set by SetHelpOpener, or to the desktop's default handler while none is set.
 */
#include "app/forms/help.h"
#include "app/language.h"

#include <QDesktopServices>
#include <QDir>

#include "platform/paths.h"

namespace qm::app {

namespace {

// One opener shared by the whole process, made on first use and empty until SetHelpOpener fills
// it.
THelpOpener& Opener() {
  static THelpOpener opener;
  return opener;
}

// Both strings are lowered with ASCII rules only.
bool ContainsNoCase(std::string_view text, std::string_view part) {
  return platform::AsciiLower(text).find(platform::AsciiLower(part)) != std::string::npos;
}

}  // namespace

// The order is significant: every search in HelpPageFor returns its first match in this list.
// Several keywords share one page.
const std::vector<THelpTopic>& HelpTopics() {
  static const std::vector<THelpTopic> kTopics = {
      {"Getting started", "getting-started.html"},
      {"Main window", "getting-started.html#window"},
      {"Status line", "getting-started.html#status"},
      {"Keyboard", "getting-started.html#keyboard"},
      {"Commands", "commands.html"},
      {"New", "commands.html#new"},
      {"Open", "commands.html#open"},
      {"Save", "commands.html#save"},
      {"Save As", "commands.html#save-as"},
      {"Export", "commands.html#save-as"},
      {"Recent files", "commands.html#recent"},
      {"Exit", "commands.html#exit"},
      {"Close query", "commands.html#exit"},
      {"Undo", "commands.html#undo"},
      {"Redo", "commands.html#undo"},
      {"Reset Activity", "commands.html#reset"},
      {"Zoom All", "commands.html#zoom"},
      {"Zoom Double", "commands.html#zoom"},
      {"Zoom Half", "commands.html#zoom"},
      {"Zoom Window", "commands.html#zoom"},
      {"Zoom Previous", "commands.html#zoom"},
      {"Zoom Selected", "commands.html#zoom"},
      {"Pan", "commands.html#zoom"},
      {"Filled", "commands.html#view"},
      {"Arrows", "commands.html#view"},
      {"Background picture", "commands.html#view"},
      {"Layers", "commands.html#layers"},
      {"Add Layer", "commands.html#layers"},
      {"Empty Layer", "commands.html#layers"},
      {"Layer tabs", "commands.html#layer-tabs"},
      {"Layer colour", "commands.html#layer-tabs"},
      {"Layer name", "commands.html#layer-tabs"},
      {"Remove layer", "commands.html#layer-tabs"},
      {"Companion programs", "commands.html#system"},
      {"Customize Toolbars", "commands.html#toolbars"},
      {"Toolbars", "commands.html#toolbars"},
      {"Options", "commands.html#system"},
      {"Unavailable commands", "commands.html#later"},
      {"Files", "files.html"},
      {"Drawing files", "files.html#drawings"},
      {"Configuration", "files.html#configuration"},
      {"quillery5.ini", "files.html#configuration"},
      {"Units", "files.html#configuration"},
      {"Toolbar layout file", "files.html#toolbar-layout"},
      {"Quillmar.lay", "files.html#toolbar-layout"},
      {"Mail box", "files.html#mail-box"},
      {"Crash recovery", "files.html#snapshots"},
      {"Language", "files.html#language"},
      {"Command line", "cli.html"},
      {"quillmar-cli", "cli.html#cli"},
      {"Help", "using-help.html"},
      {"Translate", "transform.html#translate"},
      {"Rotate", "transform.html#rotate"},
      {"Scale", "transform.html#scale"},
      {"Mirror", "transform.html#mirror"},
      {"Reference point", "transform.html#reference"},
  };
  return kTopics;
}

// The folder beside the executable is used only if its contents page exists; otherwise the path
// under the installed data directory is used, normalized by QDir::cleanPath.
std::string HelpDirectory() {
  const std::string exe = platform::ExecutableDirectory();
  const std::string beside = exe + "help";
  if (platform::FileExists(platform::JoinPath(beside, kHelpContentsPage))) return beside;
  return QDir::cleanPath(QString::fromStdString(platform::JoinPath(InstalledDataDirectory(), "help"))).toStdString();
}

std::string HelpContentsPath() { return platform::JoinPath(HelpDirectory(), kHelpContentsPage); }

// Tries in order: dialog keywords (case-sensitive), exact topic keywords, topic prefixes, then
// substrings, all case-insensitive; the first hit wins. For example, "zoom" has no exact match but
// prefixes "Zoom All", giving commands.html#zoom, and "tabs" matches "Layer tabs" only as a
// substring. An empty keyword or no match yields an empty view. The returned view points into
// static data, so it stays valid.
std::string_view HelpPageFor(std::string_view keyword) {
  if (keyword.empty()) return {};
  // The topics of the dialogs' Help buttons, which the search does not list.
  static const THelpTopic kDialogTopics[] = {
      {"qmh_TranslateForm", "transform.html#translate"},
      {"qmh_RotateForm", "transform.html#rotate"},
      {"qmh_ScaleForm", "transform.html#scale"},
      {"qmh_MirrorForm", "transform.html#mirror"},
  };
  for (const auto& t : kDialogTopics)
    if (t.keyword == keyword) return t.page;
  const auto& topics = HelpTopics();
  for (const auto& t : topics)
    if (platform::EqualsNoCase(t.keyword, keyword)) return t.page;
  // The size check keeps substr within the keyword being tested.
  for (const auto& t : topics)
    if (t.keyword.size() >= keyword.size() && platform::EqualsNoCase(t.keyword.substr(0, keyword.size()), keyword))
      return t.page;
  for (const auto& t : topics)
    if (ContainsNoCase(t.keyword, keyword)) return t.page;
  return {};
}

QUrl HelpUrl(const std::string& helpDirectory, std::string_view page) {
  std::string_view file = page, anchor;
  // Splits at the first '#': "commands.html#zoom" gives the file commands.html and the fragment
  // zoom. A page without '#' is all file and gets no fragment.
  if (auto hash = page.find('#'); hash != std::string_view::npos) {
    file = page.substr(0, hash);
    anchor = page.substr(hash + 1);
  }
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(platform::JoinPath(helpDirectory, file)));
  if (!anchor.empty()) url.setFragment(QString::fromUtf8(anchor.data(), static_cast<qsizetype>(anchor.size())));
  return url;
}

void SetHelpOpener(THelpOpener opener) { Opener() = std::move(opener); }

bool OpenHelpUrl(const QUrl& url) {
  // A set opener decides alone, and its answer is returned.
  if (Opener()) return Opener()(url);
  return QDesktopServices::openUrl(url);
}

}  // namespace qm::app
