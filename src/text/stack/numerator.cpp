/*
 * Turns numbers into serial-number text. GenerateSerials checks the bounds, walks From to To by
 * Step, writes each value with five decimals through NumeratorValueText and hands that text to
 * FormatPicture. FormatPicture first puts the value text in place of each '@', then replaces each
 * run of '#' (optionally followed by '.' and more '#') with a field built by ParseDecimal, RoundTo
 * and FormatField. Each field formats the text the previous field produced, not the original
 * value: with "##.## / ###" and 2.5, the first field gives "02.50" and the second turns that into
 * "003".
 */
#include "text/stack/numerator.h"

#include <cmath>
#include <cstdio>

namespace qm::text {

namespace {

// A decimal number as text: sign, integer digits and fraction digits.
struct TDecimal {
  bool negative = false;
  std::string whole;  // at least one digit
  std::string frac;
};

// Trims blanks and then accepts an optional sign, digits, and an optional '.' with digits; "-.5"
// gives negative, whole "0", frac "5".
bool ParseDecimal(std::string_view s, TDecimal& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) out.negative = s[i++] == '-';
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') out.whole += s[i++];
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') out.frac += s[i++];
  }
  // Fails on any leftover character or when no digit was seen at all, so a lone "-" or "." is not
  // a number.
  if (i != s.size() || (out.whole.empty() && out.frac.empty())) return false;
  if (out.whole.empty()) out.whole = "0";
  return true;
}

// Rounds to `decimals` fraction digits, half away from zero, carrying.
void RoundTo(TDecimal& d, std::size_t decimals) {
  // Only the first dropped digit decides, and the sign is kept apart, so rounding goes half away
  // from zero.
  const bool up = d.frac.size() > decimals && d.frac[decimals] >= '5';
  d.frac.resize(decimals, '0');
  if (!up) return;
  // Carries through the whole and fraction digits joined: "9.99" to 1 decimal becomes "99", then
  // "100", so whole "10" and frac "0".
  std::string digits = d.whole + d.frac;
  std::size_t i = digits.size();
  while (i > 0) {
    --i;
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      break;
    }
    if (i == 0) digits.insert(digits.begin(), '1');
  }
  d.whole = digits.substr(0, digits.size() - decimals);
  d.frac = digits.substr(digits.size() - decimals);
}

// One field: k integer digits, d decimals.
std::string FormatField(const TDecimal& value, std::size_t k, std::size_t d, bool leading, bool trailing,
                        bool& overflowed) {
  TDecimal v = value;
  RoundTo(v, d);
  // Leading zeros go so that the digit count can be compared with the field width; an all-zero
  // part stays "0".
  std::size_t nz = v.whole.find_first_not_of('0');
  v.whole = nz == std::string::npos ? "0" : v.whole.substr(nz);
  // A value that rounds to zero gets no minus sign: "-0.001" with 2 decimals is written "0.00".
  const bool zero = v.whole == "0" && v.frac.find_first_not_of('0') == std::string::npos;
  if (v.whole.size() > k) overflowed = true;
  std::string out;
  if (v.negative && !zero) out += '-';
  // The sign comes before the padding: −5 with "###" gives "-005".
  if (leading && v.whole.size() < k) out.append(k - v.whole.size(), '0');
  out += v.whole;
  if (d > 0) {
    out += '.';
    out += v.frac;
  }
  // Trailing zeros are stripped, then the point, only when a point exists: "12.50" → "12.5",
  // "12.00" → "12".
  if (!trailing)
    while (out.find('.') != std::string::npos && (out.back() == '0' || out.back() == '.')) out.pop_back();
  return out;
}

}  // namespace

std::string NumeratorValueText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.5f", v);
  std::string s = buf;
  if (s == "-0.00000") s = "0.00000";
  return s;
}

std::string FormatPicture(std::string_view picture, std::string_view value, bool leading, bool trailing,
                          bool* overflowed) {
  bool over = false;
  if (overflowed) *overflowed = false;
  std::string pic;
  pic.reserve(picture.size() + value.size());
  for (char c : picture) {
    if (c == '@') pic += value;
    else pic += c;
  }
  std::string current(value);
  // An empty picture returns the value with only the trailing-zeros rule applied.
  if (pic.empty()) {
    // Only the zeros rules apply.
    if (!trailing)
      while (current.find('.') != std::string::npos && (current.back() == '0' || current.back() == '.'))
        current.pop_back();
    return current;
  }
  std::size_t at = 0;
  while ((at = pic.find('#', at)) != std::string::npos) {
    std::size_t end = pic.find_first_not_of('#', at);
    if (end == std::string::npos) end = pic.size();
    const std::size_t k = end - at;
    std::size_t d = 0;
    // A point counts as the field's decimal point only when a '#' follows it directly. For
    // "K##.##", k is 2 and d is 2.
    if (end + 1 < pic.size() && pic[end] == '.' && pic[end + 1] == '#') {
      std::size_t fracEnd = pic.find_first_not_of('#', end + 1);
      if (fracEnd == std::string::npos) fracEnd = pic.size();
      d = fracEnd - end - 1;
      end = fracEnd;
    }
    TDecimal dec;
    // Text that does not parse as a number is put in the field's place unchanged.
    std::string text = ParseDecimal(current, dec) ? FormatField(dec, k, d, leading, trailing, over) : current;
    pic.replace(at, end - at, text);
    at += text.size();
    current = std::move(text);
  }
  if (overflowed) *overflowed = over;
  return pic;
}

TGenerated GenerateSerials(const TNumeratorSetup& s, std::int64_t maxLines) {
  TGenerated g;
  // Rejects NaN and infinities as well as values beyond the bound.
  auto inRange = [](double v) { return std::isfinite(v) && std::fabs(v) <= kNumeratorMaxValue; };
  if (!inRange(s.from) || !inRange(s.to)) {
    g.message = "From and To must lie between -999999999 and 999999999";
    return g;
  }
  // Step 0 returns not done with an empty message, so the caller keeps its lines.
  if (s.step == 0) return g;  // nothing happens
  if (!inRange(s.step) || std::fabs(s.step) < kNumeratorMinStep) {
    g.message = "Step must be 0 or between 0.00001 and 999999999 in magnitude";
    return g;
  }
  double step = s.step;
  // The step's sign is turned to point from From toward To: from 10 to 1 with step 2 uses −2.
  if ((step > 0 && s.from > s.to) || (step < 0 && s.from < s.to)) step = -step;
  // The 1e-6 absorbs floating error: 0 to 1 by 0.1 gives 10 steps, so 11 lines. From equal to To
  // gives one line.
  const double n = std::floor((s.to - s.from) / step + 1e-6);
  if (n + 1 > static_cast<double>(maxLines)) {
    g.message = "More than " + std::to_string(maxLines) + " serial numbers";
    return g;
  }
  const auto count = static_cast<std::int64_t>(n) + 1;
  g.lines.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    bool over = false;
    // Each value is From plus i steps, so addition error does not build up across lines.
    g.lines.push_back(FormatPicture(s.mask, NumeratorValueText(s.from + static_cast<double>(i) * step), s.leading,
                                    s.trailing, &over));
    if (over) ++g.overflowed;
  }
  g.done = true;
  return g;
}

}  // namespace qm::text
