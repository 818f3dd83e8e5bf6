/*
 * Builds the first-run guide overlays. Each show… method passes a builder to show(), which returns
 * without building when the key is already stored in user defaults; otherwise it builds the hint
 * view, shifts its words onto the screen, places it on a tap-dismissed mask over the key window
 * and records the key as current. The tap runs hideGuideView, which stores that key, removes the
 * mask, may start the next overlay or post a notification, then runs any completion block.
 * Positions are fixed points per screen class, chosen by exact pixel size, with a fallback for
 * every other screen. Hint words are white labels placed below or above each picture, looked up in
 * a fixed table.
 */
#include "kestrel/uikit/guide/tvq_game_guide_page_manager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

enum class GuideScreenClass { Plus, Zoomed, Standard, Other };

// Only an exact match of the main screen's pixel size counts; any other size, including the same
// sizes with width and height swapped, is Other.
GuideScreenClass guideScreenClass() {
  auto pixels = ui::Screen::main().pixelSize();
  if (pixels.width == 1242 && pixels.height == 2208) return GuideScreenClass::Plus;
  if (pixels.width == 1125 && pixels.height == 2001) return GuideScreenClass::Zoomed;
  if (pixels.width == 750 && pixels.height == 1334) return GuideScreenClass::Standard;
  return GuideScreenClass::Other;
}

ui::Rect keyWindowFrame() {
  auto window = ui::Application::shared()->keyWindow();
  // Falls back to the screen's bounds when no window is key.
  return window ? window->frame() : ui::Screen::main().bounds();
}

// What each hint picture says, and whether its words stand above the picture (near the
// bottom of the screen) rather than below it.
struct HintWords {
  const char* picture;
  const char* words;
  bool above;
};
// Looked up by exact picture name; pictures not listed here get no words.
constexpr HintWords kHintWords[] = {
    {"guide_channel", "点击频道，进入你关注的游戏圈子", false},
    {"guide_category", "点这里，查看更多频道分类", false},
    {"guide_tool", "点击“游戏”，礼包、开服提醒和工具都在这里", true},
    {"guide_alltools", "全部游戏工具都在这里，点击即可使用", false},
    {"guide_game_switch", "点这里，切换你关注的游戏", false},
    {"guide_tweet", "点这里，发表你的帖子", false},
    {"guide_reflesh_channel", "点这里，换一批频道", false},
};

std::shared_ptr<ui::ImageView> imageView(const std::string& name) {
  auto view = std::make_shared<ui::ImageView>(ui::Image::named(name));
  view->sizeToFit();
  for (const auto& hint : kHintWords) {
    if (name != hint.picture) continue;
    // The words in white under (or over) the picture, centred on it, as tall as their lines.
    const double width = std::min(300.0, keyWindowFrame().width() - 20);
    ui::Size size = view->frame().size;
    auto words = ui::Label::make(ui::Rect(0, 0, width, 0));
    words->setText(hint.words);
    words->setFont(ui::Font::boldSystem(16));
    words->setTextColor(ui::Color::white());
    words->setTextAlignment(ui::TextAlignment::Center);
    words->setNumberOfLines(2);
    // Measured against a 200-point height limit and rounded up to a whole point, with at most two
    // lines.
    const double height = std::ceil(words->sizeThatFits(ui::Size(width, 200)).height);
    // The x centres the words on the picture and is negative when the words are wider. For
    // example, a 200-wide picture with 300-wide words gives x = -50.
    words->setFrame(ui::Rect((size.width - width) / 2, hint.above ? -height - 4 : size.height + 4, width, height));
    view->addSubview(words);
  }
  return view;
}

// Moves the hint's words sideways, when they would run off the screen, until they fit.
void keepWordsOnScreen(const ui::ViewPtr& guide) {
  // A depth-first search that returns the first label found, however deep.
  std::function<std::shared_ptr<ui::Label>(const ui::ViewPtr&)> find = [&](const ui::ViewPtr& view) {
    for (const auto& sub : view->subviews()) {
      if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) return label;
      if (auto found = find(sub)) return found;
    }
    return std::shared_ptr<ui::Label>();
  };
  auto words = find(guide);
  if (!words) return;
  constexpr double kMargin = 10;
  double width = keyWindowFrame().width();
  // Converted into the guide's coordinates and then moved by the guide's x, giving the words'
  // horizontal span within the window; only x is adjusted.
  ui::Rect shown = words->convertRectTo(words->bounds(), guide).offsetBy(guide->frame().x(), 0);
  double dx = 0;
  if (shown.minX() < kMargin) dx = kMargin - shown.minX();
  // When both edges overflow, this right-edge shift wins. Words from imageView are at most the
  // window width minus 20 wide, so one shift is enough.
  if (shown.maxX() > width - kMargin) dx = width - kMargin - shown.maxX();
  words->setFrame(words->frame().offsetBy(dx, 0));
}

