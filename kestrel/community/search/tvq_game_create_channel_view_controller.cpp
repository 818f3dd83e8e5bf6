#include "kestrel/community/search/tvq_game_create_channel_view_controller.h"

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

namespace {

using nlohmann::json;

const ui::Color kCreateRowLabelColour = ui::Color::rgb255(85, 85, 85);
constexpr double kCreateRowLabelX = 10;

std::shared_ptr<ui::Label> createRowLabel(const std::string& text, const ui::Rect& frame) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(ui::Font::system(15));
  label->setTextColor(kCreateRowLabelColour);
  return label;
}

// The form's cells show no selection and keep their own look.
void plainCreateRow(BaseTableViewCell& cell) {
  cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell.setBackgroundColor(ui::Color::white());
  cell.contentView()->setBackgroundColor(ui::Color::white());  // the same white under the accessory
}

// The key window's view, or null.
ui::ViewPtr createKeyWindow() { return ui::Application::shared()->keyWindow(); }

// A text HUD on the view with a label (and a detail), hidden after `seconds`.
void showCreateTextHUD(const ui::ViewPtr& target, const std::string& label, const std::optional<std::string>& detail,
                       double seconds, bool touchesPass) {
  if (!target) return;
  auto hud = std::make_shared<ui::ProgressHUD>(target);
  target->addSubview(hud);
  hud->setUserInteractionEnabled(!touchesPass);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->setMode(ui::ProgressHUDMode::Text);
  hud->setLabelText(label);
  if (detail) hud->setDetailsLabelText(*detail);
  hud->show(true);
  hud->hide(true, seconds);
}

std::string createModelText(const ModelValue& value) { return value.isNil() ? std::string() : value.description(); }

std::weak_ptr<TVQCreateChannelAlertView>& shownCreateAlert() {
  static std::weak_ptr<TVQCreateChannelAlertView> shown;
  return shown;
}

}  // namespace

// ---- Rows --------------------------------------------------------------------------------------

std::shared_ptr<TVQCreateChannelAvatarCell> TVQCreateChannelAvatarCell::make() {
  return std::make_shared<TVQCreateChannelAvatarCell>();
}

TVQCreateChannelAvatarCell::TVQCreateChannelAvatarCell() : BaseTableViewCell(ui::TableViewCellStyle::Default, "avatar") {
  plainCreateRow(*this);
  label_ = createRowLabel("选择头像", ui::Rect(kCreateRowLabelX, 0, 120, 63));
  contentView()->addSubview(label_);
  avatar_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 50, 50));
  avatar_->layer()->setCornerRadius(25);
  avatar_->setClipsToBounds(true);
  avatar_->setContentMode(ui::ContentMode::ScaleAspectFill);
  avatar_->setImage(UIViewAdditions::skinImageWithImageName("avatar_placeholder"));
  contentView()->addSubview(avatar_);
}

void TVQCreateChannelAvatarCell::setupCellWithImage(const ui::ImagePtr& image) {
  avatar_->setImage(image ? image : UIViewAdditions::skinImageWithImageName("avatar_placeholder"));
}

void TVQCreateChannelAvatarCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const ui::Rect bounds = contentView()->bounds();
  label_->setFrame(ui::Rect(kCreateRowLabelX, 0, 120, bounds.height()));
  avatar_->setFrame(ui::Rect(bounds.width() - 10 - 50, (bounds.height() - 50) / 2, 50, 50));
}

std::shared_ptr<TVQCreateChannelTitleCell> TVQCreateChannelTitleCell::make() {
  auto cell = std::make_shared<TVQCreateChannelTitleCell>();
  cell->field_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(cell));
  std::weak_ptr<TVQCreateChannelTitleCell> weak = cell;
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

TVQCreateChannelTitleCell::~TVQCreateChannelTitleCell() { base::NotificationCenter::defaultCenter().removeObserver(this); }

std::string TVQCreateChannelTitleCell::currentTitle() const { return field_->text(); }

void TVQCreateChannelTitleCell::setCurrentTitle(const std::string& title) { field_->setText(title); }

void TVQCreateChannelTitleCell::resignKeyBoard() { field_->resignFirstResponder(); }

void TVQCreateChannelTitleCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  const ui::Rect bounds = contentView()->bounds();
  label_->setFrame(ui::Rect(kCreateRowLabelX, 10, 90, 20));
  const double top = label_->frame().maxY() + 10;
  field_->setFrame(ui::Rect(kCreateRowLabelX, top, bounds.width() - 20, bounds.height() - 10 - top));
}

void TVQCreateChannelTitleCell::textFieldTextDidChange() {
  const std::string& text = field_->text();
  if (base::text::utf16Length(text) <= kMaxTitleLength) return;
  // A Chinese input method still composing keeps its text until the characters are chosen.
  if (base::InputMode::primaryLanguage() == base::kInputLanguageSimplifiedChinese && base::InputMode::markedTextRange()) {
    return;
  }
  field_->setText(base::text::truncate(text, kMaxTitleLength));
}

bool TVQCreateChannelTitleCell::shouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  return false;
}

std::shared_ptr<TVQCreateChannelChooseCategoryCell> TVQCreateChannelChooseCategoryCell::make() {
  return std::make_shared<TVQCreateChannelChooseCategoryCell>();
}

TVQCreateChannelChooseCategoryCell::TVQCreateChannelChooseCategoryCell()
    : BaseTableViewCell(ui::TableViewCellStyle::Default, "category") {
  plainCreateRow(*this);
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
  value_->setFrame(ui::Rect(left, 0, bounds.width() - 35 - left, bounds.height()));
}

std::shared_ptr<TVQCreateChannelDescriptionCell> TVQCreateChannelDescriptionCell::make() {
  auto cell = std::make_shared<TVQCreateChannelDescriptionCell>();
  cell->textView_->setDelegate(std::static_pointer_cast<ui::RichTextViewDelegate>(cell));
  return cell;
}

TVQCreateChannelDescriptionCell::TVQCreateChannelDescriptionCell()
    : BaseTableViewCell(ui::TableViewCellStyle::Default, "description") {
  plainCreateRow(*this);
  label_ = createRowLabel("频道描述：", ui::Rect(kCreateRowLabelX, 10, 90, 20));
  contentView()->addSubview(label_);
  textView_ = std::make_shared<PlaceHolderTextView>(ui::Rect(10, 37, 300, 90));
  textView_->setAutoresizingMask(ui::Autoresizing::None);
  textView_->setPlaceHolder("  简单介绍一下你的频道");
  textView_->setTextContainerInset(ui::EdgeInsets(5, 10, 5, 10));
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
  textView_->setFrame(ui::Rect(10, bounds.height() - 10 - 90, bounds.width() - 20, 90));
}

void TVQCreateChannelDescriptionCell::textViewDidChange(ui::RichTextView& view) {
  const std::string text = view.text();
  const size_t caret = view.selectedRange().location;
  // The break just typed (before the caret) stays; the keyboard goes.
  if (caret > 0 && base::text::substring(text, base::Range{caret - 1, 1}) == "\n") view.resignFirstResponder();
}

TVQCreateChannelVarifyCodeTableViewCell::TVQCreateChannelVarifyCodeTableViewCell()
    : BaseTableViewCell(ui::TableViewCellStyle::Default, "code") {
  field_ = ui::TextField::make(ui::Rect(kCreateRowLabelX, 7, 180, 30));
  code_ = std::make_shared<ui::ImageView>(ui::Rect(200, 7, 90, 30));
  contentView()->addSubview(field_);
  contentView()->addSubview(code_);
}

TVQCreateChannelPushCell::TVQCreateChannelPushCell() : BaseTableViewCell(ui::TableViewCellStyle::Default, "push") {}

// ---- Category picker -------------------------------------------------------------------------

TVQCreateChannelChannelPickerViewCell::TVQCreateChannelChannelPickerViewCell(ui::TableViewCellStyle style,
                                                                             std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  title_ = std::make_shared<ui::Label>();
  title_->setFont(ui::Font::system(15));
  title_->setTextColor(kCreateRowLabelColour);
  title_->setTextAlignment(ui::TextAlignment::Center);
  contentView()->addSubview(title_);
}

void TVQCreateChannelChannelPickerViewCell::setTitle(const std::string& title) { title_->setText(title); }

