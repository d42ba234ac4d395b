#pragma once
// A word typed in Liberation Sans (found through the face catalogue) and
// handed over as an engine would get it: one group of the letters' outline
// chains. Shared by the engine tests and benchmarks.
#include <cstdlib>
#include <memory>
#include <string>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "text/font_dir_source.h"
#include "text/text_layout.h"

namespace qm::test {

// The faces are looked for in Liberation's directory only (a quick, fixed
// catalogue). Answers none when the face is not installed.
inline std::unique_ptr<TCommonGalaxy> TrueTypeWord(const std::string& word, double height = 10) {
  setenv("QUILLMAR_FACE_DIRS", "/usr/share/fonts/truetype/liberation", 1);
  text::TDirFontSource fonts({});
  text::TTextLayout layout(&fonts);
  layout.Params.font = text::FontRec{0, "Liberation Sans", 4, 0, 2048};
  if (!fonts.Find(layout.Params.font)) return nullptr;
  layout.Params.height = height;
  layout.StartLine(0, 0, 0, 0);
  for (char c : word) layout.Key(static_cast<std::uint8_t>(c));
  layout.Mark();
  auto galaxy = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
  auto group = std::make_unique<TCommonGroup>("Letter", 0, 1);
  if (layout.ExportMarkedText(0, *group, kDefaultModelSettings.chainTolerance) == 0) return nullptr;
  galaxy->AddGroup(std::move(group));
  galaxy->RecalcExtent(false, false);
  return galaxy;
}

}  // namespace qm::test
