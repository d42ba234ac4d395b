/*
 * Turns values into JSON text: strings are quoted and escaped, numbers are written either in
 * shortest form or with fixed digits, and TJsonWriter picks each value's separator from a stack of
 * open containers. Every writing method calls Item first, appends to out_, then calls Pass, which
 * for a stream writer moves buffer_ to the stream once the outermost value closes or 64 KiB wait.
 * A string writer has no stream_, so Pass and Flush do nothing and the text lands straight in the
 * caller's string.
 */
#include "text/tools/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/codepage.h"

namespace qm::text {

namespace {

// Printable ASCII without a quote or backslash: the same text in every
// code page, with nothing to escape. Most keys and names are.
bool PlainAscii(std::string_view text) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
  }
  return true;
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Plain text is copied as is, skipping the code-page conversion and the per-byte escaping below.
  if (PlainAscii(text)) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  out += '"';
  for (char ch : platform::AnyTextToUtf8(text)) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          out += "\\u00";
          out += kHex[(ch >> 4) & 0xF];
          out += kHex[ch & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// The shortest text of `v` into `buf`, or null; answers its length.
template <class T>
std::size_t Shortest(char (&buf)[40], T v) {
  if (!std::isfinite(v)) {
    std::copy_n("null", 4, buf);
    return 4;
  }
  // With no format argument, to_chars writes the shortest text that reads back to the same value,
  // and 40 bytes leave room for any double.
  return static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
}

std::size_t WithDigits(char (&buf)[40], double v, int digits) {
  if (!std::isfinite(v)) {
    std::copy_n("null", 4, buf);
    return 4;
  }
  return static_cast<std::size_t>(std::snprintf(buf, sizeof buf, "%.*g", digits, v));
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

std::string JsonNumber(double v) {
  char buf[40];
  return std::string(buf, Shortest(buf, v));
}

std::string JsonNumber(double v, int digits) {
  char buf[40];
  return std::string(buf, WithDigits(buf, v, digits));
}

TJsonWriter::TJsonWriter(std::ostream& out, TJsonSpacing spacing)
    : stream_(&out), out_(&buffer_), compact_(spacing == TJsonSpacing::Compact) {}

TJsonWriter::TJsonWriter(std::string& out, TJsonSpacing spacing)
    : out_(&out), compact_(spacing == TJsonSpacing::Compact) {}

TJsonWriter::~TJsonWriter() { Flush(); }

void TJsonWriter::Flush() {
  if (!stream_ || buffer_.empty()) return;
  stream_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

void TJsonWriter::Pass() {
  constexpr std::size_t kPiece = 64 * 1024;
  // Flushes only when a top-level value has just been completed (no open container and no key
  // waiting for its value) or the buffer has reached 64 KiB, so the stream gets few, large writes.
  if (stream_ && ((levels_.empty() && !afterKey_) || buffer_.size() >= kPiece)) Flush();
}

void TJsonWriter::Item() {
  // A value right after a key follows its colon directly, with no comma or break.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (level.any) Put(',');
  // A one-shot Break wins over the container's item break. In a spaced array [2, 3], item 2 adds
  // nothing and item 3 adds ',' then ' '; with item break "\n  " the text becomes "[\n  2,\n  3".
  const std::string& lineBreak = nextBreak_.empty() ? level.itemBreak : nextBreak_;
  if (!lineBreak.empty()) Put(lineBreak);
  else if (level.any && !compact_) Put(' ');
  level.any = true;
  nextBreak_.clear();
}

TJsonWriter& TJsonWriter::Begin(char open, std::string_view itemBreak) {
  // The container is itself an item of its parent, so it gets the parent's separator before its
  // bracket.
  Item();
  Put(open);
  levels_.push_back({std::string(itemBreak), open == '{' ? '}' : ']', false});
  return *this;
}

TJsonWriter& TJsonWriter::BeginObject(std::string_view itemBreak) { return Begin('{', itemBreak); }

TJsonWriter& TJsonWriter::BeginArray(std::string_view itemBreak) { return Begin('[', itemBreak); }

TJsonWriter& TJsonWriter::End(std::string_view closeBreak) {
  if (levels_.empty()) return *this;
  const Level& level = levels_.back();
  // An empty container closes as {} or [] with no break inside.
  if (level.any) Put(closeBreak);
  Put(level.close);
  levels_.pop_back();
  // A Break left pending for an item that never came must not spill onto the outer container's
  // next item.
  nextBreak_.clear();
  Pass();
  return *this;
}

TJsonWriter& TJsonWriter::Break(std::string_view lineBreak) {
  nextBreak_ = lineBreak;
  return *this;
}

TJsonWriter& TJsonWriter::Key(std::string_view key) {
  Item();
  AppendJsonString(*out_, key);
  Put(compact_ ? ":" : ": ");
  afterKey_ = true;
  return *this;
}

TJsonWriter& TJsonWriter::String(std::string_view text) {
  Item();
  AppendJsonString(*out_, text);
  Pass();
  return *this;
}

TJsonWriter& TJsonWriter::Number(double v) {
  char buf[40];
  return Raw({buf, Shortest(buf, v)});
}

TJsonWriter& TJsonWriter::Number(double v, int digits) {
  char buf[40];
  return Raw({buf, WithDigits(buf, v, digits)});
}

TJsonWriter& TJsonWriter::Single(float v) {
  char buf[40];
  return Raw({buf, Shortest(buf, v)});
}

TJsonWriter& TJsonWriter::Integer(std::int64_t v) {
  char buf[24];
  // 24 bytes hold any int64 in decimal, sign included.
  return Raw({buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf)});
}

TJsonWriter& TJsonWriter::Bool(bool v) { return Raw(v ? "true" : "false"); }

TJsonWriter& TJsonWriter::Null() { return Raw("null"); }

TJsonWriter& TJsonWriter::Raw(std::string_view json) {
  Item();
  Put(json);
  Pass();
  return *this;
}

}  // namespace qm::text
