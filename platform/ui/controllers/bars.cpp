/*
 * Lays out three bars: the navigation bar, the tab bar with its tab buttons, and the toolbar. Each
 * setter stores its value and either asks for layout or, for tab tints, calls refresh at once.
 * layoutSubviews then rebuilds every frame from the stored state. Item change handlers capture
 * only a weak pointer to the bar, so an item never keeps its bar alive. Parts are added as
 * subviews only once sharedAs returns the bar, and are re-added at layout if they were removed.
 */
#include "platform/ui/controllers/bars.h"

#include <algorithm>

#include "platform/base/process_state.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/window/screen.h"

namespace ui {

namespace {

constexpr double kMargin = 16;
constexpr double kItemSpacing = 8;
constexpr double kBackButtonX = 8;
const Color kUnselectedTabColor = Color::white(0.57);
const Color kBadgeColor = Color(1, 59.0 / 255, 48.0 / 255);

// True only when child is non-null and its superview is exactly parent; a null child counts as not
// attached.
bool attachedTo(const ViewPtr& child, const View* parent) { return child && child->superview().get() == parent; }

// The back button's chevron, drawn in the button's tint.
ImagePtr backChevron() {
  // A 13×21 point canvas at the main screen's scale; the stroke colour does not matter because the
  // image is returned in template mode and drawn in the button's tint.
  GraphicsContext c(Size(13, 21), Screen::main().scale());
  c.setStrokeColor(Color::black());
  c.setLineWidth(3);
  c.setRoundLineCap(true);
  c.setRoundLineJoin(true);
  c.beginPath();
  c.moveTo(Point(10.5, 2));
  c.lineTo(Point(2.5, 10.5));
  c.lineTo(Point(10.5, 19));
  c.strokePath();
  return c.makeImage()->withRenderingMode(ImageRenderingMode::AlwaysTemplate);
}

}  // namespace

// ---- NavigationBar -----------------------------------------------------------------------

NavigationBarAppearance& NavigationBar::appearance() {
  static base::SingletonSlot<NavigationBarAppearance> slot;
  return *slot.get();
}

// Appearance values are copied once here, so later changes to appearance() affect only bars made
// afterwards.
NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
  const auto& look = appearance();
  barStyle_ = look.barStyle.value_or(BarStyle::Default);
  translucent_ = look.translucent.value_or(true);
  barTintColor_ = look.barTintColor;
  backgroundImages_ = look.backgroundImages;
  // shadowImage in the appearance is optional<ImagePtr>, so an app that chose a null image gives
  // the same result as an unset one: the default hairline.
  if (look.shadowImage) shadowImage_ = *look.shadowImage;
  titleAttributes_ = look.titleTextAttributes;
  if (look.tintColor) setTintColor(look.tintColor);
  if (look.backgroundColor) setBackgroundColor(look.backgroundColor);
  background_ = ImageView::make();
  shadow_ = ImageView::make();
  titleLabel_ = Label::make();
  titleLabel_->setTextAlignment(TextAlignment::Center);
}

void NavigationBar::attachParts() {
  // sharedAs fails while the bar is still being made, so the parts wait until a later layout.
  // Background at index 0 and shadow at 1 keep them beneath every item view and the title.
  if (!sharedAs<View>()) return;
  if (!attachedTo(background_, this)) insertSubview(background_, 0);
  if (!attachedTo(shadow_, this)) insertSubview(shadow_, 1);
  if (!attachedTo(titleLabel_, this)) addSubview(titleLabel_);
}

void NavigationBar::itemsChanged() {
  // Each item's handler holds a weak pointer, so a change in any item on the stack asks for layout
  // only while the bar still exists.
  std::weak_ptr<NavigationBar> weak = sharedAs<NavigationBar>();
  for (const auto& item : items_)
    item->setChangeHandler([weak] {
      if (auto bar = weak.lock()) bar->setNeedsLayout();
    });
  setNeedsLayout();
}

