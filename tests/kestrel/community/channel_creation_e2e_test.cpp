// Channel creation against kestrel-services: the name limit on composed characters, the hint
// cards of an incomplete form (nothing is sent), the category picker's placeholder and list,
// the description shown above the keyboard, and a channel created with a cover picture picked from the album from the community home's
// menu, then opened.
#include <gtest/gtest.h>

#include "apps/kestrel/kit_samples.h"
#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/search/tvq_game_create_channel_view_controller.h"
#include "kestrel/community/search/tvq_game_search_history.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "platform/base/files.h"
#include "platform/base/input_mode.h"
#include "platform/base/text.h"
#include "platform/media/capture/camera_picker.h"
#include "platform/ui/components/popup_menu.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/image/image.h"
#include "platform/ui/image/image_codec.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/system_keyboard_view.h"
#include "tests/kestrel/community/community_screens_support.h"
#include "tests/kestrel/uikit/image_picker_support.h"
#include "tests/support/screen_checks.h"

namespace {

using Form = TVQGameCreateChannelViewController;
using Card = TVQCreateChannelAlertView;

class ChannelCreationTest : public test::CommunityScreensTest {
 protected:
  void SetUp() override {
    CommunityScreensTest::SetUp();
    TVQGameSearchHistoryManager::resetShared();
  }
  void TearDown() override {
    TVQGameSearchHistoryManager::resetShared();
    CommunityScreensTest::TearDown();
  }
  std::shared_ptr<Form> openForm(std::optional<std::string> title = std::nullopt) {
    auto form = title ? Form::initWithChannelTitle(*title) : std::make_shared<Form>();
    navigation = showInNavigation(form);
    form->tableView()->layoutIfNeeded();
    return form;
  }
  // The picture the player picks from the album: without a camera the form offers the saved
  // photos, where the one photo, framed square, is chosen by touch.
  void pickCover(const std::shared_ptr<Form>& form) {
    ui::Bitmap bitmap(160, 120);
    bitmap.fill({200, 90, 40, 255});
    ASSERT_TRUE(kit_samples::addLibraryPicture("Camera/cover.png", *ui::encodePNG(bitmap).value, 1700000000));
    form->didSelectRowAtIndexPath(*form->tableView(), ui::IndexPath(0, 0));
    auto sheet = form->photoSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->numberOfButtons(), 2);  // no camera here: the album and "取消"
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), Form::kChoosePhotoTitle);
    ASSERT_TRUE(ui::input::tap(sheet->buttons()[0]));
    settle();
    auto picker = std::dynamic_pointer_cast<media::CameraPicker>(form->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), media::ImagePickerSourceType::SavedPhotosAlbum);
    EXPECT_TRUE(picker->allowsEditing());
    ASSERT_TRUE(test::pickFromAlbum(*picker, 0, [this](const std::function<bool()>& done) { return pump(done); }));
    settle();
    EXPECT_FALSE(form->presentedViewController());
    ASSERT_TRUE(form->thumbImage);
    EXPECT_EQ(form->thumbImage->size(), ui::Size(120, 120));  // the square the picker framed
    EXPECT_TRUE(test::sameColour(form->thumbImage->pixel(60, 60), {200, 90, 40, 255}));
    EXPECT_EQ(form->avatarCell()->avatarImageView()->image(), form->thumbImage);
  }
  void chooseCategory(const std::shared_ptr<Form>& form, const std::string& title) {
    form->didSelectRowAtIndexPath(*form->tableView(), ui::IndexPath(2, 0));  // the category row
    auto picker = form->pickerView();
    ASSERT_TRUE(pump([&] { return picker->entries().size() == 4; }));
    ASSERT_TRUE(picker->isShown());
    for (size_t i = 0; i < picker->entries().size(); ++i) {
      if (picker->entries()[i].title == title) picker->chooseEntryAtIndex(static_cast<long>(i));
    }
    EXPECT_FALSE(picker->isShown());
  }
  void fill(const std::shared_ptr<Form>& form, const std::string& name, const std::string& description) {
    form->titleCell()->setCurrentTitle(name);
    form->descriptionCell()->textView()->setText(description);
  }
  static std::string shownCard() {
    auto card = Card::shownAlertView();
    return card ? card->message() : std::string();
  }
  static std::string windowNotice() {
    auto hud = ui::ProgressHUD::HUDForView(ui::Application::shared()->keyWindow());
    return hud ? hud->labelText().value_or("") : std::string();
  }
  std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(ChannelCreationTest, TheNameIsCutToFifteenOnAComposedCharacterOnlyOnceComposingEnds) {
  auto form = openForm();
  auto cell = form->titleCell();
  auto field = cell->textField();
  const std::string fourteen = "一二三四五六七八九十一二三四";
  const std::string thirteen = "一二三四五六七八九十一二三";
  const struct {
    std::string pasted;
    std::string kept;
    const char* why;
  } cases[] = {
      {"abcdefghijklmnopqrst", "abcdefghijklmno", "twenty letters"},
      {fourteen + "😀", fourteen, "an emoji across the limit goes whole"},
      {thirteen + "e\u0301x", thirteen + "e\u0301", "a letter keeps its accent"},
      {fourteen + "e\u0301x", fourteen, "a letter and its accent across the limit go together"},
      {fourteen + "👍🏽", fourteen, "an emoji with its skin tone goes whole"},
      {"一二三四五六七八九十一二三四五", "一二三四五六七八九十一二三四五", "fifteen stay"},
  };
  ASSERT_TRUE(field->becomeFirstResponder());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    field->setText("");
    field->insertText(c.pasted);  // one change, as a paste
    EXPECT_EQ(cell->currentTitle(), c.kept);
    EXPECT_LE(base::text::utf16Length(cell->currentTitle()), TVQCreateChannelTitleCell::kMaxTitleLength);
  }

  // Pinyin still composing is not cut; the next change after composing ends cuts it.
  field->setText(fourteen);
  base::InputMode::setPrimaryLanguage(base::kInputLanguageSimplifiedChinese);
  base::InputMode::setMarkedTextRange(base::Range{14, 3});
  ASSERT_TRUE(ui::input::typeText("nih"));
  EXPECT_EQ(cell->currentTitle(), fourteen + "nih");
  base::InputMode::setMarkedTextRange(std::nullopt);
  ASSERT_TRUE(ui::input::typeText("a"));
  EXPECT_EQ(cell->currentTitle(), fourteen + "n");
  // Another keyboard cuts even while something is marked.
  base::InputMode::setPrimaryLanguage("en-US");
  base::InputMode::setMarkedTextRange(base::Range{0, 1});
  ASSERT_TRUE(ui::input::typeText("xy"));
  EXPECT_EQ(cell->currentTitle(), fourteen + "n");
  base::InputMode::setMarkedTextRange(std::nullopt);
}

