/*
 * Builds and drives the page for one gift bag. The controller makes a TVQGameGiftBagDetailView as
 * its view, connects the view's claim and download callbacks back to itself, and fills the header
 * from the list's own entry. loadData fetches the bag's card information once, turns it into
 * titled sections through sectionsOfCardInfo, and shows the download button only when the reply
 * carries an address. A claim goes through getUserActivityCodeWithItem, which writes the code into
 * the shared entry and posts the reload notification. readClaim re-reads the claim for the current
 * account and gives way to a claim through claimed_.
 */
#include "kestrel/games/gifts/tvq_game_gift_bag_detail_view_controller.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "kestrel/core/additions/nsdate_additions.h"
#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/missions/tvq_task_manager.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/helpers/reply_page.h"
#include "kestrel/games/data/tvq_game_game_data_source.h"
#include "kestrel/games/gifts/tvq_game_gift_bag_table_view_controller.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/pasteboard.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

using GiftDetail = TVQGameGiftBagDetailView;
// Seconds a copy notice stays on the key window before its delayed removal takes it off.
constexpr double kGiftCopyNoticeDuration = 0.8;

// The common style of the header's copy and claim buttons: a white title at the given size on the
// main tint. Callers set the frame and the corners.
std::shared_ptr<ui::Button> giftTintButton(const std::string& title, double fontSize) {
  auto button = ui::Button::make(ui::ButtonType::Custom);
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  button->titleLabel()->setFont(ui::Font::system(fontSize));
  button->setBackgroundColor(Configuration::mainTintColor());
  return button;
}

// A period bound written in the device's time zone.
std::string giftDate(const ModelValue& seconds, const char* format) {
  // The value is read as seconds and formatted with the pattern the caller gives, such as
  // "yyyy-MM-dd HH:mm".
  return NSDateAdditions::dateStringWithFormat(seconds.doubleValue(), format);
}

// Shows a dark 200 by 40 toast in the middle of the key window. When there is no key window,
// nothing is shown and nothing is scheduled.
void showGiftCopyNotice(const std::string& text) {
  auto window = ui::Application::shared()->keyWindow();
  if (!window) return;
  auto notice = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, 200, 40));
  notice->setCenter(ui::Point(window->bounds().width() / 2, window->bounds().height() / 2));
  notice->setBackgroundColor(ui::Color(0, 0, 0, 0.7));
  notice->layer()->setCornerRadius(5);
  notice->setTitle(text, ui::ControlState::Normal);
  notice->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  window->addSubview(notice);
  // The timer keeps only a weak reference, so it does not keep alive a notice that has already
  // gone with its window.
  std::weak_ptr<ui::Button> weak = notice;
  base::RunLoop::main().after(kGiftCopyNoticeDuration, [weak] {
    if (auto view = weak.lock()) view->removeFromSuperview();
  });
}

}  // namespace

// ---- Section -------------------------------------------------------------------------------

std::shared_ptr<TVQGameGiftBagDetailViewListView> TVQGameGiftBagDetailViewListView::make(double estimatedWidth) {
  // The section starts with a zero frame, and its labels get frames only in contentHeight. A
  // caller must call contentHeight before the section is placed.
  auto view = std::make_shared<TVQGameGiftBagDetailViewListView>(ui::Rect());
  view->estimatedWidth = estimatedWidth;
  view->titleLabel = ui::Label::make(ui::Rect());
  view->titleLabel->setFont(ui::Font::boldSystem(15));
  view->titleLabel->setTextColor(ui::Color::white(0.2));
  view->titleLabel->setNumberOfLines(1);
  view->contentLabel = ui::Label::make(ui::Rect());
  view->contentLabel->setFont(ui::Font::system(15));
  view->contentLabel->setTextColor(ui::Color::white(0.5));
  // Zero lines lets the content wrap onto as many lines as contentHeight measures.
  view->contentLabel->setNumberOfLines(0);
  view->addSubview(view->titleLabel);
  view->addSubview(view->contentLabel);
  return view;
}

void TVQGameGiftBagDetailViewListView::setTitle(const std::string& text) {
  title = text;
  titleLabel->setText(text);
}

// contentHeight measures the stored content, not the label's text. Text must therefore come
// through this setter, not be set on contentLabel directly.
void TVQGameGiftBagDetailViewListView::setContent(const std::string& text) {
  content = text;
  contentLabel->setText(text);
}

