/*
 * Builds the message detail page: a scroll view holding the message's text and, below it, one
 * TVQMessageInfoView row for each object in cardInfoArray. Each row is a caption over a code, with
 * an optional copy button. make creates the page through the class registry under the
 * message-detail page name. desString and cardInfoArray must be set before the view loads, because
 * setupView, called from viewDidLoad, reads them then. loadView makes a scroll view the page's
 * view, setupView creates the labels and rows, and viewDidLayoutSubviews stacks them top to bottom
 * and sets the scroll extent from the last row.
 */
#include "kestrel/personal/messages/tvq_message_info_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kestrel/core/skin/configuration.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/base/class_registry.h"
#include "platform/base/log.h"
#include "platform/base/pasteboard.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/geometry/path.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/window/screen.h"

namespace {

constexpr double kMessageInfoSideMargin = 17;
constexpr double kMessageInfoBottomMargin = 10;

// Grey levels are given on a 0–255 scale and become a white component of level / 255, so 255 is
// white and 0 is black.
ui::Color messageInfoGrey(int level) { return ui::Color::white(level / 255.0); }

std::shared_ptr<ui::Label> messageInfoLabel(int grey, double fontSize) {
  auto label = ui::Label::make();
  label->setTextColor(messageInfoGrey(grey));
  label->setFont(ui::Font::system(fontSize));
  return label;
}

// "value" as "%@" shows it: a text as it is, anything else as its JSON text.
std::string messageInfoValueText(const nlohmann::json& value) {
  // A missing key arrives here as JSON null and shows as an empty text rather than "null"; a
  // number such as 12345 shows as 12345 and true shows as true.
  if (value.is_null()) return "";
  return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

TVQMessageInfoView::TVQMessageInfoView(const ui::Rect& frame) : ui::View(frame) {
  titleLabel_ = messageInfoLabel(85, 15);
  contentLabel_ = messageInfoLabel(136, 14);
  contentLabel_->setBackgroundColor(ui::Color::white(1));
  copyingButton_ = ui::Button::make();
  copyingButton_->setTitle("复制", ui::ControlState::Normal);
  copyingButton_->setTitleColor(ui::Color::white(1), ui::ControlState::Normal);
  copyingButton_->titleLabel()->setFont(ui::Font::system(14));
  copyingButton_->setBackgroundColor(Configuration::mainTintColor());
  // Only the right-hand corners are rounded.
  copyingButton_->layer()->setCornerRadius(5);
  copyingButton_->layer()->setMaskedCorners(ui::kCornerTopRight | ui::kCornerBottomRight);
  copyingButton_->setClipsToBounds(true);
  copyingButton_->addTarget([this](ui::Control&, const ui::Event*) { copyingButtonClicked(); }, ui::ControlEvent::TouchUpInside);
  addSubview(titleLabel_);
  addSubview(contentLabel_);
  addSubview(copyingButton_);
}

void TVQMessageInfoView::setShouldShowCopyingButton(bool show) {
  shouldShowCopyingButton_ = show;
  // Hiding alone would still leave the content narrowed; the layout pass that follows also gives
  // the button zero width.
  copyingButton_->setHidden(!show);
  setNeedsLayout();
}

void TVQMessageInfoView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double width = bounds().width(), height = bounds().height();
  // With a 341-point row and the button shown, the content label is 277 points wide and the button
  // sits at x 277; with it hidden, the content takes all 341.
  const double buttonWidth = shouldShowCopyingButton_ ? kButtonWidth : 0;
  titleLabel_->setFrame(ui::Rect(0, 0, width, kCaptionHeight));
  copyingButton_->setFrame(ui::Rect(width - buttonWidth, kCaptionHeight, buttonWidth, height - kCaptionHeight));
  contentLabel_->setFrame(ui::Rect(0, kCaptionHeight, width - buttonWidth, height - kCaptionHeight));
}

void TVQMessageInfoView::copyingButtonClicked() {
  const std::string code = contentLabel_->text();
  // The label's current text is what gets copied, so an empty code only brings up a notice and
  // leaves the pasteboard as it was.
  if (code.empty()) {
    UIViewControllerAdditions::showHUDInWindow("无可复制内容");
    return;
  }
  base::Pasteboard::general()->setString(code);
  UIViewControllerAdditions::showHUDInWindow("复制成功");
}

std::shared_ptr<TVQMessageInfoController> TVQMessageInfoController::make() {
  auto page = base::ClassRegistry::create<ui::ViewController>(page_names::kMessageDetail);
  // A registered class of another type also casts to null here, and is logged the same way as a
  // missing one.
  auto detail = std::dynamic_pointer_cast<TVQMessageInfoController>(page);
  if (!detail) base::log::error("router", "no page class registered as TVQMessageInfoController; nothing opens");
  return detail;
}

void TVQMessageInfoController::loadView() {
  // The page scrolls as a whole.
  scrollView_ = std::make_shared<ui::ScrollView>(ui::Screen::main().bounds());
  scrollView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  setView(scrollView_);
}

void TVQMessageInfoController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(Configuration::mainBackgroundColor());
  // The content starts below the bars instead of extending under them.
  setEdgesForExtendedLayout(ui::RectEdge::None);
  setupView();
}

