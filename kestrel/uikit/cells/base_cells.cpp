/*
 * Provides base table and collection cells that keep their row's model and index path, plus
 * helpers for reuse identifiers and selected backgrounds. The collection header follows skin
 * changes through a notification observer. registerUIKitNibs builds the header and footer in code
 * and registers them under their nib names, along with the static cell nibs.
 */
#include "kestrel/uikit/cells/base_cells.h"

#include "kestrel/core/views/table_additions.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/core/skin/current_skin.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/uikit/cells/static_cells.h"
#include "kestrel/uikit/views/tvq_skin_tint_color.h"
#include "platform/base/notification_center.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/table/table_view.h"

// ---- Base cells -------------------------------------------------------------------------

BaseTableViewCell::BaseTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // The colours are set again in awakeFromNib, so cells made in code and cells made from a nib
  // both get the theme colours.
  setupDefaultColor();
}

void BaseTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  item_ = item;
  indexPath_ = indexPath;
}

double BaseTableViewCell::calculatorCellHeightWithItem(const std::any&) { return 0; }

void BaseTableViewCell::awakeFromNib() { setupDefaultColor(); }

void BaseTableViewCell::setupDefaultColor() {
  setBackgroundColor(Configuration::mainBackgroundColor());
  contentView()->setBackgroundColor(Configuration::mainBackgroundColor());
  UITableViewCellAdditions::setupSelectStyle(*this);
}

void BaseCollectionViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  item_ = item;
  indexPath_ = indexPath;
}

// ---- Reuse identifiers and selected backgrounds ------------------------------------------

namespace UITableViewCellTVQUtilities {

// "FooCell" gives "FooCellID". registCell registers under this same identifier, so cells must be
// dequeued with it.
std::string getReuseIdentifier(const std::string& className) { return className + "ID"; }

void registCell(ui::TableView& table, const std::string& className) {
  table.registerNib(className, getReuseIdentifier(className));
}

void setSelectedBackGround(ui::TableViewCell& cell) {
  setSelectedBackGround(cell, ui::Color::rgb255(226, 226, 226), ui::Rect());
}

void setSelectedBackGroundLine(ui::TableViewCell& cell, const ui::Rect& line) {
  setSelectedBackGround(cell, ui::Color::rgb255(226, 226, 226), line);
}

void setSelectedBackGround(ui::TableViewCell& cell, const ui::Color& color) {
  setSelectedBackGround(cell, color, ui::Rect());
}

// Each call makes a new background view sized to the cell's current bounds. The separator uses
// only the line rectangle's origin and width.
void setSelectedBackGround(ui::TableViewCell& cell, const ui::Color& color, const ui::Rect& line) {
  auto background = ui::View::make(cell.bounds());
  background->setBackgroundColor(color);
  UIViewAdditions::addSeperatorLine(*background, line.origin.x, line.origin.y, line.size.width);
  cell.setSelectedBackgroundView(background);
}

}  // namespace UITableViewCellTVQUtilities

// ---- Content grid header and footer ------------------------------------------------------

TVQBaseCollectionHeaderView::TVQBaseCollectionHeaderView(const ui::Rect& frame) : ui::CollectionReusableView(frame) {}

// The observer's block holds a weak reference, so removing it here is the only cleanup needed.
TVQBaseCollectionHeaderView::~TVQBaseCollectionHeaderView() {
  if (skinObserver_) base::NotificationCenter::defaultCenter().removeObserver(skinObserver_);
}

// A corner radius of half the height makes the button round: a 24-point button gets 12.
// awakeFromNib may run more than once, but skinObserver_ makes sure only one observer is ever
// added. shared_from_this requires the header to be owned by a shared_ptr.
void TVQBaseCollectionHeaderView::awakeFromNib() {
  setBackgroundColor(ui::Color::clear());
  if (auto button = arrowButton.lock()) {
    button->layer()->setCornerRadius(button->bounds().size.height / 2);
    button->setClipsToBounds(true);
  }
  setupMoreButtonTintColor();
  if (skinObserver_) return;
  std::weak_ptr<TVQBaseCollectionHeaderView> weak =
      std::static_pointer_cast<TVQBaseCollectionHeaderView>(shared_from_this());
  skinObserver_ = base::NotificationCenter::defaultCenter().addObserver(
      kChangeSkinNotificationKey, nullptr, [weak](const base::Notification&) {
        if (auto self = weak.lock()) self->setupMoreButtonTintColor();
      });
}

void TVQBaseCollectionHeaderView::setupMoreButtonTintColor() {
  if (auto button = arrowButton.lock()) button->setBackgroundColor(TVQSkinTintColor());
}

// Does nothing when the delegate has gone.
void TVQBaseCollectionHeaderView::moreButtonClicked() {
  auto target = delegate.lock();
  // Sent with the header's index path, the first one when none was set.
  if (target) target->didSelectedMoreButton(indexPath.value_or(ui::IndexPath()));
}

// ---- Nibs --------------------------------------------------------------------------------

void registerUIKitNibs() {
  registerStaticCellNibs();
  // The flexible left margin keeps the arrow button on the right edge as the header widens. The
  // button's target holds the header weakly, because the header owns the button as a subview.
  ui::Nib::registerBuilder(TVQBaseCollectionHeaderView::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    auto header = std::make_shared<TVQBaseCollectionHeaderView>(ui::Rect(0, 0, 320, 40));
    auto label = std::make_shared<ui::Label>(ui::Rect(10, 10, 240, 20));
    label->setFont(ui::Font::system(15));
    label->setTextColor(ui::Color::rgb255(51, 51, 51));
    label->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(284, 8, 24, 24));
    button->setImage(ui::Image::named("icon_column_arrow"), ui::ControlState::Normal);
    button->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    std::weak_ptr<TVQBaseCollectionHeaderView> weak = header;
    button->addTarget(
        [weak](ui::Control&, const ui::Event*) {
          if (auto self = weak.lock()) self->moreButtonClicked();
        },
        ui::ControlEvent::TouchUpInside);
    header->addSubview(label);
    header->addSubview(button);
    // These references are weak; the subview list owns the label and the button.
    header->columnLabel = label;
    header->arrowButton = button;
    return std::vector<ui::ViewPtr>{header};
  });
  ui::Nib::registerBuilder(TVQBaseCollectionFooterView::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    // The footer is an empty view, 10 points tall.
    return std::vector<ui::ViewPtr>{std::make_shared<TVQBaseCollectionFooterView>(ui::Rect(0, 0, 320, 10))};
  });
}
