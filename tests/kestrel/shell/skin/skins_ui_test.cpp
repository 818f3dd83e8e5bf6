// Skins: restoring the chosen one at launch, the festival switch, and the chooser whose
// confirmed choice reaches every skinned view (also one added again later) and outlives a
// restart.
#include <filesystem>

#include "kestrel/core/skin/current_skin.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/shell/skin/skins.h"
#include "kestrel/shell/skin/tvq_game_skin_controller.h"
#include "kestrel/uikit/views/alert_views.h"
#include "platform/base/clock.h"
#include "platform/base/date_format.h"
#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/render/renderer.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

// The selected community tab picture is filled with its skin's colour (read inside its front
// bubble).
constexpr const char* kSkinnedPicture = "tabbar_square_selected";
constexpr ui::RGBA kNormal{51, 194, 190, 255};
constexpr ui::RGBA kDoutuan{240, 170, 60, 255};
ui::RGBA skinColour(const ui::ImagePtr& image) { return image ? image->pixel(16, 12) : ui::RGBA{}; }

std::optional<std::string> storedSkin() { return base::UserDefaults::standard()->stringForKey(kChangeSkinNotificationKey); }

class SkinsTest : public test::UITest {
 protected:
  void settle(double seconds = 1) {
    advance(seconds);
    runUntilIdle();
  }
  std::shared_ptr<TVQGameSkinController> showChooser() {
    auto chooser = TVQGameSkinController::skinController();
    window->setRootViewController(std::make_shared<ui::NavigationController>(chooser));
    settle();
    window->layoutIfNeeded();
    return chooser;
  }
  static std::shared_ptr<TVQGameSkinCollectionViewCell> cell(TVQGameSkinController& chooser, long index) {
    return std::dynamic_pointer_cast<TVQGameSkinCollectionViewCell>(
        chooser.collectionView()->cellForItemAtIndexPath(ui::IndexPath(0, index)));
  }
  std::vector<bool> marks(TVQGameSkinController& chooser) {
    std::vector<bool> out;
    for (long i = 0; i < 5; ++i) out.push_back(cell(chooser, i) && cell(chooser, i)->choosed());
    return out;
  }
  std::shared_ptr<TVQAlertView> alert() const {
    for (const auto& view : window->subviews()) {
      if (auto found = std::dynamic_pointer_cast<TVQAlertView>(view)) return found;
    }
    return nullptr;
  }
  // Taps a skin and answers the question.
  void choose(TVQGameSkinController& chooser, long index, bool sure) {
    chooser.didSelectItemAtIndexPath(*chooser.collectionView(), ui::IndexPath(0, index));
    runUntilIdle();
    auto question = alert();
    ASSERT_TRUE(question);
    (sure ? question->sureButton() : question->cancelButton())->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    settle();
  }
};

TEST_F(SkinsTest, LaunchRestoresTheStoredSkinAndFallsBackWhenItsPicturesAreMissing) {
  TVQSkins::setupSkin();
  EXPECT_EQ(currentSkinName(), "normal_skin");
  EXPECT_EQ(storedSkin(), "normal_skin");

  base::UserDefaults::standard()->setString(kChangeSkinNotificationKey, "spring_skin");
  TVQSkins::setupSkin();
  EXPECT_EQ(currentSkinName(), "spring_skin");

  // A name of an older version still serves as the bundle name: its pictures come from the
  // normal bundle, so the tab picture is found and the name stays.
  base::UserDefaults::standard()->setString(kChangeSkinNotificationKey, "winter_skin");
  TVQSkins::setupSkin();
  EXPECT_EQ(currentSkinName(), "winter_skin");
  auto chooser = showChooser();
  EXPECT_EQ(chooser->selectedIndex, TVQGameSkinController::kNotFound);
  EXPECT_EQ(marks(*chooser), std::vector<bool>(5, false));
}

