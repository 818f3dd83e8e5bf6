/*
 * Keeps each per-state value in a map keyed by the state bits, and looks values up by exact state,
 * falling back to the normal state. Every content setter, state change and tint change runs
 * updateContent. It pushes the current state's title, colours and image into the label and image
 * view, attaches or detaches them as subviews, and marks layout and display as needed.
 * placeContent does all the geometry: layoutSubviews, titleRect and imageRect each recompute it
 * from the bounds, insets and alignments. The touch area is the bounds grown by the outsets, and
 * pointInside and hitTest both test against it.
 */
#include "platform/ui/controls/button.h"

#include <algorithm>

namespace ui {

// The label and image view must exist before updateContent, which reads both. Only a system button
// lets the image view tint automatic images.
Button::Button(ButtonType type, const Rect& frame) : Control(frame), type_(type) {
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::system(15));
  titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
  imageView_ = std::make_shared<ImageView>();
  imageView_->setContentMode(ContentMode::Center);
  imageView_->setTintsAutomaticImages(type == ButtonType::System);
  setOpaque(false);
  updateContent();
}

// Matches the exact state value only, so combined bits do not match a single entry. With {Normal:
// "A", Highlighted: "B"}, the state Highlighted|Selected finds no key and yields "A".
template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& table, unsigned state) {
  auto it = table.find(state);
  if (it == table.end()) it = table.find(ControlState::Normal);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

namespace {
// An empty value erases the state's entry, so that state falls back to the normal value again.
template <class T>
void store(std::map<unsigned, T>& table, std::optional<T> value, unsigned state) {
  if (value) {
    table[state] = std::move(*value);
  } else {
    table.erase(state);
  }
}
// A null image erases the entry in the same way as an empty value.
void storeImage(std::map<unsigned, ImagePtr>& table, ImagePtr image, unsigned state) {
  if (image) {
    table[state] = std::move(image);
  } else {
    table.erase(state);
  }
}
}  // namespace

void Button::setTitle(std::optional<std::string> title, unsigned state) {
  store(titles_, std::move(title), state);
  updateContent();
}
std::optional<std::string> Button::title(unsigned state) const { return lookup(titles_, state); }

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
  store(titleColors_, color, state);
  updateContent();
}

// An entry for the exact state wins for both button types. Otherwise a system button ignores any
// stored colour while disabled. While highlighted it scales the alpha of the normal colour (or the
// tint) by 0.2, so an opaque blue becomes blue at alpha 0.2.
Color Button::titleColor(unsigned state) const {
  if (auto exact = titleColors_.find(state); exact != titleColors_.end()) return exact->second;
  if (type_ == ButtonType::System) {
    if (state & ControlState::Disabled) return Color::lightGray();
    Color base = lookup(titleColors_, ControlState::Normal).value_or(tintColor());
    return (state & ControlState::Highlighted) ? base.withAlpha(base.a * 0.2) : base;
  }
  // Only a custom button reaches here: the normal-state colour, else white.
  return lookup(titleColors_, state).value_or(Color::white());
}

void Button::setTitleShadowColor(std::optional<Color> color, unsigned state) {
  store(titleShadowColors_, color, state);
  updateContent();
}
std::optional<Color> Button::titleShadowColor(unsigned state) const { return lookup(titleShadowColors_, state); }

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state) {
  store(attributedTitles_, std::move(title), state);
  updateContent();
}
std::optional<AttributedString> Button::attributedTitle(unsigned state) const {
  return lookup(attributedTitles_, state);
}

void Button::setImage(ImagePtr image, unsigned state) {
  storeImage(images_, std::move(image), state);
  updateContent();
}
ImagePtr Button::image(unsigned state) const { return lookup(images_, state).value_or(nullptr); }

// No subview shows the background image, so a redraw is enough and updateContent is not needed.
void Button::setBackgroundImage(ImagePtr image, unsigned state) {
  storeImage(backgroundImages_, std::move(image), state);
  setNeedsDisplay();
}
ImagePtr Button::backgroundImage(unsigned state) const { return lookup(backgroundImages_, state).value_or(nullptr); }

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
  contentInsets_ = insets;
  setNeedsLayout();
}
void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
  titleInsets_ = insets;
  setNeedsLayout();
}
void Button::setImageEdgeInsets(const EdgeInsets& insets) {
  imageInsets_ = insets;
  setNeedsLayout();
}

// The label and image view take the new state's look before Control handles the change.
void Button::stateDidChange() {
  updateContent();
  Control::stateDidChange();
}

void Button::tintColorDidChange() { updateContent(); }

// An attributed title for the state takes precedence over the plain title. Without either, the
// label gets an empty string.
void Button::updateContent() {
  unsigned s = state();
  if (auto attributed = attributedTitle(s)) {
    titleLabel_->setAttributedText(*attributed);
  } else {
    titleLabel_->setText(title(s).value_or(""));
  }
  titleLabel_->setTextColor(titleColor(s));
  titleLabel_->setShadowColor(titleShadowColor(s));
  imageView_->setImage(image(s));
  if (type_ == ButtonType::System) {
    // The image follows the tint as the title does: faded while highlighted, grey when disabled.
    Color tint = tintColor();
    imageView_->setTintColor((s & ControlState::Disabled)      ? std::optional<Color>(Color::lightGray())
                             : (s & ControlState::Highlighted) ? std::optional<Color>(tint.withAlpha(tint.a * 0.2))
                                                               : std::nullopt);
  }
  // An empty label text or a null image takes that subview out of the button, so an empty title or
  // a missing image has no frame in the hierarchy.
  bool hasTitle = !titleLabel_->text().empty();
  bool hasImage = imageView_->image() != nullptr;
  // When sharedAs yields null, the subviews stay detached until a later updateContent finds an
  // owner.
  auto self = sharedAs<View>();
  if (self) {
    // The image view sits below the title label, both above any other subviews added first.
    if (hasImage && imageView_->superview() != self) addSubview(imageView_);
    if (!hasImage && imageView_->superview() == self) imageView_->removeFromSuperview();
    if (hasTitle && titleLabel_->superview() != self) addSubview(titleLabel_);
    if (!hasTitle && titleLabel_->superview() == self) titleLabel_->removeFromSuperview();
  }
  setNeedsLayout();
  setNeedsDisplay();
}

