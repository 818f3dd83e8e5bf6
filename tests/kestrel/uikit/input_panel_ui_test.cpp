// The input panel as the composer drives it: switching between the emoticon keyboard and
// the picture and voice panels, the toolbar following the keyboard, emoticon and emoji keys
// reaching the composer's editor as pictures that copy back as their codes, the emoji
// panel, and pictures of every state.
#include <gtest/gtest.h>

#include "apps/kestrel/kit_samples.h"
#include "kestrel/uikit/emoticon/wb_status_helper.h"
#include "kestrel/uikit/keyboard/bh_key_board.h"
#include "kestrel/uikit/keyboard/bh_key_board_toolbar.h"
#include "platform/base/files.h"
#include "platform/base/queue.h"
#include "platform/media/audio/audio_session.h"
#include "platform/sdk/analytics.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/text/freetype_font_backend.h"
#include "platform/ui/text/rich_text_view.h"
#include "platform/ui/window/keyboard.h"
#include "platform/ui/window/screen.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

constexpr double kScreenHeight = 667;

using kit_samples::Composer;

class InputPanelTest : public test::UIKitTest {
 protected:
  void TearDown() override {
    base::Queue::global()->waitIdle();  // emoji pictures still being drawn
    test::UIKitTest::TearDown();
  }
  std::shared_ptr<Composer> showComposer(unsigned edges = ui::RectEdge::All) {
    auto composer = std::make_shared<Composer>();
    composer->setEdgesForExtendedLayout(edges);
    window->setRootViewController(composer);
    composer->build();
    window->layoutIfNeeded();
    settle();
    return composer;
  }
  // The cell of an item of the emoticon grid, in view after laying out.
  static std::shared_ptr<WBEmoticonCell> cell(const std::shared_ptr<WBEmoticonInputView>& keyboard, long page,
                                              long item) {
    auto grid = keyboard->collectionView();
    grid->setContentOffset(ui::Point(page * grid->bounds().width(), 0));
    grid->layoutIfNeeded();
    return std::dynamic_pointer_cast<WBEmoticonCell>(grid->cellForItemAtIndexPath(ui::IndexPath(page, item)));
  }
  void touch(ui::TouchPhase phase, const ui::ViewPtr& view) {
    ui::Application::shared()->sendTouches({{0, phase, ui::input::screenPoint(*view)}});
  }
};

TEST_F(InputPanelTest, PanelsSwitchAndCountTheirEventsAndTheSharedKeyboardComesBack) {
  auto composer = showComposer();
  auto& panel = composer->panel;
  ASSERT_EQ(panel->subviews().size(), 3u);
  EXPECT_EQ(panel->subviews()[0], panel->imageSelectView());
  EXPECT_EQ(panel->subviews()[1], panel->emojiInputView());
  EXPECT_EQ(panel->subviews()[2], panel->recorderView());
  EXPECT_EQ(panel->shownPanel(), panel->emojiInputView());

  sdk::Analytics::clearRecords();
  for (long index : {0L, 2L, 1L, 1L}) {
    panel->selectPanelViewAtIndex(index);
    EXPECT_EQ(panel->shownPanel(), panel->subviews()[static_cast<size_t>(index)]) << index;
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(panel->subviews()[i]->isHidden(), static_cast<long>(i) != index) << index << " " << i;
  }
  EXPECT_EQ(sdk::Analytics::eventNames(), (std::vector<std::string>{"EDT_PIC", "EDT_VOC", "EDT_EXP", "EDT_EXP"}));
  panel->selectPanelViewAtIndex(3);  // no such panel: nothing changes
  EXPECT_EQ(panel->shownPanel(), panel->emojiInputView());

  // A second input panel (the comment bar's) takes the one emoticon keyboard...
  struct Listener : BHKeyBoardDelegate {
    std::vector<std::string> texts;
    void didSendEmojiString(const std::string& text) override { texts.push_back(text); }
  };
  auto other = BHKeyBoard::panelContainerWith(composer);
  auto listener = std::make_shared<Listener>();
  other->setDelegate(listener);
  EXPECT_EQ(panel->emojiInputView()->superview(), other);
  EXPECT_EQ(panel->subviews().size(), 2u);

  // ...and selecting the emoticons here puts it back above the picture panel; its keys
  // reach this panel's host again, not the other's.
  panel->selectPanelViewAtIndex(1);
  ASSERT_EQ(panel->subviews().size(), 3u);
  EXPECT_EQ(panel->subviews()[1], panel->emojiInputView());
  settle();
  auto smile = cell(panel->emojiInputView(), 0, 0);
  ASSERT_TRUE(smile && smile->emoticon());
  panel->emojiInputView()->emoticonScrollViewDidTapCell(smile.get());
  EXPECT_EQ(composer->editor->attributedText().plainText(), smile->emoticon()->chs);
  EXPECT_TRUE(listener->texts.empty());
}

