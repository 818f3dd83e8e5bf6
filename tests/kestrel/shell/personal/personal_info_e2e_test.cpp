// The personal information pages against kestrel-services: the rows of the current user, the
// nickname editor's limits and update, the gender chooser, and the birthday confirmed with or
// without turning the picker, a new avatar taken with the camera or picked from the album by
// touch and uploaded (or refused by the image host), and a double
// tap on "保存" or a gender row that sends one change.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "apps/kestrel/kit_samples.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/views/bh_task_hud.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/shell/personal/tvq_game_personal_infomation_table_view_controller.h"
#include "kestrel/uikit/cells/static_cells.h"
#include "platform/base/clock.h"
#include "platform/media/capture/camera_picker.h"
#include "platform/media/capture/capture.h"
#include "platform/net/image_cache.h"
#include "platform/net/image_downloader.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/components/date_picker.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/image/image_codec.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/testing/input.h"
#include "services/core/faults.h"
#include "services/core/store.h"
#include "tests/kestrel/shell/login/login_support.h"
#include "tests/kestrel/uikit/image_picker_support.h"
#include "tests/support/screen_checks.h"

namespace {

using User = TVQGameChannelUserProfileChannelUserInfoModel;

class PersonalInfoTest : public test::LoginPagesTest {
 protected:
  void SetUp() override {
    LoginPagesTest::SetUp();
    // kestrel01 logged in with its community user.
    bool bound = false;
    users()->bindAccount("kestrel01", "kestrel-pass-01", 1, [&](auto, int status, auto) { bound = status == 0; });
    ASSERT_TRUE(runUntil([&] { return bound; }));
    bool fetched = false;
    TVQGameCommunityDataSourceManager::requestUserInfoWithAccount(
        "kestrel01",
        [&](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>&) {
          auto user = TranslatorHelper::translateModelFromJSON<User>((*result->originResponseObject)["data"],
                                                                      "TVQGameChannelUserProfileChannelUserInfoModel");
          accounts()->addUsetItem(user);
          fetched = true;
        },
        false);
    ASSERT_TRUE(runUntil([&] { return fetched; }));
    page = std::make_shared<TVQGamePersonalInfomationTableViewController>();
    navigation = showInNavigation(page);
    settle();
  }
  std::string subtitle(long row) { return page->rows()[row]->subTitle.description(); }
  // The server's copy of the user.
  std::shared_ptr<User> serverUser() {
    std::shared_ptr<User> user;
    bool done = false;
    TVQGameCommunityDataSourceManager::requestUserInfoWithAccount(
        "kestrel01",
        [&](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>&) {
          user = TranslatorHelper::translateModelFromJSON<User>((*result->originResponseObject)["data"],
                                                                 "TVQGameChannelUserProfileChannelUserInfoModel");
          done = true;
        },
        false);
    runUntil([&] { return done; });
    return user;
  }

  std::shared_ptr<TVQGamePersonalInfomationTableViewController> page;
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(PersonalInfoTest, TheNicknameEditorChecksItsLengthAndSavesTheName) {
  ASSERT_EQ(page->rows().size(), 5u);
  EXPECT_EQ(subtitle(1), "红隼一号");
  EXPECT_EQ(subtitle(2), "点击修改");  // no birthday yet
  EXPECT_EQ(subtitle(3), "保密");
  EXPECT_EQ(subtitle(4), "kestrel01");
  EXPECT_TRUE(page->rows()[4]->shouldHideDetailArrow);

  page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath(0, 1));
  settle();
  auto editor = std::dynamic_pointer_cast<TVQGameUpdateUserNameTableViewController>(navigation->topViewController());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->originUserName, "红隼一号");
  // Unchanged: the editor closes without a request.
  editor->updateUserName("红隼一号");
  settle();
  EXPECT_EQ(navigation->topViewController(), page);

  page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath(0, 1));
  settle();
  editor = std::dynamic_pointer_cast<TVQGameUpdateUserNameTableViewController>(navigation->topViewController());
  ASSERT_TRUE(editor);
  for (const char* refused : {"隼", "十一个字的名字真的太长"}) {
    clearNotices();
    editor->updateUserName(refused);
    EXPECT_TRUE(showsNotice("请输入2-10字符")) << refused;
  }
  editor->updateUserName("红隼");
  ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == page; }));
  EXPECT_EQ(accounts()->currentUser()->uname, "红隼");
  EXPECT_EQ(subtitle(1), "红隼");
  EXPECT_EQ(serverUser()->uname, "红隼");
}

