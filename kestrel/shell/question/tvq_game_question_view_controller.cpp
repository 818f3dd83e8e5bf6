/*
 * Runs a first-launch quiz whose answers pick a tag string for the home screen. Questions come
 * from the bundled question.json. Each one is a QuesttionView page in a paging scroll that the
 * user cannot drag, TVQQuestionSwipeView, which moves only through its own eased animation. A tap
 * on an option row travels up through CompletionBlock closures to TVQGameQuestionView::answer,
 * which tallies the A/B or C/D choice and slides to the next page; the page after the last
 * question is an AnswerView built from the tallies. Starting from the result or skipping calls the
 * controller's finish, which stores the tags, replaces the root controller and shows the
 * channel-list guide.
 */
#include "kestrel/shell/question/tvq_game_question_view_controller.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/uikit/guide/tvq_game_guide_page_manager.h"
#include "kestrel/uikit/navigation/tvq_root_controller_host.h"
#include "platform/base/class_registry.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/image/image.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

// Maps the JSON keys title, A to D and image onto the item's fields; the schema is built once, on
// first use, and then shared.
const ModelSchema& TVQGameQuestionItem::modelSchema() {
  using T = TVQGameQuestionItem;
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameQuestionItem")
                                        .value("title", &T::title)
                                        .value("A", &T::optionA)
                                        .value("B", &T::optionB)
                                        .value("C", &T::optionC)
                                        .value("D", &T::optionD)
                                        .value("image", &T::image)
                                        .build();
  return schema;
}

namespace {

// Screens told apart by exact pixel size; Other covers every size not listed.
enum class QuestionScreenClass { Plus, Zoomed, Standard, Small, Other };

QuestionScreenClass questionScreenClass() {
  auto pixels = ui::Screen::main().pixelSize();
  // Exact comparison, so a screen that is merely close to a listed size is Other.
  auto is = [&](double w, double h) { return pixels.width == w && pixels.height == h; };
  if (is(1242, 2208)) return QuestionScreenClass::Plus;
  if (is(1125, 2001)) return QuestionScreenClass::Zoomed;
  if (is(750, 1334)) return QuestionScreenClass::Standard;
  if (is(640, 960)) return QuestionScreenClass::Small;
  return QuestionScreenClass::Other;
}

ui::Rect keyWindowBounds() {
  auto window = ui::Application::shared()->keyWindow();
  // Falls back to the main screen's bounds before any key window exists.
  return window ? window->bounds() : ui::Screen::main().bounds();
}

// Line height for the one-line labels on both cards.
constexpr double kLineHeight = 22;

// A main-screen width of 768 points or more counts as the wide layout for the back button's
// margin.
bool isPad() { return ui::Screen::main().bounds().width() >= 768; }

std::shared_ptr<ui::Label> label(const std::string& text, double size, const ui::Color& colour) {
  auto label = ui::Label::make();
  label->setText(text);
  label->setFont(ui::Font::system(size));
  label->setTextColor(colour);
  return label;
}

std::shared_ptr<ui::Button> button(const std::string& title, double size, const ui::Color& colour) {
  auto button = ui::Button::make(ui::ButtonType::Custom);
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitleColor(colour, ui::ControlState::Normal);
  button->titleLabel()->setFont(ui::Font::system(size));
  return button;
}

std::string questionText(const ModelValue& value) { return value.isNil() ? std::string() : value.description(); }

// Index 0 is stored for result 0 and index 1 for result 1; each entry is one '|'-separated string,
// saved as it stands.
const char* const kTags[] = {"霜庭3|情缘|武侠|歌曲|音乐|漫画|小说|接龙|古风|糗事|吃货|宠物|美女|蛇精病",
                             "青岚画会|情缘|蛇精病|苇团|同人|动漫|条漫|漫画|二次元|逗比|门派歌|林舵爷|818|美女"};

// The questions of the bundled file; empty (and logged) when it is missing or malformed.
std::vector<std::shared_ptr<TVQGameQuestionItem>> readQuestions() {
  // Registers the model class under its name, once per process, so the translator below can build
  // TVQGameQuestionItem objects from JSON.
  base::runRegistrationOnce("kestrel.shell.question.models", [] {
    base::ClassRegistry::add<JSONModel, TVQGameQuestionItem>("TVQGameQuestionItem");
  });
  auto path = base::Sandbox::pathForResource("question", "json");
  auto content = path ? base::files::read(*path) : std::nullopt;
  if (!content) {
    base::log::warning("questionnaire", "no question file");
    return {};
  }
  // Parsing with exceptions off gives a discarded value on malformed text, which fails the
  // is_object check below.
  auto json = nlohmann::json::parse(*content, nullptr, false);
  if (!json.is_object() || !json.contains("questions")) {
    base::log::warning("questionnaire", "the question file is not an object with \"questions\"");
    return {};
  }
  auto list = TranslatorHelper::translateCollectionFromJSON<TVQGameQuestionItem>(json["questions"], "TVQGameQuestionItem");
  std::vector<std::shared_ptr<TVQGameQuestionItem>> questions;
  // A failed translation or null entries are dropped, so the result holds only built items.
  if (list) {
    for (auto& item : *list) {
      if (item) questions.push_back(item);
    }
  }
  return questions;
}

}  // namespace

