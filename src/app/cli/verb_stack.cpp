// quillmar-cli stack: a template drawing and a data file into plates, as
// the stack wizard's explode page does with its defaults.
#include <cmath>

#include "app/cli/drawing_summary.h"
#include "app/cli/text_summary.h"
#include "app/cli/verbs.h"
#include "app/json.h"
#include "app/stack_commands.h"
#include "model/layout.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/number_text.h"
#include "text/stack/explode.h"
#include "text/stack/stack_data.h"

namespace qm::cli {

namespace {

// Holds what ReadBatchOptions parses: the explode and data-reading settings, the CSV choice,
// whether gapped plates are written, whether --columns and --rows were given, and the field a
// plain file fills.
struct TBatch {
  text::TExplodeSettings explode;
  text::TDataOptions data;
  bool csv = false;
  bool allowGaps = false;
  bool columns = false, rows = false;
  std::string field;
};

// Parses `s` as a whole number in [lo, hi] and stores it in `out`, leaving `out` unchanged on
// failure. With lo 1 and hi 9999, "12" and "12.0" give 12, while "2.5", "0" and "10000" fail.
bool Whole(const std::string& s, int lo, int hi, int& out) {
  double v = 0;
  if (!platform::ReadNumber(s, v) || v != std::floor(v) || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

// The options into `b`; a message for a bad one.
std::string ReadBatchOptions(const Options& o, TBatch& b) {
  b.explode.combine = o.Has("combine");
  // The assignment inside the test both validates the value and records in b.columns that a grid
  // width was given. RunStack later derives whichever of columns and rows was not given.
  if (o.Has("columns") && !(b.columns = Whole(o.Value("columns"), 1, text::kMaxGrid, b.explode.columns)))
    return "--columns is a whole number from 1 to 9999";
  if (o.Has("rows") && !(b.rows = Whole(o.Value("rows"), 1, text::kMaxGrid, b.explode.rows)))
    return "--rows is a whole number from 1 to 9999";
  for (const char* k : {"dx", "dy"}) {
    if (!o.Has(k)) continue;
    double v = 0;
    // One loop serves both offsets, and k[1] picks dx or dy. Any magnitude up to 9999 passes, so
    // -9999 is accepted and 10000 is not.
    if (!platform::ReadNumber(o.Value(k), v) || std::fabs(v) > 9999) return std::string("--") + k + " lies between -9999 and 9999";
    (k[1] == 'x' ? b.explode.dx : b.explode.dy) = v;
  }
  const std::string target = o.Value("target", "new");
  if (target != "new" && target != "current") return "--target is new or current";
  b.explode.targetNew = target == "new";
  const std::string enc = o.Value("encoding", "auto");
  if (enc == "utf-8") b.data.encoding = text::TDataEncoding::Utf8;
  else if (enc == "cp1252") b.data.encoding = text::TDataEncoding::Cp1252;
  else if (enc != "auto") return "--encoding is auto, utf-8 or cp1252";
  if (o.Has("delimiter")) {
    const std::string d = o.Value("delimiter");
    if (d != "tab" && d.size() != 1) return "--delimiter is one character or tab";
    // The word tab stands for a tab character; otherwise the single character given is the
    // delimiter. So "," passes and ";;" is refused.
    b.data.delimiter = d == "tab" ? '\t' : d[0];
  }
  // A header count of 0 makes the first CSV row data.
  if (o.Has("no-header")) b.data.header = 0;
  if (o.Has("csv") && o.Has("text")) return "--csv and --text exclude each other";
  const std::string data = o.Value("data");
  // Without --csv or --text, the data file's name decides: a name over four characters ending in
  // .csv or .CSV means CSV. So "a.csv" is CSV, while ".csv" alone and "a.Csv" are read as text.
  b.csv = o.Has("csv") || (!o.Has("text") && data.size() > 4 &&
                           (data.ends_with(".csv") || data.ends_with(".CSV")));
  b.allowGaps = o.Has("allow-gaps");
  b.field = o.Value("field");
  return {};
}

}  // namespace

// Every failure returns before OUT is written, so OUT appears only when loading, data, exploding
// and serialising all succeeded. Bad options give kExitUsage; later problems give kExitFailure.
int RunStack(const Options& opts, std::ostream& out, std::ostream& err) {
  auto fail = [&](const std::string& m) {
    err << "quillmar-cli stack: " << m << "\n";
    return kExitFailure;
  };
  if (opts.positional.size() != 1 || !opts.Has("out")) {
    err << "quillmar-cli stack: expected one template drawing and --out OUT.qmd\n";
    return kExitUsage;
  }
  TBatch b;
  if (std::string bad = ReadBatchOptions(opts, b); !bad.empty()) {
    err << "quillmar-cli stack: " << bad << "\n";
    return kExitUsage;
  }
  const TVerbConfiguration config = ReadVerbConfiguration(opts);
  TLoadedDrawing d;
  if (!LoadForVerb("stack", opts.positional[0], d, err)) return kExitFailure;
  TVerbText t = LoadVerbText("stack", opts.positional[0], opts, config.Record(), config.model, d, err);
  text::TTextLayout& textLayout = *t.text;
  textLayout.Stack.Load(d.stack);
  TCadLayout layout;
  layout.SetSettings(&config.model);
  for (auto& layer : d.layers) layout.AdoptLayer(std::move(layer));
  // From here on, the code reaches the text only through the textLayout reference taken before the
  // move.
  layout.SetText(std::move(t.text));  // the layout's extents count the text
  layout.SetActiveLayer(EffectiveActiveLayer(d));
  textLayout.ActiveLayer = static_cast<std::int16_t>(std::max<int>(0, layout.ActiveLayer()));
  text::TStack& stack = textLayout.Stack;

  // The data replaces the named fields' items.
  std::vector<std::string> sources(static_cast<std::size_t>(stack.Count()), "drawing");
  // Every field starts with the source "drawing". A field the data file fills turns to "data", and
  // the JSON report prints these per field.
  text::TDataForFields data;
  if (opts.Has("data")) {
    std::vector<std::string> names;
    for (const auto& f : stack.Fields()) names.push_back(platform::AnyTextToUtf8(f.name));
    // For a plain data file, plain is the index of the field it fills: the one named by --field,
    // or 0 when the stack has exactly one field. An unknown name, or several fields without
    // --field, fails before the file is read.
    std::size_t plain = 0;
    if (!b.csv) {
      if (!b.field.empty()) {
        plain = names.size();
        for (std::size_t i = 0; i < names.size(); ++i)
          if (names[i] == b.field) plain = i;
        if (plain == names.size()) return fail("no field named \"" + b.field + "\"");
      } else if (names.size() != 1) {
        return fail("a plain data file needs --field NAME when the stack has " + std::to_string(names.size()) +
                    " fields");
      }
    }
    std::string bytes;
    if (platform::ReadWholeFile(opts.Value("data"), bytes, text::kMaxDataBytes + 1) != 0)
      return fail("cannot read " + opts.Value("data"));
    data = text::ReadDataForFields(bytes, b.csv, b.data, names, plain);
    if (!data.ok) return fail(opts.Value("data") + ": " + data.message);
    // A column that names no field only draws a warning, and the run goes on.
    for (const std::string& c : data.skippedColumns) err << "quillmar-cli stack: column \"" << c << "\" names no field\n";
    for (std::size_t i = 0; i < data.items.size(); ++i)
      if (data.given[i]) {
        stack.Fields()[i].items = std::move(data.items[i]);
        sources[i] = "data";
      }
  }
  // The template: every paragraph holding a placeholder, wholly.
  bool any = false;
  // A paragraph is template when any of its characters carries a field number from 1 to the field
  // count. Then all its characters are marked, not only the placeholders.
  for (auto& p : textLayout.Paragraphs) {
    bool holds = false;
    for (auto& l : p->Lines)
      for (auto& c : l->Chars) holds = holds || (c->Character().FieldNo >= 1 && c->Character().FieldNo <= stack.Count());
    if (!holds) continue;
    any = true;
    for (auto& l : p->Lines)
      for (auto& c : l->Chars) c->Mark();
  }
  if (!any) return fail("the template holds no placeholder");
  // Fields are numbered from 1 here. A field left with no items, whether from the template or the
  // data, stops the run.
  for (int i = 1; i <= stack.Count(); ++i)
    if (stack.Field(i).items.empty())
      return fail("the field \"" + platform::AnyTextToUtf8(stack.Field(i).name) + "\" has no items");
  const std::int64_t total = text::StackTotal(stack, b.explode.combine);
  // With only --rows, columns follow from the total. Without --rows, rows follow from the columns
  // given or from the settings' default. With both given, neither changes.
  if (b.rows && !b.columns) b.explode.columns = text::GridFollow(total, b.explode.rows);
  else if (!b.rows) b.explode.rows = text::GridFollow(total, b.explode.columns);
  // Item counts and names are taken before ExplodeStack runs, and the JSON report prints them.
  std::vector<std::int64_t> counts;
  for (const auto& f : stack.Fields()) counts.push_back(static_cast<std::int64_t>(f.items.size()));
  std::vector<std::string> names;
  for (const auto& f : stack.Fields()) names.push_back(platform::AnyTextToUtf8(f.name));
  const text::TExplodeReport r = text::ExplodeStack(textLayout, layout, b.explode);
  if (!r.done) return fail(r.message);
  // Without --allow-gaps, a placeholder that ran out of data, or a character missing from its
  // font, refuses the whole result.
  if (!b.allowGaps && (r.endOfData > 0 || r.unwritable > 0))
    return fail(std::to_string(r.endOfData) + " placeholders ran out of data and " + std::to_string(r.unwritable) +
                " characters are not in their fonts (--allow-gaps writes them anyway)");

  TDrawingToSave s;
  TBox box;
  layout.UpdateExtents();
  if (layout.RecalcExtents(false, box)) s.extents = box;
  s.activeLayer = static_cast<std::int16_t>(layout.ActiveLayer());
  s.hasCurrentLayer = layout.CurrentLayer() != nullptr;
  for (int i = 0; i < layout.LayerCount(); ++i) s.layers.push_back(layout.LayerAt(i));
  s.textSource = &textLayout;
  s.stack = &stack.Records();
  std::uint32_t px = 0xFFFFFFFF;
  std::string bytes;
  const TSaveReport saved = SerializeDrawing(s, TPreviewSource{1, 1, 1, &px}, bytes);
  if (saved.result != kSaveOk) return fail(saved.message);
  const std::string outPath = WithDefaultExtension(opts.Value("out"));
  if (platform::WriteFileAtomically(outPath, bytes) != 0) return fail("cannot write " + outPath);
  if (opts.Has("json")) {
    std::string json = app::ExplodeJson(r);
    // Dropping the last character reopens the report's object so the keys below join it. This
    // relies on ExplodeJson ending with the closing brace and nothing after it.
    json.pop_back();  // the closing brace
    out << json << ", \"out\": " << app::JsonString(outPath) << ", \"fields\": [";
    for (std::size_t i = 0; i < names.size(); ++i)
      out << (i ? ", " : "") << "{\"name\": " << app::JsonString(names[i]) << ", \"items\": " << counts[i]
          << ", \"source\": \"" << sources[i] << "\"}";
    // Without --data, these come from a default-built TDataForFields.
    out << "], \"truncatedLines\": " << data.truncatedLines << ", \"skippedColumns\": [";
    for (std::size_t i = 0; i < data.skippedColumns.size(); ++i)
      out << (i ? ", " : "") << app::JsonString(data.skippedColumns[i]);
    out << "]}\n";
  }
  return kExitOk;
}

}  // namespace qm::cli