void NavigationBar::setItems(std::vector<NavigationItemPtr> items, bool) {
  // Null entries are dropped, so topItem and backItem never return a null from inside the stack.
  std::erase(items, nullptr);
  items_ = std::move(items);
  itemsChanged();
}

void NavigationBar::pushNavigationItem(NavigationItemPtr item, bool) {
  if (!item) return;
  items_.push_back(std::move(item));
  itemsChanged();
}

NavigationItemPtr NavigationBar::popNavigationItem(bool) {
  if (items_.empty()) return nullptr;
  auto top = items_.back();
  items_.pop_back();
  // The popped item's handler is cleared so later changes to it no longer lay out this bar.
  top->setChangeHandler(nullptr);
  itemsChanged();
  return top;
}

void NavigationBar::setBarStyle(BarStyle style) {
  barStyle_ = style;
  setNeedsLayout();
}
void NavigationBar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  setNeedsLayout();
}
void NavigationBar::setBarTintColor(std::optional<Color> color) {
  barTintColor_ = color;
  setNeedsLayout();
}
ImagePtr NavigationBar::backgroundImage(BarMetrics metrics) const {
  auto it = backgroundImages_.find(metrics);
  return it == backgroundImages_.end() ? nullptr : it->second;
}
void NavigationBar::setBackgroundImage(ImagePtr image, BarMetrics metrics) {
  if (image) {
    backgroundImages_[metrics] = std::move(image);
  } else {
    backgroundImages_.erase(metrics);
  }
  setNeedsLayout();
}
void NavigationBar::setShadowImage(ImagePtr image) {
  shadowImage_ = std::move(image);
  setNeedsLayout();
}
void NavigationBar::setTitleTextAttributes(const TitleTextAttributes& attributes) {
  titleAttributes_ = attributes;
  setNeedsLayout();
}
void NavigationBar::setBackgroundAlpha(double alpha) {
  // For example, 1.5 becomes 1 and -0.2 becomes 0. The alpha goes to both views now;
  // layoutSubviews sets it again after rebuilding them.
  backgroundAlpha_ = std::clamp(alpha, 0.0, 1.0);
  background_->setAlpha(backgroundAlpha_);
  shadow_->setAlpha(backgroundAlpha_);
}

Color NavigationBar::displayedBarColor() const {
  // A bar tint wins over the bar style; without one, Black gives black and Default a 0.97 white.
  if (barTintColor_) return *barTintColor_;
  return barStyle_ == BarStyle::Black ? Color::black() : Color::white(0.97);
}

// back_ is kept once made, so this checks attachment: after a layout that hid the button, it
// reports null.
std::shared_ptr<Button> NavigationBar::backButton() const { return attachedTo(back_, this) ? back_ : nullptr; }

Size NavigationBar::sizeThatFits(const Size& size) const {
  // A width of zero or less means the bar's own width; the height is always 44.
  return Size(size.width > 0 ? size.width : bounds().width(), kHeight);
}

// Places a group outward from x, left to right for the left group and right to left for the right
// group. It returns the outer edge of the last view placed, or x if none was placed. Example: the
// right group from 359 on a 375-wide bar with views 30 and 20 wide puts the first at 329, steps 8
// to 321, puts the second at 301 and returns 301.
double NavigationBar::placeGroup(const std::vector<BarButtonItemPtr>& items, double x, bool leftToRight,
                                 std::vector<ViewPtr>& shown) {
  std::weak_ptr<NavigationBar> weak = sharedAs<NavigationBar>();
  double edge = x;
  bool first = true;
  for (const auto& item : items) {
    // Handlers are reinstalled on every layout so that a bar button item's change asks for a new
    // layout.
    item->setChangeHandler([weak] {
      if (auto bar = weak.lock()) bar->setNeedsLayout();
    });
    if (item->isFixedSpace()) {
      // Moves the cursor but not the returned edge, so a trailing fixed space does not push the
      // title's bounds.
      x += leftToRight ? item->width() : -item->width();
      continue;
    }
    if (item->isFlexibleSpace()) continue;
    ViewPtr v = item->view();
    // An item without a view gets one from makeView; items that give none take no room and add no
    // spacing.
    if (!v) v = item->makeView();
    if (!v) continue;
    // Spacing comes only between placed views, never before the first one.
    if (!first) x += leftToRight ? kItemSpacing : -kItemSpacing;
    first = false;
    Size s = v->frame().size;
    double left = leftToRight ? x : x - s.width;
    // Each view keeps its own size and is centred vertically in the 44-point bar.
    v->setFrame(Rect(left, (kHeight - s.height) / 2, s.width, s.height));
    if (!attachedTo(v, this)) addSubview(v);
    shown.push_back(v);
    x = leftToRight ? left + s.width : left;
    edge = x;
  }
  return edge;
}

