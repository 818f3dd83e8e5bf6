#include "kestrel/personal/messages/tvq_game_message_table_view_controller.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "kestrel/core/additions/tvq_game_date_formater_manager.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/personal/centre/personal_list_reply.h"
#include "kestrel/personal/data/tvq_game_message_date_manager.h"
#include "kestrel/personal/messages/tvq_game_notification_manager.h"
#include "kestrel/uikit/controllers/tvq_base_list_controllers.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/window/screen.h"

namespace {

constexpr double kMessageDotSize = 10;

bool messageListHasAccount() {
  auto account = AccountSession::currentAccountName();
  return account && !account->empty();
}

}  // namespace

// ---- Icon ----

TVQGameMessageCellImageView::TVQGameMessageCellImageView(const ui::Rect& frame) : ui::ImageView(frame) {
  initialization();
}

void TVQGameMessageCellImageView::initialization() {
  contentImageView_ = std::make_shared<ui::ImageView>();
  contentImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  contentImageView_->setClipsToBounds(true);
  messagesCountButton_ = ui::Button::make();
  messagesCountButton_->layer()->setCornerRadius(kMessageDotSize / 2);
  messagesCountButton_->setBackgroundColor(ui::Color::rgb255(221, 38, 47));
  messagesCountButton_->titleLabel()->setFont(ui::Font::system(10));
  messagesCountButton_->setHidden(true);
  messagesCountButton_->addTarget(
      [this](ui::Control& sender, const ui::Event*) {
        if (auto* button = dynamic_cast<ui::Button*>(&sender)) messagesCountButtonClicked(*button);
      },
      ui::ControlEvent::TouchUpInside);
  addSubview(contentImageView_);
  addSubview(messagesCountButton_);
  setUserInteractionEnabled(true);
}

void TVQGameMessageCellImageView::setImageWithURLString(const ModelValue& url, const ui::ImagePtr& placeholder) {
  UIImageViewAdditions::setImageWithURLString(contentImageView_, url, placeholder);
}

void TVQGameMessageCellImageView::setMessageImage(ui::ImagePtr image) { contentImageView_->setImage(std::move(image)); }

void TVQGameMessageCellImageView::setMessagesCountString(const std::string& text) {
  messagesCountString_ = text;
  messagesCountButton_->setTitle(text, ui::ControlState::Normal);
  messagesCountButton_->setHidden(text.empty());
}

bool TVQGameMessageCellImageView::hidesMessagesCountButton() const { return messagesCountButton_->isHidden(); }

void TVQGameMessageCellImageView::setHidesMessagesCountButton(bool hides) { messagesCountButton_->setHidden(hides); }

void TVQGameMessageCellImageView::messagesCountButtonClicked(ui::Button& button) {
  if (messagesCountButtonClickedOperationBlock) messagesCountButtonClickedOperationBlock(button);
}

void TVQGameMessageCellImageView::layoutSubviews() {
  ui::ImageView::layoutSubviews();
  const double side = std::min(bounds().width(), bounds().height());
  contentImageView_->setFrame(
      ui::Rect((bounds().width() - side) / 2, (bounds().height() - side) / 2, side, side));
  contentImageView_->layer()->setCornerRadius(side / 2);
  messagesCountButton_->setFrame(ui::Rect(bounds().width() - 9, 0, kMessageDotSize, kMessageDotSize));
}

// ---- Cell ----

TVQGameMessageTableViewCell::TVQGameMessageTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  initialization();
  setBackgroundColor(ui::Color::white());
  contentView()->setBackgroundColor(ui::Color::white());
}

void TVQGameMessageTableViewCell::initialization() {
  defaultMaxWidth_ = ui::Screen::main().bounds().width() - 61;
  setup();
  icon_->messagesCountButtonClickedOperationBlock = [this](ui::Button& button) {
    if (messagesCountButtonClickedOperationBlock) messagesCountButtonClickedOperationBlock(button);
  };
}

