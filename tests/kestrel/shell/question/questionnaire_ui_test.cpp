// The interest questionnaire: answers move the carousel page by page, going back counts a
// question again, the result card shows the counters' verdict, and finishing stores the
// profile's tags, rebuilds the tab bar and starts the community guide; skipping is profile 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/model_registration.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/guide/tvq_game_guide_page_manager.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "kestrel/shell/question/tvq_game_question_view_controller.h"
#include "platform/base/sandbox.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"
#include "tests/support/fixture.h"

namespace {

class QuestionnaireTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
    installShellAccountSession();
    app_ = AppDelegate::make();
    app_->setRedirectsOutput(false);
    app_->didFinishLaunchingWithOptions(nullptr);
    advance(5);  // the welcome page goes
    runUntilIdle();
  }
  // Shows the questionnaire as the window's root.
  void open() {
    quiz_ = std::make_shared<TVQGameQuestionViewController>();
    app_->window()->setRootViewController(quiz_);
    runUntilIdle();
    app_->window()->layoutIfNeeded();
  }
  std::shared_ptr<TVQGameQuestionView> view() { return quiz_->questionView(); }
  long page() { return view()->swipeView()->currentItemIndex(); }
  std::shared_ptr<QuesttionView> card() {
    return std::dynamic_pointer_cast<QuesttionView>(view()->swipeView()->itemViewAtIndex(page()));
  }
  void answer(long option) {
    auto row = card();
    ASSERT_TRUE(row);
    ASSERT_TRUE(ui::input::tap(row->itemViewAtIndex(option)));
    advance(0.6);
    runUntilIdle();
  }
  void tap(const ui::ViewPtr& button) {
    ASSERT_TRUE(ui::input::tap(button));
    advance(0.6);
    runUntilIdle();
  }
  void picture(const std::string& name) {
    auto folder = std::filesystem::path(KESTREL_PICTURES_DIR) / "shell";
    std::filesystem::create_directories(folder);
    app_->window()->layoutIfNeeded();
    ui::Renderer::writePNG(*app_->window(), (folder / (name + ".png")).string(), 2);
  }
  std::string tags() { return base::UserDefaults::standard()->stringForKey(TVQGameQuestionViewController::kTagsKey).value_or(""); }
  bool finished() {
    return std::dynamic_pointer_cast<TVQBaseTabBarController>(app_->window()->rootViewController()) != nullptr;
  }

  std::shared_ptr<AppDelegate> app_;
  std::shared_ptr<TVQGameQuestionViewController> quiz_;
};

TEST_F(QuestionnaireTest, AnswersLeadToTheResultAndStartingStoresItsTagsAndRebuildsTheTabs) {
  open();
  EXPECT_TRUE(ui::Application::shared()->isStatusBarHidden());
  ASSERT_EQ(view()->dataSource.size(), 5u);
  ASSERT_TRUE(card());
  EXPECT_FALSE(card()->beginTestLabel->isHidden());
  EXPECT_EQ(card()->titleLabel->text(), view()->dataSource[0]->title.string());
  EXPECT_TRUE(card()->itemViewAtIndex(3)->avatarImageView->image());
  picture("questionnaire_question");

  // The first question has nothing before it: its back button stays until the first page
  // change and does nothing, and its page number takes no tap.
  EXPECT_FALSE(view()->backWard()->isHidden());
  tap(view()->backWard());
  EXPECT_EQ(page(), 0);
  EXPECT_EQ(view()->abCount + view()->cdCount, 0);
  EXPECT_FALSE(view()->backWard()->isHidden());
  EXPECT_FALSE(ui::input::tap(card()->indexView));

  answer(2);  // C
  EXPECT_EQ(page(), 1);
  EXPECT_FALSE(view()->backWard()->isHidden());
  EXPECT_TRUE(card()->beginTestLabel->isHidden());
  EXPECT_EQ(card()->indexView->title(ui::ControlState::Normal).value_or(""), "2/5");
  tap(view()->backWard());  // going back keeps the count: the first question counts twice
  EXPECT_EQ(page(), 0);
  EXPECT_TRUE(view()->backWard()->isHidden());
  for (long option : {0, 2, 3, 0}) answer(option);  // A, C, D, A
  EXPECT_EQ(page(), 4);
  answer(1);  // B: three each, and a tie is profile 1
  EXPECT_EQ(page(), 5);
  EXPECT_EQ(view()->abCount, 3);
  EXPECT_EQ(view()->cdCount, 3);
  EXPECT_TRUE(view()->backWard()->isHidden());
  auto result = std::dynamic_pointer_cast<AnswerView>(view()->swipeView()->itemViewAtIndex(5));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->result(), 1);
  EXPECT_TRUE(result->statisImageView->image());
  picture("questionnaire_result");

  tap(result->opeartonBtn);
  EXPECT_EQ(tags(), *TVQGameQuestionViewController::generateQuestionStrings("1"));
  EXPECT_TRUE(finished());
  EXPECT_FALSE(ui::Application::shared()->isStatusBarHidden());
  EXPECT_EQ(TVQGameGuidePageManager::manager()->currentKey(), TVQGameGuidePageManager::kChannelListKey);
  EXPECT_FALSE(TVQGameQuestionViewController::generateQuestionStrings("2"));
}

TEST_F(QuestionnaireTest, ABrokenQuestionFileLeavesEmptyCardsAndSkippingIsProfileZeroFromAnyPage) {
  // The bundle's pictures, but a question file that is not what the quiz expects.
  auto resources = std::filesystem::path(root()) / "resources";
  std::filesystem::create_directories(resources);
  for (const auto& entry : std::filesystem::directory_iterator(base::Sandbox::resourcesDirectory())) {
    if (entry.path().extension() == ".png") std::filesystem::copy(entry.path(), resources / entry.path().filename());
  }
  std::ofstream(resources / "question.json") << "{\"questions\": 7";
  auto config = base::Sandbox::config();
  config.resourcesDir = resources.string();
  base::Sandbox::configure(config);

  open();
  EXPECT_TRUE(view()->dataSource.empty());
  EXPECT_EQ(card()->titleLabel->text(), "");
  // A second tap while the card slides away does not reach it.
  ASSERT_TRUE(ui::input::tap(card()->itemViewAtIndex(3)));
  EXPECT_FALSE(ui::input::tap(card()->itemViewAtIndex(3)));
  advance(0.6);
  runUntilIdle();
  EXPECT_EQ(view()->cdCount, 1);
  for (int i = 0; i < 4; ++i) answer(3);
  auto result = std::dynamic_pointer_cast<AnswerView>(view()->swipeView()->itemViewAtIndex(5));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->result(), 1);

  tap(view()->jumpButton());  // skip, whatever the card shows
  EXPECT_EQ(tags(), *TVQGameQuestionViewController::generateQuestionStrings("0"));
  EXPECT_TRUE(finished());
}

}  // namespace
