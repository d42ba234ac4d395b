/*
 * Checks script verb arguments against a compact schema string. ParseSchema splits the schema on
 * blanks into positional specs, KEY=spec pairs and closers, and ParseSpec parses each one. Check
 * then counts the words, judges the positional words with Judge, and walks the rest as pairs or a
 * closing word group. The first fault becomes a message through FaultText and Say. The schema is
 * parsed again on every Check, and the specs hold string_views into it. TScriptArgs also has
 * direct readers (Number, Whole, OneOf) that answer false or -1 instead of a message.
 */
#include "app/script_args.h"

#include <algorithm>
#include <cmath>

#include "app/json.h"
#include "platform/number_text.h"

namespace qm::app {

namespace {

// Returned by reference for any index past the end, so callers always get a valid empty string.
const std::string kNoWord;

// One argument spec of a schema.
struct TSpec {
  enum class Kind { Word, Set, Number, Whole, Rest, Flag, Point } kind = Kind::Word;
  std::string_view name;  // the key, or the argument's name ("X" of "#X")
  std::string_view set;   // the words of a set
  // Set only when both bounds read as numbers; otherwise lo and hi stay 0 and are not applied.
  bool bounded = false;
  double lo = 0, hi = 0;
  bool positive = false;  // a number above 0
  bool strict = false;    // a key whose other values make it unknown
  bool optional = false;
  bool ifNumber = false;  // optional, taken only when the word reads as a number
};

// A closer and the specs of its arguments.
struct TCloser {
  std::string_view word;
  std::vector<TSpec> args;
};

struct TSchema {
  std::vector<TSpec> positional, keys;
  std::vector<TCloser> closers;
};

bool ReadBound(std::string_view s, double& v) { return platform::ReadNumber(s, v); }

// "[lo,hi]" at the end of s, taken off.
void ReadBounds(std::string_view& s, TSpec& spec) {
  // Takes the first '[' and the first ',' after it, and needs a final ']'. Example "#X[0,25]":
  // open 2, comma 4, lo is read from "0", hi from substr(5, 8-4-2) = "25", and s becomes "#X". The
  // bracket is cut off even when a bound fails to read.
  const std::size_t open = s.find('['), comma = s.find(',', open);
  if (open == std::string_view::npos || comma == std::string_view::npos || s.back() != ']') return;
  spec.bounded = ReadBound(s.substr(open + 1, comma - open - 1), spec.lo) &&
                 ReadBound(s.substr(comma + 1, s.size() - comma - 2), spec.hi);
  s = s.substr(0, open);
}

TSpec ParseSpec(std::string_view s) {
  TSpec spec;
  if (s.size() > 2 && s.substr(s.size() - 2) == "??") {
    spec.ifNumber = true;
    s.remove_suffix(1);
  }
  if (!s.empty() && s.back() == '?') {
    spec.optional = true;
    s.remove_suffix(1);
  }
  if (s == "...") {
    spec.kind = TSpec::Kind::Rest;
    return spec;
  }
  if (!s.empty() && s[0] == '~') {
    spec.strict = true;
    s.remove_prefix(1);
  }
  if (!s.empty() && s[0] == '@') {
    spec.kind = TSpec::Kind::Point;
    ReadBounds(s, spec);
    return spec;
  }
  if (!s.empty() && (s[0] == '#' || s[0] == '%')) {
    spec.kind = s[0] == '#' ? TSpec::Kind::Number : TSpec::Kind::Whole;
    // The '+' must be the very last character, after the bounds: "#R[0,9]+".
    if (s.back() == '+') {
      spec.positive = true;
      s.remove_suffix(1);
    }
    ReadBounds(s, spec);
    spec.name = s.substr(1);
    return spec;
  }
  // A lowercase first letter makes even a single word a one-word set, so "on" accepts only "on";
  // uppercase names such as FILE accept any word.
  if (s.find('|') != std::string_view::npos || (!s.empty() && s[0] >= 'a' && s[0] <= 'z')) {
    spec.kind = TSpec::Kind::Set;
    spec.set = s;
    return spec;
  }
  ReadBounds(s, spec);
  spec.name = s;
  return spec;
}

// Items are split on single blanks, and the empty items left by doubled blanks are skipped. A '!'
// item is a closer, an item with '=' is a key, and anything else is positional.
TSchema ParseSchema(std::string_view schema) {
  TSchema out;
  for (std::size_t start = 0; start < schema.size();) {
    std::size_t blank = schema.find(' ', start);
    if (blank == std::string_view::npos) blank = schema.size();
    const std::string_view item = schema.substr(start, blank - start);
    start = blank + 1;
    if (item.empty()) continue;
    if (item[0] == '!') {
      TCloser c;
      const std::size_t open = item.find('(');
      c.word = item.substr(1, open == std::string_view::npos ? std::string_view::npos : open - 1);
      if (open != std::string_view::npos) {
        // Takes what lies between '(' and the last character. Example "!at(#X,#Y)" gives closer
        // `at` with the Number specs X and Y.
        std::string_view args = item.substr(open + 1, item.size() - open - 2);
        for (std::size_t a = 0; a <= args.size();) {
          std::size_t comma = args.find(',', a);
          if (comma == std::string_view::npos) comma = args.size();
          c.args.push_back(ParseSpec(args.substr(a, comma - a)));
          a = comma + 1;
        }
      }
      out.closers.push_back(std::move(c));
    } else if (const std::size_t eq = item.find('='); eq != std::string_view::npos) {
      TSpec spec = ParseSpec(item.substr(eq + 1));
      // "KEY=" parses an empty spec as a Word, so it is turned into a Flag here.
      if (eq + 1 == item.size()) spec.kind = TSpec::Kind::Flag;
      // The name may hold '/'-separated spellings, which are matched later through InSet.
      spec.name = item.substr(0, eq);
      out.keys.push_back(spec);
    } else {
      out.positional.push_back(ParseSpec(item));
    }
  }
  return out;
}

// index counts '|' groups, and every '/' spelling in a group gives the same index: in
// "left/l|right/r", "r" gives 1. substr clamps the npos length, so the last group runs to the end.
bool InSet(std::string_view set, std::string_view word, int& index) {
  index = 0;
  for (std::size_t start = 0;; ++index) {
    const std::size_t bar = set.find('|', start);
    const std::string_view group = set.substr(start, bar - start);
    for (std::size_t a = 0;;) {
      const std::size_t slash = group.find('/', a);
      if (group.substr(a, slash - a) == word) return true;
      if (slash == std::string_view::npos) break;
      a = slash + 1;
    }
    if (bar == std::string_view::npos) return false;
    start = bar + 1;
  }
}

// The words of a set as a message says them: "a, b or c".
std::string SetWords(std::string_view set) {
  // Keeps only the first spelling of each group: "left/l|right/r|up" says "left, right or up".
  std::vector<std::string_view> words;
  for (std::size_t start = 0;;) {
    const std::size_t bar = set.find('|', start);
    const std::string_view group = set.substr(start, bar - start);
    words.push_back(group.substr(0, group.find('/')));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::string s;
  for (std::size_t i = 0; i < words.size(); ++i)
    s += std::string(i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i]);
  return s;
}

// The kinds of fault.
enum class TFault { None, Number, Whole, Positive, Word, Text };

// What a message may name.
struct TSaid {
  std::string_view key = {}, word = {};
  const TSpec* spec = nullptr;
  double lo = 0, hi = 0;
  std::string args = {};
};

// lo and hi are passed apart from the spec so that a key's bounds, refined by TBoundsOf, can be
// used. A Word checks only its length against the spec's own hi. Example %N[1,10]: "11" is a
// Number fault, "2.5" a Whole fault; with "#X+", "0" is a Positive fault.
TFault Judge(const TSpec& s, std::string_view word, double lo, double hi) {
  double v = 0;
  int index = 0;
  switch (s.kind) {
    case TSpec::Kind::Word:
      return s.bounded && static_cast<double>(word.size()) > s.hi ? TFault::Text : TFault::None;
    case TSpec::Kind::Rest:
    case TSpec::Kind::Flag:
    case TSpec::Kind::Point: return TFault::None;
    case TSpec::Kind::Set: return InSet(s.set, word, index) ? TFault::None : TFault::Word;
    case TSpec::Kind::Number:
    case TSpec::Kind::Whole:
      // A word that does not read as a number and a number out of bounds give the same fault,
      // checked before wholeness and sign.
      if (!platform::ReadNumber(word, v) || (s.bounded && (v < lo || v > hi))) return TFault::Number;
      if (s.kind == TSpec::Kind::Whole && v != std::floor(v)) return TFault::Whole;
      if (s.positive && !(v > 0)) return TFault::Positive;
      return TFault::None;
  }
  return TFault::None;
}

}  // namespace

const std::string& TScriptArgs::operator[](std::size_t i) const { return i < w_.size() ? w_[i] : kNoWord; }

bool TScriptArgs::Number(std::size_t i, double& v) const { return i < w_.size() && platform::ReadNumber(w_[i], v); }

// v is left untouched when the word is missing, not a number, or out of range.
bool TScriptArgs::NumberIn(std::size_t i, double lo, double hi, double& v) const {
  double x = 0;
  if (!Number(i, x) || x < lo || x > hi) return false;
  v = x;
  return true;
}

bool TScriptArgs::Whole(std::size_t i, int lo, int hi, int& n) const {
  double x = 0;
  // Bounds are checked on the double before the cast, so the int conversion stays in range; "3.5"
  // fails.
  if (!NumberIn(i, lo, hi, x) || x != std::floor(x)) return false;
  n = static_cast<int>(x);
  return true;
}

int TScriptArgs::OneOf(std::size_t i, std::string_view set) const {
  int index = -1;
  // -1 both past the end and for a word not in the set.
  return i < w_.size() && InSet(set, w_[i], index) ? index : -1;
}

std::string TScriptArgs::Check(std::string_view schema, std::string_view usage, std::string_view fault) const {
  TArgMessages m;
  m.usage = usage;
  m.fault = fault;
  // Starts at word 1, just after the verb; only the usage and fault messages are set, so every
  // other kind of fault falls back to them through Say.
  return Check(1, schema, m);
}

namespace {

// The message with what it names filled in; an empty one says `fault`,
// and that `usage`.
std::string Say(std::string_view text, const TArgMessages& m, const std::vector<std::string>& w, const TSaid& said) {
  // Text in braces is replaced by what it names, and a brace name it does not know is dropped; a
  // '{' without a '}' is copied as is.
  if (text.empty()) text = m.fault.empty() ? m.usage : m.fault;
  std::string s;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t close = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
    if (close == std::string_view::npos) {
      s += text[i];
      continue;
    }
    const std::string_view name = text.substr(i + 1, close - i - 1);
    i = close;
    if (name == "k") s += said.key;
    else if (name == "w") s += said.word;
    else if (name == "lo") s += JsonNumber(said.lo);
    else if (name == "hi") s += JsonNumber(said.hi);
    else if (name == "set") s += said.spec ? SetWords(said.spec->set) : std::string();
    else if (name == "args") s += said.args;
    else if (name.size() == 2 && name[0] == 'w' && name[1] >= '1' && name[1] <= '9') {
      const std::size_t k = static_cast<std::size_t>(name[1] - '0');
      s += k < w.size() ? w[k] : kNoWord;
    }
    else if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') {
      const std::size_t k = static_cast<std::size_t>(name[0] - '0');
      double v = 0;
      const std::string& word = k < w.size() ? w[k] : kNoWord;
      // A word that reads as a whole number of magnitude below 1e9 is printed in integer form, for
      // example 3 rather than 3.0; any other word is printed as given.
      s += platform::ReadNumber(word, v) && v == std::floor(v) && std::fabs(v) < 1e9
               ? std::to_string(static_cast<long long>(v))
               : word;
    }
  }
  return s;
}

