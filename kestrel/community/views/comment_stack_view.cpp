/*
 * Shows a comment's replies as a column of line cells with an optional load-more strip underneath.
 * setDataSource first sets the view's height from the same static height sum that callers use. It
 * then shows or removes the strip and replaces the whole container of cells, placing each cell at
 * a running top offset and tagging it with its reply's index. A cell's own tap recogniser calls
 * commentLabelDidTap, which reports the tag to the stack as the cell's delegate. The stack passes
 * that index on to its own delegate. A touch whose point falls inside the strip's frame becomes
 * loadMoreClicked in touchesBegan.
 */
#include "kestrel/community/views/comment_stack_view.h"

#include "kestrel/community/views/wb_status_layout.h"
#include "kestrel/core/additions/tvq_game_date_formater_manager.h"
#include "kestrel/core/models/community_models.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/screen.h"

namespace {

// Lines are laid out against the main screen's width, not the stack's bounds. On a 375-wide screen
// every line's layout and label are 315 wide.
double stackLineWidth() { return ui::Screen::main().bounds().width() - 60; }

// The time a line shows: the reply's time-ago text, or none.
std::string stackLineTime(const TVQGameCommentItem& reply) {
  // With no publish time the line carries an empty time string, both when measured and when drawn.
  if (reply.publishTime.isNil()) return {};
  return TVQGameDateFormaterManager::sharedDateFormaterManager()->timeAgoStringWithCTime(reply.publishTime);
}

}  // namespace

CommentStackViewCell::CommentStackViewCell(const ui::Rect& frame) : ui::View(frame) {}

// Detaches the recogniser that create attached. A cell built by the constructor alone has none, so
// nothing is removed.
CommentStackViewCell::~CommentStackViewCell() {
  if (tap_) removeGestureRecognizer(tap_);
}

// Cells are meant to come from here: the tap closure holds only a weak pointer to the shared cell,
// so a tap that arrives while the cell is going away does nothing.
std::shared_ptr<CommentStackViewCell> CommentStackViewCell::create(const ui::Rect& frame) {
  auto cell = std::make_shared<CommentStackViewCell>(frame);
  std::weak_ptr<CommentStackViewCell> weak = cell;
  cell->tap_ = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto strong = weak.lock()) strong->commentLabelDidTap();
  });
  cell->addGestureRecognizer(cell->tap_);
  // Adding the label through contentLabl creates it at the line width with zero height.
  // setupCellWithCommentItem sizes it later.
  cell->addSubview(cell->contentLabl());
  return cell;
}

// The label is built on the first call only; later calls return the same label. Zero lines lets
// the text wrap without limit.
std::shared_ptr<CommentLabel> CommentStackViewCell::contentLabl() {
  if (!label_) {
    label_ = TVQGameCopyLabel::create<CommentLabel>(ui::Rect(0, 0, stackLineWidth(), 0));
    label_->setNumberOfLines(0);
    label_->shouldShowMenu = false;
    // Taps on the line go to the cell's recogniser.
    label_->setUserInteractionEnabled(false);
  }
  return label_;
}

// Measures with the same inputs the label gets in setupCellWithCommentItem (line width, kTag, time
// text), so the height reserved for a line matches what is drawn in it.
double CommentStackViewCell::heightForCellWith(const TVQGameCommentItem& reply, double) {
  return CommentStackLayout(reply, static_cast<int>(stackLineWidth()), kTag, stackLineTime(reply)).textHeight();
}

void CommentStackViewCell::setupCellWithCommentItem(const TVQGameCommentItem& reply) {
  auto label = contentLabl();
  label->hostName = reply.sourceUName.description();
  label->tagName = kTag;
  label->time = stackLineTime(reply);
  // The label takes the cell's current height, which setDataSource gave the cell from
  // heightForCellWith.
  label->setFrame(ui::Rect(0, 0, stackLineWidth(), bounds().height()));
  label->layoutText(reply.summaryText());
}

void CommentStackViewCell::commentLabelDidTap() {
  // The tag is the reply's position in the stack's data source, null entries counted, so the index
  // reported maps straight back into dataSource().
  if (auto target = delegate.lock()) target->commentStackViewCellDidClicked(tag());
}

