/*
 * Runs the channel search page and the page shown when a searched channel does not exist. The
 * search page shows recommended channels, and the history list when editing begins. Each change to
 * the text sends a "search_channel" request, and the results table is filled only if the reply
 * matches the current text. Return, a result row, a recommendation or a history record opens a
 * channel. Channels opened from results or by return are saved to the history first. When no
 * channel matches, the typed title is saved and the missing-channel page is pushed, where "创建频道"
 * checks login and opens the creation form for that title. Requests go through postSearchAct,
 * whose replies return as a holder or an error.
 */
#include "kestrel/community/search/tvq_game_search_view_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kestrel/community/search/tvq_game_create_channel_view_controller.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/base/notification_center.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/table/table_view_cell.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/screen.h"

namespace {

using nlohmann::json;
using ChannelPtr = std::shared_ptr<TVQGameChannelItem>;
using SearchChannels = std::vector<ChannelPtr>;

// The act name is appended to this path, as in "...&act=search_channel".
constexpr const char* kSearchPath = "/index.php?app=api&mod=TvqApp&act=";

void postSearchAct(const std::string& act, const json& parameters, TVQGameSearchDataSource::Completion completion) {
  // Parameters that are not a JSON object are sent as an empty object.
  TVQGameCommunityAPI::manager()->POST(
      kSearchPath + act, parameters.is_object() ? parameters : json::object(),
      [completion](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
        // A reply the server marks as an error comes back as an error with no holder, just like a
        // transport failure.
        if (auto refusal = result->errorDescription(kTVQPostErrorDomain)) {
          if (completion) completion(nullptr, refusal);
          return;
        }
        auto holder = std::make_shared<BaseResponseSerialization>();
        auto data = reply.find("data");
        // Without an object under "data" the holder carries nothing, and resultOf then yields
        // null.
        if (data != reply.end() && data->is_object()) {
          holder->dataSource = TranslatorHelper::translateModelFromJSON<TVQGameSearchResultItem>(*data, "TVQGameSearchResultItem");
        }
        if (completion) completion(holder, std::nullopt);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (completion) completion(nullptr, error);
      });
}

SearchChannels searchChannelsOf(const std::shared_ptr<TVQGameSearchResultItem>& result) {
  SearchChannels out;
  if (!result) return out;
  // A missing list or a null result gives an empty vector; null entries are dropped.
  for (const auto& channel : result->searchList.value_or(SearchChannels{})) {
    if (channel) out.push_back(channel);
  }
  return out;
}

// Loads the recommended channels into `shown` (and hands them to `keep`). A load that failed
// says so and shows the network-failure view in their place, a tap on which loads them again.
void loadRecommended(const std::shared_ptr<ui::ViewController>& page, const std::shared_ptr<TVQChannelRecommendView>& shown,
                     std::function<void(const SearchChannels&)> keep) {
  std::weak_ptr<ui::ViewController> weakPage = page;
  std::weak_ptr<TVQChannelRecommendView> weakShown = shown;
  TVQGameSearchDataSource::SearchRecommentChannelWithParam(
      json::object(), [weakPage, weakShown, keep](const std::shared_ptr<BaseResponseSerialization>& holder,
                                                  const std::optional<base::Error>& error) {
        auto me = weakPage.lock();
        auto recommend = weakShown.lock();
        // Drops the reply when either the page or the view is gone.
        if (!me || !recommend) return;
        if (error || !holder) {
          UIViewControllerAdditions::showHUD(*me, "网络不给力", true);
          // The retry closure calls loadRecommended again with the same views and keep callback,
          // so any number of retries goes through this same path.
          UIViewControllerAdditions::showNetFailedView(*me, recommend->bounds(), [weakPage, weakShown, keep] {
            auto again = weakPage.lock();
            auto into = weakShown.lock();
            if (again && into) loadRecommended(again, into, keep);
          });
          // In the channels' place: hidden with them while the history shows.
          auto failed = UIViewControllerAdditions::netFailedView(*me);
          failed->setFrame(recommend->bounds());
          recommend->addSubview(failed);
          return;
        }
        // A later success removes a failure view left by an earlier try.
        UIViewControllerAdditions::hideNetFailedView(*me);
        auto channels = searchChannelsOf(TVQGameSearchDataSource::resultOf(holder));
        // The channels are kept before they are shown.
        keep(channels);
        recommend->setChannelList(std::move(channels));
      });
}

}  // namespace

