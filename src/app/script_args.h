#pragma once
// The argument reader of script verbs: the words of one line, and what a
// verb's row in the verb table says its arguments are (app/script_verbs.h).
//
// An argument schema is a line of argument specs separated by blanks:
//
//   FILE, TEXT, NAME   any one word (a file name, quoted text, a name)
//   a|b|c              one word of the set
//   #X                 a number
//   #X[lo,hi]          a number from lo to hi
//   %N[lo,hi]          a whole number from lo to hi
//   spec?              optional (only at the end, after the required ones)
//   ...                any further words, read by the verb itself
//
// The reader checks the count of words and every argument given against the
// schema before the verb runs; a fault says the row's message for it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "geom/geometry.h"

namespace qm::app {

// Stops the run: the status (kScriptOk goes on) and what the error stream says.
struct TStop {
  int status = 0;
  std::string message;
};

class TScriptArgs {
 public:
  explicit TScriptArgs(const std::vector<std::string>& words) : w_(words) {}

  const std::vector<std::string>& Words() const { return w_; }
  const std::string& Verb() const { return w_[0]; }
  // The words after the verb.
  std::size_t Count() const { return w_.size() - 1; }
  // Word i (0 is the verb); empty beyond the end.
  const std::string& operator[](std::size_t i) const;
  bool Is(std::size_t i, std::string_view word) const { return i < w_.size() && w_[i] == word; }

  // A number (platform/number_text.h); false beyond the end.
  bool Number(std::size_t i, double& v) const;
  // A number from lo to hi.
  bool NumberIn(std::size_t i, double lo, double hi, double& v) const;
  // A whole number from lo to hi.
  bool Whole(std::size_t i, int lo, int hi, int& n) const;
  // Two numbers from word i on.
  bool Point(std::size_t i, TPointD& p) const { return Number(i, p.x) && Number(i + 1, p.y); }
  // The place of word i in `set` ("a|b|c"); -1 when it is not there.
  int OneOf(std::size_t i, std::string_view set) const;

  // Checks the words against a schema: "" when they fit, else the message,
  // `usage` for a count that does not fit, `fault` (usage when empty) for an
  // argument of the wrong kind.
  std::string Check(std::string_view schema, std::string_view usage, std::string_view fault) const;

 private:
  const std::vector<std::string>& w_;
};

// The messages of the kinds of fault that name a key: "KEY lies between LO
// and HI", "KEY is a whole number between LO and HI".
std::string OutOfRange(std::string_view key, double lo, double hi);
std::string NotWhole(std::string_view key, int lo, int hi);

}  // namespace qm::app
