#pragma once
// A cloud of tags: rounded labels laid out left to right in rows, wrapping at the view's width;
// a view that sizes itself to fit its tags (fittedSize). Selected tags are drawn in their own
// colour. A tap on a tag tells the delegate its index.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/button.h"

namespace ui {

class TagListView : public View {
 public:
  static constexpr double kTagHeight = 26;
  static constexpr double kHorizontalPadding = 12;
  static constexpr double kSpacing = 8;

  explicit TagListView(const Rect& frame);
  static std::shared_ptr<TagListView> make(const Rect& frame) { return std::make_shared<TagListView>(frame); }

  void setTags(const std::vector<std::string>& tags);
  const std::vector<std::string>& tags() const { return tags_; }
  void setTagSelected(size_t index, bool selected);
  bool isTagSelected(size_t index) const;

  void setTagBackgroundColor(const Color& color) { background_ = color; }
  void setTextColor(const Color& color) { text_ = color; }
  void setSelectedColor(const Color& color) { selectedColor_ = color; }
  void setCornerRadius(double radius) { radius_ = radius; }
  void setFont(const Font& font) { font_ = font; }

  // The size the tags take at the view's width.
  Size fittedSize() const { return fitted_; }
  std::function<void(size_t index)> didSelectTag;
  const std::vector<std::shared_ptr<Button>>& tagButtons() const { return buttons_; }

 private:
  void rebuild();
  std::vector<std::string> tags_;
  std::vector<bool> selected_;
  std::vector<std::shared_ptr<Button>> buttons_;
  Color background_ = Color::white(), text_ = Color::rgb255(85, 85, 85), selectedColor_ = Color::rgb255(222, 83, 83);
  double radius_ = 10;
  Font font_ = Font::system(13);
  Size fitted_;
};

}  // namespace ui