TEST_F(InputPanelTest, TheToolbarFollowsTheKeyboardAndThePanel) {
  for (unsigned edges : {ui::RectEdge::All, ui::RectEdge::None, ui::RectEdge::Top}) {
    auto composer = showComposer(edges);
    double top = edges == ui::RectEdge::Top ? 0 : 64;
    EXPECT_EQ(BHKeyBoardToolbar::topOffset(), top);
    auto& bar = composer->toolbar;
    bar->registerKeyboardNotification(true);
    bar->registerKeyboardNotification(true);  // observing twice still moves it once

    composer->editor->becomeFirstResponder();
    settle();
    EXPECT_EQ(bar->frame().minY(), kScreenHeight - 44 - ui::Keyboard::kSystemKeyboardHeight - top) << edges;

    // A panel button: the keyboard goes, the panel and the bar above it come up.
    ASSERT_TRUE(ui::input::tap(bar->buttons()[1]));
    settle();
    EXPECT_EQ(composer->toolbarTaps.back(), std::make_pair(1L, true));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(composer->panel->frame().minY(), kScreenHeight - BHKeyBoard::kHeight - top);
    EXPECT_EQ(bar->frame().minY(), kScreenHeight - BHKeyBoard::kHeight - 44 - top);
    EXPECT_EQ(composer->panel->shownPanel(), composer->panel->emojiInputView());

    // Another button unselects the first before it is reported.
    ASSERT_TRUE(ui::input::tap(bar->buttons()[2]));
    settle();
    EXPECT_FALSE(bar->buttons()[1]->isSelected());
    EXPECT_EQ(composer->toolbarTaps.back(), std::make_pair(2L, true));
    EXPECT_EQ(composer->panel->shownPanel(), composer->panel->recorderView());

    // The same button again: unselected, and the keyboard returns over the panel; the
    // keyboard's arrival unselects nothing more and calls nobody.
    ASSERT_TRUE(ui::input::tap(bar->buttons()[2]));
    settle();
    EXPECT_EQ(composer->toolbarTaps.back(), std::make_pair(2L, false));
    EXPECT_EQ(composer->toolbarTaps.size(), 3u);
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(bar->frame().minY(), kScreenHeight - 44 - ui::Keyboard::kSystemKeyboardHeight - top);

    // A button selected while the keyboard shows is unselected by the next will-show.
    bar->buttons()[0]->setSelected(true);
    ASSERT_TRUE(ui::input::tap(bar->buttons()[0]));  // now unselected: the editor stays first responder
    bar->buttons()[0]->setSelected(true);
    composer->editor->resignFirstResponder();
    composer->editor->becomeFirstResponder();
    EXPECT_FALSE(bar->buttons()[0]->isSelected());
    EXPECT_EQ(composer->toolbarTaps.size(), 4u);

    // Dragging the content: no more following; the panel and the bar go down.
    bar->registerKeyboardNotification(false);
    composer->panel->hide();
    composer->editor->resignFirstResponder();
    settle();
    EXPECT_EQ(composer->panel->frame().minY(), kScreenHeight + top);
    EXPECT_EQ(bar->frame().minY(), kScreenHeight - 44 - top);
  }
}

TEST_F(InputPanelTest, BadgesShowCountsAndADotAndHideForZero) {
  auto composer = showComposer();
  struct Case {
    std::string text;
    bool hidden;
  };
  for (const Case& c : {Case{"12", false}, Case{"", false}, Case{"0", true}, Case{"3", false}}) {
    composer->toolbar->setBadgeText(c.text, 0);
    auto badge = composer->toolbar->buttons()[0]->badgeView();
    EXPECT_EQ(badge->isHidden(), c.hidden) << c.text;
    EXPECT_EQ(badge->text(), c.text);
  }
  composer->toolbar->setBadgeText("1", 7);  // past the last button: nothing
  EXPECT_TRUE(composer->toolbar->buttons()[2]->badgeView()->isHidden());
  EXPECT_EQ(composer->toolbar->buttons()[2]->badgeView()->frame(), ui::Rect(25, -5, 11, 11));
}