TEST_F(PersonalInfoTest, TheBirthdaySendsThePickersDateWhenNoneWasChosenAndTheGenderIsChecked) {
  page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath(0, 2));
  settle();
  ASSERT_TRUE(page->datePickerContainerView());
  ASSERT_TRUE(page->datePicker());
  EXPECT_FALSE(page->currentBirthDate());
  double shown = page->datePicker()->date();
  page->changeDateSureButtonClick();  // confirmed without turning a wheel
  EXPECT_FALSE(page->datePickerContainerView());
  ASSERT_TRUE(waitFor([&] { return !accounts()->currentUser()->birth.isNil(); }));
  char sent[64];
  std::snprintf(sent, sizeof sent, "%f", shown);
  EXPECT_EQ(accounts()->currentUser()->birth, sent);
  EXPECT_EQ(serverUser()->birth, sent);
  EXPECT_NE(subtitle(2), "点击修改");

  // A turned wheel sends the new day.
  page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath(0, 2));
  settle();
  page->datePicker()->spinComponent(ui::DatePicker::Year, -1);
  double chosen = *page->currentBirthDate();
  EXPECT_LT(chosen, shown);
  page->changeDateSureButtonClick();
  std::snprintf(sent, sizeof sent, "%f", chosen);
  ASSERT_TRUE(waitFor([&] { return accounts()->currentUser()->birth == sent; }));

  // The gender chooser: the checked row closes it, another row is sent.
  page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath(0, 3));
  settle();
  auto chooser = std::dynamic_pointer_cast<TVQGameUpdateGenderTableViewController>(navigation->topViewController());
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(chooser->items()[0]->checked);
  chooser->didSelectRowAtIndexPath(*chooser->tableView(), ui::IndexPath(0, 2));
  ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == page; }));
  EXPECT_EQ(accounts()->currentUser()->sex.longLongValue(), 2);
  EXPECT_EQ(subtitle(3), "女");
  EXPECT_EQ(serverUser()->sex.longLongValue(), 2);
}

TEST_F(PersonalInfoTest, ANewAvatarIsUploadedAndSavedAndAFailedUploadSaysSoAndKeepsTheOldOne) {
  ui::Bitmap bitmap(200, 150);
  bitmap.fill({30, 140, 220, 255});
  auto photo = ui::Image::withBitmap(bitmap);
  media::Camera::install(media::FrameSource::image(photo));
  ASSERT_TRUE(kit_samples::addLibraryPicture("Camera/avatar.png", *ui::encodePNG(bitmap).value, 1700000000));
  // The avatar row, then "拍照" (the shutter) or "从相册选择" (the album's photo, framed square).
  auto newAvatar = [&](const std::string& source) {
    page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath(0, 0));
    auto sheet = page->avatarSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "更换头像");
    long chosen = -1;
    for (long i = 0; i < sheet->numberOfButtons(); ++i)
      if (sheet->buttonTitleAtIndex(i) == source) chosen = i;
    ASSERT_GE(chosen, 0);
    ASSERT_TRUE(ui::input::tap(sheet->buttons()[static_cast<size_t>(chosen)]));
    settle();
    auto picker = std::dynamic_pointer_cast<media::CameraPicker>(page->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->allowsEditing());
    if (source == "拍照") {
      EXPECT_EQ(picker->sourceType(), media::ImagePickerSourceType::Camera);
      ASSERT_TRUE(ui::input::tap(picker->shutterButton()));
    } else {
      EXPECT_EQ(picker->sourceType(), media::ImagePickerSourceType::PhotoLibrary);
      ASSERT_TRUE(test::pickFromAlbum(*picker, 0, [this](const std::function<bool()>& done) { return waitFor(done); }));
    }
  };
  const std::string before = serverUser()->avatar.description();
  ASSERT_TRUE(waitFor([&] { return page->avatarImageView()->image() != nullptr; }));
  const auto oldPicture = page->avatarImageView()->image();

  // The image host refuses: "图片上传失败", and the account keeps its avatar.
  services->injectFault("imagehost", services::Fault{services::Fault::Kind::Status, 1, "500"});
  newAvatar("拍照");
  ASSERT_TRUE(waitFor([&] { return showsNotice("图片上传失败"); }));
  EXPECT_EQ(serverUser()->avatar.description(), before);
  EXPECT_EQ(page->avatarImageView()->image(), oldPicture);
  clearNotices();

  // Uploaded, saved on the account and shown at once.
  const ui::RGBA blue{30, 140, 220, 255};
  auto showsPhoto = [&] {
    auto shot = ui::Renderer::render(*page->avatarImageView(), 2);
    return shot && test::sameColour(test::colourAt(*shot, ui::Point(36, 36)), blue, 16);
  };
  EXPECT_FALSE(showsPhoto());
  newAvatar("从相册选择");
  ASSERT_TRUE(waitFor([&] { return serverUser()->avatar.description() != before; }));
  const std::string saved = serverUser()->avatar.description();
  EXPECT_FALSE(saved.empty());
  // The player's record takes the new address, which the page's avatar is asked from.
  EXPECT_EQ(accounts()->currentUser()->avatar_middle.description(), saved);
  EXPECT_TRUE(waitFor(showsPhoto));
  // Reloaded, the page fetches the picture from that address and still shows it (the address
  // once missed the bucket's folder, so the placeholder took its place).
  page->loadDataSource();
  EXPECT_TRUE(waitFor(showsPhoto));
}

