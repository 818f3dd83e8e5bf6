/*
 * Runs the channel creation form: a grouped table with four one-row sections under a header with a
 * cat picture and a speech bubble. Each row cell is built once and cached, so what was typed
 * survives scrolling. The cover comes from an action sheet and the system image picker, and the
 * category comes from the picker overlay, whose callback stores the id and shows the title. The
 * "创建" button checks the fields, shows a spinner and disables itself. It then uploads the
 * compressed cover, sends the create request with the uploaded path, and hands the outcome to
 * createFinished. That step stops the spinner, re-enables the button on failure, or after a delay
 * saves the channel to history and opens it. The upload and request callbacks hold the controller
 * strongly.
 */
#include "kestrel/community/search/tvq_game_create_channel_view_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_game_create_channel_data_source_manager.h"
#include "kestrel/community/search/tvq_game_search_history.h"
#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/core/common/failure_text.h"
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

// A text HUD on the view with a label (and a detail), hidden after `seconds`.
void showCreateTextHUD(const ui::ViewPtr& target, const std::string& label, const std::optional<std::string>& detail,
                       double seconds, bool touchesPass) {
  if (!target) return;
  auto hud = std::make_shared<ui::ProgressHUD>(target);
  target->addSubview(hud);
  // When touchesPass is true the HUD takes no touches, so the screen under it stays usable while
  // the message shows.
  hud->setUserInteractionEnabled(!touchesPass);
  // The HUD is removed when it hides, so repeated messages do not pile up hidden views.
  hud->setRemoveFromSuperViewOnHide(true);
  hud->setMode(ui::ProgressHUDMode::Text);
  hud->setLabelText(label);
  if (detail) hud->setDetailsLabelText(*detail);
  hud->show(true);
  hud->hide(true, seconds);
}

}  // namespace

// ---- The form ----------------------------------------------------------------------------------

TVQGameCreateChannelViewController::TVQGameCreateChannelViewController(ui::TableViewStyle)
    : TVQBaseTableViewController(ui::TableViewStyle::Grouped) {}

std::shared_ptr<TVQGameCreateChannelViewController> TVQGameCreateChannelViewController::initWithChannelTitle(
    const std::string& title) {
  auto page = std::make_shared<TVQGameCreateChannelViewController>();
  // The title is only stored here. titleCell copies it into the field the first time that row is
  // built.
  page->channelTitle = title;
  return page;
}

void TVQGameCreateChannelViewController::viewDidLoad() {
  TVQBaseTableViewController::viewDidLoad();
  setTitle(std::string("创建频道"));
  // The bar item and the picker both live as long as the controller, so their closures hold it
  // weakly to avoid a cycle.
  std::weak_ptr<TVQGameCreateChannelViewController> weak =
      std::static_pointer_cast<TVQGameCreateChannelViewController>(shared_from_this());
  navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::withTitle("创建", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto me = weak.lock()) me->createChannel();
      }));
  auto table = tableView();
  table->setShowsVerticalScrollIndicator(false);
  table->setTableHeaderView(makeHeaderView());
  // The picker is made with the view, so its categories start loading before the category row is
  // first tapped.
  picker_ = TVQCreateChannelChannelPickerView::make();
  picker_->selectedChannelCategoryOperation = [weak](const std::optional<std::string>& categoryId,
                                                     const std::string& title, bool chosen) {
    auto me = weak.lock();
    // A placeholder choice comes with chosen false and no id. It is ignored, so the category stays
    // unset and createChannel still asks for one.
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
  // The text is 211 - 15 - 10 = 186 wide, inside the 211-wide bubble with 15 points on the left
  // and 10 on the right.
  auto text = std::make_shared<ui::Label>(ui::Rect(15, 5, 211 - 15 - 10, 62 - 10));
  text->setText("每个频道都是我们志同道合的小伙伴的小窝哦，我们一起萌萌哒~");
  text->setFont(ui::Font::system(14));
  text->setTextColor(ui::Color::darkGray());
  text->setNumberOfLines(0);
  // As many lines as the text needs: the bubble grows when 62 points do not hold them.
  const double textHeight = std::max(52.0, text->sizeThatFits(ui::Size(text->frame().width(), 1000)).height);
  text->setFrame(ui::Rect(15, 5, text->frame().width(), textHeight));
  // The bubble starts 5 points right of the cat (x = 91 + 5 = 96) and is 10 taller than the text.
  // For example, text needing 70 points gives an 80-point bubble, while shorter text stays at 62.
  auto bubble = std::make_shared<ui::ImageView>(ui::Rect(cat->frame().maxX() + 5, 0, 211, textHeight + 10));
  bubble->setImage(UIViewAdditions::skinImageWithImageName("icon_createChannel_Top_Message_Bg"));
  // The bubble's middle sits 5 points below the cat's middle (58.5 + 5 = 63.5).
  bubble->setCenter(ui::Point(bubble->center().x, cat->center().y + 5));
  bubble->setUserInteractionEnabled(false);
  bubble->addSubview(text);
  header->addSubview(bubble);
  return header;
}

