// The format table: every extension is routed as one kind by every path
// that takes a file by its name in the row's direction — the window's Open
// and Save As, the reader's routing, the converter's ordinals, the dialogs,
// `quillmar-cli convert` and `info`, and the scripts' `open` and `save`.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/cli/verbs.h"
#include "app/file_commands.h"
#include "app/script.h"
#include "exchange/formats/format_routes.h"
#include "persist/drawing_file.h"
#include "persist/file_formats.h"
#include "test_support.h"

namespace qm::test {
namespace {

namespace fmt = exchange::formats;
using app::TFileKind;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Every extension of every row, as written and in capitals.
struct TNamed {
  const TFileFormat* row;
  std::string ext;
};
std::vector<TNamed> AllExtensions() {
  std::vector<TNamed> all;
  for (const TFileFormat& f : FileFormats())
    for (std::string_view e : f.extensions) {
      all.push_back({&f, std::string(e)});
      all.push_back({&f, Upper(e)});
    }
  return all;
}

TEST(FormatTable, AnExtensionNamesOneRowAndItsKindEverywhere) {
  for (const auto& [row, ext] : AllExtensions()) {
    SCOPED_TRACE(ext);
    const std::string path = "/d/part" + ext;
    EXPECT_EQ(FileFormatOf(path), row);  // the first row claiming it is the only one
    int claims = 0;
    for (const TFileFormat& f : FileFormats())
      for (std::string_view e : f.extensions) claims += Upper(e) == Upper(ext);
    EXPECT_EQ(claims, 1);
    EXPECT_EQ(RouteByName(path, false), row->kind);
    EXPECT_EQ(FileFormatOfKind(row->kind), row);

    // Open: the window, scripts and the converter's input.
    ASSERT_TRUE(row->Reads());
    const TFileKind opened = row->family == TFormatFamily::Drawing   ? TFileKind::Native
                             : row->family == TFormatFamily::Foreign ? TFileKind::Converter
                                                                     : TFileKind::Picture;
    EXPECT_EQ(app::LoadKindOf(path), opened);
    const fmt::TConverterRoute in = fmt::ImportRouteOf(row->kind);
    EXPECT_EQ(in.ordinal != 0, row->family == TFormatFamily::Foreign);
    EXPECT_EQ(in.failure != 0, row->family == TFormatFamily::Foreign);

    // Save As: a foreign row that writes exports, everything else is saved
    // as a drawing.
    const bool exports = row->Writes() && row->family == TFormatFamily::Foreign;
    EXPECT_EQ(app::SaveKindOf(path), exports ? TFileKind::Export : TFileKind::Native);
    const fmt::TConverterRoute out = fmt::ExportRouteOf(row->kind);
    EXPECT_EQ(out.ordinal != 0, exports);
    EXPECT_EQ(out.failure != 0, exports);

    // The dialogs offer a row only in its directions.
    if (row->dialogs & kInSaveDialog) {
      EXPECT_TRUE(row->Writes());
    }
    if (row->dialogs) {
      EXPECT_TRUE(Has(Upper(DialogFilter(*row)), "*" + Upper(ext)));
    }
  }
  // Names without a row: opened by their header, saved as drawings.
  for (const char* path : {"/d/plan.v2", "/d/notes", "/d/sheet.pdf", "/d/cut.nc", "/d/font.vek"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FileFormatOf(path), nullptr);
    EXPECT_EQ(RouteByName(path, false), FileKind::Unknown);
    EXPECT_EQ(app::LoadKindOf(path), TFileKind::Unknown);
    EXPECT_EQ(app::SaveKindOf(path), TFileKind::Native);
  }
}

class FormatTableFrontEnds : public ::testing::Test {
 protected:
  int Convert(const std::string& in, const std::string& out, std::string& err) {
    cli::Options opts;
    opts.positional = {in, out};
    opts.values = {{"mail-dir", dir / "mail"}};
    std::ostringstream o, e;
    const int status = cli::RunConvert(opts, o, e);
    err = e.str();
    return status;
  }
  int Info(const std::string& path, std::string& err) {
    cli::Options opts;
    opts.positional = {path};
    std::ostringstream o, e;
    const int status = cli::RunInfo(opts, o, e);
    err = e.str();
    return status;
  }
  int Script(const std::string& line) { return runner.RunLine(line, 1); }

  TempDir dir;
  std::ostringstream out, err;
  app::TScriptRunner runner{out, err, dir.path()};
};

TEST_F(FormatTableFrontEnds, ConvertInfoAndScriptsRouteEachExtensionAsItsRow) {
  ASSERT_EQ(Script("save \"" + dir / "base.qmd" + "\""), 0) << err.str();
  const std::string drawing = ReadFile(dir / "base.qmd");
  ASSERT_FALSE(drawing.empty());
  for (const auto& [row, ext] : AllExtensions()) {
    SCOPED_TRACE(ext);
    const bool picture = row->family == TFormatFamily::Picture;
    const bool drawingRow = row->family == TFormatFamily::Drawing;
    std::string said;

    // convert: every row but pictures is read; its output only where it writes.
    EXPECT_EQ(Convert(dir / ("gone" + ext), dir / "out.qmd", said), picture ? cli::kExitUsage : cli::kExitFailure)
        << said;
    EXPECT_EQ(Convert(dir / "gone.qmd", dir / ("out" + ext), said),
              row->Writes() && !picture ? cli::kExitFailure : cli::kExitUsage)
        << said;

    // info: a drawing under the row's extension is read only by a drawing row.
    WriteFile(dir / ("plan" + ext), drawing);
    const int info = Info(dir / ("plan" + ext), said);
    if (drawingRow) {
      EXPECT_EQ(info, cli::kExitOk) << said;
    } else {
      EXPECT_EQ(info, cli::kExitFailure);
      EXPECT_TRUE(Has(said, "this kind of file cannot be read yet (result -4)")) << said;
    }

    // open: a missing file fails as the row's reader fails.
    err.str("");
    EXPECT_NE(Script("open \"" + dir / ("gone" + ext) + "\""), 0);
    if (picture) {
      EXPECT_TRUE(Has(err.str(), "a script opens no pictures")) << err.str();
    } else {
      const int code = drawingRow ? kLoadMissing : fmt::ImportRouteOf(row->kind).failure;
      EXPECT_TRUE(Has(err.str(), "(result " + std::to_string(code) + ")")) << err.str();
    }

    // save: nothing is marked, so an export is refused and a drawing written.
    err.str("");
    const std::string saved = dir / ("saved" + ext);
    const int status = Script("save \"" + saved + "\"");
    if (row->Writes() && row->family == TFormatFamily::Foreign) {
      EXPECT_NE(status, 0);
      EXPECT_TRUE(Has(err.str(), "nothing is marked")) << err.str();
      EXPECT_FALSE(std::filesystem::exists(saved));
    } else {
      EXPECT_EQ(status, 0) << err.str();
      EXPECT_EQ(RouteByHeader(ReadFile(saved)), FileKind::Native);
    }
  }
}

}  // namespace
}  // namespace qm::test
