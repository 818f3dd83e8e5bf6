/*
 * Builds the two tool grids. TVQGameToolMenuView lazily creates a collection view, sized from the
 * screen width at four cells to a row. setDataSource copies the tools, sets the grid's height to
 * its rows, redraws the hairlines and reloads; each cell is filled through
 * TVQGameToolMenuViewCell::setTool, and a tap hands the tool to menuIndexDidClicked.
 * TVQToolItemMenuView does the same for menuItems, with cells built by the builder that
 * registerToolItemCellNib registers under the cell's nib name, and a delegate told of taps. Both
 * views call shared_from_this when they create their grid, so they must already be held by a
 * shared_ptr, which make ensures.
 */
#include "kestrel/games/views/tvq_game_tool_menu_view.h"

#include <cmath>

#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/models/tvq_tool_item.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/skin/web_images.h"
#include "platform/net/image_downloader.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/window/screen.h"

namespace {

// Every size in this file is taken from the main screen's width, not from the view's own frame.
double toolScreenWidth() { return ui::Screen::main().bounds().width(); }

// The grid cell's side: a quarter of the screen cut to whole points.
long toolCellSide() { return static_cast<long>(toolScreenWidth() / 4); }

// Interaction is off so that taps landing on a line reach the cell beneath it.
ui::ViewPtr toolHairline(const ui::Rect& frame, const ui::Color& colour) {
  auto line = ui::View::make(frame);
  line->setBackgroundColor(colour);
  line->setUserInteractionEnabled(false);
  return line;
}

}  // namespace

// ---- The game grid's cell ----

TVQGameToolMenuViewCell::TVQGameToolMenuViewCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
  // Integer division sets the icon's centre; on a 375-point screen the side is 93 and the centre x
  // is 46, the icon spans y 21 to 49, and the label starts at y 52.
  long side = toolCellSide();
  imageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 28, 28));
  imageView_->setCenter(ui::Point(static_cast<double>(side / 2), 35));
  titleLabel_ = ui::Label::make(ui::Rect(0, imageView_->frame().maxY() + 3, frame.width(), 15));
  titleLabel_->setFont(ui::Font::system(11));
  titleLabel_->setTextColor(ui::Color::white(1.0 / 3));
  titleLabel_->setTextAlignment(ui::TextAlignment::Center);
  titleLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  contentView()->addSubview(imageView_);
  contentView()->addSubview(titleLabel_);
}

// targetIndex counts from 1; target 1 gives "icon_tool_lock" when normal and "icon_tool_unlock"
// otherwise, while 0 or 5 give nothing.
std::optional<std::string> TVQGameToolMenuViewCell::builtInIconName(long long targetIndex, bool normal) {
  struct Row {
    const char* title;  // the tool's usual name; the cell shows the tool's own
    const char* normal;
    const char* disabled;
  };
  static constexpr Row kRows[] = {{"安全锁", "icon_tool_lock", "icon_tool_unlock"},
                                  {"踢号", "icon_tool_kick", "icon_tool_kick"},
                                  {"开服提醒", "icon_tool_server", "icon_tool_server"},
                                  {"扫码登录", "icon_tool_scan", "icon_tool_scan"}};
  // Checked before subtracting one, so the index into kRows stays within 0 to 3.
  if (targetIndex < 1 || targetIndex > static_cast<long long>(std::size(kRows))) return std::nullopt;
  const Row& row = kRows[targetIndex - 1];
  return std::string(normal ? row.normal : row.disabled);
}

void TVQGameToolMenuViewCell::setTool(const std::shared_ptr<TVQGameToolItem>& tool) {
  tool_ = tool;
  // A load started for the tool this cell showed before must not land on this one.
  WebImages::downloader()->cancelLoad(imageView_.get());
  // Clears the old icon so that a reused cell does not show it while the new one loads.
  imageView_->setImage(nullptr);
  if (!tool) {
    titleLabel_->setText("");
    return;
  }
  titleLabel_->setText(tool->name.description());
  // Checked before the addresses, so an unknown state wins even when the tool has icon addresses.
  if (tool->state.isText() && tool->state.description() == kUnknownState) {
    imageView_->setImage(ui::Image::named("icon_tool_lock_unknown"));
    return;
  }
  // A state of 0 picks the disabled address and built-in name; any other number picks the normal
  // ones.
  bool normal = tool->state.longLongValue() != 0;
  const ModelValue& address = normal ? tool->iconNormal : tool->iconDisabled;
  // Only empty text counts as missing; an address that is not text goes to the URL loader
  // unchanged.
  bool emptyAddress = address.isText() && address.description().empty();
  if (!emptyAddress) {
    UIImageViewAdditions::setImageWithURLString(imageView_, address, nullptr, false);
  } else if (auto name = builtInIconName(tool->targetIndex.longLongValue(), normal)) {
    imageView_->setImage(ui::Image::named(*name));
  }
}

