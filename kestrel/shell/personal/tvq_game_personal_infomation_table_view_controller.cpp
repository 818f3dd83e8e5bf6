/*
 * Three table pages edit the current player's profile: a summary page, a nickname editor and a
 * gender chooser. The summary page rebuilds its five rows from the current user each time it
 * appears and whenever a profile change is announced. Tapping a row on your own account opens one
 * of four flows: an action sheet and picker that lead to an upload and then a profile update; a
 * pushed nickname editor; an in-page birthday panel; or a pushed gender chooser. Each flow sends a
 * profile update that carries only the field it changes. Async callbacks hold the pages weakly and
 * do nothing once a page is gone. On each page, the pass from `ControlRequest::hold` keeps one
 * update in flight at a time, until its reply arrives.
 */
#include "kestrel/shell/personal/tvq_game_personal_infomation_table_view_controller.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/network/upload/td_upload_service.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/uikit/cells/static_cells.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/base/clock.h"
#include "platform/base/date_format.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/media/capture/camera_picker.h"
#include "platform/net/image_downloader.h"
#include "platform/ui/animation/animation.h"
#include "platform/ui/components/date_picker.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/window/application.h"

namespace {

using UserPtr = std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>;

// A nil value becomes an empty string, so callers can compare and display it without checking for
// nil first.
std::string personalText(const ModelValue& value) { return value.isNil() ? std::string() : value.description(); }

UserPtr currentUser() { return TVQGameUserAccountManager::sharedUserAccountManager()->currentUser(); }

std::string currentAccount() {
  auto user = currentUser();
  // With no logged-in user the account is empty, and any update sent with it carries an empty
  // account name.
  return user ? personalText(user->account) : std::string();
}

void showReplyMessage(ui::ViewController& page, const std::optional<std::string>& message) {
  // An absent or empty message shows nothing, so a failure without a server message passes
  // silently.
  if (message && !message->empty()) UIViewControllerAdditions::showHUD(page, *message, true);
}

// Shows the reply's message, or its rewards on success.
void showResult(ui::ViewController& page, const std::shared_ptr<TVQGameNormalHttpResponseResult>& result) {
  // With a null result there is no message to show, so nothing appears.
  if (result && result->succeed) {
    result->showTaskHUD();
  } else {
    showReplyMessage(page, result ? result->message.text() : std::nullopt);
  }
}

// The picker's delegate: the picked picture goes to the page.
class AvatarPickerDelegate : public media::CameraPickerDelegate {
 public:
  explicit AvatarPickerDelegate(std::weak_ptr<TVQGamePersonalInfomationTableViewController> page)
      : page_(std::move(page)) {}
  // The picker is dismissed before the upload starts, and the upload's loading HUD then shows over
  // the page.
  void imagePickerDidFinishPicking(media::CameraPicker& picker, const media::PickedMedia& media) override {
    picker.dismissViewController(true);
    // The cropped image from the editor is preferred; the original is the fallback when no edit
    // was made.
    auto image = media.editedImage ? media.editedImage : media.originalImage;
    // If the page has gone away or no image came back, the pick is dropped.
    if (auto page = page_.lock(); page && image) page->uploadAvatar(image);
  }

 private:
  std::weak_ptr<TVQGamePersonalInfomationTableViewController> page_;
};

void normalInsets(ui::TableViewCell& cell) {
  // 15-point side margins and a separator indented by 15 on the left only, shared by all three
  // pages.
  cell.setLayoutMargins(ui::EdgeInsets(8, 15, 8, 15));
  cell.setSeparatorInset(ui::EdgeInsets(0, 15, 0, 0));
}

}  // namespace

// ---- Personal information ----

void TVQGamePersonalInfomationTableViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                                   const ui::IndexPath&) {
  normalInsets(cell);
}

void TVQGameUpdateGenderTableViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                             const ui::IndexPath&) {
  normalInsets(cell);
}

void TVQGameUpdateUserNameTableViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                               const ui::IndexPath&) {
  normalInsets(cell);
}

