/*
 * Builds the settings page, the about page and a settings row cell. The settings table comes from
 * titleArray_, a list of sections of row titles, and both cell building and selection dispatch by
 * comparing a row's title with the constants below. Rows lead to a confirmed cache clear, a sound
 * followed by the store page, a share sheet, the about page, mailing a zip of the logs (built on a
 * background queue, composed on the main run loop, logs deleted once sent) and a confirmed logout.
 * Asynchronous callbacks hold weak pointers, so a page closed meanwhile does nothing.
 */
#include "kestrel/shell/settings/tvq_setting_view_controller.h"

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/push/tvq_push_manager.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/shell/settings/log_archive.h"
#include "kestrel/shell/version/check_helper.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/pasteboard.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/media/audio/audio_session.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace {

// The row titles are also the keys the table switches on, so changing one changes both the text
// shown and the match.
constexpr const char* kClearCache = "清除缓存";
constexpr const char* kRate = "去评分";
constexpr const char* kShare = "分享给好友";
constexpr const char* kAbout = "关于我们";
constexpr const char* kSendLog = "发送日志";
constexpr const char* kLogout = "退出帐号";

void settingsNotice(ui::ViewController& page, const std::string& text) { UIViewControllerAdditions::showHUD(page, text, true); }

// The configured web host, or the built-in one when the key is absent, with "/m/" appended; the
// share sheet uses it for both the link and the text.
std::string downloadPageURL() { return base::Config::get("content.web_host", "https://www.yunqifang.example") + "/m/"; }

}  // namespace

// ---- Settings ----

void TVQSettingViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  setTitle("设置");
  view()->setBackgroundColor(Configuration::mainBackgroundColor());
  // Section 0 holds the cache row and section 1 four rows; the logout section is added third only
  // when logged in when the page loads, and a later login or logout does not rebuild the list.
  titleArray_ = {{kClearCache}, {kRate, kShare, kAbout, kSendLog}};
  if (TVQGameUserAccountManager::sharedUserAccountManager()->isLogin()) titleArray_.push_back({kLogout});
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
  tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleSize);
  tableView_->setBackgroundColor(Configuration::mainBackgroundColor());
  // The controller serves as its own data source and delegate; shared_from_this needs it already
  // owned by a shared_ptr.
  auto self = std::static_pointer_cast<TVQSettingViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
}

long TVQSettingViewController::numberOfSections(ui::TableView&) { return static_cast<long>(titleArray_.size()); }

// A section outside the list has no rows.
long TVQSettingViewController::numberOfRowsInSection(ui::TableView&, long section) {
  return section >= 0 && section < static_cast<long>(titleArray_.size())
             ? static_cast<long>(titleArray_[section].size())
             : 0;
}

ui::TableViewCellPtr TVQSettingViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  const std::string& title = titleArray_[indexPath.section][indexPath.row];
  // The logout row is a centred, screen-wide label with no disclosure arrow, instead of the Value1
  // layout the other rows use.
  if (title == kLogout) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "LogoutCell");
    auto label = ui::Label::make(ui::Rect(0, 0, ui::Screen::main().bounds().width(), 44));
    label->setText(title);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::system(15));
    label->setTextColor(Configuration::mainTintColor());
    cell->contentView()->addSubview(label);
    return cell;
  }
  auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "Cell");
  cell->textLabel()->setText(title);
  cell->textLabel()->setFont(ui::Font::system(15));
  cell->textLabel()->setTextColor(UIColorTVQUtilities::colorFromHexRGB("1b1b1b"));
  cell->detailTextLabel()->setFont(ui::Font::system(13));
  cell->detailTextLabel()->setTextColor(UIColorTVQUtilities::colorFromHexRGB("9f9f9f"));
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  UITableViewCellTVQUtilities::setSelectedBackGround(*cell);
  // The cache size arrives asynchronously; the weak pointer lets a cell that was dropped meanwhile
  // be skipped, and setNeedsLayout makes the new detail text show.
  if (title == kClearCache) {
    std::weak_ptr<ui::TableViewCell> weak = cell;
    CheckHelper::loadCacheSize([weak](std::uint64_t size) {
      if (auto shown = weak.lock()) {
        shown->detailTextLabel()->setText(NSStringAdditions::transformedValue(static_cast<long long>(size)));
        shown->setNeedsLayout();
      }
    });
  }
  return cell;
}

void TVQSettingViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  const std::string title = titleArray_[indexPath.section][indexPath.row];
  auto statistics = TVQGameStaticsManager::sharedManager();
  if (title == kClearCache) {
    statistics->event("CLEAR_CACHE_CLICK_COUNT");
    clearCache();
  } else if (title == kRate) {
    statistics->event("Mark");
    playSound();
  } else if (title == kShare) {
    statistics->event("SHARE_CLICK_COUNT");
    statistics->event("SHARE_APPBTN");
    shareApp();
  } else if (title == kAbout) {
    pushNewController(std::make_shared<TVQAboutViewController>());
  } else if (title == kSendLog) {
    sendLogToEmail();
  } else if (title == kLogout) {
    statistics->event("LOGOFF_comfirm");
    logout();
  }
}

void TVQSettingViewController::clearCache() {
  auto self = std::static_pointer_cast<TVQSettingViewController>(shared_from_this());
  clearAlert_ = ui::AlertView::make("提醒", "确定要清除缓存吗？", std::static_pointer_cast<ui::AlertViewDelegate>(self),
                                    "取消", {"确定"});
  clearAlert_->show();
}

// Index 0 is the cancel button, so only the one other button clears the cache.
void TVQSettingViewController::clickedButtonAtIndex(ui::AlertView&, long index) {
  if (index != 1) return;
  // The loading HUD stays until the clear finishes; reloadData then rebuilds the cache row, which
  // asks for the size again.
  UIViewControllerAdditions::startLoadingHUDWithText(*this, "清除缓存中...", true);
  std::weak_ptr<TVQSettingViewController> weak = std::static_pointer_cast<TVQSettingViewController>(shared_from_this());
  CheckHelper::clearCache([weak] {
    auto self = weak.lock();
    if (!self) return;
    UIViewControllerAdditions::stopLoadingHUD(*self);
    settingsNotice(*self, "清除成功");
    self->tableView_->reloadData();
  });
}

void TVQSettingViewController::playSound() {
  // The store page opens when the sound ends, through audioPlayerDidFinishPlaying, or at once when
  // the sound file is absent, no player can be made or play fails.
  auto path = base::Sandbox::pathForResource("kiss", "wav");
  // With no path, an empty value of the same type as the factory's result stands in, so the checks
  // below treat it as a failed creation.
  auto created = path ? media::AudioPlayer::createWithContentsOfURL(*path) : decltype(
                                                                               media::AudioPlayer::createWithContentsOfURL(""))();
  if (created) media::AudioSession::sharedInstance()->setCategory(media::AudioCategory::Playback);
  if (!created || !(*created.value)->play()) {
    // Without the sound the store page still opens.
    openStorePage();
    return;
  }
  // The player is kept in audioPlayer_ so it lives past this call until its finish callback; the
  // delegate is set only after play has started.
  audioPlayer_ = *created.value;
  audioPlayer_->setDelegate(std::static_pointer_cast<media::AudioPlayerDelegate>(
      std::static_pointer_cast<TVQSettingViewController>(shared_from_this())));
}

void TVQSettingViewController::audioPlayerDidFinishPlaying(media::AudioPlayer&, bool) { openStorePage(); }

// The app's page on the store's web site, which the desktop's browser shows.
void TVQSettingViewController::openStorePage() { CheckHelper::openWebPage(CheckHelper::appStoreWebPageURL()); }

void TVQSettingViewController::shareApp() {
  auto sheet = std::make_shared<TVQGameCommunityShareViewController>();
  sheet->urlString = downloadPageURL();
  sheet->setShareTitle(std::string("云栖坊游戏APP非常好玩"));
  sheet->contentToShare = "云栖坊游戏APP非常好玩，猛戳：" + downloadPageURL();
  sheet->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
  sheet->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
  presentViewController(sheet, true);
}

void TVQSettingViewController::sendLogToEmail() {
  // Without a configured mail account only a notice is shown.
  if (!sdk::MailComposer::canSendMail()) return settingsNotice(*this, "请先配置系统邮箱");
  UIViewControllerAdditions::showHUD(*this, "日志准备中...", false);
  std::weak_ptr<TVQSettingViewController> weak = std::static_pointer_cast<TVQSettingViewController>(shared_from_this());
  std::string logPath = TVQLogArchive::logFolder();
  std::string zipPath = TVQLogArchive::archivePath();
  // Zipping reads every log, so it runs on the global queue with the paths captured by value; the
  // result hops back to the main run loop before any UI work.
  base::Queue::global()->async([weak, logPath, zipPath] {
    bool written = TVQLogArchive::writeArchive(logPath, zipPath);
    base::RunLoop::main().async([weak, written, zipPath] {
      auto self = weak.lock();
      if (!self) return;
      if (!written) return settingsNotice(*self, "操作失败");
      auto composer = sdk::MailComposer::create();
      composer->setSubject("日志");
      composer->setToRecipients({base::Config::get("developer.log_mail", "kestrel-dev@yunqifang.example")});
      composer->setCcRecipients({base::Config::get("developer.log_mail_cc", "kestrel-qa@yunqifang.example")});
      composer->setMessageBody("日志报告", false);
      // The whole archive is read into the attachment; an unreadable file gives an empty
      // attachment.
      composer->addAttachmentData(base::files::read(zipPath).value_or(""), "", "NewLog.zip");
      composer->setMailComposeDelegate(std::static_pointer_cast<sdk::MailComposerDelegate>(self));
      // The composer is kept so mailComposeDidFinish can dismiss and release it.
      self->mailComposer_ = composer;
      self->presentViewController(composer, true);
    });
  });
}

