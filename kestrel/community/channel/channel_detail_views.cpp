/*
 * Builds the views and cells around a channel's feeds in code: the header, the latest/hot switch,
 * and the announcement and pinned-post line lists with the two page rows that hold them.
 * TVQGameFeedLinesView is the shared base: it owns a non-scrolling table, sizes itself to its
 * lines, and routes a tapped line's post to lineTapped, which each subclass forwards either to a
 * delegate or to a block. The two page rows rebuild their line list on each setupItem and relay
 * its taps to their own weakly held delegate. Items arrive as std::any and are read with pointer
 * any_cast, so a wrong type or a null pointer leaves a view as it was.
 */
#include "kestrel/community/channel/channel_detail_views.h"

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/views/table_additions.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/screen.h"

namespace {

// Widths below are computed from the main screen's width when each view is built, not from the
// frame of its future parent.
double channelScreenWidth() { return ui::Screen::main().bounds().width(); }

std::shared_ptr<ui::View> channelLine(const ui::Rect& frame, const ui::Color& color) {
  auto view = ui::View::make(frame);
  view->setBackgroundColor(color);
  return view;
}

const ui::Color kChannelLineTop = ui::Color::rgb255(238, 238, 238);
const ui::Color kChannelLineBottom = ui::Color::rgb255(204, 204, 204);

}  // namespace

// ---- ChannelHeaderView ----------------------------------------------------------------------

void ChannelHeaderView::registerNib() {
  // The builder ignores the owner and yields a single header sized screen width by 90.
  ui::Nib::registerBuilder(kNibName, [](const std::shared_ptr<ui::Responder>&) -> std::vector<ui::ViewPtr> {
    return {std::make_shared<ChannelHeaderView>(ui::Rect(0, 0, channelScreenWidth(), kHeight))};
  });
}

std::shared_ptr<ChannelHeaderView> ChannelHeaderView::loadChannelHeaderView() {
  // Registers the builder on first use, so loading works even when registerNib was never called.
  if (!ui::Nib::exists(kNibName)) registerNib();
  return ui::Nib::instantiateLast<ChannelHeaderView>(kNibName);
}

ChannelHeaderView::ChannelHeaderView(const ui::Rect& frame) : ui::View(frame) {
  const double width = frame.width();
  setBackgroundColor(ui::Color::white());
  makeChannelCover(ui::Rect(15, 15, 60, 60));
  addSubview(avatarImageView_);
  // Title runs from x 88 to 80 short of the right edge, leaving room for the 60-wide favorite
  // button; on a 375-wide screen that gives 207.
  titleLabel_ = makeChannelLabel(ui::Rect(88, 14, width - 88 - 80, 20), 16, ui::Color::rgb255(51, 51, 51));
  addSubview(titleLabel_);
  summaryLabel_ = makeChannelLabel(ui::Rect(88, 38, width - 88 - 15, 18), 13, ui::Color::rgb255(136, 136, 136));
  addSubview(summaryLabel_);
  auto hot = ui::ImageView::make(ui::Rect(88, 63, 14, 14));
  hot->setImage(ui::Image::named("icon_channel_hot"));
  addSubview(hot);
  hotCountLabel_ = makeChannelLabel(ui::Rect(106, 61, 70, 18), 12, ui::Color::rgb255(170, 170, 170));
  addSubview(hotCountLabel_);
  auto posts = ui::ImageView::make(ui::Rect(180, 63, 14, 14));
  posts->setImage(ui::Image::named("icon_reply_tweet"));
  addSubview(posts);
  tweetCountLabel_ = makeChannelLabel(ui::Rect(198, 61, 70, 18), 12, ui::Color::rgb255(170, 170, 170));
  addSubview(tweetCountLabel_);
  // Button sits 15 from the right edge (width - 75 + 60).
  makeFavoriteButton(ui::Rect(width - 75, 14, 60, 26));
  favoriteButton_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  // Starts grey until setupItem calls setIsFavorite with the channel's real state.
  favoriteButton_->setBackgroundColor(kChannelLineBottom);
  addSubview(favoriteButton_);
}

void ChannelHeaderView::setupItem(const std::any& item, const ui::IndexPath&) {
  // The pointer form of any_cast returns null on a type mismatch instead of throwing, so other
  // item types fall through to the return.
  const auto* holder = std::any_cast<std::shared_ptr<TVQGameChannelItem>>(&item);
  if (!holder || !*holder) return;
  showChannelSummary(**holder);
  setIsFavorite((*holder)->isMark);
}

