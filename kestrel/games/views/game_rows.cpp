/*
 * Builds and fills the game rows. TVQGameGameTableViewCell comes from the registered nib builder,
 * or from buildGameRow when no builder is registered. awakeFromNib then adds the separator,
 * colours, button target and skin observer. setupItem fills the views from a shared
 * TVQGameGameInfoItem, and operationBtnClicked reads that same item back to open the game or its
 * store page. TVQGameInfoCell keeps weak outlets to views owned by its content view, and each
 * setter stores the string before pushing it to its view. registerGameRowNibs must run before any
 * nib lookup for either row to find a builder.
 */
#include "kestrel/games/views/game_rows.h"

#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/missions/tvq_task_manager.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/current_skin.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/games/views/game_info_texts.h"
#include "kestrel/uikit/views/tvq_skin_tint_color.h"
#include "platform/base/notification_center.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/screen.h"

namespace {

// Action name handed to the task manager, and only once the store page has actually opened.
constexpr const char* kDownloadMission = "custom_download_game";

// Built once on first use and shared by the row background and the separator.
const ui::Color& rowGrey() {
  static const ui::Color colour = UIColorTVQUtilities::colorFromHexRGB("EEEEEE");
  return colour;
}

std::shared_ptr<ui::Label> rowLabel(const ui::Rect& frame, double size) {
  auto label = ui::Label::make(frame);
  label->setFont(ui::Font::system(size));
  return label;
}

// True only for a text value whose description is non-empty. A value of any other kind counts as
// no text, even when its description would print something.
bool hasText(const ModelValue& value) { return value.isText() && !value.description().empty(); }

// The game row's views, as its nib lays them out.
std::shared_ptr<TVQGameGameTableViewCell> buildGameRow() {
  // Every frame is measured from the main screen width. With a 375-point screen, the three labels
  // are 375 − 87 − 85 = 203 wide, and the button starts at x = 300. That leaves the button a
  // 15-point right margin.
  const double width = ui::Screen::main().bounds().width();
  auto cell = std::make_shared<TVQGameGameTableViewCell>();
  cell->setFrame(ui::Rect(0, 0, width, TVQGameGameTableViewCell::kRowHeight));
  cell->contentView()->setFrame(cell->bounds());
  cell->iconImageView = std::make_shared<ui::ImageView>(ui::Rect(15, 10, 60, 60));
  cell->iconImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
  cell->iconImageView->setClipsToBounds(true);
  cell->iconImageView->layer()->setCornerRadius(8);
  // Same origin as the icon, so the badge sits over the icon's top-left corner.
  cell->iconTipsLabel = rowLabel(ui::Rect(15, 10, 30, 15), 10);
  cell->iconTipsLabel->setTextAlignment(ui::TextAlignment::Center);
  auto flexible = ui::Autoresizing::FlexibleWidth;
  cell->gameNameLabel = rowLabel(ui::Rect(87, 12, width - 87 - 85, 20), 15);
  cell->gameTypeLabel = rowLabel(ui::Rect(87, 34, width - 87 - 85, 16), 12);
  cell->activityLabel = rowLabel(ui::Rect(87, 52, width - 87 - 85, 16), 12);
  for (const auto& label : {cell->gameNameLabel, cell->gameTypeLabel, cell->activityLabel}) {
    // Flexible width lets the labels follow the row width. The button's flexible left margin keeps
    // it pinned to the right edge.
    label->setAutoresizingMask(flexible);
  }
  cell->operationButton = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 75, 25, 60, 30));
  cell->operationButton->titleLabel()->setFont(ui::Font::system(14));
  cell->operationButton->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{cell->iconImageView, cell->iconTipsLabel, cell->gameNameLabel,
                                                          cell->gameTypeLabel, cell->activityLabel, cell->operationButton}) {
    cell->contentView()->addSubview(part);
  }
  return cell;
}

}  // namespace

// ---- The game row ----

TVQGameGameTableViewCell::TVQGameGameTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {}