void TVQSettingViewController::mailComposeDidFinish(sdk::MailComposer&, sdk::MailComposeResult result,
                                                    const std::optional<base::Error>& error) {
  switch (result) {
    case sdk::MailComposeResult::Cancelled: settingsNotice(*this, "取消发送"); break;
    case sdk::MailComposeResult::Saved: settingsNotice(*this, "保存邮件"); break;
    case sdk::MailComposeResult::Sent:
      settingsNotice(*this, "发送成功");
      // Logs are deleted only after a sent mail; cancelled, saved or failed mails leave them.
      deleteLogFiles();
      break;
    case sdk::MailComposeResult::Failed: settingsNotice(*this, error ? error->localizedDescription : std::string()); break;
  }
  // Dismissed only while still presented, then released in every case.
  if (mailComposer_ && mailComposer_->presentingViewController()) mailComposer_->dismissViewController(true);
  mailComposer_ = nullptr;
}

void TVQSettingViewController::deleteLogFiles() {
  std::string logPath = TVQLogArchive::logFolder();
  // Deletion runs on the global queue and spares the current launch's file.
  base::Queue::global()->async([logPath] { TVQLogArchive::deleteLogFiles(logPath); });
}

void TVQSettingViewController::logout() {
  logoutSheet_ = ui::ActionSheet::make("确定要退出所有账号吗？切换单个账号请到“我-账号管理”中进行",
                                       std::static_pointer_cast<ui::ActionSheetDelegate>(
                                           std::static_pointer_cast<TVQSettingViewController>(shared_from_this())),
                                       "取消", "退出");
  logoutSheet_->showInView(view());
}

void TVQSettingViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, long index) {
  // Only the destructive button logs out; any other index does nothing.
  if (index != sheet.destructiveButtonIndex()) return;
  auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
  auto current = accounts->currentUser();
  std::weak_ptr<TVQSettingViewController> weak = std::static_pointer_cast<TVQSettingViewController>(shared_from_this());
  // Unbinding the account runs asynchronously and is not waited for; the local logout below goes
  // ahead at once, and a failure only shows the server's message.
  if (current && !current->account.isNil()) {
    TVQGameUserManager::shareUserManager()->unBindAccount(
        current->account.description(), [weak](int status, const std::optional<std::string>& message) {
          auto self = weak.lock();
          if (status != 0) {
            if (self && message) UIViewControllerAdditions::showHUDInWindow(*message);
          } else {
            TVQPushManager::setupAlias();  // the alias of nobody
          }
        });
  }
  TVQGameStaticsManager::sharedManager()->event("EXIT_ACCOUNT_CLICK_COUNT");
  // When no user is logged in, only the statistics event above is sent and the page stays.
  if (accounts->isLogin()) {
    TVQGameUserManager::shareUserManager()->reloadUUID();
    accounts->logout();
    TVQAuthTokenManager::sharedManager()->removeAllSestionID();
    popSelf();
  }
}

// ---- About ----

void TVQAboutViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  setTitle("关于我们");
  const double width = view()->bounds().width();
  const double height = view()->bounds().height();
  auto logo = std::make_shared<ui::ImageView>(ui::Image::named("AppIcon60x60"));
  logo->setFrame(ui::Rect(width / 2 - 40, 40, 80, 80));
  view()->addSubview(logo);
  version_ = ui::Label::make(ui::Rect(0, 130, width, 20));
  version_->setTextAlignment(ui::TextAlignment::Center);
  version_->setFont(ui::Font::system(14));
  version_->setTextColor(UIColorTVQUtilities::colorFromHexRGB("555555"));
  version_->setText("Version " + NSStringAdditions::appCurrentVersion() + "(" + NSStringAdditions::appBulidVersion() +
                    ")");
  view()->addSubview(version_);
  nameLabel_ = ui::Label::make(ui::Rect(0, 160, width, 20));
  nameLabel_->setTextAlignment(ui::TextAlignment::Center);
  nameLabel_->setFont(ui::Font::system(13));
  nameLabel_->setTextColor(UIColorTVQUtilities::colorFromHexRGB("9f9f9f"));
  nameLabel_->setText("云栖坊游戏");
  view()->addSubview(nameLabel_);
  footerImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, height - 60, width, 60));
  view()->addSubview(footerImageView_);
  tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, width, 132), ui::TableViewStyle::Plain);
  tableView_->setBackgroundColor(ui::Color::clear());
  tableView_->setScrollEnabled(false);
  auto self = std::static_pointer_cast<TVQAboutViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
}