const std::shared_ptr<TVQCreateChannelAvatarCell>& TVQGameCreateChannelViewController::avatarCell() {
  // Each row always returns the same cached cell with no reuse queue, so the cover, the name and
  // the description survive the table redrawing the row.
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
    // Any section past 2 gets the description row, matching the fallback height of 137 below.
    default: return descriptionCell();
  }
}

std::optional<double> TVQGameCreateChannelViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                 const ui::IndexPath& indexPath) {
  static constexpr double kHeights[] = {63, 85, 44, 137};
  // A negative or too-large section reads index 3, so the array is never read out of range.
  return kHeights[indexPath.section >= 0 && indexPath.section < 4 ? indexPath.section : 3];
}

void TVQGameCreateChannelViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  // Only the cover and category rows react to a tap.
  if (indexPath.section == 0) chooseCover();
  if (indexPath.section == 2) chooseCategory();
}

// Dragging the table ends any editing, so the keyboard goes away as the form scrolls.
void TVQGameCreateChannelViewController::scrollViewWillBeginDragging(ui::ScrollView&) { view()->endEditing(true); }

void TVQGameCreateChannelViewController::chooseCover() {
  const bool both = media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::Camera) &&
                    media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::PhotoLibrary);
  std::vector<std::string> buttons;
  // "Take photo" is offered only when both the camera and the photo library are available.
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
  // The button is matched by its title rather than its index, because the camera button may be
  // absent and shift the indexes.
  const auto title = sheet.buttonTitleAtIndex(index).value_or("");
  const bool both = media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::Camera) &&
                    media::CameraPicker::isSourceTypeAvailable(media::ImagePickerSourceType::PhotoLibrary);
  media::ImagePickerSourceType source;
  if (title == kTakePhotoTitle) {
    source = media::ImagePickerSourceType::Camera;
  } else if (title == kChoosePhotoTitle) {
    // When the camera or the library is missing, the library choice opens the saved photos album
    // instead.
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
  // The picker is dismissed first. The edited image is preferred since editing is allowed, with
  // the original as a fallback.
  picker.dismissViewController(true);
  auto image = media.editedImage ? media.editedImage : media.originalImage;
  // A pick with no image keeps the previous cover.
  if (!image) return;
  thumbImage = image;
  avatarCell()->setupCellWithImage(image);
}

void TVQGameCreateChannelViewController::chooseCategory() {
  // Editing ends first so the keyboard does not cover the picker's list.
  view()->endEditing(true);
  if (picker_) picker_->showPickerView();
}

void TVQGameCreateChannelViewController::setCreateEnabled(bool enabled) {
  if (auto item = createItem()) item->setEnabled(enabled);
}

void TVQGameCreateChannelViewController::stopSpinner() {
  // Calling this with no spinner does nothing, so every finishing path can call it.
  if (!spinner_) return;
  spinner_->stopAnimating();
  spinner_->removeFromSuperview();
  spinner_.reset();
}

