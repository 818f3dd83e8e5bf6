#pragma once
// The bars of the container controllers: the navigation bar (a stack of navigation items,
// the top one shown with its title, title view, left and right items and a back button),
// the tab bar (a row of tab buttons with images, titles and badges) and the toolbar.
//
// Appearance: each bar starts from its class's process-wide appearance (what the app sets
// once at launch), so a change applies to bars made afterwards; a reset of the process
// state clears it.
//
// Layout of the navigation bar (44 points high; its background reaches up under the status
// bar): left items from x = 16, right items from 16 before the right edge inwards, 8 points
// apart; a fixed space moves the next item by its width (negative moves it back). The back
// button (a system button with a chevron, titled by the previous item's back item, else its
// title, else "Back") sits at x = 8 when shown. The title view (or a label in the title
// attributes' font, bold 17 points, and colour) is centred.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

namespace ui {

enum class BarStyle { Default, Black };
enum class BarMetrics { Default, Compact };

struct NavigationBarAppearance {
  std::optional<BarStyle> barStyle;
  std::optional<bool> translucent;
  std::optional<Color> tintColor, barTintColor, backgroundColor;
  std::map<BarMetrics, ImagePtr> backgroundImages;
  std::optional<ImagePtr> shadowImage;  // set (possibly to null) when the app chose one
  TitleTextAttributes titleTextAttributes;
};

class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  static NavigationBarAppearance& appearance();

  explicit NavigationBar(const Rect& frame = Rect());
  static std::shared_ptr<NavigationBar> make(const Rect& frame = Rect()) { return std::make_shared<NavigationBar>(frame); }

  // ---- Items -----------------------------------------------------------------------------
  const std::vector<NavigationItemPtr>& items() const { return items_; }
  void setItems(std::vector<NavigationItemPtr> items, bool animated = false);
  NavigationItemPtr topItem() const { return items_.empty() ? nullptr : items_.back(); }
  NavigationItemPtr backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }
  void pushNavigationItem(NavigationItemPtr item, bool animated = false);
  NavigationItemPtr popNavigationItem(bool animated = false);
  // What the back button does (the navigation controller pops).
  void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

  // ---- Look ------------------------------------------------------------------------------
  BarStyle barStyle() const { return barStyle_; }
  void setBarStyle(BarStyle style);
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent);
  std::optional<Color> barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<Color> color);
  ImagePtr backgroundImage(BarMetrics metrics = BarMetrics::Default) const;
  void setBackgroundImage(ImagePtr image, BarMetrics metrics = BarMetrics::Default);
  // Null: the default hairline. An empty image hides it.
  const ImagePtr& shadowImage() const { return shadowImage_; }
  void setShadowImage(ImagePtr image);
  const TitleTextAttributes& titleTextAttributes() const { return titleAttributes_; }
  void setTitleTextAttributes(const TitleTextAttributes& attributes);
  // The alpha of the bar's background (its picture or tint), for screens that fade the bar.
  double backgroundAlpha() const { return backgroundAlpha_; }
  void setBackgroundAlpha(double alpha);

  // ---- Parts (for tests and screens) -----------------------------------------------------
  const std::shared_ptr<ImageView>& backgroundView() const { return background_; }
  const std::shared_ptr<ImageView>& shadowView() const { return shadow_; }
  // The label of a plain title (hidden when a title view shows).
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  // The back button while shown, else null.
  std::shared_ptr<Button> backButton() const;
  // The colour the background shows now.
  Color displayedBarColor() const;

  void layoutSubviews() override;
  Size sizeThatFits(const Size& size) const override;

 private:
  void attachParts();
  void itemsChanged();
  double placeGroup(const std::vector<BarButtonItemPtr>& items, double x, bool leftToRight, std::vector<ViewPtr>& shown);

  std::vector<NavigationItemPtr> items_;
  std::function<void()> backAction_;
  BarStyle barStyle_ = BarStyle::Default;
  bool translucent_ = true;
  std::optional<Color> barTintColor_;
  std::map<BarMetrics, ImagePtr> backgroundImages_;
  ImagePtr shadowImage_;
  TitleTextAttributes titleAttributes_;
  double backgroundAlpha_ = 1;
  std::shared_ptr<ImageView> background_, shadow_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Button> back_;
  std::vector<ViewPtr> itemViews_;
  // The top item's title view as last placed: it leaves when another item's (or none) is shown,
  // even when its item has left the stack.
  ViewPtr shownTitleView_;
};

