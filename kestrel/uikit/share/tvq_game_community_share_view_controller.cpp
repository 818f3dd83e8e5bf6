/*
 * Shows a bottom sheet for sharing a community object. When no address is given, it asks the
 * server for the object's page address. It builds a panel of icon buttons, filtered by which apps
 * are installed and by the object kind, and springs the buttons up from below the panel. A tap
 * takes one pass from ControlRequest and writes the address and title into the SDK content of
 * several platforms. It then runs an owner block (favorite, report, delete), copies the link, or
 * presents the SDK share panel. The share result logs events, runs a task, shows a message and
 * dismisses the sheet, or on failure releases the pass so another platform can be tried. Most
 * paths end in dismiss, which runs onDismissOperationBlock first.
 */
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"

#include <map>

#include <nlohmann/json.hpp>

#include "kestrel/core/missions/tvq_task_manager.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/config.h"
#include "platform/base/pasteboard.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/net/image_cache.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

using Sheet = TVQGameCommunityShareViewController;

constexpr const char* kSharePath = "/index.php?app=api&mod=TvqApp&act=share";
constexpr ui::Color kTitleGrey = ui::Color::rgb255(102, 102, 102);

struct PanelButton {
  const char* imageName;
  const char* title;
  const char* platform;  // the share platform, or nothing for an action
};

void shareEvent(const std::string& name) { TVQGameStaticsManager::sharedManager()->event(name); }

// The event suffix of a platform.
std::string platformSuffix(const std::string& platform) {
  // Any other platform, SMS included, gets "_MSG".
  if (platform == sdk::kShareToWechatSession) return "_WX";
  if (platform == sdk::kShareToWechatTimeline) return "_WXR";
  if (platform == sdk::kShareToQQ) return "_QQ";
  if (platform == sdk::kShareToQzone) return "_Qzone";
  if (platform == sdk::kShareToSina) return "_Weibo";
  return "_MSG";
}

// Uses the configured web host, or a built-in one when the key is unset, followed by "/m/".
std::string defaultShareAddress() { return base::Config::get("content.web_host", "https://www.yunqifang.example") + "/m/"; }

}  // namespace

void TVQGameCommunityShareDataManager::requestPageURLWithParameters(
    const nlohmann::json& parameters, TVQGameResponseHandleManager::ListCompletion completion) {
  // The request starts from the version parameters. The caller's keys are copied on top and
  // replace any key with the same name. A parameters value that is not an object adds nothing.
  nlohmann::json body = TVQGameParametersManager::initializerVersionParameters();
  if (parameters.is_object()) {
    for (auto it = parameters.begin(); it != parameters.end(); ++it) body[it.key()] = *it;
  }
  auto sign = TVQGameParametersManager::signCommunityParameters(body, "share", false);
  // The signature is made over the whole body before it is added, and an empty signature is left
  // out.
  if (!sign.empty()) body["_sign"] = sign;
  TVQGameCommunityAPI::manager()->POST(
      kSharePath, body,
      [completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        TVQGameResponseHandleManager::handleListResponseObject(reply, std::nullopt, nullptr, completion);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        // Any transport error takes the no-network path instead of going through the reply
        // handler.
        TVQGameResponseHandleManager::handleNotNetworkWithArrayRequestCompletion(completion);
      });
}

TVQGameCommunityShareViewButton::TVQGameCommunityShareViewButton(const ui::Rect& frame) : ui::Button(frame) {
  titleLabel()->setFont(ui::Font::system(13));
  titleLabel()->setTextAlignment(ui::TextAlignment::Center);
  imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
}

void TVQGameCommunityShareViewButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  // The image takes the top 70% of the button and the title the bottom 25%, with a 5% gap between
  // them. An 80-point button gives an image 56 high and a title from y = 60, 20 high.
  imageView()->setFrame(ui::Rect(0, 0, w, h * 0.7));
  titleLabel()->setFrame(ui::Rect(0, h * 0.75, w, h * 0.25));
}

void Sheet::setShareTitle(const std::optional<std::string>& title) {
  // A missing or empty title falls back to kDefaultShareTitle.
  shareTitle_ = title && !title->empty() ? *title : kDefaultShareTitle;
}

