/*
 * Builds and updates the items that bars show. BarButtonItem starts from the process-wide
 * appearance and makes a System button on request. It holds that button only weakly and pushes
 * later title, image, enabled and tint changes into it; changes that affect layout call the change
 * handler. takeViewOf hands a shown button to an equivalent replacement item, and NavigationItem
 * uses it position by position when its left or right items are replaced. NavigationItem and
 * TabBarItem setters store the value and call their change handler.
 */
#include "platform/ui/controllers/bar_items.h"

#include "platform/base/process_state.h"
#include "platform/ui/controls/button.h"

namespace ui {

namespace {

// The system items' words, as a phone set to Chinese shows them.
const char* systemTitle(BarButtonSystemItem item) {
  // Items not listed, the spaces among them, get an empty string, which leaves their title unset.
  switch (item) {
    case BarButtonSystemItem::Done: return "完成";
    case BarButtonSystemItem::Cancel: return "取消";
    case BarButtonSystemItem::Edit: return "编辑";
    case BarButtonSystemItem::Save: return "存储";
    case BarButtonSystemItem::Add: return "+";
    case BarButtonSystemItem::Undo: return "撤销";
    case BarButtonSystemItem::Redo: return "重做";
    default: return "";
  }
}

}  // namespace

// ---- BarButtonItem -----------------------------------------------------------------------

BarButtonItemAppearance& BarButtonItem::appearance() {
  // Kept in a process-state slot, so a reset of the process state gives a fresh appearance.
  static base::SingletonSlot<BarButtonItemAppearance> slot;
  return *slot.get();
}

BarButtonItem::BarButtonItem() {
  // Copied at construction, so later appearance changes do not reach existing items.
  const auto& look = appearance();
  attributes_ = look.titleTextAttributes;
  tintColor_ = look.tintColor;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->title_ = std::move(title);
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(ImagePtr image, BarButtonItemStyle style, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->image_ = std::move(image);
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(ViewPtr view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem system, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->systemItem_ = system;
  std::string title = systemTitle(system);
  // An empty word keeps the title nullopt, so such an item makes a button with neither title nor
  // image unless one is set.
  if (!title.empty()) item->title_ = title;
  // Only the Done system item gets the Done style, and with it the bold font in makeView.
  if (system == BarButtonSystemItem::Done) item->style_ = BarButtonItemStyle::Done;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
  // Spaces have no action and get no view from makeView; only width_ matters for them.
  auto item = withSystemItem(BarButtonSystemItem::FixedSpace);
  item->width_ = width;
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace() { return withSystemItem(BarButtonSystemItem::FlexibleSpace); }

void BarButtonItem::changed() {
  if (changed_) changed_();
}

void BarButtonItem::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  // The made button is updated in place if it still exists, and then the bar is told so it can lay
  // out again.
  if (auto b = std::dynamic_pointer_cast<Button>(view_.lock())) b->setTitle(title_, ControlState::Normal);
  changed();
}

void BarButtonItem::setImage(ImagePtr image) {
  image_ = std::move(image);
  if (auto b = std::dynamic_pointer_cast<Button>(view_.lock())) b->setImage(image_, ControlState::Normal);
  changed();
}

void BarButtonItem::setCustomView(ViewPtr view) {
  customView_ = std::move(view);
  changed();
}

void BarButtonItem::setWidth(double width) {
  width_ = width;
  changed();
}

void BarButtonItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  // Enabling changes no size, so the change handler is not called.
  if (auto b = std::dynamic_pointer_cast<Button>(view_.lock())) b->setEnabled(enabled);
}

void BarButtonItem::setTintColor(std::optional<Color> color) {
  tintColor_ = color;
  // Reaches a custom view too, since view() prefers it.
  if (auto v = view()) v->setTintColor(color);
}

void BarButtonItem::setTitleTextAttributes(const TitleTextAttributes& attributes, unsigned state) {
  attributes_[state] = attributes;
  changed();
}

std::optional<TitleTextAttributes> BarButtonItem::titleTextAttributes(unsigned state) const {
  auto it = attributes_.find(state);
  if (it == attributes_.end()) return std::nullopt;
  return it->second;
}

void BarButtonItem::perform() {
  if (!enabled_) return;
  // Holds a strong reference for as long as the action runs, since an action that replaces the
  // bar's items may drop every other owner of this item. An item not owned by a shared_ptr still
  // runs its action.
  auto keep = weak_from_this().lock();
  if (action_) action_(*this);
}

ViewPtr BarButtonItem::makeView() {
  if (customView_) return customView_;
  if (isFixedSpace() || isFlexibleSpace()) return nullptr;
  auto button = Button::make(ButtonType::System);
  if (title_) button->setTitle(title_, ControlState::Normal);
  if (image_) button->setImage(image_, ControlState::Normal);
  button->setEnabled(enabled_);
  button->setTintColor(tintColor_);
  auto normal = titleTextAttributes(ControlState::Normal).value_or(TitleTextAttributes());
  // The font from the Normal state's attributes wins; otherwise 17 points, bold for the Done
  // style.
  button->titleLabel()->setFont(normal.font.value_or(style_ == BarButtonItemStyle::Done ? Font::boldSystem(17)
                                                                                      : Font::system(17)));
  if (normal.color) button->setTitleColor(normal.color, ControlState::Normal);
  performOnTap(*button);
  button->sizeToFit();
  Rect f = button->frame();
  // Grows the fitted button to at least 30 by 30 points, so a 22×20 fit becomes 30×30.
  button->setFrame(Rect(f.origin, Size(std::max(f.width(), 30.0), std::max(f.height(), 30.0))));
  // Held weakly: the bar owns the button, and once the bar drops it the setters stop reaching it.
  view_ = button;
  return button;
}

void BarButtonItem::performOnTap(Button& button) {
  std::weak_ptr<BarButtonItem> weak = weak_from_this();
  // The weak capture keeps the button from keeping the item alive; a tap after the item is gone
  // does nothing.
  button.addTarget([weak](Control&, const Event*) {
    if (auto item = weak.lock()) item->perform();
  }, ControlEvent::TouchUpInside);
}

void BarButtonItem::takeViewOf(BarButtonItem& shown) {
  // Nothing is taken from the item itself, when either side has a custom view, or when this item
  // already has a view.
  if (&shown == this || customView_ || shown.customView_ || view_.lock()) return;
  if (systemItem_ != shown.systemItem_ || title_ != shown.title_ || image_ != shown.image_ || style_ != shown.style_ ||
      enabled_ != shown.enabled_ || tintColor_ != shown.tintColor_ || !attributes_.empty() || !shown.attributes_.empty()) {
    return;
  }
  auto button = std::dynamic_pointer_cast<Button>(shown.view_.lock());
  if (!button) return;
  // Dropping the old targets means a tap on the button performs only this item, not the one it
  // replaces.
  button->removeAllTargets();
  performOnTap(*button);
  view_ = button;
  // The replaced item no longer reaches the button, so its later setters cannot change what this
  // item shows.
  shown.view_.reset();
}

// ---- NavigationItem ----------------------------------------------------------------------

namespace {

// The new items take over the buttons of the items they replace where they look the same.
void keepShownButtons(const std::vector<BarButtonItemPtr>& shown, const std::vector<BarButtonItemPtr>& items) {
  // Pairs items by position only up to the shorter list; extra new items make their own buttons.
  for (size_t i = 0; i < items.size() && i < shown.size(); ++i) items[i]->takeViewOf(*shown[i]);
}

}  // namespace

void NavigationItem::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  changed();
}
void NavigationItem::setTitleView(ViewPtr view) {
  titleView_ = std::move(view);
  changed();
}
void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool) {
  // Null entries are dropped before pairing and storing, so the item lists hold no nulls.
  std::erase(items, nullptr);
  keepShownButtons(left_, items);
  left_ = std::move(items);
  changed();
}
void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item, bool animated) {
  // A null item clears all left items.
  setLeftBarButtonItems(item ? std::vector<BarButtonItemPtr>{item} : std::vector<BarButtonItemPtr>{}, animated);
}
void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool) {
  std::erase(items, nullptr);
  keepShownButtons(right_, items);
  right_ = std::move(items);
  changed();
}
void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item, bool animated) {
  setRightBarButtonItems(item ? std::vector<BarButtonItemPtr>{item} : std::vector<BarButtonItemPtr>{}, animated);
}
void NavigationItem::setBackBarButtonItem(BarButtonItemPtr item) {
  // The back item is stored without any button takeover.
  back_ = std::move(item);
  changed();
}
void NavigationItem::setHidesBackButton(bool hides, bool) {
  hidesBack_ = hides;
  changed();
}
void NavigationItem::setLeftItemsSupplementBackButton(bool supplement) {
  supplementBack_ = supplement;
  changed();
}

