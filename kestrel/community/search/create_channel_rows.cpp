/*
 * Builds the rows of the channel creation form: cover, name, category and description, plus a code
 * row and a switch row. Each constructor creates its subviews with starting frames, and
 * layoutSubviews recomputes them from the current bounds, so the rows adapt to their width. Two
 * helpers give the labels a shared font and colour, and give the rows a white background with no
 * selection highlight. The name row must come from make(), which sets the field's delegate and
 * registers the text-change observer that enforces the length limit; the destructor removes that
 * observer. The category value label is added to the cell rather than its content view, so its
 * layout uses the cell's bounds.
 */
#include "kestrel/community/search/create_channel_rows.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_game_create_channel_data_source_manager.h"
#include "kestrel/community/search/tvq_game_search_history.h"
#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/models/td_upload_service_item.h"
#include "kestrel/core/network/upload/td_upload_service.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "platform/base/input_mode.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/ui/animation/view_animation.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace {

// This is the left inset every row's label starts from, so the row titles line up in one column.
constexpr double kCreateRowLabelX = 10;

// The frame given here is only a starting value; each row's layoutSubviews sets the final one.
std::shared_ptr<ui::Label> createRowLabel(const std::string& text, const ui::Rect& frame) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(ui::Font::system(15));
  label->setTextColor(kCreateRowLabelColour);
  return label;
}

// The form's cells show no selection and keep their own look.
void plainCreateRow(BaseTableViewCell& cell) {
  // With no highlight, tapping the cover or category row leaves no grey flash behind the action it
  // starts.
  cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell.setBackgroundColor(ui::Color::white());
  cell.contentView()->setBackgroundColor(ui::Color::white());  // the same white under the accessory
}

}  // namespace

// ---- Rows --------------------------------------------------------------------------------------

std::shared_ptr<TVQCreateChannelAvatarCell> TVQCreateChannelAvatarCell::make() {
  return std::make_shared<TVQCreateChannelAvatarCell>();
}

TVQCreateChannelAvatarCell::TVQCreateChannelAvatarCell() : BaseTableViewCell(ui::TableViewCellStyle::Default, "avatar") {
  plainCreateRow(*this);
  // The height 63 matches the cover row's height in the form's table; layoutSubviews later
  // stretches the label to the real bounds.
  label_ = createRowLabel("选择头像", ui::Rect(kCreateRowLabelX, 0, 120, 63));
  contentView()->addSubview(label_);
  avatar_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 50, 50));
  // A corner radius of half the 50-point side makes the picture round, and clipsToBounds cuts the
  // image to that circle.
  avatar_->layer()->setCornerRadius(25);
  avatar_->setClipsToBounds(true);
  avatar_->setContentMode(ui::ContentMode::ScaleAspectFill);
  avatar_->setImage(UIViewAdditions::skinImageWithImageName("avatar_placeholder"));
  contentView()->addSubview(avatar_);
}

void TVQCreateChannelAvatarCell::setupCellWithImage(const ui::ImagePtr& image) {
  // A null image puts the skin placeholder back, so the row never shows an empty circle.
  avatar_->setImage(image ? image : UIViewAdditions::skinImageWithImageName("avatar_placeholder"));
}

void TVQCreateChannelAvatarCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const ui::Rect bounds = contentView()->bounds();
  label_->setFrame(ui::Rect(kCreateRowLabelX, 0, 120, bounds.height()));
  // The picture is 10 points from the right edge and vertically centred. In a 320 by 63 row it
  // lands at (260, 6.5).
  avatar_->setFrame(ui::Rect(bounds.width() - 10 - 50, (bounds.height() - 50) / 2, 50, 50));
}