// ---- Option row -------------------------------------------------------------------------------

std::shared_ptr<QuestionItemView> QuestionItemView::make(const ui::Rect& frame) {
  auto row = std::make_shared<QuestionItemView>(frame);
  // Split from construction so the subviews are built on a fully made row.
  row->build();
  return row;
}

void QuestionItemView::build() {
  // The pill background begins at x 25, behind the 55x55 avatar, whose radius of 27.5 makes it a
  // circle; the title starts at x 60, just right of the avatar.
  backGroundView = std::make_shared<ui::View>(ui::Rect(25, 13, 205, 29));
  backGroundView->setBackgroundColor(ui::Color::rgb255(232, 233, 234));
  backGroundView->layer()->setCornerRadius(14.5);
  avatarImageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 55, 55));
  avatarImageView->layer()->setCornerRadius(27.5);
  avatarImageView->layer()->setBorderWidth(2);
  avatarImageView->layer()->setBorderColor(ui::Color::rgb255(51, 190, 186));
  avatarImageView->setClipsToBounds(true);
  avatarImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
  titleLabel = label("", 14, ui::Color::rgb255(85, 85, 85));
  titleLabel->setFrame(ui::Rect(60, 19, 180, 17));
  addSubview(backGroundView);
  addSubview(avatarImageView);
  addSubview(titleLabel);
}

// ---- Question card ----------------------------------------------------------------------------

std::shared_ptr<QuesttionView> QuesttionView::defaultQuestView() {
  auto card = std::make_shared<QuesttionView>(keyWindowBounds());
  // build takes shared_from_this for its tap closures, so it can run only once the card is owned
  // by a shared_ptr.
  card->build();
  return card;
}