// The label is measured with an unconstrained size, so the text keeps its natural width.
Size Button::titleSize() const {
  if (titleLabel_->text().empty()) return Size();
  return titleLabel_->sizeThatFits(Size());
}

Size Button::imageSize() const {
  ImagePtr img = currentImage();
  return img ? img->size() : Size();
}

// When the insets leave no room, content collapses to a zero-size rect at the centre of the
// bounds.
void Button::placeContent(Rect& title, Rect& image) const {
  Rect content = bounds().inset(contentInsets_);
  if (content.isNull()) content = Rect(bounds().center(), Size());
  Size ts = titleSize(), is = imageSize();
  // The title gets what the image and its insets leave; a wider text keeps its width (up to what
  // the image leaves) and is moved and cut below, once the image has its place.
  const double natural = ts.width;
  // Example: content 100 wide, image 20, text 90, title insets 10 and 10. Since 90 > 60, the title
  // is crowded and gets min(90, 80) = 80.
  const bool crowded = natural > content.width() - is.width - titleInsets_.horizontal();
  ts.width = std::max(0.0, std::min(natural, content.width() - is.width - (crowded ? 0.0 : titleInsets_.horizontal())));
  double total = is.width + ts.width;
  double imageX, titleX;
  switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
      imageX = content.minX() + imageInsets_.left;
      titleX = content.minX() + is.width + titleInsets_.left;
      break;
    // The image sits left of the title, and each is moved only by its own right inset.
    case ContentHorizontalAlignment::Right:
      titleX = content.maxX() - ts.width - titleInsets_.right;
      imageX = content.maxX() - ts.width - is.width - imageInsets_.right;
      break;
    default: {
      // Centred content shifts each part by half the difference between its left and right insets.
      double start = content.midX() - total / 2;
      imageX = start + (imageInsets_.left - imageInsets_.right) / 2;
      titleX = start + is.width + (titleInsets_.left - titleInsets_.right) / 2;
      break;
    }
  }
  auto y = [&](double h, const EdgeInsets& in) {
    switch (contentVerticalAlignment()) {
      case ContentVerticalAlignment::Top:
        return content.minY() + in.top;
      case ContentVerticalAlignment::Bottom:
        return content.maxY() - h - in.bottom;
      default:
        return content.midY() - h / 2 + (in.top - in.bottom) / 2;
    }
  };
  image = Rect(imageX, y(is.height, imageInsets_), is.width, is.height);
  // Continuing the example with the centre alignment: titleX starts at minX+20 and right is
  // minX+90. left is image.maxX, which is minX+20, so titleX stays at minX+20 and the width is cut
  // to 70.
  if (crowded) {
    // Toward the left as far as the image (or the left inset), cut only at the right inset.
    const double right = content.maxX() - titleInsets_.right;
    const double left = std::max(content.minX() + titleInsets_.left, is.width > 0 ? image.maxX() : content.minX());
    titleX = std::max(left, std::min(titleX, right - ts.width));
    ts.width = std::max(0.0, std::min(ts.width, right - titleX));
  }
  title = Rect(titleX, y(ts.height, titleInsets_), ts.width, ts.height);
}

Rect Button::titleRect() const {
  Rect t, i;
  placeContent(t, i);
  return t;
}

Rect Button::imageRect() const {
  Rect t, i;
  placeContent(t, i);
  return i;
}

void Button::layoutSubviews() {
  Rect t, i;
  placeContent(t, i);
  titleLabel_->setFrame(t);
  imageView_->setFrame(i);
}

// Ignores the offered size. The title and image insets are not counted, only the content insets.
Size Button::sizeThatFits(const Size&) const {
  Size ts = titleSize(), is = imageSize();
  return Size(ts.width + is.width + contentInsets_.horizontal(),
              std::max(ts.height, is.height) + contentInsets_.vertical());
}

// Example: bounds (0,0,44,44) with outsets of 10 on each side gives (-10,-10,64,64).
Rect Button::touchArea() const {
  Rect b = bounds();
  return Rect(b.x() - outsets_.left, b.y() - outsets_.top, b.width() + outsets_.horizontal(),
              b.height() + outsets_.vertical());
}

bool Button::pointInside(const Point& point, const Event*) const { return touchArea().contains(point); }

// Without outsets, Control's normal hit test applies. With them, a visible, interactive button
// answers for the whole area itself, never one of its subviews.
ViewPtr Button::hitTest(const Point& point, const Event* event) {
  if (touchArea() == bounds()) return Control::hitTest(point, event);
  if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01) return nullptr;
  return touchArea().contains(point) ? sharedAs<View>() : nullptr;
}

}  // namespace ui