TEST_F(InputPanelTest, EmoticonKeysBecomePicturesThatCopyBackAsTheirCodes) {
  auto composer = showComposer();
  auto keyboard = composer->panel->emojiInputView();
  const auto& groups = keyboard->emoticonGroups();
  ASSERT_EQ(groups.size(), 2u);
  // The additional emoticons come first; 30 picture emoticons and 30 emoji make 2 + 2 pages.
  EXPECT_EQ(groups[0]->emoticons.front()->chs, "[出击]");
  EXPECT_EQ(keyboard->emoticonGroupPageCounts(), (std::vector<long>{2, 2}));
  EXPECT_EQ(keyboard->emoticonGroupPageIndexs(), (std::vector<long>{0, 2}));

  // The grid fills columns first: the first row across shows emoticons 0 to 6.
  for (long column = 0; column < 7; ++column)
    EXPECT_EQ(keyboard->emoticonForIndexPath(ui::IndexPath(0, column * 3)), groups[0]->emoticons[column]);
  EXPECT_EQ(keyboard->emoticonForIndexPath(ui::IndexPath(0, 1)), groups[0]->emoticons[7]);
  EXPECT_EQ(keyboard->emoticonForIndexPath(ui::IndexPath(1, 0)), groups[0]->emoticons[20]);
  EXPECT_EQ(keyboard->emoticonForIndexPath(ui::IndexPath(1, 3)), groups[0]->emoticons[21]);
  EXPECT_EQ(keyboard->emoticonForIndexPath(ui::IndexPath(1, 2)), nullptr);  // past the group's 30
  EXPECT_EQ(keyboard->emoticonForIndexPath(ui::IndexPath(0, 20)), nullptr);   // the delete key

  // Tapping keys types codes that the editor shows as pictures and copies back as text.
  composer->panel->show();
  settle();
  for (long item : {0L, 3L}) ASSERT_TRUE(ui::input::tap(cell(keyboard, 0, item)));
  const auto& text = composer->editor->attributedText();
  EXPECT_EQ(text.length(), 2u);  // two attachment characters
  EXPECT_EQ(text.plainText(), "[出击][冠军]");

  // The delete key removes one emoticon, whole.
  ASSERT_TRUE(ui::input::tap(cell(keyboard, 0, 20)));
  EXPECT_EQ(composer->editor->attributedText().plainText(), "[出击]");

  // Emoji keys type the character of their code point.
  keyboard->selectGroupAtIndex(1);
  EXPECT_EQ(keyboard->currentPageIndex(), 2);
  EXPECT_TRUE(keyboard->toolbarButtons()[1]->isSelected());
  EXPECT_FALSE(keyboard->toolbarButtons()[0]->isSelected());
  ASSERT_TRUE(ui::input::tap(cell(keyboard, 2, 0)));
  EXPECT_EQ(composer->editor->attributedText().plainText(), "[出击]\U0001F600");
}

TEST_F(InputPanelTest, EmojiCodesAreHexOrDecimalCodePoints) {
  struct Case {
    std::string code;
    std::string text;
  };
  for (const Case& c : {Case{"0x1F600", "\U0001F600"}, Case{"128512", "\U0001F600"}, Case{"0x2764", "\u2764"},
                        Case{"0xD800", ""}, Case{"0x110000", ""}, Case{"smile", ""}, Case{"", ""}}) {
    WBEmoticon emoticon;
    emoticon.code = c.code;
    emoticon.type = 1;
    EXPECT_EQ(emoticon.emojiText(), c.text) << c.code;
  }
}

