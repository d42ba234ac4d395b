// quillmar-cli render: a drawing zoomed to all, as the view draws it, saved
// as PNG. The picture keeps the drawing's proportions: what the drawing
// does not fill is background. File managers run it for thumbnails.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "app/cli/drawing_summary.h"
#include "app/cli/text_summary.h"
#include "app/cli/verbs.h"
#include "platform/number_text.h"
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

struct RenderOptions {
  int width = 800, height = 600;
  std::optional<int> background;  // a palette index; the configuration's when none
  double timeout = 0;             // seconds; 0 for none
};

// The options, or the usage message.
std::optional<std::string> ReadRenderOptions(const Options& opts, RenderOptions& r) {
  if (opts.positional.size() != 1 || !opts.Has("png")) return "expected a drawing file and --png OUT";
  if (opts.Has("size")) {
    char x = 0, tail = 0;
    if (std::sscanf(opts.Value("size").c_str(), "%d%c%d%c", &r.width, &x, &r.height, &tail) != 3 ||
        (x != 'x' && x != 'X') || r.width < 1 || r.height < 1 || r.width > 16384 || r.height > 16384)
      return "--size wants WIDTHxHEIGHT, each 1 to 16384";
  }
  if (opts.Has("background")) {
    const std::string b = opts.Value("background");
    constexpr int kBlack = 0, kWhite = 19;  // in the palette
    double index = -1;
    if (b == "black") r.background = kBlack;
    else if (b == "white") r.background = kWhite;
    else if (platform::ReadNumber(b, index) && index >= 0 && index <= kWhite && index == static_cast<int>(index))
      r.background = static_cast<int>(index);
    else return "--background wants white, black or a colour index of 0 to 19";
  }
  if (opts.Has("timeout")) {
    if (!platform::ReadNumber(opts.Value("timeout"), r.timeout) || !(r.timeout > 0) || r.timeout > 86400)
      return "--timeout wants seconds, more than 0 and at most 86400";
  }
  return std::nullopt;
}

// Ends the process with exit status 1 when reading and drawing take longer
// than the time given: thumbnailers hand us any file a user downloaded, and
// none of them may hang the file manager. The picture is written after the
// watch ends, so an ended run leaves no file behind.
class Watchdog {
 public:
  explicit Watchdog(double seconds) {
    if (seconds <= 0) return;
    thread_ = std::thread([this, seconds] {
      std::unique_lock lock(mutex_);
      if (done_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return finished_; })) return;
      static constexpr char kMessage[] = "quillmar-cli render: timed out\n";
      (void)!::write(2, kMessage, sizeof kMessage - 1);
      ::_exit(kExitFailure);
    });
  }
  ~Watchdog() { Stop(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  void Stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace

int RunRender(const Options& opts, std::ostream& out, std::ostream& err) {
  RenderOptions r;
  if (const std::optional<std::string> bad = ReadRenderOptions(opts, r)) {
    err << "quillmar-cli render: " << *bad << "\n";
    return kExitUsage;
  }
  const int w = r.width, h = r.height;
  Watchdog watch(r.timeout);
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
  view::SetScreenColor(canvas, r.background.value_or(config.Record().ScreenColorIndex));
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
  watch.Stop();
  if (int e = view::SaveRasterPng(canvas.BufferImage(), opts.Value("png"))) {
    err << "quillmar-cli render: cannot write " << opts.Value("png") << ": " << std::strerror(e) << "\n";
    return kExitFailure;
  }
  out << opts.Value("png") << ": " << w << "x" << h << "\n";
  return kExitOk;
}

}  // namespace qm::cli