// The picture centred at a point.
ui::ViewPtr centredImage(const std::string& name, const ui::Point& centre) {
  auto view = imageView(name);
  view->setCenter(centre);
  return view;
}

// A clear container over the window with "guide_rect" in a frame and the hint centred in it.
ui::ViewPtr framedImage(const ui::Rect& frame, const std::string& hint) {
  auto container = std::make_shared<ui::View>(keyWindowFrame());
  container->setBackgroundColor(ui::Color::clear());
  // The frame stretches between its rounded corners, which keep their size.
  auto frameImage = ui::Image::named("guide_rect");
  // The 20-point insets keep the rounded corners at their size while the middle stretches to fill
  // the frame.
  if (frameImage) frameImage = frameImage->resizable(ui::EdgeInsets(20, 20, 20, 20), ui::ImageResizingMode::Stretch);
  auto rect = std::make_shared<ui::ImageView>(frameImage);
  rect->setFrame(frame);
  auto inner = imageView(hint);
  inner->setCenter(ui::Point(frame.width() / 2, frame.height() / 2));
  rect->addSubview(inner);
  container->addSubview(rect);
  // The words stand under the frame, not across its edge.
  for (const auto& sub : inner->subviews()) {
    if (auto words = std::dynamic_pointer_cast<ui::Label>(sub)) {
      words->removeFromSuperview();
      ui::Rect box = words->frame();
      words->setFrame(ui::Rect(frame.midX() - box.width() / 2, frame.maxY() + 6, box.width(), box.height()));
      container->addSubview(words);
      break;
    }
  }
  return container;
}

void post(const char* name) { base::NotificationCenter::defaultCenter().post(name); }

}  // namespace

std::shared_ptr<TVQGameGuidePageManager> TVQGameGuidePageManager::manager() {
  // maskView depends on shared_from_this, so the manager has to be owned by the shared_ptr the
  // slot returns.
  static base::SingletonSlot<TVQGameGuidePageManager> slot;
  return slot.get();
}

bool TVQGameGuidePageManager::showToolGuided() { return seen(kToolTapKey); }

// Any stored value counts as seen, even false.
bool TVQGameGuidePageManager::seen(const std::string& key) { return base::UserDefaults::standard()->contains(key); }

bool TVQGameGuidePageManager::show(const std::string& key, const std::function<ui::ViewPtr()>& build) {
  if (seen(key)) return false;
  auto guide = build();
  // Runs before the view is added, using the guide's own frame and the key window's width.
  keepWordsOnScreen(guide);
  // On failure currentKey_ is left as it was and nothing is stored, so a later call tries again.
  if (!addGuideView(guide)) return false;
  // The tap marks whichever key was shown last.
  currentKey_ = key;
  return true;
}

void TVQGameGuidePageManager::showChannelListGuide() {
  show(kChannelListKey, [] {
    // These are the values used on Other screens; the frame always spans the screen width minus 5
    // on each side.
    double y = 140, h = 115;
    switch (guideScreenClass()) {
      case GuideScreenClass::Plus: y = 180, h = 130; break;
      case GuideScreenClass::Zoomed: y = 172, h = 130; break;
      case GuideScreenClass::Standard: y = 165, h = 115; break;
      case GuideScreenClass::Other: break;
    }
    double sw = ui::Screen::main().bounds().width();
    return framedImage(ui::Rect(5, y, sw - 10, h), "guide_channel");
  });
}

void TVQGameGuidePageManager::showMoreCategoryGuide() {
  show(kMoreCategoryKey, [] {
    double w = keyWindowFrame().width();
    switch (guideScreenClass()) {
      case GuideScreenClass::Plus: return centredImage("guide_category", ui::Point(w / 2 + 15, 268));
      case GuideScreenClass::Zoomed: return centredImage("guide_category", ui::Point(w / 2 + 15, 286));
      case GuideScreenClass::Standard: return centredImage("guide_category", ui::Point(w / 2 + 25, 250));
      case GuideScreenClass::Other: break;
    }
    return centredImage("guide_category", ui::Point(w / 2 + 15, 225));
  });
}

