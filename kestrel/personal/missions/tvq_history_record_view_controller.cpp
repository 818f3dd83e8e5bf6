/*
 * Shows the player's experience history one page at a time, with a header above the table.
 * viewDidLoad builds the table through tableView(), which also builds the header and its labels,
 * and then calls loadDataSource. Each usable reply runs in this order: appendRecordsToDataSource
 * adds the page to originArray_, sortRecordList regroups everything held into dataSource_
 * sections, setHeaderView fills the figures, and the table reloads. pageGate_ is shared by
 * loadDataSource and loadMoreClicked, so only one page is ever in flight. Rows and the alert are
 * built from the layouts that registerHistoryNibs registers under their nib names.
 */
#include "kestrel/personal/missions/tvq_history_record_view_controller.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/missions/tvq_my_mission_data_source.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/tvq_history_record_item.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/personal/missions/mission_pages.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace {

// Makes a grey with all three channels set to the same level on the 0–255 scale, so 245 gives a
// near-white and 51 a dark grey.
ui::Color historyGrey(double level) { return ui::Color::rgb255(level, level, level); }

std::shared_ptr<ui::Label> historyLabel(const ui::Rect& frame, double size, const ui::Color& colour) {
  auto label = ui::Label::make(frame);
  label->setFont(ui::Font::system(size));
  label->setTextColor(colour);
  return label;
}

// The 32-byte buffer is more than enough for any long long, which needs at most 20 characters with
// its sign.
std::string historyNumber(long long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", value);
  return text;
}

}  // namespace

// ---- The record row ------------------------------------------------------------------------

HistoryTableViewCell::HistoryTableViewCell() : BaseTableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {}

void HistoryTableViewCell::awakeFromNib() {
  BaseTableViewCell::awakeFromNib();
  setBackgroundColor(ui::Color::white());
  contentView()->setBackgroundColor(ui::Color::white());
  // The getter is called only for its side effect: it creates the bottom line as soon as the cell
  // loads.
  seperatorLine();
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

// Created once and then reused. The line is 0.5 high and as wide as the screen, and it sits at the
// cell's bottom edge. FlexibleTopMargin keeps it there when the cell's height changes.
const std::shared_ptr<ui::View>& HistoryTableViewCell::seperatorLine() {
  if (!seperatorLine_) {
    const double width = ui::Screen::main().bounds().width();
    seperatorLine_ = std::make_shared<ui::View>(ui::Rect(0, bounds().height() - 0.5, width, 0.5));
    seperatorLine_->setBackgroundColor(historyGrey(216));
    seperatorLine_->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
    addSubview(seperatorLine_);
  }
  return seperatorLine_;
}

// Only a non-null shared_ptr<TVQHistoryRecordItem> fills the labels; any other item leaves them as
// they were. Period 1 reads "新手任务" and every other period reads "成长任务". For example, period 2 with
// exp 5 gives "成长任务-<name>" and "+5".
void HistoryTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  const auto* record = std::any_cast<std::shared_ptr<TVQHistoryRecordItem>>(&item);
  if (!record || !*record) return;
  const std::string kind = (*record)->period == 1 ? "新手任务" : "成长任务";
  if (contentLabel) contentLabel->setText(kind + "-" + (*record)->task_name.description());
  if (numberLabel) numberLabel->setText("+" + (*record)->exp.description());
}

// ---- The experience alert ------------------------------------------------------------------

std::shared_ptr<AddExpAlertView> AddExpAlertView::alertViewWithTitle(const std::string&, std::function<void()> LeftBtnBlock,
                                                                     std::function<void()> RightBtnBlock,
                                                                     std::function<void()> DismissBlock) {
  auto alert = ui::Nib::instantiateLast<AddExpAlertView>(kNibName);
  auto window = ui::Application::shared()->keyWindow();
  // With no alert or no key window, the alert comes back unshown and its blocks are never set.
  if (!alert || !window) return alert;
  alert->LeftBlock = std::move(LeftBtnBlock);
  alert->RightBlock = std::move(RightBtnBlock);
  alert->onDissMissBlock = std::move(DismissBlock);
  // The alert becomes a child of a window-sized mask at 30% black. Removing the mask therefore
  // takes the alert away with it.
  alert->maskView = std::make_shared<ui::View>(window->bounds());
  alert->maskView->setBackgroundColor(ui::Color(0, 0, 0, 0.3));
  alert->maskView->addSubview(alert);
  window->addSubview(alert->maskView);
  return alert;
}

