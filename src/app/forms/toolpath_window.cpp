// "Tool&path ...": the non-modal "Toolpath" dialog over the drawing. Its
// buttons make the program the way the script and the verb do
// (app/toolpath_commands.h): "Preview" draws it into the view, "Save
// G-code..." writes it whole or not at all. The dialog's fields are also the
// command's settings source.
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "app/command_settings.h"
#include "app/forms/main_window.h"
#include "app/forms/window_prompts.h"
#include "app/toolpath_commands.h"
#include "app/workspace.h"
#include "cam/forms/toolpath_form.h"
#include "cam/gcode_reader.h"
#include "cam/summary.h"
#include "cam/toolpath_draw.h"
#include "common/common_objects.h"
#include "model/layout.h"
#include "platform/codepage.h"
#include "text/character.h"
#include "text/text_layout.h"
#include "view/forms/open_canvas_widget.h"

namespace qm::app {

// What the dialog shows and what the view draws, kept while the window
// lives.
class TToolpathWindow : public QObject {
 public:
  explicit TToolpathWindow(QObject* parent) : QObject(parent) {}

  cam::TToolpathForm* form = nullptr;
  // The last program previewed as read back, in drawing placement (its
  // origin moved back), and the drawing units per program unit.
  std::unique_ptr<cam::TGcodeProgram> preview;
  double drawingPerProgram = 1;
};

namespace {

// The program as the view draws it: read back from its text, its origin
// moved back to the drawing's.
std::unique_ptr<cam::TGcodeProgram> PreviewOf(const cam::TProgram& program) {
  auto back = std::make_unique<cam::TGcodeProgram>();
  if (!cam::ReadGcode(program.text, *back).ok()) return nullptr;
  cam::PlaceInDrawing(*back, program.placement);
  return back;
}

}  // namespace

bool TCADChild::VisibleGeometry() const {
  TCadLayout& layout = ws_->Layout();
  std::vector<bool> visible(static_cast<std::size_t>(layout.LayerCount()));
  bool any = false;
  for (int i = 0; i < layout.LayerCount(); ++i) {
    TCadGroup* layer = layout.LayerAt(i);
    visible[static_cast<std::size_t>(i)] = layer->IsVisible();
    any = any || (layer->IsVisible() && layer->MemberCount() > 0);
  }
  if (any) return true;
  for (const auto& para : ws_->Document().Text().Paragraphs)
    for (const auto& line : para->Lines)
      for (const auto& c : line->Chars)
        if (c->Layer() >= 0 && c->Layer() < static_cast<int>(visible.size()) &&
            visible[static_cast<std::size_t>(c->Layer())])
          return true;
  return false;
}

void TCADChild::BuildToolpath() {
  using C = TCommandId;
  toolpath_ = new TToolpathWindow(this);
  TToolpathWindow& t = *toolpath_;
  auto preview = [this, &t](const cam::TToolpathSettings& s, std::string& summary) {
    ws_->Kept().toolpath = s;
    cam::TProgram program;
    if (cam::TCamResult r = MakeToolpathProgram(*ws_, s, program); !r.ok()) return r;
    summary = cam::SummaryLine(program.summary);
    t.preview = PreviewOf(program);
    t.drawingPerProgram = 1 / program.placement.scale;
    canvas_->View().Redisplay();
    return cam::TCamResult{};
  };
  auto save = [this](const cam::TToolpathSettings& s, const std::string& path, std::string& summary) {
    ws_->Kept().toolpath = s;
    cam::TProgram program;
    if (cam::TCamResult r = MakeToolpathProgram(*ws_, s, program); !r.ok()) return r;
    if (cam::TCamResult r = SaveToolpathProgram(program, path); !r.ok()) return r;
    summary = cam::SummaryLine(program.summary);
    return cam::TCamResult{};
  };
  t.form = new cam::TToolpathForm(this, preview, save);
  t.form->SetMessageSink([this](const QString& text) {
    if (prompts_) prompts_->Tell(QStringLiteral("Toolpath"), text, TNoteIcon::Exclamation);
  });
  // The preview goes: drawn once into the buffer with the drawing.
  connect(t.form, &QDialog::finished, this, [this, &t] {
    t.preview.reset();
    canvas_->View().Redisplay();
  });
  canvas_->View().SetBufferPass(view::BufferPass::Toolpath, [&t](TCanvas& canvas) {
    if (t.preview) cam::DrawToolpath(canvas, *t.preview, t.drawingPerProgram);
  });
  // The menu item shows the dialog with the layers as they are now.
  ws_->RegisterCommand(C::Toolpath, [this, &t] {
    std::vector<std::string> names, visible;
    for (int i = 0; i < Layout().LayerCount(); ++i) {
      names.push_back(platform::AnyTextToUtf8(Layout().LayerAt(i)->Name()));
      if (Layout().LayerAt(i)->IsVisible()) visible.push_back(names.back());
    }
    if (!t.form->isVisible()) t.form->Load(ws_->Kept().toolpath, names, visible);
    t.form->show();
    t.form->raise();
    t.form->activateWindow();
  });
  // Whoever asks the command's settings gets the dialog's fields (the kept
  // ones while it is closed).
  ws_->RegisterSettingsSource(C::Toolpath,
                              SettingsSource<cam::TToolpathSettings>([this, &t](cam::TToolpathSettings& s) {
                                if (!t.form->isVisible()) {
                                  s = ws_->Kept().toolpath;
                                  return TSettingsAnswer::Ready();
                                }
                                if (cam::TCamResult r = t.form->Read(s); !r.ok()) return TSettingsAnswer::Cancel();
                                ws_->Kept().toolpath = s;
                                return TSettingsAnswer::Ready();
                              }));
}

}  // namespace qm::app
