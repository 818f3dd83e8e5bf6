// The reward notices: when each reward shows, what the toast and the picture alert show, and
// how they go away. Pictures of both go to pictures/kestrel_core under the test's folder.
#include "kestrel/core/views/bh_task_hud.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/translator_helper.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/freetype_font_backend.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

std::shared_ptr<TVQTaskItem> task(const std::string& msg, const std::string& reward, int type, int exp = 5) {
  auto item = std::make_shared<TVQTaskItem>();
  item->msg = msg;
  item->reward = reward;
  item->notice_type = type;
  item->exp = exp;
  return item;
}

class RewardNoticeTest : public test::UITest {
 protected:
  // Real glyph metrics throughout, so that the pictures show the toast as it was measured.
  void SetUp() override {
    UITest::SetUp();
    registerCoreModels();
    fixed_ = ui::fontBackend();
    if (auto real = ui::FreeTypeFontBackend::create()) ui::setFontBackend(real);
  }
  void TearDown() override {
    ui::setFontBackend(fixed_);
    UITest::TearDown();
  }

  std::vector<std::shared_ptr<BHTaskHUD>> toasts() const {
    std::vector<std::shared_ptr<BHTaskHUD>> out;
    for (auto& view : window->subviews()) {
      if (auto hud = std::dynamic_pointer_cast<BHTaskHUD>(view)) out.push_back(hud);
    }
    return out;
  }
  std::vector<std::shared_ptr<TVQTaskAlertView>> alerts() const {
    std::vector<std::shared_ptr<TVQTaskAlertView>> out;
    for (auto& view : window->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<TVQTaskAlertView>(view)) out.push_back(alert);
    }
    return out;
  }
  static std::vector<std::string> texts(const ui::View& view) {
    std::vector<std::string> out;
    for (auto& child : view.subviews()) {
      if (auto label = std::dynamic_pointer_cast<ui::Label>(child)) out.push_back(label->text());
      for (auto& text : texts(*child)) out.push_back(text);
    }
    return out;
  }

  // Into the build's test folder.
  void savePicture(const std::string& name) {
    auto folder = std::filesystem::current_path() / "pictures" / "kestrel_core";
    std::filesystem::create_directories(folder);
    ui::Renderer::writePNG(*window, (folder / (name + ".png")).string(), 2);
  }

 private:
  std::shared_ptr<ui::FontBackend> fixed_;
};

TEST_F(RewardNoticeTest, TheFirstRewardShowsAtOnceAndTheOthersTogetherThreeSecondsLater) {
  BHTaskHUD::showTaskHUDWithTasks({task("点赞帖子", "经验+1", 1), task("连续签到", "米粒+5", 2),
                                   task("点赞帖子", "经验+1", 1), task("发帖", "经验+2", 1), task("?", "?", 7)});
  EXPECT_TRUE(toasts().empty());  // on the main queue, not during the call
  runUntilIdle();
  // The first and the one equal to it in every field.
  ASSERT_EQ(toasts().size(), 2u);
  EXPECT_TRUE(alerts().empty());
  EXPECT_EQ(texts(*toasts()[0]), std::vector<std::string>{"经验+1\n点赞帖子"});

  advance(2.9);
  EXPECT_TRUE(alerts().empty());
  advance(0.2);
  ASSERT_EQ(alerts().size(), 1u);  // type 2: the picture alert; type 7: nothing
  EXPECT_EQ(toasts().size(), 3u);  // the first two shrinking away, the third just come
  EXPECT_EQ(texts(*alerts()[0]), (std::vector<std::string>{"连续签到", "米粒+5"}));
  advance(1);
  savePicture("reward_alert_and_toast");
  advance(3);
  EXPECT_TRUE(alerts().empty());
  EXPECT_TRUE(toasts().empty());

  BHTaskHUD::showTaskHUDWithTasks({});
  BHTaskHUD::showTaskHUDWithText("");
  runUntilIdle();
  EXPECT_TRUE(toasts().empty());
}

TEST_F(RewardNoticeTest, OneTwoOrFourRewardsShowTheFirstAtOnceAndTheRestTogether) {
  struct Case {
    size_t items;
    size_t atOnce;
    size_t afterThreeSeconds;  // shown at 3 s: the first still there, the others just come
  } cases[] = {{1, 1, 1}, {2, 1, 2}, {4, 1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    std::vector<std::shared_ptr<TVQTaskItem>> items;
    for (size_t i = 0; i < c.items; ++i) items.push_back(task("任务" + std::to_string(i), "米粒+" + std::to_string(i), 1));
    BHTaskHUD::showTaskHUDWithTasks(items);
    runUntilIdle();
    EXPECT_EQ(toasts().size(), c.atOnce);
    advance(2.9);
    EXPECT_EQ(toasts().size(), c.atOnce);
    advance(0.2);
    EXPECT_EQ(toasts().size(), c.afterThreeSeconds);
    advance(4);
    EXPECT_TRUE(toasts().empty());
  }
}

TEST_F(RewardNoticeTest, TheToastGrowsDownwardsAndLeavesAfterItsAnimation) {
  BHTaskHUD::showTaskHUDWithText("经验+1\n点赞帖子");
  ASSERT_EQ(toasts().size(), 1u);
  auto toast = toasts()[0];
  auto frame = toast->frame();
  EXPECT_EQ(frame.width(), BHTaskHUD::kWidth);
  EXPECT_EQ(frame.minY(), window->bounds().midY() - BHTaskHUD::kHeight / 2);  // the top edge stays
  EXPECT_EQ(frame.height(), toast->desLabel()->frame().height() + 100);
  toast->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(toast->desLabel()->center().x, BHTaskHUD::kWidth / 2);
  EXPECT_EQ(toast->iconImageView()->frame().size, ui::Size(54, 56));

  // A longer text only makes it taller.
  BHTaskHUD::showTaskHUDWithText("经验+1\n点赞帖子\n连续三天点赞\n额外奖励米粒+10");
  auto tall = toasts()[1];
  EXPECT_EQ(tall->frame().minY(), frame.minY());
  EXPECT_GT(tall->frame().height(), frame.height());
  advance(0.5);
  savePicture("reward_toast");

  advance(2.5);  // the third second: shrinking
  EXPECT_EQ(toasts().size(), 2u);
  advance(0.5);
  EXPECT_TRUE(toasts().empty());
}

TEST_F(RewardNoticeTest, ThePictureAlertCoversTheWindowWithoutTakingTouches) {
  TVQTaskAlertView::showTaskAlertViewWithTitle("连续签到7天", "米粒+20", 2);
  ASSERT_EQ(alerts().size(), 1u);
  auto alert = alerts()[0];
  EXPECT_EQ(alert->frame(), window->bounds());
  EXPECT_FALSE(alert->isUserInteractionEnabled());
  ASSERT_EQ(alert->subviews().size(), 1u);
  auto picture = alert->subviews()[0];
  EXPECT_EQ(picture->bounds().size, ui::Size(190, 190));
  EXPECT_EQ(picture->center(), window->bounds().center());
  advance(0.3);
  savePicture("reward_alert");
  advance(1.6);
  EXPECT_EQ(alerts().size(), 1u);
  advance(0.2);
  EXPECT_TRUE(alerts().empty());
}

}  // namespace
