#include "tests/kestrel/crawl/dead_control_crawler.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <typeinfo>

#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "platform/base/notification_center.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/media/audio/sound_output.h"
#include "platform/media/photos/image_manager.h"
#include "platform/net/image_downloader.h"
#include "platform/net/transport.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/segmented_control.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/controls/text_input.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/image/image.h"
#include "platform/ui/image/image_codec.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/table/table_view_cell.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace crawl {

namespace {

// A class's name as written ("ui::Button").
std::string className(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

bool answersTaps(const ui::View& view) {
  for (const auto& recognizer : view.gestureRecognizers()) {
    if (recognizer->isEnabled() && std::dynamic_pointer_cast<ui::TapGestureRecognizer>(recognizer)) return true;
  }
  return false;
}

template <class T>
std::shared_ptr<T> ancestorOf(const ui::View& view) {
  for (auto at = view.superview(); at; at = at->superview()) {
    if (auto found = std::dynamic_pointer_cast<T>(at)) return found;
  }
  return nullptr;
}

// A row of a list that lights up when touched.
bool isRow(const ui::View& view) {
  if (auto cell = dynamic_cast<const ui::TableViewCell*>(&view)) {
    auto table = ancestorOf<ui::TableView>(view);
    return table && table->allowsSelection() && !table->isEditing() &&
           cell->selectionStyle() != ui::TableViewCellSelectionStyle::None;
  }
  if (dynamic_cast<const ui::CollectionViewCell*>(&view)) {
    auto grid = ancestorOf<ui::CollectionView>(view);
    return grid && grid->allowsSelection();
  }
  return false;
}

// Whether the user sees the view as something to tap.
bool isTarget(const ui::View& view) {
  // A text already being edited takes a tap as a move of its caret.
  if (auto input = dynamic_cast<const ui::Responder*>(&view); input && input->isFirstResponder()) {
    if (dynamic_cast<const ui::TextField*>(&view) || dynamic_cast<const ui::TextView*>(&view)) return false;
  }
  if (auto control = dynamic_cast<const ui::Control*>(&view)) return control->isEnabled();
  if (auto text = dynamic_cast<const ui::TextView*>(&view); text && text->isEditable()) return true;
  return answersTaps(view) || isRow(view);
}

// The first words the view shows: a button's title, a field's text or placeholder, a label's text,
// else those of the first of its subviews that shows some.
std::string wordsOf(const ui::View& view) {
  if (view.isHidden() || view.alpha() <= 0.01) return {};
  if (auto button = dynamic_cast<const ui::Button*>(&view)) {
    if (auto title = button->currentTitle(); title && !title->empty()) return *title;
  }
  if (auto field = dynamic_cast<const ui::TextField*>(&view)) {
    return !field->text().empty() ? field->text() : field->placeholder();
  }
  if (auto label = dynamic_cast<const ui::Label*>(&view); label && !label->text().empty()) return label->text();
  for (const auto& sub : view.subviews()) {
    if (auto words = wordsOf(*sub); !words.empty()) return words;
  }
  return {};
}

// At most 16 characters of the words, on one line.
std::string shortWords(std::string words) {
  for (auto& c : words) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  size_t characters = 0, at = 0;
  for (; at < words.size(); ++at) {
    if ((static_cast<unsigned char>(words[at]) & 0xC0) != 0x80 && ++characters > 16) break;
  }
  return at < words.size() ? words.substr(0, at) + "…" : words;
}

std::string rowName(const ui::View& cell) {
  if (auto row = dynamic_cast<const ui::TableViewCell*>(&cell)) {
    if (auto table = ancestorOf<ui::TableView>(cell)) {
      if (auto path = table->indexPathForCell(*row)) {
        return "row " + std::to_string(path->section) + "." + std::to_string(path->row);
      }
    }
  }
  if (auto item = dynamic_cast<const ui::CollectionViewCell*>(&cell)) {
    if (auto grid = ancestorOf<ui::CollectionView>(cell)) {
      if (auto path = grid->indexPathForCell(*item)) {
        return "item " + std::to_string(path->section) + "." + std::to_string(path->item());
      }
    }
  }
  return "row";
}

// A row's own place in its list, or none for a view that is no row of a list.
std::optional<std::string> rowPlace(const ui::View& view) {
  if (!dynamic_cast<const ui::TableViewCell*>(&view) && !dynamic_cast<const ui::CollectionViewCell*>(&view)) return std::nullopt;
  std::string name = rowName(view);
  return name == "row" ? std::nullopt : std::optional<std::string>(name);
}

// A section's header or footer's own place in its table, or none for a view that is neither.
std::optional<std::string> sectionPlace(const ui::View& view, const ui::ViewPtr& above) {
  auto table = std::dynamic_pointer_cast<ui::TableView>(above);
  if (!table) return std::nullopt;
  for (long section = 0; section < table->numberOfSections(); ++section) {
    if (table->headerViewForSection(section).get() == &view) return "header " + std::to_string(section);
    if (table->footerViewForSection(section).get() == &view) return "footer " + std::to_string(section);
  }
  return std::nullopt;
}

// The view's place in the view tree (see Target::path). Rows, and sections' headers and footers,
// go by their index paths and sections, since a list orders its cells and headers as it reuses
// them; every other view by its number among its siblings of the same kind, so that a view of
// another kind coming or going beside it does not move it.
std::string treePath(const ui::View& view) {
  std::string path;
  const ui::View* at = &view;
  for (auto above = at->superview(); above; at = above.get(), above = above->superview()) {
    std::string step;
    if (auto row = rowPlace(*at)) {
      step = *row;
    } else if (auto section = sectionPlace(*at, above)) {
      step = *section;
    } else {
      const std::string kind = classOf(*at);
      size_t number = 0;
      for (const auto& sibling : above->subviews()) {
        if (sibling.get() == at) break;
        if (classOf(*sibling) == kind) ++number;
      }
      step = kind + "[" + std::to_string(number) + "]";
    }
    path = "/" + step + path;
  }
  const auto windows = ui::Application::shared()->windows();
  const auto window = std::find_if(windows.begin(), windows.end(), [at](const auto& w) { return w.get() == at; });
  return "window " + std::to_string(window - windows.begin()) + path;
}

// The view a touch at the screen point lands on: the front window's.
ui::ViewPtr hitAt(const ui::Point& screen) { return ui::Application::shared()->viewForTouchAt(screen); }

// Whether a touch that lands on `hit` goes to `target`: the nearest place to tap at or above
// the hit view is the target itself.
bool reachesTarget(const ui::ViewPtr& hit, const ui::View& target) {
  for (auto at = hit; at; at = at->superview()) {
    if (at.get() == &target) return true;
    if (isTarget(*at)) return false;
  }
  return false;
}

// Each segment of a segmented control is a place of its own; the one selected shows its page
// already (a tap there changes nothing, as the user expects).
void collectSegments(const std::shared_ptr<ui::SegmentedControl>& control, std::vector<Target>& out) {
  auto window = control->window();
  if (!window || !control->isEnabled()) return;
  for (size_t index = 0; index < control->numberOfSegments(); ++index) {
    if (static_cast<long>(index) == control->selectedSegmentIndex() && !control->isMomentary()) continue;
    if (!control->isEnabledForSegment(index)) continue;
    auto local = control->segmentRect(index).center();
    auto screen = window->convertToScreen(control->convertPointTo(local, nullptr));
    if (!reachesTarget(hitAt(screen), *control)) continue;
    Target target;
    target.view = control;
    target.point = screen;
    target.key = "ui::SegmentedControl segment " + std::to_string(index);
    target.path = treePath(*control) + " segment " + std::to_string(index);
    target.name = "ui::SegmentedControl \"" + shortWords(control->titleForSegment(index).value_or("")) + "\"";
    out.push_back(std::move(target));
  }
}

void collectTargets(const ui::ViewPtr& view, std::vector<Target>& out) {
  if (!view || view->isHidden() || view->alpha() <= 0.01 || !view->isUserInteractionEnabled()) return;
  if (auto segments = std::dynamic_pointer_cast<ui::SegmentedControl>(view)) {
    collectSegments(segments, out);
    return;
  }
  if (isTarget(*view)) {
    if (auto point = tapPoint(*view)) {
      Target target;
      target.view = view;
      target.point = *point;
      target.row = isRow(*view);
      target.path = treePath(*view);
      std::string words = shortWords(wordsOf(*view));
      auto at = view->window() ? view->window()->convertFromScreen(*point) : *point;
      char place[48];
      std::snprintf(place, sizeof place, " @%.0f,%.0f", at.x, at.y);
      std::string row;
      if (!target.row) {
        for (auto above = view->superview(); above; above = above->superview()) {
          if (isRow(*above)) {
            row = " in " + rowName(*above);
            break;
          }
        }
      }
      if (target.row) {
        target.key = classOf(*view) + " " + rowName(*view);
        target.name = target.key + (words.empty() ? "" : " \"" + words + "\"");
      } else {
        target.key = classOf(*view) + place + row;
        target.name = classOf(*view) + (words.empty() ? place : " \"" + words + "\"") + row;
      }
      out.push_back(std::move(target));
    }
  }
  for (const auto& sub : view->subviews()) collectTargets(sub, out);
}

// The pages shown: every visible window's controllers, what each navigation stack holds, the
// selected tab, the children and what is presented.
void describeControllers(const std::shared_ptr<ui::ViewController>& controller, std::string& out) {
  if (!controller) return;
  char address[32];
  std::snprintf(address, sizeof address, "@%p", static_cast<const void*>(controller.get()));
  const ui::ViewController& shown = *controller;
  out += className(typeid(shown)) + address + "[";
  if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller)) {
    for (const auto& page : navigation->viewControllers()) describeControllers(page, out);
  } else if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(controller)) {
    out += std::to_string(tabs->selectedIndex());
    describeControllers(tabs->selectedViewController(), out);
  } else {
    for (const auto& child : controller->childViewControllers()) describeControllers(child, out);
  }
  out += "]";
}

