// The first-run guide overlays: each shows once per installation, a tap on the mask marks it seen
// and chains the community and tools sequences with their notifications, and the category block
// keeps running after later dismissals until another block replaces it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "kestrel/uikit/guide/tvq_game_guide_page_manager.h"
#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

class GuideOverlaysTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    window->setRootViewController(ui::ViewController::make());
    settle();
    for (const char* name : {kGuideHideMenuNotification, kGuideDismissAllMainNotification, kGuideShowMenuNotification}) {
      tokens_.push_back(base::NotificationCenter::defaultCenter().addObserver(
          name, nullptr, [this, name](const base::Notification&) { posted.push_back(name); }));
    }
  }
  void TearDown() override {
    for (auto& token : tokens_) base::NotificationCenter::defaultCenter().removeObserver(token);
    UIKitTest::TearDown();
  }
  std::shared_ptr<TVQGameGuidePageManager> guides() { return TVQGameGuidePageManager::manager(); }
  // The masks on the window, topmost last.
  std::vector<ui::ViewPtr> masks() {
    std::vector<ui::ViewPtr> found;
    for (const auto& sub : window->subviews()) {
      if (!sub->gestureRecognizers().empty() && sub->backgroundColor() == ui::Color(0, 0, 0, 0.5)) found.push_back(sub);
    }
    return found;
  }
  void tapTopMask() {
    auto shown = masks();
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(ui::input::tap(shown.back()));
    settle();
  }
  bool seen(const char* key) { return base::UserDefaults::standard()->contains(key); }

  std::vector<std::string> posted;

 private:
  std::vector<base::NotificationCenter::Token> tokens_;
};

// Each overlay says what it points at: its words show in full on the screen.
TEST_F(GuideOverlaysTest, EveryOverlayShowsItsHintWordsOnTheScreen) {
  struct Case {
    const char* name;
    std::function<void()> show;
    const char* words;
  } cases[] = {
      {"channel list", [&] { guides()->showChannelListGuide(); }, "点击频道，进入你关注的游戏圈子"},
      {"more category", [&] { guides()->showMoreCategoryGuide(); }, "点这里，查看更多频道分类"},
      {"tool tap", [&] { guides()->showToolTapGuide(); }, "点击“游戏”，礼包、开服提醒和工具都在这里"},
      {"all tools", [&] { guides()->showAllToolGuide(); }, "全部游戏工具都在这里，点击即可使用"},
      {"game switch", [&] { guides()->showGameSwitchGuide(nullptr); }, "点这里，切换你关注的游戏"},
      {"category", [&] { guides()->showCategoryGuide(nullptr); }, "点这里，查看更多频道分类"},
      {"post tweet", [&] { guides()->showPostTweetGuide(); }, "点这里，发表你的帖子"},
      {"change channel", [&] { guides()->showChangeChannelGuide(); }, "点这里，换一批频道"},
  };
  std::function<std::shared_ptr<ui::Label>(const ui::ViewPtr&)> words = [&](const ui::ViewPtr& view) {
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) return label;
    for (const auto& sub : view->subviews()) {
      if (auto found = words(sub)) return found;
    }
    return std::shared_ptr<ui::Label>();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.show();
    auto shown = masks();
    ASSERT_EQ(shown.size(), 1u);
    auto label = words(shown.back());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), c.words);
    ui::Rect onScreen = label->convertRectTo(label->bounds(), nullptr);
    EXPECT_TRUE(window->bounds().contains(onScreen)) << onScreen.x() << "," << onScreen.y();
    EXPECT_FALSE(label->textLayout().truncated);
    shown.back()->removeFromSuperview();
  }
}

TEST_F(GuideOverlaysTest, TheCommunitySequenceShowsEachOverlayOnceAndTellsTheHome) {
  EXPECT_FALSE(TVQGameGuidePageManager::showToolGuided());
  guides()->showChannelListGuide();
  ASSERT_EQ(masks().size(), 1u);
  {
    auto folder = std::filesystem::path(KESTREL_PICTURES_DIR) / "shell";
    std::filesystem::create_directories(folder);
    window->layoutIfNeeded();
    ui::Renderer::writePNG(*window, (folder / "guide_channel_list.png").string(), 2);
  }
  tapTopMask();  // → more categories, and the home closes its menu
  EXPECT_TRUE(seen(TVQGameGuidePageManager::kChannelListKey));
  EXPECT_EQ(posted, std::vector<std::string>{kGuideHideMenuNotification});
  EXPECT_EQ(guides()->currentKey(), TVQGameGuidePageManager::kMoreCategoryKey);
  tapTopMask();  // → the tools tab
  tapTopMask();  // → done
  EXPECT_TRUE(masks().empty());
  EXPECT_EQ(posted.back(), kGuideDismissAllMainNotification);
  EXPECT_TRUE(TVQGameGuidePageManager::showToolGuided());

  // Seen overlays never come back; any stored value counts as seen.
  guides()->showChannelListGuide();
  base::UserDefaults::standard()->setString(TVQGameGuidePageManager::kPostTweetKey, "no");
  guides()->showPostTweetGuide();
  EXPECT_TRUE(masks().empty());
  // The change-channel overlay opens the home's menu even when it is not shown.
  base::UserDefaults::standard()->setBool(TVQGameGuidePageManager::kChangeChannelKey, true);
  guides()->showChangeChannelGuide();
  EXPECT_TRUE(masks().empty());
  EXPECT_EQ(posted.back(), kGuideShowMenuNotification);
}

TEST_F(GuideOverlaysTest, TheCategoryBlockRunsAfterEveryDismissalUntilTheToolsSequenceReplacesIt) {
  int ran = 0;
  guides()->showCategoryGuide([&] { ++ran; });
  tapTopMask();
  EXPECT_EQ(ran, 1);
  guides()->showPostTweetGuide();
  tapTopMask();
  EXPECT_EQ(ran, 2);

  // The tools sequence: all tools → game switch, which stores no block before the dismissal
  // would run it.
  guides()->showAllToolGuide();
  tapTopMask();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(guides()->currentKey(), TVQGameGuidePageManager::kGameSwitchKey);
  EXPECT_FALSE(guides()->completionBlock());
  tapTopMask();
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(seen(TVQGameGuidePageManager::kAllToolKey));
  EXPECT_TRUE(seen(TVQGameGuidePageManager::kGameSwitchKey));
}

}  // namespace