// Removes the skin-change observer that awakeFromNib registered under this pointer.
TVQGameGameTableViewCell::~TVQGameGameTableViewCell() { base::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<TVQGameGameTableViewCell> TVQGameGameTableViewCell::loadGameTableViewCell() {
  // A registered builder is used as is. The fallback calls awakeFromNib itself, so a built row
  // gets the same separator, colours, button target and skin observer as a nib row.
  if (auto row = ui::Nib::instantiateLast<TVQGameGameTableViewCell>(kNibName)) return row;
  // Without the nib registered the row is built the same way: never a row without its views.
  auto row = buildGameRow();
  row->awakeFromNib();
  return row;
}

// The frame passed in is the outer one; passing the row's own inset frame back would inset it
// twice. Example: with horizontalPadding 10 and an outer frame at x 0, 375 wide, the row is placed
// at x 10 and is 355 wide.
void TVQGameGameTableViewCell::setFrame(const ui::Rect& frame) {
  ui::Rect inset = frame;
  inset.origin.x += horizontalPadding;
  inset.size.width -= 2 * horizontalPadding;
  BaseTableViewCell::setFrame(inset);
}

// Must run once per row, and only when the row is owned by a shared_ptr, because shared_from_this
// is used below. A second call would add another separator, button target and observer.
void TVQGameGameTableViewCell::awakeFromNib() {
  BaseTableViewCell::awakeFromNib();
  auto content = contentView();
  // A half-point line along the content's bottom edge, inset like the frame. Its flexible top
  // margin keeps it at the bottom when the row height changes.
  separator_ = ui::View::make(ui::Rect(horizontalPadding, content->bounds().height() - 0.5,
                                       ui::Screen::main().bounds().width() - 2 * horizontalPadding, 0.5));
  separator_->setBackgroundColor(rowGrey());
  separator_->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
  content->addSubview(separator_);
  setBackgroundColor(rowGrey());
  content->setBackgroundColor(ui::Color::white());
  setupDownLoadTips();
  gameNameLabel->setTextColor(UIColorTVQUtilities::colorFromHexRGB("545454"));
  gameTypeLabel->setTextColor(UIColorTVQUtilities::colorFromHexRGB("AAAAAA"));
  activityLabel->setTextColor(UIColorTVQUtilities::colorFromHexRGB("AAAAAA"));
  auto white = UIImageAdditions::imageWithColor(ui::Color::white());
  operationButton->setBackgroundImage(white, ui::ControlState::Normal);
  operationButton->setBackgroundImage(white, ui::ControlState::Highlighted);
  // The button and notification handlers capture a weak pointer, so the row does not keep itself
  // alive. A handler that fires after the row is gone does nothing.
  std::weak_ptr<TVQGameGameTableViewCell> weak = std::static_pointer_cast<TVQGameGameTableViewCell>(shared_from_this());
  operationButton->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->operationBtnClicked();
      },
      ui::ControlEvent::TouchUpInside);
  setupOperationButtonTintColor();
  base::NotificationCenter::defaultCenter().addObserver(this, kChangeSkinNotificationKey, nullptr,
                                                        [weak](const base::Notification&) {
                                                          if (auto self = weak.lock()) self->setupOperationButtonTintColor();
                                                        });
}

void TVQGameGameTableViewCell::setupDownLoadTips() {
  iconTipsLabel->setTextColor(ui::Color::white());
  iconTipsLabel->layer()->setCornerRadius(2);
  iconTipsLabel->setClipsToBounds(true);
  iconTipsLabel->setBackgroundColor(ui::Color::orange());
}

void TVQGameGameTableViewCell::setupOperationButtonTintColor() {
  // The skin's tint wins when it has one; otherwise the configured main tint is used. The method
  // runs again on every skin-change notification, so border and title colours follow the skin.
  ui::Color tint = TVQSkinTintColor().value_or(Configuration::mainTintColor());
  operationButton->layer()->setBorderColor(tint);
  operationButton->layer()->setBorderWidth(0.5);
  operationButton->layer()->setCornerRadius(3);
  operationButton->setClipsToBounds(true);
  operationButton->setTitleColor(tint, ui::ControlState::Normal);
  operationButton->setTitleColor(tint, ui::ControlState::Highlighted);
}

std::shared_ptr<TVQGameGameInfoItem> TVQGameGameTableViewCell::game() const {
  // The pointer form of any_cast gives null instead of throwing when item_ holds another type or
  // nothing.
  const auto* game = std::any_cast<std::shared_ptr<TVQGameGameInfoItem>>(&item_);
  return game ? *game : nullptr;
}

void TVQGameGameTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  auto game = this->game();
  // With no game, the views keep what they showed for the previous item.
  if (!game) return;
  UIImageViewAdditions::setImageWithURLString(iconImageView, game->img_url, ui::Image::named("game_placeholder"));
  gameNameLabel->setText(game->game_name.description());
  gameTypeLabel->setText(GameInfoTexts::typeAndSizeText(*game));
  // The button stays visible when at least one of the scheme and store URLs has text.
  operationButton->setHidden(!hasText(game->schemeUrl) && !hasText(game->appstoreUrl));
  // The title comes from the same installed check that operationBtnClicked repeats at tap time, so
  // the tap follows the app's state at that moment.
  bool installed = TVQGameCommon::checkIfAppInstalled(game->schemeUrl.description());
  operationButton->setTitle(installed ? "打开" : "下载", ui::ControlState::Normal);
  activityLabel->setText(game->rewardName.description());
  iconTipsLabel->setHidden(!hasText(game->rewardDesc));
  iconTipsLabel->setText(game->rewardDesc.description());
  std::string colour = game->rewardTabColor.description();
  // A reused row does not keep the colour of the game it showed before.
  iconTipsLabel->setBackgroundColor(colour.size() > 1 && colour[0] == '#'
                                        ? UIColorTVQUtilities::colorFromHexRGB(colour.substr(1))
                                        : ui::Color::orange());
}

