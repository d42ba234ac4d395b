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
      {"convert",
       "convert IN OUT [--layer NAME]... [--tolerance T] [--curve-tolerance MM] [--units mm|in] "
       "[--dxf-units UNIT] [--svg-dpi N] [--timeout S] [--config-dir DIR] [--mail-dir DIR] [--json] [--no-text] "
       "[--font NAME]",
       "Convert between drawings (.qmd) and foreign files (.dxf .plt .hpgl .eps .svg; .rlf and .cnc are refused) "
       "as Open and Save As do. Foreign to .qmd imports; .qmd to foreign exports the entities of the visible "
       "layers (or of --layer). DXF is written as R12, whose coordinates are in drawing units. Exit status 0 "
       "done, 1 failed (the reason on standard error), 2 usage.",
       {{"layer", true, "a layer to take (may repeat): on import a source layer, on export a drawing layer"},
        {"tolerance", true, "the chain tolerance in drawing units (default: the configuration's Chain_Tol)"},
        {"curve-tolerance", true, "how far curves may be from their arcs and lines, in mm (default 0.01)"},
        {"units", true, "the drawing unit: mm or in (default: the configuration's unit factor)"},
        {"dxf-units", true, "the units of a DXF file, overriding its own (mm, cm, m, in, ft, unitless, ...)"},
        {"svg-dpi", true, "pixels per inch of SVG files (default 96)"},
        {"timeout", true, "seconds an outside program (pstoedit) may run (default 60)"},
        kConfigDir,
        {"mail-dir", true, "the mail box to use (default: a private temporary one)"},
        {"json", false, "print what was read, skipped and written as JSON"},
        {"no-text", false, "leave the texts of a DXF file out"},
        {"font", true, "the font DXF texts are typed in (default the configured font)"}},
       RunConvert},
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
      {"fonts", "fonts [--json] [--config-dir DIR] [--fonts-dir DIR]",
       "Print the font catalogue: the installed TrueType and OpenType families (and the Windows names they "
       "stand in for), then the vector fonts of the fonts directory and the shipped ones; files left out are "
       "reported.",
       {{"json", false, "print JSON instead of text"}, kConfigDir,
        {"fonts-dir", true, "read vector fonts from DIR instead of the configured fonts directory"}},
       RunFonts},
      {"glyph", "glyph FONT CODE [--json] [--vector] [--weight W] [--italic] [--charset N] [--height H] "
                "[--config-dir DIR] [--fonts-dir DIR]",
       "Print one letter of a font as the program makes it: FONT a catalogue name or a .vek file, CODE a "
       "decimal code or one character; text is the elements' dump lines.",
       {{"json", false, "print JSON instead of text"}, {"vector", false, "take the vector font of that name"},
        {"weight", true, "the weight asked for (400 normal, 700 bold)"}, {"italic", false, "ask for italic"},
        {"charset", true, "the character set (1 default, 177 Hebrew, 204 Cyrillic…)"},
        {"height", true, "the TrueType height (default: the em size)"}, kConfigDir,
        {"fonts-dir", true, "read vector fonts from DIR instead of the configured fonts directory"}},
       RunGlyph},
      {"fontedit",
       "fontedit [FONT] [--weight N] [--italic] [--charset N] [--new NAME] [--letters FILE] [--delete CODE]... "
       "[--direction ltr|rtl] [--name NAME] --save OUT [--json] [--config-dir DIR] [--fonts-dir DIR]",
       "Build or edit a vector font: FONT a .vek file or a catalogue name (a TrueType face is stored as the "
       "font editor stores it), or --new NAME an empty font; the letters file's letters (drawn at the design "
       "height, baseline 0, cap 100) are inserted as the font editor inserts marked geometry. Exit status 0 "
       "done, 1 a refused letter (FILE:LINE: message) or an unwritable file, nothing written, 2 bad arguments "
       "or a malformed line.",
       {{"weight", true, "the face's weight, 1..9"}, {"italic", false, "the italic face"},
        {"charset", true, "the face's character set (1 default, 177 Hebrew, 204 Cyrillic…)"},
        {"new", true, "start an empty font of this name"}, {"letters", true, "the letters file"},
        {"delete", true, "a code to delete (may repeat)"}, {"direction", true, "ltr or rtl"},
        {"name", true, "the stored font's name"}, {"save", true, "the .vek file to write"},
        {"json", false, "print what was stored as JSON"}, kConfigDir, kFontsDir},
       RunFontEdit},
  };
  return kVerbs;
}

}  // namespace qm::cli
