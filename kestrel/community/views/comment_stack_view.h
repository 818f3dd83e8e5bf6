#pragma once
// The replies to a comment as a column of short lines under it, one CommentStackViewCell per
// reply (the author's name, a badge word, the reply's text and its time), and below them,
// when there are more than five, a "显示后面评论>" strip. Taps on a line report its index,
// a touch on the strip asks for the later comments. Main thread.
#include <memory>
#include <vector>

#include "kestrel/community/views/tvq_game_copy_label.h"
#include "platform/ui/views/view.h"

class TVQGameCommentItem;
class CommentStackLayout;

class CommentStackViewCellDelegate {
 public:
  virtual ~CommentStackViewCellDelegate() = default;
  virtual void commentStackViewCellDidClicked(long index) = 0;
};

class CommentStackViewCell : public ui::View {
 public:
  // The badge word every line shows after the author's name.
  static constexpr const char* kTag = "回复";

  explicit CommentStackViewCell(const ui::Rect& frame = ui::Rect());
  ~CommentStackViewCell() override;
  static std::shared_ptr<CommentStackViewCell> create(const ui::Rect& frame);

  // One line's height: the reply laid out with its author, the badge word and its time, at
  // the screen's width less 60 (the width given is not used).
  static double heightForCellWith(const TVQGameCommentItem& reply, double width);
  // Fills the line: its author, badge and time, and the reply's text at the cell's height
  // ("[图片]" or "[语音]" for a reply of pictures or a clip only).
  void setupCellWithCommentItem(const TVQGameCommentItem& reply);

  std::shared_ptr<CommentLabel> contentLabl();
  std::weak_ptr<CommentStackViewCellDelegate> delegate;
  void commentLabelDidTap();

 private:
  std::shared_ptr<CommentLabel> label_;
  std::shared_ptr<ui::GestureRecognizer> tap_;
};

class CommentStackViewDelegate {
 public:
  virtual ~CommentStackViewDelegate() = default;
  virtual void commentItemClickedAtIndex(long index) { (void)index; }
  virtual void didLoadMoreClicked() {}
};

class CommentStackView : public ui::View, public CommentStackViewCellDelegate {
 public:
  static constexpr size_t kShownBeforeMore = 5;
  static constexpr double kLoadMoreHeight = 30;
  static constexpr double kLoadMoreWidth = 115;

  using ui::View::View;
  static std::shared_ptr<CommentStackView> make(const ui::Rect& frame = ui::Rect()) {
    return std::make_shared<CommentStackView>(frame);
  }

  using Replies = std::vector<std::shared_ptr<TVQGameCommentItem>>;
  const Replies& dataSource() const { return dataSource_; }
  // Keeps the replies and rebuilds every line (and the strip when there are more than five).
  void setDataSource(Replies replies);
  std::weak_ptr<CommentStackViewDelegate> delegate;

  // The stack's height for these replies: its lines, and 30 for the strip past five replies.
  static double heightForCommentStackViewWithComments(const Replies& replies, double maxWidth);
  static bool shouldShowLoadMoreButtonWithDataCount(size_t count) { return count > kShownBeforeMore; }

  std::shared_ptr<ui::View> stackContainer() const { return stackContainer_; }
  std::shared_ptr<ui::View> loadMoreBtn();
  std::vector<std::shared_ptr<CommentStackViewCell>> cells() const;

  void loadMoreClicked();
  void commentStackViewCellDidClicked(long index) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

 private:
  Replies dataSource_;
  std::shared_ptr<ui::View> stackContainer_;
  std::shared_ptr<ui::View> loadMoreBtn_;
};