void ChannelHeaderView::setIsFavorite(bool favorite) {
  isFavorite_ = favorite;
  favoriteButton_->setSelected(favorite);
  favoriteButton_->setBackgroundColor(favorite ? kChannelLineBottom : Configuration::mainTintColor());
}

void ChannelHeaderView::favoriteButtonClicked() {
  // The delegate gets the button's current selected state, i.e. the state before the tap; the
  // header does not flip it itself.
  if (auto d = delegate.lock()) d->didFavoriteClicked(favoriteButton_->isSelected());
}

// ---- TVQGameChannelMenuView -----------------------------------------------------------------

std::shared_ptr<TVQGameChannelMenuView> TVQGameChannelMenuView::channelMenuView() {
  auto menu = std::make_shared<TVQGameChannelMenuView>(ui::Rect(0, 0, channelScreenWidth(), kHeight));
  // The buttons belong to the menu, so a strong capture in their targets would keep the menu alive
  // through its own buttons.
  std::weak_ptr<TVQGameChannelMenuView> weak = menu;
  menu->normalButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->normalClicked();
      },
      ui::ControlEvent::TouchUpInside);
  menu->hotButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->hotClicked();
      },
      ui::ControlEvent::TouchUpInside);
  return menu;
}

TVQGameChannelMenuView::TVQGameChannelMenuView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::clear());
  const double half = frame.width() / 2;
  // Each of the two buttons takes half the width: the latest posts on the left at x 0, the hot
  // posts on the right at x = half.
  auto button = [&](const char* title, double x) {
    auto b = ui::Button::make(ui::ButtonType::Custom, ui::Rect(x, 0, half, kHeight));
    b->setTitle(std::string(title), ui::ControlState::Normal);
    b->titleLabel()->setFont(ui::Font::system(15));
    b->setTitleColor(ui::Color::rgb255(170, 170, 170), ui::ControlState::Normal);
    b->setTitleColor(Configuration::mainTintColor(), ui::ControlState::Selected);
    addSubview(b);
    return b;
  };
  normalButton_ = button("看帖", 0);
  hotButton_ = button("热帖", half);
  // Top rule, bottom rule and a short divider between the halves, inset 5 from top and bottom.
  addSubview(channelLine(ui::Rect(0, 0, frame.width(), 1), kChannelLineTop));
  addSubview(channelLine(ui::Rect(0, kHeight - 1, frame.width(), 1), kChannelLineBottom));
  addSubview(channelLine(ui::Rect(half, 5, 1, kHeight - 10), kChannelLineTop));
  // The 36 by 3 indicator is centred under the selected button at y 42, just above the bottom rule
  // of the 45-high bar.
  animationView_ = channelLine(ui::Rect(0, 0, 36, 3), ui::Color::rgb255(0, 192, 184));
  addSubview(animationView_);
  // Matches currentIndex_'s initial 0 so the left button starts selected.
  selectItemAtIndex(0);
  animationView_->setCenter(ui::Point(normalButton_->center().x, 42));
}

void TVQGameChannelMenuView::selectItemAtIndex(long index) {
  normalButton_->setSelected(index == 0);
  hotButton_->setSelected(index == 1);
}

void TVQGameChannelMenuView::animationToView(const ui::View& button) {
  const double x = button.center().x;
  std::weak_ptr<ui::View> weak = animationView_;
  // Only the target x is captured; the weak pointer keeps a pending animation from holding the
  // indicator alive.
  ui::ViewAnimation::animate(0.2, 0, 0, [weak, x] {
    if (auto view = weak.lock()) view->setCenter(ui::Point(x, 42));
  });
}

void TVQGameChannelMenuView::choose(long index) {
  // A tap on the already selected button does nothing, and in particular does not call
  // menuSelectBlock again.
  if (index == currentIndex_) return;
  currentIndex_ = index;
  selectItemAtIndex(index);
  animationToView(index == 0 ? *normalButton_ : *hotButton_);
  if (menuSelectBlock) menuSelectBlock(index);
}

void TVQGameChannelMenuView::normalClicked() { choose(0); }
void TVQGameChannelMenuView::hotClicked() { choose(1); }

// ---- Lines ----------------------------------------------------------------------------------

TVQGameAnnouncementTableViewCell::TVQGameAnnouncementTableViewCell(std::string reuseIdentifier)
    : BaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  // The icon is 36 by 14 at x 11; the title starts at x 52, to its right.
  contentView()->setBackgroundColor(ui::Color::white());
  icon_ = std::make_shared<ui::ImageView>(ui::Rect(11, 8, 36, 14));
  icon_->setImage(ui::Image::named("icon_announce"));
  contentView()->addSubview(icon_);
  // Within its line, which is 16 narrower than the screen.
  title_ = TVQChannelSummaryViews::makeChannelLabel(ui::Rect(52, 6, channelScreenWidth() - 16 - 52 - 5, 16), 13, ui::Color::rgb255(102, 102, 102));
  // Placeholder text shown until setupItem finds something to show.
  title_->setText("主公的新玩法，你敢看？");
  contentView()->addSubview(title_);
}

void TVQGameAnnouncementTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  const auto* holder = std::any_cast<std::shared_ptr<TVQGameFeedItem>>(&item);
  if (!holder || !*holder) return;
  const auto& post = **holder;
  // Priority: the post's text, else an image marker, else a voice marker; with none of them the
  // label keeps whatever text it had.
  const std::string text = post.feedContent.description();
  if (!text.empty()) {
    title_->setText(text);
  } else if (post.hasImageAttach) {
    title_->setText("[图片]");
  } else if (post.hasSoundAttach) {
    title_->setText("[语音]");
  }
}

// Reuses the announcement line's icon and label, swapping the icon, nudging the label to y 8 and
// clearing its placeholder.
TVQGameChannelTopViewCell::TVQGameChannelTopViewCell(std::string reuseIdentifier)
    : TVQGameAnnouncementTableViewCell(std::move(reuseIdentifier)) {
  icon_->setImage(ui::Image::named("icon_top"));
  title_->setFrame(ui::Rect(52, 8, channelScreenWidth() - 16 - 55, 15));
  title_->setText("");
}

void TVQGameChannelTopViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  // Calls BaseTableViewCell directly, skipping the announcement line's text rules.
  BaseTableViewCell::setupItem(item, indexPath);
  std::shared_ptr<TVQGameFeedItem> post;
  // A detail item is indexed by the row among its pinned posts; an out-of-range row or a missing
  // list leaves the label unchanged.
  if (const auto* detail = std::any_cast<std::shared_ptr<TVQGameChannelDetailItem>>(&item); detail && *detail) {
    const auto& pinned = (*detail)->topItems;
    if (pinned && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < pinned->size()) {
      post = (*pinned)[static_cast<size_t>(indexPath.row)];
    }
  } else if (const auto* holder = std::any_cast<std::shared_ptr<TVQGameFeedItem>>(&item)) {
    post = *holder;
  }
  // A null post, from either path, leaves the label text as it was.
  if (post) title_->setText(post->feedContent.description());
}

TVQGameFeedLinesView::TVQGameFeedLinesView(const ui::Rect& frame, double lineHeight, bool announcements)
    : ui::View(frame), lineHeight_(lineHeight), announcements_(announcements) {}

void TVQGameFeedLinesView::build() {
  // build needs shared_from_this, so it cannot run in the constructor; make() calls it right after
  // make_shared.
  table_ = ui::TableView::make(bounds(), ui::TableViewStyle::Plain);
  table_->setBackgroundColor(ui::Color::clear());
  table_->setSeparatorColor(ui::Color::white(0.917));
  if (announcements_) UITableViewAdditions::configuraTableViewNormalSeparator(*table_);
  UITableViewAdditions::configuraTableViewNormalSeparatorInset(*table_);
  // Scrolling is off because reloadData grows the view to fit every line; the enclosing page
  // scrolls instead.
  table_->setScrollEnabled(false);
  table_->setScrollsToTop(false);
  table_->setRowHeight(lineHeight_);
  auto self = std::static_pointer_cast<TVQGameFeedLinesView>(shared_from_this());
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  addSubview(table_);
}

void TVQGameFeedLinesView::reloadData() {
  ui::Rect frame = this->frame();
  // For example three announcements at 30 each make the view 90 high.
  frame.size.height = lineHeight_ * static_cast<double>(items_.size());
  setFrame(frame);
  // Before build there is no table, so only the frame is resized.
  if (!table_) return;
  table_->setFrame(bounds());
  table_->reloadData();
}

ui::TableViewCellPtr TVQGameFeedLinesView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  const char* identifier = announcements_ ? "TVQGameAnnouncementTableViewCellIdentifer" : "cell";
  // Both line kinds derive from TVQGameAnnouncementTableViewCell, so one cast covers either
  // identifier's cells.
  auto cell = std::dynamic_pointer_cast<TVQGameAnnouncementTableViewCell>(table.dequeueReusableCell(identifier));
  if (!cell) {
    // A new cell's kind follows announcements_, matching the identifier it was dequeued under.
    cell = announcements_ ? std::make_shared<TVQGameAnnouncementTableViewCell>(identifier)
                          : std::make_shared<TVQGameChannelTopViewCell>(identifier);
  }
  // Rows outside items_ are returned unfilled.
  if (indexPath.row >= 0 && indexPath.row < static_cast<long>(items_.size())) {
    cell->setupItem(items_[static_cast<size_t>(indexPath.row)], indexPath);
  }
  return cell;
}

