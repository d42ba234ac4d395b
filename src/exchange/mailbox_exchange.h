#pragma once
// The mail-box exchange: the marked entities written as directed chains
// grouped by layer into a common-geometry file (Copy, Cut, the processing
// commands, the font editor's request), and a common-geometry file read
// back into the drawing (Paste, every engine's result, the sketcher).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"

namespace qm {
class TCommonGalaxy;
class TCadChainGroup;
class TCadLayout;
class TMarkGroup;
class TRefList;
}  // namespace qm

namespace qm::exchange {

// The files of the mail box.
inline constexpr std::string_view kMailDat = "mail.dat";  // Copy, Cut and Paste
inline constexpr std::string_view kMailLet = "mail.let";  // the font editor's letter
inline constexpr std::string_view kMailSkt = "mail.skt";  // the sketcher

// The file `name` in the mail-box directory.
std::string MailBoxFile(const std::string& mailDir, std::string_view name);

struct TExportReport {
  int result = 0;        // 0, or the errno of the failed write
  int chains = 0;        // the chains written
  std::string message;   // why it failed, for "Cannot write FILE: reason"
};

// How the marking becomes a galaxy.
struct TMarkedGalaxySettings {
  bool nest = false;             // chains nested into their containers
  double chainTolerance = 0.001; // a character's pieces join within it (the drawing's)
  // Each marked character's chains carry a Tag of their own (1, 2, ...), so
  // a glyph's contours can be united before the layer's region is formed.
  bool tagCharacters = false;
};

// The galaxy of the marking and the chains it holds. Whoever destroys it
// includes common/common_objects.h.
struct TMarkedGalaxy {
  std::unique_ptr<TCommonGalaxy> galaxy;
  int chains = 0;
};

// The galaxy ExportMarked writes: the marked entities chained, grouped by
// layer, the chains dissolved again. No file.
TMarkedGalaxy MarkedGalaxy(TCadLayout& layout, const TMarkGroup& marked, TCadChainGroup& chains,
                           const TMarkedGalaxySettings& settings);
// The galaxy ExportMarkedOfLayers writes.
TMarkedGalaxy MarkedGalaxyOfLayers(TCadLayout& layout, const TMarkGroup& marked, TCadChainGroup& chains,
                                   const std::vector<int>& layers, const TMarkedGalaxySettings& settings);

// Chains the marked entities (every member of the mark group that is
// highlighted, wherever the last band was), writes them to `path` grouped
// by layer (nested when asked), and dissolves the chains again. The file is
// written whole or not at all. A character's pieces join within
// `chainTolerance` (the drawing's, as the chains are built). `flush` as for
// SaveCommonFile.
TExportReport ExportMarked(TCadLayout& layout, const TMarkGroup& marked, TCadChainGroup& chains,
                           const std::string& path, bool nest, double chainTolerance,
                           platform::Flush flush = platform::Flush::ToDisk);

// ExportMarked restricted to the given layers (by position): only their
// marked entities and marked text, one group per layer in layer-list order
// (a layer with only marked text included). A layer listed twice counts once.
TExportReport ExportMarkedOfLayers(TCadLayout& layout, const TMarkGroup& marked, TCadChainGroup& chains,
                                   const std::string& path, bool nest, const std::vector<int>& layers,
                                   double chainTolerance);

struct TImportReport {
  int result = 0;            // 0 read, −1 the file is missing or damaged
  bool imported = false;     // at least one drawing entity was created
  int created = 0;           // drawing entities created
  int droppedEntities = 0;   // entities left out for coordinates beyond range
  std::string message;       // for a damaged file: what and where
};

// Reads `path` whole and checks it before anything changes; then every mark
// goes and the file's groups go into layers by the exchange's layer rule
// (one group: the current layer; several: the first into an empty current
// layer or a new one, the others into new layers), every new entity marked
// and in `marked`. A damaged file, or one that would need more layers than
// the drawing may have, changes nothing. The layout is modified only when
// something was imported.
TImportReport ImportCommonFile(TCadLayout& layout, const std::string& path, TMarkGroup& marked);

// ImportCommonFile's second half, on a galaxy already read: the layer rule
// and the new entities. Groups that yield no drawing entity take no part in
// the layer rule (they open and rename no layer).
TImportReport ImportGalaxy(TCadLayout& layout, const TCommonGalaxy& galaxy, TMarkGroup& marked);

// The galaxy's groups into chosen layers instead of by the layer rule: the
// group at position i goes into layer layers[i] (the current layer when
// there is no such entry or layer). Every mark goes first; the new entities
// are marked, in `marked`, and listed in `created` when given.
TImportReport ImportGalaxyIntoLayers(TCadLayout& layout, const TCommonGalaxy& galaxy, const std::vector<int>& layers,
                                     TMarkGroup& marked, TRefList* created);

}  // namespace qm::exchange