void NavigationBar::layoutSubviews() {
  attachParts();
  double w = bounds().width();
  // For example, a bar at y = 20 gets a background frame of (0, -20, w, 64), covering the strip
  // above it.
  double above = std::max(0.0, frame().y());  // the background reaches up under the status bar
  background_->setFrame(Rect(0, -above, w, kHeight + above));
  if (auto image = backgroundImage(BarMetrics::Default)) {
    background_->setImage(image);
    background_->setBackgroundColor(std::nullopt);
  } else {
    background_->setImage(nullptr);
    background_->setBackgroundColor(displayedBarColor());
  }
  background_->setAlpha(backgroundAlpha_);
  // One device pixel, for example 0.5 points at scale 2.
  double hairline = 1 / Screen::main().scale();
  if (shadowImage_) {
    Size s = shadowImage_->size();
    shadow_->setImage(shadowImage_);
    shadow_->setBackgroundColor(std::nullopt);
    // An image with an empty size hides the shadow, while a null image falls back to the hairline
    // below.
    shadow_->setHidden(s.isEmpty());
    shadow_->setFrame(Rect(0, kHeight, w, s.height));
  } else {
    shadow_->setImage(nullptr);
    shadow_->setHidden(false);
    shadow_->setBackgroundColor(Color::black().withAlpha(0.3));
    shadow_->setFrame(Rect(0, kHeight, w, hairline));
  }
  shadow_->setAlpha(backgroundAlpha_);

  std::vector<ViewPtr> shown;
  auto top = topItem();
  double leftEnd = kMargin, rightStart = w - kMargin;
  if (top) {
    auto previous = backItem();
    // The back button shows only when there is an item beneath the top one, the top item does not
    // hide it, and it either has no left items or lets them follow the back button.
    bool showBack = previous && !top->hidesBackButton() &&
                    (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
    double x = kMargin;
    if (showBack) {
      // The button is made once and reused; its handler looks up backAction_ when tapped, so
      // setBackAction can change it later.
      if (!back_) {
        back_ = Button::make(ButtonType::System);
        back_->setImage(backChevron(), ControlState::Normal);
        back_->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
        // The two insets together move the title 6 points right of the chevron and widen the
        // button by those 6 points so the title is not clipped.
        back_->setTitleEdgeInsets(EdgeInsets(0, 6, 0, -6));  // 6 after the chevron, inside the width
        back_->setContentEdgeInsets(EdgeInsets(0, 0, 0, 6));
        std::weak_ptr<NavigationBar> weak = sharedAs<NavigationBar>();
        back_->addTarget([weak](Control&, const Event*) {
          auto bar = weak.lock();
          if (bar && bar->backAction_) bar->backAction_();
        }, ControlEvent::TouchUpInside);
      }
      // Fallback title, used when the previous item gives no back item title and no title of its
      // own.
      std::string title = "返回";  // the system's word, as a phone set to Chinese shows it
      if (previous->backBarButtonItem() && previous->backBarButtonItem()->title()) {
        title = *previous->backBarButtonItem()->title();
      } else if (previous->title()) {
        title = *previous->title();
      }
      back_->setTitle(title, ControlState::Normal);
      back_->sizeToFit();
      Size s = back_->frame().size;
      // The height is at least 30, so for example the button's y is (44 - 30) / 2 = 7.
      s.height = std::max(s.height, 30.0);
      back_->setFrame(Rect(kBackButtonX, (kHeight - s.height) / 2, s.width, s.height));
      if (!attachedTo(back_, this)) addSubview(back_);
      shown.push_back(back_);
      x = back_->frame().maxX() + kItemSpacing;
      leftEnd = back_->frame().maxX();
    }
    double end = placeGroup(top->leftBarButtonItems(), x, true, shown);
    // When there are left items, the left bound of the title is whichever reaches further: the
    // back button or the left group.
    if (!top->leftBarButtonItems().empty()) leftEnd = std::max(leftEnd, end);
    double start = placeGroup(top->rightBarButtonItems(), w - kMargin, false, shown);
    if (!top->rightBarButtonItems().empty()) rightStart = start;
  }
  // Views of items no longer shown leave.
  for (const auto& v : itemViews_)
    if (std::find(shown.begin(), shown.end(), v) == shown.end() && attachedTo(v, this)) v->removeFromSuperview();
  // Kept so that the next layout removes views whose items are no longer shown.
  itemViews_ = shown;

  // The title, centred, between the item groups.
  double lo = leftEnd + kItemSpacing, hi = rightStart - kItemSpacing;
  // Centres the title on the whole bar, then clamps it between the groups. Example: w = 375, width
  // 200, lo = 108: 87.5 is moved to 108, and 308 fits under hi = 351. If it still overflows, it
  // sits at hi - width, but never left of lo.
  auto center = [&](double width) {
    double x = (w - width) / 2;
    if (x < lo) x = lo;
    if (x + width > hi) x = std::max(lo, hi - width);
    return x;
  };
  ViewPtr titleView = top ? top->titleView() : nullptr;
  if (shownTitleView_ && shownTitleView_ != titleView && attachedTo(shownTitleView_, this))
    shownTitleView_->removeFromSuperview();
  shownTitleView_ = titleView;
  // Also removes title views of other items still on the stack that an earlier layout attached.
  for (const auto& item : items_)
    if (item->titleView() && item->titleView() != titleView && attachedTo(item->titleView(), this))
      item->titleView()->removeFromSuperview();
  if (titleView) {
    titleLabel_->setHidden(true);
    Size s = titleView->frame().size;
    titleView->setFrame(Rect(center(s.width), (kHeight - s.height) / 2, s.width, s.height));
    if (!attachedTo(titleView, this)) addSubview(titleView);
  } else {
    titleLabel_->setHidden(!top || !top->title());
    titleLabel_->setFont(titleAttributes_.font.value_or(Font::boldSystem(17)));
    titleLabel_->setTextColor(titleAttributes_.color.value_or(barStyle_ == BarStyle::Black ? Color::white() : Color::black()));
    titleLabel_->setText(top && top->title() ? *top->title() : "");
    // The label is cut to the room between the groups, and never given a negative width.
    double width = std::min(titleLabel_->sizeThatFits(Size()).width, std::max(0.0, hi - lo));
    titleLabel_->setFrame(Rect(center(width), 0, width, kHeight));
  }
}

// ---- TabBar ------------------------------------------------------------------------------

TabBarButton::TabBarButton() {
  imageView_ = ImageView::make();
  imageView_->setTintsAutomaticImages(true);
  imageView_->setContentMode(ContentMode::ScaleAspectFit);
  titleLabel_ = Label::make();
  titleLabel_->setFont(Font::system(10));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  badge_ = Label::make();
  badge_->setFont(Font::system(13));
  badge_->setTextColor(Color::white());
  badge_->setTextAlignment(TextAlignment::Center);
  badge_->setBackgroundColor(kBadgeColor);
  // A radius of 9 makes the 18-point-high badge into a pill shape.
  badge_->layer()->setCornerRadius(9);
  badge_->setClipsToBounds(true);
  badge_->setHidden(true);
}

void TabBarButton::attachParts() {
  if (!sharedAs<View>()) return;
  if (!attachedTo(imageView_, this)) addSubview(imageView_);
  if (!attachedTo(titleLabel_, this)) addSubview(titleLabel_);
  if (!attachedTo(badge_, this)) addSubview(badge_);
}

void TabBarButton::show(const TabBarItem& item, bool selected, const Color& selectedColor, const Color& normalColor) {
  setSelected(selected);
  setEnabled(item.isEnabled());
  // The selected image is used only when the item is selected and has one; otherwise the normal
  // image is shown.
  imageView_->setImage(selected && item.selectedImage() ? item.selectedImage() : item.image());
  imageView_->setTintColor(selected ? selectedColor : normalColor);
  auto attributes = item.titleTextAttributes(selected ? ControlState::Selected : ControlState::Normal);
  // A selected item without selected attributes falls back to its normal attributes, for the font
  // only.
  if (!attributes && selected) attributes = item.titleTextAttributes(ControlState::Normal);
  titleLabel_->setText(item.title().value_or(""));
  titleLabel_->setFont(attributes && attributes->font ? *attributes->font : Font::system(10));
  // Colour: when unselected, the item's own colour wins over normalColor. When selected,
  // selectedColor is used unless the item has selected attributes with a colour, and the next
  // lines apply that colour.
  titleLabel_->setTextColor(attributes && attributes->color && !selected ? *attributes->color
                                                                        : (selected ? selectedColor : normalColor));
  if (selected && attributes && attributes->color && item.titleTextAttributes(ControlState::Selected))
    titleLabel_->setTextColor(*attributes->color);
  badge_->setHidden(!item.badgeValue());
  badge_->setText(item.badgeValue().value_or(""));
  imageInsets_ = item.imageInsets();
  titleOffset_ = item.titlePositionAdjustment();
  setNeedsLayout();
}

void TabBarButton::layoutSubviews() {
  attachParts();
  Rect b = bounds();
  // The title along the bottom; the image centred in the room above it, made smaller when
  // it would not fit there.
  constexpr double kTitleHeight = 14, kTitleBottom = 2, kImageMargin = 2;
  bool titled = !titleLabel_->text().empty();
  // Example in a 49-high button: titled, the title's top is 49 - 2 - 14 = 33, and the image room
  // starts at y = 2 and is 33 - 4 = 29 high.
  double titleTop = titled ? b.height() - kTitleBottom - kTitleHeight : b.height();
  Rect room(0, kImageMargin, b.width(), std::max(0.0, titleTop - 2 * kImageMargin));
  Size is = imageView_->image() ? imageView_->image()->size() : Size(25, 25);
  if (is.width > 0 && is.height > 0 && (is.width > room.width() || is.height > room.height())) {
    // Scales uniformly to fit the room; for example, a 30×30 image in a room 75 wide and 29 high
    // shrinks by 29/30 to 29×29. Smaller images keep their size.
    double k = std::min(room.width() / is.width, room.height() / is.height);
    is = Size(is.width * k, is.height * k);
  }
  double x = (b.width() - is.width) / 2 + imageInsets_.left - imageInsets_.right;
  double y = room.y() + (room.height() - is.height) / 2 + imageInsets_.top - imageInsets_.bottom;
  imageView_->setFrame(Rect(x, y, is.width, is.height));
  titleLabel_->setFrame(Rect(titleOffset_.x, titleTop + titleOffset_.y, b.width(), kTitleHeight));
  if (!badge_->isHidden()) {
    double width = std::max(18.0, textWidth(badge_->text(), badge_->font()) + 10);
    // The badge sits 6 points in from the image's right edge and is at least 18 wide, otherwise
    // the text width plus 10.
    badge_->setFrame(Rect(x + is.width - 6, 2, width, 18));
  }
}

TabBarAppearance& TabBar::appearance() {
  static base::SingletonSlot<TabBarAppearance> slot;
  return *slot.get();
}

TabBar::TabBar(const Rect& frame) : View(frame) {
  const auto& look = appearance();
  if (look.tintColor) setTintColor(look.tintColor);
  barTintColor_ = look.barTintColor;
  selectedImageTint_ = look.selectedImageTintColor;
  unselectedTint_ = look.unselectedItemTintColor;
  translucent_ = look.translucent.value_or(true);
  if (look.backgroundImage) backgroundImage_ = *look.backgroundImage;
  if (look.shadowImage) shadowImage_ = *look.shadowImage;
  if (look.selectionIndicatorImage) indicatorImage_ = *look.selectionIndicatorImage;
  background_ = ImageView::make();
  shadow_ = ImageView::make();
  shadow_->setUserInteractionEnabled(false);
}

void TabBar::setItems(std::vector<TabBarItemPtr> items, bool) {
  std::erase(items, nullptr);
  items_ = std::move(items);
  // A selected item missing from the new items is cleared, so selected_ is always null or one of
  // items_.
  if (selected_ && std::find(items_.begin(), items_.end(), selected_) == items_.end()) selected_.reset();
  // The flag makes layoutSubviews rebuild if rebuild returns early because the bar is still being
  // made.
  needsRebuild_ = true;
  rebuild();
}

void TabBar::setSelectedItem(TabBarItemPtr item) {
  // An item not in the bar is ignored and the selection stays; null clears it.
  if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) return;
  selected_ = std::move(item);
  refresh();
}