// The first change of the profile finishes the profile mission: its 5 米粒 are added to the
// account once and said once; a later change says no reward and adds nothing.
TEST_F(PersonalInfoTest, OnlyTheFirstProfileChangeEarnsAndSaysTheProfileReward) {
  auto& store = services->context().store();
  auto experience = [&] {
    auto rows = store.query("SELECT exp FROM community_users WHERE account = 'kestrel01'", nlohmann::json::array());
    const auto& value = rows.at(0)["exp"];
    return value.is_string() ? std::stoll(value.get<std::string>()) : value.get<long long>();
  };
  // The texts of the reward toasts on the window.
  auto rewards = [&] {
    std::vector<std::string> out;
    std::function<void(const ui::View&)> read = [&](const ui::View& view) {
      for (const auto& child : view.subviews()) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(child)) out.push_back(label->text());
        read(*child);
      }
    };
    for (const auto& view : window->subviews()) {
      if (std::dynamic_pointer_cast<BHTaskHUD>(view)) read(*view);
    }
    return out;
  };
  // The gender chooser opened from its row and a gender tapped, as the player does.
  auto chooseGender = [&](long row) {
    ASSERT_TRUE(ui::input::tap(page->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 3))));
    settle();
    auto chooser = std::dynamic_pointer_cast<TVQGameUpdateGenderTableViewController>(navigation->topViewController());
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(ui::input::tap(chooser->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, row))));
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == page; }));
  };
  const long long before = experience();
  chooseGender(2);
  EXPECT_TRUE(waitFor([&] { return rewards() == std::vector<std::string>{"米粒+5\n完善个人资料"}; }));
  EXPECT_EQ(experience(), before + 5);
  clearNotices();

  chooseGender(1);
  settle(1);
  EXPECT_EQ(rewards(), std::vector<std::string>{});
  EXPECT_EQ(experience(), before + 5);
  EXPECT_EQ(store.query("SELECT COUNT(*) AS n FROM community_exp_history h JOIN community_users u ON u.uid = h.uid "
                        "WHERE u.account = 'kestrel01' AND h.tid = 'profile'",
                        nlohmann::json::array())
                .at(0)["n"]
                .get<long long>(),
            1);
}

// An avatar whose download failed is asked for again when the page shows its row again (a reload
// of its table), and then shows.
TEST_F(PersonalInfoTest, AnAvatarThatFailedToComeIsAskedForAgainWhenItsRowIsShownAgain) {
  const std::string address = accounts()->currentUser()->avatar_middle.description();
  ASSERT_FALSE(address.empty());
  ASSERT_TRUE(waitFor([&] { return page->avatarImageView()->image() != nullptr; }));
  net::ImageDownloader::shared()->cache()->removeImage(address);
  services->injectFault("media", services::Fault{services::Fault::Kind::Status, 1, "500"});
  auto again = std::make_shared<TVQGamePersonalInfomationTableViewController>();
  navigation->pushViewController(again, false);
  settle();
  auto avatar = again->avatarImageView();
  auto downloads = WebImages::downloader();
  ASSERT_TRUE(waitFor([&] { return !downloads->loadingURL(avatar.get()); }));
  EXPECT_FALSE(avatar->image());  // the placeholder over nothing

  again->tableView()->reloadData();
  again->tableView()->layoutIfNeeded();
  EXPECT_TRUE(waitFor([&] { return avatar->image() != nullptr; }));
}

