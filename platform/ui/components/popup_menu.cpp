/*
 * All menu state lives in one process-wide slot. showMenuInView first closes any menu that is
 * showing, then measures the entries and places the box and arrow. It builds an overlay that holds
 * the box and one button per entry, stores all of these in the state and adds the overlay to the
 * window last. dismissMenu posts the hide notification, removes the overlay and clears the state.
 * isShowing is simply whether an overlay is stored. A button looks up its action by index in the
 * state at tap time.
 */
#include "platform/ui/components/popup_menu.h"

#include <algorithm>

#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/window/window.h"

namespace ui {

namespace {

struct MenuState {
  std::optional<Color> tint;
  std::optional<Font> font;
  bool shadow = false;
  ViewPtr overlay, box;
  std::vector<std::shared_ptr<Button>> buttons;
  std::vector<PopupMenuItem> items;
};

MenuState& state() {
  static base::SingletonSlot<MenuState> slot;
  return *slot.get();
}

// Covers the window: a touch outside the box closes the menu.
class MenuOverlay : public View {
 public:
  using View::View;
  // A touch that begins on the overlay itself closes the menu without running any action.
  void touchesBegan(const TouchSet&, const Event&) override { PopupMenu::dismissMenu(false); }
};

constexpr double kEdgeMargin = 10;
constexpr double kBoxRadius = 8;

// The triangle between the box and the rectangle it points at, in the box's colour.
class MenuArrow : public View {
 public:
  MenuArrow(const Rect& frame, bool pointsUp, const Color& color) : View(frame), up_(pointsUp), color_(color) {
    setUserInteractionEnabled(false);
  }
  void draw(GraphicsContext& c, const Rect& b) override {
    c.setFillColor(color_);
    c.beginPath();
    if (up_) {
      c.moveTo(Point(b.minX(), b.maxY()));
      c.lineTo(Point(b.midX(), b.minY()));
      c.lineTo(Point(b.maxX(), b.maxY()));
    } else {
      c.moveTo(Point(b.minX(), b.minY()));
      c.lineTo(Point(b.midX(), b.maxY()));
      c.lineTo(Point(b.maxX(), b.minY()));
    }
    c.closePath();
    c.fillPath();
  }