void TabBar::setBarTintColor(std::optional<Color> color) {
  barTintColor_ = color;
  setNeedsLayout();
}
void TabBar::setSelectedImageTintColor(std::optional<Color> color) {
  selectedImageTint_ = color;
  refresh();
}
void TabBar::setUnselectedItemTintColor(std::optional<Color> color) {
  unselectedTint_ = color;
  refresh();
}
void TabBar::setBackgroundImage(ImagePtr image) {
  backgroundImage_ = std::move(image);
  setNeedsLayout();
}
void TabBar::setShadowImage(ImagePtr image) {
  shadowImage_ = std::move(image);
  setNeedsLayout();
}

void TabBar::tintColorDidChange() { refresh(); }

void TabBar::rebuild() {
  auto self = sharedAs<TabBar>();
  if (!self) return;  // still being made: done at the first layout
  needsRebuild_ = false;
  // Every button is remade, one per item, in item order.
  for (const auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  std::weak_ptr<TabBar> weak = self;
  for (size_t i = 0; i < items_.size(); ++i) {
    auto button = std::make_shared<TabBarButton>();
    button->addTarget([weak, i](Control&, const Event*) {
      auto bar = weak.lock();
      // The index is checked against the current items because the items can change before the
      // next rebuild; disabled items do nothing.
      if (bar && bar->selectAction_ && i < bar->items_.size() && bar->items_[i]->isEnabled()) bar->selectAction_(i);
    }, ControlEvent::TouchUpInside);
    items_[i]->setChangeHandler([weak] {
      if (auto bar = weak.lock()) bar->refresh();
    });
    addSubview(button);
    buttons_.push_back(button);
  }
  refresh();
  setNeedsLayout();
}

void TabBar::refresh() {
  Color selected = selectedImageTint_.value_or(tintColor());
  Color normal = unselectedTint_.value_or(kUnselectedTabColor);
  // Bounded by both sizes because buttons_ and items_ differ between setItems and a deferred
  // rebuild.
  for (size_t i = 0; i < buttons_.size() && i < items_.size(); ++i)
    buttons_[i]->show(*items_[i], items_[i] == selected_, selected, normal);
}

std::vector<Rect> TabBar::buttonFrames() {
  // Lays out first so the frames returned are current.
  layoutIfNeeded();
  std::vector<Rect> out;
  for (const auto& b : buttons_) out.push_back(b->frame());
  return out;
}

void TabBar::layoutSubviews() {
  if (needsRebuild_) rebuild();
  if (sharedAs<View>() && !attachedTo(background_, this)) insertSubview(background_, 0);
  if (sharedAs<View>() && !attachedTo(shadow_, this)) insertSubview(shadow_, 1);
  Rect b = bounds();
  background_->setFrame(b);
  background_->setImage(backgroundImage_);
  background_->setBackgroundColor(backgroundImage_ ? std::nullopt
                                                   : std::optional<Color>(barTintColor_.value_or(Color::white(0.97))));
  // The line along the top edge, just above the bar.
  if (shadowImage_) {
    double h = shadowImage_->size().height;
    shadow_->setImage(shadowImage_);
    shadow_->setBackgroundColor(std::nullopt);
    shadow_->setHidden(shadowImage_->size().isEmpty());
    // Placed at y = -h, so the image or hairline sits just outside the bar's top edge.
    shadow_->setFrame(Rect(0, -h, b.width(), h));
  } else {
    double hairline = 1 / Screen::main().scale();
    shadow_->setImage(nullptr);
    shadow_->setHidden(false);
    shadow_->setBackgroundColor(Color::black().withAlpha(0.3));
    shadow_->setFrame(Rect(0, -hairline, b.width(), hairline));
  }
  // Equal widths: for example, five items on a 375-wide bar give buttons 75 wide at x = 0, 75, 150
  // and so on.
  double width = items_.empty() ? 0 : b.width() / static_cast<double>(items_.size());
  for (size_t i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setFrame(Rect(width * static_cast<double>(i), 0, width, b.height()));
}

// ---- Toolbar -----------------------------------------------------------------------------

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

void Toolbar::setItems(std::vector<BarButtonItemPtr> items, bool) {
  std::erase(items, nullptr);
  items_ = std::move(items);
  setNeedsLayout();
}

void Toolbar::setBarTintColor(std::optional<Color> color) {
  barTintColor_ = color;
  // The tint goes straight to the view's background colour; nil clears it.
  setBackgroundColor(color);
}

void Toolbar::layoutSubviews() {
  double w = bounds().width(), h = bounds().height();
  double used = 0;
  int flexible = 0;
  std::vector<ViewPtr> made(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (item->isFlexibleSpace()) {
      ++flexible;
    } else if (item->isFixedSpace()) {
      used += item->width();
    } else {
      // Views are measured at their current frame width, and an item with no view takes no room.
      made[i] = item->view() ? item->view() : item->makeView();
      if (made[i]) used += made[i]->frame().width();
    }
  }
  size_t gaps = items_.empty() ? 0 : items_.size() - 1;
  // Example: w = 375 with a flexible space, a 60-wide view, another flexible space and a 40-wide
  // view: used = 100, with 3 gaps, so spare = 375 - 32 - 100 - 24 = 219, or 109.5 per flexible
  // space. The last view then ends at x = 359, 16 before the edge.
  double spare = std::max(0.0, w - 2 * kMargin - used - kItemSpacing * static_cast<double>(gaps));
  double x = kMargin;
  std::vector<ViewPtr> shown;
  for (size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (item->isFlexibleSpace()) {
      // Reached only when flexible counts this item, so it is never zero here.
      x += spare / flexible;
    } else if (item->isFixedSpace()) {
      x += item->width();
    } else if (made[i]) {
      Size s = made[i]->frame().size;
      made[i]->setFrame(Rect(x, (h - s.height) / 2, s.width, s.height));
      if (!attachedTo(made[i], this)) addSubview(made[i]);
      shown.push_back(made[i]);
      x += s.width;
    }
    // Spacing follows every item, spaces included, which makes up the gaps counted above.
    x += kItemSpacing;
  }
  for (const auto& v : views_)
    if (std::find(shown.begin(), shown.end(), v) == shown.end() && attachedTo(v, this)) v->removeFromSuperview();
  views_ = std::move(shown);
}

}  // namespace ui
