#pragma once
// Channel creation: a form of four rows (cover picture, name, category, description) under a
// header with the channel cat's speech bubble. "创建" checks the form (a hint card names what
// is missing), uploads the cover to the image host, asks the community server for the channel,
// puts the new channel in the search history and opens it half a second after the notice.
// While an upload or request runs "创建" stays disabled; any failure enables it again and keeps
// what was entered.
//
// The name is cut to 15 UTF-16 units whenever the field changes, on a composed-character
// boundary (an emoji or a letter with its accents is never split), and never while a Chinese
// input method is still composing. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/controllers/tvq_base_list_controllers.h"
#include "platform/media/capture/camera_picker.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/text/rich_text_view.h"

class PlaceHolderTextView;
class TVQGameNormalHttpResponseResult;
namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
}  // namespace ui

// The cover row: "选择头像" and the round picture (the skin's placeholder until one is picked).
class TVQCreateChannelAvatarCell : public BaseTableViewCell {
 public:
  static std::shared_ptr<TVQCreateChannelAvatarCell> make();
  TVQCreateChannelAvatarCell();
  void setupCellWithImage(const ui::ImagePtr& image);
  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatar_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::ImageView> avatar_;
};

// The name row: "频道名称：" over a bordered field of at most 15 characters.
class TVQCreateChannelTitleCell : public BaseTableViewCell, public ui::TextFieldDelegate {
 public:
  static constexpr size_t kMaxTitleLength = 15;  // UTF-16 units

  static std::shared_ptr<TVQCreateChannelTitleCell> make();
  TVQCreateChannelTitleCell();
  ~TVQCreateChannelTitleCell() override;

  std::string currentTitle() const;
  void setCurrentTitle(const std::string& title);
  void resignKeyBoard();
  const std::shared_ptr<ui::TextField>& textField() const { return field_; }
  void layoutSubviews() override;

  // The limit, applied after every change of the field's text.
  void textFieldTextDidChange();
  bool shouldReturn(ui::TextField& field) override;

 private:
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::TextField> field_;
};

// The category row: "频道分类" and the chosen category's title.
class TVQCreateChannelChooseCategoryCell : public BaseTableViewCell {
 public:
  static constexpr const char* kNoCategoryText = "请您选择分类";
  static std::shared_ptr<TVQCreateChannelChooseCategoryCell> make();
  TVQCreateChannelChooseCategoryCell();
  const std::shared_ptr<ui::Label>& channelCategoryLabel() const { return value_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> label_, value_;
};

// The description row: "频道描述：" over a bordered text view without a limit.
class TVQCreateChannelDescriptionCell : public BaseTableViewCell, public ui::RichTextViewDelegate {
 public:
  static std::shared_ptr<TVQCreateChannelDescriptionCell> make();
  TVQCreateChannelDescriptionCell();
  std::string channelDescription() const;
  void resignKeyBoard();
  const std::shared_ptr<PlaceHolderTextView>& textView() const { return textView_; }
  void layoutSubviews() override;
  // A typed line break stays in the text and gives up the keyboard.
  void textViewDidChange(ui::RichTextView& view) override;

 private:
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<PlaceHolderTextView> textView_;
};

// Two rows no screen shows: a code row and a switch row whose change does nothing.
class TVQCreateChannelVarifyCodeTableViewCell : public BaseTableViewCell {
 public:
  TVQCreateChannelVarifyCodeTableViewCell();
  const std::shared_ptr<ui::TextField>& textField() const { return field_; }
  const std::shared_ptr<ui::ImageView>& codeImageView() const { return code_; }

 private:
  std::shared_ptr<ui::TextField> field_;
  std::shared_ptr<ui::ImageView> code_;
};

class TVQCreateChannelPushCell : public BaseTableViewCell {
 public:
  TVQCreateChannelPushCell();
  void switchChanged() {}
};

// One line of the category picker: a centred title.
class TVQCreateChannelChannelPickerViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "pickerCell";
  explicit TVQCreateChannelChannelPickerViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                                 std::string reuseIdentifier = kReuseIdentifier);
  void setTitle(const std::string& title);
  std::string title() const;
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> title_;
};

// The category picker: a dimmed cover over the key window with a white list at its bottom.
// Until a list arrives it holds one placeholder entry ("正在加载分类信息...", id "-1"); the
// cached list shows at once and the fresh one replaces it. Choosing the placeholder gives
// (nullopt, its title, false); a category (its id, its title, true). A tap outside the list
// closes it without a choice.
class TVQCreateChannelChannelPickerView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kLoadingTitle = "正在加载分类信息...";
  static constexpr const char* kLoadingId = "-1";
  static constexpr double kRowHeight = 44;
  static constexpr double kTableHeight = 250;

  struct Entry {
    std::string categoryId;
    std::string title;
  };
  using Operation = std::function<void(const std::optional<std::string>& categoryId, const std::string& title, bool chosen)>;

  // Starts loading the categories.
  static std::shared_ptr<TVQCreateChannelChannelPickerView> make();
  TVQCreateChannelChannelPickerView();

  Operation selectedChannelCategoryOperation;
  void showPickerView();
  void hidePickerView();
  bool isShown() const { return superview() != nullptr; }
  const std::vector<Entry>& entries() const { return entries_; }
  void setEntries(std::vector<Entry> entries);
  const std::shared_ptr<ui::TableView>& tableView() const { return table_; }
  void chooseEntryAtIndex(long index);

  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(entries_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void layoutSubviews() override;

 private:
  ui::Rect tableFrame() const;
  void loadCategories();
  std::vector<Entry> entries_;
  std::shared_ptr<ui::TableView> table_;
};

