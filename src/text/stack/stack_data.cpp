#include "text/stack/stack_data.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// The first `c` at or after `from`, npos for none.
std::size_t Next(std::string_view t, char c, std::size_t from) {
  if (from >= t.size()) return std::string_view::npos;
  const void* at = std::memchr(t.data() + from, c, t.size() - from);
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - t.data()) : std::string_view::npos;
}

// Every line ended by CRLF, LF or CR (the last one unended).
template <typename Fn>
void ForEachLine(std::string_view t, Fn&& fn) {
  std::size_t start = 0, cr = Next(t, '\r', 0);
  while (start < t.size()) {
    if (cr < start) cr = Next(t, '\r', start);
    const std::size_t end = std::min(Next(t, '\n', start), cr);
    if (end == std::string_view::npos) {
      fn(t.substr(start));
      return;
    }
    fn(t.substr(start, end - start));
    start = end + 1;
    if (t[end] == '\r' && start < t.size() && t[start] == '\n') ++start;
  }
}

// Whether CleanItem changes anything: a control character, DEL, or a lead
// byte 0xC2 (of a C1 control, or of an ordinary character).
bool MayNeedCleaning(std::string_view s) {
  unsigned bad = 0;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    bad |= static_cast<unsigned>(c < 0x20) | static_cast<unsigned>(c == 0x7F) | static_cast<unsigned>(c == 0xC2);
  }
  return bad != 0;
}

