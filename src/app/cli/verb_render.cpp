// quillmar-cli render: a drawing zoomed to all (or to --view), as the view
// draws it, with the grid and the scales as the window shows them, saved
// as PNG. The picture keeps the drawing's proportions: what the drawing
// does not fill is background. File managers run it for thumbnails.
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "app/cli/drawing_summary.h"
#include "view/page_options.h"
#include "app/cli/text_summary.h"
#include "app/cli/verbs.h"
#include "app/file_commands.h"
#include "app/json.h"
#include "app/script.h"
#include "app/toolpath_commands.h"
#include "app/workspace.h"
#include "platform/codepage.h"
#include "model/group.h"
#include "model/layout.h"
#include "platform/number_text.h"
#include "view/forms/frame_label_text.h"
#include "view/forms/offscreen_app.h"
#include "view/forms/raster_image.h"
#include "view/grid.h"
#include "view/open_canvas.h"
#include "cam/gcode_reader.h"
#include "cam/toolpath_draw.h"
#include "platform/atomic_file.h"
#include "view/screen_color.h"
#include "view/screen_scale.h"

namespace qm::cli {

using view::TScaleSides;

namespace {

// This is the canvas content for the render. It holds references to the layout and the text, so
// both must outlive it, and the toolpath pointer may be null.
class LayersContent : public view::TViewContent {
 public:
  LayersContent(const TCadLayout& layout, text::TTextLayout& text, bool fill, const cam::TGcodeProgram* toolpath = nullptr,
                double toolpathScale = 1)
      : layout_(layout), text_(text), fill_(fill), toolpath_(toolpath), toolpathScale_(toolpathScale) {}
  void DrawInto(TCanvas& canvas) override {
    for (int i = 0; i < layout_.LayerCount(); ++i) {
      // Each layer is given its index, cast to int16, before it draws.
      layout_.LayerAt(i)->SetLayer(static_cast<std::int16_t>(i));
      layout_.LayerAt(i)->Draw(canvas, 1, fill_ ? 1 : 0);
    }
    // The text over the layers, as the view draws it.
    text_.Draw(canvas, 1, fill_ ? 1 : 0);
    // A program over both.
    if (toolpath_) cam::DrawToolpath(canvas, *toolpath_, toolpathScale_);
  }

