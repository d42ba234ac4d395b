#include "exchange/engines/builtin_engines.h"

#include <new>

#include "common/mailbox_file.h"
#include "exchange/engines/engine_cores.h"

namespace qm::exchange {

namespace {

// Reads `name` from the mail box, runs the core and writes its result back
// over the same file. The core's status; nothing is written unless it is 0.
template <class Core>
TEngineOutput RunOnFile(const TEngineContext& context, std::string_view name, Core&& core) {
  TEngineOutput out;
  try {
    const std::string path = (context.mailDir / std::string(name)).string();
    TCommonReadResult in = LoadCommonFile(path, true);
    if (in.result != 0 || !in.galaxy) {
      out.status = in.error == TCommonFileError::NoEntity || in.error == TCommonFileError::NoGroup
                       ? kEngineNothing
                       : kEngineBadInput;
      return out;
    }
    out = core(*in.galaxy);
    if (out.status == kEngineOk && out.galaxy && SaveCommonFile(path, out.galaxy.get()) != 0)
      out.status = kEngineLibraryFailure;
  } catch (...) {  // running out of memory while reading or writing
    out.status = kEngineLibraryFailure;
  }
  if (out.status != kEngineOk) out.chains = 0;
  return out;
}

}  // namespace

std::int32_t RunOffsetEngine(const TEngineContext& context, const OffsetArgs& args) {
  const TOffsetRequest request = OffsetRequestOf(args.paramsA.data(), args.paramsB.data());
  const TEngineOutput out = RunOnFile(context, "mail.ofs", [&](const TCommonGalaxy& g) {
    return OffsetCore(g, request, context.chainTolerance);
  });
  // The number of chains written, 0 for nothing, the negated code on error.
  if (out.status == kEngineOk) return out.chains;
  if (out.status == kEngineNothing) return 0;
  return -out.status;
}

std::int32_t RunRidgeEngine(const TEngineContext& context) {
  return RunOnFile(context, "mail.fat", [&](const TCommonGalaxy& g) { return RidgeCore(g, context.chainTolerance); })
      .status;
}

std::int32_t RunShadowEngine(const TEngineContext& context, const ShadowArgs& args) {
  const TShadowRequest request{args.mode, args.angle, args.offset, args.length};
  return RunOnFile(context, "mail.shd",
                   [&](const TCommonGalaxy& g) { return ShadowCore(g, request, context.chainTolerance); })
      .status;
}

std::int32_t RunBooleanEngine(const TEngineContext& context, const CombineArgs& args) {
  return RunOnFile(context, "mail.uni",
                   [&](const TCommonGalaxy& g) { return BooleanCore(g, args.operation, context.chainTolerance); })
      .status;
}

std::int32_t RunFillEngine(const TEngineContext& context, const FillArgs&) {
  // The layer positions name layers the file does not know; the
  // intersection does not depend on their order.
  return RunOnFile(context, "mail.fil", [&](const TCommonGalaxy& g) { return FillCore(g, context.chainTolerance); })
      .status;
}

void RegisterBuiltinEngines(EngineRegistry& registry, TEngineContextSupplier context) {
  registry.Register(kZovuz, 1, [context](const EngineArgs& a) {
    return RunOffsetEngine(context(), std::get<OffsetArgs>(a));
  });
  registry.Register(kVekRidge, 1, [context](const EngineArgs&) { return RunRidgeEngine(context()); });
  registry.Register(kVekShadow, 1, [context](const EngineArgs& a) {
    return RunShadowEngine(context(), std::get<ShadowArgs>(a));
  });
  registry.Register(kVekUni, 1, [context](const EngineArgs& a) {
    return RunBooleanEngine(context(), std::get<CombineArgs>(a));
  });
  registry.Register(kVekFill, 1, [context](const EngineArgs& a) {
    return RunFillEngine(context(), std::get<FillArgs>(a));
  });
}

}  // namespace qm::exchange
