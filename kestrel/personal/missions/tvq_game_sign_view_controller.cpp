/*
 * Builds the daily sign-in page from three stacked views: a top banner with the sign button, a
 * strip of consecutive-sign rewards, and a month calendar whose signed days carry a picture. The
 * controller creates them in viewDidLoad, becomes the banner's delegate through a weak pointer,
 * and calls loadData. loadData asks TVQSignInDataManager for the month's state and, back on the
 * main run loop, feeds the strip, the banner and the calendar. A tap on the sign button sends the
 * check-in request, then reloads the month and shows any rewards in the reply. While the page is
 * on screen the navigation bar is made transparent; its original look is remembered on the first
 * appearance and restored when the page leaves.
 */
#include "kestrel/personal/missions/tvq_game_sign_view_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/model_value.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/views/bh_task_hud.h"
#include "kestrel/personal/data/tvq_mission_models.h"
#include "kestrel/personal/data/tvq_sign_in_data_manager.h"
#include "kestrel/personal/missions/mission_pages.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"
#include "platform/base/run_loop.h"
#include "platform/net/errors.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/image/image.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"

namespace {

// The reward alert opens 3 seconds after the sign-in reply and stays up for 2 seconds; see
// showRewards.
constexpr double kSignRewardAlertDelay = 3;
constexpr double kSignRewardAlertDuration = 2;
// The line of a 17-point text needs more than 18 points.
constexpr double kTopLabelHeight = 22;

// The top label's height: 22 points, or the font's whole line where that is taller (a shorter
// label would cut the line at its edges).
double signTopLabelHeight() { return std::max(kTopLabelHeight, std::ceil(ui::Font::system(17).lineHeight())); }
const ui::Color kSignDayTitleColour = ui::Color::rgb255(137, 151, 136);

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long signDaysFromCivil(long long y, long long m, long long d) {
  // Counts the year from March so the leap day falls at its end and doy needs no leap test; an era
  // of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. For that date: y 1969, era
  // 4, yoe 369, doy 306, doe 135080, and 4 × 146097 + 135080 − 719468 = 0.
  y -= m <= 2 ? 1 : 0;
  // Rounds the era down for negative years, where plain division would round toward zero.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// "yyyy-MM-dd" read strictly: year, month 1-12, day within the month.
bool signParseDate(const std::string& text, long& year, long& month, long& day) {
  // Exactly ten characters with dashes at 4 and 7, and every other character a digit before
  // std::stol runs; a 30th of February fails the day check in any year.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  year = std::stol(text.substr(0, 4));
  month = std::stol(text.substr(5, 2));
  day = std::stol(text.substr(8, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= TVQGameSignView::daysInTheYear(year, month);
}

// Called first in each request callback, even when the page is already gone, so no spinner
// outlives its request.
void signStopIndicator(const std::shared_ptr<ui::ActivityIndicatorView>& indicator) {
  indicator->stopAnimating();
  indicator->removeFromSuperview();
}

// The server's message of a refusal, else the fallback text: a failure of the transport (no
// answer, an HTTP error status, a reply that is no JSON) has no words meant for the player.
void signShowFailure(const std::optional<base::Error>& error) {
  const bool refusal = error && error->domain != net::kErrorDomain && !error->localizedDescription.empty();
  UIViewControllerAdditions::showHUDInWindow(refusal ? error->localizedDescription
                                                     : std::string(TVQGameSignViewController::kLoadFailedText));
}

}  // namespace

// ---- The top view --------------------------------------------------------------------------

std::shared_ptr<TVQGameSignTopView> TVQGameSignTopView::make(const ui::Rect& frame) {
  auto view = std::make_shared<TVQGameSignTopView>(frame);
  view->build();
  return view;
}

void TVQGameSignTopView::build() {
  setBackgroundColor(ui::Color::rgb255(1, 49, 72));
  signButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, 92, 77));
  signButton_->addTarget(
      [this](ui::Control&, const ui::Event*) {
        // The delegate is held weakly: a tap reaches the page only while it is alive and does
        // nothing otherwise.
        if (auto target = delegate.lock()) target->topViewDidClickSignButton(*this);
      },
      ui::ControlEvent::TouchUpInside);
  addSubview(signButton_);
  // Gives the button its unsigned image from the start.
  setHasSigned(false);
}

void TVQGameSignTopView::setHasSigned(bool hasSigned) {
  hasSigned_ = hasSigned;
  signButton_->setBackgroundImage(UIViewAdditions::skinImageWithImageName(hasSigned ? "button_signed" : "button_sign"),
                                  ui::ControlState::Normal);
  // Once signed, the button takes no taps; the delegate also checks hasSigned before sending a
  // request.
  signButton_->setUserInteractionEnabled(!hasSigned);
}

void TVQGameSignTopView::layoutSubviews() {
  ui::View::layoutSubviews();
  // Centres the 92 × 77 button and keeps it 10 points above the bottom edge; a 375-wide, 150-high
  // banner puts it at (141.5, 63).
  signButton_->setFrame(ui::Rect((bounds().width() - 92) / 2, bounds().height() - 10 - 77, 92, 77));
}

// ---- A reward item -------------------------------------------------------------------------

std::shared_ptr<TVQGameSignAwardItemView> TVQGameSignAwardItemView::make(const ui::Rect& frame) {
  auto view = std::make_shared<TVQGameSignAwardItemView>(frame);
  view->build();
  return view;
}

void TVQGameSignAwardItemView::build() {
  imageView = ui::ImageView::make();
  imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
  titleLabel = ui::Label::make();
  titleLabel->setFont(ui::Font::system(11));
  titleLabel->setTextColor(ui::Color::rgb255(118, 118, 118));
  titleLabel->setTextAlignment(ui::TextAlignment::Center);
  bridgeLine = std::make_shared<ui::View>();
  // Starts in the unfinished colour until a config says otherwise.
  setShowHighlightedBridgeLine(false);
  addSubview(bridgeLine);
  addSubview(imageView);
  addSubview(titleLabel);
}

void TVQGameSignAwardItemView::setImage(ui::ImagePtr image) { imageView->setImage(std::move(image)); }

void TVQGameSignAwardItemView::setTitle(std::string title) {
  title_ = std::move(title);
  titleLabel->setText(title_);
}

void TVQGameSignAwardItemView::setShowHighlightedBridgeLine(bool highlighted) {
  highlighted_ = highlighted;
  bridgeLine->setBackgroundColor(highlighted ? ui::Color::rgb255(234, 88, 2) : ui::Color::rgb255(204, 204, 204));
}

void TVQGameSignAwardItemView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double width = bounds().width(), height = bounds().height();
  // The image takes the left three quarters and the upper 65 %, and the title fills the bottom 26
  // % under the same width. The 2-point bridge line runs from the image's right edge to the item's
  // right edge, level with the image's middle, toward the next item's image.
  imageView->setFrame(ui::Rect(0, 0, width * 0.75, height * 0.65));
  titleLabel->setFrame(ui::Rect(0, height - height * 0.26, width * 0.75, height * 0.26));
  bridgeLine->setFrame(ui::Rect(imageView->frame().maxX(), imageView->frame().midY() - 1, width - imageView->frame().maxX(), 2));
}

