#pragma once
// Group pairs of a DXF file, ASCII or binary, one at a time.
//
// The tokenizer never allocates from the file: values are views into the
// input (binary numbers are decoded into the pair). Every pair it answers
// has a known group code between 0 and 1071; anything else stops it with
// a message naming the line (ASCII) or byte (binary) where it broke.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::exchange::formats {

inline constexpr std::size_t kDxfMaxLine = 64 * 1024;
inline constexpr int kDxfMaxGroupCode = 1071;

struct TDxfPair {
  int code = 0;
  std::string_view text;  // the value as written (ASCII) or the string (binary)
  bool binaryNumber = false;
  double number = 0;      // binary: the decoded number
  std::int64_t integer = 0;
  std::size_t where = 0;  // line of the group code (ASCII), byte offset (binary)
};

enum class TDxfNext : std::uint8_t { Pair, End, Error };

class TDxfTokenizer {
 public:
  explicit TDxfTokenizer(std::string_view bytes);

  bool Binary() const { return binary_; }
  TDxfNext Next(TDxfPair& pair);
  // Why Next answered Error, with the line or byte.
  const std::string& Error() const { return error_; }
  // "line N" or "byte N" for messages about the pair last read.
  std::string Where(const TDxfPair& pair) const;
  // Where the reading stands ("line N" or "byte N"), for the end of the file.
  std::string Here() const {
    return binary_ ? "byte " + std::to_string(pos_) : "line " + std::to_string(line_);
  }
  // Bytes not yet read: a bound for any count a file announces.
  std::size_t Remaining() const { return bytes_.size() - pos_; }

  // Numeric values of a pair; false when the text is not a number.
  static bool ToDouble(const TDxfPair& pair, double& value);
  static bool ToInt(const TDxfPair& pair, std::int64_t& value);

 private:
  TDxfNext NextAscii(TDxfPair& pair);
  TDxfNext NextBinary(TDxfPair& pair);
  bool Line(std::string_view& line);
  TDxfNext Fail(std::string message);

  std::string_view bytes_;
  std::size_t pos_ = 0;
  std::size_t line_ = 0;
  bool binary_ = false;
  bool shortCodes_ = false;  // binary with one-byte group codes (255 escapes)
  std::string error_;
};

// The type of a group code's value in binary files.
enum class TDxfValueType : std::uint8_t { Unknown, String, Double, Int16, Int32, Int64, Bool, Chunk };
TDxfValueType DxfValueType(int code);

}  // namespace qm::exchange::formats