void QuesttionView::build() {
  auto bounds = this->bounds();
  auto screen = questionScreenClass();
  // The two larger screen classes move every row 15 points to the right.
  double shift = screen == QuestionScreenClass::Plus || screen == QuestionScreenClass::Zoomed ? 15 : 0;
  std::weak_ptr<QuesttionView> weak = std::static_pointer_cast<QuesttionView>(shared_from_this());
  // The option rows first: they are subviews 0 to 3.
  for (long n = 0; n < 4; ++n) {
    // Rows are 70 points apart and zigzag, with even rows at x 29 and odd rows at x 73 (before the
    // shift). On a Standard screen row 3 lies at y 375 to 430, and the page number sits 30 below
    // it, centred at y 460.
    double y = screen == QuestionScreenClass::Small ? 140 + 70 * n : 165 + 70 * n;
    auto row = QuestionItemView::make(ui::Rect(29 + 44 * (n % 2) + shift, y, 252, 55));
    // The tag and the captured n are the option index 0 to 3 that the tap reports.
    row->setTag(n);
    row->addGestureRecognizer(ui::TapGestureRecognizer::make([weak, n](ui::GestureRecognizer&) {
      auto self = weak.lock();
      if (self && self->CompletionBlock) self->CompletionBlock(n);
    }));
    addSubview(row);
  }
  beginTestLabel = label("哔哔哔-雷达启动，成分检测开始...", 14, Configuration::mainTintColor());
  beginTestLabel->setTextAlignment(ui::TextAlignment::Center);
  double screenWidth = ui::Screen::main().bounds().width();
  // Lines tall enough for their fonts: a 15-point line would clip the glyphs.
  beginTestLabel->setFrame(ui::Rect((bounds.width() - screenWidth) / 2, 80, screenWidth, kLineHeight));
  titleLabel = label("", 16, ui::Color::rgb255(51, 51, 51));
  titleLabel->setTextAlignment(ui::TextAlignment::Center);
  double titleTop = screen == QuestionScreenClass::Standard || screen == QuestionScreenClass::Plus || screen == QuestionScreenClass::Zoomed ? 120 : 110;
  titleLabel->setFrame(ui::Rect(0, titleTop, bounds.width(), kLineHeight));
  indexView = button("", 15, ui::Color::white());
  indexView->setBackgroundColor(Configuration::mainTintColor());
  indexView->layer()->setCornerRadius(17.5);
  indexView->setClipsToBounds(true);
  indexView->setFrame(ui::Rect(0, 0, 35, 35));
  indexView->setUserInteractionEnabled(false);  // the page number shows; it takes no taps
  indexView->setCenter(ui::Point(bounds.width() / 2, itemViewAtIndex(3)->frame().maxY() + 30));
  addSubview(beginTestLabel);
  addSubview(titleLabel);
  addSubview(indexView);
}

// Null for an index outside the subviews or for a subview that is not a row; only indexes 0 to 3
// are rows.
std::shared_ptr<QuestionItemView> QuesttionView::itemViewAtIndex(long index) const {
  if (index < 0 || index >= static_cast<long>(subviews().size())) return nullptr;
  return std::dynamic_pointer_cast<QuestionItemView>(subviews()[static_cast<size_t>(index)]);
}

void QuesttionView::setQuestionItem(const std::shared_ptr<TVQGameQuestionItem>& item) {
  questionItem = item;
  // A null item leaves the card's texts and images as they were.
  if (!item) return;
  const ModelValue* options[] = {&item->optionA, &item->optionB, &item->optionC, &item->optionD};
  static const char* const kSuffixes[] = {"-a", "-b", "-c", "-d"};
  for (long n = 0; n < 4; ++n) {
    auto row = itemViewAtIndex(n);
    if (!row) continue;
    row->titleLabel->setText(questionText(*options[n]));
    // Each option's image is the item's image value plus a suffix: an image value of x gives x-a
    // to x-d.
    row->avatarImageView->setImage(ui::Image::named(questionText(item->image) + kSuffixes[n]));
  }
  titleLabel->setText(questionText(item->title));
}

void QuesttionView::setupItem(const std::shared_ptr<TVQGameQuestionItem>& item, long index) {
  setQuestionItem(item);
  // The radar line shows only on the first question.
  beginTestLabel->setHidden(index != 0);
  // Shows the 1-based page over a fixed 5: index 0 gives "1/5".
  indexView->setTitle(std::to_string(index + 1) + "/5", ui::ControlState::Normal);
}

// ---- Result card ------------------------------------------------------------------------------

std::shared_ptr<AnswerView> AnswerView::defaultAnswerViewWithResult(long result) {
  auto card = std::make_shared<AnswerView>(keyWindowBounds());
  // build takes shared_from_this for the button closure, so it runs after make_shared; setResult
  // then fills the picture.
  card->build();
  card->setResult(result);
  return card;
}