// ---- The reward strip ----------------------------------------------------------------------

std::shared_ptr<TVQGameSignAwardView> TVQGameSignAwardView::make(const ui::Rect& frame) {
  auto view = std::make_shared<TVQGameSignAwardView>(frame);
  view->build();
  return view;
}

void TVQGameSignAwardView::build() {
  setBackgroundColor(ui::Color::white());
  topLabel_ = ui::Label::make(ui::Rect(0, 5, 150, signTopLabelHeight()));
  topLabel_->setFont(ui::Font::system(17));
  topLabel_->setTextColor(ui::Color::rgb255(118, 118, 118));
  topLabel_->setTextAlignment(ui::TextAlignment::Center);
  container_ = std::make_shared<ui::View>();
  // Clips the last item's bridge line, which reaches past the container's right edge (see
  // placeItems).
  container_->setClipsToBounds(true);
  addSubview(topLabel_);
  addSubview(container_);
  // Shows zero days until the data arrives.
  setContinuousSignDays(0);
}

void TVQGameSignAwardView::setContinuousSignDays(long long days) {
  continuousSignDays_ = days;
  char text[64];
  std::snprintf(text, sizeof text, "连续签到%lld天", days);
  ui::TextAttributes plain;
  plain.font = ui::Font::system(17);
  plain.color = ui::Color::rgb255(118, 118, 118);
  ui::ParagraphStyle centred;
  centred.alignment = ui::TextAlignment::Center;
  plain.paragraphStyle = centred;  // an attributed line keeps its own alignment
  ui::AttributedString line(text, plain);
  // Colours everything after the four-character prefix, the count and the character after it, in
  // the tint colour; the guard keeps the range from starting past the end.
  if (line.length() > 4) line.setColor(Configuration::mainTintColor(), ui::Range{4, line.length() - 4});
  topLabel_->setAttributedText(line);
}