TVQGamePersonalInfomationTableViewController::TVQGamePersonalInfomationTableViewController() {
  // Neither pull-down nor load-more refreshing is used by this page.
  pullDownRefreshed = false;
  loadMoreRefreshed = false;
}

UserPtr TVQGamePersonalInfomationTableViewController::targetUser() const { return currentUser(); }

bool TVQGamePersonalInfomationTableViewController::checkIsMyAccount(const UserPtr& user) const {
  auto current = currentUser();
  // Accounts are compared as text, so two nil accounts never match here because a missing user
  // fails first; an empty account on both sides would match.
  return user && current && personalText(user->account) == personalText(current->account);
}

void TVQGamePersonalInfomationTableViewController::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  setEdgesForExtendedLayout(0);
  tableView()->setTableFooterView(std::make_shared<ui::View>());
  auto user = targetUser();
  // The user's own page is titled "我"; any other user's page takes that user's nickname, or an
  // empty title when there is no user.
  setTitle(checkIsMyAccount(user) ? std::string("我") : personalText(user ? user->uname : ModelValue()));
  // The observer is registered once, at view load; the weak capture keeps the registration from
  // holding the page alive.
  observeProfileChanges();
}

void TVQGamePersonalInfomationTableViewController::observeProfileChanges() {
  // A nickname, gender or birthday saved after the player came back here shows at once.
  std::weak_ptr<TVQGamePersonalInfomationTableViewController> weak =
      std::static_pointer_cast<TVQGamePersonalInfomationTableViewController>(shared_from_this());
  SharedChange::observe(shared_from_this(), SharedChange::Kind::Profile, [weak](const SharedChange::Change&) {
    // Changes that arrive before the view is loaded are skipped, because `viewWillAppear` reloads
    // the rows anyway.
    if (auto self = weak.lock(); self && self->isViewLoaded()) self->loadDataSource();
  });
}

void TVQGamePersonalInfomationTableViewController::viewWillAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
  // Rows are rebuilt on every appearance, so edits made on pushed pages show when the player
  // returns.
  loadDataSource();
}

void TVQGamePersonalInfomationTableViewController::loadDataSource() {
  // The rows are cleared first, so with no user the table reloads empty instead of showing stale
  // rows.
  rows_.clear();
  auto user = targetUser();
  if (user) {
    auto make = [](const std::string& title, const std::string& subtitle, bool hideArrow = false) {
      auto item = TVQGamePersonalInfoItem::initialzerItemWithTitle(title, subtitle);
      item->shouldHideDetailArrow = hideArrow;
      return item;
    };
    // This placeholder text stays in the row when the profile has no birthday or an empty one.
    std::string birth = "点击修改";
    if (!user->birth.isNil() && !personalText(user->birth).empty()) {
      // The birthday is stored as seconds in text form; text that does not begin with a number
      // parses as 0.
      double seconds = std::strtod(personalText(user->birth).c_str(), nullptr);
      // Remembered so the date picker opens on the saved birthday instead of today.
      currentBirthDate_ = seconds;
      birth = base::DateFormatter("yyyy-MM-dd").format(seconds);
    }
    // 1 shows as "男", 2 as "女", and any other value as "保密". This order matches the rows of the
    // gender chooser.
    long long sex = user->sex.longLongValue();
    // The row order is fixed: 0 avatar, 1 nickname, 2 birthday, 3 gender, 4 account.
    // `heightForRowAtIndexPath`, `cellForRowAtIndexPath` and `didSelectRowAtIndexPath` all rely on
    // these indexes. Only the account row hides its arrow.
    rows_ = {make("头像", ""), make("昵称", personalText(user->uname)), make("生日", birth),
             make("性别", sex == 1 ? "男" : sex == 2 ? "女" : "保密"), make("玄石通行证", personalText(user->account), true)};
  }
  tableView()->reloadData();
  // Ends any pull-down spinner that a refresh started.
  endPullDownRefreshing();
}

long TVQGamePersonalInfomationTableViewController::numberOfRowsInSection(ui::TableView&, long) {
  return static_cast<long>(rows_.size());
}