void TVQGameGuidePageManager::showToolTapGuide() {
  show(kToolTapKey, [] {
    auto frame = keyWindowFrame();
    // A 375×667 window gives a centre of (194.375, 587).
    return centredImage("guide_tool", ui::Point(frame.width() * 5 / 8 - 40, frame.height() - 80));
  });
}

void TVQGameGuidePageManager::showAllToolGuide() {
  show(kAllToolKey, [] {
    double sw = ui::Screen::main().bounds().width();
    // The top scales with the screen width: 290 at 375 points and about 320 at 414.
    return framedImage(ui::Rect(10, sw * 290 / 375, sw - 20, 192), "guide_alltools");
  });
}

void TVQGameGuidePageManager::showGameSwitchGuide(Block block) {
  bool shown = show(kGameSwitchKey, [] {
    auto view = imageView("guide_game_switch");
    view->setFrame(ui::Rect(ui::Point(30, 70), view->frame().size));
    return view;
  });
  // The block is kept only when the overlay appears; otherwise the earlier completion block stays.
  if (shown) completionBlock_ = std::move(block);
}

bool TVQGameGuidePageManager::showCategoryGuide(Block block) {
  bool shown = show(kCategoryKey, [] {
    auto view = imageView("guide_category");
    double sw = ui::Screen::main().bounds().width();
    view->setCenter(ui::Point(sw - view->frame().width() / 2 - 20, 100));
    return view;
  });
  if (shown) completionBlock_ = std::move(block);
  return shown;
}

void TVQGameGuidePageManager::showPostTweetGuide() {
  show(kPostTweetKey, [] { return centredImage("guide_tweet", ui::Point(keyWindowFrame().width() - 165, 100)); });
}

void TVQGameGuidePageManager::showChangeChannelGuide() {
  // Posted before show(), so the menu is asked to open even when this overlay was seen already.
  post(kGuideShowMenuNotification);
  show(kChangeChannelKey, [] {
    auto kind = guideScreenClass();
    double y = kind == GuideScreenClass::Plus || kind == GuideScreenClass::Zoomed ? 119 : 124;
    return centredImage("guide_reflesh_channel", ui::Point(keyWindowFrame().width() - 122, y));
  });
}

ui::ViewPtr TVQGameGuidePageManager::maskView() {
  auto window = ui::Application::shared()->keyWindow();
  auto mask = std::make_shared<ui::View>(window ? window->bounds() : ui::Screen::main().bounds());
  mask->setBackgroundColor(ui::Color(0, 0, 0, 0.5));
  // The mask's tap holds the manager weakly, so the mask in the window doesn't keep the manager
  // alive.
  std::weak_ptr<TVQGameGuidePageManager> weak = shared_from_this();
  mask->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& recognizer) {
    if (auto self = weak.lock()) self->hideGuideView(recognizer);
  }));
  return mask;
}

bool TVQGameGuidePageManager::addGuideView(const ui::ViewPtr& view) {
  auto window = ui::Application::shared()->keyWindow();
  if (!window) return false;
  auto mask = maskView();
  // A null view still puts an empty mask over the window.
  if (view) mask->addSubview(view);
  window->addSubview(mask);
  return mask->superview() == window;
}

void TVQGameGuidePageManager::hideGuideView(ui::GestureRecognizer& recognizer) {
  // Copied first because the overlays chained below call show(), which overwrites currentKey_.
  std::string key = currentKey_;
  if (!key.empty()) {
    auto defaults = base::UserDefaults::standard();
    defaults->setBool(key, true);
    // Stored as true, although seen() only checks whether the key exists.
    defaults->synchronize();
  }
  // The recognizer sits on the mask, so its view is the mask being dismissed.
  if (auto mask = recognizer.view()) mask->removeFromSuperview();
  // The community sequence runs channel list, then more category, then tool tap, which ends with
  // the dismiss-all notification. The all-tools overlay leads on to the game-switch overlay.
  if (key == kChannelListKey) {
    showMoreCategoryGuide();
    post(kGuideHideMenuNotification);
  } else if (key == kMoreCategoryKey) {
    showToolTapGuide();
  } else if (key == kToolTapKey) {
    post(kGuideDismissAllMainNotification);
  } else if (key == kAllToolKey) {
    // If the game-switch overlay appears, this empties completionBlock_, so no block runs below.
    showGameSwitchGuide(nullptr);
  }
  if (completionBlock_) {
    // Copied so the block can replace completionBlock_ while it runs. It is not cleared afterward,
    // so it runs again on later dismissals until something replaces it.
    auto block = completionBlock_;
    block();
  }
}
