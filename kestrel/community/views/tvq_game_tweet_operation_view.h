#pragma once
// The thin bar under a post in a list: the post's channel tag on the left, its like and
// comment counts on the right (display only; counts from 1000 on read "999+"). Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/views/view.h"

class TVQGameTweetOperationView : public ui::View {
 public:
  static constexpr double kHeight = 40;
  static constexpr double kCountWidth = 48;

  explicit TVQGameTweetOperationView(const ui::Rect& frame = ui::Rect());

  // The text shown for a count: "999+" when its integer value is 1000 or more.
  static std::string cappedCount(const std::string& count);

  const std::optional<std::string>& likeCountString() const { return likeCount_; }
  const std::optional<std::string>& commentCountString() const { return commentCount_; }
  // Nothing leaves the button without a title.
  void setLikeCountString(std::optional<std::string> count);
  void setCommentCountString(std::optional<std::string> count);

  const std::shared_ptr<ui::Button>& tagsButton() const { return tagsButton_; }
  const std::shared_ptr<ui::Button>& likeCountButton() const { return likeCountButton_; }
  const std::shared_ptr<ui::Button>& commentCountButton() const { return commentCountButton_; }
  double height() const { return bounds().height(); }

  void layoutSubviews() override;

 private:
  std::optional<std::string> likeCount_, commentCount_;
  std::shared_ptr<ui::Button> tagsButton_, likeCountButton_, commentCountButton_;
};