std::vector<std::shared_ptr<TVQGameSignAwardItemView>> TVQGameSignAwardView::items() const {
  std::vector<std::shared_ptr<TVQGameSignAwardItemView>> out;
  // Items are found by type among the container's children, so the strip keeps no separate list
  // that could drift out of step.
  for (const auto& child : container_->subviews()) {
    if (auto item = std::dynamic_pointer_cast<TVQGameSignAwardItemView>(child)) out.push_back(item);
  }
  return out;
}

void TVQGameSignAwardView::setItemConfigsArray(const nlohmann::json& configs) {
  // Old items go first, so a second call replaces the strip instead of adding to it; a value that
  // is no array leaves the strip empty.
  for (const auto& item : items()) item->removeFromSuperview();
  if (!configs.is_array()) return;
  for (const auto& config : configs) {
    if (!config.is_object()) continue;
    auto item = TVQGameSignAwardItemView::make(ui::Rect());
    auto placeholder = ui::Image::named("sign_award_placeholder");
    item->setImage(placeholder);
    auto picture = ModelValue::fromJSON(config.value("pic_url", nlohmann::json()));
    // The placeholder stays when pic_url is missing or empty, and until a given picture has
    // loaded.
    if (!picture.description().empty()) UIImageViewAdditions::setImageWithURLString(item->imageView, picture, placeholder);
    item->setTitle(ModelValue::fromJSON(config.value("reward", nlohmann::json())).description());
    // A finished step shows its bridge line in the highlighted colour.
    item->setShowHighlightedBridgeLine(ModelValue::fromJSON(config.value("is_finish", nlohmann::json())).boolValue());
    container_->addSubview(item);
  }
  placeItems();
}

void TVQGameSignAwardView::placeItems() {
  auto shown = items();
  if (shown.empty()) return;
  // Divides the width so n items take n − 1 full steps plus the 0.75 that the last item's image
  // needs. A 300-point container with 4 items gives steps of 300 / 3.75 = 80: items at 0, 80, 160
  // and 240, the last image ending at 240 + 60 = 300. A single item gets 300 / 0.75 = 400.
  const double width = container_->bounds().width() / (static_cast<double>(shown.size()) - 1 + 0.75);
  for (size_t i = 0; i < shown.size(); ++i) {
    shown[i]->setFrame(ui::Rect(width * static_cast<double>(i), 0, width, container_->bounds().height()));
  }
}

void TVQGameSignAwardView::showAwardAlertWithTitle(const std::string& title, const std::string& content) {
  TVQTaskAlertView::showTaskAlertViewWithTitle(title, content, kSignRewardAlertDuration);
}

