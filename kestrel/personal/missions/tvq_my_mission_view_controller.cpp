/*
 * Builds the missions page: a grouped table with a level header above two sections of mission
 * rows, plus the row, header and go-to helpers it uses. loadDataSource requests the task list,
 * fills the header from the reply's "data" object and stores the period and disposable lists as
 * sections 0 and 1. Each table callback derives its rows from dataSourceList_, selectedIndexPath_
 * (the one open mission, whose detail row sits right under it) and the two cut flags, so any
 * change to these is followed by reloadData. The go-to button in a detail row calls back into
 * doCustomTask, which hands the mission to TVQMissionNavigaitonManager. registerMissionNibs
 * supplies the views that loadNib and registerNib build.
 */
#include "kestrel/personal/missions/tvq_my_mission_view_controller.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/missions/tvq_my_mission_data_source.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/personal/data/tvq_mission_models.h"
#include "kestrel/personal/missions/mission_pages.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "kestrel/uikit/views/tvq_skin_tint_color.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/base/config.h"
#include "platform/ui/components/bordered_progress_bar.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/image/image.h"
#include "platform/ui/text/font.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace {

// Row height of a mission row; the constructor also splits the timeline line at half of it (22),
// and the table uses it as the estimated row height.
constexpr double kMissionRowHeight = 44;
constexpr double kMissionHeaderHeight = 31;
// Footer height when a section is cut: 7 above the 30-point "more" button plus 10 below it.
constexpr double kMissionCutFooterHeight = 47;
constexpr double kMissionFooterHeight = 10;
// Footer height used only while dataSourceList_ is empty, that is before a load succeeds or after
// it fails.
constexpr double kMissionEmptyFooterHeight = 0.1;

// An opaque grey with all three channels set to `level` on the 0–255 scale.
ui::Color missionGrey(double level) { return ui::Color::rgb255(level, level, level); }

// Read on each call, so frames built from it take the width at the time they are built.
double missionScreenWidth() { return ui::Screen::main().bounds().width(); }

std::shared_ptr<ui::Label> missionLabel(const ui::Rect& frame, double size, const ui::Color& colour) {
  auto label = ui::Label::make(frame);
  label->setFont(ui::Font::system(size));
  label->setTextColor(colour);
  return label;
}

}  // namespace

// ---- The level header ----------------------------------------------------------------------

std::shared_ptr<LevelProgressView> LevelProgressView::loadNib() {
  // Builds the view from the builder registered under kNibName in registerMissionNibs; tableView()
  // replaces a null result with a bare LevelProgressView.
  return ui::Nib::instantiateLast<LevelProgressView>(kNibName);
}

void LevelProgressView::awakeFromNib() {
  // Without the bar outlet there is nothing to style.
  if (!levelProgressBar) return;
  levelProgressBar->setPrimaryColor(ui::Color::rgb255(238, 164, 34));
  levelProgressBar->setBorderWidth(0);
  levelProgressBar->setCornerRadius(2.5);
  levelProgressBar->setClipsToBounds(true);
  levelProgressBar->setSecondaryColor(ui::Color::white());
  // Starts empty so that setInfoItem's animated setProgress grows from zero.
  levelProgressBar->setProgress(0);
}

// Fills the labels and the bar from the item; a null item is stored but leaves the previous texts
// and progress in place.
void LevelProgressView::setInfoItem(std::shared_ptr<TVQMyMissionInfoItem> item) {
  infoItem_ = std::move(item);
  if (!infoItem_) return;
  char text[64];
  if (currentLevel) currentLevel->setText("Lv" + infoItem_->current_level.description());
  // The 64-byte buffer is reused for both formatted texts; snprintf truncates rather than
  // overruns.
  std::snprintf(text, sizeof text, "Lv%lld", infoItem_->next_level);
  if (nextLevel) nextLevel->setText(text);
  std::snprintf(text, sizeof text, "米粒 %lld", infoItem_->exp_all);
  if (expLabel) expLabel->setText(text);
  // Progress is the share of experience already earned out of earned plus still needed: exp_all
  // 300 and up_need_exp 200 give 300 / 500 = 0.6. When nothing more is needed the bar stays full
  // at 1.
  double progress = 1;
  if (infoItem_->up_need_exp != 0) {
    const double total = static_cast<double>(infoItem_->exp_all) + static_cast<double>(infoItem_->up_need_exp);
    // The zero check guards the division when exp_all and up_need_exp cancel out, for example 100
    // and -100.
    progress = total != 0 ? static_cast<double>(infoItem_->exp_all) / total : 0;
  } else if (nextLevel) {
    nextLevel->setText("已满级");
  }
  // Clamped at zero so a negative ratio never reaches the bar.
  if (levelProgressBar) levelProgressBar->setProgress(std::max(0.0, progress), true);
}