TEST_F(ChannelCreationTest, APresetNameIsShownWholeAndAnIncompleteFormOnlyShowsItsHintCard) {
  const std::string searched = "一个超过十五个字的频道名称在搜索里出现了";
  auto form = openForm(searched);
  EXPECT_EQ(form->titleCell()->currentTitle(), searched);  // shown whole until changed

  const struct {
    std::function<void()> change;
    std::string card;
  } steps[] = {
      {[&] { form->titleCell()->setCurrentTitle(""); }, Card::kDefaultMessage},
      {[&] { fill(form, "新的频道", ""); }, Card::kDefaultMessage},
      {[&] { fill(form, "新的频道", "一起玩"); }, Form::kNoCoverMessage},
      {[&] { pickCover(form); }, Form::kNoCategoryMessage},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.card);
    step.change();
    form->createChannel();
    EXPECT_EQ(shownCard(), step.card);
    EXPECT_FALSE(form->spinner());
    EXPECT_TRUE(form->createItem()->isEnabled());
    Card::shownAlertView()->sureButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(Card::shownAlertView());
  }
  linger();
  EXPECT_EQ(navigation->topViewController(), form);
  EXPECT_EQ(form->titleCell()->currentTitle(), "新的频道");

  // A name typed over the preset stays when its row is scrolled away and back.
  ASSERT_TRUE(ui::input::tap(form->titleCell()->textField()));
  ASSERT_TRUE(ui::input::deleteBackward(4));
  ASSERT_TRUE(ui::input::typeText("霜庭"));
  form->tableView()->setContentOffset(ui::Point(0, 600), false);
  form->tableView()->layoutIfNeeded();
  form->tableView()->setContentOffset(ui::Point(0, 0), false);
  form->tableView()->layoutIfNeeded();
  EXPECT_EQ(form->titleCell()->currentTitle(), "霜庭");

  // The description's "done" key puts the keyboard away and types no line break.
  auto description = form->descriptionCell()->textView();
  description->setText("");
  ASSERT_TRUE(ui::input::tap(description));
  ASSERT_TRUE(description->isFirstResponder());
  auto keyboard = std::dynamic_pointer_cast<ui::SystemKeyboardView>(ui::Keyboard::shared().systemKeyboardView());
  ASSERT_TRUE(keyboard && keyboard->key(ui::returnKeyLabel(ui::ReturnKeyType::Done)));
  ASSERT_TRUE(ui::input::typeText("一起玩"));
  ui::input::tapAt(ui::input::screenPoint(*keyboard, keyboard->key("done")->frame.center()));
  EXPECT_FALSE(description->isFirstResponder());
  EXPECT_EQ(form->descriptionCell()->channelDescription(), "一起玩");

  // The picker's placeholder chooses nothing; a touch outside its list closes it.
  auto picker = form->pickerView();
  picker->setEntries({{TVQCreateChannelChannelPickerView::kLoadingId, TVQCreateChannelChannelPickerView::kLoadingTitle}});
  form->chooseCategory();
  ASSERT_TRUE(picker->isShown());
  picker->chooseEntryAtIndex(0);
  EXPECT_FALSE(form->selectedChannelCategoryIdString);
  EXPECT_EQ(form->categoryCell()->channelCategoryLabel()->text(), TVQCreateChannelChooseCategoryCell::kNoCategoryText);
  form->chooseCategory();
  settle();
  ui::input::tapAt(ui::Point(10, 40));
  settle();
  EXPECT_FALSE(picker->isShown());
}

