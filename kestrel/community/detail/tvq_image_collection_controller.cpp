/*
 * Shows a user's pictures as tiles in a waterfall layout. The factory makes the page the layout's
 * delegate, so the column count, the margins and each tile's height come from the page's overrides
 * and its tile models. `loadDataSource` requests one page through the collections data source and
 * drops the reply if `listReplyHolds` rejects it. It then appends tile models; a first page
 * instead replaces them and resets the count label. Afterwards it ends the page, reloads and
 * updates the empty state on the main run loop. Each cell reports a tap on its channel button
 * through a closure the page sets once per cell, using the index path the page stores on every
 * reuse. A shared change to this user's works starts a pull-down refresh.
 */
#include "kestrel/community/detail/tvq_image_collection_controller.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_game_channel_user_profile_view_data_source.h"
#include "kestrel/community/data/tvq_image_collection_cell_model.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace {

// Button metrics: the button sits 12 below the picture, is 20 high and is 22 wider than its title.
constexpr double kTileButtonTop = 12;
constexpr double kTileButtonHeight = 20;
constexpr double kTileButtonPadding = 22;

}  // namespace

// The tile.

TVQImageCollectionCell::TVQImageCollectionCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
  // White tile background, with an aspect-filled, clipped picture above an outlined, rounded
  // channel button. A tap on the button goes to `didClickTagsButton`.
  contentView()->setBackgroundColor(ui::Color::white());
  image_ = ui::ImageView::make();
  image_->setContentMode(ui::ContentMode::ScaleAspectFill);
  image_->setClipsToBounds(true);
  contentView()->addSubview(image_);
  tags_ = ui::Button::make(ui::ButtonType::Custom);
  tags_->layer()->setBorderWidth(1);
  tags_->layer()->setBorderColor(Configuration::mainTintColor());
  tags_->layer()->setCornerRadius(5);
  tags_->setClipsToBounds(true);
  tags_->setTitleColor(Configuration::mainTintColor(), ui::ControlState::Normal);
  tags_->titleLabel()->setFont(ui::Font::system(10));
  tags_->addTarget([this](ui::Control&, const ui::Event*) { didClickTagsButton(); }, ui::ControlEvent::TouchUpInside);
  contentView()->addSubview(tags_);
}

// A null model is stored, and nothing else about the cell changes.
void TVQImageCollectionCell::setModel(std::shared_ptr<TVQImageCollectionCellModel> model) {
  model_ = std::move(model);
  if (!model_) return;
  // The placeholder skin is applied before the picture load starts, so a reused cell shows the
  // placeholder rather than the previous picture while loading.
  UIViewAdditions::changeSkinIfNeededWithImageName(UIImageViewAdditions::placeholderImageView(image_), "photo_placeholder");
  UIImageViewAdditions::setImageWithURLStringNewPlaceholderImage(image_, ModelValue(model_->url()),
                                                                 UIViewAdditions::skinImageWithImageName("photo_placeholder"));
  tags_->setTitle(model_->channelTitle(), ui::ControlState::Normal);
  // Layout depends on both the model's picture height and the title's width, so it must run again.
  setNeedsLayout();
}

// Fires only when the page has given the cell both an index path and a closure.
void TVQImageCollectionCell::didClickTagsButton() {
  if (indexPath && didClickChannelTitleButton) didClickChannelTitleButton(*indexPath);
}

void TVQImageCollectionCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  // With no model, the picture is 0 high and the button sits 12 from the top.
  const double pictureHeight = model_ ? model_->imageViewHeight() : 0;
  image_->setFrame(ui::Rect(0, 0, width, pictureHeight));
  // The button grows with the channel's title.
  const double titleWidth = tags_->titleLabel()->sizeThatFits(ui::Size(1e4, kTileButtonHeight)).width;
  // For example, a picture 150 high and a title 40 wide give a button at (6, 162, 62, 20).
  tags_->setFrame(ui::Rect(6, pictureHeight + kTileButtonTop, titleWidth + kTileButtonPadding, kTileButtonHeight));
}

// The page.

std::shared_ptr<TVQImageCollectionController> TVQImageCollectionController::imageCollectionControllerWithUid(
    const std::string& uid, const std::string& imageURL, const std::string& userName, long long collectionsCount) {
  // The same layout goes to the base controller and into `flowLayout_`. Setting its delegate to
  // the page makes the waterfall overrides below take effect.
  auto layout = std::make_shared<BWaterflowLayout>();
  auto page = std::make_shared<TVQImageCollectionController>(layout);
  layout->delegate = page;
  page->uid = uid;
  page->imageUrlString = imageURL;
  page->userName = userName;
  page->collectionsCount = collectionsCount;
  return page;
}