void LevelProgressView::levelRulesClicked() {
  // The delegate is held weakly, so the tap does nothing once the controller is gone.
  if (auto target = delegate.lock()) target->levelRulesClicked();
}

// ---- The mission row -----------------------------------------------------------------------

MissionCell::MissionCell() : BaseTableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {
  setBackgroundColor(ui::Color::white());
  contentView()->setBackgroundColor(ui::Color::white());
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // Frames below are fixed to the screen width at construction; layoutSubviews only refits the two
  // timeline lines.
  const double width = missionScreenWidth();
  // The two halves of the timeline line meet at the row's middle; x 14.25 with width 0.5 centres
  // them on the dot, whose midX is 10 + 9/2 = 14.5.
  vLineUp = std::make_shared<ui::View>(ui::Rect(14.25, 0, 0.5, kMissionRowHeight / 2));
  vLineDown = std::make_shared<ui::View>(ui::Rect(14.25, kMissionRowHeight / 2, 0.5, kMissionRowHeight / 2));
  for (const auto& line : {vLineUp, vLineDown}) line->setBackgroundColor(missionGrey(221));
  checkPtView = ui::ImageView::make(ui::Rect(10, 18, 9, 9));
  // Radius 4.5 on a 9-point square makes the dot round.
  checkPtView->layer()->setCornerRadius(4.5);
  checkPtView->setClipsToBounds(true);
  titleLabel = missionLabel(ui::Rect(27, 15, 200, 15), 16, missionGrey(51));
  titleLabel->setText("启动app");
  // A button rather than an image view so its Selected state can switch between the right and down
  // arrow images; interaction is off so taps reach the row.
  arrowImageView = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 40, 19, 12, 12));
  arrowImageView->setUserInteractionEnabled(false);
  arrowImageView->setImage(ui::Image::named("mossion_right"), ui::ControlState::Normal);
  arrowImageView->setImage(ui::Image::named("mossion_down"), ui::ControlState::Selected);
  bubbleImageView = ui::ImageView::make(ui::Rect(44, 36, 20, 8));
  bubbleImageView->setImage(ui::Image::named("mission_bubble"));
  // Shown only while the row is open, see setExpanded.
  bubbleImageView->setHidden(true);
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{vLineUp, vLineDown, checkPtView, titleLabel, arrowImageView,
                                                          bubbleImageView}) {
    contentView()->addSubview(part);
  }
  operationButton = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 70, 12, 60, 20));
  operationButton->setTitle("去完成", ui::ControlState::Normal);
  operationButton->titleLabel()->setFont(ui::Font::system(12));
  operationButton->layer()->setCornerRadius(3);
  operationButton->layer()->setBorderWidth(0.5);
  // Applies the unfinished colours and image once, so a fresh row never shows unstyled parts.
  setFinished(false);
}

std::shared_ptr<MissionCell> MissionCell::loadNib() {
  return ui::Nib::instantiateLast<MissionCell>(kIdentifier);
}

void MissionCell::setFinished(bool finished) {
  // Finished rows turn grey and disable the button; unfinished rows use the teal shared with the
  // header background.
  const ui::Color colour = finished ? missionGrey(170) : ui::Color::rgb255(50, 192, 186);
  checkPtView->setImage(ui::Image::named(finished ? "mossion_finish" : "mossion_unfinish"));
  operationButton->setTitleColor(colour, ui::ControlState::Normal);
  operationButton->layer()->setBorderColor(colour);
  operationButton->setEnabled(!finished);
}

void MissionCell::setTitle(const std::string& title, long type, bool finished) {
  titleLabel->setText(title);
  // The type sets which halves of the timeline line show, see setCellType.
  setCellType(type);
  setFinished(finished);
}

void MissionCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  // A pointer any_cast yields null instead of throwing when the item holds another type; such an
  // item, or a null mission, leaves the title and dot as the reused cell had them.
  const auto* mission = std::any_cast<TVQMissionPtr>(&item);
  if (!mission || !*mission) return;
  // Any status other than 0 counts as finished.
  checkPtView->setImage(ui::Image::named((*mission)->status != 0 ? "mossion_finish" : "mossion_unfinish"));
  titleLabel->setText((*mission)->task_name.description());
}

void MissionCell::setExpanded(bool expanded) {
  expanded_ = expanded;
  // Selected switches the arrow to its down image.
  arrowImageView->setSelected(expanded);
  bubbleImageView->setHidden(!expanded);
}