// The description row lies where the keyboard comes: tapped and typed in, it shows above the
// keyboard; a tap on the form's background puts the keyboard away and the form settles back.
TEST_F(ChannelCreationTest, TheDescriptionTypedInShowsAboveTheKeyboardAndATapBesideItEndsTheTyping) {
  auto form = openForm();
  auto table = form->tableView();
  const ui::Point resting = table->contentOffset();
  auto description = form->descriptionCell()->textView();
  ASSERT_TRUE(ui::input::tap(description));
  settle();
  ASSERT_TRUE(description->isFirstResponder());
  ASSERT_TRUE(ui::input::typeText("一起玩"));
  auto screen = ui::Renderer::renderScreen(2);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(base::files::writeAtomic(test::picturePath("create_channel_description_typed"), screen->pngData()));
  const ui::Rect shown = description->convertRectTo(description->bounds(), nullptr);
  EXPECT_LE(shown.maxY(), ui::Keyboard::shared().frame().minY());
  EXPECT_GE(shown.minY(), navigation->navigationBar()->frame().maxY());

  // The bottom of the header, right of its speech bubble, is the form's background.
  auto header = table->tableHeaderView();
  ui::input::tapAt(ui::input::screenPoint(*header, ui::Point(header->bounds().width() - 20, header->bounds().height() - 10)));
  settle();
  EXPECT_FALSE(description->isFirstResponder());
  EXPECT_FALSE(ui::Keyboard::shared().isVisible());
  EXPECT_EQ(table->contentOffset(), resting);
  EXPECT_EQ(form->descriptionCell()->channelDescription(), "一起玩");
}