void TVQMessageInfoController::setupView() {
  titleLabel_ = messageInfoLabel(85, 15);
  contentLabel_ = messageInfoLabel(136, 15);
  // Zero lines means any number, so the full message text wraps instead of being cut.
  contentLabel_->setNumberOfLines(0);
  contentLabel_->setText(desString);
  view()->addSubview(titleLabel_);
  view()->addSubview(contentLabel_);
  // Rows from an earlier call are removed first, so calling setupView again does not stack
  // duplicate rows.
  for (auto& row : rows_) row->removeFromSuperview();
  rows_.clear();
  const nlohmann::json* cards = cardInfoArray.structured();
  if (cards && cards->is_array()) {
    for (const auto& card : *cards) {
      if (!card.is_object()) continue;
      auto row = std::make_shared<TVQMessageInfoView>();
      // copyBtn goes through ModelValue, so its truth follows ModelValue's boolValue; a missing
      // key passes JSON null.
      row->setShouldShowCopyingButton(ModelValue::fromJSON(card.value("copyBtn", nlohmann::json())).boolValue());
      row->titleLabel()->setText(messageInfoValueText(card.value("label", nlohmann::json())));
      row->contentLabel()->setText(messageInfoValueText(card.value("value", nlohmann::json())));
      view()->addSubview(row);
      rows_.push_back(row);
    }
  }
  view()->setNeedsLayout();
}

void TVQMessageInfoController::viewDidLayoutSubviews() {
  ui::ViewController::viewDidLayoutSubviews();
  // A layout pass that runs before setupView has nothing to place.
  if (!titleLabel_) return;
  const double width = std::max(0.0, view()->bounds().width() - 2 * kMessageInfoSideMargin);
  titleLabel_->setFrame(ui::Rect(kMessageInfoSideMargin, 30, width, 1));
  // Measured against a practically unlimited height, so the full height of the wrapped text comes
  // back.
  const double textHeight = contentLabel_->sizeThatFits(ui::Size(width, 1e6)).height;
  // The title is a 1-point strip at y 30, so the text starts at y 39.
  contentLabel_->setFrame(ui::Rect(kMessageInfoSideMargin, titleLabel_->frame().maxY() + 8, width, textHeight));
  double bottom = contentLabel_->frame().maxY();
  bool first = true;
  for (const auto& row : rows_) {
    // The first row sits 40 points below the text and each later row 24 below the one before, each
    // 65 tall: text ending at 100 gives rows at 140–205 and 229–294.
    row->setFrame(ui::Rect(kMessageInfoSideMargin, bottom + (first ? kFirstRowGap : kRowGap), width, kRowHeight));
    bottom = row->frame().maxY();
    first = false;
  }
  // The scroll extent runs to the last row's bottom plus a 10-point margin, so the whole column
  // can be scrolled into view.
  if (scrollView_) scrollView_->setContentSize(ui::Size(view()->bounds().width(), bottom + kMessageInfoBottomMargin));
}