std::string TVQCreateChannelChannelPickerViewCell::title() const { return title_->text(); }

void TVQCreateChannelChannelPickerViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  title_->setFrame(contentView()->bounds());
}

std::shared_ptr<TVQCreateChannelChannelPickerView> TVQCreateChannelChannelPickerView::make() {
  auto picker = std::make_shared<TVQCreateChannelChannelPickerView>();
  picker->table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(picker));
  picker->table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(picker));
  std::weak_ptr<TVQCreateChannelChannelPickerView> weak = picker;
  auto tap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& recognizer) {
    auto me = weak.lock();
    if (me && !me->tableFrame().contains(recognizer.locationInView(me))) me->hidePickerView();
  });
  tap->setCancelsTouchesInView(false);
  picker->addGestureRecognizer(tap);
  picker->loadCategories();
  return picker;
}

TVQCreateChannelChannelPickerView::TVQCreateChannelChannelPickerView()
    : entries_{{kLoadingId, kLoadingTitle}} {
  setBackgroundColor(ui::Color(0, 0, 0, 0.3));
  table_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, kTableHeight));
  table_->setBackgroundColor(ui::Color::white());
  table_->setSeparatorColor(ui::Color::rgb255(238, 238, 238));
  table_->setSeparatorInset(ui::EdgeInsets());
  table_->setLayoutMargins(ui::EdgeInsets());
  table_->registerClass<TVQCreateChannelChannelPickerViewCell>(TVQCreateChannelChannelPickerViewCell::kReuseIdentifier);
  addSubview(table_);
}

void TVQCreateChannelChannelPickerView::loadCategories() {
  std::weak_ptr<TVQCreateChannelChannelPickerView> weak = sharedAs<TVQCreateChannelChannelPickerView>();
  TVQGameCreateChannelDataSourceManager::loadChannelCategoryListCompletion(
      [weak](const std::optional<TVQGameCreateChannelDataSourceManager::Categories>& categories,
             const std::optional<base::Error>&) {
        auto me = weak.lock();
        if (!me || !categories || categories->empty()) return;
        std::vector<Entry> entries;
        for (const auto& category : *categories) {
          if (category) entries.push_back({createModelText(category->category_id), createModelText(category->title)});
        }
        if (!entries.empty()) me->setEntries(std::move(entries));
      });
}

void TVQCreateChannelChannelPickerView::setEntries(std::vector<Entry> entries) {
  entries_ = std::move(entries);
  table_->reloadData();
  setNeedsLayout();
}

ui::Rect TVQCreateChannelChannelPickerView::tableFrame() const {
  const ui::Rect bounds = this->bounds();
  const double height =
      entries_.size() <= 5 ? std::max(kRowHeight, kRowHeight * static_cast<double>(entries_.size())) : kTableHeight;
  return ui::Rect(0, bounds.height() - height, bounds.width(), height);
}

void TVQCreateChannelChannelPickerView::layoutSubviews() {
  ui::View::layoutSubviews();
  table_->setFrame(tableFrame());
}

void TVQCreateChannelChannelPickerView::showPickerView() {
  if (isShown()) return;
  auto app = ui::Application::shared();
  auto key = app->keyWindow();
  if (!key || key->windowLevel() != ui::kWindowLevelNormal) {
    for (const auto& window : app->windows()) {
      if (window && window->windowLevel() == ui::kWindowLevelNormal) window->makeKeyAndVisible();
    }
    key = app->keyWindow();
  }
  if (!key) return;
  setFrame(key->bounds());
  key->addSubview(sharedAs<TVQCreateChannelChannelPickerView>());
  layoutIfNeeded();
  const ui::Rect place = tableFrame();
  table_->setFrame(ui::Rect(place.x(), bounds().height(), place.width(), place.height()));
  std::weak_ptr<ui::TableView> weakTable = table_;
  ui::ViewAnimation::animate(0.25, 0, ui::AnimationOption::CurveEaseIn, [weakTable, place] {
    if (auto table = weakTable.lock()) table->setFrame(place);
  });
}

void TVQCreateChannelChannelPickerView::hidePickerView() { removeFromSuperview(); }

