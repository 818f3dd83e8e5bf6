/*
 * Builds a fixed page of two sections: the table is made on first use by tableView(), with this
 * controller as its data source and delegate, and viewDidLoad adds it to the view. Cells come back
 * dequeued or newly made, with no item set. Section 0 uses game info cells and section 1 uses gift
 * cells. Headers are built anew for each section, and selecting any row pushes a gift bag detail
 * page.
 */
#include "kestrel/games/gifts/tvq_game_my_game_view_controller.h"

#include "kestrel/games/gifts/tvq_game_gift_bag_detail_view_controller.h"
#include "kestrel/games/gifts/tvq_my_gift_bag_view_controller.h"
#include "kestrel/games/views/game_rows.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/text/font.h"
#include "platform/ui/window/screen.h"

void TVQGameMyGameViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->addSubview(tableView());
}

const std::shared_ptr<ui::TableView>& TVQGameMyGameViewController::tableView() {
  // Lazy: the first call builds the table and later calls return the same one, so its frame is the
  // view's frame at that first call.
  if (tableView_) return tableView_;
  tableView_ = ui::TableView::make(view()->frame(), ui::TableViewStyle::Grouped);
  tableView_->setBackgroundColor(ui::Color::rgb255(241, 241, 241));
  tableView_->setEstimatedRowHeight(kGameRowHeight);
  // shared_from_this needs this controller to be held by a shared_ptr already; the table is then
  // given it as both data source and delegate.
  auto self = std::static_pointer_cast<TVQGameMyGameViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  return tableView_;
}

ui::TableViewCellPtr TVQGameMyGameViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  if (indexPath.section == 0) {
    // Tries a reused cell first, then one loaded from the nib. If neither gives one, it falls back
    // to a plain cell under the nib's name, so a row always gets a cell.
    if (auto cell = table.dequeueReusableCell(TVQGameInfoCell::kNibName)) return cell;
    if (auto cell = TVQGameInfoCell::loadNib()) return cell;
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, TVQGameInfoCell::kNibName);
  }
  if (auto cell = table.dequeueReusableCell(TVQGameMyGameGiftCell::kReuseIdentifier)) return cell;
  return std::make_shared<TVQGameMyGameGiftCell>(ui::TableViewCellStyle::Default, TVQGameMyGameGiftCell::kReuseIdentifier);
}

ui::ViewPtr TVQGameMyGameViewController::createHeaderWithTiele(const std::string& title, const std::string&) {
  // Sized to the main screen's width, not the table's.
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeaderHeight));
  auto icon = ui::ImageView::make(ui::Rect(10, 8, 20, 20));
  icon->setImage(ui::Image::named("about_logo.png"));
  auto label = ui::Label::make(ui::Rect(39, 0, 200, kHeaderHeight));
  label->setFont(ui::Font::boldSystem(15));
  label->setText(title);
  header->addSubview(icon);
  header->addSubview(label);
  return header;
}

ui::ViewPtr TVQGameMyGameViewController::viewForHeaderInSection(ui::TableView&, long section) {
  return createHeaderWithTiele(section == 0 ? "最近在玩" : "我的礼包", "");
}

void TVQGameMyGameViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // The detail page is given no bag, so every row opens the same detail page.
  pushNewController(std::make_shared<TVQGameGiftBagDetailViewController>());
}
