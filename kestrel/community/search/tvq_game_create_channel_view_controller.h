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

#include "kestrel/community/search/create_channel_hint_card.h"
#include "kestrel/community/search/create_channel_picker.h"
#include "kestrel/community/search/create_channel_rows.h"
#include "kestrel/core/common/account_session.h"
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
  // The switch row's handler: no row of the form has a switch, and it does nothing.
  void swithViewChanged() {}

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
  // The channel is created by the account that tapped "创建", with its own token, whoever is
  // current once the cover has uploaded.
  void createWithAttachment(const std::string& thumbURL, const AskedAccount& creator);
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