void AnswerView::build() {
  auto bounds = this->bounds();
  double w = bounds.width(), h = bounds.height();
  titleImageView = button("你的次元属性", 14, ui::Color::rgb255(85, 85, 85));
  titleImageView->setBackgroundColor(ui::Color::rgb255(223, 237, 239));
  titleImageView->layer()->setCornerRadius(16);
  titleImageView->setClipsToBounds(true);
  // A button used as a rounded label; it takes no taps.
  titleImageView->setUserInteractionEnabled(false);
  titleImageView->setFrame(ui::Rect(0, 0, 145, 32));
  titleImageView->setCenter(ui::Point(w / 2, 101));
  statisImageView = std::make_shared<ui::ImageView>();
  opeartonBtn = button("开始愉快地玩耍吧", 14, ui::Color::white());
  opeartonBtn->setBackgroundColor(Configuration::mainTintColor());
  opeartonBtn->layer()->setCornerRadius(4);
  opeartonBtn->setClipsToBounds(true);
  // 23 points of margin on each side of the screen, centred 65 points above the card's bottom.
  opeartonBtn->setFrame(ui::Rect(0, 0, ui::Screen::main().bounds().width() - 46, 36));
  opeartonBtn->setCenter(ui::Point(w / 2, h - 65));
  std::weak_ptr<AnswerView> weak = std::static_pointer_cast<AnswerView>(shared_from_this());
  opeartonBtn->addTarget([weak](ui::Control&, const ui::Event*) {
    auto self = weak.lock();
    if (self && self->CompletionBlock) self->CompletionBlock();
  }, ui::ControlEvent::TouchUpInside);
  buttomLabel = label("", 14, ui::Color::rgb255(85, 85, 85));
  ui::AttributedString line("大量同好基友已为你准备好");
  line.setFont(ui::Font::system(14));
  line.setColor(ui::Color::rgb255(85, 85, 85));
  // Recolours a sub-range of the line over the grey base colour.
  line.setColor(ui::Color::rgb255(214, 166, 39), base::Range{2, 4});
  ui::ParagraphStyle centred;
  centred.alignment = ui::TextAlignment::Center;
  line.setParagraphStyle(centred);
  buttomLabel->setAttributedText(line);
  buttomLabel->setTextAlignment(ui::TextAlignment::Center);
  buttomLabel->setFrame(ui::Rect(0, 0, w, kLineHeight));
  // Centred 40 points above the start button's centre.
  buttomLabel->setCenter(ui::Point(w / 2, opeartonBtn->center().y - 40));
  addSubview(titleImageView);
  addSubview(statisImageView);
  addSubview(opeartonBtn);
  addSubview(buttomLabel);
}

void AnswerView::setResult(long result) {
  result_ = result;
  // Result 1 shows the C/D picture; any other value shows the A/B one.
  statisImageView->setImage(ui::Image::named(result == 1 ? "answer_cd" : "answer_ab"));
  statisImageView->sizeToFit();
  // Sized to the image itself and centred 150 points below the title pill.
  statisImageView->setCenter(ui::Point(bounds().width() / 2, titleImageView->frame().maxY() + 150));
}

// ---- Carousel ---------------------------------------------------------------------------------

std::shared_ptr<TVQQuestionSwipeView> TVQQuestionSwipeView::make(const ui::Rect& frame) {
  auto view = std::make_shared<TVQQuestionSwipeView>(frame);
  view->scroll_ = ui::ScrollView::makePaging(view->bounds());
  // Dragging is off, so pages change only through scrollToItemAtIndex and the user cannot skip
  // ahead or back by swiping.
  view->scroll_->setScrollEnabled(false);
  view->scroll_->setBounces(false);
  view->addSubview(view->scroll_);
  return view;
}