void TVQGameMessageTableViewCell::setup() {
  icon_ = std::make_shared<TVQGameMessageCellImageView>(ui::Rect(10, 10, kIconSize, kIconSize));
  titleLabel_ = ui::Label::make();
  titleLabel_->setFont(ui::Font::system(16));
  titleLabel_->setTextColor(ui::Color::white(51.0 / 255));
  timeLabel_ = ui::Label::make();
  timeLabel_->setFont(ui::Font::system(12));
  timeLabel_->setTextColor(ui::Color::white(171.0 / 255));
  timeLabel_->setTextAlignment(ui::TextAlignment::Right);
  contentLabel_ = ui::Label::make();
  contentLabel_->setFont(ui::Font::system(14));
  contentLabel_->setTextColor(ui::Color::white(175.0 / 255));
  contentLabel_->setNumberOfLines(3);
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{icon_, titleLabel_, timeLabel_, contentLabel_}) {
    contentView()->addSubview(part);
  }
}

ModelValue TVQGameMessageTableViewCell::messageContent(const TVQGameMessageItem& item) {
  const auto& description = item.messageDescription();
  if (!description.isNil() && !description.description().empty()) return description;
  return item.content;
}

std::shared_ptr<TVQGameMessageItem> TVQGameMessageTableViewCell::message() const {
  const auto* model = std::any_cast<std::shared_ptr<TVQGameMessageItem>>(&item_);
  return model ? *model : nullptr;
}

void TVQGameMessageTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  auto record = message();
  if (!record) return;
  titleLabel_->setText(record->title.isNil() ? "" : record->title.description());
  record->setMessageDescription(messageContent(*record));
  const auto& text = record->messageDescription();
  contentLabel_->setText(text.isNil() ? "" : text.description());
  const auto when = record->time.isNil() ? std::nullopt : dateFormatter_.parse(record->time.description());
  timeLabel_->setText(TVQGameDateFormaterManager::sharedDateFormaterManager()->timeAgoStringWithCTime(
      ModelValue::integer(static_cast<long long>(when.value_or(0))), olderDatesFormatter_));
  icon_->setImageWithURLString(record->iconURLString, ui::Image::named("about_logo"));
  const bool unread = !record->status.isNil() && record->status.longLongValue() == 0 && messageListHasAccount();
  icon_->setMessagesCountString(unread ? " " : "");
  setHidesMessagesCountButton(!unread);
  setNeedsLayout();
}

void TVQGameMessageTableViewCell::setHidesMessagesCountButton(bool hides) {
  hidesMessagesCountButton_ = hides;
  icon_->setHidesMessagesCountButton(hides);
}

void TVQGameMessageTableViewCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width(), height = contentView()->bounds().height();
  icon_->setFrame(ui::Rect(10, 10, kIconSize, kIconSize));
  const double left = icon_->frame().maxX() + 10;
  titleLabel_->setFrame(ui::Rect(left, icon_->frame().minY() + 4, std::max(0.0, width - left - 80), 20));
  timeLabel_->setFrame(ui::Rect(titleLabel_->frame().maxX() + 10, titleLabel_->frame().minY(), 60, 20));
  const double contentWidth = std::max(0.0, width - icon_->frame().maxX() - 20);
  const double textHeight = contentLabel_->sizeThatFits(ui::Size(contentWidth, 1e6)).height;
  const double top = titleLabel_->frame().maxY() + 5;
  contentLabel_->setFrame(ui::Rect(left, top, contentWidth, std::min(textHeight, std::max(0.0, height - top - 10))));
}

// ---- List ----

TVQGameMessageTableViewController::TVQGameMessageTableViewController() { loadMoreRefreshed = true; }

std::shared_ptr<TVQGameMessageItem> TVQGameMessageTableViewController::messageAt(long row) const {
  return personalRowModel<TVQGameMessageItem>(dataSource_, row);
}

void TVQGameMessageTableViewController::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  setTitle("消息");
  auto table = tableView();
  table->registerClass<TVQGameMessageTableViewCell>(TVQGameMessageTableViewCell::kIdentifier);
  table->setSeparatorColor(ui::Color::white(240.0 / 255));
  TVQBaseTableSettings::configuraNoneSepatorLineOnFooter(*table);
  table->setRowHeight(kRowHeight);
}

void TVQGameMessageTableViewController::viewWillAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void TVQGameMessageTableViewController::viewDidAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewDidAppear(animated);
  if (dataSource_.empty() && !loading_ && !firstPageOut(*this)) startPullDownRefreshing();
}

