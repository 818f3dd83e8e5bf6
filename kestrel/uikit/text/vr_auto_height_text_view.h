#pragma once
// The comment bar's editor: a plain text view with a placeholder label that grows upwards
// line by line (its bottom edge stays) up to maxLineToShow lines, then scrolls, and reports
// every new height to its owner. The owner shows and hides the placeholder itself.
//
// The height is fitted whenever the view, while being edited, is about to move its content
// by more than 3 points (as it does when typing adds a line), and whenever its content
// height changes by more than 3 points while it is being edited (removing a line moves no
// content here); then, unless the player is dragging it, the view scrolls to its bottom
// 0.01 s later.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_view.h"

class VRAutoHeightTextView;

class VRAutoHeightTextViewDelegate {
 public:
  virtual ~VRAutoHeightTextViewDelegate() = default;
  virtual void autoHeightTextViewDidChangeHeight(double height) = 0;
};

class VRAutoHeightTextView : public ui::TextView {
 public:
  explicit VRAutoHeightTextView(const ui::Rect& frame = ui::Rect());

  size_t maxLineToShow() const { return maxLineToShow_; }
  void setMaxLineToShow(size_t lines) { maxLineToShow_ = lines; }
  const std::optional<std::string>& placeholder() const { return placeholder_; }
  void setPlaceholder(std::optional<std::string> placeholder);
  const std::shared_ptr<ui::Label>& placeholderLabel() const { return placeholderLabel_; }
  std::shared_ptr<VRAutoHeightTextViewDelegate> autoHeightDelegate() const { return autoHeightDelegate_.lock(); }
  void setAutoHeightDelegate(std::weak_ptr<VRAutoHeightTextViewDelegate> delegate) {
    autoHeightDelegate_ = std::move(delegate);
  }

  // Fits the height to the text (at most maxLineToShow lines), keeping the bottom edge.
  void adjustHeight();

  using ui::TextView::setContentOffset;
  void setContentOffset(const ui::Point& offset) override;
  void setContentSize(const ui::Size& size) override;
  void layoutSubviews() override;

 private:
  size_t maxLineToShow_ = 4;
  std::optional<std::string> placeholder_;
  std::shared_ptr<ui::Label> placeholderLabel_;
  std::weak_ptr<VRAutoHeightTextViewDelegate> autoHeightDelegate_;
};