// Centres itself in the mask once it is attached.
void AddExpAlertView::didMoveToWindow() {
  if (auto mask = superview()) setCenter(ui::Point(mask->bounds().midX(), mask->bounds().midY()));
}

// The check and share buttons both do nothing but close the alert.
void AddExpAlertView::checkBtnClicked() { closeClicked(); }
void AddExpAlertView::shareBtnClicked() { closeClicked(); }

void AddExpAlertView::closeClicked() {
  // Holds the alert alive past the mask's removal, because the mask was its parent in the view
  // tree, so the dismiss block runs on a live object.
  auto keep = std::static_pointer_cast<AddExpAlertView>(shared_from_this());
  if (maskView) maskView->removeFromSuperview();
  if (onDissMissBlock) onDissMissBlock();
}

// ---- The page ------------------------------------------------------------------------------

void TVQHistoryRecordViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  UIViewControllerBackBarItem::setDefaultBackBarItem(*this);
  setTitle("历史记录");
  view()->setBackgroundColor(historyGrey(245));
  view()->addSubview(tableView());
  // Always starts from the first page.
  currentPage_ = 1;
  loadDataSource();
}

void TVQHistoryRecordViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Sets the navigation bar fully opaque on every appearance.
  if (auto navigation = navigationController()) navigation->navigationBar()->setBackgroundAlpha(1);
}

// Built on the first call and then cached. The controller passes itself as data source and
// delegate through shared_from_this, so it must already be owned by a shared_ptr by then.
const std::shared_ptr<ui::TableView>& TVQHistoryRecordViewController::tableView() {
  if (tableView_) return tableView_;
  tableView_ = ui::TableView::make(view()->bounds(), ui::TableViewStyle::Grouped);
  tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  tableView_->setBackgroundColor(view()->backgroundColor());
  auto inset = tableView_->contentInset();
  // The 80-point bottom inset leaves room below the last row or footer.
  inset.bottom = 80;
  tableView_->setContentInset(inset);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  tableView_->registerNib(HistoryTableViewCell::kNibName, HistoryTableViewCell::kIdentifier);
  auto self = std::static_pointer_cast<TVQHistoryRecordViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  // Building the header here creates the avatar, name and figure labels, which loadDataSource and
  // setHeaderView later write into.
  tableView_->setTableHeaderView(createHeaderView());
  return tableView_;
}

// Lays out the avatar row (a 64-point avatar rounded by half its size) above a divider at y 87.
// Below it sit three figure blocks with vertical dividers at one third and two thirds of the
// width.
ui::ViewPtr TVQHistoryRecordViewController::createHeaderView() {
  const double width = ui::Screen::main().bounds().width();
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, width, kHeaderHeight));
  header->setBackgroundColor(ui::Color::white());
  avatarImageView = ui::ImageView::make(ui::Rect(15, 14, 64, 64));
  avatarImageView->layer()->setCornerRadius(32);
  avatarImageView->setClipsToBounds(true);
  avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
  nameLabel = historyLabel(ui::Rect(avatarImageView->frame().maxX() + 10, 25, 200, 16), 16, historyGrey(51));
  desLabel = historyLabel(ui::Rect(avatarImageView->frame().maxX() + 10, nameLabel->frame().maxY() + 5, 200, 15), 12,
                          historyGrey(85));
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{avatarImageView, nameLabel, desLabel}) header->addSubview(part);
  totalExpLabel = std::make_shared<ui::Label>();
  monthExpLabel = std::make_shared<ui::Label>();
  levelUpNeededLabel = std::make_shared<ui::Label>();
  const std::pair<std::shared_ptr<ui::Label>, const char*> figures[] = {
      {totalExpLabel, "米粒总数"}, {monthExpLabel, "本月进账"}, {levelUpNeededLabel, "升级还需"}};
  for (size_t i = 0; i < 3; ++i) {
    auto block = createHeaderThumbViewWith(figures[i].first, figures[i].second);
    // The centre of block i is width·(2i+1)/6. On a 375-wide screen that is 62.5, 187.5 and 312.5,
    // the middles of the three thirds.
    block->setCenter(ui::Point(width * (2 * static_cast<double>(i) + 1) / 6, 120));
    header->addSubview(block);
  }
  for (double at : {width / 3, width * 2 / 3}) {
    auto line = std::make_shared<ui::View>(ui::Rect(0, 0, 0.5, 50));
    line->setBackgroundColor(historyGrey(238));
    line->setCenter(ui::Point(at, 123));
    header->addSubview(line);
  }
  auto line = createLineView();
  line->setFrame(ui::Rect(0, 87, width, 0.5));
  header->addSubview(line);
  return header;
}

