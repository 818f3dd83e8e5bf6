#pragma once
// The interest questionnaire: five picture questions on a paged carousel sort a new player into
// one of two interest profiles; finishing (or skipping, which counts as profile 0) stores that
// profile's community tags under "com.tvqgame.tags", rebuilds the tab bar and starts the
// community guide sequence. Only the buttons move the carousel. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/core/models/json_model.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/scroll/scroll_view.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// One question of the app resource "question.json" (its list "questions").
class TVQGameQuestionItem : public JSONModel {
  KESTREL_MODEL(TVQGameQuestionItem)
 public:
  ModelValue title, optionA, optionB, optionC, optionD;
  // Base name of the option pictures "<image>-a" … "<image>-d".
  ModelValue image;
};

// One option row: a round picture, a grey pill and the option's text.
class QuestionItemView : public ui::View {
 public:
  using ui::View::View;
  static std::shared_ptr<QuestionItemView> make(const ui::Rect& frame);
  std::shared_ptr<ui::ImageView> avatarImageView;
  ui::ViewPtr backGroundView;
  std::shared_ptr<ui::Label> titleLabel;

 private:
  void build();
};

// The question card: its first four subviews are the option rows A to D; a tap on a row calls
// CompletionBlock with the row's tag (0 to 3).
class QuesttionView : public ui::View {
 public:
  using ui::View::View;
  static std::shared_ptr<QuesttionView> defaultQuestView();
  void setupItem(const std::shared_ptr<TVQGameQuestionItem>& item, long index);
  void setQuestionItem(const std::shared_ptr<TVQGameQuestionItem>& item);
  std::shared_ptr<QuestionItemView> itemViewAtIndex(long index) const;

  std::function<void(long)> CompletionBlock;
  std::shared_ptr<TVQGameQuestionItem> questionItem;
  std::shared_ptr<ui::Label> beginTestLabel, titleLabel;
  std::shared_ptr<ui::Button> indexView;

 private:
  void build();
};

// The result card: the profile's picture and the start button, which calls CompletionBlock.
class AnswerView : public ui::View {
 public:
  using ui::View::View;
  static std::shared_ptr<AnswerView> defaultAnswerViewWithResult(long result);
  long result() const { return result_; }
  // Also swaps the picture.
  void setResult(long result);

  std::function<void()> CompletionBlock;
  std::shared_ptr<ui::Button> titleImageView;
  std::shared_ptr<ui::ImageView> statisImageView;
  std::shared_ptr<ui::Button> opeartonBtn;
  std::shared_ptr<ui::Label> buttomLabel;

 private:
  void build();
  long result_ = 0;
};

// A paged carousel, one item per page, which pages only when told to (scrollToItemAtIndex over
// a duration) and reports the end of each such scroll. Items are asked for when they come into
// view, with the item view the carousel held for that page before (if any).
class TVQQuestionSwipeView : public ui::View {
 public:
  using ui::View::View;
  static std::shared_ptr<TVQQuestionSwipeView> make(const ui::Rect& frame);
  std::function<long()> numberOfItems;
  std::function<ui::ViewPtr(long index, const ui::ViewPtr& reusing)> viewForItemAtIndex;
  std::function<void()> didEndScrollingAnimation;

  void reloadData();
  void scrollToItemAtIndex(long index, double duration);
  long currentItemIndex() const { return current_; }
  bool isScrolling() const { return scrolling_; }
  ui::ViewPtr itemViewAtIndex(long index) const;
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scroll_; }

 private:
  void loadItem(long index);
  void step(double from, double to, double start, double duration, unsigned generation);

  std::shared_ptr<ui::ScrollView> scroll_;
  std::vector<ui::ViewPtr> items_;
  long current_ = 0;
  bool scrolling_ = false;
  unsigned generation_ = 0;
};

// The quiz: the carousel of five question cards and the result card, the skip and back buttons
// and the answer counters.
class TVQGameQuestionView : public ui::View {
 public:
  static constexpr long kQuestionCount = 5;
  static constexpr double kPageDuration = 0.5;
  using ui::View::View;
  // With the key window's bounds, the question file read.
  static std::shared_ptr<TVQGameQuestionView> defaultQuestionView();

  std::function<void(long)> CompletionBlock;
  const std::shared_ptr<TVQQuestionSwipeView>& swipeView();
  std::vector<std::shared_ptr<TVQGameQuestionItem>> dataSource;
  const std::shared_ptr<ui::Button>& jumpButton();
  const std::shared_ptr<ui::Button>& backWard();
  long abCount = 0;
  long cdCount = 0;

  // The counters' verdict: 1 when the last two options were chosen at least as often.
  long currentResult() const { return cdCount >= abCount ? 1 : 0; }
  void answer(long option);
  void backWardClicked();
  void jumpButtonClicked();

 private:
  void setup();
  ui::ViewPtr pageView(long index, const ui::ViewPtr& reusing);
  void scrollDidEnd();

  std::shared_ptr<TVQQuestionSwipeView> swipeView_;
  std::shared_ptr<ui::Button> jumpButton_, backWard_;
};

class TVQGameQuestionViewController : public TVQBaseViewController {
 public:
  static constexpr const char* kTagsKey = "com.tvqgame.tags";
  using TVQBaseViewController::TVQBaseViewController;
  void viewDidLoad() override;
  bool prefersStatusBarHidden() const override { return true; }
  // "0" and "1" give their profile's tags, joined by "|"; anything else nothing.
  static std::optional<std::string> generateQuestionStrings(const std::string& result);
  const std::shared_ptr<TVQGameQuestionView>& questionView() const { return questionView_; }

 private:
  void finish(long result);
  std::shared_ptr<TVQGameQuestionView> questionView_;
};
