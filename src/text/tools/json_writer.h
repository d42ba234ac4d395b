#pragma once
// JSON as the program prints it: the text tool box's and the rulers' states
// in scripts, and every verb of quillmar-cli. Values and strings are written
// one at a time into a stream or a string; the writer puts the commas, the
// colons and the escapes.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qm::text {

// `text` as a JSON string in double quotes. Well-formed UTF-8 passes
// unchanged; every other byte is read as the code page of the drawings and
// the configuration (platform/codepage.h), so the output is always valid
// UTF-8 whichever way the text was written.
std::string JsonString(std::string_view text);

// The shortest number that reads back to the same double; null when it is
// not finite.
std::string JsonNumber(double v);

// `digits` significant digits ("%.*g"); null when not finite.
std::string JsonNumber(double v, int digits);

// Separators: {"a": 1, "b": [2, 3]} (the verbs' output and new outputs) or
// {"a":1,"b":[2,3]} (the script states that were written that way first).
enum class TJsonSpacing { Spaced, Compact };

// Writes one JSON text. Containers nest to any depth. Line breaks are
// chosen by the caller: a container opened with an item break puts it
// before each of its items (after the comma) and, when it has items, the
// break given to End before its closing bracket; Break does the same for
// the next item only.
//
// A writer into a stream gathers the text and hands it over in large
// pieces: whenever the outermost value is complete, when 64 KiB are
// waiting, and when the writer goes. Write to the stream yourself only
// between whole values.
class TJsonWriter {
 public:
  explicit TJsonWriter(std::ostream& out, TJsonSpacing spacing = TJsonSpacing::Spaced);
  explicit TJsonWriter(std::string& out, TJsonSpacing spacing = TJsonSpacing::Spaced);
  ~TJsonWriter();
  TJsonWriter(const TJsonWriter&) = delete;
  TJsonWriter& operator=(const TJsonWriter&) = delete;

  TJsonWriter& BeginObject(std::string_view itemBreak = {});
  TJsonWriter& BeginArray(std::string_view itemBreak = {});
  // Closes the innermost container; `closeBreak` goes before the bracket
  // when the container has items.
  TJsonWriter& End(std::string_view closeBreak = {});
  // The next item of the current container starts with `lineBreak` (such
  // as "\n  ") instead of a space.
  TJsonWriter& Break(std::string_view lineBreak);

  // The name of the next member of the current object.
  TJsonWriter& Key(std::string_view key);

  TJsonWriter& String(std::string_view text);  // as JsonString
  TJsonWriter& Number(double v);               // as JsonNumber
  TJsonWriter& Number(double v, int digits);   // as JsonNumber with digits
  TJsonWriter& Single(float v);                // the shortest text that reads back to the same float
  TJsonWriter& Integer(std::int64_t v);
  TJsonWriter& Bool(bool v);
  TJsonWriter& Null();
  // A value already written as JSON (a number with a fixed format).
  TJsonWriter& Raw(std::string_view json);

 private:
  struct Level {
    std::string itemBreak;
    char close;
    bool any;
  };
  void Put(std::string_view s) { out_->append(s); }
  void Put(char c) { out_->push_back(c); }
  // Hands the gathered text to the stream once the outermost value is
  // complete or enough is waiting.
  void Pass();
  void Flush();
  // The separator before a value or a key.
  void Item();
  TJsonWriter& Begin(char open, std::string_view itemBreak);

  std::ostream* stream_ = nullptr;
  std::string buffer_;  // what waits for stream_
  std::string* out_;    // buffer_, or the caller's string
  bool compact_;
  bool afterKey_ = false;
  std::string nextBreak_;
  std::vector<Level> levels_;
};

}  // namespace qm::text
