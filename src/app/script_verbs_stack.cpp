// The "stack" words of scripts: the stack wizard, modal between "stack
// begin" and "stack ok", "stack explode" or "stack cancel".
#include <algorithm>
#include <memory>

#include "app/script_session.h"
#include "app/script_verbs.h"
#include "app/stack_commands.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "text/text_layout.h"

namespace qm::app {

namespace {

using text::TStackWizard;

// v is written only for exactly "on" or "off", so a bad word leaves the target setting unchanged.
bool OnOff(const std::string& w, bool& v) {
  if (w != "on" && w != "off") return false;
  v = w == "on";
  return true;
}

// Returns an empty string on success, or the message to report. Count includes the subcommand, so
// pairs make it odd and at least 3: "stack numerator from 1 to 10 step 1" has Count 7.
std::string SetNumerator(const TScriptArgs& a, text::TNumeratorSetup& n) {
  if (a.Count() < 3 || a.Count() % 2 != 1) return "stack numerator wants KEY VALUE pairs";
  for (std::size_t i = 2; i + 1 < a.Words().size(); i += 2) {
    const std::string& key = a[i];
    const std::string& value = a[i + 1];
    // number points at the from, to or step setting and is null for any other key, which sends the
    // key to the other branches.
    double* number = key == "from" ? &n.from : key == "to" ? &n.to : key == "step" ? &n.step : nullptr;
    if (key == "mask") {
      n.mask = value;
    } else if (key == "leading" || key == "trailing") {
      if (!OnOff(value, key == "leading" ? n.leading : n.trailing)) return "stack numerator " + key + " wants on or off";
    } else if (number) {
      // A value out of range stops at that pair, and pairs before it stay applied.
      if (!a.NumberIn(i + 1, -text::kNumeratorMaxValue, text::kNumeratorMaxValue, *number))
        return OutOfRange(key, -text::kNumeratorMaxValue, text::kNumeratorMaxValue);
    } else {
      return "stack numerator knows mask, leading, trailing, from, to and step";
    }
  }
  return {};
}

// Holds the stack wizard between stack begin and its end. Line handles the script lines given to
// the dialog, Close ends it, and Finished reports whether ok, explode or cancel has ended it.
class TStackDialog : public TScriptDialog {
 public:
  // The wizard is built over the workspace's kept stack settings.
  TStackDialog(TVerbTarget& t, text::TTextLayout& text) : t_(t), wizard_(text, t.ws.Kept().stack) {
    wizard_.Begin();
    // The copy limit (lowered by the fuzzer) bounds the generator and the
    // explode as it bounds the transformations.
    if (t.session) {
      const std::int64_t most = t.session->limits.maxNewEntities;
      // Each wizard limit is the smaller of its own maximum and the session's maxNewEntities. A
      // session limit of 100 caps both the generated numerator lines and the exploded characters
      // at 100.
      wizard_.SetLimits({std::min(text::kNumeratorMaxLines, most), std::min(text::kMaxExplodeCharacters, most)});
    }
    // Rows are derived from the current total and column count, so the explode grid starts in step
    // with the stack.
    wizard_.Kept().explode.rows = text::GridFollow(wizard_.Total(), wizard_.Kept().explode.columns);
  }

  TStop Line(const TScriptArgs& a) override {
    // Any other verb, or stack with no subcommand, is refused while the dialog is open.
    if (a.Verb() != "stack" || a.Count() == 0)
      return Bad("the stack wizard is open: only stack words until stack ok, explode or cancel");
    std::string bad = Run(a);
    return bad.empty() ? TStop{} : Bad(std::move(bad));
  }
  TStop Close(bool ok) override {
    // A close without ok applies nothing. With ok it applies as stack ok would, but prints no
    // JSON.
    if (!ok) return {};
    std::string bad = Finish(false);
    return bad.empty() ? TStop{} : Bad(std::move(bad));
  }
  bool Finished() const override { return finished_; }

