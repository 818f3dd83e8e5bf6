// The settings page against kestrel-services: clearing the caches leaves the logged-in accounts
// alone, the logs go zipped through the mail composer and only a sent mail empties the folder
// (never the file this launch is writing), and logging out forgets every account.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "kestrel/core/cache/cache_helper.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/shell/settings/log_archive.h"
#include "kestrel/shell/settings/tvq_setting_view_controller.h"
#include "kestrel/shell/version/check_helper.h"
#include "platform/base/files.h"
#include "platform/media/audio/audio_session.h"
#include "platform/media/audio/sound_output.h"
#include "platform/sdk/composers.h"
#include "platform/store/object_cache.h"
#include "platform/ui/table/table_view_cell.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "tests/kestrel/shell/login/login_support.h"

namespace {

namespace fs = std::filesystem;

class SettingsTest : public test::LoginPagesTest {
 protected:
  std::shared_ptr<TVQSettingViewController> open() {
    auto page = std::make_shared<TVQSettingViewController>();
    auto navigation = showInNavigation(ui::ViewController::make());
    navigation->pushViewController(page, false);
    settle();
    return page;
  }
  ui::TableViewCellPtr cell(const std::shared_ptr<TVQSettingViewController>& page, long section, long row) {
    page->tableView()->layoutIfNeeded();
    return page->tableView()->cellForRowAtIndexPath(ui::IndexPath(section, row));
  }
  void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
};

TEST_F(SettingsTest, ClearingTheCachesKeepsTheAccountsAndLoggingOutForgetsThemAll) {
  logIn();
  ASSERT_TRUE(CacheHelper::sharedCache()->setObject(std::string(1536, 'x'), "cached-page"));
  auto page = open();
  ASSERT_EQ(page->titleArray().size(), 3u);  // logged in: the log-out row
  auto clear = cell(page, 0, 0);
  ASSERT_TRUE(waitFor([&] { return clear->detailTextLabel()->text() != ""; }));
  EXPECT_NE(clear->detailTextLabel()->text(), "0.00 bytes");

  page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath(0, 0));
  ASSERT_TRUE(page->clearAlert());
  page->clickedButtonAtIndex(*page->clearAlert(), 1);  // "确定"
  ASSERT_TRUE(waitFor([&] { return showsNotice("清除成功"); }));
  ASSERT_TRUE(waitFor([&] { return cell(page, 0, 0)->detailTextLabel()->text() == "0.00 bytes"; }));
  EXPECT_TRUE(accounts()->isLogin());
  EXPECT_TRUE(users()->loadTokenWithAccount("kestrel01"));

  // "退出" unbinds the current account (once, though the page and the account list both ask) and
  // forgets every one, even though the page stays built.
  const long unbinds = test::requestsTaken(*services, "/api/unbind");
  page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath(2, 0));
  ASSERT_TRUE(page->logoutSheet());
  page->clickedButtonAtIndex(*page->logoutSheet(), page->logoutSheet()->destructiveButtonIndex());
  EXPECT_FALSE(accounts()->isLogin());
  EXPECT_TRUE(accounts()->usersArray().empty());
  EXPECT_FALSE(users()->loadTokenWithAccount("kestrel01"));
  settle();
  EXPECT_FALSE(page->navigationController());  // popped
  ASSERT_TRUE(waitFor([&] { return test::requestsTaken(*services, "/api/unbind") > unbinds; }));
  settle();
  EXPECT_EQ(test::requestsTaken(*services, "/api/unbind"), unbinds + 1);

  auto again = open();
  EXPECT_EQ(again->titleArray().size(), 2u);
}