std::optional<double> TVQGamePersonalInfomationTableViewController::heightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
  // The avatar row is 92 high, which fits the 72-point avatar with 10 points above and below;
  // every other row is 44.
  return indexPath.row == 0 ? 92 : 44;
}

const std::shared_ptr<ui::ImageView>& TVQGamePersonalInfomationTableViewController::avatarImageView() {
  if (!avatarImageView_) {
    // Created lazily, once. With a view 375 wide, x = 375 - 72 - 35 = 268, which leaves room for
    // the disclosure arrow on the right.
    avatarImageView_ = std::make_shared<ui::ImageView>(ui::Rect(view()->bounds().width() - 72 - 35, 10, 72, 72));
    // A corner radius of half the 72-point side makes the clipped avatar round.
    avatarImageView_->layer()->setCornerRadius(36);
    avatarImageView_->setClipsToBounds(true);
    avatarImageView_->setContentMode(ui::ContentMode::ScaleToFill);
  }
  auto user = targetUser();
  const std::string address = user && !user->avatar_middle.isNil() ? user->avatar_middle.description() : std::string();
  // Every access sets the placeholder and asks for the picture again (so a failed download is
  // tried again), unless the picture of that address is shown already or still on its way:
  // asking again would only cover it, or throw the download away and start it over.
  if (address.empty() || (address != avatarAddress_ &&
                          WebImages::downloader()->loadingURL(avatarImageView_.get()) != address)) {
    // Cleared before any new request, so a stale address can never suppress the next download.
    avatarAddress_.clear();
    auto placeholder = UIImageViewAdditions::placeholderImageView(avatarImageView_);
    UIViewAdditions::changeSkinIfNeededWithImageName(placeholder, "avatar_placeholder");
    if (address.empty()) {
      avatarImageView_->setImage(UIViewAdditions::skinImageWithImageName("avatar_placeholder"));
    } else {
      std::weak_ptr<TVQGamePersonalInfomationTableViewController> weak =
          std::static_pointer_cast<TVQGamePersonalInfomationTableViewController>(shared_from_this());
      UIImageViewAdditions::setImageWithURLString(
          avatarImageView_, user->avatar_middle, UIViewAdditions::skinImageWithImageName("avatar_placeholder"), true,
          [weak](const ui::ImagePtr& image, const std::optional<base::Error>&, const std::string& loaded) {
            // The address is recorded only after a picture actually arrives. If the player's
            // address changes from A to B, the view shows the placeholder until B loads and sets
            // `avatarAddress_` to B; later accesses with B then leave the view alone.
            if (auto self = weak.lock(); self && image) self->avatarAddress_ = loaded;
          });
    }
  }
  return avatarImageView_;
}

ui::TableViewCellPtr TVQGamePersonalInfomationTableViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
  // A fresh cell is built on every call, without reuse, so no earlier row's content can carry
  // over.
  auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "Cell");
  const auto& item = rows_[indexPath.row];
  cell->textLabel()->setText(personalText(item->title));
  cell->textLabel()->setTextColor(UIColorTVQUtilities::colorFromHexRGB("1B1B1B"));
  cell->textLabel()->setFont(ui::Font::system(15));
  cell->detailTextLabel()->setText(personalText(item->subTitle));
  cell->detailTextLabel()->setTextColor(UIColorTVQUtilities::colorFromHexRGB("9F9F9F"));
  cell->detailTextLabel()->setFont(ui::Font::system(13));
  if (indexPath.row == 0) {
    // The single avatar view is shared by every row-0 cell ever built, and is attached to
    // whichever one was built last.
    auto avatar = avatarImageView();
    // The view is not added again when it already sits in this cell's content view.
    if (avatar->superview() != cell->contentView()) cell->contentView()->addSubview(avatar);
  }
  cell->setAccessoryType(item->shouldHideDetailArrow ? ui::TableViewCellAccessoryType::None
                                                     : ui::TableViewCellAccessoryType::DisclosureIndicator);
  // Rows look tappable only on your own account, and the account row never does.
  bool highlight = !item->shouldHideDetailArrow && checkIsMyAccount(targetUser());
  cell->setSelectionStyle(highlight ? ui::TableViewCellSelectionStyle::Default : ui::TableViewCellSelectionStyle::None);
  return cell;
}

