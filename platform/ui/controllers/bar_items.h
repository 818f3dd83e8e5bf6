#pragma once
// What bars show: bar button items (title, image, custom view, system items, fixed and
// flexible spaces), navigation items (title, title view, left and right items, back item)
// and tab bar items (title, image, selected image, badge). Items are plain objects; the bar
// that shows an item makes its view and lays it out again when the item changes.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/image/image.h"
#include "platform/ui/text/font.h"
#include "platform/ui/views/view.h"

namespace ui {

class Button;

// Title looks of bars and items (unset parts keep the default).
struct TitleTextAttributes {
  std::optional<Font> font;
  std::optional<Color> color;
  bool operator==(const TitleTextAttributes&) const = default;
};

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem { Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action,
                                 Organize, Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind,
                                 FastForward, Undo, Redo };

// The global look of bar button items (what new items start with).
struct BarButtonItemAppearance {
  std::map<unsigned, TitleTextAttributes> titleTextAttributes;  // by control state
  std::optional<Color> tintColor;
};

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  using Action = std::function<void(BarButtonItem&)>;

  static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style = BarButtonItemStyle::Plain,
                                                  Action action = nullptr);
  static std::shared_ptr<BarButtonItem> withImage(ImagePtr image, BarButtonItemStyle style = BarButtonItemStyle::Plain,
                                                  Action action = nullptr);
  static std::shared_ptr<BarButtonItem> withCustomView(ViewPtr view);
  static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action = nullptr);
  static std::shared_ptr<BarButtonItem> fixedSpace(double width);
  static std::shared_ptr<BarButtonItem> flexibleSpace();
  // The process-wide look of new items (a reset of the process state clears it).
  static BarButtonItemAppearance& appearance();

  BarButtonItem();

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title);
  const ImagePtr& image() const { return image_; }
  void setImage(ImagePtr image);
  BarButtonItemStyle style() const { return style_; }
  void setStyle(BarButtonItemStyle style) { style_ = style; }
  std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
  const ViewPtr& customView() const { return customView_; }
  void setCustomView(ViewPtr view);
  // The width of a fixed space (negative moves the next item back); 0 elsewhere: natural.
  double width() const { return width_; }
  void setWidth(double width);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  std::optional<Color> tintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> color);
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  void setAction(Action action) { action_ = std::move(action); }
  void setTitleTextAttributes(const TitleTextAttributes& attributes, unsigned state);
  std::optional<TitleTextAttributes> titleTextAttributes(unsigned state) const;
  bool isFixedSpace() const { return systemItem_ == BarButtonSystemItem::FixedSpace; }
  bool isFlexibleSpace() const { return systemItem_ == BarButtonSystemItem::FlexibleSpace; }

  // What a tap on the item does: runs its action (when enabled).
  void perform();
  // The view showing the item in a bar (its custom view, or a button the bar made), or null.
  ViewPtr view() const { return customView_ ? customView_ : view_.lock(); }

  // ---- For bars --------------------------------------------------------------------------
  // A view for the item: the custom view, or a button showing the title or image.
  ViewPtr makeView();
  // Takes over the button a bar made for `shown` when this item looks the same (title, image,
  // style, state; neither has a custom view): the bar keeps that button, and a touch already on it
  // ends on this item. A page that remakes its items with every answer thus never takes a button
  // from under the finger. Otherwise nothing changes.
  void takeViewOf(BarButtonItem& shown);
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  void changed();
  // The button's tap performs this item.
  void performOnTap(Button& button);
  std::optional<std::string> title_;
  ImagePtr image_;
  BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
  std::optional<BarButtonSystemItem> systemItem_;
  ViewPtr customView_;
  std::weak_ptr<View> view_;
  double width_ = 0;
  bool enabled_ = true;
  std::optional<Color> tintColor_;
  long tag_ = 0;
  Action action_;
  std::map<unsigned, TitleTextAttributes> attributes_;
  std::function<void()> changed_;
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

class NavigationItem {
 public:
  explicit NavigationItem(std::optional<std::string> title = std::nullopt) : title_(std::move(title)) {}
  static std::shared_ptr<NavigationItem> make(std::optional<std::string> title = std::nullopt) {
    return std::make_shared<NavigationItem>(std::move(title));
  }

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title);
  const ViewPtr& titleView() const { return titleView_; }
  void setTitleView(ViewPtr view);
  const std::vector<BarButtonItemPtr>& leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);
  // The first left item; setting one replaces them all (null clears).
  BarButtonItemPtr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
  void setLeftBarButtonItem(BarButtonItemPtr item, bool animated = false);
  const std::vector<BarButtonItemPtr>& rightBarButtonItems() const { return right_; }
  void setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);
  BarButtonItemPtr rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
  void setRightBarButtonItem(BarButtonItemPtr item, bool animated = false);
  // What the next item's back button shows for this one (else this item's title, else "Back").
  const BarButtonItemPtr& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(BarButtonItemPtr item);
  bool hidesBackButton() const { return hidesBack_; }
  void setHidesBackButton(bool hides, bool animated = false);
  // With left items, still show the back button before them.
  bool leftItemsSupplementBackButton() const { return supplementBack_; }
  void setLeftItemsSupplementBackButton(bool supplement);

  // For bars: told of every change.
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  void changed() {
    if (changed_) changed_();
  }
  std::optional<std::string> title_;
  ViewPtr titleView_;
  std::vector<BarButtonItemPtr> left_, right_;
  BarButtonItemPtr back_;
  bool hidesBack_ = false, supplementBack_ = false;
  std::function<void()> changed_;
};

using NavigationItemPtr = std::shared_ptr<NavigationItem>;

class TabBarItem {
 public:
  TabBarItem(std::optional<std::string> title = std::nullopt, ImagePtr image = nullptr, ImagePtr selectedImage = nullptr);
  static std::shared_ptr<TabBarItem> make(std::optional<std::string> title = std::nullopt, ImagePtr image = nullptr,
                                          ImagePtr selectedImage = nullptr) {
    return std::make_shared<TabBarItem>(std::move(title), std::move(image), std::move(selectedImage));
  }

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title);
  const ImagePtr& image() const { return image_; }
  void setImage(ImagePtr image);
  const ImagePtr& selectedImage() const { return selectedImage_; }
  void setSelectedImage(ImagePtr image);
  // The badge text (nullopt: no badge).
  const std::optional<std::string>& badgeValue() const { return badge_; }
  void setBadgeValue(std::optional<std::string> badge);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  EdgeInsets imageInsets() const { return imageInsets_; }
  void setImageInsets(const EdgeInsets& insets);
  Point titlePositionAdjustment() const { return titleAdjustment_; }
  void setTitlePositionAdjustment(const Point& offset);
  void setTitleTextAttributes(const TitleTextAttributes& attributes, unsigned state);
  std::optional<TitleTextAttributes> titleTextAttributes(unsigned state) const;

  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  void changed() {
    if (changed_) changed_();
  }
  std::optional<std::string> title_;
  ImagePtr image_, selectedImage_;
  std::optional<std::string> badge_;
  bool enabled_ = true;
  long tag_ = 0;
  EdgeInsets imageInsets_;
  Point titleAdjustment_;
  std::map<unsigned, TitleTextAttributes> attributes_;
  std::function<void()> changed_;
};

using TabBarItemPtr = std::shared_ptr<TabBarItem>;

}  // namespace ui