// The message of a fault of a positional argument or of a key's value.
std::string_view FaultText(TFault f, const TArgMessages& m, bool key) {
  // Positional faults without their own message fall back: Positive to `number`, Text to `fault`.
  // None gives empty, which Say turns into fault or usage.
  switch (f) {
    case TFault::Number: return key ? m.keyNumber : m.number;
    case TFault::Whole: return key ? m.keyWhole : m.whole;
    case TFault::Positive: return key ? m.keyPositive : m.number;
    case TFault::Word: return key ? m.keyWord : m.word;
    case TFault::Text: return key ? m.keyText : m.fault;
    case TFault::None: break;
  }
  return {};
}

// A point's words after its key at i: `ref K` when a word follows `ref`,
// X Y otherwise.
std::string CheckPoint(const std::vector<std::string>& w, const TSpec& point, std::string_view name, std::size_t i,
                       const TArgMessages& m) {
  const auto word = [&](std::size_t k) -> const std::string& { return k < w.size() ? w[k] : kNoWord; };
  // `ref` is taken as a reference only when a word follows it. K is judged as a whole number from
  // 1 to 10. A `ref` at the very end is judged as a coordinate and fails as no number.
  if (word(i + 1) == "ref" && i + 2 < w.size()) {
    TSpec ref;
    ref.kind = TSpec::Kind::Whole;
    ref.bounded = true;
    ref.lo = 1;
    ref.hi = 10;
    if (Judge(ref, word(i + 2), ref.lo, ref.hi) == TFault::None) return {};
    return Say(m.keyRef, m, w, {name, word(i + 2), nullptr, ref.lo, ref.hi, {}});
  }
  // Both coordinates are judged as plain numbers against the point's bounds, which apply only when
  // the spec has them.
  TSpec coordinate = point;
  coordinate.kind = TSpec::Kind::Number;
  for (std::size_t k = i + 1; k <= i + 2; ++k)
    if (Judge(coordinate, word(k), coordinate.lo, coordinate.hi) != TFault::None)
      return Say(m.keyPoint, m, w, {name, word(k), nullptr, coordinate.lo, coordinate.hi, {}});
  return {};
}

}  // namespace