void TVQGamePersonalInfomationTableViewController::didSelectRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& indexPath) {
  // Taps on another user's page do nothing, and the row is not even deselected.
  if (!checkIsMyAccount(targetUser())) return;
  table.deselectRowAtIndexPath(indexPath, true);
  switch (indexPath.row) {
    case 0: changeAvatar(); break;
    case 1: {
      auto editor = std::make_shared<TVQGameUpdateUserNameTableViewController>();
      // This must be set before the editor's view loads, because its `viewDidLoad` copies the
      // value into the text field.
      editor->originUserName = personalText(targetUser()->uname);
      editor->setTitle("用户名");
      if (auto navigation = navigationController()) navigation->pushViewController(editor, true);
      break;
    }
    case 2:
      // The birthday on its way holds the row too: a double tap on "确定" reopens no picker
      // under the finger (whose "确定" would send a second update).
      if (!ControlRequest::held(*this)) changeBirth();
      break;
    case 3: {
      auto chooser = std::make_shared<TVQGameUpdateGenderTableViewController>();
      chooser->setTitle("性别");
      if (auto navigation = navigationController()) navigation->pushViewController(chooser, true);
      break;
    }
    // The account row (4) and any other index do nothing.
    default: break;
  }
}

void TVQGamePersonalInfomationTableViewController::changeAvatar() {
  // The sheet is kept in a member so it stays alive while shown. Its delegate is this page, which
  // receives `clickedButtonAtIndex`.
  avatarSheet_ = ui::ActionSheet::make("更换头像",
                                       std::static_pointer_cast<ui::ActionSheetDelegate>(
                                           std::static_pointer_cast<TVQGamePersonalInfomationTableViewController>(
                                               shared_from_this())),
                                       "取消", "从相册选择", {"拍照"});
  avatarSheet_->showInView(view());
}

void TVQGamePersonalInfomationTableViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, long index) {
  // Cancel does nothing. The destructive-button index chooses the photo library, and any other
  // index chooses the camera.
  if (index == sheet.cancelButtonIndex()) return;
  auto source = index == sheet.destructiveButtonIndex() ? media::ImagePickerSourceType::PhotoLibrary
                                                        : media::ImagePickerSourceType::Camera;
  // On a device without that source, such as one with no camera, the choice is dropped without any
  // notice.
  if (!media::CameraPicker::isSourceTypeAvailable(source)) return;
  auto picker = media::CameraPicker::create();
  picker->setSourceType(source);
  // Editing is allowed, so the delegate usually receives a cropped `editedImage`.
  picker->setAllowsEditing(true);
  picker->setMediaTypes({"public.image"});
  auto delegate = std::make_shared<AvatarPickerDelegate>(
      std::static_pointer_cast<TVQGamePersonalInfomationTableViewController>(shared_from_this()));
  // The page holds the delegate strongly, while the delegate holds the page only weakly, so the
  // two do not keep each other alive.
  photographyHelper_ = delegate;
  picker->setDelegate(delegate);
  presentViewController(picker, true);
}