ui::ImagePtr Sheet::compressedImage(const ui::ImagePtr& image) {
  ui::ImagePtr current = image;
  // Each pass shrinks the image to 90% of its size until its full-quality JPEG fits
  // kLargestSharedJPEG. For example, 1000 x 800 becomes 900 x 720, then 810 x 648. A null image is
  // returned as it is.
  while (current && current->jpegData(1.0).size() > kLargestSharedJPEG) {
    const ui::Size size = current->size();
    if (size.width < 2 || size.height < 2) break;  // nothing left to shrink
    current = current->scaledTo(ui::Size(size.width * 0.9, size.height * 0.9), 1);
  }
  return current;
}

void Sheet::setScreenShootImageSourceView(const ui::ViewPtr& view) {
  screenShootImageSourceView_ = view;
  std::weak_ptr<Sheet> weak = std::static_pointer_cast<Sheet>(shared_from_this());
  // On the main queue, ahead of any tap on the panel: a tap always shares the snapshot.
  base::RunLoop::main().async([weak] {
    auto self = weak.lock();
    auto source = self ? self->screenShootImageSourceView() : nullptr;
    if (!source) return;
    // The snapshot is taken at scale 1. If compression yields nothing, the previous imageToShare
    // stays.
    if (auto small = compressedImage(ui::snapshot(*source, 1))) self->imageToShare = small;
  });
}

std::optional<std::string> Sheet::eventPrefix() const {
  // With no object type the app itself is shared. Types other than feed and channel get no prefix,
  // so no share events are sent for them.
  if (!objectType) return std::string("SHARE_APP");
  if (*objectType == "feed") return std::string("SHARE_Topic");
  if (*objectType == "channel") return std::string("SHARE_CHN");
  return std::nullopt;
}

void Sheet::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color(0, 0, 0, 0.4));
  // A reply is used only if it succeeds and has a non-empty string at data.url. Otherwise
  // urlString stays unset, and buttonClicked fills in the default address when a button is tapped.
  if (!urlString) {
    nlohmann::json parameters = nlohmann::json::object();
    if (objectType) parameters["object_type"] = *objectType;
    if (objectId) parameters["object_id"] = *objectId;
    std::weak_ptr<Sheet> weak = std::static_pointer_cast<Sheet>(shared_from_this());
    TVQGameCommunityShareDataManager::requestPageURLWithParameters(
        parameters, [weak](const std::shared_ptr<TVQGameListHttpResponseResult>& result, const std::optional<base::Error>&) {
          auto self = weak.lock();
          if (!self || !result || !result->succeed || !result->originResponseObject) return;
          const auto& reply = *result->originResponseObject;
          auto data = reply.find("data");
          if (data == reply.end() || !data->is_object()) return;
          auto url = data->find("url");
          if (url != data->end() && url->is_string() && !url->get<std::string>().empty()) {
            self->urlString = url->get<std::string>();
          }
        });
  }
  // isFeed_ must be set before buildPanel, because it decides whether the report and delete
  // buttons appear.
  isFeed_ = objectType && *objectType == "feed";
  if (isFeed_) shareEvent("SHARE_TopicBTN");
  if (objectType && *objectType == "channel") shareEvent("SHARE_CHNBTN");
  buildPanel();
}

