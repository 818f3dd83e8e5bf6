#pragma once
// The picture browser's bottom bar: comment and like buttons with their counts ("99+" above
// 99) and a "详情" button that opens the post. What the buttons do are blocks of the opener.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls/button.h"

// A bar button with its picture in the left 40% and its title from 45% of the width.
class VRPhotoBrowserBottomBarButton : public ui::Button {
 public:
  VRPhotoBrowserBottomBarButton() : ui::Button(ui::ButtonType::Custom) {}
  void layoutSubviews() override;
};

class VRPhotoBrowserBottomBar : public ui::View {
 public:
  static constexpr double kHeight = 50;

  VRPhotoBrowserBottomBar();
  static std::shared_ptr<VRPhotoBrowserBottomBar> make();

  long likeCount() const { return likeCount_; }
  void setLikeCount(long count);
  long commentCount() const { return commentCount_; }
  void setCommentCount(long count);
  bool likeButtonIsSelected() const { return likeSelected_; }
  void setLikeButtonIsSelected(bool selected);

  std::function<void()> likeButtonClickedOperation;
  std::function<void()> commentButtonClickedOperation;
  std::function<void()> detailButtonClickedOperation;

  const std::shared_ptr<VRPhotoBrowserBottomBarButton>& commentButton() const { return commentButton_; }
  const std::shared_ptr<VRPhotoBrowserBottomBarButton>& likeButton() const { return likeButton_; }
  const std::shared_ptr<ui::Button>& detailButton() const { return detailButton_; }

  // "%ld" of a count, "99+" above 99.
  static std::string countText(long count);

  void layoutSubviews() override;

 private:
  void build();
  void updateLikeImage();

  long likeCount_ = 0;
  long commentCount_ = 0;
  bool likeSelected_ = false;
  std::shared_ptr<VRPhotoBrowserBottomBarButton> commentButton_;
  std::shared_ptr<VRPhotoBrowserBottomBarButton> likeButton_;
  std::shared_ptr<ui::Button> detailButton_;
};