// ---- Requests --------------------------------------------------------------------------------

void TVQGameSearchDataSource::SearchChannelWithParam(const json& parameters, Completion completion) {
  postSearchAct("search_channel", parameters, std::move(completion));
}

void TVQGameSearchDataSource::SearchRecommentChannelWithParam(const json& parameters, Completion completion) {
  postSearchAct("search_recommend_channel", parameters, std::move(completion));
}

std::shared_ptr<TVQGameSearchResultItem> TVQGameSearchDataSource::resultOf(
    const std::shared_ptr<BaseResponseSerialization>& holder) {
  if (!holder) return nullptr;
  // The pointer form of any_cast gives null when the holder stores nothing or another type.
  const auto* result = std::any_cast<std::shared_ptr<TVQGameSearchResultItem>>(&holder->dataSource);
  return result ? *result : nullptr;
}

// ---- Recommendations -------------------------------------------------------------------------

std::shared_ptr<TVQChannelRecommendView> TVQChannelRecommendView::make(const ui::Rect& frame) {
  auto view = std::make_shared<TVQChannelRecommendView>(frame);
  std::weak_ptr<TVQChannelRecommendView> weak = view;
  // The tag view is owned by this view, so the handler holds it weakly; a tag index outside the
  // list is ignored.
  view->tags_->didSelectTag = [weak](size_t index) {
    auto self = weak.lock();
    if (!self || index >= self->list_.size()) return;
    if (auto d = self->delegate.lock()) d->channelDidSelectedItem(self->list_[index], static_cast<long>(index));
  };
  return view;
}

TVQChannelRecommendView::TVQChannelRecommendView(const ui::Rect& frame) : ui::View(frame) {
  auto caption = std::make_shared<ui::Label>(ui::Rect(15, 15, 80, 15));
  caption->setText("频道推荐");
  caption->setFont(ui::Font::system(13));
  caption->setTextColor(ui::Color::rgb255(85, 85, 85));
  addSubview(caption);
  tags_ = ui::TagListView::make(ui::Rect(10, 40, frame.width() - 10, 50));
  tags_->setTagBackgroundColor(ui::Color::white());
  tags_->setTextColor(ui::Color::rgb255(85, 85, 85));
  tags_->setSelectedColor(ui::Color::rgb255(222, 83, 83));
  tags_->setCornerRadius(10);
  addSubview(tags_);
}

void TVQChannelRecommendView::setChannelList(std::vector<std::shared_ptr<TVQGameChannelItem>> list) {
  list_ = std::move(list);
  std::vector<std::string> titles;
  // A null channel still gets an empty tag, so tag indexes stay equal to list indexes.
  for (const auto& channel : list_) titles.push_back(channel ? channel->title.description() : std::string());
  tags_->setTags(titles);
  for (size_t i = 0; i < list_.size(); ++i) {
    // Channels whose title_color is 1 are drawn in the selected colour.
    if (list_[i] && list_[i]->title_color == 1) tags_->setTagSelected(i, true);
  }
  ui::Rect frame = this->frame();
  frame.size = ui::Size(tags_->fittedSize().width + 20, tags_->fittedSize().height + 80);
  // The height is the tag height plus 80, and the width never drops below the screen width: fitted
  // 300 × 60 tags on a 375-point screen give 375 × 140.
  frame.size.width = std::max(frame.size.width, ui::Screen::main().bounds().width());
  setFrame(frame);
}

// ---- The no-result view ------------------------------------------------------------------------

std::shared_ptr<TVQSearchEmptyView> TVQSearchEmptyView::searchEmptyView() {
  return std::make_shared<TVQSearchEmptyView>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeight));
}