void Sheet::buildPanel() {
  static const PanelButton all[] = {
      {"wechat", "微信好友", sdk::kShareToWechatSession},
      {"pengyouquan", "朋友圈", sdk::kShareToWechatTimeline},
      {"sina", "微博", sdk::kShareToSina},
      {"qq", "QQ", sdk::kShareToQQ},
      {"qqzone", "QQ空间", sdk::kShareToQzone},
      {"favorite", "收藏", nullptr},
      {"copy", "复制链接", nullptr},
      {"sms", "短信", sdk::kShareToSms},
      {"report", "举报", nullptr},
      {"delete", "删除", nullptr},
  };
  // A service's buttons are shown only when its app is installed and its API is supported.
  const bool wechat = sdk::ShareSDK::isInstalled(sdk::SocialApp::WeChat) && sdk::ShareSDK::isAPISupported(sdk::SocialApp::WeChat);
  const bool qq = sdk::ShareSDK::isInstalled(sdk::SocialApp::QQ) && sdk::ShareSDK::isAPISupported(sdk::SocialApp::QQ);
  std::vector<const PanelButton*> shown;
  for (const auto& button : all) {
    const std::string name = button.imageName;
    if ((name == "wechat" || name == "pengyouquan") && !wechat) continue;
    if ((name == "qq" || name == "qqzone") && !qq) continue;
    if (name == "report" && !isFeed_) continue;
    if (name == "delete" && !(isFeed_ && shouldShowDeleteButton)) continue;
    shown.push_back(&button);
  }

  const ui::Rect bounds = view()->bounds();
  // The panel is 265 points tall on screens up to 375 wide and 295 otherwise. It is 100 points
  // shorter when there are five buttons or fewer, which fit in one row.
  double height = ui::Screen::main().bounds().width() <= 375 ? 265 : 295;
  if (shown.size() <= 5) height -= 100;
  auto panel = ui::View::make(ui::Rect(0, bounds.height() - height, bounds.width(), height));
  panel->setBackgroundColor(ui::Color::rgb255(238, 238, 238));
  view()->addSubview(panel);
  shareView_ = panel;

  // The cancel button is 50 points tall, placed 49 points above the panel's bottom, and inserted
  // behind the icon buttons.
  auto cancel = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, height - 49, bounds.width(), 50));
  cancel->setTitle("取消", ui::ControlState::Normal);
  cancel->setTitleColor(kTitleGrey, ui::ControlState::Normal);
  cancel->setBackgroundColor(ui::Color::white());
  cancel->layer()->setBorderWidth(1);
  cancel->layer()->setBorderColor(ui::Color::rgb255(204, 204, 204));
  std::weak_ptr<Sheet> weak = std::static_pointer_cast<Sheet>(shared_from_this());
  cancel->addTarget([weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->cancelButtonClicked();
  }, ui::ControlEvent::TouchUpInside);
  panel->insertSubview(cancel, 0);

  // imageNames_ follows the order of shown, and each button's tag is its index in that list.
  // buttonClicked and buttonNamed rely on this to find a button's action.
  imageNames_.clear();
  // Five columns with 10-point gaps. For a 375-point width, each button is 63 wide and 78.75 tall.
  const double w = (bounds.width() - 60) / 5, h = 1.25 * w;
  for (size_t i = 0; i < shown.size(); ++i) {
    std::string name = shown[i]->imageName;
    if (name == "favorite") name = isMarked ? "favorite_selected" : "favorite_normal";
    imageNames_.push_back(name);
    auto button = std::make_shared<TVQGameCommunityShareViewButton>(
        ui::Rect(10 + (i % 5) * (10 + w), 20 + (i / 5) * (20 + h) + height, w, h));
    button->setTag(static_cast<long>(i));
    button->setTitle(shown[i]->title, ui::ControlState::Normal);
    button->setTitleColor(kTitleGrey, ui::ControlState::Normal);
    button->setImage(ui::Image::named(name), ui::ControlState::Normal);
    button->addTarget([weak](ui::Control& control, const ui::Event*) {
      if (auto self = weak.lock()) self->buttonClicked(static_cast<ui::Button&>(control));
    }, ui::ControlEvent::TouchUpInside);
    panel->addSubview(button);
    // Each button springs up into place, one after another.
    std::weak_ptr<ui::Button> weakButton = button;
    base::RunLoop::main().after(0.05, [weakButton, height, i] {
      auto b = weakButton.lock();
      if (!b) return;
      // Each button's spring is delayed 0.04 s times its index, so the buttons rise one after
      // another from left to right.
      ui::View::animateWithSpring(0.3, static_cast<double>(i) * 0.04, 0.63, 0.5, ui::AnimationOption::CurveEaseOut, [b, height] {
        auto f = b->frame();
        b->setFrame(ui::Rect(f.x(), f.y() - height, f.width(), f.height()));
      });
    });
  }
}

std::shared_ptr<ui::Button> Sheet::buttonNamed(const std::string& imageName) const {
  auto panel = shareView();
  if (!panel) return nullptr;
  // The favorite button is found by its current name, which is "favorite_normal" or
  // "favorite_selected", not by "favorite".
  for (size_t i = 0; i < imageNames_.size(); ++i) {
    if (imageNames_[i] != imageName) continue;
    // Among the panel's buttons: the panel's own tag is 0 too, as is the first button's.
    for (const auto& view : panel->subviews()) {
      auto button = std::dynamic_pointer_cast<TVQGameCommunityShareViewButton>(view);
      if (button && button->tag() == static_cast<long>(i)) return button;
    }
  }
  return nullptr;
}