std::string TScriptArgs::Check(std::size_t first, std::string_view schema, const TArgMessages& m, TBoundsOf bounds,
                               bool more, std::size_t* next) const {
  const TSchema sc = ParseSchema(schema);
  const auto say = [&](std::string_view text, TSaid said = {}) { return Say(text, m, w_, said); };
  std::size_t required = 0, places = 0;
  // Words past the positional places are allowed only with `more`, keys, closers or a "..." spec.
  bool rest = more || !sc.keys.empty() || !sc.closers.empty();
  for (const TSpec& s : sc.positional) {
    if (s.kind == TSpec::Kind::Rest) rest = true;
    else ++places, required += s.optional ? 0 : 1;
  }
  const std::size_t n = w_.size() > first ? w_.size() - first : 0;
  // Too few words is a usage fault only when usage is set; otherwise the missing words are judged
  // as empty.
  if ((n < required && !m.usage.empty()) || (!rest && n > places)) return say(m.usage);
  // With keys, no closers and no noValue message, an odd count of words after the places cannot be
  // pairs. Example: one place and four words give three pair words, which is a usage fault.
  if (!sc.keys.empty() && sc.closers.empty() && m.noValue.empty() && !m.usage.empty() && n > places && (n - places) % 2 == 1)
    return say(m.usage);
  // Pairs begin after the places, unless an ifNumber spec moves that point back.
  std::size_t end = first + places;  // where the pairs begin
  for (std::size_t k = 0; k < sc.positional.size(); ++k) {
    const TSpec& s = sc.positional[k];
    const std::size_t i = first + k;
    if (s.kind == TSpec::Kind::Rest) return {};
    // Past the end, `end` lies beyond the words, so the pair loop below does not run.
    if (i >= w_.size() && s.optional) break;
    const std::string& word = (*this)[i];
    if (double v = 0; s.ifNumber && !platform::ReadNumber(word, v)) {
      end = i;
      break;
    }
    if (const TFault f = Judge(s, word, s.lo, s.hi); f != TFault::None) {
      // When a count message is set, it replaces any fault of a whole-number positional.
      const bool count = s.kind == TSpec::Kind::Whole && !m.count.empty();
      return say(count ? m.count : FaultText(f, m, false), {s.name, word, &s, s.lo, s.hi, {}});
    }
  }
  std::size_t i = end;
  // The words left over belong to the caller, and next points at the first of them.
  if (more) {
    if (next) *next = i;
    return {};
  }
  while (i < w_.size()) {
    const std::string& word = w_[i];
    const auto closer = std::find_if(sc.closers.begin(), sc.closers.end(), [&](const TCloser& c) { return c.word == word; });
    if (closer != sc.closers.end()) {
      // A closer must end the line exactly: its word plus one word per argument reaching the last
      // word. Its argument names, such as "X Y", fill {args}. A closer without arguments that is
      // not last says notLast, and any other misfit says closerArgs.
      bool fits = i + 1 + closer->args.size() == w_.size();
      std::string names;
      for (std::size_t a = 0; a < closer->args.size(); ++a) {
        names += (a ? " " : "") + std::string(closer->args[a].name);
        const TSpec& s = closer->args[a];
        fits = fits && Judge(s, (*this)[i + 1 + a], s.lo, s.hi) == TFault::None;
      }
      if (!fits) return say(closer->args.empty() ? m.notLast : m.closerArgs, {word, word, nullptr, 0, 0, names});
      return {};
    }
    if (!m.noValue.empty() && i + 1 >= w_.size()) return say(m.noValue, {word, word});
    int spelling = 0;
    // A key matches through any of its '/' spellings.
    const auto key =
        std::find_if(sc.keys.begin(), sc.keys.end(), [&](const TSpec& s) { return InSet(s.name, word, spelling); });
    if (key == sc.keys.end()) return say(m.unknownKey, {word, word});
    // What messages call the key: its first spelling.
    const std::string_view name = key->name.substr(0, key->name.find('/'));
    if (key->kind == TSpec::Kind::Flag) {
      ++i;
      continue;
    }
    if (key->kind == TSpec::Kind::Point) {
      if (std::string bad = CheckPoint(w_, *key, name, i, m); !bad.empty()) return bad;
      // A point takes three words: the key and X Y, or the key with ref K.
      i += 3;
      continue;
    }
    const bool numeric = key->kind == TSpec::Kind::Number || key->kind == TSpec::Kind::Whole;
    // A non-number key at the end with no value is called unknown, while a number key is judged
    // with an empty value and gives its number fault.
    if (i + 1 >= w_.size() && !numeric) return say(m.unknownKey, {word, word});
    const std::string& value = (*this)[i + 1];
    double lo = key->lo, hi = key->hi;
    // The hook may narrow lo and hi from all the words; it is given the full name, spellings
    // included.
    if (bounds) bounds(w_, key->name, lo, hi);
    const TFault f = Judge(*key, value, lo, hi);
    // A strict key whose value is outside its set is reported as an unknown key, not as a bad
    // value.
    if (f == TFault::Word && key->strict) return say(m.unknownKey, {word, word});
    if (f != TFault::None) return say(FaultText(f, m, true), {name, value, &*key, lo, hi, {}});
    i += 2;
  }
  return {};
}

std::string OutOfRange(std::string_view key, double lo, double hi) {
  // The bounds are formatted with JsonNumber, as the {lo} and {hi} of row messages are.
  return std::string(key) + " lies between " + JsonNumber(lo) + " and " + JsonNumber(hi);
}

std::string NotWhole(std::string_view key, int lo, int hi) {
  return std::string(key) + " is a whole number between " + std::to_string(lo) + " and " + std::to_string(hi);
}

}  // namespace qm::app