std::string shownPages() {
  std::string out;
  for (const auto& window : ui::Application::shared()->windows()) {
    if (window->isHidden()) continue;
    auto root = std::dynamic_pointer_cast<ui::ViewController>(window->rootViewController());
    describeControllers(root, out);
    for (auto shown = root ? root->presentedViewController() : nullptr; shown; shown = shown->presentedViewController()) {
      out += "^";
      describeControllers(shown, out);
      if (shown->presentedViewController() == shown) break;
    }
    out += ";";
  }
  return out;
}

// What the screen does when left alone after it opens, learnt from two openings with no tap:
// the pixels that move by themselves (a carousel, a countdown), and those that differ from one
// opening to the next.
struct IdleScreen {
  ui::Bitmap before, after;
  std::vector<bool> moving;  // widened by two pixels
  std::vector<bool> noise;
};

std::vector<bool> widenedDifference(const ui::Bitmap& a, const ui::Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return {};
  const int w = a.width(), h = a.height();
  std::vector<bool> changed(static_cast<size_t>(w) * h, false);
  for (int y = 0; y < h; ++y) {
    const auto* ra = a.row(y);
    const auto* rb = b.row(y);
    for (int x = 0; x < w; ++x) {
      if (ra[x] == rb[x]) continue;
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          int px = x + dx, py = y + dy;
          if (px >= 0 && py >= 0 && px < w && py < h) changed[static_cast<size_t>(py) * w + px] = true;
        }
      }
    }
  }
  return changed;
}