void TVQGamePersonalInfomationTableViewController::uploadAvatar(const ui::ImagePtr& image) {
  // The picture is recompressed to at most 0.1 MB before upload.
  auto data = UIImageAdditions::compressImageWithMaxFileSizeInMegas(image, 0.1);
  UIViewControllerAdditions::startLoadingHUD(*this, false);
  auto item = TDUploadServiceItem::jpegItemNamedByTime(data);
  std::weak_ptr<TVQGamePersonalInfomationTableViewController> weak =
      std::static_pointer_cast<TVQGamePersonalInfomationTableViewController>(shared_from_this());
  // The avatar is the account's that picked it, whoever is current once the picture has uploaded.
  TDUploadMultiService::uploadDatas(
      {item}, nullptr,
      [weak, image, account = currentAccount()](const std::vector<TDAttachment>& records) {
        auto self = weak.lock();
        if (!self) return;
        std::string path;
        // An empty upload result, or a first record that is not an object, leaves the path empty;
        // the update is still sent with that path.
        if (!records.empty() && records[0].is_object()) {
          // The stored address is the save path followed directly by the file name, with no
          // separator added.
          path = records[0].value("save_path", std::string()) + records[0].value("save_name", std::string());
        }
        // Only the avatar path is set; every other field stays nullopt and is left unchanged.
        TVQGameCommunityDataSourceManager::modifyUserInfoWithAccountName(
            account, std::nullopt, std::nullopt, std::nullopt, path, std::nullopt,
            [weak, image, account](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                                   const std::optional<base::Error>&) {
              auto self = weak.lock();
              if (!self) return;
              // The HUD stops on every reply, whether it succeeded or failed.
              UIViewControllerAdditions::stopLoadingHUD(*self);
              // The local picture changes only if the update succeeded and the same account is
              // still logged in; otherwise another player's page would show it.
              if (result && result->succeed && currentAccount() == account) {
                // The view is updated on the main run loop, because this reply may arrive
                // elsewhere.
                base::RunLoop::main().async([weak, image] {
                  if (auto page = weak.lock()) {
                    page->avatarImageView_->setImage(image);
                    page->avatarImageView_->setNeedsDisplay();
                  }
                });
              }
              // The result is shown on success and on failure alike: rewards when it succeeded,
              // the server message when it did not.
              showResult(*self, result);
            });
      },
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        UIViewControllerAdditions::stopLoadingHUD(*self);
        // A failed upload never reaches the profile update, so only this fixed notice is shown.
        showReplyMessage(*self, std::string("图片上传失败"));
      });
}

void TVQGamePersonalInfomationTableViewController::changeBirth() {
  // Scrolling stays off while the panel is shown, and `removeDatePickerContainerView` turns it
  // back on.
  tableView()->setScrollEnabled(false);
  auto bounds = view()->bounds();
  auto panel = std::make_shared<ui::View>(bounds);
  // The panel covers the whole view with a half-transparent black layer.
  panel->setBackgroundColor(ui::Color(0, 0, 0, 0.5));
  std::weak_ptr<TVQGamePersonalInfomationTableViewController> weak =
      std::static_pointer_cast<TVQGamePersonalInfomationTableViewController>(shared_from_this());
  auto tap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& recognizer) {
    auto self = weak.lock();
    auto panel = recognizer.view();
    // Only taps on the dimmed part close it, not those on the picker or its bar.
    if (self && panel && self->datePicker_) {
      // The top of the toolbar, 35 above the picker. With a view 600 high and a 216-high picker,
      // the picker starts at 384, so the limit is 349. A tap at y 300 closes the panel; a tap at y
      // 360 lands on the toolbar and is ignored.
      double top = self->datePicker_->frame().minY() - 35;
      if (recognizer.locationInView(panel).y < top) self->removeDatePickerContainerView();
    }
  });
  panel->addGestureRecognizer(tap);
  const double width = bounds.width();
  // Both the toolbar and the picker start just below the visible bounds and slide up into view.
  auto toolbar = std::make_shared<ui::View>(ui::Rect(0, bounds.height(), width, 35));
  toolbar->setBackgroundColor(ui::Color::white());
  auto makeButton = [&](const std::string& title, double x, std::function<void()> action) {
    auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(x, 0, 80, 35));
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::rgb255(85, 85, 85), ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::system(15));
    button->addTarget([action](ui::Control&, const ui::Event*) { action(); }, ui::ControlEvent::TouchUpInside);
    toolbar->addSubview(button);
  };
  makeButton("取消", 0, [weak] {
    if (auto self = weak.lock()) self->removeDatePickerContainerView();
  });
  makeButton("确定", width - 80, [weak] {
    if (auto self = weak.lock()) self->changeDateSureButtonClick();
  });
  auto line = std::make_shared<ui::View>(ui::Rect(0, 34, width, 1));
  line->setBackgroundColor(ui::Color::rgb255(238, 238, 238));
  toolbar->addSubview(line);
  // The height is given as 0, and the animation later uses the height read back from the picker's
  // frame.
  datePicker_ = ui::DatePicker::make(ui::Rect(0, bounds.height() + 35, width, 0));
  datePicker_->setBackgroundColor(ui::Color::white());
  // Future days cannot be chosen.
  datePicker_->setMaximumDate(base::Clock::now());
  // The picker opens on the birthday from the profile or on the last date chosen; with neither, it
  // keeps its own default.
  if (currentBirthDate_) datePicker_->setDate(*currentBirthDate_);
  datePicker_->addTarget([weak](ui::Control& control, const ui::Event*) {
    // Every wheel change is stored at once, and `changeDateSureButtonClick` reads it from here.
    if (auto self = weak.lock()) self->currentBirthDate_ = static_cast<ui::DatePicker&>(control).date();
  }, ui::ControlEvent::ValueChanged);
  panel->addSubview(toolbar);
  panel->addSubview(datePicker_);
  view()->addSubview(panel);
  // Only a weak reference is kept; the panel lives as long as it is in the view hierarchy.
  datePickerContainerView_ = panel;
  double pickerHeight = datePicker_->frame().height();
  auto picker = datePicker_;
  // The panel takes no tap while it slides up, as a sheet does: a quick second tap on the row
  // does not close it at once.
  ui::View::animate(
      0.2, 0, ui::AnimationOption::CurveEaseIn,
      [toolbar, picker, bounds, pickerHeight] {
        picker->setFrame(ui::Rect(0, bounds.height() - pickerHeight, bounds.width(), pickerHeight));
        toolbar->setFrame(ui::Rect(0, bounds.height() - pickerHeight - 35, bounds.width(), 35));
      },
      [hold = ui::Application::shared()->holdTouches()](bool) {});
}