void MissionCell::setCellType(long type) {
  cellType_ = type;
  // The first row hides the line above its dot and the last hides the line below, so the timeline
  // ends at the outer dots; middle rows show both.
  vLineUp->setHidden(type == kFirst);
  vLineDown->setHidden(type == kLast);
}

void MissionCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const double height = bounds().height();
  // Splitting at the dot's centre keeps the line attached to the dot whatever the row's height.
  const double middle = checkPtView->frame().midY();
  vLineUp->setFrame(ui::Rect(checkPtView->frame().midX() - 0.25, 0, 0.5, middle));
  // Clamped so a row shorter than the dot's midY gets a zero-height line instead of a negative
  // one.
  vLineDown->setFrame(ui::Rect(checkPtView->frame().midX() - 0.25, middle, 0.5, std::max(0.0, height - middle)));
}

// ---- The detail row ------------------------------------------------------------------------

MissionExpandCell::MissionExpandCell() : BaseTableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {}

void MissionExpandCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  // Keeps the mission so the go-to button can report it; anything but a TVQMissionPtr clears it
  // and leaves the old text.
  const auto* mission = std::any_cast<TVQMissionPtr>(&item);
  mission_ = mission ? *mission : nullptr;
  if (!mission_) return;
  desLabel->setText(mission_->task_desc.description());
  const long long code = mission_->url.longLongValue();
  // The button shows only for an unfinished mission whose url reads as a non-zero code.
  operationButton->setHidden(mission_->status != 0 || code == 0);
  // The label's width depends on whether the button is hidden, so layout must run again.
  setNeedsLayout();
}

double MissionExpandCell::calculateLabelHeithWithItem(const TVQMissionPtr& mission) {
  if (!mission) return 0;
  // The description width is the screen less 34; an unfinished mission loses a further 55 for the
  // button. On a 375-point screen that is 341, or 286 when unfinished.
  double width = missionScreenWidth() - 34;
  if (mission->status == 0) width -= 55;
  // Adds 33 to the measured text height; heightForRowAtIndexPath then raises the result to at
  // least kMinimumHeight.
  return NSStringAdditions::resizablesWithFontDefaultMaxWidth(mission->task_desc.description(), ui::Font::system(14), width)
             .height +
         33;
}

void MissionExpandCell::operationButtonClicked() {
  // Does nothing before setupItem has given a mission or before the controller has set the block.
  if (OperatoinBlock && mission_) OperatoinBlock(mission_);
}

void MissionExpandCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  // A cell built without its layout has no parts to place.
  if (!container || !desLabel || !operationButton) return;
  // The grey container is inset 9 from each side and fills the height.
  container->setFrame(ui::Rect(9, 0, contentView()->bounds().width() - 18, contentView()->bounds().height()));
  const double buttonWidth = 50;
  // The 50×26 button sits 8 from the container's right edge and is centred vertically: in a
  // 337-wide, 53-high container its frame starts at x 279, y 13.5.
  operationButton->setFrame(ui::Rect(container->bounds().width() - buttonWidth - 8,
                                     (container->bounds().height() - 26) / 2, buttonWidth, 26));
  // The label stops 5 before the button, or 5 before the container's edge when the button is
  // hidden: with the button at 279 it is 274 − 8 = 266 wide.
  const double right = operationButton->isHidden() ? container->bounds().width() - 5 : operationButton->frame().minX() - 5;
  // The label keeps 7 above and 8 below, and both sizes are clamped at zero for tiny containers.
  desLabel->setFrame(ui::Rect(8, 7, std::max(0.0, right - 8), std::max(0.0, container->bounds().height() - 15)));
}

// ---- Going to a mission's place -------------------------------------------------------------