 private:
  const TCadLayout& layout_;
  text::TTextLayout& text_;
  bool fill_;
  const cam::TGcodeProgram* toolpath_;
  double toolpathScale_;
};

constexpr int kThick = view::TScreenScale::kThickness;

// These are the render options with their defaults: an 800 by 600 picture, with no view window,
// scales, grid or background override.
struct TRenderArgs {
  int width = 800, height = 600;
  std::optional<std::array<double, 4>> window;
  std::optional<TScaleSides> scales;
  std::optional<view::TGridSettings> grid;
  std::optional<int> background;  // a palette index; the configuration's when none
  double timeout = 0;             // seconds; 0 for none
  double maxMemory = 0;           // MiB of address space; 0 for no limit
};

// Fail writes the message and returns false, so each reader can return Fail(...) directly.
bool Fail(std::ostream& err, const std::string& message) {
  err << "quillmar-cli render: " << message << "\n";
  return false;
}

bool ReadPoint(const std::string& text, double& x, double& y) {
  // The text is split at the first comma, and both halves must read as numbers. "3,4" is accepted;
  // "3" is refused.
  const std::size_t comma = text.find(',');
  return comma != std::string::npos && platform::ReadNumber(std::string_view(text).substr(0, comma), x) &&
         platform::ReadNumber(std::string_view(text).substr(comma + 1), y);
}

// The grid options over the grid dialog's defaults.
bool ReadGrid(const Options& opts, view::TGridSettings g, int colorCount, TRenderArgs& a, std::ostream& err) {
  const std::string spacing = opts.Value("grid");
  double sx = 0, sy = 0;
  // One number sets both spacings, and X,Y sets each one: "5" gives 5 by 5, and "5,2" gives 5 by
  // 2.
  if (spacing.find(',') != std::string::npos ? !ReadPoint(spacing, sx, sy)
                                              : !platform::ReadNumber(spacing, sx))
    return Fail(err, "--grid wants SX or SX,SY");
  if (spacing.find(',') == std::string::npos) sy = sx;
  // The negated range test also refuses NaN.
  for (double s : {sx, sy})
    if (!(s >= view::kGridMinSpacing && s <= view::kGridMaxSpacing))
      return Fail(err, "a grid spacing lies between 1e-05 and 10000000");
  g.xSpacing = sx;
  g.ySpacing = sy;
  if (opts.Has("grid-origin") && !ReadPoint(opts.Value("grid-origin"), g.xOrigin, g.yOrigin))
    return Fail(err, "--grid-origin wants X,Y");
  g.isometric = opts.Has("grid-iso");
  g.net = !opts.Has("grid-crosses");
  if (opts.Has("grid-color")) {
    double c = -1;
    // The colour must be a whole index below colorCount; with 20 colours, that is 0 to 19.
    if (!platform::ReadNumber(opts.Value("grid-color"), c) || c != std::floor(c) || c < 0 || c >= colorCount)
      return Fail(err, "--grid-color is a whole number between 0 and " + std::to_string(colorCount - 1));
    g.colorIndex = static_cast<int>(c);
  }
  // Giving --grid always shows the grid. g started as the dialog's defaults, so any option left
  // unset keeps its default.
  g.show = true;
  a.grid = g;
  return true;
}

bool ReadRenderArgs(const Options& opts, const app::TConfig& config, TRenderArgs& a, std::ostream& err) {
  if (opts.Has("size")) {
    char x = 0, tail = 0;
    // sscanf must fill exactly three fields. "800x600" does. "800x600px" also fills the trailing
    // %c and is refused, and a lone "800" fills only one field.
    if (std::sscanf(opts.Value("size").c_str(), "%d%c%d%c", &a.width, &x, &a.height, &tail) != 3 ||
        (x != 'x' && x != 'X') || a.width < 1 || a.height < 1 || a.width > 16384 || a.height > 16384)
      return Fail(err, "--size wants WIDTHxHEIGHT, each 1 to 16384");
  }
  std::string error;
  if (opts.Has("view")) {
    std::array<double, 4> w{};
    if (!view::ParseViewWindow(opts.Value("view"), w.data(), error)) return Fail(err, error);
    a.window = w;
  }
  if (opts.Has("scales")) {
    TScaleSides s;
    if (!view::ParseScaleSides(opts.Value("scales"), s, error)) return Fail(err, error);
    // fromConfig takes all four sides from the configuration's ScaleVisible, in the order left,
    // top, right, bottom.
    if (s.fromConfig) {
      s.left = config.ScaleVisible[0];
      s.top = config.ScaleVisible[1];
      s.right = config.ScaleVisible[2];
      s.bottom = config.ScaleVisible[3];
    }
    a.scales = s;
    // Each scale shown takes kThick pixels, and at least one pixel must remain for the view. So
    // with both left and right scales, the width must be more than 2 * kThick.
    const int across = (s.left + s.right) * kThick, down = (s.top + s.bottom) * kThick;
    if (a.width <= across || a.height <= down) return Fail(err, "--size leaves no room for the view within the scales");
  }
  if (opts.Has("background")) {
    const std::string b = opts.Value("background");
    constexpr int kBlack = 0, kWhite = 19;  // in the palette
    double index = -1;
    // The names map to palette indices 0 and 19. A number must be a whole index in that range: "7"
    // is accepted and "7.5" is refused.
    if (b == "black") a.background = kBlack;
    else if (b == "white") a.background = kWhite;
    else if (platform::ReadNumber(b, index) && index >= 0 && index <= kWhite && index == std::floor(index))
      a.background = static_cast<int>(index);
    else return Fail(err, "--background wants white, black or a colour index of 0 to 19");
  }
  // !(timeout > 0) also refuses NaN. The upper limit is one day.
  if (opts.Has("timeout") &&
      (!platform::ReadNumber(opts.Value("timeout"), a.timeout) || !(a.timeout > 0) || a.timeout > 86400))
    return Fail(err, "--timeout wants seconds, more than 0 and at most 86400");
  // The limit is in whole MiB, from 64 up to 1048576.
  if (opts.Has("max-memory") && (!platform::ReadNumber(opts.Value("max-memory"), a.maxMemory) ||
                                 a.maxMemory != std::floor(a.maxMemory) || a.maxMemory < 64 || a.maxMemory > 1048576))
    return Fail(err, "--max-memory wants whole MiB from 64 to 1048576");
  const platform::ColorTable colors = platform::ColorTable::FromDefaultPalette();
  if (opts.Has("grid")) {
    // The grid defaults depend on the configuration's units, its screen colour and the palette
    // size. The grid sub-options given without --grid are refused.
    const view::TGridSettings g = view::DefaultGridSettings(config.UnitFactor, config.ScreenColorIndex, colors.Count());
    if (!ReadGrid(opts, g, colors.Count(), a, err)) return false;
  } else if (opts.Has("grid-origin") || opts.Has("grid-iso") || opts.Has("grid-crosses") || opts.Has("grid-color")) {
    return Fail(err, "the grid options go with --grid SX[,SY]");
  }
  return true;
}

// One scale of the picture, placed as the window places it: the top and
// bottom ones across the whole width, the left and right ones between.
struct TPlacedScale {
  const char* side;
  view::TScreenScale scale;
  int x = 0, y = 0;
};

// Strips are added in the order bottom, right, top, left. The top and bottom strips span the full
// width; the left and right strips run between them, shorter by each horizontal strip shown. Each
// scale gets the window's range along its own axis over the view's pixels. The offset is the
// view's start less the strip's own origin, so the ticks line up with the view.
std::vector<TPlacedScale> PlaceScales(const TScaleSides& s, const TRenderArgs& a, const view::TOpenCanvas& v) {
  std::vector<TPlacedScale> out;
  const view::TWindowRect& w = v.Window();
  auto add = [&](const char* side, view::TScaleType type, int x, int y, int width, int height) {
    TPlacedScale p{side, {}, x, y};
    p.scale.SetScaleType(type);
    p.scale.SetSize(width, height);
    if (p.scale.Vertical())
      p.scale.SetRange(w.y1, w.y2, v.Top() - y, v.ViewHeight());
    else
      p.scale.SetRange(w.x1, w.x2, v.Left() - x, v.ViewWidth());
    out.push_back(std::move(p));
  };
  const int top = s.top ? kThick : 0, bottom = s.bottom ? kThick : 0;
  if (s.bottom) add("bottom", view::TScaleType::Bottom, 0, a.height - kThick, a.width, kThick);
  if (s.right) add("right", view::TScaleType::Right, a.width - kThick, top, kThick, a.height - top - bottom);
  if (s.top) add("top", view::TScaleType::Top, 0, 0, a.width, kThick);
  if (s.left) add("left", view::TScaleType::Left, 0, top, kThick, a.height - top - bottom);
  return out;
}

const char* KindName(view::TTickKind k) {
  return k == view::TTickKind::Decade ? "decade" : k == view::TTickKind::Half ? "half" : "minor";
}

// This writes one compact JSON line: the picture size and the view rectangle in pixels, the window
// in drawing units, and, when asked for, the grid lattices and each scale's ticks.
void WriteRenderJson(std::ostream& out, const std::string& png, const TRenderArgs& a, const view::TOpenCanvas& v,
                     const std::vector<TPlacedScale>& scales, bool gridDrawn) {
  app::TJsonWriter j(out, app::TJsonSpacing::Compact);
  j.BeginObject().Key("png").String(png).Key("size").BeginArray().Integer(a.width).Integer(a.height).End();
  j.Key("view").BeginObject().Key("left").Integer(v.Left()).Key("top").Integer(v.Top());
  j.Key("width").Integer(v.ViewWidth()).Key("height").Integer(v.ViewHeight()).End();
  const view::TWindowRect& w = v.Window();
  j.Key("window").BeginArray().Number(w.x1).Number(w.y1).Number(w.x2).Number(w.y2).End();
  if (a.grid) {
    view::TGridLattice l[2];
    const int n = view::GridLattices(*a.grid, w.x1, w.y1, w.x2, w.y2, l);
    j.Key("grid").BeginObject().Key("lattices").BeginArray();
    for (int i = 0; i < n; ++i) {
      j.BeginObject().Key("x0").Number(l[i].x0).Key("y0").Number(l[i].y0).Key("sx").Number(l[i].sx);
      j.Key("sy").Number(l[i].sy).Key("nx").Integer(l[i].nx).Key("ny").Integer(l[i].ny).End();
    }
    j.End().Key("drawn").Bool(gridDrawn).End();
  }
  if (a.scales) {
    j.Key("scales").BeginArray();
    for (const TPlacedScale& p : scales) {
      const view::TScaleStep step = p.scale.Step();
      j.BeginObject().Key("side").String(p.side).Key("scaleType").Integer(static_cast<int>(p.scale.ScaleType()));
      j.Key("range").BeginArray().Number(p.scale.RangeMin()).Number(p.scale.RangeMax()).End();
      j.Key("step").Number(step.step).Key("decimals").Integer(step.decimals).Key("ticks").BeginArray();
      for (const view::TScaleTick& t : p.scale.Ticks()) {
        j.BeginObject().Key("value").Number(t.value);
        // A tick's place in the picture is the strip's origin plus its position in the strip,
        // along y for vertical scales and along x otherwise.
        j.Key(p.scale.Vertical() ? "y" : "x").Integer((p.scale.Vertical() ? p.y : p.x) + t.pos);
        j.Key("kind").String(KindName(t.kind));
        if (!t.label.empty()) j.Key("label").String(t.label);
        j.End();
      }
      j.End().End();
    }
    j.End();
  }
  j.End();
  out << "\n";
}

// Ends the process with exit status 1 when reading and drawing take longer
// than the time given: thumbnailers hand us any file a user downloaded, and
// none of them may hang the file manager. The picture is written after the
// watch ends, so an ended run leaves no file behind.
class Watchdog {
 public:
  explicit Watchdog(double seconds) {
    // With no timeout, no thread starts, and Stop then returns at once.
    if (seconds <= 0) return;
    thread_ = std::thread([this, seconds] {
      std::unique_lock lock(mutex_);
      // wait_for with a predicate returns true when Stop has set finished_ before the time runs
      // out, and it ignores spurious wakeups. Only a real timeout goes on past this line.
      if (done_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return finished_; })) return;
      static constexpr char kMessage[] = "quillmar-cli render: timed out\n";
      (void)!::write(2, kMessage, sizeof kMessage - 1);
      ::_exit(kExitFailure);
    });
  }
  ~Watchdog() { Stop(); }
  // The watchdog cannot be copied because the thread holds this.
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  void Stop() {
    // A second call finds the thread already joined and returns.
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      // finished_ is set under the lock, so the waiting thread cannot miss it between its check
      // and its wait.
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

// Bounds the process's address space, so that a file that would need more
// ends the run (the allocation fails, quillmar-cli exits 1) instead of
// making the machine swap. The sanitizers' shadow memory needs the whole
// address space: their builds only say the limit is not applied.
void LimitMemory(double mebibytes, std::ostream& err) {
  // A value of zero or less means no limit.
  if (mebibytes <= 0) return;
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  constexpr bool kSanitized = true;
#else
  constexpr bool kSanitized = false;
#endif
#else
  constexpr bool kSanitized = false;
#endif
  if (kSanitized) {
    err << "quillmar-cli render: --max-memory is not applied in a sanitizer build\n";
    return;
  }
  // MiB become bytes: 512 gives 536870912.
  const auto bytes = static_cast<rlim_t>(mebibytes * 1024 * 1024);
  rlimit limit{};
  // Only the soft limit changes, and only when the hard limit is unlimited or above the request.
  // When getrlimit fails, or the hard limit is lower, the limit stays as it was.
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && (limit.rlim_max == RLIM_INFINITY || bytes < limit.rlim_max)) {
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_AS, &limit);
  }
}

