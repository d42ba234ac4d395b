/*
 * Turns engine answers into text, lists every engine entry point the program calls and keeps one
 * workspace's registry of callable engines. Each table row pairs a library name and ordinal with
 * the argument alternative it takes, the mail-box files it reads and writes, and its success rule.
 * Register accepts only pairs the table lists. Call checks the table row and the argument
 * alternative before running the registered function. Each check answers kEngineNotAvailable when
 * it fails.
 */
#include "exchange/engines.h"

namespace qm::exchange {

// Only the five codes have their own text. Negative values, the not-available sentinel and
// anything above 4 all fall to the default.
const char* EngineStatusText(std::int32_t status) {
  switch (status) {
    case kEngineOk: return "done";
    case kEngineNothing: return "nothing to write";
    case kEngineBadInput: return "unreadable or invalid input";
    case kEngineTooComplex: return "the geometry is too complex";
    case kEngineLibraryFailure: return "the computation failed";
    default: return "unknown failure";
  }
}


// Built once on the first call. Each argsIndex comes from a default-made alternative, so it
// follows EngineArgs' order. In the converter rows, ordinals 6, 8 and 10 read mail.cnv and write a
// file; the others read a file into mail.cnv.
const std::vector<EngineSpec>& EngineTable() {
  static const std::vector<EngineSpec> kTable = {
      {kZovuz, 1, EngineArgs(OffsetArgs{}).index(), "mail.ofs", "mail.ofs", SuccessRule::Positive},
      {kVekRidge, 1, EngineArgs(NoArgs{}).index(), "mail.fat", "mail.fat", SuccessRule::Zero},
      {kVekShadow, 1, EngineArgs(ShadowArgs{}).index(), "mail.shd", "mail.shd", SuccessRule::Zero},
      {kVekUni, 1, EngineArgs(CombineArgs{}).index(), "mail.uni", "mail.uni", SuccessRule::Zero},
      {kVekFill, 1, EngineArgs(FillArgs{}).index(), "mail.fil", "mail.fil", SuccessRule::Zero},
      {kVekStretch, 1, EngineArgs(StretchArgs{}).index(), "mail.stc", "mail.sti", SuccessRule::Zero},
      {kVekConv, 1, EngineArgs(ConvertArgs{}).index(), "the DXF file", "mail.cnv", SuccessRule::Zero},
      {kVekConv, 3, EngineArgs(ConvertArgs{}).index(), "the RLF file", "mail.cnv", SuccessRule::Zero},
      {kVekConv, 4, EngineArgs(ConvertArgs{}).index(), "the EPS file", "mail.cnv", SuccessRule::Zero},
      {kVekConv, 5, EngineArgs(ConvertArgs{}).index(), "the HPGL file", "mail.cnv", SuccessRule::Zero},
      {kVekConv, 6, EngineArgs(ConvertArgs{}).index(), "mail.cnv", "the HPGL file", SuccessRule::Zero},
      {kVekConv, 7, EngineArgs(ConvertArgs{}).index(), "the CNC file", "mail.cnv", SuccessRule::Zero},
      {kVekConv, 8, EngineArgs(ConvertArgs{}).index(), "mail.cnv", "the DXF file", SuccessRule::Zero},
      {kVekConv, 9, EngineArgs(ConvertArgs{}).index(), "the SVG file", "mail.cnv", SuccessRule::Zero},
      {kVekConv, 10, EngineArgs(ConvertArgs{}).index(), "mail.cnv", "the SVG file", SuccessRule::Zero},
      {kSysSetup, 1, EngineArgs(NoArgs{}).index(), "quillery5.ini", "quillery5.ini", SuccessRule::Positive},
  };
  return kTable;
}

const EngineSpec* FindEngineSpec(std::string_view library, int ordinal) {
  for (const auto& spec : EngineTable())
    if (spec.library == library && spec.ordinal == ordinal) return &spec;
  return nullptr;
}

bool EngineSucceeded(std::string_view library, std::int32_t result) {
  if (result == kEngineNotAvailable) return false;
  // The same split as the table's rule column: these two rows are Positive, every other row is
  // Zero.
  if (library == kZovuz || library == kSysSetup) return result > 0;
  return result == 0;
}

bool EngineRegistry::Register(std::string_view library, int ordinal, EngineFunction fn) {
  if (!FindEngineSpec(library, ordinal) || !fn) return false;
  // operator[] overwrites an earlier function for the same pair.
  engines_[{std::string(library), ordinal}] = std::move(fn);
  return true;
}

void EngineRegistry::Unregister(std::string_view library, int ordinal) {
  engines_.erase({std::string(library), ordinal});
}

bool EngineRegistry::IsAvailable(std::string_view library, int ordinal) const {
  return engines_.count({std::string(library), ordinal}) != 0;
}

std::int32_t EngineRegistry::Call(std::string_view library, int ordinal, const EngineArgs& args) const {
  const EngineSpec* spec = FindEngineSpec(library, ordinal);
  // A wrong alternative never reaches the engine: CombineArgs sent to VEKSHADOW.DLL 1 answers the
  // sentinel.
  if (!spec || spec->argsIndex != args.index()) return kEngineNotAvailable;
  auto it = engines_.find({std::string(library), ordinal});
  if (it == engines_.end()) return kEngineNotAvailable;
  return it->second(args);
}

}  // namespace qm::exchange