void TVQMissionNavigaitonManager::navigateToPageWithTaskItem(const TVQMissionPtr& mission, const ui::ViewControllerPtr&) {
  // Works on the window's root tab bar; without a mission or a tab bar it does nothing.
  if (!mission) return;
  auto window = ui::Application::shared()->keyWindow();
  auto tabBar = window ? std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController()) : nullptr;
  if (!tabBar) return;
  const auto& tabs = tabBar->viewControllers();
  // Pages are pushed on the navigation controller at tab index 3; with fewer tabs, or another
  // controller there, personal is null and the pushes do nothing.
  auto personal = tabs.size() > 3 ? std::dynamic_pointer_cast<ui::NavigationController>(tabs[3]) : nullptr;
  // Hides the tab bar under each pushed page.
  auto pushOnPersonal = [&personal](const ui::ViewControllerPtr& page) {
    if (!page || !personal) return;
    page->setHidesBottomBarWhenPushed(true);
    personal->pushViewController(page, true);
  };
  // The mission's url is read as a number; codes outside 1–6 fall to default and do nothing.
  switch (mission->url.longLongValue()) {
    case 1: tabBar->setSelectedIndex(0); break;
    case 2: pushOnPersonal(makeRoutedPage(page_names::kCreateChannel)); break;
    case 3:
      // Switches to tab 3 before pushing so the sign-in page is pushed onto the tab being shown.
      tabBar->setSelectedIndex(3);
      pushOnPersonal(makeRoutedPage(page_names::kSignIn));
      break;
    case 4: {
      auto channel = std::make_shared<TVQGameChannelItem>();
      // The channel is identified only by the mission's condition field.
      channel->channelID = mission->condition;
      TVQGameNavigationManager::navigationToChannelWithChannelItem(channel, personal);
      break;
    }
    case 5: pushOnPersonal(makeRoutedPage(page_names::kPersonalInformation)); break;
    case 6: tabBar->setSelectedIndex(2); break;
    default: break;
  }
}

// ---- The page ------------------------------------------------------------------------------

void TVQMyMissionViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The same grey as the table's background, so the table's 10-point side insets do not show a
  // seam.
  view()->setBackgroundColor(missionGrey(238));
  // The first call to tableView() also builds the header and buttons and sets this controller as
  // data source and delegate.
  view()->addSubview(tableView());
}

void TVQMyMissionViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The header draws its own back button, so the bar is hidden while the page shows and restored
  // in viewWillDisappear.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
  // Reloads on every appearance, so returning from a mission's page shows fresh status.
  loadDataSource();
}

void TVQMyMissionViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

const std::shared_ptr<ui::TableView>& TVQMyMissionViewController::tableView() {
  // Built once; later calls return the same table.
  if (tableView_) return tableView_;
  const auto screen = ui::Screen::main().bounds();
  // Inset 10 from each side of the screen, which is why the header's parts use negative x to reach
  // the screen edge.
  tableView_ = ui::TableView::make(ui::Rect(10, 0, screen.width() - 20, screen.height()), ui::TableViewStyle::Grouped);
  tableView_->setBackgroundColor(missionGrey(238));
  tableView_->setShowsVerticalScrollIndicator(false);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setContentInset(ui::EdgeInsets());
  tableView_->setEstimatedRowHeight(kMissionRowHeight);
  tableView_->setClipsToBounds(false);
  // shared_from_this requires the controller to be owned by a shared_ptr before this first call.
  auto self = std::static_pointer_cast<TVQMyMissionViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  tableView_->registerCellBuilder(MissionCell::kIdentifier, [] { return std::make_shared<MissionCell>(); });
  // Detail rows come from the MissionExpandCell layout, so registerMissionNibs must have
  // registered that builder for dequeue to give a configured cell.
  tableView_->registerNib(MissionExpandCell::kNibName, MissionExpandCell::kIdentifier);

  headerView_ = LevelProgressView::loadNib();
  if (!headerView_) headerView_ = std::make_shared<LevelProgressView>();
  // Rules taps on the header reach levelRulesClicked here.
  headerView_->delegate = std::static_pointer_cast<LevelProgressViewDelegate>(self);
  headerView_->addSubview(backBtn());
  headerView_->addSubview(historyBtn());
  // x −10 and the full screen width undo the table's inset, so the header's bottom line spans the
  // screen.
  auto line = std::make_shared<ui::View>(ui::Rect(-10, headerView_->bounds().height() - 0.5, screen.width(), 0.5));
  line->setBackgroundColor(missionGrey(204));
  headerView_->addSubview(line);
  tableView_->setTableHeaderView(headerView_);
  return tableView_;
}

const std::shared_ptr<ui::Button>& TVQMyMissionViewController::backBtn() {
  if (!backBtn_) {
    // x −5 sits left of the table's edge; the enlarged 10-point edge makes the small icon easier
    // to hit.
    backBtn_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(-5, 16, 20, 20));
    backBtn_->setImage(ui::Image::named("icon_back"), ui::ControlState::Normal);
    UIButtonEnlargeArea::setEnlargeEdge(*backBtn_, 10);
    // The button's target holds the controller weakly, so the button does not keep its own page
    // alive.
    std::weak_ptr<TVQMyMissionViewController> weak = std::static_pointer_cast<TVQMyMissionViewController>(shared_from_this());
    backBtn_->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->backClicked();
        },
        ui::ControlEvent::TouchUpInside);
  }
  return backBtn_;
}