// Whether the tap changed the drawing. A pixel counts when it changed across the tap, unless it
// differs between openings anyway, or it moves by itself and did what it does with no tap (the
// tap's opening showed it as the idle one did, before and after). `idle` is the idle screen after
// as much time as the tap was given.
bool tapChangedDrawing(const ui::Bitmap& before, const ui::Bitmap& after, const IdleScreen& idle) {
  if (before.width() != after.width() || before.height() != after.height()) return true;
  const bool sameSize = idle.before.width() == before.width() && idle.before.height() == before.height() &&
                        idle.after.width() == after.width() && idle.after.height() == after.height();
  const int w = before.width(), h = before.height();
  int count = 0;
  for (int y = 0; y < h; ++y) {
    const auto* rb = before.row(y);
    const auto* ra = after.row(y);
    for (int x = 0; x < w; ++x) {
      if (rb[x] == ra[x]) continue;
      const size_t at = static_cast<size_t>(y) * w + x;
      if (!idle.noise.empty() && idle.noise[at]) continue;
      if (!idle.moving.empty() && idle.moving[at]) {
        if (!sameSize) continue;
        if (rb[x] != idle.before.row(y)[x] || ra[x] == idle.after.row(y)[x]) continue;
      }
      if (++count > 2) return true;
    }
  }
  return false;
}

