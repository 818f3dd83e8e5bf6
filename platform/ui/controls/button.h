#pragma once
// A button: per-state title, title colour, title shadow colour, attributed title, image and
// background image. A value for the current state is the one set for that exact state,
// else the one set for the normal state. Without a title colour a custom button's title is
// white; a system button's follows the tint (faded while highlighted, light grey while
// disabled), and so does its image unless the image is "always original".
//
// The image and the title sit side by side, centred in the bounds less the content insets
// (or aligned by the content alignments); the title and image insets then move each within
// that space. The title is as wide as its text whenever its text changes: insets that leave it
// too little room move it toward the image, and it is cut only where it would leave that space
// (less its right inset) or cover the image. sizeThatFits is the image and title sizes plus the
// content insets (the title and image insets do not count). The touch area can be enlarged
// beyond the bounds.
#include <map>
#include <optional>
#include <string>

#include "platform/ui/controls/control.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

namespace ui {

enum class ButtonType { Custom, System };

class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom, const Rect& frame = Rect());
  explicit Button(const Rect& frame) : Button(ButtonType::Custom, frame) {}
  static std::shared_ptr<Button> make(ButtonType type = ButtonType::Custom, const Rect& frame = Rect()) {
    return std::make_shared<Button>(type, frame);
  }
  ButtonType buttonType() const { return type_; }

  // ---- Per-state values (nullopt/null removes the state's value) ------------------------
  void setTitle(std::optional<std::string> title, unsigned state);
  std::optional<std::string> title(unsigned state) const;
  void setTitleColor(std::optional<Color> color, unsigned state);
  // Set for the state or the normal state, else the button type's default.
  Color titleColor(unsigned state) const;
  void setTitleShadowColor(std::optional<Color> color, unsigned state);
  std::optional<Color> titleShadowColor(unsigned state) const;
  void setAttributedTitle(std::optional<AttributedString> title, unsigned state);
  std::optional<AttributedString> attributedTitle(unsigned state) const;
  void setImage(ImagePtr image, unsigned state);
  ImagePtr image(unsigned state) const;
  void setBackgroundImage(ImagePtr image, unsigned state);
  ImagePtr backgroundImage(unsigned state) const;

  std::optional<std::string> currentTitle() const { return title(state()); }
  Color currentTitleColor() const { return titleColor(state()); }
  std::optional<AttributedString> currentAttributedTitle() const { return attributedTitle(state()); }
  ImagePtr currentImage() const { return image(state()); }
  ImagePtr currentBackgroundImage() const { return backgroundImage(state()); }

  // The label and image view showing the current title and image.
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

  // ---- Insets and look -------------------------------------------------------------------
  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const EdgeInsets& insets);
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(const EdgeInsets& insets);
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(const EdgeInsets& insets);
  bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsWhenHighlighted_ = adjusts; }
  bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
  void setAdjustsImageWhenDisabled(bool adjusts) { adjustsWhenDisabled_ = adjusts; }

  // Where the title and image go in the current bounds.
  Rect titleRect() const;
  Rect imageRect() const;

  // ---- Touch area ------------------------------------------------------------------------
  // How far the touch area reaches beyond each side of the bounds (positive grows it).
  EdgeInsets touchAreaOutsets() const { return outsets_; }
  void setTouchAreaOutsets(const EdgeInsets& outsets) { outsets_ = outsets; }
  Rect touchArea() const;
  // Inside the touch area, the button itself answers (a visible, interactive button).
  ViewPtr hitTest(const Point& point, const Event* event) override;
  bool pointInside(const Point& point, const Event* event) const override;

  Size sizeThatFits(const Size& size) const override;
  void layoutSubviews() override;
  void tintColorDidChange() override;

 protected:
  void stateDidChange() override;

 private:
  template <class T>
  static std::optional<T> lookup(const std::map<unsigned, T>& table, unsigned state);
  void updateContent();
  Size titleSize() const;
  Size imageSize() const;
  void placeContent(Rect& title, Rect& image) const;

  ButtonType type_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, Color> titleShadowColors_;
  std::map<unsigned, AttributedString> attributedTitles_;
  std::map<unsigned, ImagePtr> images_;
  std::map<unsigned, ImagePtr> backgroundImages_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_, titleInsets_, imageInsets_, outsets_;
  bool adjustsWhenHighlighted_ = true;
  bool adjustsWhenDisabled_ = true;
};

}  // namespace ui