void TVQQuestionSwipeView::reloadData() {
  // No count callback, or a negative count, gives zero pages.
  long count = numberOfItems ? std::max(0L, numberOfItems()) : 0;
  for (auto& item : items_) {
    if (item) item->removeFromSuperview();
  }
  // Slots are filled lazily: only the current page is built here, and the others when they are
  // scrolled to.
  items_.assign(static_cast<size_t>(count), nullptr);
  auto size = bounds().size;
  scroll_->setFrame(bounds());
  scroll_->setContentSize(ui::Size(size.width * static_cast<double>(count), size.height));
  // Keeps the current page in range for the new count. With 6 pages, a current_ of 8 becomes 5;
  // with none it becomes 0, and loadItem then does nothing.
  current_ = std::clamp(current_, 0L, std::max(0L, count - 1));
  scroll_->setContentOffset(ui::Point(size.width * static_cast<double>(current_), 0));
  loadItem(current_);
}

void TVQQuestionSwipeView::loadItem(long index) {
  if (index < 0 || index >= static_cast<long>(items_.size()) || !viewForItemAtIndex) return;
  auto& slot = items_[static_cast<size_t>(index)];
  // The slot's existing view is offered for reuse; a different view returned replaces it in the
  // scroll view.
  auto view = viewForItemAtIndex(index, slot);
  if (slot && slot != view) slot->removeFromSuperview();
  slot = view;
  if (!view) return;
  auto size = bounds().size;
  // Page n sits at n times the view's width, matching the content offsets that reloadData and step
  // use.
  view->setFrame(ui::Rect(size.width * static_cast<double>(index), 0, size.width, size.height));
  if (view->superview() != scroll_) scroll_->addSubview(view);
}

ui::ViewPtr TVQQuestionSwipeView::itemViewAtIndex(long index) const {
  if (index < 0 || index >= static_cast<long>(items_.size())) return nullptr;
  return items_[static_cast<size_t>(index)];
}

void TVQQuestionSwipeView::scrollToItemAtIndex(long index, double duration) {
  if (index < 0 || index >= static_cast<long>(items_.size())) return;
  // The page that comes into view is built now, from the state of this moment.
  loadItem(index);
  double from = scroll_->contentOffset().x;
  double to = bounds().width() * static_cast<double>(index);
  // current_ moves to the target at the start, so currentItemIndex already reports the new page
  // while the animation runs.
  current_ = index;
  scrolling_ = true;
  // The duration is at least one frame, which keeps step from dividing by zero. Bumping
  // generation_ makes any earlier chain of steps stop at its next frame.
  step(from, to, 0, std::max(duration, ui::ScrollView::kFrameInterval), ++generation_);
}

// One frame of a scroll; a newer scroll ends an older one.
void TVQQuestionSwipeView::step(double from, double to, double elapsed, double duration, unsigned generation) {
  if (generation != generation_) return;
  // Elapsed time advances by the nominal frame interval per call, not by measured time.
  double t = std::min(1.0, elapsed / duration);
  // Smoothstep easing: t 0.25 gives 0.15625 and t 0.5 gives 0.5, and t 1 lands exactly on the
  // target offset.
  double eased = t * t * (3 - 2 * t);
  scroll_->setContentOffset(ui::Point(from + (to - from) * eased, 0));
  if (t >= 1) {
    scrolling_ = false;
    // Fires only for the latest scroll, and only when it completes.
    if (didEndScrollingAnimation) didEndScrollingAnimation();
    return;
  }
  std::weak_ptr<TVQQuestionSwipeView> weak = std::static_pointer_cast<TVQQuestionSwipeView>(shared_from_this());
  // Holds the view weakly, so a released view stops the animation.
  base::RunLoop::main().after(ui::ScrollView::kFrameInterval, [weak, from, to, elapsed, duration, generation] {
    if (auto self = weak.lock()) self->step(from, to, elapsed + ui::ScrollView::kFrameInterval, duration, generation);
  });
}

// ---- Quiz -------------------------------------------------------------------------------------

std::shared_ptr<TVQGameQuestionView> TVQGameQuestionView::defaultQuestionView() {
  auto view = std::make_shared<TVQGameQuestionView>(keyWindowBounds());
  // setup takes shared_from_this for its closures, so it runs after make_shared.
  view->setup();
  return view;
}