ui::Size TVQGameGiftBagDetailViewListView::stringSizeWithLimitSize(const std::string& text, const ui::Size& limit,
                                                                  const ui::Font& font) {
  // Measures the text wrapped to the limit's width, starting from the line fragment origin.
  return ui::boundingRect(text, limit, ui::DrawingOptions::UsesLineFragmentOrigin, font).size;
}

double TVQGameGiftBagDetailViewListView::contentHeight() {
  // Keeps a margin of 15 on each side: an estimatedWidth of 345 gives labels 315 wide.
  const double width = estimatedWidth - 30;
  titleLabel->setFrame(ui::Rect(15, 8, width, titleLabel->font().lineHeight()));
  // The height is limited only by float max, so long content makes the section taller instead of
  // being cut off.
  auto size = stringSizeWithLimitSize(content, ui::Size(width, std::numeric_limits<float>::max()), contentLabel->font());
  contentLabel->setFrame(ui::Rect(15, titleLabel->frame().maxY() + 6, size.width, size.height));
  // The height is 8 at the top, plus the title line, plus a 6 gap, plus the content, plus 12 at
  // the bottom. For example, an 18-point title line and 36 points of content give 80.
  return contentLabel->frame().maxY() + 12;
}

// ---- View ----------------------------------------------------------------------------------

std::shared_ptr<TVQGameGiftBagDetailView> TVQGameGiftBagDetailView::make(const ui::Rect& frame) {
  // build uses shared_from_this, so it cannot run inside the constructor. It runs once the shared
  // pointer exists.
  auto view = std::make_shared<TVQGameGiftBagDetailView>(frame);
  view->build();
  return view;
}

void TVQGameGiftBagDetailView::build() {
  setBackgroundColor(Configuration::mainBackgroundColor());
  // The scroll view starts at the full bounds; layoutSubviews later moves it below the header.
  scrollView = std::make_shared<ui::ScrollView>(bounds());
  scrollView->setBackgroundColor(ui::Color::clear());
  addSubview(scrollView);

  auto band = ui::View::make(ui::Rect(0, 0, bounds().width(), kHeaderHeight));
  band->setBackgroundColor(ui::Color::white());
  band->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  const double width = bounds().width();
  gameIcon = std::make_shared<ui::ImageView>(ui::Rect(20, 10, 55, 55));
  gameIcon->layer()->setCornerRadius(5);
  gameIcon->setClipsToBounds(true);
  // The name runs from x 85 to 90 short of the right edge, which leaves room for the claim button.
  gameNameLabel = ui::Label::make(ui::Rect(85, 10, width - 85 - 90, 20));
  gameNameLabel->setTextColor(ui::Color::white(0.2));
  gameNameLabel->setFont(ui::Font::system(16));
  codeLabel = ui::Label::make(ui::Rect(85, 45, width - 85 - 100, 20));
  codeLabel->setBackgroundColor(ui::Color::white(223.0 / 255));
  codeLabel->setTextColor(ui::Color::white(126.0 / 255));
  codeLabel->setFont(ui::Font::system(12));
  codeLabel->setTextAlignment(ui::TextAlignment::Center);
  codeCopyButton = giftTintButton("复制", 13);
  // The copy button sits right after the code label's right edge, on the same row.
  codeCopyButton->setFrame(ui::Rect(codeLabel->frame().maxX(), 45, 55, 20));
  getCodeButton = giftTintButton("领取", 14);
  // The claim button is 40 wide and 20 from the right, centred in the 80-high header: y = (80 -
  // 25) / 2 = 27.5.
  getCodeButton->setFrame(ui::Rect(width - 20 - 40, (kHeaderHeight - 25) / 2, 40, 25));
  getCodeButton->layer()->setCornerRadius(5);
  getCodeButton->setClipsToBounds(true);
  // The buttons belong to the view, so their callbacks hold the view weakly; a strong capture
  // would keep the view alive through its own buttons.
  std::weak_ptr<GiftDetail> weak = std::static_pointer_cast<GiftDetail>(shared_from_this());
  codeCopyButton->addTarget(
      [weak](ui::Control& control, const ui::Event*) {
        if (auto me = weak.lock()) me->topViewCopyButtonClicked(static_cast<ui::Button&>(control));
      },
      ui::ControlEvent::TouchUpInside);
  getCodeButton->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto me = weak.lock()) me->getCodeButtonClicked();
      },
      ui::ControlEvent::TouchUpInside);
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{gameIcon, gameNameLabel, codeLabel, codeCopyButton, getCodeButton}) {
    band->addSubview(part);
  }
  addSubview(band);

  bottomButton = ui::Button::make(ui::ButtonType::Custom);
  bottomButton->setTitle(std::string("下载游戏用礼包"), ui::ControlState::Normal);
  bottomButton->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  bottomButton->titleLabel()->setFont(ui::Font::system(14));
  bottomButton->layer()->setCornerRadius(5);
  bottomButton->setBackgroundColor(ui::Color(54.0 / 255, 0.712, 166.0 / 255, 1));
  bottomButton->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto me = weak.lock()) me->bottomButtonClicked();
      },
      ui::ControlEvent::TouchUpInside);
  addSubview(bottomButton);
  // Starting with no entry hides the code, the copy button and the claim button until the page
  // sets its entry.
  setDetailItem(nullptr);
}