// The rows and items a tap on a row may leave selected.
struct Selection {
  std::shared_ptr<ui::TableView> table;
  std::shared_ptr<ui::CollectionView> grid;
  std::vector<ui::IndexPath> before;
};

Selection selectionAround(const Target& target) {
  Selection selection;
  auto view = target.view.lock();
  if (!target.row || !view) return selection;
  if ((selection.table = ancestorOf<ui::TableView>(*view))) {
    selection.before = selection.table->indexPathsForSelectedRows();
  } else if ((selection.grid = ancestorOf<ui::CollectionView>(*view))) {
    selection.before = selection.grid->indexPathsForSelectedItems();
  }
  return selection;
}

// A row the tap only selected is not a change: the selection is undone before the drawing is
// compared (a row whose page chose to keep it selected shows its effect elsewhere).
void undoSelection(const Selection& selection) {
  auto kept = [&](const ui::IndexPath& path) {
    return std::find(selection.before.begin(), selection.before.end(), path) != selection.before.end();
  };
  if (selection.table) {
    for (const auto& path : selection.table->indexPathsForSelectedRows()) {
      if (!kept(path)) selection.table->deselectRowAtIndexPath(path, false);
    }
  } else if (selection.grid) {
    for (const auto& path : selection.grid->indexPathsForSelectedItems()) {
      if (!kept(path)) selection.grid->deselectItemAtIndexPath(path, false);
    }
  }
}

// What happened while a tap (or nothing) was given its time.
struct Sample {
  ui::Bitmap before, after;
  ui::Bitmap lateAfter;  // the screen left alone: also after the time a late tap is given
  bool pagesChanged = false;
  bool late = false;  // given more time, real and virtual, after it first showed nothing
  std::vector<std::string> requests, notifications, openedURLs, sounds;
};

// Real seconds a tap that showed nothing is given for work on other threads (a websocket's
// reply, a decoder) before it is called dead.
constexpr double kLateRealSeconds = 0.3;
// And virtual seconds.
constexpr double kLateTime = 0.6;