bool AllAscii(std::string_view s) {
  unsigned char any = 0;
  for (const char c : s) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// The run of characters from `i` that holds none of the three.
std::size_t RunEnd(std::string_view t, std::size_t i, char a, char b, char c) {
  while (i < t.size() && t[i] != a && t[i] != b && t[i] != c) ++i;
  return i;
}

// The cells of a CSV text as ReadCsv describes them: `cell(text, column)`
// for each, `endRecord()` after each record's last. False with the message
// for an unterminated quote or too many records.
template <typename Cell, typename End>
bool ParseCsv(std::string_view t, char delim, Cell&& cell, End&& endRecord, std::string& message) {
  std::string text;
  std::size_t line = 1, i = 0, column = 0, count = 0;
  bool any = false;  // the record has begun
  const auto endCell = [&] {
    cell(std::move(text), column++);
    text = std::string();
  };
  const auto lineBreak = [&](std::size_t& at) {
    if (t[at] == '\r' && at + 1 < t.size() && t[at + 1] == '\n') ++at;
    ++line;
  };
  const auto tooMany = [&] {
    message = "more than 1000000 records";
    return false;
  };
  while (i < t.size()) {
    const char c = t[i];
    if (c == '"' && text.empty()) {
      // A quoted cell; text after its closing quote is text.
      const std::size_t opened = line;
      ++i;
      bool closed = false;
      while (i < t.size()) {
        const std::size_t run = RunEnd(t, i, '"', '\n', '\r');
        text.append(t.substr(i, run - i));
        i = run;
        if (i >= t.size()) break;
        if (t[i] == '"') {
          if (i + 1 < t.size() && t[i + 1] == '"') {
            text += '"';
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        // A line break in the cell: one blank.
        lineBreak(i);
        text += ' ';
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
      endCell();
      any = true;
    } else if (c == '\n' || c == '\r') {
      lineBreak(i);
      if (any || !text.empty()) {
        endCell();
        endRecord();
        column = 0;
        any = false;
        if (++count > kMaxDataItems) return tooMany();
      }
    } else {
      // A quote after the cell's first character is text.
      const std::size_t run = RunEnd(t, i + 1, delim, '\n', '\r');
      text.append(t.substr(i, run - i));
      any = true;
      i = run - 1;
    }
    ++i;
  }
  if (any || !text.empty()) {
    endCell();
    endRecord();
    if (++count > kMaxDataItems) return tooMany();
  }
  return true;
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
  // ASCII is itself in every encoding read here.
  if (AllAscii(bytes)) {
    utf8.assign(bytes);
    return true;
  }
  std::string any = platform::AnyTextToUtf8(bytes);
  // Valid UTF-8 passes unchanged; else (auto) the whole file is Windows-1252.
  if (encoding == TDataEncoding::Utf8 || any == bytes) utf8 = std::move(any);
  else utf8 = platform::Cp1252ToUtf8(bytes);
  return true;
}

std::string CleanItem(std::string_view s) {
  if (!MayNeedCleaning(s)) return std::string(s);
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
    // No more characters than bytes.
    if (item.size() > kMaxItemChars) cuts += static_cast<std::int64_t>(CutToChars(item, kMaxItemChars));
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
  return ParseCsv(
      t, delim, [&](std::string&& cell, std::size_t) { record.push_back(std::move(cell)); },
      [&] {
        const std::size_t width = record.size();
        records.push_back(std::move(record));
        record.clear();
        record.reserve(width);  // the next record is likely as wide
      },
      message);
}

TDataForFields ReadDataForFields(std::string_view bytes, bool csv, const TDataOptions& o,
                                 const std::vector<std::string>& names, std::size_t plainField) {
  TDataForFields out;
  out.given.assign(names.size(), false);
  out.items.assign(names.size(), {});
  // ASCII without a byte-order mark is read where it lies.
  std::string decoded;
  std::string_view text = bytes;
  if (bytes.size() > kMaxDataBytes || o.encoding == TDataEncoding::Cp1252 || !AllAscii(bytes)) {
    if (!DecodeDataBytes(bytes, o.encoding, decoded, out.message)) return out;
    text = decoded;
  }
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
  // The first record decides which column feeds which field: by the
  // header's names, else by position (also when there is no record).
  std::vector<int> fieldOfColumn;
  std::vector<std::string> firstRecord;
  std::size_t records = 0, seen = 0;  // records read, cells of the current one
  const auto byPosition = [&] {
    for (std::size_t k = 0; k < names.size(); ++k) fieldOfColumn.push_back(static_cast<int>(k));
    std::fill(out.given.begin(), out.given.end(), true);
  };
  // A cell feeds at most one field: it moves there when clean.
  const auto feed = [&](std::string&& cell, std::size_t c) {
    if (c >= fieldOfColumn.size() || fieldOfColumn[c] < 0) return;
    std::vector<std::string>& items = out.items[static_cast<std::size_t>(fieldOfColumn[c])];
    if (MayNeedCleaning(cell)) items.push_back(CleanItem(cell));
    else items.push_back(std::move(cell));
  };
  // Empty and missing cells are empty items: a row stays one plate.
  const auto pad = [&](std::size_t from) {
    for (std::size_t c = from; c < fieldOfColumn.size(); ++c)
      if (fieldOfColumn[c] >= 0) out.items[static_cast<std::size_t>(fieldOfColumn[c])].emplace_back();
  };
  const auto decide = [&] {
    bool header = o.header == 1;
    if (o.header == -1)
      for (const std::string& cell : firstRecord)
        for (const std::string& n : names) header = header || CleanItem(cell) == n;
    if (!header) {
      byPosition();
      for (std::size_t c = 0; c < firstRecord.size(); ++c) feed(std::move(firstRecord[c]), c);
      pad(firstRecord.size());
      return;
    }
    for (const std::string& cell : firstRecord) {
      int f = -1;
      const std::string name = CleanItem(cell);
      for (std::size_t k = 0; k < names.size() && f < 0; ++k)
        if (names[k] == name && !out.given[k]) f = static_cast<int>(k);
      if (f < 0) out.skippedColumns.push_back(name);
      else out.given[static_cast<std::size_t>(f)] = true;
      fieldOfColumn.push_back(f);
    }
  };
  const bool read = ParseCsv(
      text, o.delimiter ? o.delimiter : GuessDelimiter(text),
      [&](std::string&& cell, std::size_t c) {
        if (records == 0) firstRecord.push_back(std::move(cell));
        else feed(std::move(cell), c);
        seen = c + 1;
      },
      [&] {
        if (records == 0) decide();
        else pad(seen);
        ++records;
        seen = 0;
      },
      out.message);
  if (!read) {
    out.given.assign(names.size(), false);
    out.items.assign(names.size(), {});
    out.skippedColumns.clear();
    return out;
  }
  if (records == 0) byPosition();
  out.ok = true;
  return out;
}

}  // namespace qm::text
