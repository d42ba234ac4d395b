#pragma once
// The argument reader of script verbs: the words of one line, and what a
// verb's row in the verb table says its arguments are (app/script_verbs.h).
//
// An argument schema is a line of argument specs separated by blanks:
//
//   FILE, TEXT, NAME   any one word (a file name, quoted text, a name)
//   TEXT[0,25]         a word of at most 25 characters
//   a|b|c              one word of the set; `a/b` are two spellings of one
//   #X                 a number
//   #X[lo,hi]          a number from lo to hi (`+` after it: and above 0)
//   %N[lo,hi]          a whole number from lo to hi
//   spec?              optional (only at the end, after the required ones)
//   #X??, %N[lo,hi]??  optional, and taken only when the word reads as a
//                      number: another word is where the pairs begin
//   ...                any further words, read by the verb itself
//   KEY=spec           a KEY VALUE pair, in any order and any number after
//                      the arguments above; `KEY=~a|b` takes only those
//                      words, any other makes KEY an unknown key; `KEY/K2`
//                      are two spellings of one key (messages say the first)
//   KEY=               a word on its own among the pairs (a flag)
//   KEY=@[lo,hi]       a point: X Y from lo to hi, or `ref K` with K one of
//                      the marking frame's ten points (1 to 10)
//   !WORD, !WORD(#X,#Y) a closer: the last words of the line
//
// The reader checks the count of words and every argument given against the
// schema before the verb runs; a fault says the row's message for its kind.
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

// The messages of a row, one per kind of fault. A message may name what it
// is about: {k} the key, closer or argument name, {w} the word given, {lo}
// and {hi} the bounds, {set} the words of the set ("a, b or c"), {args} a
// closer's argument names ("X Y"), {1} to {9} that word of the line (a
// whole number as read), {w1} to {w9} that word as given. An empty message
// says `fault`, and that `usage`.
struct TArgMessages {
  std::string_view usage = {};   // a count of words that does not fit; "": a missing word is judged as empty
  std::string_view fault = {};   // an argument of the wrong kind
  std::string_view number = {};  // an argument that is no number, or out of its bounds
  std::string_view whole = {};   // a number in its bounds that is not whole
  std::string_view count = {};   // any fault of a whole number ("": `number` or `whole`)
  std::string_view word = {};    // a word outside its set (or no sub-word of the row)
  // KEY VALUE pairs and closers.
  std::string_view keyNumber = {};    // a value that is no number, or out of its bounds
  std::string_view keyWhole = {};     // a value in its bounds that is not whole
  std::string_view keyPositive = {};  // a value in its bounds, not above 0
  std::string_view keyWord = {};      // a value outside its set
  std::string_view keyText = {};      // a text longer than its bound
  std::string_view unknownKey = {};   // no such key
  // A key at the end without its value. Without this message an odd count
  // of pair words (and no closers) says `usage` first; without that either, a number key
  // is judged with an empty value and any other key is unknown.
  std::string_view noValue = {};
  std::string_view notLast = {};      // a closer before the end
  std::string_view closerArgs = {};   // a closer's arguments that do not fit
  std::string_view keyPoint = {};     // a point whose X Y are no numbers or out of their bounds
  std::string_view keyRef = {};       // a point's `ref K` that names no frame point
};

// Bounds that depend on the words: a key's bounds from its row, refined.
using TBoundsOf = void (*)(const std::vector<std::string>& words, std::string_view key, double& lo, double& hi);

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
  // The place of word i in `set` ("a|b|c", `a/b` one place); -1 when it is not there.
  int OneOf(std::size_t i, std::string_view set) const;

  // Checks the words against a schema: "" when they fit, else the message,
  // `usage` for a count that does not fit, `fault` (usage when empty) for an
  // argument of the wrong kind.
  std::string Check(std::string_view schema, std::string_view usage, std::string_view fault) const;
  // Checks the words from word `first` on against a schema, saying the
  // messages' faults. With `more` the words after the schema's arguments
  // are left (for a sub-word) and `next` is set to the first of them.
  std::string Check(std::size_t first, std::string_view schema, const TArgMessages& m, TBoundsOf bounds = nullptr,
                    bool more = false, std::size_t* next = nullptr) const;

 private:
  const std::vector<std::string>& w_;
};

// The messages of the kinds of fault that name a key: "KEY lies between LO
// and HI", "KEY is a whole number between LO and HI".
std::string OutOfRange(std::string_view key, double lo, double hi);
std::string NotWhole(std::string_view key, int lo, int hi);

}  // namespace qm::app