void Sheet::buttonClicked(ui::Button& button) {
  const long tag = button.tag();
  if (tag < 0 || tag >= static_cast<long>(imageNames_.size())) return;
  // A tag outside imageNames_ is ignored.
  const std::string name = imageNames_[static_cast<size_t>(tag)];
  // One action of the panel at a time: a second tap while a share is out, or while the sheet
  // leaves after the first, does nothing.
  auto panel = shareView();
  if (!panel) return;
  auto pass = ControlRequest::hold(*panel);
  if (!pass) return;
  acting_ = pass;
  // The content and address are filled before any action, so copy and the share platforms always
  // have a text and a link to use.
  if (!contentToShare) contentToShare = kDefaultShareTitle;
  if (!urlString) urlString = defaultShareAddress();
  // Every tap writes the same address and title into the content of these five platforms,
  // whichever action was chosen.
  for (const char* platform : {sdk::kShareToWechatSession, sdk::kShareToWechatTimeline, sdk::kShareToWechatFavorite,
                               sdk::kShareToQQ, sdk::kShareToQzone}) {
    auto content = sdk::ShareSDK::content(platform);
    content.url = *urlString;
    content.title = shareTitle_;
    sdk::ShareSDK::setContent(platform, content);
  }
  if (name == "favorite_normal" || name == "favorite_selected") {
    if (favoriteButtonClickedOperationBlock) favoriteButtonClickedOperationBlock();
    dismiss();
  } else if (name == "copy") {
    if (auto prefix = eventPrefix()) shareEvent(*prefix + "_Copy");
    base::Pasteboard::general()->setString(*urlString);
    showMessage("复制链接成功");
    dismiss();
  } else if (name == "report") {
    if (auto panel = shareView()) panel->setHidden(true);
    view()->setBackgroundColor(ui::Color::clear());
    if (reportButtonClickedOperationBlock) reportButtonClickedOperationBlock();
    dismiss();
  } else if (name == "delete") {
    if (deleteButtonClickedOperationBlock) deleteButtonClickedOperationBlock();
    dismiss();
  } else {
    static const std::map<std::string, const char*> platforms = {
        {"wechat", sdk::kShareToWechatSession}, {"pengyouquan", sdk::kShareToWechatTimeline}, {"sina", sdk::kShareToSina},
        {"qq", sdk::kShareToQQ}, {"qqzone", sdk::kShareToQzone}, {"sms", sdk::kShareToSms}};
    if (auto found = platforms.find(name); found != platforms.end()) {
      share(found->second);
    } else {
      // With an unknown name no action is taken, so the pass is released and the panel can still
      // be used.
      acting_.release();
    }
  }
}

void Sheet::share(const std::string& platform) {
  // The image is looked up again whenever it is missing or is the built-in logo. A cached icon
  // read from disk replaces it, and without one the bundled "about_logo" is used and marked as
  // such, so the next share tries the cache again.
  if (usingDefaultLogo_ || !imageToShare) {
    ui::ImagePtr cached;
    if (iconImageUrlString && !iconImageUrlString->empty()) {
      if (auto bytes = net::ImageCache::shared()->dataFromDisk(*iconImageUrlString)) cached = ui::Image::withData(*bytes);
    }
    if (cached) {
      imageToShare = cached;
      usingDefaultLogo_ = false;
    } else {
      imageToShare = ui::Image::named("about_logo");
      usingDefaultLogo_ = true;
    }
  }
  std::string text = contentToShare.value_or(kDefaultShareTitle);
  // Only these two platforms get the link appended to the text, skipped if the text already
  // contains it. They also get a large spinner in the sheet's centre until the result arrives or
  // the editor appears.
  const bool withLink = platform == sdk::kShareToSina || platform == sdk::kShareToSms;
  if (withLink) {
    if (urlString && text.find(*urlString) == std::string::npos) text += " " + *urlString;
    auto spinner = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::WhiteLarge);
    spinner->setFrame(ui::Rect(0, 0, 30, 30));
    spinner->setCenter(view()->bounds().center());
    view()->addSubview(spinner);
    spinner->startAnimating();
    // It turns while the share is under way, by design.
    spinner->layer()->setRedrawsByDesign(true);
    spinner_ = spinner;
  }
  // Recorded before the panel is presented, so that didFinishGetShareResponse can name the
  // platform in its events and in shareSuccBlock.
  willShareToSms_ = platform == sdk::kShareToSms;
  sharingPlatform_ = platform;
  sdk::SharePanel panel;
  panel.container = std::static_pointer_cast<ui::ViewControllerBase>(shared_from_this());
  panel.shareText = text;
  panel.shareImage = imageToShare;
  panel.services = {platform};
  panel.delegate = std::static_pointer_cast<Sheet>(shared_from_this());
  sdk::ShareSDK::presentSharePanel(panel);
  sdk::ShareSDK::userSelect(platform);  // the sheet's button chose the one platform
  // The SDK's SMS editor, presented from the sheet: its first page gets "退出".
  auto editor = willShareToSms_ ? std::dynamic_pointer_cast<ui::NavigationController>(presentedViewController()) : nullptr;
  if (editor && !editor->viewControllers().empty()) {
    smsShareViewController_ = editor;
    // The editor is up: the share waits on the user now, not on the app, and the spinner ends.
    endShareSpinner();
    std::weak_ptr<Sheet> weak = std::static_pointer_cast<Sheet>(shared_from_this());
    editor->viewControllers().front()->navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::withTitle("退出", ui::BarButtonItemStyle::Done, [weak](ui::BarButtonItem&) {
          if (auto sheet = weak.lock()) sheet->quitSmsEditor();
        }));
  }
}

