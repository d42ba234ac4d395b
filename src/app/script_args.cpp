#include "app/script_args.h"

#include <cmath>

#include "app/json.h"
#include "platform/number_text.h"

namespace qm::app {

namespace {

const std::string kNoWord;

// One argument spec of a schema.
struct TSpec {
  enum class Kind { Word, Set, Number, Whole, Rest } kind = Kind::Word;
  std::string_view set;  // the words of a set
  bool bounded = false;
  double lo = 0, hi = 0;
  bool optional = false;
};

bool ReadBound(std::string_view s, double& v) { return platform::ReadNumber(s, v); }

TSpec ParseSpec(std::string_view s) {
  TSpec spec;
  if (!s.empty() && s.back() == '?') {
    spec.optional = true;
    s.remove_suffix(1);
  }
  if (s == "...") {
    spec.kind = TSpec::Kind::Rest;
    return spec;
  }
  if (!s.empty() && (s[0] == '#' || s[0] == '%')) {
    spec.kind = s[0] == '#' ? TSpec::Kind::Number : TSpec::Kind::Whole;
    const std::size_t open = s.find('['), comma = s.find(',');
    if (open != std::string_view::npos && comma != std::string_view::npos && s.back() == ']') {
      spec.bounded = ReadBound(s.substr(open + 1, comma - open - 1), spec.lo) &&
                     ReadBound(s.substr(comma + 1, s.size() - comma - 2), spec.hi);
    }
    return spec;
  }
  if (s.find('|') != std::string_view::npos || (!s.empty() && s[0] >= 'a' && s[0] <= 'z')) {
    spec.kind = TSpec::Kind::Set;
    spec.set = s;
  }
  return spec;
}

bool InSet(std::string_view set, std::string_view word, int& index) {
  index = 0;
  for (std::size_t start = 0;; ++index) {
    const std::size_t bar = set.find('|', start);
    if (set.substr(start, bar - start) == word) return true;
    if (bar == std::string_view::npos) return false;
    start = bar + 1;
  }
}

}  // namespace

const std::string& TScriptArgs::operator[](std::size_t i) const { return i < w_.size() ? w_[i] : kNoWord; }

bool TScriptArgs::Number(std::size_t i, double& v) const { return i < w_.size() && platform::ReadNumber(w_[i], v); }

bool TScriptArgs::NumberIn(std::size_t i, double lo, double hi, double& v) const {
  double x = 0;
  if (!Number(i, x) || x < lo || x > hi) return false;
  v = x;
  return true;
}

bool TScriptArgs::Whole(std::size_t i, int lo, int hi, int& n) const {
  double x = 0;
  if (!NumberIn(i, lo, hi, x) || x != std::floor(x)) return false;
  n = static_cast<int>(x);
  return true;
}

int TScriptArgs::OneOf(std::size_t i, std::string_view set) const {
  int index = -1;
  return i < w_.size() && InSet(set, w_[i], index) ? index : -1;
}

std::string TScriptArgs::Check(std::string_view schema, std::string_view usage, std::string_view fault) const {
  std::vector<TSpec> specs;
  for (std::size_t start = 0; start < schema.size();) {
    std::size_t blank = schema.find(' ', start);
    if (blank == std::string_view::npos) blank = schema.size();
    if (blank > start) specs.push_back(ParseSpec(schema.substr(start, blank - start)));
    start = blank + 1;
  }
  std::size_t required = 0, most = specs.size();
  for (const TSpec& s : specs) {
    if (s.kind == TSpec::Kind::Rest) most = static_cast<std::size_t>(-1);
    else if (!s.optional) ++required;
  }
  if (Count() < required || Count() > most) return std::string(usage);
  for (std::size_t k = 0; k < specs.size() && k < Count(); ++k) {
    const TSpec& s = specs[k];
    const std::size_t i = k + 1;
    double v = 0;
    int index = 0;
    bool fits = true;
    switch (s.kind) {
      case TSpec::Kind::Word: break;
      case TSpec::Kind::Rest: return {};
      case TSpec::Kind::Set: fits = InSet(s.set, w_[i], index); break;
      case TSpec::Kind::Number: fits = s.bounded ? NumberIn(i, s.lo, s.hi, v) : Number(i, v); break;
      case TSpec::Kind::Whole:
        fits = Number(i, v) && v == std::floor(v) && (!s.bounded || (v >= s.lo && v <= s.hi));
        break;
    }
    if (!fits) return std::string(fault.empty() ? usage : fault);
  }
  return {};
}

std::string OutOfRange(std::string_view key, double lo, double hi) {
  return std::string(key) + " lies between " + JsonNumber(lo) + " and " + JsonNumber(hi);
}

std::string NotWhole(std::string_view key, int lo, int hi) {
  return std::string(key) + " is a whole number between " + std::to_string(lo) + " and " + std::to_string(hi);
}

}  // namespace qm::app
