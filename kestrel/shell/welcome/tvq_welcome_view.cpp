/*
 * Shows the launch image for a fixed time, then fades the view out and removes it from its
 * superview. Above the launch image, a content image view shows one of three pictures: the day's
 * activity page, read from a JSON file in the Library's activity folder; else the banner whose
 * address is stored in user defaults; else a bundled picture. The server answer, the package
 * download and the downloader all belong to TVQLaunchActivityManager's shared manager, and the
 * view only forwards to it. initWithFrame must be used, because start needs the view to be owned
 * by a shared_ptr already. A tap does something only when an activity page was loaded.
 */
#include "kestrel/shell/welcome/tvq_welcome_view.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "kestrel/core/additions/nsdate_additions.h"
#include "kestrel/core/device/uidevice_additions.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/shell/welcome/tvq_launch_activity_manager.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/base/user_defaults.h"
#include "platform/net/image_downloader.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/window/screen.h"

// ---- Models -------------------------------------------------------------------------------

const ModelSchema& TVQGameLaunchActivityItem::modelSchema() {
  using T = TVQGameLaunchActivityItem;
  // Built once, on first call, as a function-local static. tabId and subTapId are left out of the
  // schema, so fill never sets them; contentViewTap copies them in from the server's answer.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameLaunchActivityItem")
                                        .value("title", &T::title)
                                        .value("messageType", &T::messageType)
                                        .value("url", &T::url)
                                        .value("imageName", &T::imageName)
                                        .value("objectId", &T::objectId)
                                        .build();
  return schema;
}

std::string TVQGameLaunchActivityItem::fullPathOfImageFile() const {
  // The name comes from the downloaded package: only a file of the folder itself is read.
  const std::string& name = imageName.string();
  // Rejects any name that could reach outside the folder. For example, "../x.png" and "a/b.png"
  // both give an empty path, while "x.png" gives "<Library>/activity/x.png".
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
  return TVQWelcomeView::getDocumentPath() + "/activity/" + name;
}

const ModelSchema& TVQWelcomeViewItem::modelSchema() {
  using T = TVQWelcomeViewItem;
  static const ModelSchema schema = SchemaBuilder<T>("TVQWelcomeViewItem")
                                        .value("messageType", &T::messageType)
                                        .value("tabId", &T::tabId)
                                        .value("subTabId", &T::subTabId)
                                        .value("bannerPath", &T::bannerPath)
                                        .value("zipPath", &T::zipPath)
                                        .build();
  return schema;
}

// ---- View ---------------------------------------------------------------------------------

namespace {

std::shared_ptr<base::UserDefaults> defaults() { return base::UserDefaults::standard(); }

}  // namespace

// start runs only after make_shared, because resumeStay and getContentImageView call
// shared_from_this, which needs an owning shared_ptr.
std::shared_ptr<TVQWelcomeView> TVQWelcomeView::initWithFrame(const ui::Rect& frame) {
  auto view = std::make_shared<TVQWelcomeView>(frame);
  view->start();
  return view;
}

TVQWelcomeView::TVQWelcomeView(const ui::Rect& frame) : ui::View(frame) {}

// The screen's pixel size must match exactly. For example, 750x1334 gives "Default-667h", both
// 1242x2208 and 1125x2001 give "Default-736h", and any other size falls back to "Default".
std::string TVQWelcomeView::launchImageName() {
  ui::Size pixels = ui::Screen::main().pixelSize();
  auto is = [&](double w, double h) { return pixels.width == w && pixels.height == h; };
  if (is(640, 1136)) return "Default-568h";
  if (is(750, 1334)) return "Default-667h";
  if (is(1242, 2208) || is(1125, 2001)) return "Default-736h";
  return "Default";
}

// The launch image is added first, so the content view and the tap button added later lie above
// it. The timer starts before any page is loaded, so the display time does not wait on file or
// network work.
void TVQWelcomeView::start() {
  launchImageView_ = std::make_shared<ui::ImageView>(ui::Image::named(launchImageName()));
  launchImageView_->setFrame(bounds());
  launchImageView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  launchImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  addSubview(launchImageView_);
  resumeStay();
  loadActivityPage();
  requestRemoteZipFile();
}

// Safe to call repeatedly; after the first call there is no timer left to invalidate.
void TVQWelcomeView::holdStay() {
  if (timer_) timer_->invalidate();
  timer_ = nullptr;
}

// Clears any running timer first, so only one countdown exists at a time. The closure holds a weak
// reference, so the timer does not keep the view alive, and a timer that fires after the view is
// gone does nothing.
void TVQWelcomeView::resumeStay() {
  holdStay();
  std::weak_ptr<TVQWelcomeView> weak = std::static_pointer_cast<TVQWelcomeView>(shared_from_this());
  timer_ = base::Timer::scheduled(kShowDuration, false, [weak](base::Timer&) {
    if (auto self = weak.lock()) self->removeSelf();
  });
}

std::shared_ptr<TVQGameFileDownLoadManager> TVQWelcomeView::fileDownloader() {
  return TVQLaunchActivityManager::sharedManager()->fileDownloader();
}

void TVQWelcomeView::setFileDownloader(std::shared_ptr<TVQGameFileDownLoadManager> downloader) {
  TVQLaunchActivityManager::sharedManager()->setFileDownloader(std::move(downloader));
}

std::shared_ptr<TVQWelcomeViewItem> TVQWelcomeView::serverItem() const {
  return TVQLaunchActivityManager::sharedManager()->serverItem();
}

