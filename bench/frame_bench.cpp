// Frames of the screen as the window draws them, each beside a floor in the same run that puts
// the same glyph runs and decoded pictures on a surface of the same size with cairo alone.
//
// The app runs in-process on a fresh home with kestrel-services (bench/app_session.h), on the
// 375 × 667 screen at 2 pixels a point (750 × 1334 pixels); ui::ScreenRenderer draws each frame
// as the window does: the layout, the parts that changed, every layer there (backgrounds,
// borders, text, pictures, the bars over them) onto the kept picture.
//
// The community home in mid-scroll: the seeded home with its pictures, scrolled to the middle of
// its first page; a frame moves it by one point, back and forth, and draws what that changed (the
// table under the bars). The floor draws the glyph runs and picture slices that very frame drew
// (recorded once per offset with ui::DrawingRecorder: glyphs, fonts, colours, transforms, clips,
// the pictures' pixels) into the same damaged parts, cleared to white first.
//
// The player with 300 danmaku in flight: the seeded video in the player turned on its side, its
// picture held (the video paused; its decoding is no drawing) and 300 danmaku of one text flying
// over it; a frame draws them where the clock has brought them (the overlay redrawn over the
// picture). The floor draws, into the same part, the pictures and texts of that part without the
// danmaku (recorded once) and the danmaku's own glyph runs (recorded once from one item) at the
// places worked out from a plain copy of the flights at the same clock. Every few seconds both
// place their items again (outside the timing) before they would leave.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/app_session.h"
#include "bench/goals.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/media/player/movie_container_viewer.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/base/config.h"
#include "platform/media/video/video_player.h"
#include "platform/ui/image/drawing_recorder.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/render/screen_renderer.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/text/glyph_renderer.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

constexpr double kScale = 2;

// ---- The floor's drawing -------------------------------------------------------------------

// Recorded drawings made ready for cairo once (glyph arrays, picture surfaces and patterns),
// then put on a surface as they were drawn, moved by a device offset.
class Replay {
 public:
  explicit Replay(const std::vector<ui::RecordedDrawing>& drawings) {
    for (const auto& d : drawings) {
      Item item;
      item.drawing = &d;
      if (d.face) {
        for (const auto& g : d.glyphs) item.glyphs.push_back({g.index, g.x, g.y});
        glyphs_ += d.glyphs.size();
      } else if (d.pixels) {
        item.surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(d.pixels->data())), CAIRO_FORMAT_ARGB32,
            d.pixels->width(), d.pixels->height(), d.pixels->strideBytes());
        if (d.tile) {
          item.sub = cairo_surface_create_for_rectangle(item.surface, d.source.x(), d.source.y(), d.source.width(),
                                                        d.source.height());
          item.pattern = cairo_pattern_create_for_surface(item.sub);
          cairo_pattern_set_extend(item.pattern, CAIRO_EXTEND_REPEAT);
          cairo_matrix_t m;
          cairo_matrix_init_scale(&m, d.imageScale, d.imageScale);
          cairo_matrix_translate(&m, -d.target.x(), -d.target.y());
          cairo_pattern_set_matrix(item.pattern, &m);
        } else {
          item.pattern = cairo_pattern_create_for_surface(item.surface);
          cairo_pattern_set_extend(item.pattern, CAIRO_EXTEND_PAD);
          cairo_matrix_t m;
          cairo_matrix_init_translate(&m, d.source.x(), d.source.y());
          cairo_matrix_scale(&m, d.source.width() / d.target.width(), d.source.height() / d.target.height());
          cairo_matrix_translate(&m, -d.target.x(), -d.target.y());
          cairo_pattern_set_matrix(item.pattern, &m);
          if (d.source.width() == 1 && d.source.height() == 1) cairo_pattern_set_filter(item.pattern, CAIRO_FILTER_NEAREST);
        }
        if (d.pixels->width() * d.pixels->height() >= 10000) ++pictures_;
      }
      items_.push_back(std::move(item));
    }
  }
  ~Replay() {
    for (auto& item : items_) {
      if (item.pattern) cairo_pattern_destroy(item.pattern);
      if (item.sub) cairo_surface_destroy(item.sub);
      if (item.surface) cairo_surface_destroy(item.surface);
    }
  }
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  void draw(cairo_t* cr, double dx = 0, double dy = 0) const {
    for (const auto& item : items_) {
      const ui::RecordedDrawing& d = *item.drawing;
      cairo_save(cr);
      cairo_identity_matrix(cr);
      if (!d.clip.empty()) {
        for (const auto& r : d.clip) cairo_rectangle(cr, r.x() + dx, r.y() + dy, r.width(), r.height());
        cairo_clip(cr);
      }
      const ui::AffineTransform& t = d.toDevice;
      cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx + dx, t.ty + dy};
      cairo_set_matrix(cr, &m);
      if (d.face) {
        cairo_set_font_face(cr, static_cast<cairo_font_face_t*>(const_cast<void*>(d.face)));
        cairo_set_font_size(cr, d.size);
        cairo_set_source_rgba(cr, d.color.r, d.color.g, d.color.b, d.color.a);
        cairo_show_glyphs(cr, item.glyphs.data(), static_cast<int>(item.glyphs.size()));
      } else if (item.pattern) {
        cairo_rectangle(cr, d.target.x(), d.target.y(), d.target.width(), d.target.height());
        cairo_clip(cr);
        cairo_set_source(cr, item.pattern);
        if (d.alpha >= 1) {
          cairo_paint(cr);
        } else {
          cairo_paint_with_alpha(cr, d.alpha);
        }
      }
      cairo_restore(cr);
    }
  }
  std::size_t glyphs() const { return glyphs_; }
  std::size_t pictures() const { return pictures_; }

 private:
  struct Item {
    const ui::RecordedDrawing* drawing = nullptr;
    std::vector<cairo_glyph_t> glyphs;
    cairo_surface_t* surface = nullptr;
    cairo_surface_t* sub = nullptr;
    cairo_pattern_t* pattern = nullptr;
  };
  std::vector<Item> items_;
  std::size_t glyphs_ = 0, pictures_ = 0;
};