 private:
  bool up_;
  Color color_;
};

}  // namespace

void PopupMenu::setTintColor(std::optional<Color> color) { state().tint = color; }
std::optional<Color> PopupMenu::tintColor() { return state().tint; }
void PopupMenu::setTitleFont(std::optional<Font> font) { state().font = font; }
std::optional<Font> PopupMenu::titleFont() { return state().font; }
void PopupMenu::setHasShadow(bool shadow) { state().shadow = shadow; }
bool PopupMenu::hasShadow() { return state().shadow; }
bool PopupMenu::isShowing() { return state().overlay != nullptr; }
ViewPtr PopupMenu::menuView() { return state().box; }
std::vector<std::shared_ptr<Button>> PopupMenu::itemButtons() { return state().buttons; }

// The argument is ignored. The early return means the notification is posted once per shown menu,
// never for an empty state.
void PopupMenu::dismissMenu(bool) {
  auto& s = state();
  if (!s.overlay) return;
  base::NotificationCenter::defaultCenter().post(kPopupMenuWillHideNotification);
  // Removing the overlay also takes the box, the arrow and the buttons off screen.
  s.overlay->removeFromSuperview();
  s.overlay.reset();
  s.box.reset();
  s.buttons.clear();
  s.items.clear();
}

void PopupMenu::showMenuInView(const ViewPtr& view, const Rect& fromRect, std::vector<PopupMenuItem> items) {
  dismissMenu(false);
  auto window = view ? view->window() : nullptr;
  // This return comes after the dismiss, so a call with no items still closes the previous menu.
  if (items.empty() || !window) return;
  auto& s = state();
  Font font = s.font.value_or(Font::system(16));
  // The box: as wide as the widest entry.
  double width = 0;
  for (const auto& item : items) {
    // For example, a title 100 points wide gives 120, and a 24-point image adds 34 more, for 154.
    double w = textWidth(item.title, font) + 2 * kEdgeMargin;
    if (item.image) w += item.image->size().width + kEdgeMargin;
    width = std::max(width, w);
  }
  // Three entries give 132 points.
  double height = kItemHeight * static_cast<double>(items.size());
  Rect anchor = view->convertRectTo(fromRect, window.get());
  Rect wb = window->bounds();
  // The box is centred on the rectangle, then kept 10 points from each side. The max keeps the
  // range valid when the box is wider than the window: x is then 10. With a 320 window, width 154
  // and midX 300, the centred 223 becomes 156.
  double x = std::clamp(anchor.midX() - width / 2, kEdgeMargin, std::max(kEdgeMargin, wb.width() - kEdgeMargin - width));
  // The box goes below when it fits there, and also when the space above would push it past the
  // top, so below wins when neither side fits.
  bool below = anchor.maxY() + kArrowSize + height <= wb.height() || anchor.minY() - kArrowSize - height < 0;
  double y = below ? anchor.maxY() + kArrowSize : anchor.minY() - kArrowSize - height;
  // The box never leaves the window: a rectangle outside it (given in the coordinates of a list
  // scrolled away) still shows the entries, at the window's edge, with no arrow to point.
  const double shown = std::clamp(y, 0.0, std::max(0.0, wb.height() - height));
  // With a 480-point window, a 132-point box and y 500, shown is 348, so no arrow is drawn.
  const bool pointing = shown == y;
  y = shown;

  // The overlay has the window's size and grows and shrinks with it.
  auto overlay = std::make_shared<MenuOverlay>(wb);
  overlay->setAutoresizingMask(Autoresizing::FlexibleSize);
  Color boxColor = s.tint.value_or(Color::black().withAlpha(0.8));
  auto box = View::make(Rect(x, y, width, height));
  box->setBackgroundColor(boxColor);
  box->layer()->setCornerRadius(kBoxRadius);
  // The arrow at the rectangle's middle, kept clear of the box's rounded corners.
  double arrowX = std::clamp(anchor.midX() - kArrowSize, x + kBoxRadius, std::max(x + kBoxRadius, x + width - kBoxRadius - 2 * kArrowSize));
  // Above the box when it sits below the rectangle, and under the box otherwise.
  auto arrow = std::make_shared<MenuArrow>(Rect(arrowX, below ? y - kArrowSize : y + height, 2 * kArrowSize, kArrowSize),
                                           below, boxColor);
  if (pointing) overlay->addSubview(arrow);
  if (s.shadow) {
    box->layer()->setShadowOpacity(0.5);
    box->layer()->setShadowOffset(Size(2, 2));
  }
  overlay->addSubview(box);
  s.overlay = overlay;
  s.box = box;
  // The items must be stored before a tap can come in, because the buttons find their actions by
  // index.
  s.items = std::move(items);
  for (size_t i = 0; i < s.items.size(); ++i) {
    const auto& item = s.items[i];
    auto button = Button::make(ButtonType::Custom, Rect(0, kItemHeight * static_cast<double>(i), width, kItemHeight));
    button->setTitle(item.title, ControlState::Normal);
    button->setTitleColor(item.foreColor.value_or(Color::white()), ControlState::Normal);
    button->titleLabel()->setFont(font);
    if (item.image) button->setImage(item.image, ControlState::Normal);
    button->setContentHorizontalAlignment(item.alignment == TextAlignment::Left    ? ContentHorizontalAlignment::Left
                                          : item.alignment == TextAlignment::Right ? ContentHorizontalAlignment::Right
                                                                                   : ContentHorizontalAlignment::Center);
    button->setContentEdgeInsets(EdgeInsets(0, kEdgeMargin, 0, kEdgeMargin));
    // The button captures the index rather than the item. The bounds check covers a tap after the
    // state was cleared or replaced by a menu with fewer items.
    button->addTarget([i](Control&, const Event*) {
      auto& st = state();
      if (i >= st.items.size()) return;
      // The action is copied out because dismissMenu clears the items.
      auto action = st.items[i].action;
      dismissMenu(true);
      if (action) action();
    }, ControlEvent::TouchUpInside);
    box->addSubview(button);
    s.buttons.push_back(button);
  }
  // Added last, the overlay lies over the window's other subviews.
  window->addSubview(overlay);
}

}  // namespace ui
