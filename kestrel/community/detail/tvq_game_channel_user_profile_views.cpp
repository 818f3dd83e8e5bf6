/*
 * Builds the profile page's views: the header with its background, avatar, name line and three
 * count buttons, the section header with its "更多" button, the inset post-title cell, and the
 * horizontal channel strip with its arrows. Taps leave each view through std::function members
 * (blocks) that the owner sets; handlers capture the view weakly and do nothing once it is gone or
 * the block is empty. The header is filled in one step by setModel, which then lays the name line
 * out again. In the channel strip, the collection view reports which end it is scrolled to, and
 * the table cell fades its arrows to match.
 */
#include "kestrel/community/detail/tvq_game_channel_user_profile_views.h"

#include <algorithm>
#include <cmath>

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/views/table_additions.h"
#include "kestrel/core/views/uiview_additions.h"
#include "platform/base/text.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/window/screen.h"

namespace {

// Horizontal margin shared by the section header, the post-title cells and the channel cell, so
// all three line up.
constexpr double kInset = 8;

// Keeps y and height, ignores the incoming x, and narrows by the margin on both sides: (0, 100,
// 375, 44) becomes (8, 100, 359, 44).
ui::Rect inset(const ui::Rect& frame) { return ui::Rect(kInset, frame.y(), frame.width() - 2 * kInset, frame.height()); }

// A system-font label with the given point size, colour and alignment, and no frame; callers place
// it.
std::shared_ptr<ui::Label> profileLabel(double size, const ui::Color& color, ui::TextAlignment alignment) {
  auto label = ui::Label::make();
  label->setFont(ui::Font::system(size));
  label->setTextColor(color);
  label->setTextAlignment(alignment);
  return label;
}


}  // namespace

// The count button.

TVQGameChannelUserProfileHeaderButton::TVQGameChannelUserProfileHeaderButton(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<TVQGameChannelUserProfileHeaderButton> TVQGameChannelUserProfileHeaderButton::create(const ui::Rect& frame) {
  auto button = std::make_shared<TVQGameChannelUserProfileHeaderButton>(frame);
  button->setBackgroundColor(ui::Color::white());
  const double w = frame.width(), h = frame.height();
  button->count_ = profileLabel(17, ui::Color::rgb255(51, 51, 51), ui::TextAlignment::Center);
  // The number fills the top 60% of the button and the title the next 30%; for a 50-point button
  // that is 0–30 and 30–45, leaving 5 points of bottom margin.
  button->count_->setFrame(ui::Rect(0, 0, w, h * 0.6));
  button->count_->setText("0");
  button->addSubview(button->count_);
  button->title_ = profileLabel(12, ui::Color::rgb255(85, 85, 85), ui::TextAlignment::Center);
  button->title_->setFrame(ui::Rect(0, h * 0.6, w, h * 0.3));
  button->addSubview(button->title_);
  std::weak_ptr<TVQGameChannelUserProfileHeaderButton> weak = button;
  // The weak capture keeps the button's own handler from holding the button alive.
  UIImageViewAdditions::addTarget(*button, [weak] {
    if (auto self = weak.lock(); self && self->didClickBlock) self->didClickBlock();
  });
  return button;
}

// The header.

TVQGameChannelUserProfileHeaderView::TVQGameChannelUserProfileHeaderView(const ui::Rect& frame) : ui::View(frame) {}

// Screen-wide and kHeight tall; build runs only after make_shared because it takes a shared
// pointer to the view itself for its handlers.
std::shared_ptr<TVQGameChannelUserProfileHeaderView> TVQGameChannelUserProfileHeaderView::headerView() {
  auto header = std::make_shared<TVQGameChannelUserProfileHeaderView>(
      ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeight));
  header->build();
  return header;
}