Sample sample(const Target* target, const std::function<std::vector<std::string>()>& takeRequests,
              const std::function<bool(const Sample&)>& showedEffect) {
  Sample out;
  waitForQuiet();
  if (takeRequests) takeRequests();
  auto app = ui::Application::shared();
  const size_t urls = app->openedURLs().size();
  const size_t sounds = media::SoundOutput::played().size();
  const std::string pages = shownPages();
  out.before = drawScreen();
  auto names = std::make_shared<std::vector<std::string>>();
  auto token = base::NotificationCenter::defaultCenter().addObserver(
      "", nullptr, [names](const base::Notification& note) { names->push_back(note.name); });
  Selection selection;
  if (target) {
    selection = selectionAround(*target);
    ui::input::tapAt(target->point);
  } else {
    base::RunLoop::main().advance(0.05);
  }
  auto collect = [&] {
    undoSelection(selection);
    waitForQuiet();
    out.after = drawScreen();
    out.notifications = *names;
    out.pagesChanged = shownPages() != pages;
    if (takeRequests) {
      auto more = takeRequests();
      out.requests.insert(out.requests.end(), more.begin(), more.end());
    }
    const auto& opened = app->openedURLs();
    out.openedURLs.assign(opened.begin() + static_cast<long>(std::min(urls, opened.size())), opened.end());
    out.sounds.clear();
    const auto played = media::SoundOutput::played();
    for (size_t i = sounds; i < played.size(); ++i) {
      if (played[i].source != media::kInputClickSource) out.sounds.push_back(played[i].source);
    }
  };
  letTimePass(Crawler::kTapTime);
  collect();
  auto giveMoreTime = [] {
    base::RunLoop::main().runUntil([] { return false; }, kLateRealSeconds);
    letTimePass(kLateTime);
  };
  if (!target) {
    // What the screen left alone sends, posts and shows in the time a late tap is given too.
    giveMoreTime();
    auto afterTapTime = std::move(out.after);
    collect();
    out.lateAfter = std::move(out.after);
    out.after = std::move(afterTapTime);
  } else if (showedEffect && !showedEffect(out)) {
    giveMoreTime();
    out.late = true;
    collect();
  }
  base::NotificationCenter::defaultCenter().removeObserver(token);
  return out;
}

std::vector<std::string> without(const std::vector<std::string>& items, const std::set<std::string>& known) {
  std::vector<std::string> out;
  for (const auto& item : items) {
    if (!known.count(item) && std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
  }
  return out;
}

// Names made unique in order: the second of a name gets "#2".
void numberNames(std::vector<Target>& targets) {
  std::map<std::string, int> names, keys;
  for (auto& target : targets) {
    if (int n = ++names[target.name]; n > 1) target.name += " #" + std::to_string(n);
    if (int n = ++keys[target.key]; n > 1) target.key += " #" + std::to_string(n);
  }
}

}  // namespace

// With KESTREL_CRAWL_PICTURES naming a folder, the pictures the crawler compares are written there
// ("<n>.png", each announced on the output with what it shows), for looking at a verdict.
void keepPicture(const ui::Bitmap& picture, const std::string& what) {
  const char* folder = std::getenv("KESTREL_CRAWL_PICTURES");
  if (!folder || picture.empty()) return;
  static int kept = 0;
  auto png = ui::encodePNG(picture);
  std::string path = base::files::join(folder, std::to_string(++kept) + ".png");
  if (png && base::files::writeAtomic(path, *png.value)) std::printf("picture %s: %s\n", path.c_str(), what.c_str());
}

// The screen as drawn at one pixel per point, the status bar (the platform's clock and network
// spinner, not the app's) left blank.
ui::Bitmap drawScreen() {
  ui::GraphicsContext context(ui::Screen::main().bounds().size, 1, true);
  ui::Renderer::drawScreen(context);
  ui::Bitmap bitmap = context.takeBitmap();
  auto bar = ui::Application::shared()->statusBarFrame();
  for (int y = 0; y < std::min(static_cast<int>(bar.maxY()), bitmap.height()); ++y) {
    std::fill(bitmap.row(y), bitmap.row(y) + bitmap.width(), 0u);
  }
  return bitmap;
}

// Its bounds cut by every view above it (hit testing looks inside a view only within its
// bounds) and by the window.
std::optional<ui::Rect> touchableRect(const ui::View& view) {
  ui::Rect rect = view.convertRectTo(view.bounds(), nullptr);
  for (auto at = view.superview(); at; at = at->superview()) {
    rect = rect.intersection(at->convertRectTo(at->bounds(), nullptr));
    if (rect.isEmpty()) return std::nullopt;
  }
  if (rect.size.width < 1 || rect.size.height < 1) return std::nullopt;
  return rect;
}