void TVQGameToolMenuViewCell::prepareForReuse() {
  ui::CollectionViewCell::prepareForReuse();
  // A null tool cancels any pending load and blanks both the icon and the title.
  setTool(nullptr);
}

// ---- The game grid ----

std::shared_ptr<TVQGameToolMenuView> TVQGameToolMenuView::defaultToolMenuView() {
  // The height of 80 is temporary, because setDataSource resizes the grid to its rows.
  return make(ui::Rect(0, 0, toolScreenWidth(), 80));
}

std::shared_ptr<TVQGameToolMenuView> TVQGameToolMenuView::make(const ui::Rect& frame) {
  // make_shared comes first because collectionView() calls shared_from_this, which needs an owning
  // shared_ptr to exist.
  auto view = std::make_shared<TVQGameToolMenuView>(frame);
  view->addSubview(view->collectionView());
  return view;
}

const std::shared_ptr<ui::CollectionView>& TVQGameToolMenuView::collectionView() {
  // Built on first use; every later call returns the same grid.
  if (collectionView_) return collectionView_;
  double width = toolScreenWidth();
  auto layout = ui::CollectionViewFlowLayout::make();
  // Items are one point narrower than a quarter; on a 375-point screen they are 92.75 by 93.75.
  layout->setItemSize(ui::Size(width / 4 - 1, width / 4));
  layout->setMinimumInteritemSpacing(0.25);
  layout->setMinimumLineSpacing(0);
  // The outer edges lie just off the screen.
  collectionView_ = ui::CollectionView::make(ui::Rect(-1, 0, width + 2, 160), layout);
  collectionView_->setBackgroundColor(ui::Color::white());
  collectionView_->setScrollEnabled(false);
  collectionView_->registerClass<TVQGameToolMenuViewCell>(kCellIdentifier);
  // The view acts as the grid's own data source and delegate.
  auto self = std::static_pointer_cast<TVQGameToolMenuView>(shared_from_this());
  collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
  collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
  return collectionView_;
}

// Rounds up: no tools gives 0 rows, 1 to 4 tools give 1, and 5 give 2.
long TVQGameToolMenuView::rows() const { return (static_cast<long>(dataSource_.size()) + 3) / 4; }

void TVQGameToolMenuView::setDataSource(const Tools& tools) {
  dataSource_ = tools;
  auto grid = collectionView();
  auto frame = grid->frame();
  // For example, six tools on a 375-point screen give 2 rows, 2 × 93 = 186 points high.
  frame.size.height = static_cast<double>(rows() * toolCellSide());
  grid->setFrame(frame);
  drawBorders();
  grid->reloadData();
}

void TVQGameToolMenuView::drawBorders() {
  // The previous lines are removed first, so repeated calls do not stack them.
  for (const auto& line : borderArray_) line->removeFromSuperview();
  borderArray_.clear();
  auto grid = collectionView();
  const ui::Color grey = ui::Color::white(238.0 / 255);
  const double side = toolScreenWidth() / 4;
  const long count = rows();
  // Four vertical lines at x = 0, side, 2·side and 3·side, each the height of all rows; with no
  // tools they are zero high.
  for (int i = 0; i < 4; ++i) {
    borderArray_.push_back(toolHairline(ui::Rect(side * i, 0, kHairline, count * side), grey));
  }
  // Between the rows; a single row gets its top edge.
  if (count == 1) borderArray_.push_back(toolHairline(ui::Rect(0, 0, bounds().width(), kHairline), grey));
  // With three rows, the lines fall at y = side and y = 2·side.
  for (long row = 1; row < count; ++row) {
    borderArray_.push_back(toolHairline(ui::Rect(0, row * side, bounds().width(), kHairline), grey));
  }
  // The lines are added to the grid, so they use its coordinates, which begin one point left of
  // this view.
  for (const auto& line : borderArray_) grid->addSubview(line);
}

