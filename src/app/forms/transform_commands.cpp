// The window's dialogs as the settings sources of the commands with
// settings: the transformations, Stretch, the engines, the grid and the
// layer colour. The commands' cores run in the workspace
// (app/transform_command.cpp, app/processing_commands.cpp,
// app/layer_commands.cpp); a dialog only answers their settings.
#include <QCursor>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/forms/artwork.h"
#include "app/forms/grid_form.h"
#include "app/forms/main_window.h"
#include "app/layer_commands.h"
#include "exchange/forms/processing_forms.h"
#include "exchange/forms/stretch_form.h"
#include "generators/forms/transform_forms.h"
#include "generators/transform_dialogs.h"

namespace qm::app {

namespace {

std::uint32_t Rgb(const platform::Rgb& c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

// A dialog that only says OK or Cancel.
TSettingsAnswer OkOrCancel(bool ok) { return ok ? TSettingsAnswer::Ready() : TSettingsAnswer::Cancel(); }

}  // namespace

void TCADChild::RegisterSettingsSources() {
  using C = TCommandId;
  TWorkspace& w = *ws_;
  // Translate, Rotate, Scale, Mirror: OK applies, "&Point At" answers the
  // state whose click in the view supplies the point.
  for (C id : {C::Translate, C::Rotate, C::Scale, C::Mirror}) {
    w.RegisterSettingsSource(id, SettingsSource<TTransformSettings>([this](TTransformSettings& s) {
      const gen::THelpRequest help = [this](std::string_view keyword) { ShowHelpTopic(keyword); };
      int result = gen::kDialogCancel;
      switch (s.command) {
        case C::Translate: result = gen::RunTranslateForm(this, static_cast<gen::TTranslateDialog&>(*s.dialog), help); break;
        case C::Rotate: result = gen::RunRotateForm(this, static_cast<gen::TRotateDialog&>(*s.dialog), help); break;
        case C::Scale: result = gen::RunScaleForm(this, static_cast<gen::TScaleDialog&>(*s.dialog), help); break;
        default: result = gen::RunMirrorForm(this, static_cast<gen::TMirrorDialog&>(*s.dialog), help); break;
      }
      if (result == gen::kDialogCancel) return TSettingsAnswer::Cancel();
      if (result == gen::kDialogOk) return TSettingsAnswer::Ready();
      return TSettingsAnswer::Pick(StateOfResult(result));
    }));
  }
  // "Stret&ch ...": the envelope's fields for the marking now.
  w.RegisterSettingsSource(C::Stretch, SettingsSource<exchange::TStretchSettings>([this](exchange::TStretchSettings& s) {
    return OkOrCancel(exchange::RunStretchForm(this, s));
  }));
  // "Grid Parameters": OK stores what was typed.
  w.RegisterSettingsSource(C::ViewGrid, SettingsSource<view::TGridSettings>([this](view::TGridSettings& g) {
    return OkOrCancel(RunGridForm(this, g, config_.Colors()));
  }));
  // The engines' dialogs show the kept settings.
  w.RegisterSettingsSource(C::Parallel, SettingsSource<exchange::TParallelSettings>([this](exchange::TParallelSettings& s) {
    return OkOrCancel(exchange::RunParallelForm(this, s));
  }));
  w.RegisterSettingsSource(C::Shadow, SettingsSource<exchange::TShadowSettings>([this](exchange::TShadowSettings& s) {
    return OkOrCancel(exchange::RunShadowForm(this, s));
  }));
  w.RegisterSettingsSource(C::Combine, SettingsSource<exchange::TCombineSettings>([this](exchange::TCombineSettings& s) {
    // The layers with their colours, over the view's background.
    std::vector<exchange::TCombineLayer> layers;
    for (int i = 0; i < Layout().LayerCount(); ++i)
      layers.push_back({Layout().LayerAt(i)->Name(), Rgb(config_.Colors().At(Layout().LayerAt(i)->ColorIndex()))});
    const std::uint32_t background = Rgb(config_.Colors().At(config_.Record().ScreenColorIndex));
    return OkOrCancel(exchange::RunCombineForm(this, layers, background, s));
  }));
  // "Set &Color": the colour chooser under the mouse.
  w.RegisterSettingsSource(C::LayerSetColor, SettingsSource<TLayerColorSettings>([this](TLayerColorSettings& s) {
    const std::optional<int> chosen = prompts_->ChooseColorIndex(s.colorIndex, config_.Colors(), QCursor::pos());
    if (!chosen) return TSettingsAnswer::Cancel();
    s.colorIndex = static_cast<std::int16_t>(*chosen);
    return TSettingsAnswer::Ready();
  }));
}

}  // namespace qm::app
