/*
 * Tests for TJsonWriter and the JsonString and JsonNumber helpers, comparing the exact text
 * produced. BeginObject and BeginArray open a container, Key comes before each object value, and
 * End closes the innermost container. The writer itself inserts commas and colons, with or without
 * spaces according to TJsonSpacing. The cases cover string escaping, conversion of bytes that are
 * not valid UTF-8, number formatting with non-finite values written as null, separators and line
 * breaks, and deep nesting. The same calls are also written to a std::ostringstream, which must
 * end up with the same text as a string.
 */
#include "text/tools/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

using namespace qm::text;

TEST(JsonWriter, StringsAreEscapedAndAlwaysUtf8) {
  struct Case {
    const char* what;
    std::string in;
    const char* json;
  } cases[] = {
      {"plain", "Layer 1", "\"Layer 1\""},
      {"empty", "", "\"\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"short escapes", "\n\r\t", "\"\\n\\r\\t\""},
      {"other control characters", std::string("\x01\x1f\x08", 3) + std::string(1, '\0'),
       "\"\\u0001\\u001f\\u0008\\u0000\""},
      {"delete and slash pass", "\x7f/", "\"\x7f/\""},
      {"UTF-8 passes", "Stra\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", "\"Stra\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      // Not UTF-8: the bytes are Windows-1252 text.
      {"Windows-1252", "Caf\xE9 \x80 \x93q\x94", "\"Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D\""},
      {"a lone continuation byte", "a\xA9", "\"a\xC2\xA9\""},
  };
  // Each input goes three ways, through JsonString, through String, and as an object key, and all
  // three must escape it identically.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JsonString(c.in), c.json);
    std::string s;
    TJsonWriter(s).String(c.in);
    EXPECT_EQ(s, c.json);
    std::string k;
    TJsonWriter(k).BeginObject().Key(c.in).Null().End();
    // The default spacing writes a key as the escaped string followed by ": ".
    EXPECT_EQ(k, std::string("{") + c.json + ": null}");
  }
}

TEST(JsonWriter, NumbersKeepTheirFormats) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Case {
    const char* what;
    std::function<void(TJsonWriter&)> write;
    const char* json;
  } cases[] = {
      {"a whole number has no fraction", [](TJsonWriter& j) { j.Number(1409); }, "1409"},
      {"shortest round trip", [](TJsonWriter& j) { j.Number(0.1); }, "0.1"},
      {"a float widened keeps its digits", [](TJsonWriter& j) { j.Number(0.1f); }, "0.10000000149011612"},
      {"negative and tiny", [](TJsonWriter& j) { j.Number(-2.5e-300); }, "-2.5e-300"},
      {"not finite", [&](TJsonWriter& j) { j.Number(inf).Number(-inf).Number(nan); }, "nullnullnull"},
      {"nine digits", [](TJsonWriter& j) { j.Number(0.1f, 9); }, "0.100000001"},
      {"nine digits, whole", [](TJsonWriter& j) { j.Number(5, 9); }, "5"},
      {"ten digits", [](TJsonWriter& j) { j.Number(1.0 / 3, 10); }, "0.3333333333"},
      {"digits, not finite", [&](TJsonWriter& j) { j.Number(nan, 9); }, "null"},
      {"single", [](TJsonWriter& j) { j.Single(0.1f); }, "0.1"},
      {"single, not finite", [](TJsonWriter& j) { j.Single(std::numeric_limits<float>::infinity()); }, "null"},
      {"integers", [](TJsonWriter& j) { j.Integer(-42); }, "-42"},
      {"largest integer", [](TJsonWriter& j) { j.Integer(std::numeric_limits<std::int64_t>::max()); },
       "9223372036854775807"},
      {"raw", [](TJsonWriter& j) { j.Raw("5.09"); }, "5.09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string s;
    TJsonWriter j(s);
    c.write(j);
    EXPECT_EQ(s, c.json);
  }
  // The free JsonNumber helper follows the same rules as Number, including the digit-count
  // overload.
  EXPECT_EQ(JsonNumber(1409), "1409");
  EXPECT_EQ(JsonNumber(inf), "null");
  EXPECT_EQ(JsonNumber(1.5f, 9), "1.5");
}

