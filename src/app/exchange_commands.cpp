/*
 * Runs Copy, Cut, Paste and Chain Marked against a workspace, using mail.dat in the workspace's
 * mail box as the exchange file. Copy writes the marked entities there through the exporter. Cut
 * wraps Copy and a delete in one undo action. Paste imports the file into the active layer and
 * records an undo step. The registered handlers send any failure message to the host. With the
 * text open they first try the host's clipboard.
 */
#include "app/exchange_commands.h"

#include <cstring>
#include <optional>

#include "app/commands.h"
#include "app/text_commands.h"
#include "exchange/mailbox_exchange.h"
#include "model/chains.h"
#include "platform/paths.h"

namespace qm::app {

namespace {

std::string MailDat(const TWorkspace& ws) { return exchange::MailBoxFile(ws.MailDir(), exchange::kMailDat); }

bool SomethingMarked(TWorkspace& ws) { return ws.Document().MarkingShown(); }

}  // namespace

TExchangeOutcome CopyMarked(TWorkspace& ws) {
  // Nothing marked answers done=false, disabled=true, and no message.
  if (!SomethingMarked(ws)) return {false, true, {}};
  const std::string path = MailDat(ws);
  // EnsureDirectory's nonzero answer is used as an errno code for strerror.
  if (int err = platform::EnsureDirectory(ws.MailDir()))
    return {false, false, "Cannot write " + path + ": " + std::strerror(err)};
  const exchange::TExportReport r =
      exchange::ExportMarked(ws.Layout(), ws.Document().MarkGroup(), ws.Document().ChainGroup(), path, false,
                             ws.Settings().chainTolerance);
  if (r.result != 0)
    return {false, false, "Cannot write " + path + ": " + (r.message.empty() ? std::strerror(r.result) : r.message)};
  return {true, false, {}};
}

TExchangeOutcome CutMarked(TWorkspace& ws) {
  if (!SomethingMarked(ws)) return {false, true, {}};
  TExchangeOutcome out;
  // The marked entities go only once their copy was written.
  const bool cut = ws.Actions().Cut(
      [&] {
        // `out` keeps the copy's outcome, so its message reaches the caller even when nothing is
        // cut.
        out = CopyMarked(ws);
        return out.done;
      },
      [&] { ws.Drafting().DeleteMarkedCommand(); });
  if (cut) ws.Redraw();
  // done reports the cut as a whole, not just the copy.
  out.done = cut;
  return out;
}

TExchangeOutcome PasteMailBox(TWorkspace& ws, bool zoom) {
  const std::string path = MailDat(ws);
  if (!platform::FileExists(path)) return {false, true, {}};
  const exchange::TImportReport r = ws.ImportToActiveLayer(path, zoom);
  if (r.result != 0) return {false, false, "Cannot read " + path + ": " + r.message};
  // When nothing was imported there is no message and no undo step.
  if (!r.imported) return {false, false, {}};
  ws.Actions().RecordAction("Paste");
  return {true, false, {}};
}

std::vector<TChainListing> ChainMarked(TWorkspace& ws) {
  TCadChainGroup& chains = ws.Document().ChainGroup();
  chains.BuildChainsOfMarked(ws.Document().MarkGroup(), true);
  std::vector<TChainListing> listing;
  for (const auto& c : chains.Chains()) {
    TChainListing l;
    l.layer = c->Layer;
    l.closed = c->IsClosed();
    // Each entity is listed as true unless it is traversed backwards (ofChainBack).
    for (const TCadChnObj& e : c->Elements()) l.entities.emplace_back(e.Entity->Id(), e.Direction != ofChainBack);
    listing.push_back(std::move(l));
  }
  // Drawn in bold; the view shows them so until it is drawn again.
  ws.Redraw();
  // The chains are dissolved after listing; the listing holds only ids, never entity pointers.
  chains.ClearChains();
  return listing;
}

void RegisterExchangeCommands(TWorkspace& ws) {
  auto report = [&ws](const TExchangeOutcome& out) {
    if (!out.message.empty()) ws.Host().ShowError(out.message);
  };
  // With the text open, Copy also puts the marked text on the host's
  // clipboard and Paste types the clipboard's text at the text cursor.
  ws.RegisterCommand(TCommandId::Copy, [&ws, report] {
    if (ws.Document().TextOpen()) {
      const std::string text = MarkedTextForClipboard(ws.Document().Text());
      if (!text.empty()) ws.Host().PutOnClipboard(text);
    }
    report(CopyMarked(ws));
  });
  ws.RegisterCommand(TCommandId::Cut, [&ws, report] { report(CutMarked(ws)); });
  ws.RegisterCommand(TCommandId::Paste, [&ws, report] {
    if (ws.Document().TextOpen()) {
      // Only clipboard text is pasted into the text, and the mail box is then not read, whatever
      // PasteIntoText answers. Without clipboard text the mail box paste runs.
      if (const std::optional<std::string> text = ws.Host().ClipboardText()) {
        if (PasteIntoText(ws, *text)) ws.Redraw();
        return;
      }
    }
    report(PasteMailBox(ws, true));
  });
  // The listing is dropped; the command only draws the chains.
  ws.RegisterCommand(TCommandId::ChainMarked, [&ws] { ChainMarked(ws); });
}

}  // namespace qm::app