TEST_F(InputPanelTest, HoldingDeleteRepeatsAfterHalfASecond) {
  auto composer = showComposer();
  composer->editor->setText("abcdefghijklmnopqrstuvwxyz");
  composer->panel->show();
  settle();
  auto keyboard = composer->panel->emojiInputView();
  auto key = cell(keyboard, 0, 20);
  ASSERT_TRUE(key && key->isDelete());
  auto length = [&] { return composer->editor->attributedText().length(); };

  touch(ui::TouchPhase::Began, key);
  advance(0.45);
  touch(ui::TouchPhase::Ended, key);
  EXPECT_EQ(length(), 25u);  // released early: once

  touch(ui::TouchPhase::Began, key);
  advance(0.5);
  EXPECT_EQ(length(), 25u);  // the repeat has started, it fires 0.1 s later
  advance(0.35);
  EXPECT_EQ(length(), 22u);
  touch(ui::TouchPhase::Ended, key);
  EXPECT_EQ(length(), 21u);  // and once more at release
  advance(1);
  EXPECT_EQ(length(), 21u);
}

TEST_F(InputPanelTest, TheEmojiPanelPagesItsEmojiAndReportsToTheInputPanel) {
  auto composer = showComposer();
  auto panel = composer->panel->emojiPanel();
  EXPECT_TRUE(panel->isHidden());
  composer->view()->addSubview(panel);
  panel->setHidden(false);
  auto grid = panel->emojiCollcectionView();
  ASSERT_TRUE(grid);
  EXPECT_EQ(BHEmojiCollectionView::columnsPerRow(), 8);  // 750 pixels wide
  advance(1.0);
  runUntil([&] { return !grid->emojiScrollView()->subviews().empty(); });
  auto buttons = grid->emojiScrollView()->subviews();
  size_t count = grid->emojiTabIem()->emojiItems.size();
  ASSERT_GT(count, 25u);
  // 24 a page: the 25th emoji starts page 2, at the first column's place.
  auto emojiAt = [&](long index) -> std::shared_ptr<BHEmojiView> {
    for (const auto& view : buttons)
      if (auto emoji = std::dynamic_pointer_cast<BHEmojiView>(view); emoji && emoji->tag() == index) return emoji;
    return nullptr;
  };
  auto first = emojiAt(0), next = emojiAt(24);
  ASSERT_TRUE(first && next);
  EXPECT_EQ(first->frame().origin, ui::Point(16, 10));
  EXPECT_EQ(next->frame().origin, ui::Point(16 + 375, 10));
  EXPECT_EQ(grid->emojiPageControl()->numberOfPages(), static_cast<long>((count + 23) / 24));

  ASSERT_TRUE(ui::input::tap(first));
  EXPECT_EQ(composer->editor->text(), first->item()->emojiStr);
  ASSERT_TRUE(ui::input::tap(panel->emojiTabbar()->deleteButton()));
  EXPECT_EQ(composer->editor->text(), "");

  // The tab already selected stays selected when tapped again.
  auto tab = panel->emojiTabbar()->currentTab();
  ASSERT_TRUE(ui::input::tap(tab));
  EXPECT_TRUE(tab->isSelected());
  EXPECT_EQ(panel->emojiCollcectionView(), grid);
}

TEST_F(InputPanelTest, ChoosingAnEmojiTabShowsItsGridAndRebuildingShowsTheFirstAgain) {
  struct Keys : BHEmojiCollectionViewDelegate, BHEmojiTabbarDeleteBtnDelegate {};
  auto keys = std::make_shared<Keys>();
  auto tab = [](const char* emoji) {
    return BHEmojiTabItem::initEmojiTabWithImage("icon_emoj_normal", {std::make_shared<BHEmojiItem>(emoji)});
  };
  std::vector<BHEmojiTabItemPtr> tabs{tab("😀"), tab("🐶")};
  auto panel = BHEmojiPanel::emojiPanelWithKayboard(keys, tabs);
  window->addSubview(panel);
  const auto& grids = panel->emojCollectionViews();
  ASSERT_EQ(grids.size(), 2u);
  EXPECT_EQ(panel->emojiCollcectionView(), grids[0]);
  EXPECT_EQ(panel->tabItem(), tabs[0]);

  std::shared_ptr<ui::View> second;
  for (const auto& view : panel->emojiTabbar()->subviews())
    if (std::dynamic_pointer_cast<BHTabbarButton>(view) && view->tag() == 1) second = view;
  ASSERT_TRUE(second && ui::input::tap(second));
  EXPECT_EQ(panel->emojiCollcectionView(), grids[1]);
  EXPECT_EQ(panel->tabItem(), tabs[1]);
  EXPECT_TRUE(grids[0]->isHidden());
  EXPECT_FALSE(grids[1]->isHidden());

  panel->setTabItems({tabs[1], tabs[0]});
  EXPECT_EQ(panel->tabItem(), tabs[1]);
  EXPECT_FALSE(panel->emojiCollcectionView()->isHidden());
}