struct TabBarAppearance {
  std::optional<Color> tintColor, barTintColor, selectedImageTintColor, unselectedItemTintColor;
  std::optional<bool> translucent;
  std::optional<ImagePtr> backgroundImage, shadowImage, selectionIndicatorImage;
};

class TabBar;

// One tab's button: its image, title and badge. The title runs along the bottom and the
// image is centred in the room above it (scaled down to fit there). Images are drawn in
// the selected or unselected tint unless they are "always original".
class TabBarButton : public Control {
 public:
  TabBarButton();
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  // The badge (hidden without a badge value).
  const std::shared_ptr<Label>& badgeLabel() const { return badge_; }
  void show(const TabBarItem& item, bool selected, const Color& selectedColor, const Color& normalColor);
  void layoutSubviews() override;

 private:
  void attachParts();
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<Label> titleLabel_, badge_;
  EdgeInsets imageInsets_;
  Point titleOffset_;
};

class TabBar : public View {
 public:
  static constexpr double kHeight = 49;
  static TabBarAppearance& appearance();

  explicit TabBar(const Rect& frame = Rect());
  static std::shared_ptr<TabBar> make(const Rect& frame = Rect()) { return std::make_shared<TabBar>(frame); }

  const std::vector<TabBarItemPtr>& items() const { return items_; }
  void setItems(std::vector<TabBarItemPtr> items, bool animated = false);
  TabBarItemPtr selectedItem() const { return selected_; }
  void setSelectedItem(TabBarItemPtr item);
  // What a tap on a tab's button does (the tab bar controller selects it).
  void setSelectAction(std::function<void(size_t index)> action) { selectAction_ = std::move(action); }

  std::optional<Color> barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<Color> color);
  std::optional<Color> selectedImageTintColor() const { return selectedImageTint_; }
  void setSelectedImageTintColor(std::optional<Color> color);
  std::optional<Color> unselectedItemTintColor() const { return unselectedTint_; }
  void setUnselectedItemTintColor(std::optional<Color> color);
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  const ImagePtr& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(ImagePtr image);
  // Shown along the top edge, above the bar; null: the default hairline. An empty image hides it.
  const ImagePtr& shadowImage() const { return shadowImage_; }
  void setShadowImage(ImagePtr image);
  const ImagePtr& selectionIndicatorImage() const { return indicatorImage_; }
  void setSelectionIndicatorImage(ImagePtr image) { indicatorImage_ = std::move(image); }

  // The tab buttons in item order, and their frames in the bar.
  const std::vector<std::shared_ptr<TabBarButton>>& buttons() const { return buttons_; }
  std::vector<Rect> buttonFrames();

  void layoutSubviews() override;
  void tintColorDidChange() override;

 private:
  void rebuild();
  void refresh();

  std::vector<TabBarItemPtr> items_;
  TabBarItemPtr selected_;
  std::function<void(size_t)> selectAction_;
  std::optional<Color> barTintColor_, selectedImageTint_, unselectedTint_;
  bool translucent_ = true;
  ImagePtr backgroundImage_, shadowImage_, indicatorImage_;
  std::shared_ptr<ImageView> background_, shadow_;
  std::vector<std::shared_ptr<TabBarButton>> buttons_;
  bool needsRebuild_ = false;
};

// A bar of items laid out left to right; flexible spaces share the room left over.
class Toolbar : public View {
 public:
  static constexpr double kHeight = 44;
  explicit Toolbar(const Rect& frame = Rect());
  static std::shared_ptr<Toolbar> make(const Rect& frame = Rect()) { return std::make_shared<Toolbar>(frame); }
  const std::vector<BarButtonItemPtr>& items() const { return items_; }
  void setItems(std::vector<BarButtonItemPtr> items, bool animated = false);
  BarStyle barStyle() const { return barStyle_; }
  void setBarStyle(BarStyle style) { barStyle_ = style; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  std::optional<Color> barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<Color> color);
  void layoutSubviews() override;

 private:
  std::vector<BarButtonItemPtr> items_;
  std::vector<ViewPtr> views_;
  BarStyle barStyle_ = BarStyle::Default;
  bool translucent_ = true;
  std::optional<Color> barTintColor_;
};

}  // namespace ui