 private:
  // Page 0 is the stack page and page 1 the explode page. show, cancel, back, explode and ok work
  // on either page. Other subcommands need page 0, then no pending Remove Empty Stack question
  // (except delete), then a selected field (except numerator, generate and next).
  std::string Run(const TScriptArgs& a) {
    const std::string& sub = a[1];
    text::TStackWizardKept& kept = wizard_.Kept();
    const bool page0 = wizard_.Page() == 0;
    if (sub == "show") {
      if (a.Count() != 1) return "stack show takes no arguments";
      t_.out << StackShowJson(wizard_.Edited(), kept, &wizard_) << "\n";
      return {};
    }
    if (sub == "cancel") {
      // cancel only ends the dialog; nothing is applied.
      finished_ = true;
      return {};
    }
    if (sub == "back") {
      if (page0) return "stack back is on the explode page only";
      wizard_.Back();
      return {};
    }
    if (sub == "explode") return Explode(a);
    if (sub == "ok") {
      if (a.Count() != 1) return "stack ok takes no arguments";
      return Finish(false);
    }
    if (!page0) return "stack " + sub + " is on the stack page only (stack back)";
    if (wizard_.AskingToRemove() && sub != "delete")
      return "answer the question \"Remove Empty Stack\" first (stack delete yes|no)";
    if (sub == "select") {
      if (a.Count() != 2) return "stack select wants a name or #N";
      int n = 0;
      // #N picks a field by its 1-based number. The digits are put in a two-word TScriptArgs so
      // Whole can check them, with an upper bound of at least 1 even when there are no fields.
      if (a[2].size() > 1 && a[2][0] == '#') {
        const std::vector<std::string> words{a[0], a[2].substr(1)};
        if (!TScriptArgs(words).Whole(1, 1, std::max(1, wizard_.Edited().Count()), n))
          return "no such field: " + a[2];
      } else {
        // Otherwise the first field whose UTF-8 name equals the word is chosen. n stays 0 when
        // none matches, and Select(0) then decides the error.
        for (int i = 1; i <= wizard_.Edited().Count() && !n; ++i)
          if (platform::AnyTextToUtf8(wizard_.Edited().Field(i).name) == a[2]) n = i;
      }
      return wizard_.Select(n) ? std::string() : "no such field: " + a[2];
    }
    if (wizard_.Selected() == 0 && sub != "numerator" && sub != "generate" && sub != "next")
      return "stack " + sub + " is disabled: no field is selected";
    if (sub == "item") {
      if (a.Count() != 2) return "stack item wants a number or none";
      int i = 0;
      // Items are 1-based in scripts. none leaves i at 0, so SelectItem gets -1.
      if (a[2] != "none" && !a.Whole(2, 1, 1000000, i)) return "stack item wants a number from 1 or none";
      return wizard_.SelectItem(i - 1) ? std::string() : "no such item: " + a[2];
    }
    if (sub == "add" || sub == "modify") {
      if (a.Count() != 2) return "stack " + sub + " wants one text in quotes";
      // The text is cleaned before it becomes the data item that Add or Modify uses.
      wizard_.SetDataItem(text::CleanItem(a[2]));
      const bool done = sub == "add" ? wizard_.Add() : wizard_.Modify();
      return done ? std::string() : "stack " + sub + " is disabled now";
    }
    if (sub == "delete") return Delete(a);
    if (sub == "swap") {
      int i = 0, j = 0;
      if (a.Count() != 3 || !a.Whole(2, 1, 1000000, i) || !a.Whole(3, 1, 1000000, j)) return "stack swap wants I J";
      // Converts the 1-based script numbers to the wizard's 0-based ones.
      return wizard_.Swap(i - 1, j - 1) ? std::string() : "no such items";
    }
    if (sub == "align") {
      const int k = a.Count() == 2 ? a.OneOf(2, "right|left|center|none|centre") : -1;
      if (k < 0) return "stack align wants center, left, right or none";
      // Maps the word index to the alignment code: right 1, left 2, center 3, none 4. centre is
      // another spelling of center and also gives 3.
      wizard_.SetAlignment(static_cast<std::int16_t>(k == 4 ? 3 : k + 1));
      return {};
    }
    if (sub == "share") {
      bool on = false;
      if (a.Count() != 2 || !OnOff(a[2], on)) return "stack share wants on or off";
      wizard_.SetShareToGroups(on);
      return {};
    }
    if (sub == "numerator") return SetNumerator(a, kept.numerator);
    if (sub == "generate") {
      if (a.Count() != 1) return "stack generate takes no arguments";
      // A message from Generate goes to the host's error display, and the line still succeeds.
      if (std::string m = wizard_.Generate(); !m.empty()) t_.ws.Host().ShowError(m);
      return {};
    }
    if (sub == "take") {
      if (a.Count() != 1) return "stack take takes no arguments";
      return wizard_.Distribute(kept.numeratorLines) ? std::string() : "stack take is disabled now";
    }
    if (sub == "load") return Load(a);
    if (sub == "next") {
      if (a.Count() != 1) return "stack next takes no arguments";
      wizard_.Next();
      // Rows are derived again from the total after Next, so the grid fits what the stack now
      // holds.
      kept.explode.rows = text::GridFollow(wizard_.Total(), kept.explode.columns);
      return {};
    }
    return "stack wants begin, select, item, add, modify, delete, swap, align, share, numerator, generate, take, "
           "load, ok, next, back, cancel, explode or show";
  }