TEST_F(SettingsTest, TheLogsAreMailedZippedAndOnlyASentMailEmptiesTheFolder) {
  fs::path logs = TVQLogArchive::logFolder();
  write(logs / "2026-12-12 09:00:00.log", "yesterday");
  write(logs / "old" / "crash.log", "older");
  write(logs / "2026-12-13 12:00:00.log", "today, still open");
  TVQLogArchive::setCurrentLogFile((logs / "2026-12-13 12:00:00.log").string());
  auto page = open();

  sdk::MailComposer::setCanSendMail(false);
  page->sendLogToEmail();
  EXPECT_TRUE(showsNotice("请先配置系统邮箱"));
  sdk::MailComposer::setCanSendMail(true);
  clearNotices();

  page->sendLogToEmail();
  ASSERT_TRUE(waitFor([&] { return page->mailComposer() != nullptr; }));
  auto composer = page->mailComposer();
  EXPECT_EQ(composer->subject(), "日志");
  ASSERT_EQ(composer->attachments().size(), 1u);
  const auto& zip = composer->attachments()[0];
  EXPECT_EQ(zip.fileName, "NewLog.zip");
  EXPECT_EQ(zip.data.rfind("PK\x03\x04", 0), 0u);
  for (const char* entry : {"2026-12-12 09:00:00.log", "old/crash.log", "2026-12-13 12:00:00.log"}) {
    EXPECT_NE(zip.data.find(entry), std::string::npos) << entry;
  }

  // The sheet over the page shows the mail: recipients, subject, body, the archive's name and size.
  settle();
  EXPECT_EQ(page->presentedViewController(), composer);
  std::vector<std::string> lines;
  for (const auto& label : composer->lineLabels()) lines.push_back(label->text());
  EXPECT_EQ(lines, (std::vector<std::string>{"收件人：kestrel-dev@yunqifang.example", "抄送：kestrel-qa@yunqifang.example",
                                             "主题：日志", "日志报告", "NewLog.zip", sdk::byteCountText(zip.data.size())}));

  // A cancelled mail keeps the logs and closes the sheet; a sent one removes them, except this
  // launch's open file, and leaves the message in the outbox.
  ASSERT_TRUE(ui::input::tap(composer->cancelButton()));
  ASSERT_TRUE(waitFor([&] { return showsNotice("取消发送"); }));
  settle();
  EXPECT_FALSE(page->presentedViewController());
  EXPECT_TRUE(fs::exists(logs / "old" / "crash.log"));
  EXPECT_TRUE(sdk::outboxMessages("mail").empty());
  clearNotices();
  page->sendLogToEmail();
  ASSERT_TRUE(waitFor([&] { return page->mailComposer() != nullptr; }));
  settle();
  ASSERT_TRUE(ui::input::tap(page->mailComposer()->sendButton()));
  ASSERT_TRUE(waitFor([&] { return !fs::exists(logs / "old" / "crash.log"); }));
  EXPECT_TRUE(showsNotice("发送成功"));
  settle();
  EXPECT_FALSE(page->presentedViewController());
  auto sent = sdk::outboxMessages("mail");
  ASSERT_EQ(sent.size(), 1u);
  auto eml = base::files::read(base::files::join(sent[0], "message.eml")).value_or("");
  EXPECT_NE(eml.find("To: kestrel-dev@yunqifang.example\r\n"), std::string::npos);
  EXPECT_NE(eml.find("filename=\"NewLog.zip\""), std::string::npos);
  EXPECT_FALSE(fs::exists(logs / "2026-12-12 09:00:00.log"));
  EXPECT_TRUE(fs::exists(logs / "old"));
  EXPECT_EQ(base::files::read((logs / "2026-12-13 12:00:00.log").string()), "today, still open");
  EXPECT_TRUE(fs::exists(TVQLogArchive::archivePath()));
}

// "去评分": the rating sound plays, and once it has ended the app's page on the store's web site
// opens (the store's own "itms-apps" links open nowhere on this system).
TEST_F(SettingsTest, RatingPlaysItsSoundThenOpensTheStoresWebPage) {
  auto page = open();
  ui::Application::shared()->clearOpenedURLs();
  media::SoundOutput::clear();
  // A session left recording (the voice panel) is set to playback for the sound.
  ASSERT_FALSE(media::AudioSession::sharedInstance()->setCategory(media::AudioCategory::Record));
  ASSERT_TRUE(ui::input::tap(cell(page, 1, 0)));
  runUntilIdle();
  EXPECT_EQ(media::AudioSession::sharedInstance()->category(), media::AudioCategory::Playback);
  auto played = media::SoundOutput::played();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(base::files::lastComponent(played[0].source), "kiss.wav");
  EXPECT_TRUE(ui::Application::shared()->openedURLs().empty()) << "the page opens once the sound has ended";
  settle(1);
  EXPECT_EQ(ui::Application::shared()->openedURLs(),
            std::vector<std::string>{"https://store.kestrel.example/cn/app/id" + CheckHelper::appStoreIdentifier()});
}

}  // namespace