void TVQGameChannelUserProfileHeaderView::build() {
  setClipsToBounds(true);
  const double width = bounds().width();
  std::weak_ptr<TVQGameChannelUserProfileHeaderView> weak = sharedAs<TVQGameChannelUserProfileHeaderView>();
  // The picture area stops 50 points short of the bottom; that strip holds the three count buttons
  // placed below.
  container_ = ui::View::make(ui::Rect(0, 0, width, kHeight - 50));
  container_->setBackgroundColor(ui::Color::white());
  container_->setClipsToBounds(true);
  addSubview(container_);
  top_ = ui::ImageView::make(container_->bounds());
  top_->setContentMode(ui::ContentMode::ScaleAspectFill);
  top_->setImage(ui::Image::named("user_profile_top_bg.jpg"));
  // Hidden until setModel gets a model, so a page still loading shows no stock picture.
  top_->setHidden(true);
  container_->addSubview(top_);
  // The dark layer covers the whole picture and takes the background taps; the avatar is added
  // after it, so taps on the avatar reach the avatar's own handler instead.
  mask_ = ui::View::make(container_->bounds());
  mask_->setBackgroundColor(ui::Color(0, 0, 0, 0.4));
  UIImageViewAdditions::addTarget(*mask_, [weak] {
    if (auto self = weak.lock(); self && self->didClickBackgroundImage) self->didClickBackgroundImage();
  });
  container_->addSubview(mask_);

  // Centred 60-point round avatar, 50 points from the top; on a 375-point screen it spans x
  // 157.5–217.5 and ends at y 110.
  icon_ = ui::ImageView::make(ui::Rect((width - 60) / 2, 50, 60, 60));
  icon_->layer()->setCornerRadius(30);
  icon_->layer()->setBorderWidth(2);
  icon_->layer()->setBorderColor(ui::Color::white());
  icon_->setContentMode(ui::ContentMode::ScaleAspectFill);
  icon_->setClipsToBounds(true);
  UIImageViewAdditions::addTarget(*icon_, [weak] {
    if (auto self = weak.lock(); self && self->iconImageViewClickedOperationBlock) self->iconImageViewClickedOperationBlock(*self->icon_);
  });
  container_->addSubview(icon_);

  level_ = profileLabel(11, ui::Color::white(), ui::TextAlignment::Center);
  level_->setBackgroundColor(Configuration::mainTintColor());
  level_->layer()->setCornerRadius(5);
  level_->setClipsToBounds(true);
  container_->addSubview(level_);
  name_ = profileLabel(17, ui::Color::white(), ui::TextAlignment::Center);
  container_->addSubview(name_);
  gender_ = ui::ImageView::make(ui::Rect(0, 0, 18, 18));
  container_->addSubview(gender_);
  profession_ = profileLabel(12, ui::Color::white(), ui::TextAlignment::Center);
  // Below the name row: avatar bottom + 9 gap + 18 name height + 9 gap, e.g. 110 + 36 = 146 on
  // that screen.
  profession_->setFrame(ui::Rect((width - 300) / 2, icon_->frame().maxY() + 9 + 18 + 9, 300, 17));
  container_->addSubview(profession_);
  layoutNameLine();

  const double third = width / 3;
  const char* titles[] = {"关注", "粉丝", "帖子"};
  std::shared_ptr<TVQGameChannelUserProfileHeaderButton>* buttons[] = {&follows_, &fans_, &tweets_};
  for (int i = 0; i < 3; ++i) {
    // Each button is a third of the width, e.g. 125 points at x 0, 125 and 250 on a 375-point
    // screen.
    auto button = TVQGameChannelUserProfileHeaderButton::create(ui::Rect(i * third, kHeight - 50, third, 50));
    button->setTitle(titles[i]);
    // A count not yet read is not shown: a profile still loading has no "0" fans.
    button->setCount("");
    addSubview(button);
    *buttons[i] = button;
  }
  // The count buttons forward to the header's own blocks, so the owner sets one block per count
  // and never touches the buttons.
  follows_->didClickBlock = [weak] {
    if (auto self = weak.lock(); self && self->didClickFollowButton) self->didClickFollowButton();
  };
  fans_->didClickBlock = [weak] {
    if (auto self = weak.lock(); self && self->didClickFansButton) self->didClickFansButton();
  };
  tweets_->didClickBlock = [weak] {
    if (auto self = weak.lock(); self && self->didClickTweetButton) self->didClickTweetButton();
  };
}

