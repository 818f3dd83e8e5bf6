/*
 * Implements a report and feedback page: a text view that holds a prompt label, and a send bar
 * button. Sending starts either from the button or from the return key, and both go through
 * sendComlaint. That method checks the text, shows a spinner and posts the content with type and
 * object id through the complaint manager. finishSending then reads the reply's "code": 1 marks
 * the report sent, disables sending and closes the page after a short delay, and any other code
 * shows a message. spinner_ and sent_ stop a second send while one is pending or after one was
 * accepted.
 */
#include "kestrel/community/detail/tvq_game_community_complain_view_controller.h"

#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_game_community_appreciation_data_manager.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/controllers/bar_items.h"

namespace {

// Delay between the success message and popping the page.
constexpr double kNoticeSeconds = 0.8;

}  // namespace

std::shared_ptr<TVQGameCommunityComplainViewController> TVQGameCommunityComplainViewController::initWithType(
    unsigned long type, const std::string& objctId) {
  auto page = std::make_shared<TVQGameCommunityComplainViewController>();
  // 1 maps to "feed", 2 to "comment" and any other value to "default", for example 3 gives
  // "default".
  page->type = type == 1 ? "feed" : type == 2 ? "comment" : "default";
  page->objectId = objctId;
  return page;
}

void TVQGameCommunityComplainViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  setTitle("举报及建议反馈");
  auto root = view();
  root->setBackgroundColor(ui::Color::white());
  std::weak_ptr<TVQGameCommunityComplainViewController> weak = sharedAs<TVQGameCommunityComplainViewController>();
  navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::withTitle("发送", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->sendComlaint();
      }));

  auto text = std::make_shared<ui::TextView>(ui::Rect(10, 15, root->bounds().width() - 20, 150));
  text->setFont(ui::Font::system(16));
  text->setBackgroundColor(ui::Color::clear());
  text->setReturnKeyType(ui::ReturnKeyType::Send);
  // Makes this page receive didChange and shouldChangeText.
  text->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(sharedAs<TVQGameCommunityComplainViewController>()));
  root->addSubview(text);
  textView_ = text;

  auto prompt = ui::Label::make(ui::Rect(3, 5, 0, 0));
  prompt->setFont(text->font());
  prompt->setTextColor(ui::Color::gray());
  prompt->setNumberOfLines(0);
  prompt->setText(std::string("您的反馈使我们前进的动力！\n请填写您举报或反馈的意见并留下QQ号\n也可加入QQ群：") + kPlayersQQGroup);
  // The prompt sits 3 points in and 5 points down, so it is fitted to the text view's width minus
  // 6 and height minus 5.
  auto fitted = prompt->sizeThatFits(ui::Size(text->bounds().width() - 6, text->bounds().height() - 5));
  prompt->setFrame(ui::Rect(3, 5, fitted.width, fitted.height));
  text->addSubview(prompt);
  placeholderView_ = prompt;
}

void TVQGameCommunityComplainViewController::viewDidAppear(bool animated) {
  TVQBaseViewController::viewDidAppear(animated);
  if (auto text = textView()) text->becomeFirstResponder();
}

void TVQGameCommunityComplainViewController::didChange(ui::TextView& textView) {
  // The prompt acts as a placeholder and is shown only while the text is empty.
  if (auto prompt = placeholderView()) prompt->setHidden(!textView.text().empty());
}

bool TVQGameCommunityComplainViewController::shouldChangeText(ui::TextView&, base::Range, const std::string& replacement) {
  // Only a replacement that is exactly "\n" sends; pasted text that contains a newline among other
  // characters is inserted.
  if (replacement != "\n") return true;
  sendComlaint();
  return false;
}

void TVQGameCommunityComplainViewController::sendComlaint() {
  auto text = textView();
  // An accepted report is not sent again while the page closes.
  if (!text || sent_) return;
  // The keyboard is dismissed even when the send is refused for empty text.
  text->resignFirstResponder();
  if (text->text().empty()) {
    UIViewControllerAdditions::showHUD(*this, "提交内容不能为空", true);
    return;
  }
  // A live spinner means a request is still pending.
  if (spinner_) return;  // one report at a time
  spinner_ = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::Gray);
  spinner_->setColor(ui::Color::black());
  spinner_->setFrame(ui::Rect(0, 0, 50, 50));
  spinner_->setCenter(view()->bounds().center());
  view()->addSubview(spinner_);
  spinner_->startAnimating();
  // Without a type or an object id, no request is made; finishSending(0) removes the spinner and
  // shows the default failure message.
  if (type.empty() || objectId.empty()) {
    finishSending(0);
    return;
  }
  nlohmann::json parameters = {{"content", text->text()}, {"type", type}, {"object_id", objectId}};
  std::weak_ptr<TVQGameCommunityComplainViewController> weak = sharedAs<TVQGameCommunityComplainViewController>();
  TVQGameChannelSendComplaintManager::requestSendComplaintWithParameters(
      parameters, [weak](const std::shared_ptr<TVQGameListHttpResponseResult>& result, const std::optional<base::Error>&) {
        auto self = weak.lock();
        if (!self) return;
        // code stays 0 when there is no result, the response is not an object or it has no "code"
        // field, which leads to the default message.
        long long code = 0;
        if (result && result->originResponseObject && result->originResponseObject->is_object()) {
          auto found = result->originResponseObject->find("code");
          if (found != result->originResponseObject->end()) code = ModelValue::fromJSON(*found).longLongValue();
        }
        self->finishSending(code);
      });
}

void TVQGameCommunityComplainViewController::finishSending(long long code) {
  // Removing the spinner first lets a new send start after any failure.
  if (spinner_) {
    spinner_->removeFromSuperview();
    spinner_.reset();
  }
  switch (code) {
    case 1: {
      sent_ = true;
      if (auto send = navigationItem()->rightBarButtonItem()) send->setEnabled(false);
      UIViewControllerAdditions::showHUD(*this, kSentMessage, true);
      std::weak_ptr<TVQGameCommunityComplainViewController> weak = sharedAs<TVQGameCommunityComplainViewController>();
      // If the page is already gone, or is not inside a navigation controller, nothing is popped.
      base::RunLoop::main().after(kNoticeSeconds, [weak] {
        auto self = weak.lock();
        if (auto navigation = self ? self->navigationController() : nullptr) navigation->popViewController(true);
      });
      break;
    }
    case -301: UIViewControllerAdditions::showHUD(*this, "文字描述内容不合法或者太长", true); break;
    case -1: UIViewControllerAdditions::showHUD(*this, "系统繁忙", true); break;
    default: UIViewControllerAdditions::showHUD(*this, "创建失败", true); break;
  }
}
