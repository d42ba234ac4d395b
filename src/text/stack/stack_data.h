#pragma once
// Data files for a stack's fields: plain text (an item per non-empty
// line) or CSV (RFC 4180; a column per field). Bytes are decoded first: a
// UTF-8 or UTF-16 byte-order mark decides, else UTF-8 when the whole file
// is valid, else Windows-1252. Items lose their control characters (a tab
// becomes a blank). Hostile files end in a message, never in unbounded
// memory.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::text {

enum class TDataEncoding { Auto, Utf8, Cp1252 };
enum class TDataFormat { Auto, Text, Csv };  // Auto: CSV for a ".csv" name

inline constexpr std::size_t kMaxDataBytes = 64u << 20;
inline constexpr std::size_t kMaxDataItems = 1000000;  // per field
inline constexpr std::size_t kMaxItemChars = 255;       // a plain line's characters

struct TDataOptions {
  TDataFormat format = TDataFormat::Auto;
  TDataEncoding encoding = TDataEncoding::Auto;
  char delimiter = 0;  // 0: found from the first record
  int header = -1;     // -1 found (a cell names a field), 0 off, 1 on
};

// The bytes as UTF-8; false with a message for broken UTF-16.
bool DecodeDataBytes(std::string_view bytes, TDataEncoding encoding, std::string& utf8, std::string& message);
// An item as stored: control characters dropped, tab as a blank.
std::string CleanItem(std::string_view utf8);

// Every non-empty line an item, cut to kMaxItemChars characters (`cuts`
// counts the lines cut). False with a message past kMaxDataItems.
bool ReadTextLines(std::string_view utf8, std::vector<std::string>& items, std::int64_t& cuts, std::string& message);

// The delimiter the first record suggests: the most frequent of , ; and tab
// outside quotes; comma for none or a tie.
char GuessDelimiter(std::string_view utf8);
// The records of a CSV text (cells as written: quotes undone, a line break
// in a quoted cell as one blank). An unterminated quote is an error naming
// the line where it opened.
bool ReadCsv(std::string_view utf8, char delimiter, std::vector<std::vector<std::string>>& records,
             std::string& message);

// What a data file gives the fields named `fieldNames` (UTF-8).
struct TDataForFields {
  bool ok = false;
  std::string message;
  std::vector<bool> given;                  // per field: a column (or the plain file) fed it
  std::vector<std::vector<std::string>> items;  // per field, the new items
  std::int64_t truncatedLines = 0;
  std::vector<std::string> skippedColumns;  // header cells naming no field
};
// A plain file feeds field `plainField` (0-based); a CSV file feeds by its
// header's names or, without a header, by position.
TDataForFields ReadDataForFields(std::string_view bytes, bool csv, const TDataOptions& options,
                                 const std::vector<std::string>& fieldNames, std::size_t plainField);

}  // namespace qm::text