ui::CollectionViewCellPtr TVQGameToolMenuView::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                     const ui::IndexPath& indexPath) {
  // A cell of another class, or an index outside the tools, is returned without being filled.
  auto cell = std::dynamic_pointer_cast<TVQGameToolMenuViewCell>(view.dequeueReusableCell(kCellIdentifier, indexPath));
  if (cell && indexPath.item() >= 0 && indexPath.item() < static_cast<long>(dataSource_.size())) {
    cell->setTool(dataSource_[static_cast<size_t>(indexPath.item())]);
  }
  return cell;
}

void TVQGameToolMenuView::didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) {
  // Deselected at once and without animation, so no highlight remains after the tap.
  view.deselectItemAtIndexPath(indexPath, false);
  if (indexPath.item() < 0 || indexPath.item() >= static_cast<long>(dataSource_.size())) return;
  if (menuIndexDidClicked) menuIndexDidClicked(dataSource_[static_cast<size_t>(indexPath.item())]);
}

// ---- The older grid ----

void TVQToolItemCollectionViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseCollectionViewCell::setupItem(item, indexPath);
  // The pointer form of any_cast gives null unless the item holds exactly a
  // std::shared_ptr<TVQToolItem>; in that case the title is empty and the icon is cleared.
  const auto* tool = std::any_cast<std::shared_ptr<TVQToolItem>>(&item);
  // The cell holds weak references, so a label or icon that no longer exists is skipped.
  auto label = toolTitleLabel.lock();
  auto icon = toolIconImageVIew.lock();
  if (label) label->setText(tool && *tool ? (*tool)->title.description() : std::string());
  if (icon) icon->setImage(tool && *tool ? std::const_pointer_cast<ui::Image>((*tool)->icon) : nullptr);
}

void registerToolItemCellNib() {
  // Builds a 100-point cell in code with a 40-point icon at (30, 18) and a title at y 66; the
  // flexible side margins keep the icon centred when the cell is resized.
  ui::Nib::registerBuilder(TVQToolItemCollectionViewCell::kNibName, [](const std::shared_ptr<ui::Responder>&) {
    auto cell = std::make_shared<TVQToolItemCollectionViewCell>(ui::Rect(0, 0, 100, 100));
    auto icon = std::make_shared<ui::ImageView>(ui::Rect(30, 18, 40, 40));
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    icon->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin);
    auto title = ui::Label::make(ui::Rect(0, 66, 100, 18));
    title->setFont(ui::Font::system(13));
    title->setTextColor(UIColorTVQUtilities::colorFromHexRGB("555555"));
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    cell->contentView()->addSubview(icon);
    cell->contentView()->addSubview(title);
    // The content view owns the subviews; the cell keeps only weak references to them.
    cell->toolIconImageVIew = icon;
    cell->toolTitleLabel = title;
    return std::vector<ui::ViewPtr>{cell};
  });
}

const ui::Color& TVQToolItemMenuView::lineColor() {
  static const ui::Color colour = UIColorTVQUtilities::colorFromHexRGB("c2cacc");
  return colour;
}

std::shared_ptr<TVQToolItemMenuView> TVQToolItemMenuView::make(const ui::Rect& frame) {
  auto view = std::make_shared<TVQToolItemMenuView>(frame);
  view->addSubview(view->collectionView());
  // Set after the grid is added, so the override passes white on to the grid too.
  view->setBackgroundColor(ui::Color::white());
  return view;
}

const std::shared_ptr<ui::CollectionView>& TVQToolItemMenuView::collectionView() {
  if (collectionView_) return collectionView_;
  flowLayout_ = std::make_shared<TVQToolItemCollectionViewFlowLayout>();
  // Read only once, when the grid is first created; changing numberOfColumn later alters neither
  // the layout nor this copy.
  flowLayout_->numberOfColumn = numberOfColumn;
  // Zero or negative columns count as one; three columns on a 375-point screen give 125-point
  // squares.
  double side = toolScreenWidth() / static_cast<double>(numberOfColumn > 0 ? numberOfColumn : 1);
  flowLayout_->setItemSize(ui::Size(side, side));
  flowLayout_->setMinimumInteritemSpacing(0);
  flowLayout_->setMinimumLineSpacing(0);
  flowLayout_->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
  collectionView_ = ui::CollectionView::make(bounds(), flowLayout_);
  // The cells come from the builder that registerToolItemCellNib registers under kNibName.
  collectionView_->registerNib(TVQToolItemCollectionViewCell::kNibName, kCellIdentifier);
  auto self = std::static_pointer_cast<TVQToolItemMenuView>(shared_from_this());
  collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
  collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
  return collectionView_;
}