// Each block is a third of the screen wide. The caller's value label is placed into the block at y
// 30, so later text set on that field shows here, with the fixed caption at y 50.
ui::ViewPtr TVQHistoryRecordViewController::createHeaderThumbViewWith(const std::shared_ptr<ui::Label>& value,
                                                                      const std::string& des) {
  const double width = ui::Screen::main().bounds().width() / 3;
  auto block = std::make_shared<ui::View>(ui::Rect(0, 0, width, 72));
  value->setFrame(ui::Rect(0, 0, width, 15));
  value->setCenter(ui::Point(width / 2, 30));
  value->setFont(ui::Font::system(16));
  value->setTextColor(ui::Color::rgb255(50, 192, 186));
  value->setTextAlignment(ui::TextAlignment::Center);
  auto caption = historyLabel(ui::Rect(0, 0, width, 13), 12, historyGrey(51));
  caption->setCenter(ui::Point(width / 2, 50));
  caption->setTextAlignment(ui::TextAlignment::Center);
  caption->setText(des);
  block->addSubview(value);
  block->addSubview(caption);
  return block;
}

// The line has no frame yet; the caller must set one.
ui::ViewPtr TVQHistoryRecordViewController::createLineView() {
  auto line = std::make_shared<ui::View>();
  line->setBackgroundColor(historyGrey(238));
  return line;
}

void TVQHistoryRecordViewController::loadDataSource() {
  // One page at a time: the page asked for is the one its reply (or its retry) is for.
  auto pass = pageGate_.enter();
  // When a page is already in flight the gate gives no pass, and the call returns without sending
  // anything.
  if (!pass) return;
  // The avatar and name are refreshed from the current user on every request, including load-more
  // requests and retries.
  if (auto user = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser()) {
    UIImageViewAdditions::setImageWithURLString(avatarImageView, user->avatar,
                                                UIViewAdditions::skinImageWithImageName("avatar_placeholder"));
    nameLabel->setText(user->uname.description());
  }
  nlohmann::json parameters = TVQGameParametersManager::initializerVersionParameters();
  parameters["page"] = currentPage_;
  parameters["count"] = kPageSize;
  // The signature is computed over the parameters under the action name and is added only when it
  // is non-empty.
  auto sign = TVQGameParametersManager::signCommunityParameters(parameters, "user_exp_history_list");
  if (!sign.empty()) parameters["_sign"] = sign;
  std::weak_ptr<TVQHistoryRecordViewController> weak =
      std::static_pointer_cast<TVQHistoryRecordViewController>(shared_from_this());
  TVQMyMissionDataSource::requestUserExpHistoryListWithParam(
      parameters, [weak, pass](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                               const std::optional<base::Error>& error) {
        // The pass is released before anything else, so the gate reopens whether this reply is
        // used, refused, or arrives after the page has gone.
        pass.release();
        auto self = weak.lock();
        if (!self) return;
        UIViewControllerAdditions::hideNetFailedView(*self);
        if (error || !result) {
          showMissionRefusal(error);
          // The retry reloads currentPage_, which did not change, so the failed page itself is
          // asked for again.
          UIViewControllerAdditions::showNetFailedView(*self, [weak] {
            if (auto again = weak.lock()) again->loadDataSource();
          });
          return;
        }
        const auto& reply = result->originResponseObject;
        // A reply with no object "data", or one that cannot be translated, is dropped and the
        // table stays as it was.
        if (!reply || !reply->is_object()) return;
        auto data = reply->find("data");
        if (data == reply->end() || !data->is_object()) return;
        auto info = TranslatorHelper::translateModelFromJSON<TVQHistoryInfoItem>(*data, "TVQHistoryInfoItem");
        if (!info) return;
        // infoItem_ always holds the latest page, so the header figures and showsLoadMore use its
        // totals. The records, however, build up across pages in originArray_.
        self->infoItem_ = info;
        self->appendRecordsToDataSource();
        self->sortRecordList(self->originArray_);
        self->setHeaderView();
        self->tableView()->reloadData();
      });
}

void TVQHistoryRecordViewController::appendRecordsToDataSource() {
  if (!infoItem_ || !infoItem_->recordList) return;
  for (const auto& record : *infoItem_->recordList) {
    if (record) originArray_.push_back(record);
  }
}

void TVQHistoryRecordViewController::sortRecordList(const std::vector<std::shared_ptr<TVQHistoryRecordItem>>& records) {
  // Every record held so far is regrouped on each page. Each inner vector becomes one table
  // section.
  dataSource_ = TVQHistoryInfoItem::sortRecordList(records);
}