void Sheet::quitSmsEditor() {
  // If no editor is on screen there is nothing to quit.
  auto editor = smsShareViewController_;
  if (!editor) return;
  std::weak_ptr<Sheet> weak = std::static_pointer_cast<Sheet>(shared_from_this());
  editor->dismissViewController(true, [weak] {
    auto sheet = weak.lock();
    if (!sheet) return;
    sheet->smsShareViewController_.reset();
    sheet->willShareToSms_ = false;
    sheet->endShareSpinner();
    // The sheet is dismissed only after the editor has finished going away, and after the editor's
    // state and spinner are cleared.
    sheet->dismiss();
  });
}

void Sheet::endShareSpinner() {
  // Does nothing without a spinner, so the many callers can call it more than once.
  if (!spinner_) return;
  spinner_->removeFromSuperview();
  spinner_.reset();
}

void Sheet::didFinishGetShareResponse(const sdk::ShareResponse& response) {
  // Spinner and editor state are cleared on every result, whether it succeeded or failed.
  endShareSpinner();
  willShareToSms_ = false;
  smsShareViewController_.reset();
  if (response.responseCode == sdk::kShareResponseSuccess) {
    // Two events are sent. For example, a feed shared to the timeline gives "SHARE_Topic" and
    // "SHARE_Topic_WXR".
    if (auto prefix = eventPrefix()) {
      shareEvent(*prefix);
      shareEvent(*prefix + platformSuffix(sharingPlatform_));
    }
    TVQTaskManager::doTaskWithActionName("custom_share");
    showMessage("分享成功");
    if (shareSuccBlock) shareSuccBlock(sharingPlatform_);
    dismiss();
    return;
  }
  // The sheet stays: another platform may be tried.
  acting_.release();
  showMessage(response.responseCode == kRepeatedShare ? "请不要重复分享相同内容" : "分享失败");
}

void Sheet::showMessage(const std::string& text) {
  // Texts of 8 or more composed characters go to the window HUD. Shorter ones, such as "分享成功", get
  // a small dark note that is removed after one second.
  if (base::text::composedCharacterCount(text) >= 8) {
    UIViewControllerAdditions::showHUDInWindow(text);
    return;
  }
  auto window = ui::Application::shared()->keyWindow();
  if (!window) return;
  // The note is a fixed 150 x 50 button centred in the key window. It is added to the window so it
  // stays after the sheet is dismissed.
  auto note = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, 150, 50));
  note->setCenter(window->bounds().center());
  note->setBackgroundColor(ui::Color(0, 0, 0, 0.6));
  note->layer()->setCornerRadius(5);
  note->setTitle(text, ui::ControlState::Normal);
  window->addSubview(note);
  std::weak_ptr<ui::Button> weak = note;
  base::RunLoop::main().after(1, [weak] {
    if (auto n = weak.lock()) n->removeFromSuperview();
  });
}

void Sheet::cancelButtonClicked() {
  if (auto prefix = eventPrefix()) shareEvent(*prefix + "_Cancel");
  dismiss();
}

// Any touch that reaches the sheet's own view, such as on the dimmed area, closes the sheet.
void Sheet::touchesBegan(const ui::TouchSet&, const ui::Event&) { dismiss(); }

void Sheet::dismiss() {
  // The owner's block runs before the animated dismissal on every path that ends here.
  if (onDismissOperationBlock) onDismissOperationBlock();
  dismissViewController(true);
}
