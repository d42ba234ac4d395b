#include "text/stack/stack_data.h"

#include <array>

#include "platform/codepage.h"

namespace qm::text {

namespace {

bool DecodeUtf16(std::string_view b, bool little, std::string& out, std::string& message) {
  if (b.size() % 2 != 0) {
    message = "the UTF-16 text has an odd number of bytes";
    return false;
  }
  out.reserve(b.size());
  auto unit = [&](std::size_t i) -> char32_t {
    const auto lo = static_cast<unsigned char>(b[i]), hi = static_cast<unsigned char>(b[i + 1]);
    return little ? static_cast<char32_t>(lo | hi << 8) : static_cast<char32_t>(hi | lo << 8);
  };
  for (std::size_t i = 0; i < b.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF) {
      const char32_t low = i + 3 < b.size() ? unit(i + 2) : 0;
      if (low < 0xDC00 || low > 0xDFFF) {
        message = "broken UTF-16 at byte " + std::to_string(i);
        return false;
      }
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      message = "broken UTF-16 at byte " + std::to_string(i);
      return false;
    }
    platform::AppendUtf8(out, c);
  }
  return true;
}

// Characters (not bytes) of UTF-8 text.
std::size_t CutToChars(std::string& s, std::size_t chars) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == chars) {
      s.resize(i);
      return 1;
    }
  return 0;
}

template <typename Fn>
void ForEachLine(std::string_view t, Fn&& fn) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\n' && t[i] != '\r') continue;
    fn(t.substr(start, i - start));
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < t.size()) fn(t.substr(start));
}

}  // namespace

bool DecodeDataBytes(std::string_view bytes, TDataEncoding encoding, std::string& utf8, std::string& message) {
  utf8.clear();
  if (bytes.size() > kMaxDataBytes) {
    message = "the data file is larger than 64 MiB";
    return false;
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3), encoding = TDataEncoding::Utf8;
  else if (bytes.substr(0, 2) == "\xFF\xFE") return DecodeUtf16(bytes.substr(2), true, utf8, message);
  else if (bytes.substr(0, 2) == "\xFE\xFF") return DecodeUtf16(bytes.substr(2), false, utf8, message);
  if (encoding == TDataEncoding::Cp1252) {
    utf8 = platform::Cp1252ToUtf8(bytes);
    return true;
  }
  std::string any = platform::AnyTextToUtf8(bytes);
  // Valid UTF-8 passes unchanged; else (auto) the whole file is Windows-1252.
  if (encoding == TDataEncoding::Utf8 || any == bytes) utf8 = std::move(any);
  else utf8 = platform::Cp1252ToUtf8(bytes);
  return true;
}

std::string CleanItem(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\t') out += ' ';
    else if (c < 0x20 || c == 0x7F) continue;
    else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
             static_cast<unsigned char>(s[i + 1]) <= 0x9F)
      ++i;  // a C1 control
    else out += static_cast<char>(c);
  }
  return out;
}

bool ReadTextLines(std::string_view utf8, std::vector<std::string>& items, std::int64_t& cuts, std::string& message) {
  bool ok = true;
  ForEachLine(utf8, [&](std::string_view line) {
    if (!ok) return;
    std::string item = CleanItem(line);
    if (item.empty()) return;
    if (items.size() >= kMaxDataItems) {
      message = "more than 1000000 items";
      ok = false;
      return;
    }
    cuts += static_cast<std::int64_t>(CutToChars(item, kMaxItemChars));
    items.push_back(std::move(item));
  });
  return ok;
}

char GuessDelimiter(std::string_view t) {
  std::array<std::size_t, 3> n{};
  bool quoted = false;
  for (char c : t) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && (c == '\n' || c == '\r')) break;
    else if (!quoted && c == ',') ++n[0];
    else if (!quoted && c == ';') ++n[1];
    else if (!quoted && c == '\t') ++n[2];
  }
  if (n[1] > n[0] && n[1] > n[2]) return ';';
  if (n[2] > n[0] && n[2] > n[1]) return '\t';
  return ',';
}