TVQSearchEmptyView::TVQSearchEmptyView(const ui::Rect& frame) : ui::View(frame) {
  const double width = frame.width();
  auto picture = ui::ImageView::make(ui::Rect(width / 2 - 40, 20, 80, 80));
  picture->setImage(ui::Image::named("icon_search_noresult.png"));
  picture->setContentMode(ui::ContentMode::Center);
  addSubview(picture);
  auto text = std::make_shared<ui::Label>(ui::Rect(0, 110, width, 20));
  text->setText("搜不到频道");
  text->setFont(ui::Font::system(15));
  text->setTextColor(ui::Color::rgb255(136, 136, 136));
  text->setTextAlignment(ui::TextAlignment::Center);
  addSubview(text);
  auto create = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width / 2 - 60, 145, 120, 36));
  create->setTitle("创建频道", ui::ControlState::Normal);
  create->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  create->titleLabel()->setFont(ui::Font::system(15));
  create->setBackgroundColor(ui::Color::rgb255(51, 194, 190));
  create->layer()->setCornerRadius(4);
  addSubview(create);
}

// ---- The search page ---------------------------------------------------------------------------

TVQGameSearchViewController::TVQGameSearchViewController() { setTitle(std::string("搜索")); }

TVQGameSearchViewController::~TVQGameSearchViewController() {
  // Removes every observer registered with this page as owner, including the keyboard one added in
  // viewDidLoad.
  base::NotificationCenter::defaultCenter().removeObserver(this);
}

void TVQGameSearchViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  auto self = std::static_pointer_cast<TVQGameSearchViewController>(shared_from_this());
  std::weak_ptr<TVQGameSearchViewController> weak = self;
  view()->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
  const ui::Rect bounds = view()->bounds();
  buildTitleView();

  recommendView_ = TVQChannelRecommendView::make(ui::Rect(0, 0, bounds.width(), 145));
  recommendView_->delegate = std::static_pointer_cast<TVQChannelRecommendDelegate>(self);
  // Added in this order so the history view, added last, covers the recommendations, results and
  // empty view while it shows.
  view()->addSubview(recommendView_);

  resultTable_ = ui::TableView::make(bounds, ui::TableViewStyle::Plain);
  resultTable_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  resultTable_->registerClass<ui::TableViewCell>("cell");
  resultTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  resultTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  resultTable_->setHidden(true);
  resultTable_->setKeyboardDismissesOnDrag(true);
  view()->addSubview(resultTable_);

  emptyView_ = TVQSearchEmptyView::searchEmptyView();
  emptyView_->setHidden(true);
  view()->addSubview(emptyView_);

  historyView_ = TVQSearchHistoryTableView::make(bounds);
  historyView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  historyView_->delegate = std::static_pointer_cast<TVQSearchHistoryTableViewDelegate>(self);
  // Filled now, though hidden until editing begins.
  historyView_->setHistoryCache(TVQGameSearchHistoryManager::manager()->historyCache());
  historyView_->setHidden(true);
  view()->addSubview(historyView_);

  base::NotificationCenter::defaultCenter().addObserver(
      this, ui::kKeyboardDidShowNotification, nullptr, [weak](const base::Notification& notification) {
        auto me = weak.lock();
        if (!me) return;
        auto frame = notification.value<ui::Rect>(ui::kKeyboardFrameEndUserInfoKey);
        // Keeps the last history rows above the keyboard's height.
        me->historyView_->adjustKeyboardHeight(static_cast<long>(frame.height()));
      });

  // The recommendations are kept on the page so they outlive the reply.
  loadRecommended(self, recommendView_, [weak](const SearchChannels& channels) {
    if (auto me = weak.lock()) me->recommended_ = channels;
  });
}