void TVQGamePersonalInfomationTableViewController::removeDatePickerContainerView() {
  // Removing the panel takes the toolbar and picker with it, since they are its subviews.
  if (auto panel = datePickerContainerView()) panel->removeFromSuperview();
  // With the picker gone, the panel's tap handler finds no picker and ignores taps.
  datePicker_ = nullptr;
  tableView()->setScrollEnabled(true);
}

void TVQGamePersonalInfomationTableViewController::changeDateSureButtonClick() {
  // One birthday update out at a time, from its "确定" to its reply.
  auto pass = ControlRequest::hold(*this);
  // While an update is still waiting for its reply, another "确定" is ignored.
  if (!pass) return;
  // Confirmed without turning a wheel, the date shown is the one chosen.
  double chosen = currentBirthDate_ ? *currentBirthDate_ : datePicker_ ? datePicker_->date() : base::Clock::now();
  currentBirthDate_ = chosen;
  char birth[64];
  // Sent as seconds with six decimals, for example 631152000.5 becomes "631152000.500000".
  std::snprintf(birth, sizeof birth, "%f", chosen);
  UIViewControllerAdditions::startLoadingHUDWithText(*this, "修改中...", true);
  std::weak_ptr<TVQGamePersonalInfomationTableViewController> weak =
      std::static_pointer_cast<TVQGamePersonalInfomationTableViewController>(shared_from_this());
  // Only the birthday is set; every other field stays nullopt.
  TVQGameCommunityDataSourceManager::modifyUserInfoWithAccountName(
      currentAccount(), std::nullopt, std::nullopt, std::string(birth), std::nullopt, std::nullopt,
      [weak, pass](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>&) {
        // The pass is released first, so it is freed even if the page has already gone.
        pass.release();
        auto self = weak.lock();
        if (!self) return;
        UIViewControllerAdditions::stopLoadingHUD(*self);
        showResult(*self, result);
        // On success the rows are rebuilt, so the birthday row shows the new date.
        if (result && result->succeed) self->loadDataSource();
      });
  // The panel closes at once, without waiting for the reply; the HUD covers the wait.
  removeDatePickerContainerView();
}

// ---- Nickname ----

