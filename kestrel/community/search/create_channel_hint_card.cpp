/*
 * Builds and shows the hint card of channel creation. It is a full-window dimmed view holding a
 * 280 × 172 card with a title, a message, a confirm button and a close button. The show functions
 * add it to the key window and record it in a weak slot. shownAlertView reads that slot. Both
 * buttons lead to dismiss, which removes the card and then runs the completion given at show time.
 */
#include "kestrel/community/search/create_channel_hint_card.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_game_create_channel_data_source_manager.h"
#include "kestrel/community/search/tvq_game_search_history.h"
#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/models/td_upload_service_item.h"
#include "kestrel/core/network/upload/td_upload_service.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "platform/base/input_mode.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/application.h"

namespace {

std::weak_ptr<TVQCreateChannelAlertView>& shownCreateAlert() {
  // Weak, so the record never keeps a removed card alive; each show overwrites it with the newest
  // card.
  static std::weak_ptr<TVQCreateChannelAlertView> shown;
  return shown;
}

}  // namespace

// ---- Hint card ---------------------------------------------------------------------------------

std::shared_ptr<TVQCreateChannelAlertView> TVQCreateChannelAlertView::showAlertViewCompletion(
    std::function<void()> completion) {
  // Uses the same path as a custom message, with the default text.
  return showAlertViewWithMeesage(kDefaultMessage, std::move(completion));
}

std::shared_ptr<TVQCreateChannelAlertView> TVQCreateChannelAlertView::showAlertViewWithMeesage(
    const std::string& message, std::function<void()> completion) {
  auto window = ui::ViewPtr(ui::Application::shared()->keyWindow());
  // Without a key window nothing is shown, and the completion is dropped without running.
  if (!window) return nullptr;
  auto card = std::make_shared<TVQCreateChannelAlertView>(window->bounds());
  // An empty message falls back to the default text.
  card->message_->setText(message.empty() ? std::string(kDefaultMessage) : message);
  card->completion_ = std::move(completion);
  std::weak_ptr<TVQCreateChannelAlertView> weak = card;
  // The buttons hold the card only weakly, so a card already freed ignores taps.
  auto dismiss = [weak](ui::Control&, const ui::Event*) {
    if (auto me = weak.lock()) me->dismiss();
  };
  card->sure_->addTarget(dismiss, ui::ControlEvent::TouchUpInside);
  card->close_->addTarget(dismiss, ui::ControlEvent::TouchUpInside);
  window->addSubview(card);
  // Another show while a card is up adds a second card, and only the newest one is recorded.
  shownCreateAlert() = card;
  return card;
}

std::shared_ptr<TVQCreateChannelAlertView> TVQCreateChannelAlertView::shownAlertView() {
  auto card = shownCreateAlert().lock();
  // A card that is still alive but has been removed counts as not shown.
  return card && card->superview() ? card : nullptr;
}

TVQCreateChannelAlertView::TVQCreateChannelAlertView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color(0, 0, 0, 0.6));
  // The dimmed backdrop follows the window's size, and the card stays centred through its flexible
  // margins.
  setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  const ui::Color grey = ui::Color::rgb255(136, 136, 136);
  auto card = std::make_shared<ui::View>(ui::Rect(0, 0, 280, 172));
  card->setCenter(ui::Point(frame.width() / 2, frame.height() / 2));
  card->setAutoresizingMask(ui::Autoresizing::FlexibleMargins);
  card->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  card->layer()->setCornerRadius(4);
  addSubview(card);
  auto title = std::make_shared<ui::Label>(ui::Rect(10, 10, 200, 16));
  title->setText("提示");
  title->setFont(ui::Font::system(15));
  // As high as its font's line, centred where the 16-point line was, so that nothing is cut.
  const double titleHeight = std::max(16.0, title->font().lineHeight());
  // For example, a line height of 18 gives y = 9 and a height of 18, so the title's middle stays
  // at 18.
  title->setFrame(ui::Rect(10, 18 - titleHeight / 2, 200, titleHeight));
  title->setTextColor(grey);
  card->addSubview(title);
  // The divider sits at y = 40, under the title row; the message starts at 52 and the button's
  // bottom edge is at 161.
  auto divider = std::make_shared<ui::View>(ui::Rect(0, 40, 280, 0.5));
  divider->setBackgroundColor(ui::Color::rgb255(204, 204, 204));
  card->addSubview(divider);
  message_ = std::make_shared<ui::Label>(ui::Rect(0, 52, 280, 40));
  message_->setTextAlignment(ui::TextAlignment::Center);
  // At most two lines; longer text is cut off within the 40-point height.
  message_->setNumberOfLines(2);
  message_->setFont(ui::Font::system(15));
  message_->setTextColor(grey);
  card->addSubview(message_);
  sure_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(10, 125, 260, 36));
  sure_->setTitle("我知道了", ui::ControlState::Normal);
  sure_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  sure_->titleLabel()->setFont(ui::Font::system(15));
  sure_->setBackgroundColor(Configuration::mainTintColor());
  sure_->layer()->setCornerRadius(4);
  card->addSubview(sure_);
  close_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(230, 10, 70, 20));
  close_->setImage(ui::Image::named("shake_nowin_close@2x"), ui::ControlState::Normal);
  card->addSubview(close_);
}

std::string TVQCreateChannelAlertView::message() const { return message_->text(); }

void TVQCreateChannelAlertView::dismiss() {
  // Removing the card can drop the window's reference, so this keeps the card alive until the call
  // ends. The card must therefore be owned by a shared_ptr.
  auto keep = shared_from_this();
  auto completion = std::move(completion_);
  // Cleared before running, so a second dismiss, for example a tap on the other button, does not
  // run the completion again.
  completion_ = nullptr;
  removeFromSuperview();
  // Runs after the card has left the window, so the completion can show another card.
  if (completion) completion();
}