void TVQGameMessageTableViewController::loadDataSource() {
  const auto asked = listPageRequest(*this);
  nlohmann::json parameters = {{"pageNo", std::to_string(asked.page + 1)}, {"pageSize", kPageSize}};
  if (auto account = AccountSession::currentAccountName(); account && !account->empty()) parameters["account"] = *account;
  loading_ = true;
  std::weak_ptr<TVQGameMessageTableViewController> weak =
      std::static_pointer_cast<TVQGameMessageTableViewController>(shared_from_this());
  TVQGameMessageDateManager::loadDataWithParameters(
      parameters, [weak, asked](const std::shared_ptr<TVQGameListHttpResponseResult>& result,
                                const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        self->loading_ = false;
        // The service says whether more follows; the list rule reads it as the total.
        if (result && result->succeed) {
          result->totalCount = TVQGameMessageDateManager::hasNextPage() ? std::numeric_limits<long long>::max() : 0;
        }
        applyPersonalListReply(*self, asked, result, error);
      });
}

ui::TableViewCellPtr TVQGameMessageTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGameMessageTableViewCell>(
      table.dequeueReusableCell(TVQGameMessageTableViewCell::kIdentifier, indexPath));
  if (!cell) cell = std::make_shared<TVQGameMessageTableViewCell>();
  cell->setupItem(messageAt(indexPath.row), indexPath);
  std::weak_ptr<TVQGameMessageTableViewCell> weakCell = cell;
  // Tapping the dot itself only hides it.
  cell->messagesCountButtonClickedOperationBlock = [weakCell](ui::Button&) {
    if (auto cell = weakCell.lock()) cell->setHidesMessagesCountButton(true);
  };
  return cell;
}

void TVQGameMessageTableViewController::willDisplayCell(ui::TableView& table, ui::TableViewCell& cell,
                                                        const ui::IndexPath& indexPath) {
  TVQBasePullDownRefreshTableViewController::willDisplayCell(table, cell, indexPath);
  // Separators run edge to edge.
  cell.setSeparatorInset(ui::EdgeInsets());
  cell.setLayoutMargins(ui::EdgeInsets());
}

void TVQGameMessageTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  auto record = messageAt(indexPath.row);
  if (!record) return;
  if (auto cell = std::dynamic_pointer_cast<TVQGameMessageTableViewCell>(table.cellForRowAtIndexPath(indexPath))) {
    cell->setHidesMessagesCountButton(true);
  }
  TVQGameNotificationManager::reportMessageRead(record);
  record->status = ModelValue("1");
  if (record->messageType.longLongValue() == 1) {
    navigationToWebWithMessageItem(record);
    return;
  }
  std::weak_ptr<TVQGameMessageTableViewController> weak =
      std::static_pointer_cast<TVQGameMessageTableViewController>(shared_from_this());
  TVQGameNotificationManager::openMessageItem(record, sharedAs<ui::ViewController>(), [weak](long long tab, long long page) {
    auto self = weak.lock();
    if (!self) return;
    if (auto delegate = self->delegate.lock()) delegate->didDirectionToLevelOneSerialNumber(tab, page, *self);
  });
}

void TVQGameMessageTableViewController::navigationToWebWithMessageItem(const std::shared_ptr<TVQGameMessageItem>& record) {
  if (!record) return;
  TVQGameNavigationManager::navigationToWebViewControllerWithURLString(record->url.description(),
                                                                       record->title.description(),
                                                                       sharedAs<ui::ViewController>());
}

std::shared_ptr<TVQGameMsgBarItemView> TVQGameMsgBarItemView::defaultSearchBarView() {
  auto view = std::make_shared<TVQGameMsgBarItemView>(ui::Rect(0, 0, 30, 30));
  auto icon = std::make_shared<ui::ImageView>(ui::Rect(8, 6, 20, 20));
  icon->setImage(ui::Image::named("icon_msg_center_white.png"));
  view->addSubview(icon);
  std::weak_ptr<TVQGameMsgBarItemView> weak = view;
  UIImageViewAdditions::addTarget(*icon, [weak] {
    if (auto self = weak.lock(); self && self->didClickedBlock) self->didClickedBlock();
  });
  return view;
}