TEST_F(ChannelCreationTest, AChannelCreatedFromTheHomeMenuWithACoverOpensAndATakenNameIsRefused) {
  logIn();
  auto home = std::make_shared<TVQGameCommunityTableViewController>();
  navigation = showInNavigation(home);
  tapAwayGuides();
  home->showMenu();
  auto buttons = ui::PopupMenu::itemButtons();
  ASSERT_EQ(buttons.size(), 2u);
  ASSERT_TRUE(ui::input::tap(buttons[1]));
  settle();
  auto form = std::dynamic_pointer_cast<Form>(navigation->topViewController());
  ASSERT_TRUE(form);
  form->tableView()->layoutIfNeeded();
  EXPECT_EQ(form->titleCell()->currentTitle(), "");

  pickCover(form);
  chooseCategory(form, "同人创作");
  EXPECT_EQ(form->selectedChannelCategoryIdString, "2");
  EXPECT_EQ(form->categoryCell()->channelCategoryLabel()->text(), "同人创作");

  // A name that a channel has already: the server's message, and the form as it was.
  fill(form, "组队大厅", "找人一起打副本");
  form->createChannel();
  EXPECT_FALSE(form->createItem()->isEnabled());
  EXPECT_TRUE(form->spinner());
  ASSERT_TRUE(pump([&] { return form->createItem()->isEnabled(); }));
  EXPECT_EQ(windowNotice(), "频道名称已存在");
  EXPECT_FALSE(form->spinner());
  EXPECT_EQ(navigation->topViewController(), form);

  // The description typed again, ended by the keyboard's "done" key: no line break goes with it.
  fill(form, "新手互助🌱", "");
  auto description = form->descriptionCell()->textView();
  ASSERT_TRUE(ui::input::tap(description));
  ASSERT_TRUE(ui::input::typeText("找人一起打副本"));
  auto keyboard = std::dynamic_pointer_cast<ui::SystemKeyboardView>(ui::Keyboard::shared().systemKeyboardView());
  ASSERT_TRUE(keyboard && keyboard->key("done"));
  ui::input::tapAt(ui::input::screenPoint(*keyboard, keyboard->key("done")->frame.center()));
  settle();
  EXPECT_FALSE(description->isFirstResponder());
  form->createChannel();
  ASSERT_TRUE(pump([&] { return windowNotice() == "创建成功"; }));
  EXPECT_FALSE(form->createItem()->isEnabled());
  EXPECT_EQ(navigation->topViewController(), form);  // the channel opens half a second later
  std::shared_ptr<community::TVQGameChannelDetailTableViewController> channel;
  ASSERT_TRUE(pump([&] {
    channel = std::dynamic_pointer_cast<community::TVQGameChannelDetailTableViewController>(navigation->topViewController());
    return channel && channel->normalChannelDetailItem();
  }));
  EXPECT_EQ(channel->channelItem->title.description(), "新手互助🌱");
  const std::string id = channel->channelItem->channelID.description();
  EXPECT_FALSE(id.empty());
  const auto& shown = channel->normalChannelDetailItem()->channelItem;
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->channelID.description(), id);
  EXPECT_EQ(shown->thumb.description().rfind("http", 0), 0u);  // the uploaded cover
  auto stored = services->context().store().query("SELECT description FROM community_channels WHERE channel_id = ?",
                                                  nlohmann::json::array({std::stoll(id)}));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["description"], "找人一起打副本");
  auto records = TVQGameSearchHistoryManager::manager()->records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->channelID.description(), id);

  // Back from the new channel goes to the home, past the form.
  channel->backClicked();
  settle();
  EXPECT_EQ(navigation->topViewController(), home);
}

}  // namespace