  // Without a pending question, delete removes the selected item, and that may raise the Remove
  // Empty Stack question. While the question is pending, delete must carry yes or no to answer it.
  std::string Delete(const TScriptArgs& a) {
    if (a.Count() > 2 || (a.Count() == 2 && a[2] != "yes" && a[2] != "no")) return "stack delete wants yes, no or nothing";
    if (!wizard_.AskingToRemove() && !wizard_.Delete()) return "stack delete is disabled: no item is selected";
    if (!wizard_.AskingToRemove()) return {};
    if (a.Count() != 2) return "the question \"Remove Empty Stack\" wants stack delete yes or no";
    wizard_.Answer(a[2] == "yes");
    return {};
  }

  std::string Load(const TScriptArgs& a) {
    if (a.Count() < 2) return "stack load wants a file";
    const std::string path = t_.session->Resolve(a[2]);
    text::TDataOptions o;
    // Options after the file name may come in any order. encoding, delimiter and header also take
    // the next word, and such a keyword at the end with no value falls to the error branch.
    for (std::size_t i = 3; i < a.Words().size(); ++i) {
      if (a[i] == "csv" || a[i] == "text") {
        o.format = a[i] == "csv" ? text::TDataFormat::Csv : text::TDataFormat::Text;
      } else if (a[i] == "encoding" && i + 1 < a.Words().size()) {
        const int k = a.OneOf(++i, "auto|utf-8|cp1252");
        if (k < 0) return "stack load encoding wants auto, utf-8 or cp1252";
        // The OneOf index is cast straight to TDataEncoding, so the word list must keep the enum's
        // order.
        o.encoding = static_cast<text::TDataEncoding>(k);
      } else if (a[i] == "delimiter" && i + 1 < a.Words().size()) {
        const std::string& d = a[++i];
        if (d != "tab" && d.size() != 1) return "stack load delimiter wants one character or tab";
        o.delimiter = d == "tab" ? '\t' : d[0];
      } else if (a[i] == "header" && i + 1 < a.Words().size()) {
        bool on = false;
        if (!OnOff(a[++i], on)) return "stack load header wants on or off";
        o.header = on ? 1 : 0;
      } else {
        return "stack load knows csv, text, encoding, delimiter and header";
      }
    }
    std::string bytes;
    // Reads at most kMaxDataBytes + 1 bytes. A read failure is shown on the host and the script
    // goes on.
    if (platform::ReadWholeFile(path, bytes, text::kMaxDataBytes + 1) != 0) {
      t_.ws.Host().ShowError("cannot read " + path);
      return {};
    }
    // With format Auto, a path ending in .csv or .CSV is read as CSV. Any other name, or an
    // explicit text, is read as text.
    const bool csv = o.format == text::TDataFormat::Csv ||
                     (o.format == text::TDataFormat::Auto && path.size() > 4 &&
                      (path.ends_with(".csv") || path.ends_with(".CSV")));
    std::vector<std::string> names;
    for (const auto& f : wizard_.Edited().Fields()) names.push_back(platform::AnyTextToUtf8(f.name));
    text::TDataForFields d =
        text::ReadDataForFields(bytes, csv, o, names, static_cast<std::size_t>(wizard_.Selected() - 1));
    if (!d.ok) {
      t_.ws.Host().ShowError(d.message);
      return {};
    }
    // Text fills only the selected field. CSV appends to each field the data gave, and shows an
    // error on the host for any field that goes past the item limit before going on with the rest.
    if (!csv) return wizard_.Distribute(d.items[static_cast<std::size_t>(wizard_.Selected() - 1)]) ? "" : "stack load is disabled now";
    for (std::size_t f = 0; f < d.items.size(); ++f)
      if (d.given[f] && !wizard_.Append(static_cast<int>(f) + 1, d.items[f]))
        t_.ws.Host().ShowError("more than 1000000 items");
    return {};
  }