const std::shared_ptr<TVQQuestionSwipeView>& TVQGameQuestionView::swipeView() {
  // Created on first access with the bounds at that moment.
  if (!swipeView_) swipeView_ = TVQQuestionSwipeView::make(bounds());
  return swipeView_;
}

const std::shared_ptr<ui::Button>& TVQGameQuestionView::jumpButton() {
  if (!jumpButton_) {
    jumpButton_ = button("跳过>", 14, ui::Color::rgb255(85, 85, 85));
    jumpButton_->setFrame(ui::Rect(bounds().width() - 60, 30, 60, 25));
  }
  return jumpButton_;
}

const std::shared_ptr<ui::Button>& TVQGameQuestionView::backWard() {
  if (!backWard_) {
    backWard_ = button("上一题", 13, ui::Color::white());
    backWard_->setBackgroundColor(Configuration::mainTintColor());
    backWard_->layer()->setCornerRadius(4);
    backWard_->setClipsToBounds(true);
    // The bottom margin is 40 on wide screens and 50 otherwise; a 667-point-tall view puts the
    // button at y 592.
    double bottom = isPad() ? 40 : 50;
    backWard_->setFrame(ui::Rect(10, bounds().height() - bottom - 25, 65, 25));
  }
  return backWard_;
}

void TVQGameQuestionView::setup() {
  auto background = std::make_shared<ui::ImageView>(ui::Image::named("question_bk"));
  background->setFrame(bounds());
  background->setContentMode(ui::ContentMode::ScaleAspectFill);
  background->setClipsToBounds(true);
  addSubview(background);
  std::weak_ptr<TVQGameQuestionView> weak = std::static_pointer_cast<TVQGameQuestionView>(shared_from_this());
  auto& carousel = swipeView();
  // One page per question plus a final result page.
  carousel->numberOfItems = [] { return kQuestionCount + 1; };
  carousel->viewForItemAtIndex = [weak](long index, const ui::ViewPtr& reusing) -> ui::ViewPtr {
    auto self = weak.lock();
    return self ? self->pageView(index, reusing) : nullptr;
  };
  carousel->didEndScrollingAnimation = [weak] {
    if (auto self = weak.lock()) self->scrollDidEnd();
  };
  addSubview(carousel);
  // The getters create the buttons, so they must run before the lines below use jumpButton_ and
  // backWard_ directly.
  addSubview(jumpButton());
  // Shown from the start: on the first question it does nothing, and it goes with the first
  // page change.
  addSubview(backWard());
  jumpButton_->addTarget([weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->jumpButtonClicked();
  }, ui::ControlEvent::TouchUpInside);
  backWard_->addTarget([weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->backWardClicked();
  }, ui::ControlEvent::TouchUpInside);
  // Questions must be loaded before reloadData builds page 0 from them.
  dataSource = readQuestions();
  carousel->reloadData();
}

ui::ViewPtr TVQGameQuestionView::pageView(long index, const ui::ViewPtr& reusing) {
  std::weak_ptr<TVQGameQuestionView> weak = std::static_pointer_cast<TVQGameQuestionView>(shared_from_this());
  if (index >= kQuestionCount) {
    // The result is computed when the result page is built, which happens in scrollToItemAtIndex
    // after answer has counted the last choice; it is then captured for the start button.
    long result = currentResult();
    auto card = AnswerView::defaultAnswerViewWithResult(result);
    card->CompletionBlock = [weak, result] {
      auto self = weak.lock();
      if (self && self->CompletionBlock) self->CompletionBlock(result);
    };
    return card;
  }
  // A page already built for this index is refilled rather than rebuilt.
  auto card = std::dynamic_pointer_cast<QuesttionView>(reusing);
  if (!card) card = QuesttionView::defaultQuestView();
  // A file with fewer questions leaves its cards empty rather than failing.
  auto item = index < static_cast<long>(dataSource.size()) ? dataSource[static_cast<size_t>(index)] : nullptr;
  card->setupItem(item, index);
  card->CompletionBlock = [weak](long option) {
    if (auto self = weak.lock()) self->answer(option);
  };
  return card;
}