// Null replies add no height, but the strip test counts them. Six replies of 40 each give 240 + 30
// = 270, while five give 200 and no strip.
double CommentStackView::heightForCommentStackViewWithComments(const Replies& replies, double maxWidth) {
  double height = 0;
  for (const auto& reply : replies) {
    if (reply) height += CommentStackViewCell::heightForCellWith(*reply, maxWidth);
  }
  if (shouldShowLoadMoreButtonWithDataCount(replies.size())) height += kLoadMoreHeight;
  return height;
}

// The strip is built once and has no handler of its own; a touch on it is recognised by its frame
// in touchesBegan.
std::shared_ptr<ui::View> CommentStackView::loadMoreBtn() {
  if (!loadMoreBtn_) {
    loadMoreBtn_ = ui::View::make(ui::Rect(0, 0, kLoadMoreWidth, kLoadMoreHeight));
    auto label = ui::Label::make(loadMoreBtn_->bounds());
    label->setText("显示后面评论>");
    label->setFont(ui::Font::system(11));
    label->setTextColor(ui::Color::rgb255(62, 120, 178));
    label->setTextAlignment(ui::TextAlignment::Right);
    loadMoreBtn_->addSubview(label);
  }
  return loadMoreBtn_;
}

void CommentStackView::setDataSource(Replies replies) {
  dataSource_ = std::move(replies);
  // The frame's height is set before anything else, so the bounds used below for the strip and the
  // container already have the new height.
  const double height = heightForCommentStackViewWithComments(dataSource_, bounds().width());
  ui::Rect frame = this->frame();
  frame.size.height = height;
  setFrame(frame);
  if (shouldShowLoadMoreButtonWithDataCount(dataSource_.size())) {
    auto strip = loadMoreBtn();
    // Bottom-right corner: for a stack 300 wide and 270 high the strip's frame is (185, 240, 115,
    // 30).
    strip->setFrame(ui::Rect(bounds().width() - kLoadMoreWidth, height - kLoadMoreHeight, kLoadMoreWidth, kLoadMoreHeight));
    addSubview(strip);
  } else if (loadMoreBtn_) {
    loadMoreBtn_->removeFromSuperview();
  }
  // Every call drops the old container with all its cells and builds a new one; no cell is reused
  // between calls.
  if (stackContainer_) stackContainer_->removeFromSuperview();
  stackContainer_ = ui::View::make(bounds());
  addSubview(stackContainer_);
  // Each cell keeps only a weak reference to the stack as its delegate.
  auto self = std::static_pointer_cast<CommentStackViewCellDelegate>(sharedAs<CommentStackView>());
  double top = 0;
  for (size_t i = 0; i < dataSource_.size(); ++i) {
    if (!dataSource_[i]) continue;
    // Line heights come from heightForCellWith, as in the height sum above, so the last line ends
    // where the strip begins.
    double lineHeight = CommentStackViewCell::heightForCellWith(*dataSource_[i], stackLineWidth());
    auto cell = CommentStackViewCell::create(ui::Rect(0, top, stackLineWidth(), lineHeight));
    cell->delegate = self;
    cell->setTag(static_cast<long>(i));
    cell->setupCellWithCommentItem(*dataSource_[i]);
    stackContainer_->addSubview(cell);
    top += lineHeight;
  }
}

// Returned in the order the cells were added, which is the data source's order with nulls skipped.
// Empty before the first setDataSource.
std::vector<std::shared_ptr<CommentStackViewCell>> CommentStackView::cells() const {
  std::vector<std::shared_ptr<CommentStackViewCell>> out;
  if (!stackContainer_) return out;
  for (const auto& view : stackContainer_->subviews()) {
    if (auto cell = std::dynamic_pointer_cast<CommentStackViewCell>(view)) out.push_back(cell);
  }
  return out;
}

void CommentStackView::loadMoreClicked() {
  if (auto target = delegate.lock()) target->didLoadMoreClicked();
}

void CommentStackView::commentStackViewCellDidClicked(long index) {
  if (auto target = delegate.lock()) target->commentItemClickedAtIndex(index);
}

void CommentStackView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  // The strip is tested only while it is in the view. The first touch's point, in the stack's
  // coordinates, is checked against its frame; any other touch goes on to the base class.
  if (loadMoreBtn_ && loadMoreBtn_->superview() && !touches.empty()) {
    ui::Point point = touches.front()->locationInView(sharedAs<CommentStackView>());
    if (loadMoreBtn_->frame().contains(point)) {
      loadMoreClicked();
      return;
    }
  }
  ui::View::touchesBegan(touches, event);
}