// Level badge and name widths depend on their text, so this runs on build and again after every
// model.
void TVQGameChannelUserProfileHeaderView::layoutNameLine() {
  const double width = bounds().width();
  ui::Size level = level_->sizeThatFits(ui::Size(200, 14));
  // The badge sits 4 points right of the avatar with its bottom on the avatar's bottom edge, never
  // wider than 200 points.
  level_->setFrame(ui::Rect(icon_->frame().maxX() + 4, icon_->frame().maxY() - 14, std::min(200.0, level.width), 14));
  ui::Size name = name_->sizeThatFits(ui::Size(300, 18));
  const double nameWidth = std::min(300.0, name.width);
  // The name is centred, capped at 300 points, 9 points below the avatar.
  name_->setFrame(ui::Rect((width - nameWidth) / 2, icon_->frame().maxY() + 9, nameWidth, 18));
  // The gender icon follows the name by 5 points, centred on the name's middle, so it moves as the
  // name width changes.
  gender_->setFrame(ui::Rect(name_->frame().maxX() + 5, name_->frame().midY() - 9, 18, 18));
}

void TVQGameChannelUserProfileHeaderView::setModel(std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> model) {
  model_ = std::move(model);
  // A null model is stored but leaves every shown view as it was.
  if (!model_) return;
  top_->setHidden(false);
  // The URL is loaded only when it is present and non-empty; otherwise the bundled picture set in
  // build stays.
  const std::string background = model_->background_url.isNil() ? std::string() : model_->background_url.description();
  if (!background.empty()) {
    UIImageViewAdditions::setImageWithURLString(top_, model_->background_url, ui::Image::named("user_profile_top_bg.jpg"), false);
  }
  name_->setText(model_->uname.description());
  UIViewAdditions::changeSkinIfNeededWithImageName(UIImageViewAdditions::placeholderImageView(icon_), "avatar_placeholder");
  UIImageViewAdditions::setImageWithURLString(icon_, model_->avatar_middle, UIViewAdditions::skinImageWithImageName("avatar_placeholder"), true);
  // Only sex 2 picks "girl"; any other value, a missing one included, shows "boy".
  gender_->setImage(ui::Image::named(model_->sex.longLongValue() == 2 ? "girl" : "boy"));
  follows_->setCount(std::to_string(model_->follow_num.longLongValue()));
  fans_->setCount(std::to_string(model_->fans_num.longLongValue()));
  tweets_->setCount(std::to_string(model_->feed_list_total.longLongValue()));
  // The two spaces on each side widen the measured text, so the rounded badge background reaches
  // past the letters.
  level_->setText("  LV" + model_->current_level.description() + "  ");
  auto group = model_->loadFirstUserGrop();
  // The certification line is written only for a first user group with a non-empty name; otherwise
  // its text is not changed.
  if (auto name = group ? group->user_group_name.text() : std::nullopt; name && !name->empty()) {
    profession_->setText("认证：" + *name);
  }
  layoutNameLine();
}

// The section header.

TVQGameChannelUserProfileSectionHeaderView::TVQGameChannelUserProfileSectionHeaderView(const ui::Rect& frame)
    : ui::View(frame) {}

// Screen-wide, white, kHeight tall, with a left title label and a right "更多" button.
std::shared_ptr<TVQGameChannelUserProfileSectionHeaderView> TVQGameChannelUserProfileSectionHeaderView::sectionHeader() {
  const double width = ui::Screen::main().bounds().width();
  auto header = std::make_shared<TVQGameChannelUserProfileSectionHeaderView>(ui::Rect(0, 0, width, kHeight));
  header->setBackgroundColor(ui::Color::white());
  header->left_ = profileLabel(15, ui::Color::rgb255(51, 51, 51), ui::TextAlignment::Left);
  const double line = std::ceil(ui::Font::system(15).lineHeight());  // a shorter label lays out no line
  // Vertically centred in the header: (kHeight − line) / 2, with the label starting at kTextInset.
  header->left_->setFrame(ui::Rect(kTextInset, (kHeight - line) / 2, width - 100, line));
  header->addSubview(header->left_);
  // The button ends 26 points before the right edge (width − 76 + 50).
  header->right_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 16 - 60, 10, 50, 30));
  header->right_->setTitle("更多", ui::ControlState::Normal);
  header->right_->titleLabel()->setFont(ui::Font::system(14));
  header->right_->setTitleColor(Configuration::mainTintColor(), ui::ControlState::Normal);
  std::weak_ptr<TVQGameChannelUserProfileSectionHeaderView> weak = header;
  header->right_->addTarget([weak](ui::Control& button, const ui::Event*) {
    if (auto self = weak.lock(); self && self->rightButtonClickedOperationBlock) {
      // The target passes a ui::Control; it is cast back to the button it was attached to.
      self->rightButtonClickedOperationBlock(static_cast<ui::Button&>(button));
    }
  }, ui::ControlEvent::TouchUpInside);
  header->addSubview(header->right_);
  return header;
}