void TVQGameGiftBagDetailView::layoutSubviews() {
  ui::View::layoutSubviews();
  const auto size = bounds().size;
  // The scroll area starts under the 80-high header and is 150 shorter than the view, which leaves
  // room for the bottom button 15 above the bottom edge.
  scrollView->setFrame(ui::Rect(0, kHeaderHeight, size.width, size.height - 150));
  // The bottom button is 70% of the width and centred: a width of 375 gives a button 262.5 wide at
  // x 56.25.
  const double buttonWidth = size.width * 0.7;
  bottomButton->setFrame(ui::Rect((size.width - buttonWidth) / 2, size.height - 15 - 40, buttonWidth, 40));
}

void TVQGameGiftBagDetailView::setDetailItem(const std::shared_ptr<TVQGameGameGiftBagItem>& item) {
  detailItem = item;
  // With no entry, the icon gets an empty address and shows the placeholder.
  UIImageViewAdditions::setImageWithURLStringNewPlaceholderImage(
      gameIcon, item ? item->img_url : ModelValue(), UIViewAdditions::skinImageWithImageName("avatar_placeholder"));
  gameNameLabel->setText(item ? item->title.description() : "");
  // The bag counts as claimed only when an entry exists and its user_get is set. The code label
  // and the copy button follow this value.
  const bool claimed = item && item->user_get;
  codeLabel->setText(claimed ? item->code.description() : "");
  codeLabel->setHidden(!claimed);
  codeCopyButton->setHidden(!claimed);
  // Without a gift bag there is nothing to claim.
  getCodeButton->setHidden(claimed || !item || item->giftBagId.isNil());
}

void TVQGameGiftBagDetailView::setupWithTitlesArray(const std::vector<std::string>& titles,
                                                   const std::vector<std::string>& contents) {
  // Sections are built only when both arrays are non-empty and of the same length; otherwise the
  // call does nothing.
  if (titles.empty() || titles.size() != contents.size()) return;
  const double width = bounds().width();
  double y = 0;
  for (size_t i = 0; i < titles.size(); ++i) {
    // Each section is the view's width minus 30, and inside it the labels are indented 15 more on
    // each side.
    auto section = TVQGameGiftBagDetailViewListView::make(width - 30);
    section->setTitle(titles[i]);
    section->setContent(contents[i]);
    const double height = section->contentHeight();
    // The section is placed at the running y and takes the height it just measured.
    section->setFrame(ui::Rect(0, y, section->estimatedWidth, height));
    scrollView->addSubview(section);
    sections.push_back(section);
    y += height;
    // A half-point divider sits at the bottom edge of each section and does not move y forward.
    auto line = ui::View::make(ui::Rect(0, y, width, 0.5));
    line->setBackgroundColor(ui::Color::white(225.0 / 255));
    scrollView->addSubview(line);
  }
  // A content width of 0 keeps scrolling vertical. The height is the sum of all section heights.
  scrollView->setContentSize(ui::Size(0, y));
}

void TVQGameGiftBagDetailView::bottomButtonClicked() {
  // Passes the tap on to the controller's callback; when no callback is set, nothing happens.
  if (bottomButtonClickedOperation) bottomButtonClickedOperation();
}

void TVQGameGiftBagDetailView::getCodeButtonClicked() {
  if (getGiftButtonClickedOperationBlock) getGiftButtonClickedOperationBlock();
}