void TVQGameSearchViewController::buildTitleView() {
  const double width = ui::Screen::main().bounds().width();
  // For a 375-point screen the box is 295 wide and the field spans x 60 to 275 in it, right of the
  // 60-point "频道" label.
  auto box = ui::View::make(ui::Rect(0, 0, width - 80, 30));
  box->setBackgroundColor(ui::Color::white());
  box->layer()->setCornerRadius(15);
  box->layer()->setBorderWidth(0.5);
  box->layer()->setBorderColor(ui::Color::rgb255(115, 146, 155));
  auto scope = std::make_shared<ui::Label>(ui::Rect(0, 0, 60, 30));
  scope->setText("频道");
  scope->setFont(ui::Font::system(14));
  scope->setTextAlignment(ui::TextAlignment::Center);
  scope->setTextColor(ui::Color::rgb255(51, 194, 190));
  box->addSubview(scope);
  textField_ = std::make_shared<ui::TextField>(ui::Rect(60, 1, width - 160, 28));
  textField_->setPlaceholder("搜索");
  textField_->setFont(ui::Font::system(14));
  textField_->setBackgroundColor(ui::Color::white());
  textField_->setTintColor(ui::Color::lightGray());  // the caret
  textField_->setKeyboardType(ui::KeyboardType::NamePhonePad);
  textField_->setReturnKeyType(ui::ReturnKeyType::Search);
  auto self = std::static_pointer_cast<TVQGameSearchViewController>(shared_from_this());
  textField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
  std::weak_ptr<TVQGameSearchViewController> weak = self;
  textField_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        // Every edit runs textChanged, so each change sends its own search.
        if (auto me = weak.lock()) me->textChanged();
      },
      ui::ControlEvent::EditingChanged);
  box->addSubview(textField_);
  navigationItem()->setTitleView(box);
}

void TVQGameSearchViewController::viewWillDisappear(bool animated) {
  TVQBaseViewController::viewWillDisappear(animated);
  if (textField_) textField_->resignFirstResponder();
}

void TVQGameSearchViewController::searchChannelOperationWithText(
    const std::string& text, std::function<void(const std::shared_ptr<TVQGameSearchResultItem>&)> success) {
  // Page and count are sent as strings: the first 20 matches.
  json parameters = TVQGameParametersManager::initializerVersionParameters();
  parameters["title"] = text;
  parameters["page"] = "1";
  parameters["count"] = "20";
  // The page stays alive until its reply has been handled.
  auto self = std::static_pointer_cast<TVQGameSearchViewController>(shared_from_this());
  TVQGameSearchDataSource::SearchChannelWithParam(
      parameters, [self, text, success](const std::shared_ptr<BaseResponseSerialization>& holder,
                                        const std::optional<base::Error>& error) {
        if (error || !holder) {
          // Failures stop at the notice; success is not called.
          UIViewControllerAdditions::showHUD(*self, "搜索失败", true);
          return;
        }
        // Success can receive null when the reply had no readable data.
        if (success) success(TVQGameSearchDataSource::resultOf(holder));
      });
}

void TVQGameSearchViewController::textChanged() {
  const std::string text = textField_->text();
  // Any edit hides the history, so typing shows recommendations or results instead.
  historyView_->setHidden(true);
  if (text.empty()) {
    recommendView_->setHidden(false);
    resultTable_->setHidden(true);
    // An empty field clears the results and shows the recommendations without a request.
    results_.clear();
    resultTable_->reloadData();
    return;
  }
  std::weak_ptr<TVQGameSearchViewController> weak =
      std::static_pointer_cast<TVQGameSearchViewController>(shared_from_this());
  searchChannelOperationWithText(text, [weak, text](const std::shared_ptr<TVQGameSearchResultItem>& result) {
    auto me = weak.lock();
    // A reply for a text no longer in the field would show channels for something else.
    if (!me || me->textField_->text() != text) return;
    // A reply with no matches leaves the page as it was, with the previous results or
    // recommendations still showing.
    if (!result || result->list_total <= 0) return;
    me->recommendView_->setHidden(true);
    me->resultTable_->setHidden(false);
    me->results_ = searchChannelsOf(result);
    me->resultTable_->reloadData();
  });
}

bool TVQGameSearchViewController::shouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  const std::string text = field.text();
  ChannelPtr match;
  // Only an exact title match counts; with several, the last one wins.
  for (const auto& channel : results_) {
    if (channel && channel->title.description() == text) match = channel;
  }
  if (match) {
    navigateToChannel(match, true);
  } else {
    // A typed text is stored as a record with only a title, which didSelectHistoryRecord later
    // searches again.
    auto record = std::make_shared<TVQGameChannelItem>();
    record->title = ModelValue(text);
    saveHistoryRecord(record);
    didCreateChannelClickedWithTitle(text);
  }
  // Counted whether the return opened a channel or the missing-channel page.
  TVQGameStaticsManager::sharedManager()->event("SRC_Count");
  return true;
}