void TVQGameSignAwardView::layoutSubviews() {
  ui::View::layoutSubviews();
  // The label stays 150 wide and centred; the container sits 6 points below it, with 10-point
  // margins at the left, right and bottom, clamped to zero on a small strip.
  topLabel_->setFrame(ui::Rect((bounds().width() - 150) / 2, 5, 150, signTopLabelHeight()));
  const double top = topLabel_->frame().maxY() + 6;
  container_->setFrame(ui::Rect(10, top, std::max(0.0, bounds().width() - 20), std::max(0.0, bounds().height() - top - 10)));
  // Items are placed again because their step depends on the container's new width.
  placeItems();
}

// ---- The calendar --------------------------------------------------------------------------

std::shared_ptr<TVQGameSignView> TVQGameSignView::make(const ui::Rect& frame) {
  auto view = std::make_shared<TVQGameSignView>(frame);
  view->build();
  return view;
}

void TVQGameSignView::build() {
  setBackgroundColor(ui::Color::rgb255(225, 243, 243));
  // The header buttons take a day's width, and their frames are set only here, from the width the
  // view is built with.
  const double w = itemWidth();
  const char* days[] = {"一", "二", "三", "四", "五", "六", "日"};
  for (int i = 0; i < 7; ++i) {
    // Columns are 10 points apart with 10 points at each side, so the header for column i sits at
    // 10 + i × (w + 10).
    auto header = ui::Button::make(ui::ButtonType::Custom, ui::Rect(10 + i * (w + 10), 10, w, 20));
    // The headers are labels drawn as buttons, so they take no taps.
    header->setUserInteractionEnabled(false);
    header->setTitle(days[i], ui::ControlState::Normal);
    header->setBackgroundColor(ui::Color::white());
    header->layer()->setCornerRadius(5);
    header->titleLabel()->setFont(ui::Font::system(15));
    header->setTitleColor(kSignDayTitleColour, ui::ControlState::Normal);
    weekButtons_.push_back(header);
    addSubview(header);
  }
  // The days scroll below the 40-point header band.
  scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(0, 40, bounds().width(), std::max(0.0, bounds().height() - 40)));
  scrollView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  addSubview(scrollView_);
}

// Eight 10-point gaps, one at each side and six between the seven columns, take 80 points; a
// 360-point view gives 40-point days.
double TVQGameSignView::itemWidth() const { return (bounds().width() - 80) / 7; }

long TVQGameSignView::daysInTheYear(long year, long month) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    // Gregorian leap rule: February has 28 days in 1900 and 29 in 2000.
    case 2: return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    // A month out of range gives 0, which signParseDate rejects because no day can fit.
    default: return 0;
  }
}

std::pair<long, long> TVQGameSignView::cellOfDay(long day, long fisrtDayWeekDay) {
  // Week days run from 1 for Sunday to 7 for Saturday, while the columns run Monday to Sunday like
  // the headers. Sunday goes to column 6 and any other day to its number minus 2. A month starting
  // on a Thursday (5) has start 3: day 1 is column 3 of row 0, and day 5 is column 0 of row 1.
  const long start = fisrtDayWeekDay == 1 ? 6 : fisrtDayWeekDay - 2;
  const long position = (day - 1) + start;
  return {position % 7, position / 7};
}

void TVQGameSignView::setCurrentDateString(std::string date) {
  currentDateString_ = std::move(date);
  long year = 0, month = 0, day = 0;
  // An unreadable date clears the calendar, since a day count of 0 makes no day buttons.
  if (!signParseDate(currentDateString_, year, month, day)) {
    setupDayLabelsWithDayCount(0, 1, 0);
    return;
  }
  // 1970-01-01 was a Thursday (week day 5).
  const long long first = signDaysFromCivil(year, month, 1);
  // Maps the days since 1970 onto 1 = Sunday … 7 = Saturday; the +7 keeps the remainder positive
  // for dates before 1970, and the +4 is Thursday's offset from Sunday.
  const long weekDay = static_cast<long>(((first % 7) + 7 + 4) % 7) + 1;
  setupDayLabelsWithDayCount(daysInTheYear(year, month), weekDay, day);
}

