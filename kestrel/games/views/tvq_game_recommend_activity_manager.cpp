/*
 * Polls the server for a recommended activity, one request at a time with a fixed interval after
 * each reply, and shows it as a floating picture over the key window. The shared
 * TVQGameRecommendActivityManager starts the chain once. Each reply passes through handleReply,
 * which builds a TVQGameActivityNotificationAnimationView for an activity not yet shown. The view
 * downloads or reuses its picture, places itself in the window by its alignment value, and reports
 * back once it is on screen, at which point the activity is recorded in user defaults. Tapping the
 * picture pushes ActivityNotificationWebViewController for the activity's URL.
 */
#include "kestrel/games/views/tvq_game_recommend_activity_manager.h"

#include <algorithm>
#include <any>
#include <nlohmann/json.hpp>

#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/network/tvq_game_response_handle_manager.h"
#include "kestrel/core/skin/web_images.h"
#include "platform/base/reply_scope.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/net/image_downloader.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace {

using nlohmann::json;

constexpr const char* kRecommendActivityPath = "/index.php?app=api&mod=TvqApp&act=get_recommend_activity";
// The action name is also signed, so it has to match the act in the path.
constexpr const char* kRecommendActivityAct = "get_recommend_activity";

// A function-local static holds the shared manager. resetShared empties it, and the next call to
// sharedRecommnedActivityManager makes a fresh one.
std::shared_ptr<TVQGameRecommendActivityManager>& activityShared() {
  static std::shared_ptr<TVQGameRecommendActivityManager> manager;
  return manager;
}

// Accepts several JSON forms. true stays true, a number is true when nonzero (1 is true, 0.0 is
// false), a string goes through ModelValue, and null, a missing key, an array or an object count
// as false.
bool activityFlag(const json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) return ModelValue::fromJSON(value).boolValue();
  return false;
}

}  // namespace

// ---- The floating picture -------------------------------------------------------------------

TVQGameActivityNotificationAnimationView::TVQGameActivityNotificationAnimationView(std::string imageURLString,
                                                                                   std::string destinationURLString,
                                                                                   long long align)
    : imageURLString_(std::move(imageURLString)), destinationURLString_(std::move(destinationURLString)), align_(align) {
  imageView_ = std::make_shared<ui::ImageView>();
  addSubview(imageView_);
}

void TVQGameActivityNotificationAnimationView::layoutSubviews() { imageView_->setFrame(bounds()); }

void TVQGameActivityNotificationAnimationView::show(std::function<void()> shown) {
  auto downloader = WebImages::downloader();
  std::weak_ptr<TVQGameActivityNotificationAnimationView> weak =
      std::static_pointer_cast<TVQGameActivityNotificationAnimationView>(shared_from_this());
  // Runs on the main thread in both paths. shown is called only when the view actually reached a
  // window, so a missing key window leaves the activity unmarked.
  auto present = [weak, shown](const ui::ImagePtr& image) {
    auto self = weak.lock();
    if (!self || !image) return;
    self->showInWindowWithImage(image);
    if (self->window() && shown) shown();
  };
  auto pictureOf = [](const net::ImagePtr& downloaded) -> ui::ImagePtr {
    // The downloaded object carries its picture in a std::any. Any other content gives null, which
    // the callers treat as no picture.
    const auto* image = downloaded ? std::any_cast<ui::ImagePtr>(&downloaded->image) : nullptr;
    return image ? *image : nullptr;
  };
  // A cached picture is shown synchronously, with no download.
  if (auto cached = pictureOf(downloader->cachedImage(imageURLString_))) {
    present(cached);
    return;
  }
  downloader->load(imageURLString_, nullptr,
                   [present, pictureOf](const net::ImagePtr& image, const std::optional<base::Error>& error,
                                        net::ImageCacheType, const std::string&) {
                     auto picture = pictureOf(image);
                     // A failed or empty download shows nothing.
                     if (error || !picture) return;
                     base::RunLoop::main().async([present, picture] { present(picture); });
                   });
}

