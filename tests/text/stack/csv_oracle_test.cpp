// The CSV reader against libcsv on well-formed input: the same records and
// cells, once libcsv's line breaks inside quoted cells are made the one
// blank the reader puts there. libcsv keeps blanks (no space function).
#include <csv.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/stack/stack_data.h"

namespace qm::text {
namespace {

using Records = std::vector<std::vector<std::string>>;

struct Collect {
  Records records;
  std::vector<std::string> record;
};

// A line break in a quoted cell (CRLF, CR or LF) as one blank.
std::string OneBlankPerBreak(const char* s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n') ++i;
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

Records Libcsv(const std::string& text, char delimiter) {
  Collect c;
  csv_parser p;
  csv_init(&p, 0);
  csv_set_delim(&p, static_cast<unsigned char>(delimiter));
  csv_set_space_func(&p, [](unsigned char) { return 0; });
  const auto cell = [](void* s, std::size_t n, void* data) {
    static_cast<Collect*>(data)->record.push_back(OneBlankPerBreak(static_cast<const char*>(s), n));
  };
  const auto end = [](int, void* data) {
    auto* c = static_cast<Collect*>(data);
    c->records.push_back(std::move(c->record));
    c->record.clear();
  };
  EXPECT_EQ(csv_parse(&p, text.data(), text.size(), cell, end, &c), text.size()) << csv_strerror(csv_error(&p));
  csv_fini(&p, cell, end, &c);
  csv_free(&p);
  return c.records;
}

Records Ours(const std::string& text, char delimiter) {
  Records r;
  std::string message;
  EXPECT_TRUE(ReadCsv(text, delimiter, r, message)) << message;
  return r;
}

TEST(CsvOracle, HandWrittenFilesReadAsLibcsvReadsThem) {
  const struct {
    const char* text;
    char delimiter;
  } cases[] = {
      {"a,b,c\n1,2,3\n", ','},
      {"a,b,c\r\n1,2,3\r\n", ','},
      {"a;b\r1;2\r", ';'},
      {"\"quoted, with comma\",plain\n", ','},
      {"\"doubled \"\"quotes\"\" inside\",x\n", ','},
      {"\"line\nbreak\",\"crlf\r\nbreak\",\"cr\rbreak\"\n", ','},
      {"  blanks kept  , around \n", ','},
      {"empty,,cells,\n,\n", ','},
      {"no final break,x", ','},
      {"\"\",\"\"\n", ','},
      {"first\n\n\nafter empty lines\n", ','},
      {"tab\tseparated\t\"q\tc\"\n", '\t'},
      {"\xC3\xA9t\xC3\xA9,\"\xE2\x82\xAC 5\"\n", ','},
  };
  for (const auto& c : cases) EXPECT_EQ(Ours(c.text, c.delimiter), Libcsv(c.text, c.delimiter)) << c.text;
}

// Random well-formed files: cells of letters, blanks, delimiters, quotes and
// line breaks, quoted when they hold any of the last three (or at random).
TEST(CsvOracle, RandomWellFormedFilesReadAsLibcsvReadsThem) {
  std::mt19937 rng(2718);
  const char* const pieces[] = {"a", "Zz", " ", "7", ",", ";", "\t", "\"", "\n", "\r\n", "\r", "\xC3\xA4", "-"};
  const char delimiters[] = {',', ';', '\t'};
  for (int file = 0; file < 300; ++file) {
    const char delim = delimiters[file % 3];
    std::string text;
    const int rows = 1 + static_cast<int>(rng() % 6), columns = 1 + static_cast<int>(rng() % 4);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        std::string cell;
        for (int n = static_cast<int>(rng() % 5); n > 0; --n) cell += pieces[rng() % std::size(pieces)];
        const bool special = cell.find_first_of(std::string("\"\r\n") + delim) != std::string::npos;
        // A lone empty cell makes an empty line, which neither reads as a record.
        const bool quote = special || rng() % 4 == 0 || (columns == 1 && cell.empty());
        if (quote) {
          std::string q = "\"";
          for (char ch : cell) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
          cell = q + "\"";
        }
        text += cell;
        if (c + 1 < columns) text += delim;
      }
      if (r + 1 < rows || rng() % 2) text += rng() % 2 ? "\n" : "\r\n";
    }
    ASSERT_EQ(Ours(text, delim), Libcsv(text, delim)) << "file " << file << ": " << text;
  }
}

}  // namespace
}  // namespace qm::text
