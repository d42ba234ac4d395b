/*
 * Runs drafting scripts one line at a time. SplitScriptLine turns a line into words, and RunLine
 * sends them to an open dialog or to a verb from the verb table. Run reads the stream with a
 * line-length cap and stops at the first status that is not kScriptOk. Session owns the view, the
 * workspace and a private directory made with mkdtemp, which holds the undo snapshots and the mail
 * box. That directory is removed only after the workspace is destroyed. The converter's settings
 * are rebuilt on each call from the session's copy of the configuration, the view's colours and
 * the mail dir, then adjusted by the front end's options.
 */
#include "app/script.h"

#include "app/converter_setup.h"

#include <filesystem>
#include <istream>
#include <ostream>
#include <unistd.h>

#include "app/font_editor_commands.h"
#include "app/script_session.h"
#include "app/script_verbs.h"

namespace qm::app {

bool SplitScriptLine(std::string_view line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  std::size_t i = 0;
  const std::size_t n = line.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < n) {
    while (i < n && blank(line[i])) ++i;
    if (i >= n || line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
          word += line[i++];
          continue;
        }
        word += c;
      }
      if (!closed) {
        error = "a quoted word is not closed";
        return false;
      }
    } else {
      while (i < n && !blank(line[i]) && line[i] != '#') word += line[i++];
    }
    // An empty quoted word "" is kept as an empty word, so it still takes a place among the
    // arguments.
    words.push_back(std::move(word));
  }
  return true;
}

TScriptRunner::Session::Session(std::ostream& o, std::ostream& e, const std::string& tempDir, const TConfig* config,
                                std::shared_ptr<text::TFontSource> fonts, int viewPixels)
    : out(o), err(e) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = tempDir.empty() ? fs::temp_directory_path(ec) : fs::path(tempDir);
  std::string tmpl = (base / "quillmar-script-XXXXXX").string();
  // mkdtemp replaces the Xs in place. When it fails, privateDir stays empty: no undo list is
  // opened and the mail dir is set to empty.
  if (::mkdtemp(tmpl.data())) privateDir = tmpl;
  view.SetViewBounds(0, 0, viewPixels, viewPixels);
  // The workspace is given the view and the session itself as its host, so the view's bounds are
  // set before it is made.
  ws = std::make_unique<TWorkspace>(view, *this);
  ws->ApplyConfiguration(config ? *config : TConfig{}, std::move(fonts));
  // Undo snapshots and the mail box stay in the private directory: a
  // script never writes into the program's mail box, so it can neither be
  // recovered by the program nor delete the program's recovery files.
  if (!privateDir.empty()) ws->OpenUndoList(privateDir, std::to_string(::getpid()));
  ws->SetMailDir(privateDir);
  if (config) convertConfig = *config;
  // Foreign files go through the session's converter with its mail box;
  // its engines read the private mail box and the session's settings.
  ws->Converter().SetSettings([this] {
    exchange::formats::TConvertSettings settings = ConverterSettings(convertConfig, view.Colors(), ws->MailDir());
    if (convertOptions) convertOptions(settings);
    return settings;
  });
  NewDrawing();
}

TScriptRunner::Session::~Session() {
  // The workspace goes first, because its undo list lives inside the directory removed below;
  // removal errors are ignored through ec.
  ws.reset();
  if (!privateDir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(privateDir, ec);
  }
}

TScriptRunner::TScriptRunner(std::ostream& out, std::ostream& err, std::string tempDir, const TConfig* config)
    : s_(std::make_unique<Session>(out, err, tempDir, config, nullptr)) {}

TScriptRunner::TScriptRunner(std::ostream& out, std::ostream& err, std::string tempDir, const TScriptShared& shared,
                             int viewPixels)
    : s_(std::make_unique<Session>(out, err, tempDir, shared.config.get(), shared.fonts, viewPixels)) {}

TScriptShared ShareScriptResources(const TConfig* config) {
  TScriptShared shared;
  // The configuration is copied once into a shared const, and the font catalogue is built from
  // that copy, so every session reads the same values.
  shared.config = std::make_shared<const TConfig>(config ? *config : TConfig{});
  shared.fonts = TWorkspace::FontCatalogue(*shared.config);
  return shared;
}

TScriptRunner::~TScriptRunner() = default;

TCadLayout& TScriptRunner::Layout() { return s_->ws->Layout(); }