void TVQGameActivityNotificationAnimationView::showInWindowWithImage(const ui::ImagePtr& image) {
  imageView_->setImage(image);
  const ui::Size size = image ? image->size() : ui::Size();
  // The height keeps the picture's aspect ratio at a width of kWidth. A picture 200 wide and 300
  // tall gives a height of 1.5 × kWidth. A zero width falls back to 200.
  const double height = size.width > 0 ? kWidth * size.height / size.width : 200;
  setBounds(ui::Rect(0, 0, kWidth, height));
  auto window = ui::Application::shared()->keyWindow();
  // Without a key window, the view is sized but never added, so show's callback sees no window.
  if (!window) return;
  const double windowWidth = window->bounds().width(), windowHeight = window->bounds().height();
  auto self = std::static_pointer_cast<ui::View>(shared_from_this());
  window->addSubview(self);
  ui::Rect frame(0, 0, kWidth, height);
  // 0 places the view bottom-left and 1 top-left. 3 places it top-right, and 4 centres it. Any
  // other value, 2 included, places it bottom-right. The bottom positions sit 50 points above the
  // window's bottom edge, and the top positions sit 64 points down.
  switch (align_) {
    case 0: frame.origin = ui::Point(0, windowHeight - 50 - height); break;
    case 1: frame.origin = ui::Point(0, 64); break;
    case 3: frame.origin = ui::Point(windowWidth - kWidth, 64); break;
    case 4: frame.origin = ui::Point(windowWidth / 2 - kWidth / 2, windowHeight / 2 - height / 2); break;
    default: frame.origin = ui::Point(windowWidth - kWidth, windowHeight - 50 - height); break;
  }
  setFrame(frame);
  // Starts at one fifth of its size and springs to full size. The weak capture lets a view
  // dismissed mid-animation go away.
  setTransform(ui::AffineTransform::scale(0.2, 0.2));
  std::weak_ptr<ui::View> weak = self;
  ui::ViewAnimation::animateWithSpring(0.5, 0, 0.5, 0.5, ui::AnimationOption::BeginFromCurrentState, [weak] {
    if (auto self = weak.lock()) self->setTransform(ui::AffineTransform::identity());
  });
}

void TVQGameActivityNotificationAnimationView::dismiss() { removeFromSuperview(); }

// Any touch ending on the picture opens the activity.
void TVQGameActivityNotificationAnimationView::touchesEnded(const ui::TouchSet&, const ui::Event&) {
  openDestination();
}

void TVQGameActivityNotificationAnimationView::openDestination() {
  auto window = ui::Application::shared()->keyWindow();
  // A page is pushed only when the root is a tab bar controller whose selected tab is a navigation
  // controller. The picture is dismissed in every case.
  auto tabs = window ? std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController()) : nullptr;
  auto navigation =
      tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()) : nullptr;
  if (navigation) {
    auto page = std::make_shared<ActivityNotificationWebViewController>(destinationURLString_);
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
  }
  dismiss();
}

// ---- The activity's page ----------------------------------------------------------------------

void ActivityNotificationWebViewController::setTitle(std::optional<std::string> title) {
  auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, 30, 20));
  label->setFont(ui::Font::system(16));
  label->setTextColor(ui::Color::black());
  // A title the page does not give becomes an empty label.
  label->setText(title.value_or(""));
  label->sizeToFit();
  navigationItem()->setTitleView(label);
}

bool ActivityNotificationWebViewController::shouldStartLoadWithRequest(ui::WebView& webView,
                                                                      const net::Request& request,
                                                                      ui::WebViewNavigationType type, bool mainFrame) {
  // A call of the page to the app ("js-call://") is answered by the base and loads nothing: loaded,
  // it would fail and put the failure view over the page.
  const bool load = ActivityWebViewController::shouldStartLoadWithRequest(webView, request, type, mainFrame);
  // The title is read at every load decision, so it follows whatever document the web view holds
  // at that moment.
  setTitle(webView.stringByEvaluatingJavaScriptFromString("document.title"));
  return load;
}