const std::shared_ptr<ui::Button>& TVQMyMissionViewController::historyBtn() {
  if (!historyBtn_) {
    // Screen width less 41 places the 21-point icon 20 from the screen's right edge once the
    // table's 10-point inset is counted.
    historyBtn_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(missionScreenWidth() - 41, 16, 21, 21));
    historyBtn_->setImage(ui::Image::named("mission_record"), ui::ControlState::Normal);
    std::weak_ptr<TVQMyMissionViewController> weak = std::static_pointer_cast<TVQMyMissionViewController>(shared_from_this());
    historyBtn_->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->navigateToHistoryMisstion();
        },
        ui::ControlEvent::TouchUpInside);
  }
  return historyBtn_;
}

void TVQMyMissionViewController::loadDataSource() {
  // Cleared before the request, so until the reply arrives header and footer sizes take their
  // empty-list values.
  dataSourceList_.clear();
  nlohmann::json parameters = TVQGameParametersManager::initializerVersionParameters();
  auto sign = TVQGameParametersManager::signCommunityParameters(parameters, "user_task_list");
  // The signature is added only when one was produced.
  if (!sign.empty()) parameters["_sign"] = sign;
  std::weak_ptr<TVQMyMissionViewController> weak = std::static_pointer_cast<TVQMyMissionViewController>(shared_from_this());
  TVQMyMissionDataSource::requestUserTaskListWithParam(
      parameters, [weak](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        // Any earlier failure view is removed before the new result is shown.
        UIViewControllerAdditions::hideNetFailedView(*self);
        if (error || !result) {
          showMissionRefusal(error);
          const auto bounds = self->view()->bounds();
          UIViewControllerAdditions::showNetFailedView(
              *self, ui::Rect(0, kFailureTop, bounds.width(), bounds.height() - kFailureTop), [weak] {
                if (auto again = weak.lock()) again->loadDataSource();
              });
          // The lists are empty: no detail row stays open under a mission that is gone.
          self->closeDetailRowWithoutMission();
          self->tableView()->reloadData();
          return;
        }
        const nlohmann::json* data = nullptr;
        // The header and lists come only from an object under "data"; any other shape leaves info
        // null.
        if (result->originResponseObject && result->originResponseObject->is_object()) {
          auto it = result->originResponseObject->find("data");
          if (it != result->originResponseObject->end() && it->is_object()) data = &*it;
        }
        auto info = data ? TranslatorHelper::translateModelFromJSON<TVQMyMissionInfoItem>(*data, "TVQMyMissionInfoItem")
                         : nullptr;
        // Without info the lists stay empty from the clear at the start, and the header keeps its
        // previous content.
        if (info) {
          self->headerView_->setInfoItem(info);
          self->headerView_->setHidden(false);
          auto growth = info->periodList.value_or(TVQMyMissionInfoItem::Missions{});
          auto novice = info->disposableList.value_or(TVQMyMissionInfoItem::Missions{});
          // A list longer than kCutRows (6) starts cut: 10 missions show 6 rows and a "more"
          // footer. Every successful load resets these flags, so a list expanded earlier is cut
          // again.
          self->showFirstFooterView_ = growth.size() > kCutRows;
          self->showSecondFooterView_ = novice.size() > kCutRows;
          self->dataSourceList_ = {growth, novice};
        }
        // Runs after the lists change and before reloadData, so the table never asks for a detail
        // row past the new lists.
        self->closeDetailRowWithoutMission();
        self->tableView()->reloadData();
      });
}

void TVQMyMissionViewController::closeDetailRowWithoutMission() {
  if (!selectedIndexPath_) return;
  const auto& open = *selectedIndexPath_;
  // The check uses the shown count: if row 7 was open and the section now shows 5 rows, the detail
  // row closes.
  if (open.section >= static_cast<long>(dataSourceList_.size()) ||
      open.row >= static_cast<long>(shownMissionCount(open.section))) {
    selectedIndexPath_.reset();
  }
}

size_t TVQMyMissionViewController::missionCount(long section) const {
  // Sections outside the lists, including both sections while the lists are empty, count as zero
  // missions.
  if (section < 0 || section >= static_cast<long>(dataSourceList_.size())) return 0;
  return dataSourceList_[static_cast<size_t>(section)].size();
}

size_t TVQMyMissionViewController::shownMissionCount(long section) const {
  const size_t count = missionCount(section);
  // A cut section shows at most kCutRows: 10 missions show 6, 4 missions show 4.
  return sectionCut(section) ? std::min(count, kCutRows) : count;
}