  std::string Explode(const TScriptArgs& a) {
    // Count includes explode itself, so KEY VALUE pairs make it odd; "stack explode" alone is also
    // accepted.
    if (a.Count() % 2 != 1) return "stack explode wants KEY VALUE pairs";
    // Works on a copy, so a bad pair leaves the kept settings untouched.
    text::TExplodeSettings e = wizard_.Kept().explode;
    bool columns = false, rows = false;
    for (std::size_t i = 2; i + 1 < a.Words().size(); i += 2) {
      const std::string& key = a[i];
      if (key == "dx" || key == "dy") {
        if (!a.NumberIn(i + 1, -9999, 9999, key == "dx" ? e.dx : e.dy)) return OutOfRange(key, -9999, 9999);
      } else if (key == "columns" || key == "rows") {
        if (!a.Whole(i + 1, 1, text::kMaxGrid, key == "rows" ? e.rows : e.columns))
          return NotWhole(key, 1, text::kMaxGrid);
        (key == "rows" ? rows : columns) = true;
      } else if (key == "combine") {
        if (!OnOff(a[i + 1], e.combine)) return "stack explode combine wants on or off";
      } else if (key == "target") {
        const int k = a.OneOf(i + 1, "current|new");
        if (k < 0) return "stack explode target wants current or new";
        e.targetNew = k == 1;
      } else {
        return "stack explode knows dx, dy, columns, rows, combine and target";
      }
    }
    // From the stack page, Next moves to the explode page, so Finish sees page 1 and prints the
    // report.
    if (wizard_.Page() == 0) wizard_.Next();
    const std::int64_t total = text::StackTotal(wizard_.Edited(), e.combine);
    // Only a dimension that was not given is derived from the total. Rows alone derive columns,
    // columns alone or neither derive rows, and both given keep both.
    if (rows && !columns) e.columns = text::GridFollow(total, e.rows);
    else if (!rows) e.rows = text::GridFollow(total, e.columns);
    wizard_.Kept().explode = e;
    return Finish(true);
  }

  // Applies the wizard to the workspace. A refusal is shown on the host and leaves the dialog open
  // on its page. Both paths return an empty string, so a refusal never stops the script.
  std::string Finish(bool json) {
    text::TExplodeReport r;
    const bool explode = wizard_.Page() == 1;
    if (!ApplyStackWizard(t_.ws, wizard_, r)) {
      // Refused: the message, and the wizard stays on its page.
      t_.ws.Host().ShowError(r.message);
      return {};
    }
    if (explode && json) t_.out << ExplodeJson(r) << "\n";
    finished_ = true;
    return {};
  }

  // t_ is a copy of the target, kept for the dialog's lifetime.
  TVerbTarget t_;
  TStackWizard wizard_;
  bool finished_ = false;
};

}  // namespace

TStop VerbStack(TVerbTarget& t, const TScriptArgs& a) {
  auto* text = dynamic_cast<text::TTextLayout*>(&t.ws.Layout().Text());
  const std::string& sub = a[1];
  // show without begin prints the layout's stack, or an empty stack when the layout text is not a
  // TTextLayout.
  if (sub == "show" && a.Count() == 1) {
    t.out << StackShowJson(text ? text->Stack : text::TStack{}, t.ws.Kept().stack, nullptr) << "\n";
    return {};
  }
  if (sub != "begin") return Bad("stack wants begin or show (the other stack words are the wizard's)");
  if (a.Count() != 1) return Bad("stack begin takes no arguments");
  // The dialog is stored in the session, so the wizard needs a session as well as a text layout.
  if (!t.session || !text) return Bad("the stack wizard needs a drawing with text");
  if (!text->HasMarkedText()) return Bad("the stack wizard is disabled: no text is marked");
  t.session->dialog = std::make_unique<TStackDialog>(t, *text);
  // Records the script position where the dialog was opened.
  t.session->dialogWhere = t.session->where;
  return {};
}

}  // namespace qm::app