void TVQGameCreateChannelViewController::createChannel() {
  view()->endEditing(true);
  titleCell()->resignKeyBoard();
  descriptionCell()->resignKeyBoard();
  // The checks run in a fixed order: name and description first, then the cover, then the
  // category. Only the first failure is reported.
  if (titleCell()->currentTitle().empty() || descriptionCell()->channelDescription().empty()) {
    TVQCreateChannelAlertView::showAlertViewCompletion(nullptr);
    return;
  }
  // A cover whose compression yields no bytes counts as missing, just like no cover at all.
  const std::string data = thumbImage ? UIImageAdditions::compressImageWithMaxFileSizeInMegas(thumbImage, 0.2) : "";
  if (data.empty()) {
    TVQCreateChannelAlertView::showAlertViewWithMeesage(kNoCoverMessage, nullptr);
    return;
  }
  if (!selectedChannelCategoryIdString) {
    TVQCreateChannelAlertView::showAlertViewWithMeesage(kNoCategoryMessage, nullptr);
    return;
  }
  // Any earlier spinner is removed first, so only one is ever on screen.
  stopSpinner();
  spinner_ = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::Gray);
  spinner_->setColor(ui::Color::black());
  spinner_->setFrame(ui::Rect(0, 0, 50, 50));
  spinner_->setCenter(ui::Point(view()->bounds().width() / 2, view()->bounds().height() / 2));
  view()->addSubview(spinner_);
  spinner_->startAnimating();
  // The button stays disabled until the request finishes or the upload fails, so the form cannot
  // be sent twice while a request is in flight.
  setCreateEnabled(false);

  auto item = TDUploadServiceItem::jpegItemNamedByTime(data);
  // The form stays alive until the upload and the request have reported.
  auto self = std::static_pointer_cast<TVQGameCreateChannelViewController>(shared_from_this());
  TDUploadMultiService::uploadDatas(
      {item}, nullptr,
      [self, creator = AskedAccount()](const std::vector<TDAttachment>& records) {
        std::string address;
        // Only the last record is read. Its path and name are joined, for example "a/b/" + "c.jpg"
        // gives "a/b/c.jpg". A missing or non-string key adds "", and an empty result still goes
        // on to the request with an empty address.
        if (!records.empty() && records.back().is_object()) {
          const auto& record = records.back();
          auto text = [&](const char* key) {
            auto found = record.find(key);
            return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
          };
          address = text("save_path") + text("save_name");
        }
        self->createWithAttachment(address, creator);
      },
      [self] {
        // On upload failure the button comes back, a two-second message lets touches through, and
        // the spinner goes.
        self->setCreateEnabled(true);
        showCreateTextHUD(self->view(), kUploadFailedMessage, std::nullopt, 2, true);
        self->stopSpinner();
      });
}

void TVQGameCreateChannelViewController::createWithAttachment(const std::string& thumbURL, const AskedAccount& creator) {
  // Without the creator's token it goes without one (and is refused), never as another account.
  json parameters = TVQGameParametersManager::initializerVersionParametersOf(creator);
  parameters["title"] = titleCell()->currentTitle();
  parameters["thumb_url"] = thumbURL;
  parameters["description"] = descriptionCell()->channelDescription();
  // The category was checked in createChannel, so "" appears here only if the id was cleared in
  // between.
  parameters["category_id"] = selectedChannelCategoryIdString.value_or("");
  auto self = std::static_pointer_cast<TVQGameCreateChannelViewController>(shared_from_this());
  TVQGameCreateChannelDataSourceManager::createChannelWithParem(
      parameters, [self](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                         const std::optional<base::Error>& error) {
        // Success needs a result marked as succeeded, no error and a JSON object as the response.
        // When there is no error there is no message, and createFinished falls back to its generic
        // text.
        const bool succeeded = result && result->succeed && !error && result->originResponseObject &&
                               result->originResponseObject->is_object();
        std::optional<std::string> message;
        if (error) message = failureText(*error);
        self->createFinished(succeeded, result, message);
      });
}

void TVQGameCreateChannelViewController::createFinished(bool succeeded,
                                                        const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                                                        const std::optional<std::string>& message) {
  // The spinner stops on both outcomes; the button is re-enabled only on failure, because success
  // leaves the form.
  stopSpinner();
  if (!succeeded) {
    setCreateEnabled(true);
    // A refusal without a message still says that nothing was created.
    UIViewControllerAdditions::showHUDInWindow(message.value_or("创建失败"));
    return;
  }
  // A task message from the server takes the place of the default success HUD. The success HUD
  // goes on the key window so it stays visible while the form is left.
  if (result->hasTaskString()) {
    result->showTaskHUD();
  } else {
    showCreateTextHUD(ui::ViewPtr(ui::Application::shared()->keyWindow()), "创建成功", std::string("快快召唤小伙伴吧~"), 2, true);
  }
  // The response was checked to be an object in the callback above, so value() can read from it. A
  // missing "data" gives null, which fails the translation below.
  json data = result->originResponseObject->value("data", json());
  auto self = std::static_pointer_cast<TVQGameCreateChannelViewController>(shared_from_this());
  // The delay lets the HUD show before navigation. The closure keeps the controller alive, which
  // is then used as the starting point for opening the channel.
  base::RunLoop::main().after(kOpenChannelDelay, [self, data] {
    auto channel = TranslatorHelper::translateModelFromJSON<TVQGameChannelItem>(data, "TVQGameChannelItem");
    // If the data does not form a channel item, nothing is saved and the form stays open.
    if (!channel) return;
    TVQGameSearchHistoryManager::manager()->saveHistoryRecord(channel);
    TVQGameNavigationManager::navigationToChannelWithChannelItem(channel, self);
  });
}