// The birthday's "确定" double-tapped with a slow reply, then the birthday row tapped and its
// "确定" again while the update is out: one update is sent.
TEST_F(PersonalInfoTest, TheBirthdayIsSentOnceWhileItsUpdateIsOut) {
  auto confirmShown = [&]() -> ui::ViewPtr {
    auto panel = page->datePickerContainerView();
    std::function<ui::ViewPtr(const ui::ViewPtr&)> find = [&](const ui::ViewPtr& view) -> ui::ViewPtr {
      auto button = std::dynamic_pointer_cast<ui::Button>(view);
      if (button && button->currentTitle() == "确定") return button;
      for (const auto& sub : view->subviews())
        if (auto found = find(sub)) return found;
      return nullptr;
    };
    return panel ? find(panel) : nullptr;
  };
  auto birthdayRow = [&] { return page->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 2)); };
  ASSERT_TRUE(ui::input::tap(birthdayRow()));
  settle();
  ASSERT_TRUE(confirmShown());
  const long before = test::actRequestsTaken(*services, "update_user_info");
  // The update's reply is held until the player has tried again.
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 2, "600"});
  ASSERT_TRUE(ui::input::tap(confirmShown(), 2));
  ASSERT_TRUE(ui::input::tap(birthdayRow()));
  settle(0.3);
  if (auto confirm = confirmShown()) {
    ASSERT_TRUE(ui::input::tap(confirm));
  }
  settle(0.3);
  services->releaseDelays();
  ASSERT_TRUE(waitFor([&] { return !accounts()->currentUser()->birth.isNil(); }));
  settle(2);
  EXPECT_EQ(test::actRequestsTaken(*services, "update_user_info") - before, 1);
  EXPECT_NE(subtitle(2), "点击修改");
}

// With replies held back, a double tap on the nickname's "保存" or on a gender row sends one
// change, and its page leaves once.
struct SaveTwiceCase {
  const char* name;
  long row;                                                         // of the personal page
  std::function<ui::ViewPtr(const ui::ViewControllerPtr&)> control;  // on the page it opens
};

void PrintTo(const SaveTwiceCase& c, std::ostream* os) { *os << c.name; }

class SaveTwiceTest : public PersonalInfoTest, public ::testing::WithParamInterface<SaveTwiceCase> {};

TEST_P(SaveTwiceTest, OneChangeIsSentAndItsPageLeavesOnce) {
  page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath(0, GetParam().row));
  settle();
  auto opened = navigation->topViewController();
  ASSERT_NE(opened, page);
  const long before = test::actRequestsTaken(*services, "update_user_info");
  services->injectFault("community", services::Fault{services::Fault::Kind::Delay, 2, "1"});
  ASSERT_TRUE(ui::input::tap(GetParam().control(opened), 2));
  ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == page; }));
  settle(1);
  EXPECT_EQ(test::actRequestsTaken(*services, "update_user_info") - before, 1);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    PersonalInfo, SaveTwiceTest,
    ::testing::Values(SaveTwiceCase{"NicknameSave", 1,
                                    [](const ui::ViewControllerPtr& editor) -> ui::ViewPtr {
                                      auto name = std::dynamic_pointer_cast<TVQGameUpdateUserNameTableViewController>(editor);
                                      if (!name) return nullptr;
                                      // "红隼一号" typed down to "红隼".
                                      if (!ui::input::deleteBackward(2)) return nullptr;
                                      return editor->navigationItem()->rightBarButtonItem()->view();
                                    }},
                      SaveTwiceCase{"GenderRow", 3,
                                    [](const ui::ViewControllerPtr& chooser) -> ui::ViewPtr {
                                      auto table = std::dynamic_pointer_cast<TVQGameUpdateGenderTableViewController>(chooser);
                                      return table ? table->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 2)) : nullptr;
                                    }}),
    [](const ::testing::TestParamInfo<SaveTwiceCase>& info) { return std::string(info.param.name); });

}  // namespace