ui::TableViewCellPtr TVQCreateChannelChannelPickerView::cellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQCreateChannelChannelPickerViewCell>(
      table.dequeueReusableCell(TVQCreateChannelChannelPickerViewCell::kReuseIdentifier, indexPath));
  if (!cell) cell = std::make_shared<TVQCreateChannelChannelPickerViewCell>();
  if (indexPath.row >= 0 && indexPath.row < static_cast<long>(entries_.size())) {
    cell->setTitle(entries_[static_cast<size_t>(indexPath.row)].title);
  }
  return cell;
}

void TVQCreateChannelChannelPickerView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  chooseEntryAtIndex(indexPath.row);
}

void TVQCreateChannelChannelPickerView::chooseEntryAtIndex(long index) {
  if (index < 0 || index >= static_cast<long>(entries_.size())) return;
  const Entry entry = entries_[static_cast<size_t>(index)];
  auto keep = shared_from_this();
  if (selectedChannelCategoryOperation) {
    if (entry.categoryId == kLoadingId) {
      selectedChannelCategoryOperation(std::nullopt, entry.title, false);
    } else {
      selectedChannelCategoryOperation(entry.categoryId, entry.title, true);
    }
  }
  hidePickerView();
}

// ---- Hint card ---------------------------------------------------------------------------------

std::shared_ptr<TVQCreateChannelAlertView> TVQCreateChannelAlertView::showAlertViewCompletion(
    std::function<void()> completion) {
  return showAlertViewWithMeesage(kDefaultMessage, std::move(completion));
}

std::shared_ptr<TVQCreateChannelAlertView> TVQCreateChannelAlertView::showAlertViewWithMeesage(
    const std::string& message, std::function<void()> completion) {
  auto window = createKeyWindow();
  if (!window) return nullptr;
  auto card = std::make_shared<TVQCreateChannelAlertView>(window->bounds());
  card->message_->setText(message.empty() ? std::string(kDefaultMessage) : message);
  card->completion_ = std::move(completion);
  std::weak_ptr<TVQCreateChannelAlertView> weak = card;
  auto dismiss = [weak](ui::Control&, const ui::Event*) {
    if (auto me = weak.lock()) me->dismiss();
  };
  card->sure_->addTarget(dismiss, ui::ControlEvent::TouchUpInside);
  card->close_->addTarget(dismiss, ui::ControlEvent::TouchUpInside);
  window->addSubview(card);
  shownCreateAlert() = card;
  return card;
}

std::shared_ptr<TVQCreateChannelAlertView> TVQCreateChannelAlertView::shownAlertView() {
  auto card = shownCreateAlert().lock();
  return card && card->superview() ? card : nullptr;
}

TVQCreateChannelAlertView::TVQCreateChannelAlertView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color(0, 0, 0, 0.6));
  setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  const ui::Color grey = ui::Color::rgb255(136, 136, 136);
  auto card = std::make_shared<ui::View>(ui::Rect(0, 0, 280, 172));
  card->setCenter(ui::Point(frame.width() / 2, frame.height() / 2));
  card->setAutoresizingMask(ui::Autoresizing::FlexibleMargins);
  card->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  card->layer()->setCornerRadius(4);
  addSubview(card);
  auto title = std::make_shared<ui::Label>(ui::Rect(10, 10, 200, 16));
  title->setText("提示");
  title->setFont(ui::Font::system(15));
  // As high as its font's line, centred where the 16-point line was, so that nothing is cut.
  const double titleHeight = std::max(16.0, title->font().lineHeight());
  title->setFrame(ui::Rect(10, 18 - titleHeight / 2, 200, titleHeight));
  title->setTextColor(grey);
  card->addSubview(title);
  auto divider = std::make_shared<ui::View>(ui::Rect(0, 40, 280, 0.5));
  divider->setBackgroundColor(ui::Color::rgb255(204, 204, 204));
  card->addSubview(divider);
  message_ = std::make_shared<ui::Label>(ui::Rect(0, 52, 280, 40));
  message_->setTextAlignment(ui::TextAlignment::Center);
  message_->setNumberOfLines(2);
  message_->setFont(ui::Font::system(15));
  message_->setTextColor(grey);
  card->addSubview(message_);
  sure_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(10, 125, 260, 36));
  sure_->setTitle("我知道了", ui::ControlState::Normal);
  sure_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  sure_->titleLabel()->setFont(ui::Font::system(15));
  sure_->setBackgroundColor(Configuration::mainTintColor());
  sure_->layer()->setCornerRadius(4);
  card->addSubview(sure_);
  close_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(230, 10, 70, 20));
  close_->setImage(ui::Image::named("shake_nowin_close@2x"), ui::ControlState::Normal);
  card->addSubview(close_);
}