void TVQGameSignView::setupDayLabelsWithDayCount(long dayCount, long fisrtDayWeekDay, long currentDay) {
  // Each call rebuilds the month from scratch, dropping the old buttons and their positions.
  for (const auto& button : dayButtons_) button->removeFromSuperview();
  dayButtons_.clear();
  positions_.clear();
  for (long d = 1; d <= dayCount; ++d) {
    auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect());
    button->setBackgroundColor(ui::Color::white());
    button->layer()->setCornerRadius(8);
    button->titleLabel()->setFont(ui::Font::system(15));
    button->setTitleColor(kSignDayTitleColour, ui::ControlState::Normal);
    // The tag carries the day number to a signButtonClickOperation that reads the tapped button.
    button->setTag(d);
    // A day takes taps only when somebody listens for them (nothing in the app does): otherwise
    // it is a day of the month shown, not a button.
    button->setUserInteractionEnabled(signButtonClickOperation != nullptr);
    button->addTarget(
        [this](ui::Control& control, const ui::Event*) {
          if (auto pressed = dynamic_cast<ui::Button*>(&control)) signButtonClick(*pressed);
        },
        ui::ControlEvent::TouchUpInside);
    // Only today gets the tinted border.
    if (d == currentDay) {
      button->layer()->setBorderWidth(2);
      button->layer()->setBorderColor(Configuration::mainTintColor());
    }
    auto [column, row] = cellOfDay(d, fisrtDayWeekDay);
    // Stores the cell as row × 7 + column, which starLayout splits again.
    positions_.push_back(row * 7 + column);
    dayButtons_.push_back(button);
    scrollView_->addSubview(button);
  }
  // The new buttons carry no signed pictures, so a list set earlier is applied to them again.
  if (!signedDsysList_.empty()) setSignedDsysList(signedDsysList_);
}

void TVQGameSignView::setSignedDsysList(std::vector<long long> days) {
  signedDsysList_ = std::move(days);
  auto signedPicture = ui::Image::named("sign_item_signed");
  for (long long day : signedDsysList_) {
    // Days are 1-based; any day outside the month's buttons is skipped.
    if (day < 1 || day > static_cast<long long>(dayButtons_.size())) continue;
    dayButtons_[static_cast<size_t>(day - 1)]->setBackgroundImage(signedPicture, ui::ControlState::Normal);
  }
}

void TVQGameSignView::starLayout() {
  const double w = itemWidth();
  // The slide plays only on the first call, and only if that call has days to place. laidOutOnce_
  // is set either way, so days that arrive after the first appearance are placed without it.
  const bool fly = !laidOutOnce_ && !dayButtons_.empty();
  laidOutOnce_ = true;
  double bottom = 0;
  for (size_t i = 0; i < dayButtons_.size(); ++i) {
    const long column = positions_[i] % 7, row = positions_[i] / 7;
    // Rows are w + 10 apart from the top of the scroll view; with w 40, a cell in row 1, column 2
    // lands at (110, 50).
    const ui::Rect place(10 + column * (w + 10), row * (w + 10), w, w);
    auto& button = dayButtons_[i];
    button->setTitle(std::to_string(i + 1), ui::ControlState::Normal);
    bottom = std::max(bottom, place.maxY());
    if (fly) {
      // Each day starts at the left end of its row and slides to its column, starting 0.02 seconds
      // after the day before.
      button->setFrame(ui::Rect(0, place.minY(), w, w));
      ui::View::animate(0.15, 0.02 * static_cast<double>(i), ui::AnimationOption::CurveEaseIn,
                        [button, place] { button->setFrame(place); });
    } else {
      button->setFrame(place);
    }
  }
  // The scroll extent is the lowest day's bottom plus 10, or 0 for an empty month.
  scrollView_->setContentSize(ui::Size(bounds().width(), dayButtons_.empty() ? 0 : bottom + 10));
}