// Whether DrawGrid draws anything of these settings over that window.
bool GridDrawn(const view::TGridSettings& g, const view::TWindowRect& w) {
  view::TGridLattice l[2];
  const int n = view::GridLattices(g, w.x1, w.y1, w.x2, w.y2, l);
  // A net grid may have -1 lines per axis; a grid of crosses needs at least 0.
  const long long first = g.net ? -1 : 0;
  for (int i = 0; i < n; ++i)
    if (l[i].nx >= first && l[i].ny >= first && (l[i].nx + 2) * (l[i].ny + 2) <= 400000) return true;
  return false;
}

// A program made with a lower-left origin moved back onto the geometry it
// was made from (the layers named, or the visible ones), as the window's
// preview places it. The exit status, with a message on `err` unless 0.
int PlaceToolpath(const Options& opts, const TVerbConfiguration& config, cam::TGcodeProgram& program,
                   std::ostream& err) {
  cam::TToolpathSettings s;
  // The origin defaults to drawing. A drawing-origin program already lies on the geometry, so
  // nothing more is loaded for it.
  const std::string origin = opts.Has("toolpath-origin") ? opts.Value("toolpath-origin") : "drawing";
  if (!cam::ParseOrigin(origin, s.origin)) {
    err << "quillmar-cli render: --toolpath-origin takes drawing or lower-left\n";
    return kExitUsage;
  }
  if (s.origin == cam::TOrigin::Drawing) return kExitOk;
  // For a lower-left origin, the drawing is loaded a second time, into a workspace, to find the
  // placement.
  if (opts.Has("fonts-dir")) config.Record().FontsDir = opts.Value("fonts-dir");
  std::ostringstream quiet;
  app::TScriptRunner runner(quiet, err, {}, &config.Record());
  app::TWorkspace& ws = runner.Workspace();
  ws.ApplyConfiguration(config.Record());
  const std::string in = opts.positional[0];
  if (ws.Document().Load(in, app::LoadKindOf(in)) != 0) {
    err << "quillmar-cli render: " << in << ": the file cannot be read\n";
    return kExitFailure;
  }
  // The units follow the program that was read, so the placement is measured in the same units.
  s.units = program.inches ? cam::TOutputUnits::In : cam::TOutputUnits::Mm;
  s.marked = false;
  // --toolpath-layer may be given more than once. Without it, the names of the visible layers are
  // taken, in UTF-8.
  s.layers = opts.All("toolpath-layer");
  if (s.layers.empty()) {
    TCadLayout& layout = ws.Document().Layout();
    for (int i = 0; i < layout.LayerCount(); ++i)
      if (layout.LayerAt(i)->IsVisible()) s.layers.push_back(platform::AnyTextToUtf8(layout.LayerAt(i)->Name()));
  }
  cam::TPlacement at;
  if (const cam::TCamResult r = app::ToolpathPlacement(ws, s, at); !r.ok()) {
    err << "quillmar-cli render: " << r.message << "\n";
    return cam::ExitStatusOf(r.status);
  }
  cam::PlaceInDrawing(program, at);
  return kExitOk;
}

}  // namespace