void TVQGameChannelUserProfileSectionHeaderView::setFrame(const ui::Rect& frame) {
  // The horizontal margin applies to every frame the table gives; only y is overridden below.
  ui::Rect placed = inset(frame);
  // At its section's top, where the table would pin it under the bar.
  if (auto table = tableView.lock(); table && static_cast<long>(section) < table->numberOfSections()) {
    placed.origin.y = table->rectForSection(static_cast<long>(section)).y();
  }
  ui::View::setFrame(placed);
}

void TVQUserProfileTweetListCell::setFrame(const ui::Rect& frame) { ui::TableViewCell::setFrame(inset(frame)); }

void TVQUserProfileTweetListCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  if (auto label = textLabel()) {
    const double inset = TVQGameChannelUserProfileSectionHeaderView::kTextInset;
    const ui::Rect content = contentView()->bounds();
    // The title text starts at the same kTextInset as the section header's label; the width never
    // goes below 0 on a cell narrower than two insets.
    label->setFrame(ui::Rect(inset, 0, std::max(0.0, content.width() - 2 * inset), content.height()));
  }
}

// The channel strip.

TVQGameChannelUserProfileChannelListViewCellItemView::TVQGameChannelUserProfileChannelListViewCellItemView(
    const ui::Rect& frame)
    : ui::Button(ui::ButtonType::Custom, frame) {
  // The item ignores touches, so a tap falls through to the collection view cell and reaches
  // didSelectItemAtIndexPath.
  setUserInteractionEnabled(false);
  titleLabel()->setFont(ui::Font::system(13));
  titleLabel()->setTextAlignment(ui::TextAlignment::Center);
  setTitleColor(ui::Color::darkGray(), ui::ControlState::Normal);
  // The button's own image view stays hidden, here and on every layout; picture_ draws the channel
  // picture instead.
  imageView()->setHidden(true);
  picture_ = ui::ImageView::make();
  picture_->setContentMode(ui::ContentMode::ScaleAspectFill);
  picture_->setClipsToBounds(true);
  addSubview(picture_);
}

void TVQGameChannelUserProfileChannelListViewCellItemView::layoutSubviews() {
  ui::Button::layoutSubviews();
  const ui::Rect b = bounds();
  // A circle at most 55 points wide, centred, 8 points from the top; the title takes the bottom
  // 30% of the height.
  const double side = std::min(b.width(), 55.0);
  picture_->setFrame(ui::Rect((b.width() - side) / 2, 8, side, side));
  picture_->layer()->setCornerRadius(side / 2);
  imageView()->setHidden(true);
  titleLabel()->setFrame(ui::Rect(0, b.height() * 0.7, b.width(), b.height() * 0.3));
}

TVQGameChannelUserProfileChannelListViewCell::TVQGameChannelUserProfileChannelListViewCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame) {
  item_ = std::make_shared<TVQGameChannelUserProfileChannelListViewCellItemView>(contentView()->bounds());
  contentView()->addSubview(item_);
}

void TVQGameChannelUserProfileChannelListViewCell::setModel(std::shared_ptr<TVQGameChannelItem> model) {
  model_ = std::move(model);
  // A null model gives an empty title and an empty ModelValue as the image URL, with the channel
  // placeholder image as the fallback.
  item_->setTitle(TVQGameChannelUserProfileChannelListCell::shortTitle(model_ ? model_->title.description() : std::string()),
                  ui::ControlState::Normal);
  UIImageViewAdditions::setImageWithURLString(item_->customImageView(), model_ ? model_->thumb : ModelValue(),
                                              UIViewAdditions::skinImageWithImageName("channel_conver_placeholder"), true);
}

void TVQGameChannelUserProfileChannelListViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  item_->setFrame(contentView()->bounds());
}

std::shared_ptr<TVQGameChannelUserProfileChannelListView> TVQGameChannelUserProfileChannelListView::make(
    const ui::Rect& frame) {
  auto view = std::make_shared<TVQGameChannelUserProfileChannelListView>(frame);
  view->build();
  return view;
}

TVQGameChannelUserProfileChannelListView::TVQGameChannelUserProfileChannelListView(const ui::Rect& frame)
    : ui::View(frame) {}

// Runs after make_shared, since the view passes a shared pointer to itself as the collection
// view's data source and delegate.
void TVQGameChannelUserProfileChannelListView::build() {
  layout_ = ui::CollectionViewFlowLayout::make();
  layout_->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
  main_ = ui::CollectionView::make(bounds(), layout_);
  main_->setBackgroundColor(ui::Color::white());
  main_->setShowsHorizontalScrollIndicator(false);
  main_->setShowsVerticalScrollIndicator(false);
  main_->registerClass<TVQGameChannelUserProfileChannelListViewCell>(kCellIdentifier);
  auto self = sharedAs<TVQGameChannelUserProfileChannelListView>();
  main_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
  main_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
  addSubview(main_);
}

void TVQGameChannelUserProfileChannelListView::layoutSubviews() {
  ui::View::layoutSubviews();
  const ui::Rect b = bounds();
  main_->setFrame(b);
  // Four items fill the width.
  const double spacing = (b.width() - 4 * kItemWidth) / 3;
  layout_->setItemSize(ui::Size(kItemWidth, b.height()));
  layout_->setMinimumLineSpacing(spacing);
  layout_->setMinimumInteritemSpacing(spacing);
}

// Replaces the whole list and reloads; the cells read channels_ by item index.
void TVQGameChannelUserProfileChannelListView::setListItemModelsArray(std::vector<std::shared_ptr<TVQGameChannelItem>> channels) {
  channels_ = std::move(channels);
  main_->reloadData();
}

ui::CollectionViewCellPtr TVQGameChannelUserProfileChannelListView::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                           const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQGameChannelUserProfileChannelListViewCell>(
      view.dequeueReusableCell(kCellIdentifier, indexPath));
  // A path outside channels_ returns the dequeued cell without giving it a model.
  if (cell && indexPath.item() >= 0 && indexPath.item() < static_cast<long>(channels_.size())) {
    cell->setModel(channels_[static_cast<size_t>(indexPath.item())]);
  }
  return cell;
}

void TVQGameChannelUserProfileChannelListView::didSelectItemAtIndexPath(ui::CollectionView& view,
                                                                         const ui::IndexPath& indexPath) {
  // The block runs only when the view returns a cell for the path.
  auto cell = view.cellForItemAtIndexPath(indexPath);
  if (cell && itemClickedOperationBlock) itemClickedOperationBlock(*cell, indexPath.item());
}

void TVQGameChannelUserProfileChannelListView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (!scrollToEndOperationBlock) return;
  const double offset = scrollView.contentOffset().x;
  // Content narrower than the view sits at offset 0 and reports "left", as this branch is checked
  // first.
  if (offset <= 0) {
    scrollToEndOperationBlock("left");
  } else if (offset >= scrollView.contentSize().width - scrollView.bounds().width()) {
    scrollToEndOperationBlock("right");
  } else {
    scrollToEndOperationBlock("other");
  }
}