void TVQGameSignView::signButtonClick(ui::Button& button) {
  if (signButtonClickOperation) signButtonClickOperation(button);
}

// ---- The page ------------------------------------------------------------------------------

void TVQGameSignViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setEdgesForExtendedLayout(ui::RectEdge::All);
  view()->setBackgroundColor(ui::Color::white());
  const auto bounds = view()->bounds();
  auto top = TVQGameSignTopView::make(ui::Rect(0, 0, bounds.width(), kTopHeight));
  top->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  // shared_from_this needs the page to be owned by a std::shared_ptr before its view loads.
  top->delegate = std::static_pointer_cast<TVQGameSignTopViewDelegate>(
      std::static_pointer_cast<TVQGameSignViewController>(shared_from_this()));
  auto award = TVQGameSignAwardView::make(ui::Rect(0, kTopHeight, bounds.width(), kAwardHeight));
  award->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  // The calendar fills whatever height the banner and the strip leave, clamped to zero.
  const double calendarTop = kTopHeight + kAwardHeight;
  auto calendar = TVQGameSignView::make(
      ui::Rect(0, calendarTop, bounds.width(), std::max(0.0, bounds.height() - calendarTop)));
  calendar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{top, award, calendar}) view()->addSubview(part);
  topView_ = top;
  awardView_ = award;
  signView_ = calendar;
  std::weak_ptr<TVQGameSignViewController> weak = std::static_pointer_cast<TVQGameSignViewController>(shared_from_this());
  // The rules button holds the page weakly, so the bar item does not keep it alive.
  auto rules = ui::BarButtonItem::withTitle("规则", ui::BarButtonItemStyle::Done, [weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->rule();
  });
  rules->setTintColor(ui::Color::white());
  navigationItem()->setRightBarButtonItem(rules);
  // A back item is set only when the page was pushed onto a stack rather than being its root; it
  // is tinted white to show on the transparent bar.
  if (auto navigation = navigationController(); navigation && navigation->viewControllers().size() > 1 &&
                                                 navigation->viewControllers().front().get() != this) {
    UIViewControllerBackBarItem::setDefaultBackBarItem(*this);
    for (const auto& item : navigationItem()->leftBarButtonItems()) {
      if (item) item->setTintColor(ui::Color::white());
    }
  }
  // Loading starts at once; the days are placed when both the data and the first appearance have
  // come.
  loadData();
}

void TVQGameSignViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  auto navigation = navigationController();
  // The bar's own look is read only once, at the first appearance with a navigation controller and
  // before hideNavigationBar changes it; a later read would only capture the page's transparent
  // look.
  if (!remembered_ && navigation) {
    remembered_ = true;
    everNavigationController_ = navigation;
    if (auto base = std::dynamic_pointer_cast<TVQBaseNavigationController>(navigation)) {
      originalStatusBarStyle_ = base->statusBarStyle();
    }
    const auto& bar = navigation->navigationBar();
    originalNavigationbarTintColor_ = bar->tintColor();
    originalNavigationbarBarTintColor_ = bar->barTintColor();
    originalBarBackgroundColor_ = bar->backgroundColor();
  }
  hideNavigationBar();
}

void TVQGameSignViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  viewHasAppeared_ = true;
  // Places whatever days are loaded; if the data came first, this is the call that plays the
  // slide.
  if (auto calendar = signView()) calendar->starLayout();
  hideNavigationBar();
}

void TVQGameSignViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Restores the bar as the page starts to leave, so the next page sees its usual bar.
  showNavigationBar();
}

void TVQGameSignViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  // Asks the remembered controller, if it is still alive, to read the restored status bar style
  // again.
  if (auto navigation = everNavigationController_.lock()) navigation->setNeedsStatusBarAppearanceUpdate();
}

