// jhf2vek IN.jhf NAME OUT.vek: converts a stroke font in the JHF text format
// into a vector font file (codes 32..126).
#include <iostream>
#include <string>

#include "fonts/jhf.h"
#include "fonts/vek_file.h"
#include "platform/atomic_file.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: jhf2vek IN.jhf NAME OUT.vek\n";
    return 2;
  }
  std::string text;
  if (const int err = qm::platform::ReadWholeFile(argv[1], text); err != 0) {
    std::cerr << "jhf2vek: " << argv[1] << ": cannot read (errno " << err << ")\n";
    return 1;
  }
  auto converted = qm::fonts::ConvertJhf(text, argv[2]);
  if (!converted.font) {
    std::cerr << "jhf2vek: " << argv[1] << ": " << converted.message << "\n";
    return 1;
  }
  const auto status = qm::fonts::SaveVekFont(argv[3], converted.font.get());
  if (!status.ok()) {
    std::cerr << "jhf2vek: " << argv[3] << ": " << status.message << "\n";
    return 1;
  }
  return 0;
}
