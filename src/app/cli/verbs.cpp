#include "app/cli/verbs.h"

namespace qm::cli {

const std::vector<Verb>& Verbs() {
  // Verbs that work on drawings read the configuration as the program does.
  const OptionSpec kConfigDir{"config-dir", true, "read the configuration from DIR instead of the configuration directory"};
  const OptionSpec kFontsDir{"fonts-dir", true, "find vector fonts in DIR instead of the configured fonts directory"};
  static const std::vector<Verb> kVerbs = {
      {"config", "config [--config-dir DIR]",
       "Print the effective configuration (after every key was read and written back) as JSON.",
       {{"config-dir", true, "use DIR instead of the configuration directory"}},
       RunConfig},
      {"info", "info FILE [--json] [--config-dir DIR] [--fonts-dir DIR]",
       "Print a drawing's version, layers (name, colour, visibility, entity count), entities and open ends "
       "(end points that meet no other within the configured chain tolerance).",
       {{"json", false, "print JSON instead of text"}, kConfigDir, kFontsDir},
       RunInfo},
      {"mailbox", "mailbox FILE [--json] [--rewrite OUT]",
       "Print a common geometry file (a mail-box file such as mail.dat), entities kept: its dump text, or "
       "with --json every field; --rewrite writes it again in the current layout (version 6 when older).",
       {{"json", false, "print JSON instead of the dump text"}, {"rewrite", true, "write the file read to OUT"}},
       RunMailbox},
      {"render", "render FILE --png OUT [--size WxH] [--fill] [--config-dir DIR] [--fonts-dir DIR]",
       "Draw the whole drawing as the view does (Zoom All) into a WxH picture (default 800x600) saved as PNG.",
       {{"png", true, "the PNG file to write"}, {"size", true, "the picture size, e.g. 1920x1080"}, kConfigDir,
        kFontsDir, {"fill", false, "fill the closed outlines of characters (the filled view)"}},
       RunRender},
      {"script", "script FILE [--config-dir DIR] [--fonts-dir DIR]",
       "Run a drafting script (FILE, or - for standard input): tools, snaps, clicks at world points, typed "
       "values, undo, save. Refusals are reported and the script goes on; an unknown command or a bad "
       "argument stops it with exit status 2. See docs/script.md.",
       {kConfigDir, kFontsDir},
       RunScript},
      {"vek", "vek FILE [--json] [--save OUT]",
       "Print a vector font file's name, version, direction, letter count and code range, or with --json "
       "every letter (contours, elements, kerning outline) in file order; --save writes it as a version-5 "
       "file.",
       {{"json", false, "print JSON instead of text"}, {"save", true, "write the font read to OUT"}},
       RunVek},
  };
  return kVerbs;
}

}  // namespace qm::cli