std::string TVQCreateChannelAlertView::message() const { return message_->text(); }

void TVQCreateChannelAlertView::dismiss() {
  auto keep = shared_from_this();
  auto completion = std::move(completion_);
  completion_ = nullptr;
  removeFromSuperview();
  if (completion) completion();
}

// ---- The form ----------------------------------------------------------------------------------

TVQGameCreateChannelViewController::TVQGameCreateChannelViewController(ui::TableViewStyle)
    : TVQBaseTableViewController(ui::TableViewStyle::Grouped) {}

std::shared_ptr<TVQGameCreateChannelViewController> TVQGameCreateChannelViewController::initWithChannelTitle(
    const std::string& title) {
  auto page = std::make_shared<TVQGameCreateChannelViewController>();
  page->channelTitle = title;
  return page;
}

void TVQGameCreateChannelViewController::viewDidLoad() {
  TVQBaseTableViewController::viewDidLoad();
  setTitle(std::string("创建频道"));
  std::weak_ptr<TVQGameCreateChannelViewController> weak =
      std::static_pointer_cast<TVQGameCreateChannelViewController>(shared_from_this());
  navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::withTitle("创建", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto me = weak.lock()) me->createChannel();
      }));
  auto table = tableView();
  table->setShowsVerticalScrollIndicator(false);
  table->setTableHeaderView(makeHeaderView());
  picker_ = TVQCreateChannelChannelPickerView::make();
  picker_->selectedChannelCategoryOperation = [weak](const std::optional<std::string>& categoryId,
                                                     const std::string& title, bool chosen) {
    auto me = weak.lock();
    if (!me || !chosen || !categoryId) return;
    me->selectedChannelCategoryIdString = *categoryId;
    me->categoryCell()->channelCategoryLabel()->setText(title);
  };
}

ui::ViewPtr TVQGameCreateChannelViewController::makeHeaderView() {
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, view()->bounds().width(), 136));
  auto cat = std::make_shared<ui::ImageView>(ui::Rect(16, 21, 75, 75));
  cat->setImage(UIViewAdditions::skinImageWithImageName("icon_createChannel_loading_cat"));
  header->addSubview(cat);
  auto text = std::make_shared<ui::Label>(ui::Rect(15, 5, 211 - 15 - 10, 62 - 10));
  text->setText("每个频道都是我们志同道合的小伙伴的小窝哦，我们一起萌萌哒~");
  text->setFont(ui::Font::system(14));
  text->setTextColor(ui::Color::darkGray());
  text->setNumberOfLines(0);
  // As many lines as the text needs: the bubble grows when 62 points do not hold them.
  const double textHeight = std::max(52.0, text->sizeThatFits(ui::Size(text->frame().width(), 1000)).height);
  text->setFrame(ui::Rect(15, 5, text->frame().width(), textHeight));
  auto bubble = std::make_shared<ui::ImageView>(ui::Rect(cat->frame().maxX() + 5, 0, 211, textHeight + 10));
  bubble->setImage(UIViewAdditions::skinImageWithImageName("icon_createChannel_Top_Message_Bg"));
  bubble->setCenter(ui::Point(bubble->center().x, cat->center().y + 5));
  bubble->setUserInteractionEnabled(false);
  bubble->addSubview(text);
  header->addSubview(bubble);
  return header;
}

const std::shared_ptr<TVQCreateChannelAvatarCell>& TVQGameCreateChannelViewController::avatarCell() {
  if (!avatarCell_) avatarCell_ = TVQCreateChannelAvatarCell::make();
  return avatarCell_;
}