bool TVQMyMissionViewController::isDetailRow(const ui::IndexPath& indexPath) const {
  // The detail row is always the row right after the open mission in the same section.
  return selectedIndexPath_ && selectedIndexPath_->section == indexPath.section &&
         selectedIndexPath_->row + 1 == indexPath.row;
}

TVQMissionPtr TVQMyMissionViewController::missionAtIndexPath(const ui::IndexPath& indexPath) const {
  if (indexPath.section < 0 || indexPath.section >= static_cast<long>(dataSourceList_.size())) return nullptr;
  const auto& missions = dataSourceList_[static_cast<size_t>(indexPath.section)];
  // Table rows past the detail row are one higher than their mission's index. With row 2 open: row
  // 3 is the detail row and maps to mission 2, row 4 to mission 3, and row 1 stays mission 1.
  long row = indexPath.row;
  if (isDetailRow(indexPath)) {
    row = selectedIndexPath_->row;
  } else if (selectedIndexPath_ && selectedIndexPath_->section == indexPath.section && selectedIndexPath_->row < row) {
    --row;
  }
  // Rows outside the list give null rather than reading past its end.
  return row >= 0 && row < static_cast<long>(missions.size()) ? missions[static_cast<size_t>(row)] : nullptr;
}

long TVQMyMissionViewController::numberOfRowsInSection(ui::TableView&, long section) {
  long rows = static_cast<long>(shownMissionCount(section));
  // The section holding the open mission gets one extra row for its detail: 6 shown missions with
  // one open give 7 rows.
  if (selectedIndexPath_ && selectedIndexPath_->section == section) ++rows;
  return rows;
}

ui::TableViewCellPtr TVQMyMissionViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto mission = missionAtIndexPath(indexPath);
  if (isDetailRow(indexPath)) {
    auto cell = std::dynamic_pointer_cast<MissionExpandCell>(table.dequeueReusableCell(MissionExpandCell::kIdentifier, indexPath));
    // If dequeue gives no MissionExpandCell, a bare one is returned without item or block.
    if (!cell) return std::make_shared<MissionExpandCell>();
    cell->setupItem(mission, indexPath);
    std::weak_ptr<TVQMyMissionViewController> weak = std::static_pointer_cast<TVQMyMissionViewController>(shared_from_this());
    // The block holds the controller weakly, so the reused cell does not keep the page alive.
    cell->OperatoinBlock = [weak](const TVQMissionPtr& chosen) {
      if (auto self = weak.lock()) self->doCustomTask(chosen);
    };
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<MissionCell>(table.dequeueReusableCell(MissionCell::kIdentifier, indexPath));
  if (!cell) cell = std::make_shared<MissionCell>();
  cell->setupItem(mission, indexPath);
  // Expansion and type are set on every dequeue because reused cells keep the previous row's
  // state.
  configCellExpand(*cell, indexPath);
  configCellType(*cell, indexPath);
  return cell;
}

void TVQMyMissionViewController::configCellExpand(MissionCell& cell, const ui::IndexPath& indexPath) {
  cell.setExpanded(selectedIndexPath_ && *selectedIndexPath_ == indexPath);
}

void TVQMyMissionViewController::configCellType(MissionCell& cell, const ui::IndexPath& indexPath) {
  // count is the full list size from missionCount.
  const long count = static_cast<long>(missionCount(indexPath.section));
  const bool holdsDetail = selectedIndexPath_ && selectedIndexPath_->section == indexPath.section;
  long type = MissionCell::kMiddle;
  if (indexPath.row == 0) {
    type = MissionCell::kFirst;
  } else if (indexPath.row == count - 1 || (holdsDetail && indexPath.row == count)) {
    type = MissionCell::kLast;
  }
  cell.setCellType(type);
}

std::optional<double> TVQMyMissionViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  if (isDetailRow(indexPath)) {
    // The detail row is as tall as its measured description plus 33, but never lower than
    // kMinimumHeight (53).
    return std::max(MissionExpandCell::kMinimumHeight, MissionExpandCell::calculateLabelHeithWithItem(missionAtIndexPath(indexPath)));
  }
  return kMissionRowHeight;
}

std::optional<double> TVQMyMissionViewController::heightForHeaderInSection(ui::TableView&, long) {
  // No section headers until a load has filled the lists.
  return dataSourceList_.empty() ? 0.0 : kMissionHeaderHeight;
}

std::optional<double> TVQMyMissionViewController::heightForFooterInSection(ui::TableView&, long section) {
  if (dataSourceList_.empty()) return kMissionEmptyFooterHeight;
  // Cut sections need room for the "more" button; others get a 10-point white strip.
  return sectionCut(section) ? kMissionCutFooterHeight : kMissionFooterHeight;
}