void TVQGameGameTableViewCell::operationBtnClicked() {
  auto game = this->game();
  if (!game) return;
  std::string source = game->game_src.description();
  auto statistics = TVQGameStaticsManager::sharedManager();
  if (TVQGameCommon::checkIfAppInstalled(game->schemeUrl.description())) {
    // shouldShowOnGameDetail selects the event name, separating taps on the game's own page from
    // taps in the list.
    statistics->event(shouldShowOnGameDetail ? "GAME_Open2" : "GAME_Open", source);
    TVQGameCommon::openUrl(game->schemeUrl.description());
    return;
  }
  // The download event is recorded before the store URL is tried, so it counts taps whether or not
  // the page opens.
  statistics->event(shouldShowOnGameDetail ? "GAME_Down2" : "GAME_Down", source);
  // Only a store page that really opened counts as a download.
  if (TVQGameCommon::openUrl(game->appstoreUrl.description())) TVQTaskManager::doTaskWithActionName(kDownloadMission);
}

// ---- The simpler row ----

std::shared_ptr<TVQGameInfoCell> TVQGameInfoCell::loadNib() {
  // Unlike loadGameTableViewCell, there is no fallback builder here; whatever instantiateLast
  // returns is passed on.
  return ui::Nib::instantiateLast<TVQGameInfoCell>(kNibName);
}

void TVQGameInfoCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  // Outlets are weak, so each view is styled only while it is still alive.
  if (auto button = openGameBtn.lock()) {
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(ui::Color::rgb255(51, 194, 190));
    button->layer()->setCornerRadius(4);
  }
  if (auto picture = gameAvatarImage.lock()) picture->setImage(ui::Image::named("game_placeholder.png"));
  auto frame = this->frame();
  // Widens the row to the screen width and keeps its origin and height.
  frame.size.width = ui::Screen::main().bounds().width();
  setFrame(frame);
}

void TVQGameInfoCell::setGameImageStr(std::string name) {
  gameImageStr_ = std::move(name);
  // The string is kept even when the outlet is empty, but nothing shows it later.
  if (auto picture = gameAvatarImage.lock()) picture->setImage(ui::Image::named(gameImageStr_));
}

void TVQGameInfoCell::setGameName(std::string name) {
  gameName_ = std::move(name);
  if (auto label = nameLabel.lock()) label->setText(gameName_);
}

void TVQGameInfoCell::setUpStr(std::string text) {
  upStr_ = std::move(text);
  if (auto label = subTitle_up.lock()) label->setText(upStr_);
}

void TVQGameInfoCell::setDownStr(std::string text) {
  downStr_ = std::move(text);
  if (auto label = subTitle_down.lock()) label->setText(downStr_);
}

// ---- Nibs ----

void registerGameRowNibs() {
  ui::Nib::registerBuilder(TVQGameGameTableViewCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    // Returns the row without calling awakeFromNib.
    return std::vector<ui::ViewPtr>{buildGameRow()};
  });
  ui::Nib::registerBuilder(TVQGameInfoCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    // A 70-point row. Its three labels start at x 75 and are width − 160 wide, which leaves room
    // for the 60-point button at width − 75.
    const double width = ui::Screen::main().bounds().width();
    auto cell = std::make_shared<TVQGameInfoCell>();
    cell->setFrame(ui::Rect(0, 0, width, 70));
    cell->contentView()->setFrame(cell->bounds());
    auto picture = std::make_shared<ui::ImageView>(ui::Rect(15, 10, 50, 50));
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    auto name = rowLabel(ui::Rect(75, 10, width - 160, 20), 15);
    name->setTextColor(UIColorTVQUtilities::colorFromHexRGB("545454"));
    auto up = rowLabel(ui::Rect(75, 32, width - 160, 14), 11);
    auto down = rowLabel(ui::Rect(75, 47, width - 160, 14), 11);
    for (const auto& label : {up, down}) label->setTextColor(UIColorTVQUtilities::colorFromHexRGB("AAAAAA"));
    auto open = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 75, 20, 60, 30));
    open->setTitle("打开", ui::ControlState::Normal);
    open->setTitleColor(ui::Color::rgb255(51, 194, 190), ui::ControlState::Normal);
    open->titleLabel()->setFont(ui::Font::system(14));
    // Weak, so the button's handler does not keep its own cell alive.
    std::weak_ptr<TVQGameInfoCell> weak = cell;
    open->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->openBtnClicked();
        },
        ui::ControlEvent::TouchUpInside);
    for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{picture, name, up, down, open}) {
      cell->contentView()->addSubview(part);
    }
    // The outlets are weak, so the content view's subview list is what keeps these views alive.
    cell->gameAvatarImage = picture;
    cell->nameLabel = name;
    cell->subTitle_up = up;
    cell->subTitle_down = down;
    cell->openGameBtn = open;
    return std::vector<ui::ViewPtr>{cell};
  });
}