// The hint card: "提示", a message, "我知道了" and a close button over a dimmed key window.
class TVQCreateChannelAlertView : public ui::View {
 public:
  static constexpr const char* kDefaultMessage = "完整地填写各项信息就能创建群组了哦";
  static std::shared_ptr<TVQCreateChannelAlertView> showAlertViewCompletion(std::function<void()> completion);
  static std::shared_ptr<TVQCreateChannelAlertView> showAlertViewWithMeesage(const std::string& message,
                                                                              std::function<void()> completion);
  // The card shown now over the key window, or null.
  static std::shared_ptr<TVQCreateChannelAlertView> shownAlertView();

  explicit TVQCreateChannelAlertView(const ui::Rect& frame);
  std::string message() const;
  const std::shared_ptr<ui::Button>& sureButton() const { return sure_; }
  const std::shared_ptr<ui::Button>& closeButton() const { return close_; }
  void dismiss();

 private:
  std::shared_ptr<ui::Label> message_;
  std::shared_ptr<ui::Button> sure_, close_;
  std::function<void()> completion_;
};

class TVQGameCreateChannelViewController : public TVQBaseTableViewController,
                                           public ui::ActionSheetDelegate,
                                           public media::CameraPickerDelegate {
 public:
  static constexpr const char* kNoCoverMessage = "请添加一张图片";
  static constexpr const char* kNoCategoryMessage = "请选择频道分类";
  static constexpr const char* kUploadFailedMessage = "上传频道图片失败";
  static constexpr const char* kTakePhotoTitle = "拍照";
  static constexpr const char* kChoosePhotoTitle = "从相册选择";
  // The opening of the new channel after the success notice.
  static constexpr double kOpenChannelDelay = 0.5;

  // Any table style becomes grouped.
  explicit TVQGameCreateChannelViewController(ui::TableViewStyle style = ui::TableViewStyle::Grouped);
  // With a preset name (may be empty): written into the name field whenever its row is shown.
  static std::shared_ptr<TVQGameCreateChannelViewController> initWithChannelTitle(const std::string& title);

  std::optional<std::string> channelTitle;
  ui::ImagePtr thumbImage;
  std::optional<std::string> selectedChannelCategoryIdString;

  void viewDidLoad() override;
  // What "创建" does.
  void createChannel();
  // What a tap on the cover row does: the action sheet of photo sources.
  void chooseCover();
  void chooseCategory();

  const std::shared_ptr<TVQCreateChannelAvatarCell>& avatarCell();
  const std::shared_ptr<TVQCreateChannelTitleCell>& titleCell();
  const std::shared_ptr<TVQCreateChannelChooseCategoryCell>& categoryCell();
  const std::shared_ptr<TVQCreateChannelDescriptionCell>& descriptionCell();
  const std::shared_ptr<TVQCreateChannelChannelPickerView>& pickerView() const { return picker_; }
  const std::shared_ptr<ui::ActionSheet>& photoSheet() const { return sheet_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }
  std::shared_ptr<ui::BarButtonItem> createItem();

  // ---- Table -------------------------------------------------------------------------------
  long numberOfSections(ui::TableView&) override { return 4; }
  long numberOfRowsInSection(ui::TableView&, long) override { return 1; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return 5; }
  std::optional<double> heightForFooterInSection(ui::TableView&, long) override { return 5; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  // Dragging the form ends editing.
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

  // ---- Photo sources -----------------------------------------------------------------------
  void clickedButtonAtIndex(ui::ActionSheet& sheet, long index) override;
  void imagePickerDidFinishPicking(media::CameraPicker& picker, const media::PickedMedia& media) override;

 private:
  ui::ViewPtr makeHeaderView();
  void stopSpinner();
  void setCreateEnabled(bool enabled);
  void createWithAttachment(const std::string& thumbURL);
  void createFinished(bool succeeded, const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                      const std::optional<std::string>& message);

  std::shared_ptr<TVQCreateChannelAvatarCell> avatarCell_;
  std::shared_ptr<TVQCreateChannelTitleCell> titleCell_;
  std::shared_ptr<TVQCreateChannelChooseCategoryCell> categoryCell_;
  std::shared_ptr<TVQCreateChannelDescriptionCell> descriptionCell_;
  std::shared_ptr<TVQCreateChannelChannelPickerView> picker_;
  std::shared_ptr<ui::ActionSheet> sheet_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};
