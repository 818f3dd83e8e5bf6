/*
 * Builds one label per item, lays them out evenly in a row, and switches their texts between the
 * password held in TodayWidgetGlobals and fixed placeholder texts. A touch runs the tap block and
 * shows the last password. While the widget is locked, the touch also puts the unlock text back
 * three seconds later.
 */
#include "vesko/views/qztvq_game_scret_segment_view.h"

#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/ui/window/screen.h"
#include "vesko/today_widget_globals.h"

namespace {

constexpr double kNarrowScreenWidth = 375;
constexpr double kNarrowGap = 6;
constexpr double kGap = 10;
constexpr double kLockedTextDelay = 3;

}  // namespace

const QZTVQGameScretSegmentView::Texts& QZTVQGameScretSegmentView::firstText() {
  static const Texts texts{"0", "0", "0", "0", "0", "0"};
  return texts;
}

const QZTVQGameScretSegmentView::Texts& QZTVQGameScretSegmentView::initialisingText() {
  static const Texts texts{"初", "始", "化", "中", "。", "。"};
  return texts;
}

const QZTVQGameScretSegmentView::Texts& QZTVQGameScretSegmentView::unlockText() {
  static const Texts texts{"获", "取", "最", "新", "密", "保"};
  return texts;
}

const QZTVQGameScretSegmentView::Texts& QZTVQGameScretSegmentView::compatibleText() {
  static const Texts texts{"*", "点", "击", "开", "启", "*"};
  return texts;
}

// The labels are added only after make_shared, because the view must already be shared to become
// their superview; Key keeps construction going through make.
std::shared_ptr<QZTVQGameScretSegmentView> QZTVQGameScretSegmentView::make(const Texts& items) {
  auto view = std::make_shared<QZTVQGameScretSegmentView>(Key(), items);
  for (const auto& label : view->labelsArray_) view->addSubview(label);
  return view;
}

QZTVQGameScretSegmentView::QZTVQGameScretSegmentView(Key, const Texts& items) {
  // The password changes with each period by itself: part of a still widget that redraws.
  layer()->setRedrawsByDesign(true);
  for (const auto& item : items) {
    auto label = ui::Label::make();
    label->setText(item);
    label->setTextColor(ui::Color::white());
    label->setFont(ui::Font::system(20));
    label->setBackgroundColor(ui::Color(0, 0, 0, 0.4));
    label->layer()->setCornerRadius(5);
    label->setClipsToBounds(true);
    label->setTextAlignment(ui::TextAlignment::Center);
    labelsArray_.push_back(std::move(label));
  }
}

void QZTVQGameScretSegmentView::layoutSubviews() {
  if (labelsArray_.empty()) return;
  // Example: on a 320-point screen the gap is 6; with bounds 300 wide and six labels, each is (300
  // − 5 × 6) / 6 = 45 wide, and label i sits at x = i × 51.
  double gap = ui::Screen::main().bounds().size.width < kNarrowScreenWidth ? kNarrowGap : kGap;
  auto size = bounds().size;
  double count = static_cast<double>(labelsArray_.size());
  double width = (size.width - gap * (count - 1)) / count;
  for (size_t i = 0; i < labelsArray_.size(); ++i) {
    labelsArray_[i]->setFrame(ui::Rect(static_cast<double>(i) * (width + gap), 0, width, size.height));
  }
}

void QZTVQGameScretSegmentView::showPWD() {
  const auto& password = TodayWidgetGlobals::shared().global_dynamicPwd;
  if (password) {
    updateSecretString(*password);
  } else {
    setTextToShow(initialisingText());
  }
}

void QZTVQGameScretSegmentView::showUnlockText() { setTextToShow(unlockText()); }

void QZTVQGameScretSegmentView::setTextToShow(const Texts& texts) {
  // Extra texts or extra labels are ignored; a label past the end of the texts keeps its old text.
  for (size_t i = 0; i < texts.size() && i < labelsArray_.size(); ++i) labelsArray_[i]->setText(texts[i]);
}

void QZTVQGameScretSegmentView::updateSecretString(const std::string& secret) {
  size_t offset = 0;
  // decodeNext advances `offset` past one character, so a multi-byte character fills a single box
  // rather than being split.
  for (size_t i = 0; i < labelsArray_.size() && offset < secret.size(); ++i) {
    size_t start = offset;
    base::text::decodeNext(secret, offset);
    labelsArray_[i]->setText(secret.substr(start, offset - start));
  }
}

void QZTVQGameScretSegmentView::touchesBegan(const ui::TouchSet&, const ui::Event&) {
  if (tapViewWhenLocked_) tapViewWhenLocked_();
  showPWD();
  if (TodayWidgetGlobals::shared().kIsLocked) {
    // The delayed block holds the view strongly, so it lives until the unlock text is back;
    // sharedAs may give null, hence the check.
    auto self = sharedAs<QZTVQGameScretSegmentView>();
    base::RunLoop::main().after(kLockedTextDelay, [self] {
      if (self) self->showUnlockText();
    });
  }
}