void TVQToolItemMenuView::setBackgroundColor(std::optional<ui::Color> color) {
  ui::View::setBackgroundColor(color);
  if (collectionView_) collectionView_->setBackgroundColor(color);
}

void TVQToolItemMenuView::layoutSubviews() {
  ui::View::layoutSubviews();
  // Keeps the grid filling the view whenever the view is laid out.
  if (collectionView_) collectionView_->setFrame(bounds());
}

void TVQToolItemMenuView::reloadData() {
  collectionView()->reloadData();
  drawingLinesWithContainerView(collectionView_);
}

void TVQToolItemMenuView::reloadItem(const std::shared_ptr<TVQToolItem>& item, long atIndex) {
  if (atIndex < 0 || atIndex >= static_cast<long>(menuItems.size())) return;
  // The list is copied, changed and assigned back, and the whole grid is then reloaded rather than
  // just that item.
  auto items = menuItems;
  items[static_cast<size_t>(atIndex)] = item;
  menuItems = std::move(items);
  collectionView()->reloadData();
}

ui::CollectionViewCellPtr TVQToolItemMenuView::itemViewAtIndex(long index) {
  // Looks the item up in section 0.
  return collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(index, 0));
}

void TVQToolItemMenuView::drawingLinesWithContainerView(const ui::ViewPtr& container) {
  // The flag is set before any drawing, so only the first call with a container draws; later
  // reloads keep the first lines even if the number of items changes.
  if (shouldDrawingLines || !container) return;
  shouldDrawingLines = true;
  const long columns = numberOfColumn;
  // The line spacing follows the layout's item width, or 0 when the grid has no layout.
  const double side = collectionView()->collectionViewLayout() ? flowLayout_->itemSize().width : 0;
  const long count = static_cast<long>(menuItems.size());
  const long rows = columns > 0 ? (count + columns - 1) / columns : 0;
  const ui::Color white = ui::Color::white();
  // Each boundary between columns gets a grey line with a white one beside it; with three columns
  // of 125 points, the pairs sit at x = 124.5 and x = 249.
  for (long i = 1; columns > 1 && i < columns; ++i) {
    double x = (side - 0.5) * static_cast<double>(i);
    container->addSubview(toolHairline(ui::Rect(x, 0, 0.5, rows * side), lineColor()));
    container->addSubview(toolHairline(ui::Rect(x + 0.5, 0, 0.5, rows * side), white));
  }
  // rows + 1 horizontal pairs, the first at y = −1, just above the top, and each spanning the
  // container's width.
  for (long i = 0; rows >= 1 && i <= rows; ++i) {
    double width = container->bounds().width();
    container->addSubview(toolHairline(ui::Rect(0, side * static_cast<double>(i) - 1, width, 0.5), lineColor()));
    container->addSubview(toolHairline(ui::Rect(0, side * static_cast<double>(i) - 0.5, width, 0.5), white));
  }
}

ui::CollectionViewCellPtr TVQToolItemMenuView::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                     const ui::IndexPath& indexPath) {
  auto cell = view.dequeueReusableCell(kCellIdentifier, indexPath);
  // A dequeued cell that is not the tool cell, or an index outside menuItems, is returned
  // unfilled.
  if (auto toolCell = std::dynamic_pointer_cast<TVQToolItemCollectionViewCell>(cell);
      toolCell && indexPath.item() >= 0 && indexPath.item() < static_cast<long>(menuItems.size())) {
    toolCell->setupItem(menuItems[static_cast<size_t>(indexPath.item())], indexPath);
  }
  return cell;
}

void TVQToolItemMenuView::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  if (indexPath.item() < 0 || indexPath.item() >= static_cast<long>(menuItems.size())) return;
  // The delegate is weak; if it no longer exists, the tap does nothing.
  if (auto listener = delegate.lock()) {
    listener->toolItemDidSelected(menuItems[static_cast<size_t>(indexPath.item())], indexPath.item());
  }
}