bool ReadCsv(std::string_view t, char delim, std::vector<std::vector<std::string>>& records, std::string& message) {
  std::vector<std::string> record;
  std::string cell;
  std::size_t line = 1, i = 0;
  bool any = false;  // the record has begun
  auto endRecord = [&] {
    record.push_back(std::move(cell));
    cell.clear();
    records.push_back(std::move(record));
    record.clear();
    any = false;
  };
  auto lineBreak = [&](std::size_t& at) {
    if (t[at] == '\r' && at + 1 < t.size() && t[at + 1] == '\n') ++at;
    ++line;
  };
  while (i < t.size()) {
    const char c = t[i];
    if (c == '"' && cell.empty()) {
      // A quoted cell; text after its closing quote is text.
      const std::size_t opened = line;
      ++i;
      bool closed = false;
      while (i < t.size()) {
        if (t[i] == '"') {
          if (i + 1 < t.size() && t[i + 1] == '"') {
            cell += '"';
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        if (t[i] == '\n' || t[i] == '\r') {
          lineBreak(i);
          cell += ' ';
        } else {
          cell += t[i];
        }
        ++i;
      }
      if (!closed) {
        message = "a quote opened on line " + std::to_string(opened) + " is not closed";
        return false;
      }
      any = true;
      continue;
    }
    if (c == delim) {
      record.push_back(std::move(cell));
      cell.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      lineBreak(i);
      if (any || !cell.empty()) endRecord();
    } else {
      cell += c;
      any = true;
    }
    if (records.size() > kMaxDataItems) {
      message = "more than 1000000 records";
      return false;
    }
    ++i;
  }
  if (any || !cell.empty()) endRecord();
  if (records.size() > kMaxDataItems) {
    message = "more than 1000000 records";
    return false;
  }
  return true;
}

TDataForFields ReadDataForFields(std::string_view bytes, bool csv, const TDataOptions& o,
                                 const std::vector<std::string>& names, std::size_t plainField) {
  TDataForFields out;
  out.given.assign(names.size(), false);
  out.items.assign(names.size(), {});
  std::string text;
  if (!DecodeDataBytes(bytes, o.encoding, text, out.message)) return out;
  if (!csv) {
    if (plainField >= names.size()) {
      out.message = "no field to load the lines into";
      return out;
    }
    if (!ReadTextLines(text, out.items[plainField], out.truncatedLines, out.message)) return out;
    out.given[plainField] = true;
    out.ok = true;
    return out;
  }
  std::vector<std::vector<std::string>> records;
  if (!ReadCsv(text, o.delimiter ? o.delimiter : GuessDelimiter(text), records, out.message)) return out;
  // Which column feeds which field.
  std::vector<int> fieldOfColumn;
  bool header = o.header == 1;
  if (o.header == -1 && !records.empty())
    for (const std::string& cell : records[0])
      for (const std::string& n : names) header = header || CleanItem(cell) == n;
  std::size_t first = 0;
  if (header && !records.empty()) {
    first = 1;
    for (const std::string& cell : records[0]) {
      int f = -1;
      const std::string name = CleanItem(cell);
      for (std::size_t k = 0; k < names.size() && f < 0; ++k)
        if (names[k] == name && !out.given[k]) f = static_cast<int>(k);
      if (f < 0) out.skippedColumns.push_back(name);
      else out.given[static_cast<std::size_t>(f)] = true;
      fieldOfColumn.push_back(f);
    }
  } else {
    for (std::size_t k = 0; k < names.size(); ++k) fieldOfColumn.push_back(static_cast<int>(k));
    std::fill(out.given.begin(), out.given.end(), true);
  }
  for (std::size_t r = first; r < records.size(); ++r)
    for (std::size_t c = 0; c < fieldOfColumn.size(); ++c) {
      if (fieldOfColumn[c] < 0) continue;
      // Empty and missing cells are empty items: a row stays one plate.
      out.items[static_cast<std::size_t>(fieldOfColumn[c])].push_back(
          c < records[r].size() ? CleanItem(records[r][c]) : std::string());
    }
  out.ok = true;
  return out;
}

}  // namespace qm::text