ui::ViewPtr TVQMyMissionViewController::viewForHeaderInSection(ui::TableView& table, long section) {
  if (dataSourceList_.empty()) return nullptr;
  // 32 high: a 7-point grey band on top, the title, and a line at 31.5.
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, table.bounds().width(), 32));
  header->setBackgroundColor(ui::Color::white());
  auto band = std::make_shared<ui::View>(ui::Rect(0, 0, table.bounds().width(), 7));
  band->setBackgroundColor(missionGrey(238));
  header->addSubview(band);
  auto title = missionLabel(ui::Rect(9, 14, 200, 12), 12, missionGrey(136));
  // Section 0 takes the first title, every other section the second.
  title->setText(section == 0 ? "成长任务" : "新手任务");
  header->addSubview(title);
  auto line = std::make_shared<ui::View>(ui::Rect(0, 31.5, table.bounds().width(), 0.5));
  line->setBackgroundColor(missionGrey(238));
  header->addSubview(line);
  return header;
}

ui::ViewPtr TVQMyMissionViewController::viewForFooterInSection(ui::TableView& table, long section) {
  if (dataSourceList_.empty()) return nullptr;
  const bool cut = sectionCut(section);
  auto footer = std::make_shared<ui::View>(
      ui::Rect(0, 0, table.bounds().width(), cut ? kMissionCutFooterHeight : kMissionFooterHeight));
  footer->setBackgroundColor(ui::Color::white());
  // A section that is not cut gets only the white strip.
  if (!cut) return footer;
  auto more = ui::Button::make(ui::ButtonType::Custom, ui::Rect(7, 7, table.bounds().width() - 14, 30));
  more->setBackgroundColor(missionGrey(245));
  more->setImage(ui::Image::named("mossion_more"), ui::ControlState::Normal);
  // The tag carries the section, so the shared handler knows which cut flag to clear.
  more->setTag(section);
  std::weak_ptr<TVQMyMissionViewController> weak = std::static_pointer_cast<TVQMyMissionViewController>(shared_from_this());
  more->addTarget(
      [weak](ui::Control& control, const ui::Event*) {
        auto self = weak.lock();
        // The control is checked to be a Button before use, and the handler does nothing once the
        // controller is gone.
        if (auto button = dynamic_cast<ui::Button*>(&control); self && button) self->loadMoreButtonClicked(*button);
      },
      ui::ControlEvent::TouchUpInside);
  footer->addSubview(more);
  return footer;
}

void TVQMyMissionViewController::loadMoreButtonClicked(ui::Button& button) {
  // Tags other than 0 and 1 clear nothing but still reload.
  if (button.tag() == 0) showFirstFooterView_ = false;
  if (button.tag() == 1) showSecondFooterView_ = false;
  // With the flag cleared the section shows all its missions and a 10-point footer.
  tableView()->reloadData();
}

void TVQMyMissionViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  // When a detail row is open, a tap on any row only closes it; a second tap is needed to open
  // another mission.
  if (selectedIndexPath_) {
    selectedIndexPath_.reset();
  } else if (!isDetailRow(indexPath) && missionAtIndexPath(indexPath)) {
    selectedIndexPath_ = indexPath;
  }
  // A full reload is needed because row counts, the arrows and the cell types all depend on
  // selectedIndexPath_.
  table.reloadData();
}

void TVQMyMissionViewController::doCustomTask(const TVQMissionPtr& mission) {
  // The page itself is passed as the container for the navigation.
  TVQMissionNavigaitonManager::navigateToPageWithTaskItem(mission, std::static_pointer_cast<ui::ViewController>(shared_from_this()));
}

void TVQMyMissionViewController::levelRulesClicked() {
  TVQGameNavigationManager::navigationToWebViewControllerWithURLString(missionRulesAddress(kLevelRulesPath), "等级规则",
                                                                      std::static_pointer_cast<ui::ViewController>(shared_from_this()));
}

void TVQMyMissionViewController::navigateToHistoryMisstion() {
  // Pushes only when the route yields a page.
  if (auto page = makeRoutedPage(page_names::kMissionHistory)) pushNewController(page);
}