const std::shared_ptr<TVQCreateChannelTitleCell>& TVQGameCreateChannelViewController::titleCell() {
  if (!titleCell_) {
    titleCell_ = TVQCreateChannelTitleCell::make();
    // The preset name is written once: the row shown again keeps what the player typed since.
    if (channelTitle) titleCell_->setCurrentTitle(*channelTitle);
  }
  return titleCell_;
}

const std::shared_ptr<TVQCreateChannelChooseCategoryCell>& TVQGameCreateChannelViewController::categoryCell() {
  if (!categoryCell_) categoryCell_ = TVQCreateChannelChooseCategoryCell::make();
  return categoryCell_;
}

const std::shared_ptr<TVQCreateChannelDescriptionCell>& TVQGameCreateChannelViewController::descriptionCell() {
  if (!descriptionCell_) descriptionCell_ = TVQCreateChannelDescriptionCell::make();
  return descriptionCell_;
}

std::shared_ptr<ui::BarButtonItem> TVQGameCreateChannelViewController::createItem() {
  return navigationItem()->rightBarButtonItem();
}

ui::TableViewCellPtr TVQGameCreateChannelViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath& indexPath) {
  switch (indexPath.section) {
    case 0: return avatarCell();
    case 1: return titleCell();
    case 2: return categoryCell();
    default: return descriptionCell();
  }
}

std::optional<double> TVQGameCreateChannelViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                 const ui::IndexPath& indexPath) {
  static constexpr double kHeights[] = {63, 85, 44, 137};
  return kHeights[indexPath.section >= 0 && indexPath.section < 4 ? indexPath.section : 3];
}

void TVQGameCreateChannelViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  if (indexPath.section == 0) chooseCover();
  if (indexPath.section == 2) chooseCategory();
}

void TVQGameCreateChannelViewController::scrollViewWillBeginDragging(ui::ScrollView&) { view()->endEditing(true); }

void TVQGameCreateChannelViewController::chooseCover() {
  const bool both = media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::Camera) &&
                    media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::PhotoLibrary);
  std::vector<std::string> buttons;
  if (both) buttons.push_back(kTakePhotoTitle);
  buttons.push_back(kChoosePhotoTitle);
  sheet_ = ui::ActionSheet::make(std::nullopt,
                                 std::static_pointer_cast<ui::ActionSheetDelegate>(
                                     std::static_pointer_cast<TVQGameCreateChannelViewController>(shared_from_this())),
                                 "取消", std::nullopt, buttons);
  sheet_->showInView(view());
}

void TVQGameCreateChannelViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, long index) {
  if (index == sheet.cancelButtonIndex()) return;
  const auto title = sheet.buttonTitleAtIndex(index).value_or("");
  const bool both = media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::Camera) &&
                    media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::PhotoLibrary);
  media::ImagePickerSourceType source;
  if (title == kTakePhotoTitle) {
    source = media::ImagePickerSourceType::Camera;
  } else if (title == kChoosePhotoTitle) {
    source = both ? media::ImagePickerSourceType::PhotoLibrary : media::ImagePickerSourceType::SavedPhotosAlbum;
  } else {
    return;
  }
  auto picker = media::CameraPicker::create();
  picker->setSourceType(source);
  picker->setAllowsEditing(true);
  picker->setDelegate(std::static_pointer_cast<media::CameraPickerDelegate>(
      std::static_pointer_cast<TVQGameCreateChannelViewController>(shared_from_this())));
  presentViewController(picker, true);
}

void TVQGameCreateChannelViewController::imagePickerDidFinishPicking(media::CameraPicker& picker,
                                                                     const media::PickedMedia& media) {
  picker.dismissViewController(true);
  auto image = media.editedImage ? media.editedImage : media.originalImage;
  if (!image) return;
  thumbImage = image;
  avatarCell()->setupCellWithImage(image);
}

void TVQGameCreateChannelViewController::chooseCategory() {
  view()->endEditing(true);
  if (picker_) picker_->showPickerView();
}

void TVQGameCreateChannelViewController::setCreateEnabled(bool enabled) {
  if (auto item = createItem()) item->setEnabled(enabled);
}

void TVQGameCreateChannelViewController::stopSpinner() {
  if (!spinner_) return;
  spinner_->stopAnimating();
  spinner_->removeFromSuperview();
  spinner_.reset();
}