TVQImageCollectionController::TVQImageCollectionController(std::shared_ptr<BWaterflowLayout> layout)
    : TVQBasePullDownRefreshCollectionViewController(layout), flowLayout_(std::move(layout)) {}

void TVQImageCollectionController::viewDidLoad() {
  TVQBasePullDownRefreshCollectionViewController::viewDidLoad();
  setupNavBarButtonItem();
  auto grid = collectionView();
  grid->setBackgroundColor(Configuration::mainBackgroundColor());
  grid->registerClass<TVQImageCollectionCell>(TVQImageCollectionCell::kReuseIdentifier);
  // A work of the user published or deleted anywhere: the pictures and their count read again.
  std::weak_ptr<TVQImageCollectionController> weak = sharedAs<TVQImageCollectionController>();
  // Only changes whose key equals this page's `uid` trigger a refresh; changes to other users'
  // works are ignored.
  SharedChange::observe(shared_from_this(), SharedChange::Kind::PlayerWorks, [weak](const SharedChange::Change& change) {
    auto self = weak.lock();
    if (self && change.key == self->uid) self->startPullDownRefreshing();
  });
}

// A 200×44 custom view. The 32-square avatar sits at x -10, y 6, and the name label is centred on
// the avatar's middle (22 − 10 = 12).
void TVQImageCollectionController::setupNavBarButtonItem() {
  auto user = ui::View::make(ui::Rect(0, 0, 200, 44));
  auto avatar = ui::ImageView::make(ui::Rect(-10, (44 - 32) / 2.0, 32, 32));
  avatar->layer()->setCornerRadius(5);
  avatar->setClipsToBounds(true);
  UIImageViewAdditions::setImageWithURLString(avatar, ModelValue(imageUrlString), UIViewAdditions::skinImageWithImageName("avatar_placeholder"));
  user->addSubview(avatar);
  auto name = ui::Label::make(ui::Rect(30, avatar->frame().midY() - 10, 110, 20));
  name->setFont(ui::Font::system(16));
  name->setTextColor(ui::Color::white(0.333));
  name->setBackgroundColor(ui::Color::clear());
  name->setText(userName);
  user->addSubview(name);
  // After the items already on the left (the back button stays first).
  auto left = navigationItem()->leftBarButtonItems();
  // With no left items yet, the bar is told to keep the back button beside custom ones; otherwise
  // the new item is appended.
  if (left.empty()) navigationItem()->setLeftItemsSupplementBackButton(true);
  left.push_back(ui::BarButtonItem::withCustomView(user));
  navigationItem()->setLeftBarButtonItems(left);

  count_ = ui::Label::make(ui::Rect(0, 0, 40, 20));
  count_->setFont(ui::Font::system(14));
  count_->setTextColor(ui::Color::white());
  count_->setBackgroundColor(Configuration::mainTintColor());
  count_->setTextAlignment(ui::TextAlignment::Center);
  count_->layer()->setCornerRadius(10);
  count_->setClipsToBounds(true);
  showCount();
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(count_));
}

// Does nothing before `setupNavBarButtonItem` has made the label. The width is the larger of 40
// and 14 per UTF-16 unit plus 6. For example, "12P" gives 48 and "5P" gives 40. The label keeps
// its position.
void TVQImageCollectionController::showCount() {
  if (!count_) return;
  const std::string text = std::to_string(collectionsCount) + "P";
  const double width = std::max(40.0, static_cast<double>(base::text::utf16Length(text)) * 14 + 6);
  count_->setFrame(ui::Rect(count_->frame().x(), count_->frame().y(), width, 20));
  count_->setText(text);
}