std::optional<ui::Point> tapPoint(const ui::View& view) {
  auto rect = touchableRect(view);
  auto window = view.window();
  if (!rect || !window) return std::nullopt;
  std::vector<ui::Point> points{rect->center()};
  for (int y = 1; y < 6; ++y) {
    for (int x = 1; x < 6; ++x) {
      points.emplace_back(rect->origin.x + rect->size.width * x / 6, rect->origin.y + rect->size.height * y / 6);
    }
  }
  for (const auto& local : points) {
    auto screen = window->convertToScreen(local);
    if (reachesTarget(hitAt(screen), view)) return screen;
  }
  return std::nullopt;
}

std::string classOf(const ui::View& view) { return className(typeid(view)); }

std::optional<std::string> textUnderKeyboard(const ui::View& view) {
  const bool text = dynamic_cast<const ui::TextInput*>(&view) && view.showsKeyboard();
  const auto& keyboard = ui::Keyboard::shared();
  if (!text || !view.isFirstResponder() || !keyboard.isVisible()) return std::nullopt;
  auto window = view.window();
  auto shown = touchableRect(view);
  if (!window || !shown) return "edited out of sight";
  const double top = window->convertToScreen(shown->origin).y;
  const double bottom = top + shown->height();
  const double keyboardTop = keyboard.frame().minY();
  // A tall text shows its first lines; anything shorter shows whole.
  constexpr double kTallText = 100, kFirstLines = 36;
  const double needed = view.bounds().height() > kTallText ? kFirstLines : view.bounds().height();
  if (std::min(bottom, keyboardTop) - top >= needed - 0.5) return std::nullopt;
  char words[96];
  std::snprintf(words, sizeof words, "edited under the keyboard (its %.0f to %.0f, the keyboard's top %.0f)", top, bottom,
                keyboardTop);
  return std::string(words);
}

// A spot beside the text being typed where a player taps to put the keyboard away: on a page
// that scrolls up and down (not a pager, not a text) in the text's window, between the bars and
// the keyboard, where nothing on the way up from the view hit to the page takes the tap (nor is
// a row of it). None
// when the screen has no such spot.
std::optional<ui::Point> spotBesideText(const ui::View& text) {
  auto window = text.window();
  const auto& keyboard = ui::Keyboard::shared();
  if (!window) return std::nullopt;
  const double top = 64;  // below the status and navigation bars
  const double bottom = keyboard.isVisible() ? keyboard.frame().minY() : window->bounds().height();
  std::vector<std::shared_ptr<ui::ScrollView>> pages;
  std::function<void(const ui::ViewPtr&)> collect = [&](const ui::ViewPtr& view) {
    if (!view || view->isHidden() || view->alpha() <= 0.01) return;
    if (auto page = std::dynamic_pointer_cast<ui::ScrollView>(view);
        page && page->isScrollEnabled() && !page->isPagingEnabled() && !page->showsKeyboard()) {
      pages.push_back(page);
    }
    for (const auto& sub : view->subviews()) collect(sub);
  };
  collect(window);
  for (const auto& page : pages) {
    auto rect = touchableRect(*page);
    if (!rect) continue;
    for (int y = 1; y < 10; ++y) {
      for (int x = 1; x < 6; ++x) {
        const ui::Point local(rect->origin.x + rect->size.width * x / 6, rect->origin.y + rect->size.height * y / 10);
        const ui::Point screen = window->convertToScreen(local);
        if (screen.y <= top || screen.y >= bottom - 1) continue;
        auto hit = hitAt(screen);
        bool beside = hit && hit->isDescendantOf(page.get());
        for (auto at = hit; beside && at && at != page; at = at->superview()) {
          // A row of a list is the list's item, not its background, whether it lights up or not.
          if (isTarget(*at) || at->showsKeyboard() || std::dynamic_pointer_cast<ui::ScrollView>(at) ||
              std::dynamic_pointer_cast<ui::TableViewCell>(at) || std::dynamic_pointer_cast<ui::CollectionViewCell>(at)) {
            beside = false;
          }
        }
        if (beside) return screen;
      }
    }
  }
  return std::nullopt;
}