void TVQGameQuestionView::answer(long option) {
  // One answer per page turn: a second tap while the card slides away counts nothing.
  if (swipeView_->isScrolling()) return;
  // Options 0 and 1 add to abCount, and 2 and 3 add to cdCount.
  if (option == 0 || option == 1) {
    ++abCount;
  } else if (option == 2 || option == 3) {
    ++cdCount;
  }
  long page = swipeView_->currentItemIndex();
  // Leaving the last question, the back button is hidden before the slide to the result.
  if (page == kQuestionCount - 1) backWard_->setHidden(true);
  // Blocks taps until scrollDidEnd turns them back on after the slide.
  swipeView_->setUserInteractionEnabled(false);
  swipeView_->scrollToItemAtIndex(page + 1, kPageDuration);
}

void TVQGameQuestionView::scrollDidEnd() {
  long page = swipeView_->currentItemIndex();
  // No going back from the first page or from the result page.
  backWard_->setHidden(page == 0 || page == kQuestionCount);
  swipeView_->setUserInteractionEnabled(true);
}

void TVQGameQuestionView::backWardClicked() {
  long page = swipeView_->currentItemIndex();
  // Works only from question pages 1 to kQuestionCount - 1, and not during a slide.
  if (page < 1 || page > kQuestionCount - 1 || swipeView_->isScrolling()) return;
  swipeView_->scrollToItemAtIndex(page - 1, kPageDuration);
}

void TVQGameQuestionView::jumpButtonClicked() {
  // Skipping finishes with result 0, which selects the first tag string.
  if (CompletionBlock) CompletionBlock(0);
}

// ---- Controller -------------------------------------------------------------------------------

void TVQGameQuestionViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  // The status bar stays hidden for the quiz; finish shows it again.
  ui::Application::shared()->setStatusBarHidden(true, true);
  questionView_ = TVQGameQuestionView::defaultQuestionView();
  questionView_->setFrame(view()->bounds());
  // Lets the quiz resize along with the controller's view.
  questionView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  std::weak_ptr<TVQGameQuestionViewController> weak =
      std::static_pointer_cast<TVQGameQuestionViewController>(shared_from_this());
  questionView_->CompletionBlock = [weak](long result) {
    if (auto self = weak.lock()) self->finish(result);
  };
  view()->addSubview(questionView_);
}

std::optional<std::string> TVQGameQuestionViewController::generateQuestionStrings(const std::string& result) {
  // Only "0" and "1" have tags; any other result gives nullopt, and finish then stores nothing.
  if (result == "0") return std::string(kTags[0]);
  if (result == "1") return std::string(kTags[1]);
  return std::nullopt;
}

void TVQGameQuestionViewController::finish(long result) {
  // Runs once: the start button and skip both end the quiz.
  if (!questionView_->CompletionBlock) return;
  // Keeps the controller alive for the rest of this call, through the root controller's
  // replacement.
  auto keepAlive = shared_from_this();
  // Clearing the closure is what makes a later call return at the guard above.
  questionView_->CompletionBlock = nullptr;
  ui::Application::shared()->setStatusBarHidden(false, true);
  auto defaults = base::UserDefaults::standard();
  if (auto tags = generateQuestionStrings(std::to_string(result))) {
    defaults->setString(kTagsKey, *tags);
    defaults->synchronize();
  }
  // The root is replaced only when the application delegate is a TVQRootControllerHost.
  if (auto app = std::dynamic_pointer_cast<TVQRootControllerHost>(ui::Application::shared()->delegate())) {
    app->setupNewRootViewController();
  }
  // The guide is shown after the new root controller is set up.
  TVQGameGuidePageManager::manager()->showChannelListGuide();
}