void TVQGameGiftBagDetailView::topViewCopyButtonClicked(ui::Button& button) {
  // Copies what the label shows. When the label is empty, a notice appears and the pasteboard and
  // the button title stay as they were.
  const std::string code = codeLabel->text();
  if (code.empty()) return showGiftCopyNotice("无可复制内容");
  // The tapped button keeps this title, because nothing in this file sets it back.
  button.setTitle(std::string("复制成功"), ui::ControlState::Normal);
  base::Pasteboard::general()->setString(code);
  showGiftCopyNotice("复制成功");
}

// ---- Page ----------------------------------------------------------------------------------

std::shared_ptr<TVQGameGiftBagDetailViewController> TVQGameGiftBagDetailViewController::initWithGiftBagDetailItem(
    std::shared_ptr<TVQGameGameGiftBagItem> item) {
  auto page = std::make_shared<TVQGameGiftBagDetailViewController>();
  // Only stores the entry; the view and the requests wait for loadView and viewDidLoad.
  page->detailItem = std::move(item);
  return page;
}

void TVQGameGiftBagDetailViewController::loadView() {
  // The view starts at the size of the main screen and then resizes with the page.
  detailView_ = TVQGameGiftBagDetailView::make(ui::Screen::main().bounds());
  detailView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  setView(detailView_);
}

void TVQGameGiftBagDetailViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  setTitle(std::string(kTitle));
  setEdgesForExtendedLayout(0);
  // setupView must run before loadData, because loadData's reply uses the callbacks and the bottom
  // button that setupView prepares.
  setupView();
  loadData();
}

void TVQGameGiftBagDetailViewController::setupView() {
  std::weak_ptr<TVQGameGiftBagDetailViewController> weak =
      std::static_pointer_cast<TVQGameGiftBagDetailViewController>(shared_from_this());
  detailView_->getGiftButtonClickedOperationBlock = [weak] {
    // The claim button claims the page's own entry, which is the list's shared object.
    if (auto me = weak.lock()) me->getUserActivityCodeWithItem(me->detailItem);
  };
  detailView_->bottomButtonClickedOperation = [weak] {
    auto me = weak.lock();
    // With no address stored, the tap does nothing; loadData shows the button only after it has
    // stored one.
    if (!me || !me->gameDownLoadURLString) return;
    if (!ui::Application::shared()->openURL(*me->gameDownLoadURLString)) {
      // A failed openURL shows an error HUD and does not navigate.
      UIViewControllerAdditions::showHUD(*me, "错误跳转链接，不能跳转", true);
    }
  };
  detailView_->setDetailItem(detailItem);
  // The button stays hidden until the card information names a download address.
  detailView_->bottomButton->setHidden(true);
}

std::pair<std::vector<std::string>, std::vector<std::string>> TVQGameGiftBagDetailViewController::sectionsOfCardInfo(
    const nlohmann::json& info) {
  std::vector<std::string> titles, contents;
  auto detail = TranslatorHelper::translateModelFromJSON<TVQGameGameGiftBagDetailItem>(info, "TVQGameGameGiftBagDetailItem");
  // JSON that does not translate into a detail model gives two empty vectors, and
  // setupWithTitlesArray ignores those.
  if (!detail) return {titles, contents};
  if (!detail->content.isNil()) {
    titles.emplace_back("礼包内容");
    contents.push_back(detail->content.description());
  }
  // The period section needs both bounds; when either one is missing, the section is left out.
  if (!detail->start_time.isNil() && !detail->stop_time.isNil()) {
    titles.emplace_back("领取期限");
    contents.push_back(giftDate(detail->start_time, "yyyy-MM-dd HH:mm") + " -- " +
                       giftDate(detail->stop_time, "yyyy-MM-dd HH:mm"));
  }
  if (!detail->type.isNil()) {
    titles.emplace_back("礼包类型");
    // Any kind other than 1 to 4, including 0 or a negative value, is shown as 激活码.
    switch (detail->type.longLongValue()) {
      case 1: contents.emplace_back("特权卡"); break;
      case 2: contents.emplace_back("新手卡"); break;
      case 3: contents.emplace_back("任务卡"); break;
      case 4: contents.emplace_back("节日礼包"); break;
      default: contents.emplace_back("激活码"); break;
    }
  }
  // Usage is shown only when its text is non-empty.
  if (!detail->usage.description().empty() && !detail->usage.isNil()) {
    titles.emplace_back("使用方法");
    contents.push_back(detail->usage.description());
  }
  // The titles and the contents stay parallel, because every section adds exactly one of each.
  return {titles, contents};
}

