#pragma once
// Encapsulated PostScript through pstoedit (which runs Ghostscript): the
// EPS becomes DXF text of LINEs and Bézier SPLINEs in millimetres, which the
// DXF reader then reads with its units forced to millimetres.
//
// pstoedit runs as a child process without a shell, with stdin from
// /dev/null and bounded output, in a private 0700 directory that is also its
// TMPDIR/TMP/TEMP (so whatever the PostScript writes stays there and goes
// with it), under resource limits and options.timeoutSeconds, after which
// its whole process group is stopped.
#include <string>

#include "exchange/formats/foreign_model.h"

namespace qm::exchange::formats {

inline constexpr const char* kEpsHelperMissing =
    "Postscript import needs the programs pstoedit and gs (Debian packages pstoedit, ghostscript)";

// Fills dxfBytes with pstoedit's DXF output. pstoedit is options.pstoedit
// when set, else looked up on PATH, as gs is. The private directory is made
// under options.workDir (empty: TMPDIR or /tmp).
TConvertStatus RunPstoedit(const std::filesystem::path& path, const TReadOptions& options, std::string& dxfBytes,
                           TConvertReport& report);

}  // namespace qm::exchange::formats
