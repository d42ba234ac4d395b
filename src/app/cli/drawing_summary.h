#pragma once
// Loading a drawing for the headless verbs, with errors as a user reads them.
#include <memory>
#include <ostream>
#include <string>

#include "app/config.h"
#include "common/settings.h"
#include "persist/drawing_file.h"

namespace qm {
class TCadLayout;
}

namespace qm::cli {

struct Options;

// The configuration a verb uses: read from the --config-dir directory when
// given, else from the configuration directory, as `config` reads it; and
// the chain tolerance and unit factor from it that the verb's drawings
// work with (the verb hands them to its layout and text).
struct TVerbConfiguration {
  std::unique_ptr<app::Configuration> config;
  ModelSettings model;
  app::TConfig& Record() const { return config->Record(); }
};
TVerbConfiguration ReadVerbConfiguration(const Options& opts);

// Loads FILE (native, ".cad" or a drawing with another extension). On
// failure writes "quillmar-cli VERB: FILE: message (result N)" to `err`
// and answers false.
bool LoadForVerb(const std::string& verb, const std::string& path, TLoadedDrawing& d, std::ostream& err);

// The end points of the visible layers' members that meet no other end
// point within the chain tolerance.
std::size_t CountOpenEnds(TCadLayout& layout);

// Extents of the visible layers' members; false when there is nothing.
bool VisibleExtents(const TCadLayout& layout, TBox& box);

}  // namespace qm::cli
