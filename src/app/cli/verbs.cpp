/*
 * Builds the single table of quillmar-cli verbs that the rest of the tool shares. Each entry gives
 * a verb's name, its usage line, its help paragraph, its option specs, the handler that runs it
 * and the kind of file it takes. Two private builders return the drawing and picture verbs and the
 * script, stack and font verbs, and Verbs joins them once, in that order, into a static list. The
 * option specs are data only; handlers such as RunStack read options by those same names, so
 * renaming one means changing both places.
 */
#include "app/cli/verbs.h"

namespace qm::cli {

namespace {

// Verbs that work on drawings read the configuration as the program does.
const OptionSpec kConfigDir{"config-dir", true, "read the configuration from DIR instead of the configuration directory"};
// kConfigDir and kFontsDir are shared specs, so every verb listing them shows the same help line.
// info, find, render, print, gcode, script, stack and fontedit take both, while convert takes only
// kConfigDir. glyph and fonts take kConfigDir plus a fonts-dir spec of their own with different
// help, and config declares its own config-dir. mailbox and vek take neither.
const OptionSpec kFontsDir{"fonts-dir", true, "find vector fonts in DIR instead of the configured fonts directory"};

// The verbs of drawings and pictures.
std::vector<Verb> DrawingVerbs() {
  // Eight verbs, in this order: config, convert, info, find, mailbox, render, print and gcode. The
  // last field names the files a verb works on: None for config, which takes no file, Convertible
  // for convert, Mailbox for mailbox and Drawings for the other five. An option spec's second
  // field is true when a value follows, as for --png or --layer, and false for a flag, as for
  // --json or --fill. A repeatable option such as --layer is marked only by "..." in the usage and
  // by its help text. Help texts that state exit statuses use 0 for done, 1 for failure and 2 for
  // usage.
  return {
      {"config", "config [--config-dir DIR]",
       "Print the effective configuration (after every key was read and written back) as JSON.",
       {{"config-dir", true, "use DIR instead of the configuration directory"}},
       RunConfig, TVerbFiles::None},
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
       RunConvert, TVerbFiles::Convertible},
      {"info", "info FILE [--json] [--config-dir DIR] [--fonts-dir DIR]",
       "Print a drawing's version, layers (name, colour, visibility, entity count), entities and open ends "
       "(end points that meet no other within the configured chain tolerance).",
       {{"json", false, "print JSON instead of text"}, kConfigDir, kFontsDir},
       RunInfo, TVerbFiles::Drawings},
      {"find", "find FILE [--json] [--overlaps] [--open-ends] [--config-dir DIR] [--fonts-dir DIR]",
       "Print the Find window's statistics of a drawing (per layer the arcs, lines, circles, paragraphs, "
       "baselines and characters) as its tree, then the checks asked for: the parts where entities of the "
       "visible layers overlap, and the open ends. Exit status 0 done, 1 unreadable file, 2 usage.",
       {{"json", false, "print JSON instead of text"}, {"overlaps", false, "find overlapping entities"},
        {"open-ends", false, "find the open ends"}, kConfigDir, kFontsDir},
       RunFind, TVerbFiles::Drawings},
      {"mailbox", "mailbox FILE [--json] [--rewrite OUT]",
       "Print a common geometry file (a mail-box file such as mail.dat), entities kept: its dump text, or "
       "with --json every field; --rewrite writes it again in the current layout (version 6 when older).",
       {{"json", false, "print JSON instead of the dump text"}, {"rewrite", true, "write the file read to OUT"}},
       RunMailbox, TVerbFiles::Mailbox},
      {"render",
       "render FILE --png OUT [--size WxH] [--fill] [--view X1,Y1,X2,Y2] [--scales SIDES] [--grid SX[,SY]] "
       "[--grid-origin X,Y] [--grid-iso] [--grid-crosses] [--grid-color N] [--json] "
       "[--background white|black|INDEX] [--timeout S] [--max-memory MIB] [--toolpath FILE.nc [--toolpath-origin drawing|lower-left] [--toolpath-layer NAME]...] "
       "[--config-dir DIR] "
       "[--fonts-dir DIR]",
       "Draw the whole drawing as the view does (Zoom All, or the --view window) into a WxH picture (default "
       "800x600) saved as PNG, with the grid and the scales as the window shows them. The drawing keeps its "
       "proportions; the rest of the picture is background. Exit status 0 done, 1 failed or timed out (no "
       "picture written), 2 usage.",
       {{"png", true, "the PNG file to write"}, {"size", true, "the picture size, e.g. 1920x1080"}, kConfigDir,
        kFontsDir, {"fill", false, "fill the closed outlines of layers and characters (the filled view)"},
        {"view", true, "the window X1,Y1,X2,Y2, widened about its centre to the view's shape"},
        {"scales", true, "config (the configuration's), all, or a comma list of left, top, right, bottom; each "
                         "takes a 24-pixel strip of the picture"},
        {"grid", true, "show the grid with spacing SX (and SY)"},
        {"grid-origin", true, "the grid's origin X,Y (default 0,0)"},
        {"grid-iso", false, "the isometric grid (rows sqrt(3)*SX apart)"},
        {"grid-crosses", false, "crosses instead of the net"},
        {"grid-color", true, "the grid's entry of the colour table (default as the grid dialog's)"},
        {"json", false, "print the picture, view, window, grid and scales (ticks in picture pixels) as JSON"},
        {"background", true,
         "the background: white, black or a colour index of 0 to 19 (default: the configuration's "
         "ScreenColorIndex); layers of its colour draw in the next one"},
        {"timeout", true, "give up after S seconds of reading and drawing, with exit status 1 (default: none)"},
        {"max-memory", true, "give up, with exit status 1, when the run would need more than MIB mebibytes of "
                         "address space (default: no limit)"},
        {"toolpath", true, "draw a G-code program of quillmar-cli gcode over the drawing (rapids dotted, cuts "
                           "shaded by depth); the window includes its extents"},
        {"toolpath-origin", true, "lower-left for a program made with --origin lower-left: it is moved back onto "
                                  "the geometry it was made from (default drawing)"},
        {"toolpath-layer", true, "with --toolpath-origin lower-left: a layer the program was made from (may "
                                 "repeat; default the visible layers)"}},
       RunRender, TVerbFiles::Drawings},
      {"print",
       "print FILE --pdf OUT [--page A4|A3|A5|Letter|Legal|WxH] [--orientation portrait|landscape] [--margins M|L,B,R,T] "
       "[--resolution DPI] [--units mm|in] [--fill] [--printer NAME] [--json] [--config-dir DIR] [--fonts-dir DIR]",
       "Print the drawing as \"&Print ...\" does, at true size on one page, into a PDF file (or onto a CUPS "
       "printer): its lower-left corner 0.1 mm inside the printable area, what lies beyond the page cut off. "
       "Exit status 0 printed, 1 failed (an empty drawing prints nothing), 2 usage.",
       {{"pdf", true, "the PDF file to write"},
        {"page", true, "the paper: A4 (default), A3, A5, Letter, Legal or WxH in millimetres (1 to 5000)"},
        {"orientation", true, "portrait (default) or landscape"},
        {"margins", true, "the margins in millimetres: M, or L,B,R,T (default 0)"},
        {"resolution", true, "device pixels per inch, 72 to 9600 (default 1200)"},
        {"units", true, "the drawing unit: mm or in (default: the configuration's unit factor)"},
        {"fill", false, "fill closed outlines of layers and characters (the filled view)"},
        {"printer", true, "print on the CUPS printer NAME instead of writing a PDF"},
        {"json", false, "print the page, the printable area, the window and the counts as JSON"}, kConfigDir,
        kFontsDir},
       RunPrint, TVerbFiles::Drawings},
      {"gcode",
       "gcode FILE --op engrave|profile|pocket|vcarve --out FILE.nc --feed F --plunge F --spindle RPM --safe-z Z "
       "[--tool flat|ball|vbit] [--diameter D] [--angle DEG] [--tip W] [--depth D] [--max-depth D] [--stepdown D] "
       "[--stepover F] [--side inside|outside|on] [--direction climb|conventional|keep|reverse|any] [--tabs N] "
       "[--tab-width W] [--tab-height H] [--dwell S] [--rapid F] [--units mm|in] [--dialect grbl|linuxcnc] "
       "[--arcs on|off] [--order optimize|drawing] [--origin drawing|lower-left] [--tolerance T] [--layer NAME]... "
       "[--json] [--config-dir DIR] [--fonts-dir DIR]",
       "Write a toolpath of the visible layers' geometry (or of --layer) as a G-code program: engraving on the "
       "lines, profiles on, inside or outside the closed contours, pockets and V-carving. Lengths are in the "
       "output units (default the drawing's), Z = 0 is the material's top. Exit status 0 written, 1 refused "
       "from the geometry (a tool that does not fit, nothing to cut, too much work) or an unwritable file, "
       "2 bad arguments; either way no file is written.",
       {{"op", true, "the operation: engrave (default), profile, pocket or vcarve"},
        {"out", true, "the program to write"},
        {"tool", true, "flat (default), ball or vbit"},
        {"diameter", true, "the tool's diameter (a V-bit's: where its shank begins; none: no limit)"},
        {"angle", true, "the V-bit's included angle in degrees (default 90)"},
        {"tip", true, "the V-bit's flat tip width (default 0)"},
        {"depth", true, "the cut's depth (default 0.5)"},
        {"max-depth", true, "no move goes deeper; V-carving clamps to it"},
        {"stepdown", true, "the depth of each pass (default: the whole depth at once)"},
        {"stepover", true, "the step between rings as a fraction of the diameter, in (0, 1]"},
        {"side", true, "profile: on (default), inside or outside"},
        {"direction", true, "climb (default), conventional, keep, reverse or any"},
        {"tabs", true, "profile: tabs on each outer contour"},
        {"tab-width", true, "the material each tab leaves (default 5)"},
        {"tab-height", true, "the tabs' height above the bottom (default 1)"},
        {"feed", true, "the cutting feed (units per minute; required)"},
        {"plunge", true, "the plunge feed (required)"},
        {"spindle", true, "the spindle speed in rpm (required)"},
        {"dwell", true, "seconds to wait after starting the spindle"},
        {"safe-z", true, "the height of rapid moves above the material (required)"},
        {"rapid", true, "the rapid rate the time estimate assumes (default 2500 mm/min)"},
        {"units", true, "mm or in (default: the drawing's)"},
        {"dialect", true, "grbl (default) or linuxcnc"},
        {"arcs", true, "on (default): arcs as G2/G3; off: as lines"},
        {"order", true, "optimize (default) or drawing"},
        {"origin", true, "drawing (default) or lower-left: the geometry's lower-left corner at X0 Y0"},
        {"tolerance", true, "how far lines may be from curves (default 0.01)"},
        {"layer", true, "a layer to take (may repeat; default the visible layers)"},
        {"json", false, "print the summary as JSON"}, kConfigDir, kFontsDir},
       RunGcode, TVerbFiles::Drawings},
  };
}

// Scripts, stacks and fonts.
std::vector<Verb> ScriptAndFontVerbs() {
  // Six verbs: script, stack, vek, fonts, glyph and fontedit. script is marked Any; stack is
  // Drawings; vek, glyph and fontedit are Fonts; fonts is None. The stack entry restates what
  // ReadBatchOptions enforces: columns and rows from 1 to 9999, a delimiter of one character or
  // tab, encodings auto, utf-8 or cp1252, a target of new or current, and --csv excluding --text.
  // Its promise that OUT is written only when all worked holds because RunStack returns on each
  // failure before writing. RunScript returns the runner's result unchanged, and kExitUsage itself
  // unless exactly one file is named.
  return {
      {"script", "script FILE [--config-dir DIR] [--fonts-dir DIR]",
       "Run a drafting script (FILE, or - for standard input): tools, snaps, clicks at world points, typed "
       "values, undo, save. Refusals are reported and the script goes on; an unknown command or a bad "
       "argument stops it with exit status 2. See docs/script.md.",
       {kConfigDir, kFontsDir},
       RunScript, TVerbFiles::Any},
      {"stack",
       "stack TEMPLATE.qmd --out OUT.qmd [--data FILE] [--csv|--text] [--no-header] [--delimiter C|tab] "
       "[--encoding auto|utf-8|cp1252] [--field NAME] [--columns N] [--rows N] [--dx D] [--dy D] [--combine] "
       "[--target new|current] [--allow-gaps] [--json] [--config-dir DIR] [--fonts-dir DIR]",
       "Explode a template's stack into plates: every paragraph holding a placeholder is copied once per data "
       "row (or per combination with --combine), each copy on a new layer named after its data unless "
       "--target current. --data replaces the named fields' items (CSV: by header or position; a plain file: "
       "--field or the only field). OUT is written only when all worked. Exit status 0 done, 1 failed (the "
       "reason on standard error), 2 usage.",
       {{"out", true, "the drawing to write"}, {"data", true, "a CSV or text file with the fields' items"},
        {"csv", false, "read the data as CSV"}, {"text", false, "read the data as lines"},
        {"no-header", false, "the CSV's first row is data"}, {"delimiter", true, "the CSV delimiter (or tab)"},
        {"encoding", true, "auto, utf-8 or cp1252"}, {"field", true, "the field a plain data file fills"},
        {"columns", true, "columns of plates (1-9999)"}, {"rows", true, "rows of plates (1-9999)"},
        {"dx", true, "distance between columns"}, {"dy", true, "distance between rows"},
        {"combine", false, "every combination of the fields' items"},
        {"target", true, "new (a layer per plate) or current"},
        {"allow-gaps", false, "write plates whose data ran out or holds characters the font lacks"},
        {"json", false, "print what was done as JSON"}, kConfigDir, kFontsDir},
       RunStack, TVerbFiles::Drawings},
      {"vek", "vek FILE [--json] [--save OUT]",
       "Print a vector font file's name, version, direction, letter count and code range, or with --json "
       "every letter (contours, elements, kerning outline) in file order; --save writes it as a version-5 "
       "file.",
       {{"json", false, "print JSON instead of text"}, {"save", true, "write the font read to OUT"}},
       RunVek, TVerbFiles::Fonts},
      {"fonts", "fonts [--json] [--config-dir DIR] [--fonts-dir DIR]",
       "Print the font catalogue: the installed TrueType and OpenType families (and the Windows names they "
       "stand in for), then the vector fonts of the fonts directory and the shipped ones; files left out are "
       "reported.",
       {{"json", false, "print JSON instead of text"}, kConfigDir,
        {"fonts-dir", true, "read vector fonts from DIR instead of the configured fonts directory"}},
       RunFonts, TVerbFiles::None},
      {"glyph", "glyph FONT CODE [--json] [--vector] [--weight W] [--italic] [--charset N] [--height H] "
                "[--config-dir DIR] [--fonts-dir DIR]",
       "Print one letter of a font as the program makes it: FONT a catalogue name or a .vek file, CODE a "
       "decimal code or one character; text is the elements' dump lines.",
       {{"json", false, "print JSON instead of text"}, {"vector", false, "take the vector font of that name"},
        {"weight", true, "the weight asked for (400 normal, 700 bold)"}, {"italic", false, "ask for italic"},
        {"charset", true, "the character set (1 default, 177 Hebrew, 204 Cyrillic…)"},
        {"height", true, "the TrueType height (default: the em size)"}, kConfigDir,
        {"fonts-dir", true, "read vector fonts from DIR instead of the configured fonts directory"}},
       RunGlyph, TVerbFiles::Fonts},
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
       RunFontEdit, TVerbFiles::Fonts},
  };
}

}  // namespace

// Returns the same list on every call. A function-local static is initialised once, at the first
// call, and C++ makes that initialisation safe when several threads arrive together. The list is
// const and never changes afterwards, so callers may keep the reference, or pointers to its
// entries, until the program ends.
const std::vector<Verb>& Verbs() {
  // The immediately invoked lambda builds the list, so both builders run only on that first call.
  // Each later call just returns the reference.
  static const std::vector<Verb> kVerbs = [] {
    // The drawing verbs initialise the list directly and so stay at its front in their own order:
    // config first and gcode last of the eight.
    std::vector<Verb> all = DrawingVerbs();
    // The range-for keeps the vector returned by ScriptAndFontVerbs alive for the whole loop, so
    // each entry can be moved out instead of copied. The moved-from vector is dropped when the
    // loop ends. The appended verbs keep their order, script first and fontedit last, after the
    // drawing verbs.
    for (Verb& v : ScriptAndFontVerbs()) all.push_back(std::move(v));
    return all;
  }();
  // Callers always get this one shared list; adding a verb means adding an entry to one of the two
  // builders above.
  return kVerbs;
}

}  // namespace qm::cli