int RunRender(const Options& opts, std::ostream& out, std::ostream& err) {
  if (opts.positional.size() != 1 || !opts.Has("png")) {
    err << "quillmar-cli render: expected a drawing file and --png OUT\n";
    return kExitUsage;
  }
  // The watch starts once the options are read, so it times loading and drawing. The memory limit
  // is set before the drawing is loaded.
  const TVerbConfiguration config = ReadVerbConfiguration(opts);
  TRenderArgs a;
  if (!ReadRenderArgs(opts, config.Record(), a, err)) return kExitUsage;
  const int w = a.width, h = a.height;
  Watchdog watch(a.timeout);
  LimitMemory(a.maxMemory, err);
  TLoadedDrawing d;
  if (!LoadForVerb("render", opts.positional[0], d, err)) return kExitFailure;
  // A G-code program of this program's subset, drawn over the drawing.
  std::optional<cam::TGcodeProgram> toolpath;
  if (opts.values.count("toolpath")) {
    std::string bytes;
    const std::string file = opts.Value("toolpath");
    // A non-zero result from ReadWholeFile is an errno value for strerror.
    if (const int e = platform::ReadWholeFile(file, bytes); e != 0) {
      err << "quillmar-cli render: cannot read " << file << ": " << std::strerror(e) << "\n";
      return kExitFailure;
    }
    toolpath.emplace();
    if (const cam::TCamResult r = cam::ReadGcode(bytes, *toolpath); !r.ok()) {
      err << "quillmar-cli render: " << file << ": " << r.message << "\n";
      return kExitFailure;
    }
    // A placement that fails returns its own exit status.
    if (const int status = PlaceToolpath(opts, config, *toolpath, err); status != kExitOk) return status;
  }
  const TVerbText text = LoadVerbText("render", opts.positional[0], opts, config.Record(), config.model, d, err);
  // The layers go into a layout, whose settings their entities read.
  TCadLayout layout;
  layout.SetSettings(&config.model);
  for (auto& layer : d.layers) layout.AdoptLayer(std::move(layer));
  view::TOpenCanvas canvas;
  // Program units (mm or in) into drawing units.
  const double toolpathScale = toolpath ? (toolpath->inches ? 25.4 : 1) / config.model.unitFactor : 1;
  // content is the canvas's content only until RebuildView has run.
  LayersContent content(layout, *text.text, opts.Has("fill"), toolpath ? &*toolpath : nullptr, toolpathScale);
  canvas.SetContent(&content);
  view::SetScreenColor(canvas, a.background.value_or(config.Record().ScreenColorIndex));
  const TScaleSides sides = a.scales.value_or(TScaleSides{});
  const int left = sides.left ? kThick : 0, top = sides.top ? kThick : 0;
  // The view sits inside the scale strips. Its height is h less the top and bottom strips shown,
  // and its width is w less the left and right ones.
  canvas.SetViewBounds(left, top, h - top - (sides.bottom ? kThick : 0), w - left - (sides.right ? kThick : 0));
  if (a.window) {
    const auto& v = *a.window;
    canvas.SetContentExtents({v[0], v[1]}, {v[2], v[3]});
    // --view is fitted with factor 1.
    canvas.FitToExtents(1);
  } else {
    TBox box;
    // The zoom-all box is the union of the visible layers, the text and the toolpath, using only
    // those that have extents.
    const bool layers = VisibleExtents(layout, box);
    TBox textBox;
    if (text.text->Extents(false, textBox)) {
      box = layers ? TBox{{std::min(box.Min.x, textBox.Min.x), std::min(box.Min.y, textBox.Min.y)},
                          {std::max(box.Max.x, textBox.Max.x), std::max(box.Max.y, textBox.Max.y)}}
                   : textBox;
    }
    TPointD tmin, tmax;
    const bool path = toolpath && cam::ToolpathExtents(*toolpath, toolpathScale, tmin, tmax);
    if (path) {
      // When neither the layers nor the text hold anything, box is discarded and the toolpath's
      // own box is used instead.
      const bool any = layers || text.text->CharacterCount() > 0;
      box = any ? TBox{{std::min(box.Min.x, tmin.x), std::min(box.Min.y, tmin.y)},
                       {std::max(box.Max.x, tmax.x), std::max(box.Max.y, tmax.y)}}
                : TBox{tmin, tmax};
    }
    // With nothing to show, no extents are set and FitToExtents is not called.
    if (layers || text.text->CharacterCount() > 0 || path) {
      canvas.SetContentExtents(box.Min, box.Max);
      // Zoom-all uses a fit factor of 1.2, where --view uses 1.
      canvas.FitToExtents(1.2);
    }
  }
  canvas.RebuildView();
  // The content is detached once the view is built. Any grid is added as an overlay and drawn by
  // Refresh.
  canvas.SetContent(nullptr);
  if (a.grid) {
    const view::TGridSettings grid = *a.grid;
    canvas.SetOverlay(view::Overlay::Grid, [grid](view::TOpenCanvas& v) { view::DrawGrid(grid, v); });
    canvas.Refresh();
  }
  // With a grid, the window image is used, since the overlay is drawn there; without one, the
  // buffer is used.
  const view::TRaster& drawn = a.grid ? canvas.WindowImage() : canvas.BufferImage();
  std::vector<TPlacedScale> scales;
  view::TRaster picture;
  if (a.scales) {
    // The labels are drawn by Qt.
    const view::TOffscreenApp app;
    const view::TQtLabelText labels(view::ScaleLabelFont());
    // The picture starts grey (192, 192, 192). The view's area of the drawn image is stretched in
    // at its place, then each painted scale strip at its own place.
    picture.Resize(w, h, view::PackRgb({192, 192, 192}));
    picture.StretchFrom(drawn, canvas.Left(), canvas.Top(), canvas.Left() + canvas.ViewWidth(),
                        canvas.Top() + canvas.ViewHeight());
    scales = PlaceScales(sides, a, canvas);
    view::TRaster strip;
    for (const TPlacedScale& p : scales) {
      p.scale.Paint(strip, labels);
      picture.StretchFrom(strip, p.x, p.y, p.x + strip.Width(), p.y + strip.Height());
    }
  }
  const view::TRaster& image = a.scales ? picture : drawn;
  // The watch is stopped here, so a timeout cannot end the process while SaveRasterPng is writing.
  watch.Stop();
  // A non-zero return is an errno value for strerror.
  if (int e = view::SaveRasterPng(image, opts.Value("png"))) {
    err << "quillmar-cli render: cannot write " << opts.Value("png") << ": " << std::strerror(e) << "\n";
    return kExitFailure;
  }
  if (opts.Has("json"))
    WriteRenderJson(out, opts.Value("png"), a, canvas, scales, a.grid && GridDrawn(*a.grid, canvas.Window()));
  else
    out << opts.Value("png") << ": " << w << "x" << h << "\n";
  return kExitOk;
}

}  // namespace qm::cli
