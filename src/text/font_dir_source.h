#pragma once
// The vector fonts of one or more directories, by the names the fonts carry:
// the font source of the program and of quillmar-cli. Files are read once,
// on the first lookup; a damaged file is passed over.
#include <memory>
#include <string>
#include <vector>

#include "text/text_layout.h"

namespace qm::text {

class TDirFontSource : public TFontSource {
 public:
  explicit TDirFontSource(std::vector<std::string> directories) : dirs_(std::move(directories)) {}

  fonts::TFont* Find(const FontRec& rec) override;
  // The catalogue: the names of the fonts found, in directory and file-name
  // order.
  std::vector<std::string> Names();
  // The font with the name (case-insensitive), none when absent.
  fonts::TFont* ByName(const std::string& name);

 private:
  void Scan();
  fonts::TFont* ByNameScanned(const std::string& name) const;

  std::vector<std::string> dirs_;
  bool scanned_ = false;
  std::vector<std::unique_ptr<fonts::TFont>> fonts_;
};

}  // namespace qm::text