TVQGameUpdateUserNameTableViewController::TVQGameUpdateUserNameTableViewController() {
  // Neither pull-down nor load-more refreshing is used by this page.
  pullDownRefreshed = false;
  loadMoreRefreshed = false;
}

void TVQGameUpdateUserNameTableViewController::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  tableView()->setTableFooterView(std::make_shared<ui::View>());
  std::weak_ptr<TVQGameUpdateUserNameTableViewController> weak =
      std::static_pointer_cast<TVQGameUpdateUserNameTableViewController>(shared_from_this());
  navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::withTitle("保存", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->saveUserName();
      }));
  // Pressing return on the keyboard sends the typed text through the same path as "保存".
  inputCell_ = TVQInputTableViewCell::initDidReturnCompletion([weak](const std::string& typed) {
    if (auto self = weak.lock()) self->updateUserName(typed);
  });
  // If the input cell could not be created, the page still shows a blank row and saving sends
  // empty text.
  if (inputCell_) {
    inputCell_->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (auto field = inputCell_->inputTextFielid.lock()) field->setText(originUserName);
  }
}

void TVQGameUpdateUserNameTableViewController::viewDidAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewDidAppear(animated);
  if (!inputCell_) return;
  // The keyboard opens once the push animation has finished.
  if (auto field = inputCell_->inputTextFielid.lock()) field->becomeFirstResponder();
}

void TVQGameUpdateUserNameTableViewController::viewWillDisappear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillDisappear(animated);
  if (!inputCell_) return;
  // The keyboard is dismissed when the page is leaving, so it does not remain over the page below.
  if (auto field = inputCell_->inputTextFielid.lock(); field && field->isFirstResponder()) field->resignFirstResponder();
}

ui::TableViewCellPtr TVQGameUpdateUserNameTableViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath&) {
  return inputCell_ ? std::static_pointer_cast<ui::TableViewCell>(inputCell_) : std::make_shared<ui::TableViewCell>();
}

void TVQGameUpdateUserNameTableViewController::saveUserName() {
  auto field = inputCell_ ? inputCell_->inputTextFielid.lock() : nullptr;
  // A missing field sends empty text, which then fails the length check.
  updateUserName(field ? field->text() : std::string());
}

bool TVQGameUpdateUserNameTableViewController::checkUpdateWithText(const std::string& typed) {
  // Length is counted in UTF-16 units: "ab" is 2 and passes, an 11-letter name fails, and one
  // emoji counts as 2.
  size_t length = base::text::utf16Length(typed);
  if (length >= 2 && length <= 10) return true;
  UIViewControllerAdditions::showHUD(*this, "请输入2-10字符", true);
  return false;
}

void TVQGameUpdateUserNameTableViewController::updateUserName(const std::string& typed) {
  // The keyboard is dismissed first, so the HUD or notice is not hidden behind it.
  if (auto field = inputCell_ ? inputCell_->inputTextFielid.lock() : nullptr) field->resignFirstResponder();
  auto user = currentUser();
  // An unchanged name sends no update.
  if (user && typed == personalText(user->uname)) return ControlRequest::leave(*this);
  if (!checkUpdateWithText(typed)) return;
  // "保存" and the keyboard's return send through the page's one request.
  auto pass = ControlRequest::hold(*this);
  if (!pass) return;
  UIViewControllerAdditions::startLoadingHUDWithText(*this, "", true);
  std::weak_ptr<TVQGameUpdateUserNameTableViewController> weak =
      std::static_pointer_cast<TVQGameUpdateUserNameTableViewController>(shared_from_this());
  // Only the nickname is set; every other field stays nullopt.
  TVQGameCommunityDataSourceManager::modifyUserInfoWithAccountName(
      currentAccount(), typed, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
      [weak, pass](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>&) {
        // The pass is released before anything else, even when the page has gone.
        pass.release();
        auto self = weak.lock();
        if (!self) return;
        UIViewControllerAdditions::stopLoadingHUD(*self);
        showResult(*self, result);
        if (!result || !result->succeed) return;
        // The editor leaves only on success; after a failure it stays open so the player can fix
        // the name.
        if (auto navigation = self->navigationController()) navigation->popViewController(true);
      });
}