void TVQGameFeedLinesView::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) {
  UITableViewCellAdditions::configuraTableViewNormalSeparatorInset(cell);
}

void TVQGameFeedLinesView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  // Deselects at once so the line does not stay highlighted after the tap.
  table.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(items_.size())) return;
  lineTapped(items_[static_cast<size_t>(indexPath.row)]);
}

void TVQGameAnnouncementView::lineTapped(const std::shared_ptr<TVQGameFeedItem>& post) {
  // With no delegate alive the tap is dropped.
  if (auto listener = delegate.lock()) listener->didSelectedAnnouncementAtIndexPath(post);
}

void TVQGameChannelTopView::setDataSource(TVQGameFeedItems posts) {
  items_ = std::move(posts);
  reloadData();
}

void TVQGameChannelTopView::lineTapped(const std::shared_ptr<TVQGameFeedItem>& post) {
  // With no block set the tap is dropped.
  if (ListClickedBlock) ListClickedBlock(post);
}

// ---- Rows 0 and 1 ---------------------------------------------------------------------------

TVQGameAnnounceCell::TVQGameAnnounceCell(std::string reuseIdentifier)
    : BaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  // Its lines take the taps (each opens its post); the row around them does not light up.
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // Clear content lets the page background show around the white line list, which is inset 8 on
  // each side.
  contentView()->setBackgroundColor(ui::Color::clear());
  // Starts 0 high; reloadData in setupItem sets its height from the number of announcements.
  lines_ = TVQGameFeedLinesView::make<TVQGameAnnouncementView>(ui::Rect(8, 10, channelScreenWidth() - 16, 0));
  lines_->setBackgroundColor(ui::Color::white());
  contentView()->addSubview(lines_);
}

void TVQGameAnnounceCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  const auto* holder = std::any_cast<std::shared_ptr<TVQGameChannelDetailItem>>(&item);
  TVQGameFeedItems items;
  if (holder && *holder) {
    // A missing list counts as empty, and null posts are dropped so each line has a post to hand
    // on when tapped.
    for (const auto& post : (*holder)->announcementItems.value_or(TVQGameFeedItems{})) {
      if (post) items.push_back(post);
    }
  }
  // The cell must be owned by a shared_ptr here; the list keeps it only weakly.
  lines_->delegate = sharedAs<TVQGameAnnounceCell>();
  lines_->setAnnouncements(std::move(items));
  // setAnnouncements only stores the posts, so this reload is what resizes and redraws the lines.
  lines_->reloadData();
}

void TVQGameAnnounceCell::didSelectedAnnouncementAtIndexPath(const std::shared_ptr<TVQGameFeedItem>& announcement) {
  // Passes the post on unchanged; dropped when the cell has no live delegate.
  if (auto listener = delegate.lock()) listener->announceCellDidClicked(announcement);
}

TVQGameTopCell::TVQGameTopCell(std::string reuseIdentifier)
    : BaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);  // as the announcements' row
  contentView()->setBackgroundColor(ui::Color::clear());
  // Pinned lines start at y 0, unlike the announcements' 10.
  lines_ = TVQGameFeedLinesView::make<TVQGameChannelTopView>(ui::Rect(8, 0, channelScreenWidth() - 16, 0));
  lines_->setBackgroundColor(ui::Color::white());
  contentView()->addSubview(lines_);
}

void TVQGameTopCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  BaseTableViewCell::setupItem(item, indexPath);
  const auto* holder = std::any_cast<std::shared_ptr<TVQGameChannelDetailItem>>(&item);
  TVQGameFeedItems items;
  if (holder && *holder) {
    // Same filtering as the announcements: absent list is empty, null posts skipped.
    for (const auto& post : (*holder)->topItems.value_or(TVQGameFeedItems{})) {
      if (post) items.push_back(post);
    }
  }
  // The delegate is read at tap time: a reused cell may have another by then.
  std::weak_ptr<TVQGameTopCell> weak = sharedAs<TVQGameTopCell>();
  lines_->ListClickedBlock = [weak](const std::shared_ptr<TVQGameFeedItem>& post) {
    auto cell = weak.lock();
    if (auto listener = cell ? cell->delegate.lock() : nullptr) listener->topCellDidClicked(post);
  };
  // setDataSource stores the posts and reloads, which also resizes the list.
  lines_->setDataSource(std::move(items));
}