// A surface of the screen's pixels for the floor, white, with the text options the app's
// glyph drawing uses.
struct FloorSurface {
  FloorSurface() {
    ui::Size size = ui::Screen::main().bounds().size;
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(size.width * kScale),
                                         static_cast<int>(size.height * kScale));
    cr = cairo_create(surface);
    ui::applyGlyphOptions(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  ~FloorSurface() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Limits what follows to the parts (device pixels) and clears them to white.
  void begin(const std::vector<ui::Rect>& parts) {
    cairo_save(cr);
    for (const auto& r : parts) cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  void end() { cairo_restore(cr); }
  cairo_surface_t* surface;
  cairo_t* cr;
};

// Records what one frame of the screen draws.
std::vector<ui::RecordedDrawing> recordFrame(ui::ScreenRenderer& screen, bool* drew) {
  ui::DrawingRecorder recorder;
  ui::DrawingRecorder::install(&recorder);
  *drew = screen.update();
  ui::DrawingRecorder::install(nullptr);
  return std::move(recorder.drawings);
}

// ---- The community home in mid-scroll --------------------------------------------------------

struct HomeScroll {
  std::shared_ptr<ui::TableView> table;
  std::unique_ptr<ui::ScreenRenderer> screen;
  double offsets[2] = {0, 0};
  std::vector<ui::RecordedDrawing> drawn[2];
  std::vector<ui::Rect> damage[2];
  bool ready = false;
};

HomeScroll& homeScroll() {
  static HomeScroll* scroll = [] {
    auto* s = new HomeScroll();
    auto& session = bench::AppSession::shared();
    auto home = std::dynamic_pointer_cast<TVQGameCommunityTableViewController>(session.showTab(0));
    if (!home || !session.pump([&] { return home->tweetDataSources().size() >= 20; }, 30)) return s;
    s->table = home->tableView();
    // In mid-scroll at the post of the page with the most pictures (the page's order is the
    // server's shuffle), its top a quarter down the screen.
    long shown = 3;
    std::size_t most = 0;
    for (long row = 3; row < 17; ++row) {
      auto post = home->tweetDataSources()[static_cast<std::size_t>(row)];
      std::size_t pictures = post->attachResourceItem ? post->attachResourceItem->imageItems.value_or(std::vector<std::shared_ptr<TVQGameImageItem>>{}).size() : 0;
      if (pictures > most) {
        most = pictures;
        shown = row;
      }
    }
    double mid = std::max(0.0, s->table->rectForRowAtIndexPath(ui::IndexPath(0, shown)).y() - 160);
    s->table->setContentOffset(ui::Point(0, mid), false);
    // The pictures of the posts in view, and whatever comes once they show (the floating
    // activity's picture): the screen holds still before it is measured.
    for (int round = 0; round < 2; ++round) {
      session.waitForRequests();
      session.settle(1.0);
    }
    s->screen = std::make_unique<ui::ScreenRenderer>(kScale);
    s->screen->update();
    s->offsets[0] = mid + 1;
    s->offsets[1] = mid;
    bool drew = true;
    for (int k = 0; k < 2; ++k) {
      s->table->setContentOffset(ui::Point(0, s->offsets[k]), false);
      bool step = false;
      s->drawn[k] = recordFrame(*s->screen, &step);
      s->damage[k] = s->screen->lastDamagePixels();
      drew = drew && step;
    }
    s->ready = drew;
    return s;
  }();
  return *scroll;
}

void BM_CommunityHomeFrame(benchmark::State& state) {
  HomeScroll& s = homeScroll();
  if (!s.ready) {
    state.SkipWithError("the community home did not show its posts");
    return;
  }
  std::size_t i = 0, frames = 0;
  for (auto _ : state) {
    // One point on from where it is, or back.
    double to = s.table->contentOffset().y == s.offsets[0] ? s.offsets[1] : s.offsets[0];
    s.table->setContentOffset(ui::Point(0, to), false);
    frames += s.screen->update() ? 1 : 0;
    ++i;
  }
  if (frames != i) state.SkipWithError("a scroll step drew no frame");
  // The frames drew what was recorded for the floor: nothing came or went meanwhile.
  for (int step = 0; step < 2; ++step) {
    int k = s.table->contentOffset().y == s.offsets[0] ? 1 : 0;
    s.table->setContentOffset(ui::Point(0, s.offsets[k]), false);
    bool drew = false;
    if (recordFrame(*s.screen, &drew).size() != s.drawn[k].size() || !drew) {
      state.SkipWithError("the home changed while it was measured");
      break;
    }
  }
  double area = 0;
  for (const auto& r : s.screen->lastDamagePixels()) area += r.width() * r.height();
  state.counters["drawn_pixels"] = area;
}
BENCHMARK(BM_CommunityHomeFrame)->Unit(benchmark::kMillisecond);

void BM_CommunityHomeFrameFloor(benchmark::State& state) {
  HomeScroll& s = homeScroll();
  if (!s.ready) {
    state.SkipWithError("the community home did not show its posts");
    return;
  }
  Replay replays[2] = {Replay(s.drawn[0]), Replay(s.drawn[1])};
  FloorSurface floor;
  std::size_t i = 0;
  for (auto _ : state) {
    std::size_t k = i++ & 1;
    floor.begin(s.damage[k]);
    replays[k].draw(floor.cr);
    floor.end();
  }
  // The frame is the home with its texts and pictures, not an empty screen.
  if (replays[0].glyphs() < 100 || replays[0].pictures() < 2)
    state.SkipWithError("the frame shows too few texts or pictures");
  state.counters["glyphs"] = static_cast<double>(replays[0].glyphs());
  state.counters["pictures"] = static_cast<double>(replays[0].pictures());
}
BENCHMARK(BM_CommunityHomeFrameFloor)->Unit(benchmark::kMillisecond);

// ---- The player with 300 danmaku in flight -------------------------------------------------

constexpr int kDanmaku = 300;
constexpr double kReplaceAfter = 6;  // seconds of flight (of 10) before the items are placed again
const char* const kDanmakuText = "前方高能！这操作太秀了";

struct PlayerFrames {
  std::shared_ptr<MovieContainerViewer> viewer;
  std::shared_ptr<MoviePlayerBarrageView> overlay;
  std::unique_ptr<ui::ScreenRenderer> screen;
  std::vector<BarrageItemPtr> items;
  ui::Rect overlayPixels;                          // where the overlay shows, device pixels
  std::vector<ui::RecordedDrawing> under;          // the frame's part without the danmaku
  std::vector<ui::RecordedDrawing> item;           // one item's drawing, at its own origin
  double placedAt = 0;
  bool ready = false;

  void place() {
    for (auto& view : std::vector<ui::ViewPtr>(overlay->subviews())) view->removeFromSuperview();
    overlay->performBarrageAnimationWithBarragesModelArray(items);
    placedAt = ui::Layer::mediaTime();
    // A second of flight: they are on their way across.
    bench::AppSession::shared().settle(1.0);
  }
};

PlayerFrames& playerFrames() {
  static PlayerFrames* frames = [] {
    auto* p = new PlayerFrames();
    auto& session = bench::AppSession::shared();
    auto tabs = session.app()->tabBarController();
    if (!tabs) return p;
    // The player turns the phone on its side.
    ui::Size portrait = ui::Screen::main().bounds().size;
    ui::Screen::setMain(ui::Size(portrait.height, portrait.width), kScale);
    if (auto window = ui::Application::shared()->keyWindow()) {
      window->setFrame(ui::Rect(0, 0, portrait.height, portrait.width));
      window->layoutIfNeeded();
    }
    p->viewer = MovieContainerViewer::movieViewControllerWithContentPath(
        base::Config::serviceAddress("media") + "media/video-1.mp4", {});
    if (!p->viewer) return p;
    tabs->presentViewController(p->viewer, false);
    if (!session.pump([&] { return p->viewer->player()->isPlaying(); }, 30)) return p;
    session.settle(1.0);
    p->viewer->player()->pause();  // the picture stays; the danmaku fly on
    p->overlay = p->viewer->moviePlayerBarrageView();
    p->overlay->resume();
    for (int i = 0; i < kDanmaku; ++i) {
      auto item = std::make_shared<BarrageItemModel>();
      item->content = kDanmakuText;
      item->style = 1;
      p->items.push_back(std::move(item));
    }
    p->place();
    p->overlayPixels = p->overlay->convertRectTo(p->overlay->bounds(), nullptr);
    p->overlayPixels = ui::Rect(p->overlayPixels.x() * kScale, p->overlayPixels.y() * kScale,
                                p->overlayPixels.width() * kScale, p->overlayPixels.height() * kScale);
    p->screen = std::make_unique<ui::ScreenRenderer>(kScale);
    p->screen->update();
    // What the overlay's part shows without the danmaku, and one item alone.
    p->overlay->setHidden(true);
    p->screen->update();
    p->overlay->setHidden(false);
    p->screen->update();
    {
      ui::DrawingRecorder recorder;
      ui::DrawingRecorder::install(&recorder);
      ui::GraphicsContext context(ui::Screen::main().bounds().size, kScale, true);
      p->overlay->setHidden(true);
      ui::Renderer::drawScreen(context);
      p->overlay->setHidden(false);
      ui::DrawingRecorder::install(nullptr);
      // Only what lies in the overlay's part is drawn again in a frame.
      for (auto& d : recorder.drawings) {
        d.clip = {d.clip.empty() ? p->overlayPixels : d.clip.front().intersection(p->overlayPixels)};
        if (!d.clip.front().isEmpty()) p->under.push_back(std::move(d));
      }
    }
    if (auto one = std::dynamic_pointer_cast<VRBarrageView>(p->overlay->subviews().front())) {
      ui::DrawingRecorder recorder;
      ui::DrawingRecorder::install(&recorder);
      ui::Renderer::render(*one, kScale);
      ui::DrawingRecorder::install(nullptr);
      for (auto& d : recorder.drawings) d.clip.clear();  // clipped by the overlay's part instead
      p->item = std::move(recorder.drawings);
    }
    p->ready = p->overlay->flights().size() == static_cast<std::size_t>(kDanmaku) && !p->item.empty();
    return p;
  }();
  return *frames;
}

void BM_PlayerDanmakuFrame(benchmark::State& state) {
  PlayerFrames& p = playerFrames();
  if (!p.ready) {
    state.SkipWithError("the player did not show its video with 300 danmaku");
    return;
  }
  std::size_t frames = 0, drawn = 0;
  for (auto _ : state) {
    if (ui::Layer::mediaTime() - p.placedAt > kReplaceAfter) {
      state.PauseTiming();
      p.place();
      p.screen->update();
      state.ResumeTiming();
    }
    ++frames;
    drawn += p.screen->update() ? 1 : 0;
  }
  if (drawn != frames) state.SkipWithError("a frame drew nothing");
  // The part drawn is the overlay's.
  ui::Rect box = ui::Rect::null();
  for (const auto& r : p.screen->lastDamagePixels()) box = box.unionWith(r);
  if (!p.overlayPixels.contains(box)) state.SkipWithError("a frame drew outside the danmaku's part");
  state.counters["items"] = static_cast<double>(p.overlay->flights().size());
}
BENCHMARK(BM_PlayerDanmakuFrame)->Unit(benchmark::kMillisecond);

void BM_PlayerDanmakuFrameFloor(benchmark::State& state) {
  PlayerFrames& p = playerFrames();
  if (!p.ready) {
    state.SkipWithError("the player did not show its video with 300 danmaku");
    return;
  }
  const Replay under(p.under), item(p.item);
  const ui::Point origin(p.overlayPixels.x(), p.overlayPixels.y());
  std::vector<BarrageFlight> flights = p.overlay->flights();
  FloorSurface floor;
  std::size_t drawnItems = 0;
  for (auto _ : state) {
    if (ui::Layer::mediaTime() - p.placedAt > kReplaceAfter) {
      state.PauseTiming();
      p.place();
      flights = p.overlay->flights();
      state.ResumeTiming();
    }
    floor.begin({p.overlayPixels});
    under.draw(floor.cr);
    const double now = ui::Layer::mediaTime();
    drawnItems = 0;
    for (const auto& flight : flights) {
      ui::Rect at = flight.frameAt(now);
      // Items wholly outside the part show nothing (the renderer leaves them out too).
      if (at.maxX() <= 0 || at.minX() >= p.overlayPixels.width() / kScale) continue;
      item.draw(floor.cr, origin.x + at.x() * kScale, origin.y + at.y() * kScale);
      ++drawnItems;
    }
    floor.end();
  }
  // The frame is the video's picture with the danmaku over it.
  if (under.pictures() < 1) state.SkipWithError("the player shows no picture");
  state.counters["items"] = static_cast<double>(flights.size());
  state.counters["items_drawn"] = static_cast<double>(drawnItems);
}
BENCHMARK(BM_PlayerDanmakuFrameFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The home and the player share the app's one window: the player, once shown, stays turned on
  // its side over the home. So the home's runs all come first and the programs' runs are not
  // interleaved, whatever the command line asks.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string_view(argv[i]).starts_with("--benchmark_enable_random_interleaving")) continue;
    args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  int status = bench::runWithGoals(
      count, args.data(),
      {{"community home frame in mid-scroll", "BM_CommunityHomeFrame", "BM_CommunityHomeFrameFloor", 2.0},
       {"player frame, 300 danmaku in flight", "BM_PlayerDanmakuFrame", "BM_PlayerDanmakuFrameFloor", 2.0}});
  bench::AppSession::end();
  return status;
}