// ---- The loop -------------------------------------------------------------------------------

std::shared_ptr<TVQGameRecommendActivityManager> TVQGameRecommendActivityManager::sharedRecommnedActivityManager() {
  auto& manager = activityShared();
  if (!manager) manager = std::make_shared<TVQGameRecommendActivityManager>();
  return manager;
}

void TVQGameRecommendActivityManager::resetShared() { activityShared().reset(); }

bool TVQGameRecommendActivityManager::hasShownActivity(const std::string& activityID) {
  auto defaults = base::UserDefaults::standard();
  // The prefixed key is the one this manager writes. A key equal to the bare ID also counts as
  // shown.
  return defaults->boolForKey(kShownKeyPrefix + activityID) || defaults->boolForKey(activityID);
}

void TVQGameRecommendActivityManager::startRunloop() {
  // A second start would begin a second hourly chain beside the first.
  if (running_) return;
  running_ = true;
  request();
}

void TVQGameRecommendActivityManager::beginRunloop() {
  std::weak_ptr<TVQGameRecommendActivityManager> weak = weak_from_this();
  // The weak capture ends the chain once the manager is gone, for example after resetShared
  // dropped its last owner.
  base::RunLoop::main().after(kInterval, [weak] {
    if (auto self = weak.lock()) self->request();
  });
}

void TVQGameRecommendActivityManager::request() {
  // The hourly activity is the whole app's, shown over whatever page is up: no page's reply.
  base::ReplyScope::Detached detached;
  json parameters = {{"env", "prod"}};
  auto signature = TVQGameParametersManager::signCommunityParameters(parameters, kRecommendActivityAct);
  // The signature is added only when signing produced one.
  if (!signature.empty()) parameters["_sign"] = signature;
  std::weak_ptr<TVQGameRecommendActivityManager> weak = weak_from_this();
  TVQGameCommunityAPI::manager()->POST(
      kRecommendActivityPath, parameters,
      [weak](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        auto self = weak.lock();
        if (!self) return;
        self->handleReply(reply);
        // Success and failure both schedule the next request only after a reply, so requests never
        // overlap.
        self->beginRunloop();
      },
      [weak](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        if (auto self = weak.lock()) self->beginRunloop();
      });
}

void TVQGameRecommendActivityManager::handleReply(const json& reply) {
  auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
  if (!result || !result->succeed || !reply.is_object()) return;
  auto data = reply.find("data");
  // Each check returns silently: a failed result, a non-object reply, a missing or non-object
  // data, or an inactive flag.
  if (data == reply.end() || !data->is_object() || !activityFlag(data->value("is_active", json()))) return;
  auto activity = data->find("activity");
  if (activity == data->end() || !activity->is_object()) return;
  auto item = TranslatorHelper::translateModelFromJSON<TVQGameRecommendActivityItem>(*activity,
                                                                                     "TVQGameRecommendActivityItem");
  if (!item) return;
  const std::string id = item->recommendActivityID.description();
  // An activity with no ID, or one already marked as shown, changes nothing, and any picture on
  // screen stays.
  if (id.empty() || hasShownActivity(id)) return;
  if (view_) {
    // Only one picture is on screen at a time; a new activity replaces the old one.
    view_->dismiss();
    view_.reset();
  }
  view_ = std::make_shared<TVQGameActivityNotificationAnimationView>(
      item->animationResourceURL.description(), item->webURL.description(), item->showPosition);
  // Marked only once it was seen: a picture that never arrives leaves the activity to come again.
  view_->show([id] { base::UserDefaults::standard()->setBool(kShownKeyPrefix + id, true); });
}