// The sample is written in both spacings: Spaced puts a space after each colon and comma, Compact
// puts none.
TEST(JsonWriter, SeparatorsNestingAndLineBreaks) {
  auto sample = [](TJsonWriter& j) {
    j.BeginObject().Key("a").Integer(1).Key("b").BeginArray().Integer(2).BeginArray().End().BeginObject().End();
    j.BeginArray().BeginArray().Bool(true).End().End().End().Key("c").String("x").End();
  };
  struct Case {
    const char* what;
    std::function<void(TJsonWriter&)> write;
    TJsonSpacing spacing;
    const char* json;
  } cases[] = {
      {"spaced", sample, TJsonSpacing::Spaced, "{\"a\": 1, \"b\": [2, [], {}, [[true]]], \"c\": \"x\"}"},
      {"compact", sample, TJsonSpacing::Compact, "{\"a\":1,\"b\":[2,[],{},[[true]]],\"c\":\"x\"}"},
      {"item breaks",
       [](TJsonWriter& j) { j.BeginArray("\n  ").Integer(1).Integer(2).End("\n"); },
       TJsonSpacing::Spaced, "[\n  1,\n  2\n]"},
      {"item breaks, empty",
       [](TJsonWriter& j) { j.BeginObject("\n  ").Key("e").BeginArray("\n    ").End("\n  ").End("\n"); },
       TJsonSpacing::Spaced, "{\n  \"e\": []\n}"},
      {"one break",
       [](TJsonWriter& j) { j.BeginObject().Key("a").Null().Break("\n ").Key("b").Null().Key("c").Null().End(); },
       TJsonSpacing::Spaced, "{\"a\": null,\n \"b\": null, \"c\": null}"},
      {"one break, compact",
       [](TJsonWriter& j) { j.BeginArray().Null().Break("\n").Null().Null().End(); },
       TJsonSpacing::Compact, "[null,\nnull,null]"},
      {"a break replaces the item break once",
       [](TJsonWriter& j) { j.BeginArray("\n ").Integer(1).Break("\n   ").Integer(2).Integer(3).End("\n"); },
       TJsonSpacing::Spaced, "[\n 1,\n   2,\n 3\n]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string s;
    TJsonWriter j(s, c.spacing);
    c.write(j);
    EXPECT_EQ(s, c.json);
    // A stream gets the same text.
    std::ostringstream o;
    TJsonWriter js(o, c.spacing);
    c.write(js);
    EXPECT_EQ(o.str(), c.json);
  }
}

// Ten thousand levels must nest and close with nothing between the brackets.
TEST(JsonWriter, NestsDeeply) {
  std::string s;
  TJsonWriter j(s);
  for (int i = 0; i < 10000; ++i) j.BeginArray();
  for (int i = 0; i < 10000; ++i) j.End();
  EXPECT_EQ(s, std::string(10000, '[') + std::string(10000, ']'));
}

// A stream gets the text in large pieces: a long array reaches it before it
// is closed, a complete value at once, and an unfinished one when the
// writer goes; what arrives is what a string gets.
TEST(JsonWriter, AStreamGetsTheTextInPieces) {
  std::string s;
  std::ostringstream o;
  {
    TJsonWriter js(o);
    TJsonWriter j(s);
    js.BeginArray();
    j.BeginArray();
    for (int i = 0; i < 20000; ++i) {
      js.String("item");
      j.String("item");
    }
    // With 20000 items written, the stream already holds more than 64 KiB yet less than the
    // string, so text is passed on in chunks while some stays buffered.
    EXPECT_GT(o.str().size(), 64u * 1024);
    EXPECT_LT(o.str().size(), s.size());
    js.End();
    j.End();
    // Closing the array passes the rest of the complete value to the stream.
    EXPECT_EQ(o.str(), s);
    // A second top-level value follows with no separator.
    js.Integer(7);
    EXPECT_EQ(o.str(), s + "7");
    js.BeginObject().Key("open");
    // The open object and its key stay buffered; they reach the stream only when the writer is
    // destroyed at the end of the block.
    EXPECT_EQ(o.str(), s + "7");
  }
  EXPECT_EQ(o.str(), s + "7{\"open\": ");
}