void TVQGameGiftBagDetailViewController::loadData() {
  // Without an entry or a bag id, no spinner is shown and no request is made.
  if (!detailItem || detailItem->giftBagId.isNil()) return;
  auto spinner = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::WhiteLarge);
  spinner->setColor(ui::Color::black());
  spinner->setCenter(ui::Point(view()->bounds().width() / 2, view()->bounds().height() / 2));
  spinner->startAnimating();
  view()->addSubview(spinner);
  // The spinner is kept so that the reply can remove it.
  loadingIndicator_ = spinner;
  std::weak_ptr<TVQGameGiftBagDetailViewController> weak =
      std::static_pointer_cast<TVQGameGiftBagDetailViewController>(shared_from_this());
  // The reply captures the data source, so the source lives until the request answers.
  auto source = std::make_shared<TVQGameGameDataSource>();
  source->getGameGiftBagCardInfoDataSourceRequestSerializer(
      BaseRequestSerializer::initRequestSerializerWithParameters({{"id", detailItem->giftBagId.description()}}, 1),
      [weak, source](const std::optional<nlohmann::json>& info, const std::optional<base::Error>& error) {
        auto me = weak.lock();
        if (!me) return;
        // The spinner goes on every reply, errors included, as long as the page still exists.
        if (me->loadingIndicator_) me->loadingIndicator_->removeFromSuperview();
        me->loadingIndicator_.reset();
        if (error) {
          return UIViewControllerAdditions::showHUD(*me, failureText(*error, "加载数据失败\n请检查网络情况或者稍后再试"), true);
        }
        // Card information that is no gift bag's detail adds nothing.
        if (!info || !info->is_object()) return;
        auto detail = TranslatorHelper::translateModelFromJSON<TVQGameGameGiftBagDetailItem>(*info, "TVQGameGameGiftBagDetailItem");
        if (!detail) return;
        // An address is stored only when it is present and non-empty. A later reply without one
        // leaves an earlier address in place.
        if (const std::string download = detail->game_download_url.description();
            !detail->game_download_url.isNil() && !download.empty()) {
          me->gameDownLoadURLString = download;
        }
        me->detailView_->bottomButton->setHidden(!me->gameDownLoadURLString);
        // sectionsOfCardInfo parses the same JSON again to build the sections.
        auto [titles, contents] = sectionsOfCardInfo(*info);
        me->detailView_->setupWithTitlesArray(titles, contents);
      });
}

void TVQGameGiftBagDetailViewController::readClaim() {
  if (!detailItem || detailItem->giftBagId.isNil()) return;
  // The card information with the account's token tells its claim; the header shows it until then
  // as it was, and a reply for an account no longer current shows nothing.
  nlohmann::json parameters = {{"id", detailItem->giftBagId.description()}};
  // Without a login, no _token is sent.
  if (auto token = TVQGameGiftBagTableViewController::loadToken()) parameters["_token"] = *token;
  std::weak_ptr<TVQGameGiftBagDetailViewController> weak =
      std::static_pointer_cast<TVQGameGiftBagDetailViewController>(shared_from_this());
  auto source = std::make_shared<TVQGameGameDataSource>();
  source->getGameGiftBagCardInfoDataSourceRequestSerializer(
      BaseRequestSerializer::initRequestSerializerWithParameters(parameters, 1),
      [weak, source, asked = askOrder()](const std::optional<nlohmann::json>& info, const std::optional<base::Error>&) {
        auto me = ReplyPage::forReply(weak);
        if (!me || !info || !info->is_object() || !me->detailItem) return;
        // Asked before a claim that has answered since: the claim stands.
        if (!me->claimed_.readIsNewer(asked)) return;
        const auto claimed = info->find("user_get");
        const auto code = info->find("code");
        // The old value is kept so that the notification is posted only when the bag changes from
        // unclaimed to claimed.
        const bool wasClaimed = me->detailItem->user_get;
        // A field that is missing or of the wrong JSON type counts as unclaimed or no code. For
        // example, user_get sent as 1 instead of true reads as false.
        me->detailItem->user_get = claimed != info->end() && claimed->is_boolean() && claimed->get<bool>();
        me->detailItem->code = code != info->end() && code->is_string() ? ModelValue(code->get<std::string>()) : ModelValue();
        me->detailView_->setDetailItem(me->detailItem);
        // A claim found here (made elsewhere) shows in the lists of the bag too.
        if (me->detailItem->user_get && !wasClaimed) {
          base::NotificationCenter::defaultCenter().post(kGiftBagReloadNotification, nullptr, {{"item", me->detailItem}});
        }
      });
}