const Target* findAgain(const std::vector<Target>& targets, const Target& wanted) {
  for (auto same : {+[](const Target& a, const Target& b) { return a.name == b.name; },
                    +[](const Target& a, const Target& b) { return a.path == b.path; },
                    +[](const Target& a, const Target& b) { return a.key == b.key; }}) {
    auto found = std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return same(t, wanted); });
    if (found != targets.end()) return &*found;
  }
  return nullptr;
}

std::optional<Target> targetAt(const ui::Point& screen) {
  for (auto at = hitAt(screen); at; at = at->superview()) {
    // A control turned off takes the touch and does nothing with it.
    if (auto control = std::dynamic_pointer_cast<ui::Control>(at); control && !control->isEnabled()) return std::nullopt;
    if (!isTarget(*at)) continue;
    Target target;
    target.view = at;
    target.point = screen;
    target.row = isRow(*at);
    target.path = treePath(*at);
    const std::string words = shortWords(wordsOf(*at));
    target.key = classOf(*at) + (target.row ? " " + rowName(*at) : std::string());
    target.name = target.key + (words.empty() ? "" : " \"" + words + "\"");
    return target;
  }
  return std::nullopt;
}

std::vector<Target> findTargets() {
  std::vector<Target> targets;
  for (const auto& window : ui::Application::shared()->windows()) {
    if (!window->isHidden()) collectTargets(window, targets);
  }
  numberNames(targets);
  return targets;
}

namespace {

bool& crawlNetworkHeld() {
  static bool held = false;
  return held;
}

std::function<void()>& crawlTimeWatch() {
  static std::function<void()> watch;
  return watch;
}

}  // namespace

void setNetworkHeld(bool held) { crawlNetworkHeld() = held; }

void setTimeWatch(std::function<void()> watch) { crawlTimeWatch() = std::move(watch); }

namespace {

// An alert's or a sheet's window holds its panel alone: a notice, guide or HUD the app put on
// "the key window" while the panel was up belongs to the main window, or it would go with the
// panel. Each such view fails the test once.
void checkNothingBesidePanels() {
  static std::set<const ui::View*> reported;
  for (const auto& panel : ui::AlertPanel::visiblePanels()) {
    auto window = panel->window();
    if (!window) continue;
    const ui::View& holder = *window;
    if (typeid(holder) == typeid(ui::Window)) continue;
    for (const auto& view : window->subviews()) {
      if (view == panel || !reported.insert(view.get()).second) continue;
      ADD_FAILURE() << classOf(*view) << " was put in the window of an alert or sheet, which it leaves with";
    }
  }
}

}  // namespace

