// The mail composer's sheet: a bar with "取消", the subject and "发送" over the recipients,
// the subject, the body and the attachments.
#include <cstdio>

#include "platform/sdk/composer_sheet.h"
#include "platform/sdk/composers.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/window/screen.h"

namespace sdk {

namespace {

constexpr double kBarHeight = 64;  // the status bar's 20 and the bar's 44
constexpr double kRowHeight = 44;
constexpr double kMargin = 15;
constexpr ui::Color kTint = ui::Color::rgb255(0, 122, 255);

// A half-point grey rule that runs from the left margin to the right edge of a view `width` wide.
std::shared_ptr<ui::View> hairline(double y, double width) {
  auto line = ui::View::make(ui::Rect(kMargin, y, width - kMargin, 0.5));
  line->setBackgroundColor(ui::Color::white(0.8));
  return line;
}

}  // namespace

namespace sheet {

// Joins the items with ", ": {"a", "b"} gives "a, b", and an empty list gives an empty string.
std::string listText(const std::vector<std::string>& list) {
  std::string out;
  for (const auto& item : list) out += (out.empty() ? "" : ", ") + item;
  return out;
}

void addMessageLines(ui::View& root, double top, double width, const std::vector<std::string>& rows,
                     const std::string& body, const std::vector<ComposerAttachment>& attachments,
                     std::vector<std::shared_ptr<ui::Label>>& lines) {
  // Lays out from top to bottom: one 44-point label per row with a rule on its bottom edge, then
  // the body, then a box per attachment. `lines` receives the row labels, the body label, then
  // each attachment's name and size, which is the order lineLabels() reports.
  double y = top;
  for (const auto& text : rows) {
    auto label = ui::Label::make(ui::Rect(kMargin, y, width - 2 * kMargin, kRowHeight));
    label->setText(text);
    label->setFont(ui::Font::system(15));
    label->setTextColor(ui::Color::black());
    root.addSubview(label);
    lines.push_back(label);
    y += kRowHeight;
    root.addSubview(hairline(y - 0.5, width));
  }

  auto bodyLabel = ui::Label::make(ui::Rect(kMargin, y + 10, width - 2 * kMargin, 0));
  bodyLabel->setText(body);
  bodyLabel->setFont(ui::Font::system(15));
  bodyLabel->setNumberOfLines(0);
  bodyLabel->sizeToFit();
  // The body wraps over as many lines as it needs and is never shorter than 20 points, so an empty
  // body still takes space. With top 64 and three rows, the body starts at 64 + 3 × 44 + 10 = 206.
  bodyLabel->setFrame(ui::Rect(kMargin, y + 10, width - 2 * kMargin, std::max(20.0, bodyLabel->frame().size.height)));
  root.addSubview(bodyLabel);
  lines.push_back(bodyLabel);
  // Attachments begin 20 points below the body.
  y = bodyLabel->frame().origin.y + bodyLabel->frame().size.height + 20;

  for (const auto& attachment : attachments) {
    auto box = ui::View::make(ui::Rect(kMargin, y, width - 2 * kMargin, 56));
    box->setBackgroundColor(ui::Color::white(0.95));
    box->layer()->setCornerRadius(6);
    root.addSubview(box);
    auto name = ui::Label::make(ui::Rect(12, 8, box->bounds().size.width - 24, 20));
    name->setText(attachment.fileName);
    name->setFont(ui::Font::system(15));
    box->addSubview(name);
    auto size = ui::Label::make(ui::Rect(12, 30, box->bounds().size.width - 24, 18));
    size->setText(byteCountText(attachment.data.size()));
    size->setFont(ui::Font::system(13));
    size->setTextColor(ui::Color::gray());
    box->addSubview(size);
    lines.push_back(name);
    lines.push_back(size);
    // Each step is a 56-point box plus an 8-point gap.
    y += 64;
  }
}

}  // namespace sheet

std::string byteCountText(std::size_t bytes) {
  // Below 1024 the exact count is shown, as in "12 B".
  if (bytes < 1024) return std::to_string(bytes) + " B";
  const char* units[] = {"KB", "MB", "GB"};
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  // Divides by 1024 until the value is under 1024 or the unit is GB, the last one. 1536 gives "1.5
  // KB", 2411725 gives "2.3 MB", and anything larger stays in GB.
  while (value >= 1024 && unit < 2) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  // One decimal place, rounded by printf.
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

void MailComposer::loadView() {
  auto bounds = ui::Screen::main().bounds();
  double width = bounds.size.width;
  auto root = ui::View::make(bounds);
  root->setBackgroundColor(ui::Color::white());

  auto bar = ui::View::make(ui::Rect(0, 0, width, kBarHeight));
  bar->setBackgroundColor(ui::Color::white(0.97));
  root->addSubview(bar);
  auto title = ui::Label::make(ui::Rect(80, 20, width - 160, 44));
  // An empty subject titles the bar "新邮件".
  title->setText(subject_.empty() ? "新邮件" : subject_);
  title->setFont(ui::Font::boldSystem(17));
  title->setTextAlignment(ui::TextAlignment::Center);
  bar->addSubview(title);
  // The button actions hold only a weak pointer, so the buttons the composer keeps do not keep the
  // composer alive, and a tap after the composer is gone does nothing.
  std::weak_ptr<MailComposer> weak = sharedAs<MailComposer>();
  cancelButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(8, 20, 60, 44));
  cancelButton_->setTitle("取消", ui::ControlState::Normal);
  cancelButton_->setTitleColor(kTint, ui::ControlState::Normal);
  cancelButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->userCancel();
      },
      ui::ControlEvent::TouchUpInside);
  bar->addSubview(cancelButton_);
  sendButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 68, 20, 60, 44));
  sendButton_->setTitle("发送", ui::ControlState::Normal);
  sendButton_->setTitleColor(kTint, ui::ControlState::Normal);
  sendButton_->titleLabel()->setFont(ui::Font::boldSystem(17));
  sendButton_->addTarget(
      [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->userSend();
      },
      ui::ControlEvent::TouchUpInside);
  bar->addSubview(sendButton_);
  root->addSubview(hairline(kBarHeight - 0.5, width + kMargin));

  // Cleared so that loading the view again does not append a second set of labels.
  lines_.clear();
  std::vector<std::string> rows = {"收件人：" + sheet::listText(to_)};
  // The Cc row appears only when there are Cc recipients; Bcc recipients are never shown.
  if (!cc_.empty()) rows.push_back("抄送：" + sheet::listText(cc_));
  rows.push_back("主题：" + subject_);
  // The rows start just under the bar.
  sheet::addMessageLines(*root, kBarHeight, width, rows, body_, attachments_, lines_);
  setView(root);
}

}  // namespace sdk