TEST_F(InputPanelTest, TheGroupsAndTheCodeTableComeFromTheBundle) {
  const auto& groups = WBStatusHelper::emoticonGroups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->groupID, "com.kestrel.default");
  EXPECT_EQ(groups[0]->nameCN, "默认");
  for (const auto& group : groups)
    for (const auto& emoticon : group->emoticons) EXPECT_EQ(emoticon->group.lock(), group);
  auto codes = WBStatusHelper::emoticonDic();
  // Both codes name the same picture; the additional folder's codes are there too.
  ASSERT_TRUE(codes->count("[可爱]") && codes->count("[可愛]") && codes->count("[出击]"));
  EXPECT_EQ(codes->at("[可爱]"), codes->at("[可愛]"));
  EXPECT_TRUE(WBStatusHelper::imageWithPath(codes->at("[出击]")));
  EXPECT_EQ(codes->count(""), 0u);  // emoji have no picture and no code
}

TEST_F(InputPanelTest, GoingAwayPutsTheAudioSessionBack) {
  auto session = media::AudioSession::sharedInstance();
  session->setCategory(media::AudioCategory::PlayAndRecord);
  session->setActive(true);
  {
    auto composer = std::make_shared<Composer>();
    auto panel = BHKeyBoard::panelContainerWith(composer);
  }
  EXPECT_EQ(session->category(), media::AudioCategory::Ambient);
  EXPECT_FALSE(session->isActive());
}

// Pictures of the input panel in each state and of the emoji panel, drawn with real glyphs.
TEST_F(InputPanelTest, Pictures) {
  if (auto fonts = ui::FreeTypeFontBackend::create()) ui::setFontBackend(fonts);
  auto composer = std::make_shared<Composer>();
  composer->setEdgesForExtendedLayout(ui::RectEdge::None);
  composer->setTitle("发帖");
  showInNavigation(composer);
  composer->build();
  settle();
  composer->editor->setText("今天的副本[哈哈]");
  composer->toolbar->setBadgeText("3", 0);
  composer->toolbar->setBadgeText("", 2);
  auto draw = [&](const std::string& name) {
    settle();
    runUntil([] { return false; }, 0.3);  // pictures decoded off the main thread
    settle();
    auto screen = ui::Renderer::renderScreen(2);  // the keyboard's window too
    ASSERT_TRUE(screen);
    ASSERT_TRUE(base::files::writeAtomic(test::picturePath(name), screen->pngData()));
  };
  composer->toolbar->registerKeyboardNotification(true);
  composer->editor->becomeFirstResponder();
  draw("input_panel_keyboard");
  for (long index : {1L, 0L, 2L}) {
    ASSERT_TRUE(ui::input::tap(composer->toolbar->buttons()[static_cast<size_t>(index)]));
    draw("input_panel_" + std::string(index == 0 ? "pictures" : index == 1 ? "emoticons" : "voice"));
  }
  ASSERT_TRUE(ui::input::tap(composer->toolbar->buttons()[1]));
  composer->panel->emojiInputView()->selectGroupAtIndex(1);
  draw("input_panel_emoticons_emoji");

  // The magnifier over a held emoticon.
  composer->panel->emojiInputView()->selectGroupAtIndex(0);
  settle();
  auto key = cell(composer->panel->emojiInputView(), 0, 4);
  draw("input_panel_emoticons_again");
  touch(ui::TouchPhase::Began, key);
  draw("input_panel_magnifier");
  touch(ui::TouchPhase::Ended, key);

  auto emoji = composer->panel->emojiPanel();
  double bottom = composer->view()->bounds().height();
  emoji->setFrame(ui::Rect(0, bottom - emoji->bounds().height(), 375, emoji->bounds().height()));
  composer->panel->hide();
  composer->view()->addSubview(emoji);
  emoji->setHidden(false);
  advance(1.0);
  draw("emoji_panel");
}

}  // namespace