void TVQGameGiftBagDetailViewController::getUserActivityCodeWithItem(const std::shared_ptr<TVQGameGameGiftBagItem>& item) {
  // A page without a gift bag has nothing to claim.
  if (!item || item->giftBagId.isNil()) return;
  auto token = TVQGameGiftBagTableViewController::loadToken();
  std::weak_ptr<TVQGameGiftBagDetailViewController> weak =
      std::static_pointer_cast<TVQGameGiftBagDetailViewController>(shared_from_this());
  if (!token) {
    // Without a token, the login check runs against this page. The claim is not retried
    // afterwards, and only a failed login shows 请先登录.
    TVQGameCommon::checkLoginStatusCompletion(
        [weak](bool logined) {
          auto me = weak.lock();
          if (me && !logined) UIViewControllerAdditions::showHUD(*me, "请先登录", true);
        },
        std::static_pointer_cast<ui::ViewController>(shared_from_this()));
    return;
  }
  // The spinner lets touches through: a claim still out takes no second tap.
  auto pass = GiftBagClaims::hold(ControlRequest::hold(*this), item->giftBagId.description());
  // The pass joins this page's control hold with a hold named by the bag id and the account. A
  // falsy pass drops the tap and shows no HUD.
  if (!pass) return;
  UIViewControllerAdditions::startLoadingHUDWithText(*this, "领取中...", true);
  // The reply holds the page strongly, so it still stops the HUD and updates the entry after the
  // page has closed.
  auto me = std::static_pointer_cast<TVQGameGiftBagDetailViewController>(shared_from_this());
  // Records the account that asked, so the mission is reported for that account even if the
  // current account has changed.
  AskedAccount claimant;
  TVQGameGameDataSource::shared()->getGameUserActivateCodeDataSourceRequestSerializer(
      BaseRequestSerializer::initRequestSerializerWithParameters(
          {{"card_id", item->giftBagId.description()}, {"_token", *token}}, 1),
      [me, item, pass, claimant, asked = askOrder()](const std::shared_ptr<BaseResponseSerialization>& result,
                                                     const std::optional<base::Error>& error) {
        // The pass is released first, on every path, so a later tap can ask again after a failure.
        pass.release();
        UIViewControllerAdditions::stopLoadingHUD(*me);
        if (error) {
          GiftBagClaims::showErrorText(error);
          // Refused ("您已经领取过该礼包": claimed elsewhere), the bag's claim is read again: the
          // page shows the server's, with its code.
          if (GiftBagClaims::refusedByServer(*error) && ReplyPage::askedAccountIsCurrent()) me->readClaim();
          return;
        }
        // Another account's claim changes nothing shown; its mission is still reported for it.
        if (!ReplyPage::askedAccountIsCurrent()) return TVQTaskManager::doTaskWithActionName("custom_get_gift", claimant);
        // A read of the card information asked before this claim left shows it no more.
        me->claimed_.acted(asked);
        // Marks the shared entry, so the list's row for this bag sees the claim as well.
        item->user_get = true;
        if (result) {
          // The code is taken only when the reply's dataSource holds a std::string; otherwise the
          // entry keeps its earlier code.
          if (const auto* code = std::any_cast<std::string>(&result->dataSource)) item->code = *code;
        }
        me->detailView_->setDetailItem(item);
        // The lists that show the bag draw its row claimed, as after a claim in a code row.
        base::NotificationCenter::defaultCenter().post(kGiftBagReloadNotification, nullptr, {{"item", item}});
        // Uses the list's full-window success overlay, which is the same one shown after a claim
        // from a row.
        TVQGameGiftBagTableViewController::showGetCodeSuccessAlertView();
        TVQTaskManager::doTaskWithActionName("custom_get_gift", claimant);
      });
}