// ---- TabBarItem --------------------------------------------------------------------------

TabBarItem::TabBarItem(std::optional<std::string> title, ImagePtr image, ImagePtr selectedImage)
    : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}

void TabBarItem::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  changed();
}
void TabBarItem::setImage(ImagePtr image) {
  image_ = std::move(image);
  changed();
}
void TabBarItem::setSelectedImage(ImagePtr image) {
  selectedImage_ = std::move(image);
  changed();
}
// nullopt removes the badge.
void TabBarItem::setBadgeValue(std::optional<std::string> badge) {
  badge_ = std::move(badge);
  changed();
}
void TabBarItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  changed();
}
void TabBarItem::setImageInsets(const EdgeInsets& insets) {
  imageInsets_ = insets;
  changed();
}
void TabBarItem::setTitlePositionAdjustment(const Point& offset) {
  titleAdjustment_ = offset;
  changed();
}
void TabBarItem::setTitleTextAttributes(const TitleTextAttributes& attributes, unsigned state) {
  // Kept per control state; a later call for the same state replaces the earlier attributes.
  attributes_[state] = attributes;
  changed();
}
std::optional<TitleTextAttributes> TabBarItem::titleTextAttributes(unsigned state) const {
  auto it = attributes_.find(state);
  if (it == attributes_.end()) return std::nullopt;
  return it->second;
}

}  // namespace ui