void TVQHistoryRecordViewController::setHeaderView() {
  if (!infoItem_) return;
  // The three figure labels get plain decimals. setHeaderView must not run before createHeaderView
  // has built these labels.
  totalExpLabel->setText(historyNumber(infoItem_->exp_all));
  monthExpLabel->setText(historyNumber(infoItem_->exp_month));
  levelUpNeededLabel->setText(historyNumber(infoItem_->up_need_exp));
  ui::TextAttributes plain;
  plain.font = ui::Font::system(12);
  plain.color = historyGrey(85);
  if (infoItem_->up_need_exp != 0) {
    char text[96];
    std::snprintf(text, sizeof text, "再得%lld米粒可升级为Lv%lld", infoItem_->up_need_exp, infoItem_->next_level);
    ui::AttributedString line(text, plain);
    // Tints only the number after "再得". With up_need_exp 150 and next_level 4 the text is
    // "再得150米粒可升级为Lv4" and the range is {2, 3}.
    line.setColor(Configuration::mainTintColor(), ui::Range{2, historyNumber(infoItem_->up_need_exp).size()});
    desLabel->setAttributedText(line);
  } else {
    // Zero experience still needed shows the full-level message instead.
    desLabel->setAttributedText(ui::AttributedString("恭喜你,已满级", plain));
  }
}

bool TVQHistoryRecordViewController::showsLoadMore() const {
  // More may come while the server's total reaches the records asked for so far. With list_total
  // 25, page 2 checks 25 ≥ 20 and shows the button, while page 3 checks 25 ≥ 30 and hides it.
  return infoItem_ && infoItem_->list_total >= currentPage_ * kPageSize;
}

void TVQHistoryRecordViewController::loadMoreClicked() {
  // The busy check comes before the increment, so the page number never moves while a page is in
  // flight.
  if (pageGate_.busy()) return;
  ++currentPage_;
  loadDataSource();
}

long TVQHistoryRecordViewController::numberOfRowsInSection(ui::TableView&, long section) {
  // Sections out of range have no rows.
  if (section < 0 || section >= static_cast<long>(dataSource_.size())) return 0;
  return static_cast<long>(dataSource_[static_cast<size_t>(section)].size());
}

ui::TableViewCellPtr TVQHistoryRecordViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(HistoryTableViewCell::kIdentifier, indexPath);
  auto row = std::dynamic_pointer_cast<HistoryTableViewCell>(cell);
  // A cell that is not a HistoryTableViewCell, or an index out of range, is returned as dequeued
  // and left unfilled.
  if (row && indexPath.section < static_cast<long>(dataSource_.size())) {
    const auto& group = dataSource_[static_cast<size_t>(indexPath.section)];
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(group.size())) {
      row->setupItem(group[static_cast<size_t>(indexPath.row)], indexPath);
    }
  }
  return cell;
}

std::optional<double> TVQHistoryRecordViewController::heightForFooterInSection(ui::TableView&, long section) {
  // Must match the condition in viewForFooterInSection: 44 for the last section when more may
  // come, and a tenth of a point for every other footer.
  return section + 1 == static_cast<long>(dataSource_.size()) && showsLoadMore() ? 44.0 : 0.1;
}

ui::ViewPtr TVQHistoryRecordViewController::viewForHeaderInSection(ui::TableView& table, long section) {
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, table.bounds().width(), 36));
  header->setBackgroundColor(historyGrey(230));
  auto label = historyLabel(ui::Rect(10, 10, table.bounds().width() - 20, 20), 14, historyGrey(136));
  // The header shows the format_day of the section's first record. An empty or out-of-range
  // section gets a blank label.
  if (section >= 0 && section < static_cast<long>(dataSource_.size()) && !dataSource_[static_cast<size_t>(section)].empty()) {
    if (const auto& first = dataSource_[static_cast<size_t>(section)].front()) label->setText(first->format_day.description());
  }
  header->addSubview(label);
  return header;
}