std::shared_ptr<TVQCreateChannelTitleCell> TVQCreateChannelTitleCell::make() {
  auto cell = std::make_shared<TVQCreateChannelTitleCell>();
  // The delegate and the observer below both need a shared_ptr to the cell, so a cell built with
  // the plain constructor has no limit and no return-key handling.
  cell->field_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(cell));
  std::weak_ptr<TVQCreateChannelTitleCell> weak = cell;
  // The cell's address is the observer key, and the field pointer filters the sender, so only this
  // cell's field triggers the check. The closure holds the cell weakly.
  base::NotificationCenter::defaultCenter().addObserver(
      cell.get(), ui::kTextFieldTextDidChangeNotification, static_cast<const void*>(cell->field_.get()),
      [weak](const base::Notification&) {
        if (auto me = weak.lock()) me->textFieldTextDidChange();
      });
  return cell;
}

TVQCreateChannelTitleCell::TVQCreateChannelTitleCell() : BaseTableViewCell(ui::TableViewCellStyle::Default, "title") {
  plainCreateRow(*this);
  label_ = createRowLabel("频道名称：", ui::Rect(kCreateRowLabelX, 10, 90, 20));
  contentView()->addSubview(label_);
  field_ = ui::TextField::make(ui::Rect(kCreateRowLabelX, 40, 300, 35));
  field_->setFont(ui::Font::system(15));
  field_->setReturnKeyType(ui::ReturnKeyType::Done);
  field_->setPlaceholder("名称不能超过15个字哦");
  field_->layer()->setBorderWidth(0.5);
  field_->layer()->setBorderColor(ui::Color::rgb255(136, 136, 136));
  field_->setLeftView(std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10)));
  field_->setLeftViewMode(ui::TextFieldViewMode::Always);
  contentView()->addSubview(field_);
}

// The observer was registered under this pointer, so removing it here stops the notification
// centre from calling a destroyed cell.
TVQCreateChannelTitleCell::~TVQCreateChannelTitleCell() { base::NotificationCenter::defaultCenter().removeObserver(this); }

std::string TVQCreateChannelTitleCell::currentTitle() const { return field_->text(); }

void TVQCreateChannelTitleCell::setCurrentTitle(const std::string& title) { field_->setText(title); }

void TVQCreateChannelTitleCell::resignKeyBoard() { field_->resignFirstResponder(); }

void TVQCreateChannelTitleCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const ui::Rect bounds = contentView()->bounds();
  label_->setFrame(ui::Rect(kCreateRowLabelX, 10, 90, 20));
  // The field starts 10 points below the label: top = 10 + 20 + 10 = 40.
  const double top = label_->frame().maxY() + 10;
  // In the 85-point name row the field is 85 - 10 - 40 = 35 high and spans the row's width minus
  // 10 on each side.
  field_->setFrame(ui::Rect(kCreateRowLabelX, top, bounds.width() - 20, bounds.height() - 10 - top));
}

void TVQCreateChannelTitleCell::textFieldTextDidChange() {
  const std::string& text = field_->text();
  // The length is counted in UTF-16 units: 15 Chinese characters count 15, while a character
  // outside the basic plane counts 2.
  if (base::text::utf16Length(text) <= kMaxTitleLength) return;
  // A Chinese input method still composing keeps its text until the characters are chosen.
  if (base::InputMode::primaryLanguage() == base::kInputLanguageSimplifiedChinese && base::InputMode::markedTextRange()) {
    return;
  }
  field_->setText(base::text::truncate(text, kMaxTitleLength));
}

bool TVQCreateChannelTitleCell::shouldReturn(ui::TextField& field) {
  // The return key only hides the keyboard. Returning false declines the field's default return
  // handling.
  field.resignFirstResponder();
  return false;
}

std::shared_ptr<TVQCreateChannelChooseCategoryCell> TVQCreateChannelChooseCategoryCell::make() {
  return std::make_shared<TVQCreateChannelChooseCategoryCell>();
}

TVQCreateChannelChooseCategoryCell::TVQCreateChannelChooseCategoryCell()
    : BaseTableViewCell(ui::TableViewCellStyle::Default, "category") {
  plainCreateRow(*this);
  // The disclosure indicator takes the right end of the row, which the value label's 35-point
  // margin leaves free.
  setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  label_ = createRowLabel("频道分类", ui::Rect(kCreateRowLabelX, 0, 100, 44));
  contentView()->addSubview(label_);
  value_ = std::make_shared<ui::Label>(ui::Rect(0, 0, 150, 44));
  value_->setText(kNoCategoryText);
  value_->setFont(ui::Font::system(13));
  value_->setTextColor(ui::Color::rgb255(170, 170, 170));
  value_->setTextAlignment(ui::TextAlignment::Right);
  addSubview(value_);  // measured from the cell's right edge, not the content's
}

void TVQCreateChannelChooseCategoryCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const ui::Rect bounds = this->bounds();
  label_->setFrame(ui::Rect(kCreateRowLabelX, 0, 100, bounds.height()));
  const double left = label_->frame().maxX();
  // The value fills the space from the label's right edge (x = 110) up to 35 points from the
  // cell's right edge. In a 320-wide cell it is 175 wide, ending at 285.
  value_->setFrame(ui::Rect(left, 0, bounds.width() - 35 - left, bounds.height()));
}

std::shared_ptr<TVQCreateChannelDescriptionCell> TVQCreateChannelDescriptionCell::make() {
  return std::make_shared<TVQCreateChannelDescriptionCell>();
}

TVQCreateChannelDescriptionCell::TVQCreateChannelDescriptionCell()
    : BaseTableViewCell(ui::TableViewCellStyle::Default, "description") {
  plainCreateRow(*this);
  label_ = createRowLabel("频道描述：", ui::Rect(kCreateRowLabelX, 10, 90, 20));
  contentView()->addSubview(label_);
  textView_ = std::make_shared<PlaceHolderTextView>(ui::Rect(10, 37, 300, 90));
  // With no autoresizing, only layoutSubviews moves or sizes the text view.
  textView_->setAutoresizingMask(ui::Autoresizing::None);
  textView_->setPlaceHolder("  简单介绍一下你的频道");
  textView_->setTextContainerInset(ui::EdgeInsets(5, 10, 5, 10));
  textView_->setReturnKeyType(ui::ReturnKeyType::Done);
  textView_->layer()->setBorderWidth(0.5);
  textView_->layer()->setBorderColor(ui::Color::lightGray());
  contentView()->addSubview(textView_);
}

std::string TVQCreateChannelDescriptionCell::channelDescription() const { return textView_->text(); }

void TVQCreateChannelDescriptionCell::resignKeyBoard() { textView_->resignFirstResponder(); }

void TVQCreateChannelDescriptionCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const ui::Rect bounds = contentView()->bounds();
  label_->setFrame(ui::Rect(kCreateRowLabelX, 10, 90, 20));
  // The text view is pinned 10 points above the bottom. In the 137-point description row y = 137 -
  // 100 = 37, the same as its starting frame.
  textView_->setFrame(ui::Rect(10, bounds.height() - 10 - 90, bounds.width() - 20, 90));
}

TVQCreateChannelVarifyCodeTableViewCell::TVQCreateChannelVarifyCodeTableViewCell()
    : BaseTableViewCell(ui::TableViewCellStyle::Default, "code") {
  // This row does not call plainCreateRow, so it keeps the default selection style and background.
  field_ = ui::TextField::make(ui::Rect(kCreateRowLabelX, 7, 180, 30));
  code_ = std::make_shared<ui::ImageView>(ui::Rect(200, 7, 90, 30));
  contentView()->addSubview(field_);
  contentView()->addSubview(code_);
}

TVQCreateChannelPushCell::TVQCreateChannelPushCell() : BaseTableViewCell(ui::TableViewCellStyle::Default, "push") {
  // The x position comes from the screen width, not the row's, and no layoutSubviews moves it. The
  // switch sits 15 points from the screen's right edge.
  switch_ = ui::Switch::make(ui::Rect(ui::Screen::main().bounds().width() - 15 - ui::Switch::kSize.width, 6,
                                      ui::Switch::kSize.width, ui::Switch::kSize.height));
  switch_->addTarget([this](ui::Control&, const ui::Event*) { switchChanged(); }, ui::ControlEvent::ValueChanged);
  contentView()->addSubview(switch_);
}