void TVQGameSignViewController::hideNavigationBar() {
  auto navigation = navigationController();
  if (!navigation) return;
  const auto& bar = navigation->navigationBar();
  bar->setBarStyle(ui::BarStyle::Black);
  bar->setTranslucent(true);
  bar->setBackgroundColor(ui::Color::clear());
  if (auto base = std::dynamic_pointer_cast<TVQBaseNavigationController>(navigation)) {
    base->setStatusBarStyle(ui::StatusBarStyle::LightContent);
  }
  navigation->setNeedsStatusBarAppearanceUpdate();
  // The bar is made fully transparent so the banner's colour shows through it.
  bar->setBackgroundAlpha(0);
}

void TVQGameSignViewController::showNavigationBar() {
  // Reads the controller remembered in viewWillAppear instead of navigationController(); if that
  // controller is gone, there is nothing to restore.
  auto navigation = everNavigationController_.lock();
  if (!navigation) return;
  const auto& bar = navigation->navigationBar();
  bar->setBarStyle(ui::BarStyle::Default);
  bar->setTranslucent(false);
  bar->setBackgroundColor(originalBarBackgroundColor_);
  bar->setBackgroundAlpha(1);
  if (auto base = std::dynamic_pointer_cast<TVQBaseNavigationController>(navigation)) {
    base->setStatusBarStyle(originalStatusBarStyle_);
  }
  bar->setTintColor(originalNavigationbarTintColor_);
}

void TVQGameSignViewController::rule() {
  auto page = std::make_shared<ActivityWebViewController>(missionRulesAddress(kSignRulesPath));
  page->hasProgressHUD = false;
  page->setWebViewBackgroundColor(ui::Color::white());
  page->setTitle("签到规则");
  // The rules page is pushed onto the same stack; without a navigation controller nothing opens.
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

std::shared_ptr<ui::ActivityIndicatorView> TVQGameSignViewController::addIndicatorView() {
  auto indicator = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::WhiteLarge);
  indicator->setColor(ui::Color::black());
  indicator->sizeToFit();
  // Each request adds its own centred indicator; loadingCount counts the ones still spinning among
  // the view's direct children.
  indicator->setCenter(ui::Point(view()->bounds().midX(), view()->bounds().midY()));
  view()->addSubview(indicator);
  indicator->startAnimating();
  return indicator;
}

size_t TVQGameSignViewController::loadingCount() {
  size_t count = 0;
  for (const auto& child : view()->subviews()) {
    if (auto indicator = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(child); indicator && indicator->isAnimating()) {
      ++count;
    }
  }
  return count;
}

void TVQGameSignViewController::loadData() {
  auto indicator = addIndicatorView();
  std::weak_ptr<TVQGameSignViewController> weak = std::static_pointer_cast<TVQGameSignViewController>(shared_from_this());
  // The callback holds the page weakly, so a page closed mid-request is not kept alive and its
  // result is dropped.
  TVQSignInDataManager::requestUserCheckInListWithParameters(
      nlohmann::json::object(),
      [weak, indicator](const std::shared_ptr<BaseHttpResponseResult>& result, const std::optional<base::Error>& error) {
        signStopIndicator(indicator);
        auto self = weak.lock();
        if (!self) return;
        // any_cast through a pointer gives null when the parsed object is of another type, which
        // counts as a failure just like a missing result.
        const auto* model = result ? std::any_cast<std::shared_ptr<TVQSignInDataModel>>(&result->parseResponseObject) : nullptr;
        if (error || !model || !*model) {
          signShowFailure(error);
          auto top = self->topView();
          const double topHeight = top ? top->bounds().height() : kTopHeight;
          const auto bounds = self->view()->bounds();
          // The failure view covers everything below the banner, and its retry calls loadData
          // again.
          UIViewControllerAdditions::showNetFailedView(*self, ui::Rect(0, topHeight, bounds.width(), bounds.height() - topHeight),
                                                       [weak] {
                                                         if (auto again = weak.lock()) again->loadData();
                                                       });
          return;
        }
        auto state = *model;
        // The views are updated on the main run loop, with the model held by its shared pointer
        // and the page held weakly again.
        base::RunLoop::main().async([weak, state] {
          auto self = weak.lock();
          if (!self) return;
          if (auto award = self->awardView()) {
            const auto* strip = state->check_in_con_list.structured();
            // A missing reward list clears the strip.
            award->setItemConfigsArray(strip ? *strip : nlohmann::json::array());
            award->setContinuousSignDays(state->check_in_con_day_num);
          }
          if (auto top = self->topView()) top->setHasSigned(state->is_today_check_in);
          if (auto calendar = self->signView()) {
            calendar->setCurrentDateString(state->current_date.description());
            calendar->setSignedDsysList(state->check_in_list);
            // Lays the days out now only if viewDidAppear has already run; otherwise viewDidAppear
            // does it.
            if (self->viewHasAppeared_) calendar->starLayout();
          }
          // A successful load removes any failure view left from an earlier attempt.
          UIViewControllerAdditions::hideNetFailedView(*self);
        });
      });
}