ui::ViewPtr TVQHistoryRecordViewController::viewForFooterInSection(ui::TableView& table, long section) {
  // Every footer except the last section's, when more may come, is an empty view.
  if (section + 1 != static_cast<long>(dataSource_.size()) || !showsLoadMore()) return std::make_shared<ui::View>();
  auto footer = std::make_shared<ui::View>(ui::Rect(0, 0, table.bounds().width(), 44));
  auto more = ui::Button::make(ui::ButtonType::Custom, ui::Rect(10, 5, table.bounds().width() - 20, 27));
  more->setBackgroundColor(historyGrey(230));
  more->setTitle("查看更多", ui::ControlState::Normal);
  more->setTitleColor(historyGrey(136), ui::ControlState::Normal);
  more->titleLabel()->setFont(ui::Font::system(14));
  std::weak_ptr<TVQHistoryRecordViewController> weak =
      std::static_pointer_cast<TVQHistoryRecordViewController>(shared_from_this());
  more->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->loadMoreClicked();
      },
      ui::ControlEvent::TouchUpInside);
  footer->addSubview(more);
  return footer;
}

void TVQHistoryRecordViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  // Rows only flash a highlight; selecting one does nothing else.
  table.deselectRowAtIndexPath(indexPath, true);
}

// ---- Layouts -------------------------------------------------------------------------------

void registerHistoryNibs() {
  // Builds the row for the screen width. The content label stretches and keeps 110 points on the
  // right, where the number label (at width − 90, 75 wide) stays right-aligned.
  ui::Nib::registerBuilder(HistoryTableViewCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    const double width = ui::Screen::main().bounds().width();
    auto cell = std::make_shared<HistoryTableViewCell>();
    cell->setFrame(ui::Rect(0, 0, width, 44));
    cell->contentView()->setFrame(cell->bounds());
    cell->setBackgroundColor(ui::Color::white());
    cell->contentView()->setBackgroundColor(ui::Color::white());
    cell->contentLabel = historyLabel(ui::Rect(15, 12, width - 110, 20), 14, historyGrey(51));
    cell->numberLabel = historyLabel(ui::Rect(width - 90, 12, 75, 20), 14, ui::Color::rgb255(238, 164, 34));
    cell->numberLabel->setTextAlignment(ui::TextAlignment::Right);
    cell->contentLabel->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    cell->numberLabel->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    cell->contentView()->addSubview(cell->contentLabel);
    cell->contentView()->addSubview(cell->numberLabel);
    return std::vector<ui::ViewPtr>{cell};
  });
  ui::Nib::registerBuilder(AddExpAlertView::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    auto alert = std::make_shared<AddExpAlertView>();
    // A 260×180 card. The two 100-wide buttons sit at x 20 and 140 on y 124, and the close button
    // sits in the top-right corner.
    alert->setFrame(ui::Rect(0, 0, 260, 180));
    alert->setBackgroundColor(ui::Color::white());
    alert->layer()->setCornerRadius(8);
    alert->titleLabel = historyLabel(ui::Rect(20, 30, 220, 22), 17, historyGrey(51));
    alert->titleLabel->setTextAlignment(ui::TextAlignment::Center);
    alert->titleLabel->setText("恭喜你获得米粒");
    alert->subTitleLabel = historyLabel(ui::Rect(20, 60, 220, 40), 13, historyGrey(102));
    alert->subTitleLabel->setTextAlignment(ui::TextAlignment::Center);
    alert->subTitleLabel->setNumberOfLines(0);
    alert->addSubview(alert->titleLabel);
    alert->addSubview(alert->subTitleLabel);
    // Controls hold the alert weakly, so they never keep it alive on their own.
    std::weak_ptr<AddExpAlertView> weak = alert;
    const std::pair<const char*, void (AddExpAlertView::*)()> buttons[] = {
        {"查看", &AddExpAlertView::checkBtnClicked}, {"分享", &AddExpAlertView::shareBtnClicked}};
    for (size_t i = 0; i < 2; ++i) {
      auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(20 + 120 * static_cast<double>(i), 124, 100, 34));
      button->setTitle(buttons[i].first, ui::ControlState::Normal);
      button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
      button->setBackgroundColor(ui::Color::rgb255(50, 192, 186));
      button->layer()->setCornerRadius(4);
      auto action = buttons[i].second;
      button->addTarget(
          [weak, action](ui::Control&, const ui::Event*) {
            // Calls the member function paired with the title through its pointer.
            if (auto self = weak.lock()) ((*self).*action)();
          },
          ui::ControlEvent::TouchUpInside);
      alert->addSubview(button);
    }
    auto close = ui::Button::make(ui::ButtonType::Custom, ui::Rect(226, 6, 28, 28));
    close->setTitle("×", ui::ControlState::Normal);
    close->setTitleColor(historyGrey(153), ui::ControlState::Normal);
    close->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->closeClicked();
        },
        ui::ControlEvent::TouchUpInside);
    alert->addSubview(close);
    return std::vector<ui::ViewPtr>{alert};
  });
}
