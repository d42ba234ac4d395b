// The G-code reader on arbitrary bytes: it ends cleanly, and what it
// accepts, written again by the program's writer, reads back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cam/estimate.h"
#include "cam/gcode_reader.h"
#include "cam/gcode_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qm::cam;
  TGcodeProgram program;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!ReadGcode(text, program).ok()) return 0;
  (void)MeasureProgram(program, 2500);
  // Arcs whose radii disagree are written as lines: keep their count small.
  TPoint3 pos;
  for (const TMove& m : program.moves) {
    if ((m.kind == TMoveKind::ArcCw || m.kind == TMoveKind::ArcCcw) &&
        std::hypot(pos.x - m.centre.x, pos.y - m.centre.y) > 1000)
      return 0;
    pos = m.end;
  }
  TToolpath path;
  path.moves = program.moves;
  TGcodeOptions options;
  options.inches = program.inches;
  options.tolerance = 0.1;
  std::string again;
  if (!WriteGcode(path, options, again).ok()) return 0;
  TGcodeProgram back;
  const TCamResult r = ReadGcode(again, back);
  if (!r.ok()) {
    std::fprintf(stderr, "written program does not read back: %s\n%s", r.message.c_str(), again.c_str());
    std::abort();
  }
  return 0;
}