const std::string& TScriptRunner::MailDir() const { return s_->privateDir; }

TWorkspace& TScriptRunner::Workspace() { return *s_->ws; }

void TScriptRunner::SetConvertOptions(std::function<void(exchange::formats::TConvertSettings&)> options) {
  s_->convertOptions = std::move(options);
}

void TScriptRunner::SetPdfPrinter(TScriptPdfPrinter printer) { s_->pdfPrinter = std::move(printer); }

void TScriptRunner::SetCopyLimit(std::int64_t limit) { s_->limits.maxNewEntities = limit; }

void TScriptRunner::SetToolpathMoveLimit(std::int64_t limit) { s_->ws->Kept().toolpath.maxMoves = limit; }

void TScriptRunner::OpenDialog(std::unique_ptr<TScriptDialog> dialog) {
  s_->dialog = std::move(dialog);
  // Remembers the line that opened the dialog, for the message given when the script ends with it
  // still open.
  s_->dialogWhere = s_->where;
}

int TScriptRunner::RunLine(std::string_view line, int lineNumber) {
  std::vector<std::string> words;
  std::string error;
  // Set before splitting, so every message of this line, including a split error, names it as
  // NAME:LINE.
  s_->where = s_->name + ":" + std::to_string(lineNumber);
  if (!SplitScriptLine(line, words, error)) {
    s_->err << s_->where << ": " << error << "\n";
    return kScriptUsage;
  }
  // A blank or comment-only line does nothing and succeeds.
  if (words.empty()) return kScriptOk;
  const TScriptArgs args(words);
  TStop stop;
  // While a dialog is open, verbs are not looked up: every line other than a bare ok or cancel
  // goes to the dialog.
  if (s_->dialog) {
    // An open dialog takes the lines until ok or cancel.
    if (words[0] == "ok" || words[0] == "cancel") {
      if (words.size() == 1) {
        // The dialog is moved out first, so the session no longer holds it while Close runs; it is
        // destroyed when this block ends.
        const std::unique_ptr<TScriptDialog> dialog = std::move(s_->dialog);
        stop = dialog->Close(words[0] == "ok");
      } else {
        stop = Bad(words[0] + " takes no arguments");
      }
    } else {
      stop = s_->dialog->Line(args);
      // A dialog that reports itself finished after a line is dropped without Close being called.
      if (s_->dialog && s_->dialog->Finished()) s_->dialog.reset();
    }
  } else if (const TVerb* verb = FindVerb(words[0])) {
    TVerbTarget target{*s_->ws, s_->out, s_->err, s_.get()};
    stop = RunVerb(*verb, target, args);
  } else {
    stop = {kScriptUsage, "unknown command \"" + words[0] + "\""};
  }
  // Only a line that stops the run prints its message here; the status goes back to Run, which
  // stops on it.
  if (stop.status != kScriptOk) s_->err << s_->where << ": " << stop.message << "\n";
  return stop.status;
}

int TScriptRunner::Run(std::istream& script, std::string_view name, const std::string& baseDir) {
  s_->baseDir = baseDir;
  s_->name = std::string(name);
  // Reading character by character means a line is never buffered past 65536 characters. A line of
  // exactly 65536 characters plus '\n' runs, while a 65537th character stops with kScriptUsage.
  // The message says number + 1 because the line has not been counted yet.
  constexpr std::size_t kMaxLine = 65536;
  std::string line;
  int number = 0;
  for (;;) {
    // One line, read no further than the limit.
    line.clear();
    bool any = false;
    for (int c; (c = script.get()) != std::char_traits<char>::eof();) {
      any = true;
      if (c == '\n') break;
      if (line.size() == kMaxLine) {
        s_->err << name << ":" << number + 1 << ": the line is too long\n";
        return kScriptUsage;
      }
      line.push_back(static_cast<char>(c));
    }
    // `any` lets a last line without '\n' still run, and ends the loop only when the stream is
    // empty. A bare "\n" sets it and runs an empty line.
    if (!any) break;
    const int r = RunLine(line, ++number);
    if (r != kScriptOk) return r;
  }
  // A dialog left open is reported at the line that opened it, and the run stops with status 2.
  if (s_->dialog) {
    s_->err << s_->dialogWhere << ": the dialog is not closed with ok or cancel\n";
    s_->dialog.reset();
    return kScriptUsage;
  }
  return kScriptOk;
}

}  // namespace qm::app