// ---- Gender ----

std::shared_ptr<GenderItem> GenderItem::initializeGenderItemWithTitle(const std::string& title, bool checked) {
  auto item = std::make_shared<GenderItem>();
  item->title = title;
  item->checked = checked;
  return item;
}

bool GenderItem::checkGenderNumber(const std::optional<long long>& sex, long option) {
  // An absent sex counts as 0, which is "保密".
  long long value = sex.value_or(0);
  if (option == 0) return value == 0;
  if (option == 2) return value == 2;
  return value == 1;
}

TVQGameUpdateGenderTableViewController::TVQGameUpdateGenderTableViewController() {
  // Neither pull-down nor load-more refreshing is used by this page.
  pullDownRefreshed = false;
  loadMoreRefreshed = false;
}

void TVQGameUpdateGenderTableViewController::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  tableView()->setTableFooterView(std::make_shared<ui::View>());
  loadDataSource();
}

void TVQGameUpdateGenderTableViewController::loadDataSource() {
  auto user = currentUser();
  std::optional<long long> sex;
  if (user && !user->sex.isNil()) sex = user->sex.longLongValue();
  // The row index is sent as the new sex value, so the order must stay 0 "保密", 1 "男", 2 "女".
  items_ = {GenderItem::initializeGenderItemWithTitle("保密", GenderItem::checkGenderNumber(sex, 0)),
            GenderItem::initializeGenderItemWithTitle("男", GenderItem::checkGenderNumber(sex, 1)),
            GenderItem::initializeGenderItemWithTitle("女", GenderItem::checkGenderNumber(sex, 2))};
  tableView()->reloadData();
}

ui::TableViewCellPtr TVQGameUpdateGenderTableViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                   const ui::IndexPath& indexPath) {
  auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "reuseIdentifier");
  cell->textLabel()->setText(items_[indexPath.row]->title);
  cell->setAccessoryType(items_[indexPath.row]->checked ? ui::TableViewCellAccessoryType::Checkmark
                                                        : ui::TableViewCellAccessoryType::None);
  return cell;
}

void TVQGameUpdateGenderTableViewController::didSelectRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& indexPath) {
  // The row is deselected before any early return, so a tap never leaves a row highlighted.
  table.deselectRowAtIndexPath(indexPath, true);
  long row = indexPath.row;
  // Choosing the gender already set sends no update.
  if (items_[row]->checked) return ControlRequest::leave(*this);
  // One choice at a time: the rows share the page's one request.
  auto pass = ControlRequest::hold(*this);
  if (!pass) return;
  UIViewControllerAdditions::startLoadingHUDWithText(*this, "修改中...", true);
  std::weak_ptr<TVQGameUpdateGenderTableViewController> weak =
      std::static_pointer_cast<TVQGameUpdateGenderTableViewController>(shared_from_this());
  TVQGameCommunityDataSourceManager::modifyUserInfoWithAccountName(
      currentAccount(), std::nullopt, row, std::nullopt, std::nullopt, std::nullopt,
      [weak, row, pass](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>&) {
        pass.release();
        auto self = weak.lock();
        if (!self) return;
        UIViewControllerAdditions::stopLoadingHUD(*self);
        if (!result || !result->succeed) {
          // Error code -1 shows the fixed text "修改失败" instead of the server message.
          bool offline = result && result->errorcode.longLongValue() == -1;
          showReplyMessage(*self, offline ? std::optional<std::string>("修改失败") : result ? result->message.text() : std::nullopt);
          return;
        }
        // Exactly one row ends up checked: the chosen one.
        for (size_t i = 0; i < self->items_.size(); ++i) self->items_[i]->checked = static_cast<long>(i) == row;
        self->tableView()->reloadData();
        // On success, the rewards HUD is shown before the page pops.
        result->showTaskHUD();
        if (auto navigation = self->navigationController()) navigation->popViewController(true);
      });
}