void TVQImageCollectionController::loadDataSource() {
  // `asked` records this request so the reply can be checked against it. `page` counts from zero,
  // while the server is sent `page + 1`.
  const ListPageRequest asked = listPageRequest(*this);
  const long long page = asked.page;
  nlohmann::json parameters = {{"page", page + 1}, {"count", kTilesPerPage}};
  // The uid is sent only when it is non-empty.
  if (!uid.empty()) parameters["uid"] = uid;
  std::weak_ptr<TVQImageCollectionController> weak = sharedAs<TVQImageCollectionController>();
  TVQGameChannelUserProfileViewDataSource::collectionsListWithParameters(
      parameters, [weak, asked, page](const std::shared_ptr<TVQGameListHttpResponseResult>& result, const std::optional<base::Error>&) {
        auto self = weak.lock();
        if (!self || !listReplyHolds(*self, asked)) return;
        // Success needs a result, its `succeed` flag, and a parsed object that really is a vector
        // of `JSONModel` pointers; the pointer form of `any_cast` gives null on any other type.
        const bool succeeded = result && result->succeed;
        const auto* rows = result ? std::any_cast<std::vector<std::shared_ptr<JSONModel>>>(&result->parseResponseObject) : nullptr;
        if (succeeded && rows) {
          // Only the first page clears the tiles and takes the server's total as the count label's
          // number; later pages append.
          if (page == 0) {
            self->datas_.clear();
            self->collectionsCount = result->totalCount;
            self->showCount();
          }
          for (const auto& row : *rows) {
            // Rows that are not tile models are skipped.
            if (auto tile = std::dynamic_pointer_cast<TVQImageCollectionCellModel>(row)) self->datas_.push_back(tile);
          }
        }
        // A failed reply passes a total of 0.
        const long long total = succeeded ? result->totalCount : 0;
        // The remaining work runs on the main run loop, and the page is looked up again through
        // the weak pointer because it may have closed in the meantime.
        base::RunLoop::main().async([weak, page, succeeded, total] {
          auto self = weak.lock();
          if (!self) return;
          // Reports the page's outcome with the number of tiles now held and the total;
          // `kNoMoreMessage` is the text shown when no more pages remain.
          endListPage(*self, page, succeeded, static_cast<long long>(self->datas_.size()), total, kNoMoreMessage);
          self->collectionView()->reloadData();
          // Works that could not load say so, with a tap to load them again.
          UIViewControllerAdditions::showEmptyListState(*self, self->datas_.empty(), !succeeded, self->pullDownAgain());
        });
      });
}

ui::CollectionViewCellPtr TVQImageCollectionController::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                               const ui::IndexPath& indexPath) {
  // If the dequeued cell is not a tile cell, a new one is made.
  auto cell = std::dynamic_pointer_cast<TVQImageCollectionCell>(
      view.dequeueReusableCell(TVQImageCollectionCell::kReuseIdentifier, indexPath));
  if (!cell) cell = std::make_shared<TVQImageCollectionCell>();
  const auto item = static_cast<size_t>(indexPath.item());
  // The model is set only for an index within range.
  if (item < datas_.size()) cell->setModel(datas_[item]);
  cell->indexPath = indexPath;
  // The closure is set only on a cell's first use. Reused cells keep it; it stays correct because
  // it acts on the index path the cell passes at tap time, which is refreshed above.
  if (!cell->didClickChannelTitleButton) {
    std::weak_ptr<TVQImageCollectionController> weak = sharedAs<TVQImageCollectionController>();
    cell->didClickChannelTitleButton = [weak](const ui::IndexPath& path) {
      auto self = weak.lock();
      const auto at = static_cast<size_t>(path.item());
      // Does nothing unless the page still exists, the index is in range and the tile has a
      // channel item.
      if (!self || path.item() < 0 || at >= self->datas_.size() || !self->datas_[at]->channelItem) return;
      auto nav = self->navigationController();
      auto channel = TVQGameChannelDetailTableViewController::initWithChannelItem(self->datas_[at]->channelItem);
      if (nav && channel) nav->pushViewController(channel, true);
    };
  }
  return cell;
}

// Opens the post's detail, passing the tile model as its feed item.
void TVQImageCollectionController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  const auto item = static_cast<size_t>(indexPath.item());
  if (indexPath.item() < 0 || item >= datas_.size()) return;
  if (auto nav = navigationController()) {
    nav->pushViewController(TVQGameTweetDetailTableViewController::initWithFeedItem(datas_[item]), true);
  }
}

// An index out of range gets a height of 0. Otherwise the tile model gives the height for the
// column width.
double TVQImageCollectionController::waterflowLayout(BWaterflowLayout&, long index, double itemWidth) {
  if (index < 0 || index >= static_cast<long>(datas_.size())) return 0;
  return datas_[static_cast<size_t>(index)]->cellHeightWithItemWidth(itemWidth);
}