TEST_F(SkinsTest, TheFestivalSwitchAppliesEachFestivalSkinOnce) {
  base::DateFormatter format("yyyy-MM-dd HH:mm");
  auto at = [&](const char* text) { base::Clock::setVirtualWallTime(*format.parse(text)); };
  struct Step {
    const char* time;
    const char* chosenBefore;  // a player's own choice made before this run, or null
    const char* expected;
  };
  const Step steps[] = {
      {"2016-01-31 12:00", nullptr, "normal_skin"},    // before the festival
      {"2016-02-05 09:00", nullptr, "spring_skin"},    // spring, once
      {"2016-02-06 09:00", "doutuan_skin", "doutuan_skin"},  // the player's choice stays
      {"2016-02-14 00:30", nullptr, "valentine_skin"},  // valentine, even after spring
      {"2016-02-14 12:00", "shuangtingsan_skin", "shuangtingsan_skin"},
      {"2016-02-15 00:30", nullptr, "shuangtingsan_skin"},  // after the festival
  };
  TVQSkins::setupSkin();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.time);
    at(step.time);
    if (step.chosenBefore) TVQSkins::changeSkin(step.chosenBefore);
    TVQSkins::checkThenChangeSkinIfNeeded();
    EXPECT_EQ(currentSkinName(), step.expected);
    EXPECT_EQ(storedSkin(), step.expected);
  }
}

TEST_F(SkinsTest, AConfirmedChoiceReachesEverySkinnedViewAndSurvivesARestart) {
  TVQSkins::setupSkin();
  auto shown = ui::ImageView::make(ui::Rect(0, 0, 50, 50));
  auto removed = ui::ImageView::make(ui::Rect(0, 0, 50, 50));
  window->addSubview(shown);
  window->addSubview(removed);
  UIViewAdditions::changeSkinIfNeededWithImageName(shown, kSkinnedPicture);
  UIViewAdditions::changeSkinIfNeededWithImageName(removed, kSkinnedPicture);
  removed->removeFromSuperview();
  int posted = 0;
  auto observer = base::NotificationCenter::defaultCenter().addObserver(
      kChangeSkinNotificationKey, nullptr, [&](const base::Notification&) { ++posted; });

  auto chooser = showChooser();
  EXPECT_EQ(chooser->title(), "皮肤管理");
  EXPECT_EQ(marks(*chooser), (std::vector<bool>{true, false, false, false, false}));  // "萌猫"
  EXPECT_EQ(cell(*chooser, 1)->titleLabel()->text(), "豆团君");

  // Cancelling puts the mark back and changes nothing.
  choose(*chooser, 1, false);
  EXPECT_EQ(marks(*chooser), (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(posted, 0);
  EXPECT_EQ(currentSkinName(), "normal_skin");
  EXPECT_EQ(skinColour(shown->image()), kNormal);

  choose(*chooser, 1, true);
  EXPECT_EQ(marks(*chooser), (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(currentSkinName(), "doutuan_skin");
  EXPECT_EQ(storedSkin(), "doutuan_skin");
  EXPECT_EQ(skinColour(shown->image()), kDoutuan);
  window->addSubview(removed);
  EXPECT_EQ(skinColour(removed->image()), kDoutuan);

  {
    auto path = std::filesystem::current_path() / "test-pictures" / "shell";
    std::filesystem::create_directories(path);
    shown->setHidden(true);
    removed->setHidden(true);
    EXPECT_TRUE(ui::Renderer::writePNG(*window, (path / "skin_chooser.png").string()));
    // Two previews a row, inside the screen with 8 points at each side.
    auto right = cell(*chooser, 1);
    EXPECT_NEAR(right->convertRectTo(right->bounds(), window).maxX(), 375 - 8, 0.5);
  }

  base::NotificationCenter::defaultCenter().removeObserver(observer);
  relaunch();
  EXPECT_EQ(currentSkinName(), "normal_skin");  // nothing but the stored name outlives the run
  TVQSkins::setupSkin();
  EXPECT_EQ(currentSkinName(), "doutuan_skin");
  EXPECT_EQ(skinColour(UIViewAdditions::skinImageWithImageName(kSkinnedPicture)), kDoutuan);
}

}  // namespace