TVQGameChannelUserProfileChannelListCell::TVQGameChannelUserProfileChannelListCell(ui::TableViewCellStyle style,
                                                                                   std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // Created with zero width; layoutSubviews gives it its real frame between the arrows.
  listView_ = TVQGameChannelUserProfileChannelListView::make(ui::Rect(0, 0, 0, kRowHeight));
  // Item taps go on to the cell's own block; scroll positions drive the arrows through scrolledTo.
  listView_->itemClickedOperationBlock = [this](ui::CollectionViewCell& cell, long index) {
    if (itemClickedOperationBlock) itemClickedOperationBlock(cell, index);
  };
  listView_->scrollToEndOperationBlock = [this](const std::string& position) { scrolledTo(position); };
  contentView()->addSubview(listView_);
  leftArrow_ = ui::Button::make(ui::ButtonType::Custom);
  leftArrow_->setImage(ui::Image::named("switch"), ui::ControlState::Normal);
  rightArrow_ = ui::Button::make(ui::ButtonType::Custom);
  rightArrow_->setImage(ui::Image::named("switch2"), ui::ControlState::Normal);
  for (const auto& arrow : {leftArrow_, rightArrow_}) {
    arrow->setImageEdgeInsets(ui::EdgeInsets{0, -15, 0, 0});
    arrow->setTitleColor(ui::Color::gray(), ui::ControlState::Normal);
    contentView()->addSubview(arrow);
  }
  // One view width back (that width centred) or forward.
  leftArrow_->addTarget([this](ui::Control&, const ui::Event*) {
    auto list = listView_->mainView();
    // bounds() origin is the content offset, so shifting x by one width names the page before or
    // after the visible one.
    const ui::Rect shown = list->bounds();
    UIScrollViewAdditions::scrollRectToVisibleCenteredOn(
        *list, ui::Rect(shown.x() - shown.width(), shown.y(), shown.width(), shown.height()), true);
  }, ui::ControlEvent::TouchUpInside);
  rightArrow_->addTarget([this](ui::Control&, const ui::Event*) {
    auto list = listView_->mainView();
    const ui::Rect shown = list->bounds();
    list->scrollRectToVisible(ui::Rect(shown.x() + shown.width(), shown.y(), shown.width(), shown.height()), true);
  }, ui::ControlEvent::TouchUpInside);
}

void TVQGameChannelUserProfileChannelListCell::setFrame(const ui::Rect& frame) { ui::TableViewCell::setFrame(inset(frame)); }

// Cuts at a composed-character boundary, so an emoji or combined character is never split; a title
// with at most six boundaries comes back unchanged.
std::string TVQGameChannelUserProfileChannelListCell::shortTitle(const std::string& title) {
  auto bounds = base::text::composedCharacterBoundaries(title);
  if (bounds.size() <= 6) return title;
  return base::text::substring(title, base::Range{0, bounds[5]});
}

void TVQGameChannelUserProfileChannelListCell::setListItemModelsArray(std::vector<std::shared_ptr<TVQGameChannelItem>> channels) {
  listView_->setListItemModelsArray(std::move(channels));
  // The arrows' visibility depends on the item count, which layoutSubviews reads.
  setNeedsLayout();
}

void TVQGameChannelUserProfileChannelListCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const ui::Rect bounds = contentView()->bounds();
  // The list leaves 20 points on each side for the arrows: with content 359 wide, the list spans x
  // 20–339 and the right arrow starts at 339.
  listView_->setFrame(ui::Rect(20, 0, std::max(0.0, bounds.width() - 40), bounds.height()));
  leftArrow_->setFrame(ui::Rect(0, 0, 20, bounds.height()));
  rightArrow_->setFrame(ui::Rect(listView_->frame().maxX(), 0, 20, bounds.height()));
  // The list starts at its left end.
  const bool arrows = listItemModelsArray().size() > 4;
  leftArrow_->setHidden(!arrows);
  rightArrow_->setHidden(!arrows);
  // Every layout resets the left arrow to invisible while the right one stays visible.
  if (arrows) leftArrow_->setAlpha(0);
}

// Called with "left", "right" or "other" from the list's scroll reports.
void TVQGameChannelUserProfileChannelListCell::scrolledTo(const std::string& position) {
  if (position == "left") {
    leftArrow_->setAlpha(0);
  } else if (position == "right") {
    rightArrow_->setAlpha(0);
  } else if (listItemModelsArray().size() >= 5) {
    leftArrow_->setAlpha(1);
    rightArrow_->setAlpha(1);
  }
}