void TVQMyMissionViewController::backClicked() {
  // Pops only when the page sits in a navigation controller.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// ---- Layouts -------------------------------------------------------------------------------

void TVQMissionNavigaitonManager::navigateToLoginPage(const ui::ViewControllerPtr& container) {
  // The login status result is ignored; only the check itself runs.
  TVQGameCommon::checkLoginStatusCompletion([](bool) {}, container);
}

// Must run before the tables and views built here ask for these names, or the loadNib calls and
// cell dequeues have no builder to use.
void registerMissionNibs() {
  // The row's builder returns the same view its constructor builds.
  ui::Nib::registerBuilder(MissionCell::kIdentifier, [](const std::shared_ptr<ui::Responder>&) {
    return std::vector<ui::ViewPtr>{std::make_shared<MissionCell>()};
  });
  ui::Nib::registerBuilder(LevelProgressView::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    // The header is as wide as the table, which is inset 10 on each side.
    const double width = missionScreenWidth() - 20;
    auto header = std::make_shared<LevelProgressView>();
    header->setFrame(ui::Rect(0, 0, width, LevelProgressView::kHeight));
    header->setBackgroundColor(ui::Color::rgb255(50, 192, 186));
    header->currentLevel = missionLabel(ui::Rect(0, 44, width, 30), 26, ui::Color::white());
    header->currentLevel->setTextAlignment(ui::TextAlignment::Center);
    header->expLabel = missionLabel(ui::Rect(0, 78, width, 16), 13, ui::Color::white());
    header->expLabel->setTextAlignment(ui::TextAlignment::Center);
    header->levelProgressBar = ui::BorderedProgressBar::make(ui::Rect(20, 108, width - 100, 5));
    // The next-level label sits to the right of the bar, whose width is the header's less 100.
    header->nextLevel = missionLabel(ui::Rect(width - 74, 101, 54, 18), 12, ui::Color::white());
    header->nextLevel->setTextAlignment(ui::TextAlignment::Right);
    header->rulesButton = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 84, 124, 64, 20));
    header->rulesButton->setTitle("等级规则 ›", ui::ControlState::Normal);
    header->rulesButton->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    header->rulesButton->titleLabel()->setFont(ui::Font::system(12));
    // Held weakly so the button's target does not keep the header alive.
    std::weak_ptr<LevelProgressView> weak = header;
    header->rulesButton->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto view = weak.lock()) view->levelRulesClicked();
        },
        ui::ControlEvent::TouchUpInside);
    // The line sits on the last half point of the 150-point header.
    header->buttomLine = std::make_shared<ui::View>(ui::Rect(0, LevelProgressView::kHeight - 0.5, width, 0.5));
    header->buttomLine->setBackgroundColor(missionGrey(204));
    for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{header->currentLevel, header->expLabel, header->levelProgressBar,
                                                            header->nextLevel, header->rulesButton, header->buttomLine}) {
      header->addSubview(part);
    }
    return std::vector<ui::ViewPtr>{header};
  });
  ui::Nib::registerBuilder(MissionExpandCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    const double width = missionScreenWidth() - 20;
    auto cell = std::make_shared<MissionExpandCell>();
    // Starts at kMinimumHeight; layoutSubviews refits container, button and label to the real row
    // height.
    cell->setFrame(ui::Rect(0, 0, width, MissionExpandCell::kMinimumHeight));
    cell->contentView()->setFrame(cell->bounds());
    cell->contentView()->setBackgroundColor(ui::Color::white());
    cell->setBackgroundColor(ui::Color::white());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->container = std::make_shared<ui::View>(ui::Rect(9, 0, width - 18, MissionExpandCell::kMinimumHeight));
    cell->container->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    cell->desLabel = missionLabel(ui::Rect(8, 7, width - 40, 39), 14, missionGrey(102));
    cell->desLabel->setNumberOfLines(0);
    cell->operationButton = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 76, 13, 50, 26));
    cell->operationButton->layer()->setCornerRadius(4);
    // The button uses the skin's tint when one is set, otherwise the configured main tint.
    cell->operationButton->setBackgroundColor(TVQSkinTintColor().value_or(Configuration::mainTintColor()));
    cell->operationButton->setTitle("去完成", ui::ControlState::Normal);
    cell->operationButton->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    cell->operationButton->titleLabel()->setFont(ui::Font::system(12));
    // Held weakly so the button's target does not keep its own cell alive.
    std::weak_ptr<MissionExpandCell> weak = cell;
    cell->operationButton->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->operationButtonClicked();
        },
        ui::ControlEvent::TouchUpInside);
    // The label and button live inside the grey container, so their frames are relative to it, as
    // layoutSubviews expects.
    cell->container->addSubview(cell->desLabel);
    cell->container->addSubview(cell->operationButton);
    cell->contentView()->addSubview(cell->container);
    return std::vector<ui::ViewPtr>{cell};
  });
}