void TVQGameCreateChannelViewController::createChannel() {
  view()->endEditing(true);
  titleCell()->resignKeyBoard();
  descriptionCell()->resignKeyBoard();
  if (titleCell()->currentTitle().empty() || descriptionCell()->channelDescription().empty()) {
    TVQCreateChannelAlertView::showAlertViewCompletion(nullptr);
    return;
  }
  const std::string data = thumbImage ? UIImageAdditions::compressImageWithMaxFileSizeInMegas(thumbImage, 0.2) : "";
  if (data.empty()) {
    TVQCreateChannelAlertView::showAlertViewWithMeesage(kNoCoverMessage, nullptr);
    return;
  }
  if (!selectedChannelCategoryIdString) {
    TVQCreateChannelAlertView::showAlertViewWithMeesage(kNoCategoryMessage, nullptr);
    return;
  }
  stopSpinner();
  spinner_ = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::Gray);
  spinner_->setColor(ui::Color::black());
  spinner_->setFrame(ui::Rect(0, 0, 50, 50));
  spinner_->setCenter(ui::Point(view()->bounds().width() / 2, view()->bounds().height() / 2));
  view()->addSubview(spinner_);
  spinner_->startAnimating();
  setCreateEnabled(false);

  auto item = TDUploadServiceItem::jpegItemNamedByTime(data);
  // The form stays alive until the upload and the request have reported.
  auto self = std::static_pointer_cast<TVQGameCreateChannelViewController>(shared_from_this());
  TDUploadMultiService::uploadDatas(
      {item}, nullptr,
      [self](const std::vector<TDAttachment>& records) {
        std::string address;
        if (!records.empty() && records.back().is_object()) {
          const auto& record = records.back();
          auto text = [&](const char* key) {
            auto found = record.find(key);
            return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
          };
          address = text("save_path") + text("save_name");
        }
        self->createWithAttachment(address);
      },
      [self] {
        self->setCreateEnabled(true);
        showCreateTextHUD(self->view(), kUploadFailedMessage, std::nullopt, 2, true);
        self->stopSpinner();
      });
}

void TVQGameCreateChannelViewController::createWithAttachment(const std::string& thumbURL) {
  json parameters = TVQGameParametersManager::initializerVersionParameters();
  parameters["title"] = titleCell()->currentTitle();
  parameters["thumb_url"] = thumbURL;
  parameters["description"] = descriptionCell()->channelDescription();
  parameters["category_id"] = selectedChannelCategoryIdString.value_or("");
  auto self = std::static_pointer_cast<TVQGameCreateChannelViewController>(shared_from_this());
  TVQGameCreateChannelDataSourceManager::createChannelWithParem(
      parameters, [self](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                         const std::optional<base::Error>& error) {
        const bool succeeded = result && result->succeed && !error && result->originResponseObject &&
                               result->originResponseObject->is_object();
        std::optional<std::string> message;
        if (error && !error->localizedDescription.empty()) message = error->localizedDescription;
        self->createFinished(succeeded, result, message);
      });
}

void TVQGameCreateChannelViewController::createFinished(bool succeeded,
                                                        const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                                                        const std::optional<std::string>& message) {
  stopSpinner();
  if (!succeeded) {
    setCreateEnabled(true);
    // A refusal without a message still says that nothing was created.
    UIViewControllerAdditions::showHUDInWindow(message.value_or("创建失败"));
    return;
  }
  if (result->hasTaskString()) {
    result->showTaskHUD();
  } else {
    showCreateTextHUD(createKeyWindow(), "创建成功", std::string("快快召唤小伙伴吧~"), 2, true);
  }
  json data = result->originResponseObject->value("data", json());
  auto self = std::static_pointer_cast<TVQGameCreateChannelViewController>(shared_from_this());
  base::RunLoop::main().after(kOpenChannelDelay, [self, data] {
    auto channel = TranslatorHelper::translateModelFromJSON<TVQGameChannelItem>(data, "TVQGameChannelItem");
    if (!channel) return;
    TVQGameSearchHistoryManager::manager()->saveHistoryRecord(channel);
    TVQGameNavigationManager::navigationToChannelWithChannelItem(channel, self);
  });
}