bool waitForQuiet(double realSeconds) {
  if (crawlNetworkHeld()) realSeconds = 0;
  auto& loop = base::RunLoop::main();
  // The album's picture reads answer from their own thread in real time too (a post's pictures
  // are read before it goes to the upload queue).
  auto quiet = [] {
    return net::transfersInFlight() == 0 && net::ImageDownloader::shared()->loadsInFlight() == 0 &&
           media::ImageManager::requestsInFlight() == 0;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  for (;;) {
    loop.runUntilIdle();
    if (quiet()) {
      base::Queue::global()->waitIdle();
      if (loop.runUntilIdle() == 0 && quiet()) return true;
      continue;
    }
    double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    loop.runUntil(quiet, std::min(left, 0.5));
  }
}

void letTimePass(double seconds) {
  constexpr double kStep = 0.05;
  for (double passed = 0; passed < seconds - 1e-9; passed += kStep) {
    waitForQuiet();
    checkNothingBesidePanels();
    if (crawlTimeWatch()) crawlTimeWatch()();
    base::RunLoop::main().advance(std::min(kStep, seconds - passed));
  }
  waitForQuiet();
  checkNothingBesidePanels();
}

std::string Effects::summary() const {
  std::string out;
  auto add = [&out](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
  if (drawing) add("drawing");
  if (pages) add("pages");
  for (const auto& request : requests) add("request " + request);
  for (const auto& name : notifications) add("notification " + name);
  for (const auto& url : openedURLs) add("opened " + url);
  for (const auto& sound : sounds) add("sound " + sound);
  return out.empty() ? "nothing" : out;
}

Crawler::Result Crawler::crawl(const std::function<bool(const Target&)>& skip) {
  Result result;
  auto open = [this] {
    if (!hooks_.open || !hooks_.open()) return false;
    letTimePass(0.6);
    return true;
  };
  auto targetsNow = [&skip] {
    auto targets = findTargets();
    if (skip) targets.erase(std::remove_if(targets.begin(), targets.end(), skip), targets.end());
    return targets;
  };
  if (!open()) return result;
  result.opened = true;
  const std::vector<Target> shown = targetsNow();
  keepPicture(drawScreen(), std::to_string(shown.size()) + " targets");

  // The screen left alone, twice: what moves by itself, what differs between openings, and what
  // is sent and posted meanwhile.
  Sample first = sample(nullptr, hooks_.takeRequests, nullptr);
  if (!open()) return result;
  Sample second = sample(nullptr, hooks_.takeRequests, nullptr);
  const IdleScreen idle{first.before, first.after, widenedDifference(first.before, first.after),
                        widenedDifference(first.after, second.after)};
  const IdleScreen idleLate{first.before, first.lateAfter, widenedDifference(first.before, first.lateAfter),
                            widenedDifference(first.lateAfter, second.lateAfter)};
  std::set<std::string> backgroundRequests(first.requests.begin(), first.requests.end());
  backgroundRequests.insert(second.requests.begin(), second.requests.end());
  std::set<std::string> backgroundNotifications(first.notifications.begin(), first.notifications.end());
  backgroundNotifications.insert(second.notifications.begin(), second.notifications.end());

  for (const auto& wanted : shown) {
    const std::string& name = wanted.name;
    if (!open()) {
      result.lost.push_back(name + " (the screen did not open again)");
      continue;
    }
    auto targets = targetsNow();
    const Target* found = findAgain(targets, wanted);
    if (!found) {
      result.lost.push_back(name + " (at " + wanted.path + ")");
      continue;
    }
    auto effectsOf = [&](const Sample& tapped) {
      Effects effects;
      effects.drawing = tapChangedDrawing(tapped.before, tapped.after, tapped.late ? idleLate : idle);
      effects.pages = tapped.pagesChanged;
      effects.requests = without(tapped.requests, backgroundRequests);
      effects.notifications = without(tapped.notifications, backgroundNotifications);
      effects.openedURLs = tapped.openedURLs;
      effects.sounds = tapped.sounds;
      return effects;
    };
    Sample tapped = sample(found, hooks_.takeRequests, [&](const Sample& s) { return effectsOf(s).any(); });
    if (auto view = found->view.lock()) {
      if (auto fault = textUnderKeyboard(*view)) result.underKeyboard.push_back(name + ": " + *fault);
    }
    // A text being typed in: a tap beside it, on the page it serves, puts the keyboard away.
    if (auto view = found->view.lock(); view && view->showsKeyboard() && view->isFirstResponder()) {
      if (auto spot = spotBesideText(*view)) {
        ui::input::tapAt(*spot);
        letTimePass(0.6);
        if (view->isFirstResponder()) {
          char words[96];
          std::snprintf(words, sizeof words, "typing goes on after a tap beside it at (%.0f, %.0f)", spot->x, spot->y);
          result.typingBeside.push_back(name + ": " + words);
        }
      }
    }
    keepPicture(tapped.before, "before tapping " + name);
    keepPicture(tapped.after, "after tapping " + name);
    Effects effects = effectsOf(tapped);
    result.tapped.push_back(name + ": " + effects.summary());
    (effects.any() ? result.alive : result.dead).push_back(name);
  }
  return result;
}

}  // namespace crawl
