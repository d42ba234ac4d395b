// quillmar-cli render: a drawing zoomed to all, as the view draws it, saved
// as PNG.
#include <cstdio>
#include <cstring>

#include "app/cli/drawing_summary.h"
#include "app/cli/text_summary.h"
#include "app/cli/verbs.h"
#include "model/layout.h"
#include "view/forms/raster_image.h"
#include "view/open_canvas.h"
#include "view/screen_color.h"

namespace qm::cli {

namespace {

class LayersContent : public view::TViewContent {
 public:
  LayersContent(const TCadLayout& layout, text::TTextLayout& text, bool fill)
      : layout_(layout), text_(text), fill_(fill) {}
  void DrawInto(TCanvas& canvas) override {
    for (int i = 0; i < layout_.LayerCount(); ++i) {
      layout_.LayerAt(i)->SetLayer(static_cast<std::int16_t>(i));
      layout_.LayerAt(i)->Draw(canvas, 1, 0);
    }
    // The text over the layers, as the view draws it.
    text_.Draw(canvas, 1, fill_ ? 1 : 0);
  }

 private:
  const TCadLayout& layout_;
  text::TTextLayout& text_;
  bool fill_;
};

}  // namespace

int RunRender(const Options& opts, std::ostream& out, std::ostream& err) {
  if (opts.positional.size() != 1 || !opts.Has("png")) {
    err << "quillmar-cli render: expected a drawing file and --png OUT\n";
    return kExitUsage;
  }
  int w = 800, h = 600;
  if (opts.Has("size")) {
    char x = 0, tail = 0;
    if (std::sscanf(opts.Value("size").c_str(), "%d%c%d%c", &w, &x, &h, &tail) != 3 || (x != 'x' && x != 'X') ||
        w < 1 || h < 1 || w > 16384 || h > 16384) {
      err << "quillmar-cli render: --size wants WIDTHxHEIGHT, each 1 to 16384\n";
      return kExitUsage;
    }
  }
  const TVerbConfiguration config = ReadVerbConfiguration(opts);
  TLoadedDrawing d;
  if (!LoadForVerb("render", opts.positional[0], d, err)) return kExitFailure;
  const TVerbText text = LoadVerbText("render", opts.positional[0], opts, config.Record(), config.model, d, err);
  // The layers go into a layout, whose settings their entities read.
  TCadLayout layout;
  layout.SetSettings(&config.model);
  for (auto& layer : d.layers) layout.AdoptLayer(std::move(layer));
  view::TOpenCanvas canvas;
  LayersContent content(layout, *text.text, opts.Has("fill"));
  canvas.SetContent(&content);
  view::SetScreenColor(canvas, config.Record().ScreenColorIndex);
  canvas.SetViewBounds(0, 0, h, w);
  TBox box;
  const bool layers = VisibleExtents(layout, box);
  TBox textBox;
  if (text.text->Extents(false, textBox)) {
    box = layers ? TBox{{std::min(box.Min.x, textBox.Min.x), std::min(box.Min.y, textBox.Min.y)},
                        {std::max(box.Max.x, textBox.Max.x), std::max(box.Max.y, textBox.Max.y)}}
                 : textBox;
  }
  if (layers || text.text->CharacterCount() > 0) {
    canvas.SetContentExtents(box.Min, box.Max);
    canvas.FitToExtents(1.2);
  }
  canvas.RebuildView();
  canvas.SetContent(nullptr);
  if (int e = view::SaveRasterPng(canvas.BufferImage(), opts.Value("png"))) {
    err << "quillmar-cli render: cannot write " << opts.Value("png") << ": " << std::strerror(e) << "\n";
    return kExitFailure;
  }
  out << opts.Value("png") << ": " << w << "x" << h << "\n";
  return kExitOk;
}

}  // namespace qm::cli