void TVQGameSearchViewController::didBeginEditing(ui::TextField&) {
  // Reread on each editing start, so records saved since the last read appear.
  historyView_->setHistoryCache(TVQGameSearchHistoryManager::manager()->historyCache());
  historyView_->setHidden(false);
  recommendView_->setHidden(true);
  resultTable_->setHidden(true);
  TVQGameStaticsManager::sharedManager()->event("SRC_textbox");
}

void TVQGameSearchViewController::didEndEditing(ui::TextField&) { recommendView_->setHidden(false); }

void TVQGameSearchViewController::navigateToChannel(const ChannelPtr& item, bool shouldSaveItem) {
  if (!item) return;
  // Only callers that pass true add the channel to the history.
  if (shouldSaveItem) saveHistoryRecord(item);
  TVQGameNavigationManager::navigationToChannelWithChannelItem(item, std::static_pointer_cast<ui::ViewController>(shared_from_this()));
}

void TVQGameSearchViewController::didCreateChannelClickedWithTitle(const std::string& title) {
  auto page = std::make_shared<TVQGameSearchCreateChannelViewController>();
  page->channelTitle = title;
  // Without a navigation controller the page is dropped unseen.
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void TVQGameSearchViewController::saveHistoryRecord(const ChannelPtr& item) {
  TVQGameSearchHistoryManager::manager()->saveHistoryRecord(item);
}

void TVQGameSearchViewController::updateHistoryRecord(const ChannelPtr& item) {
  TVQGameSearchHistoryManager::manager()->updateHistoryRecord(item);
}

void TVQGameSearchViewController::didSelectHistoryRecord(const ChannelPtr& record) {
  historyView_->setHidden(true);
  // Both events are counted before the null check, so they are counted even when nothing happens.
  TVQGameStaticsManager::sharedManager()->event("SRC_history");
  TVQGameStaticsManager::sharedManager()->event("SRC_Count");
  if (!record) return;
  // A record with an id opens directly and is not saved again, as it is already stored.
  if (!record->channelID.isNil()) {
    navigateToChannel(record, false);
    return;
  }
  const std::string title = record->title.description();
  std::weak_ptr<TVQGameSearchViewController> weak =
      std::static_pointer_cast<TVQGameSearchViewController>(shared_from_this());
  json parameters = TVQGameParametersManager::initializerVersionParameters();
  parameters["title"] = title;
  parameters["page"] = "1";
  parameters["count"] = "20";
  TVQGameSearchDataSource::SearchChannelWithParam(
      parameters, [weak, title](const std::shared_ptr<BaseResponseSerialization>& holder,
                                const std::optional<base::Error>& error) {
        auto me = weak.lock();
        if (!me) return;
        if (error || !holder) {
          UIViewControllerAdditions::showHUD(*me, "搜索失败", true);
          return;
        }
        auto channels = searchChannelsOf(TVQGameSearchDataSource::resultOf(holder));
        auto result = TVQGameSearchDataSource::resultOf(holder);
        const bool found = result && result->list_total > 0 && !channels.empty();
        // The typed record is replaced only when the first channel's title equals it exactly, as
        // updateHistoryRecord matches by title.
        if (found) me->updateHistoryRecord(channels.front());
        if (found) {
          me->navigateToChannel(channels.front(), false);
        } else {
          // No match sends the user to the missing-channel page for the same title.
          me->didCreateChannelClickedWithTitle(title);
        }
      });
}

void TVQGameSearchViewController::didTouchTableViewBackGround() {
  historyView_->setHidden(true);
  textField_->resignFirstResponder();
}

void TVQGameSearchViewController::channelDidSelectedItem(const ChannelPtr& item, long) {
  TVQGameStaticsManager::sharedManager()->event("SRC_RCMD");
  // Recommended channels are opened without being added to the history.
  navigateToChannel(item, false);
}

ui::TableViewCellPtr TVQGameSearchViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                       const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell("cell", indexPath);
  // The label is set only for a row that has a non-null result.
  if (cell && indexPath.row >= 0 && indexPath.row < static_cast<long>(results_.size()) && results_[indexPath.row]) {
    cell->textLabel()->setText(results_[static_cast<size_t>(indexPath.row)]->title.description());
  }
  return cell;
}

void TVQGameSearchViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(results_.size())) return;
  // A channel picked from the results is saved to the history before it opens.
  navigateToChannel(results_[static_cast<size_t>(indexPath.row)], true);
}

// ---- The missing-channel page ------------------------------------------------------------------

void TVQGameSearchCreateChannelViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  setTitle(std::string("创建频道"));
  view()->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
  const ui::Rect bounds = view()->bounds();
  auto picture = ui::ImageView::make();
  picture->setImage(UIViewAdditions::skinImageWithImageName("icon_search_create.png"));
  picture->sizeToFit();
  // The picture is centred at y 140 and the label starts at y 190, so the text sits below a
  // picture up to about 100 points tall.
  picture->setCenter(ui::Point(bounds.width() / 2, 140));
  view()->addSubview(picture);
  auto label = std::make_shared<ui::Label>(ui::Rect(0, 190, bounds.width(), 15));
  label->setText("该频道尚未建立，去看看其他频道吧");
  label->setFont(ui::Font::system(15));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(ui::Color::rgb255(136, 136, 136));
  view()->addSubview(label);
  recommendView_ = TVQChannelRecommendView::make(ui::Rect(0, label->frame().maxY() + 50, bounds.width(), 145));
  auto self = std::static_pointer_cast<TVQGameSearchCreateChannelViewController>(shared_from_this());
  recommendView_->delegate = std::static_pointer_cast<TVQChannelRecommendDelegate>(self);
  view()->addSubview(recommendView_);
  // Starts 118 points above the bottom, and the flexible top margin keeps that gap when the view's
  // height changes.
  auto create = ui::Button::make(ui::ButtonType::Custom, ui::Rect(17, bounds.height() - 118, bounds.width() - 34, 36));
  create->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
  create->setTitle("创建频道", ui::ControlState::Normal);
  create->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  create->titleLabel()->setFont(ui::Font::system(15));
  create->setBackgroundColor(ui::Color::rgb255(51, 194, 190));
  create->layer()->setCornerRadius(4);
  std::weak_ptr<TVQGameSearchCreateChannelViewController> weak = self;
  create->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto me = weak.lock()) me->createClicked();
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(create);
  // The recommendations are kept on this page for as long as it lives.
  loadRecommended(self, recommendView_, [weak](const SearchChannels& channels) {
    if (auto me = weak.lock()) me->dataSource_ = channels;
  });
  TVQGameStaticsManager::sharedManager()->event("SRC_CRTView");
}

void TVQGameSearchCreateChannelViewController::createClicked() {
  std::weak_ptr<TVQGameSearchCreateChannelViewController> weak =
      std::static_pointer_cast<TVQGameSearchCreateChannelViewController>(shared_from_this());
  TVQGameCommon::checkLoginStatusCompletion(
      [weak](bool loggedIn) {
        auto me = weak.lock();
        // A failed or refused login leaves the user on this page.
        if (!me || !loggedIn) return;
        me->pushNewController(TVQGameCreateChannelViewController::initWithChannelTitle(me->channelTitle));
      },
      std::static_pointer_cast<ui::ViewController>(shared_from_this()));
  // Counted on every tap, before the login check has finished.
  TVQGameStaticsManager::sharedManager()->event("SRC_CRTViewBTN");
}

void TVQGameSearchCreateChannelViewController::channelDidSelectedItem(const ChannelPtr& item, long) {
  TVQGameStaticsManager::sharedManager()->event("SRC_CRTView_RCMD");
  // Opens the channel without adding it to the search history.
  TVQGameNavigationManager::navigationToChannelWithChannelItem(item, std::static_pointer_cast<ui::ViewController>(shared_from_this()));
}