// Created lazily, on first use. The content view takes the screen's bounds, not the view's, minus
// kBottomMargin: on a 375x667 screen it is 375x567. It starts at alpha 0 until faded in. The tap
// button covers the whole frame and is added afterwards, so it sits on top and receives the
// touches.
std::shared_ptr<ui::ImageView> TVQWelcomeView::getContentImageView() {
  if (!contentImageView_) {
    ui::Size screen = ui::Screen::main().bounds().size;
    contentImageView_ = ui::ImageView::make(ui::Rect(0, 0, screen.width, screen.height - kBottomMargin));
    contentImageView_->setAlpha(0);
    contentImageView_->setClipsToBounds(true);
    contentImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    addSubview(contentImageView_);
    tapButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame());
    std::weak_ptr<TVQWelcomeView> weak = std::static_pointer_cast<TVQWelcomeView>(shared_from_this());
    tapButton_->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->contentViewTap();
        },
        ui::ControlEvent::TouchUpInside);
    addSubview(tapButton_);
  }
  return contentImageView_;
}

void TVQWelcomeView::fadeIn(const ui::ImagePtr& image) {
  auto content = getContentImageView();
  content->setImage(image);
  // The animation block captures content, which keeps the image view alive for the length of the
  // fade.
  ui::ViewAnimation::animate(kFadeDuration, 0, 0, [content] { content->setAlpha(1); });
}

std::string TVQWelcomeView::getDocumentPath() { return base::Sandbox::library(); }

// Today's date comes from the clock each time this is called, giving
// "<Library>/activity/<yyyy-MM-dd>.geojson".
std::string TVQWelcomeView::activityFilePath() const {
  return getDocumentPath() + "/activity/" + NSDateAdditions::dateStringWithFormat(base::Clock::now(), "yyyy-MM-dd") +
         ".geojson";
}

bool TVQWelcomeView::hasActivityPage() const { return base::files::exists(activityFilePath()); }

void TVQWelcomeView::loadActivityPage() {
  // A missing or unreadable file leaves json null. Text that is not valid JSON parses to a
  // discarded value, because exceptions are turned off. Neither of these is an object, so both
  // cases end in normalPage.
  std::optional<std::string> text = hasActivityPage() ? base::files::read(activityFilePath()) : std::nullopt;
  auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  if (json.is_object()) {
    auto item = std::make_shared<TVQGameLaunchActivityItem>();
    // activityItem_ is set only when fill succeeds, and it is what lets contentViewTap act.
    if (item->fill(json)) {
      activityItem_ = item;
      fadeIn(ui::Image::withContentsOfFile(item->fullPathOfImageFile()));
      return;
    }
  }
  normalPage();
}

// A banner address that is absent or empty goes straight to the bundled default picture.
void TVQWelcomeView::normalPage() {
  auto stored = defaults()->stringForKey(kBannerImageKey);
  if (!stored || stored->empty()) {
    loadDefaultImage();
    return;
  }
  // Shown once loaded (from the image cache without network); nothing shows on a failure.
  auto content = getContentImageView();
  UIImageViewAdditions::setImageWithURLString(
      content, *stored, nullptr, false,
      [content](const ui::ImagePtr& image, const std::optional<base::Error>&, const std::string&) {
        // The fade runs only when an image arrives; on failure the content view stays at alpha 0.
        if (image) ui::ViewAnimation::animate(kFadeDuration, 0, 0, [content] { content->setAlpha(1); });
      });
}

void TVQWelcomeView::loadDefaultImage() {
  fadeIn(ui::Image::named(UIDeviceResolutions::isRunningOniPhone5() ? "welcome_page_1136.jpg" : "welcome_page.jpg"));
}

// Ignored when no activity page was loaded or the delegate has gone. Otherwise the view starts its
// removal, copies the server's tab ids onto the item (empty values when there is no answer yet)
// and passes the item on.
void TVQWelcomeView::contentViewTap() {
  if (!activityItem_) return;
  auto target = delegate.lock();
  if (!target) return;
  removeSelf();
  auto server = serverItem();
  activityItem_->tabId = server ? server->tabId : ModelValue();
  activityItem_->subTapId = server ? server->subTabId : ModelValue();
  target->welcomeViewDidClicked(activityItem_);
}

// Both blocks hold a strong reference, so the view lives until the fade ends, then leaves its
// superview.
void TVQWelcomeView::removeSelf() {
  auto self = std::static_pointer_cast<TVQWelcomeView>(shared_from_this());
  ui::ViewAnimation::animate(
      kFadeDuration, 0, 0, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}

void TVQWelcomeView::requestRemoteZipFile() { TVQLaunchActivityManager::sharedManager()->requestRemoteZipFile(); }

void TVQWelcomeView::checkLastModifyDataWithUrlString(const std::string& url,
                                                     std::function<void(bool download)> completion) {
  TVQLaunchActivityManager::sharedManager()->checkLastModifyDataWithUrlString(url, std::move(completion));
}

void TVQWelcomeView::downloadZipFile(const std::string& url, std::function<void(bool unpacked)> finished) {
  TVQLaunchActivityManager::sharedManager()->downloadZipFile(url, std::move(finished));
}

// The error_code overload keeps failures, including a folder that does not exist, from throwing.
void TVQWelcomeView::clearActivityDocument() {
  std::error_code ignored;
  std::filesystem::remove_all(getDocumentPath() + "/activity", ignored);
}