void TVQAboutViewController::viewDidAppear(bool animated) {
  TVQBaseViewController::viewDidAppear(animated);
  // Brought to the front once the view has appeared, so the table lies above the labels and the
  // footer.
  view()->bringSubviewToFront(tableView_);
}

void TVQAboutViewController::viewDidLayoutSubviews() {
  TVQBaseViewController::viewDidLayoutSubviews();
  // On each layout the footer is pinned to the bottom 60 points and the table is centred 20 points
  // below the midpoint between the name label and the footer. With a height of 600: footer top
  // 540, label bottom 180, midpoint 360, table centre y 380.
  footerImageView_->setFrame(ui::Rect(0, view()->bounds().height() - 60, view()->bounds().width(), 60));
  double top = nameLabel_->frame().maxY();
  double bottom = footerImageView_->frame().minY();
  auto centre = tableView_->center();
  tableView_->setCenter(ui::Point(centre.x, (top + bottom) / 2 + 20));
}

ui::TableViewCellPtr TVQAboutViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "AboutCell");
  // Row images and titles come from the parallel imageArray_ and titleArray_, indexed by row.
  cell->imageView()->setImage(ui::Image::named(imageArray_[indexPath.row]));
  cell->textLabel()->setText(titleArray_[indexPath.row]);
  cell->textLabel()->setFont(ui::Font::system(15));
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  UITableViewCellTVQUtilities::setSelectedBackGround(*cell);
  return cell;
}

void TVQAboutViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // Row 2 opens the configured web page inside the app and copies nothing.
  if (indexPath.row == 2) {
    TVQGameNavigationManager::navigationToWebViewControllerWithURLString(
        base::Config::get("about.weibo_url", "https://weibo.example/yunqifang"), "",
        std::static_pointer_cast<ui::ViewController>(shared_from_this()));
    return;
  }
  bool qq = indexPath.row == 0;
  // Rows 0 and 1 copy text: row 0 the configured group number, row 1 the app's name.
  base::Pasteboard::general()->setString(qq ? base::Config::get("about.qq_group", "123456789") : "云栖坊游戏");
  UIViewControllerAdditions::showHUDInWindow(qq ? "已复制QQ群号，求加群" : "已复制公众帐号，求关注");
  // One second's delay lets the HUD be read before the matching app's URL scheme opens; qq is
  // captured by value, so the page need not stay alive.
  base::RunLoop::main().after(1, [qq] { TVQGameCommon::openUrl(qq ? "mqq://" : "weixin://"); });
}

// ---- Settings row ----

MTVQSettingItemCell::MTVQSettingItemCell() { height = 45; }

TVQSettingItemCell::TVQSettingItemCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TVQZGTableViewCell(style, std::move(reuseIdentifier)) {
  // Frames are fixed in points for a 375-point width: the title at x 15, the info right-aligned
  // from x 160 to 360, and one line at the top and one at the bottom.
  labelTitle = ui::Label::make(ui::Rect(15, 0, 200, 45));
  labelInfo = ui::Label::make(ui::Rect(160, 0, 200, 45));
  labelInfo->setTextAlignment(ui::TextAlignment::Right);
  imgLineUp = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 375, 1));
  imgLineDown = std::make_shared<ui::ImageView>(ui::Rect(0, 44, 375, 1));
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{labelTitle, labelInfo, imgLineUp, imgLineDown}) {
    contentView()->addSubview(part);
  }
}

void TVQSettingItemCell::reload(const std::shared_ptr<TVQZGTableViewCellModel>& model) {
  TVQZGTableViewCell::reload(model);
  // Each reload sets both lines to half a point high, keeping their origin and width.
  for (auto& line : {imgLineUp, imgLineDown}) {
    auto frame = line->frame();
    frame.size.height = 0.5;
    line->setFrame(frame);
  }
  // Only MTVQSettingItemCell models fill the labels; any other model leaves their earlier text.
  if (auto item = std::dynamic_pointer_cast<MTVQSettingItemCell>(model)) {
    labelTitle->setText(item->title);
    labelInfo->setText(item->info);
  }
}