void TVQGameSignViewController::topViewDidClickSignButton(TVQGameSignTopView& topView) {
  if (topView.hasSigned()) {
    UIViewControllerAdditions::showHUDInWindow("您今天已经签到过了！");
    return;
  }
  // ControlRequest::hold gives a pass for the button, and without one the tap is dropped; the pass
  // is released as soon as the reply arrives.
  auto pass = ControlRequest::hold(*topView.signButton());
  if (!pass) return;
  auto indicator = addIndicatorView();
  std::weak_ptr<TVQGameSignViewController> weak = std::static_pointer_cast<TVQGameSignViewController>(shared_from_this());
  TVQSignInDataManager::requestCheckInWithParameters(
      nlohmann::json::object(),
      [weak, indicator, pass](const std::shared_ptr<BaseHttpResponseResult>& result, const std::optional<base::Error>& error) {
        pass.release();
        signStopIndicator(indicator);
        auto self = weak.lock();
        if (!self) return;
        // A missing result with no error also counts as a failure and shows the fallback text.
        if (error || !result) {
          signShowFailure(error);
          // A refusal (already signed elsewhere) may have changed the month: show it as it is.
          if (error && error->domain == kTVQMissionErrorDomain) self->loadData();
          return;
        }
        // Signed: the button says so at once, not only once the month is loaded again.
        if (auto top = self->topView()) top->setHasSigned(true);
        self->loadData();
        // Rewards are read from the raw reply, not from a parsed model.
        if (result->originResponseObject) self->showRewards(*result->originResponseObject);
      });
}

void TVQGameSignViewController::showRewards(const nlohmann::json& reply) {
  // Reads data._task: any missing or misshaped level shows nothing, and entries that are not
  // objects are skipped.
  if (!reply.is_object()) return;
  auto data = reply.find("data");
  if (data == reply.end() || !data->is_object()) return;
  auto tasks = data->find("_task");
  if (tasks == data->end() || !tasks->is_array()) return;
  for (const auto& task : *tasks) {
    if (!task.is_object()) continue;
    const std::string msg = ModelValue::fromJSON(task.value("msg", nlohmann::json())).description();
    const std::string reward = ModelValue::fromJSON(task.value("reward", nlohmann::json())).description();
    const long long type = ModelValue::fromJSON(task.value("notice_type", nlohmann::json())).longLongValue();
    // notice_type 2 opens an alert after kSignRewardAlertDelay, titled with the message and
    // holding the reward, while holding the strip weakly so a closed page shows nothing. Type 1
    // shows a notice at once with the reward above the message; any other type shows nothing.
    if (type == 2) {
      std::weak_ptr<TVQGameSignAwardView> award = awardView();
      base::RunLoop::main().after(kSignRewardAlertDelay, [award, msg, reward] {
        if (auto strip = award.lock()) strip->showAwardAlertWithTitle(msg, reward);
      });
    } else if (type == 1) {
      BHTaskHUD::showTaskHUDWithText(reward + "\n" + msg);
    }
  }
}
