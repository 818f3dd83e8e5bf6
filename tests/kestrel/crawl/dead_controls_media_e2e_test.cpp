// The dead-control crawler over news and media, pictures and chat: the discover tab's news list
// and video grid, the watch history, a news article, the picture browser over a post, the album
// grid and pager of the composer's picture panel; the chat's hub, role chooser, friends and a
// conversation.
#include "apps/kestrel/kit_samples.h"
#include "kestrel/chat/net/tvq_game_chat_manager.h"
#include "kestrel/chat/screens/bh_choose_play_role_table_view_controller.h"
#include "kestrel/chat/screens/bh_conversation_list_view_controller.h"
#include "kestrel/chat/screens/bh_game_conversation_pager.h"
#include "kestrel/chat/screens/bh_game_friend_list.h"
#include "kestrel/chat/screens/bh_chat_kit.h"
#include "kestrel/chat/screens/bh_chat_toolbar.h"
#include "kestrel/chat/screens/bh_message_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/media/discover/tvq_game_discover_home_view_controller.h"
#include "kestrel/media/history/tvq_game_chanels_table_view_controller.h"
#include "kestrel/media/web/base_news_web_view_controller.h"
#include "kestrel/uikit/controllers/tvq_base_cms_list_controllers.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "kestrel/uikit/keyboard/bh_key_board.h"
#include "kestrel/uikit/menu/tab_scroll_menu.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "kestrel/uikit/pictures/bh_image_select_panel.h"
#include "platform/media/photos/album_picker.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/crawl/crawl_app.h"

namespace {

using crawl::DeadControlsTest;
using crawl::pushing;
using crawl::Stop;

bool pageFilled(const ui::ViewControllerPtr& page) {
  if (auto table = std::dynamic_pointer_cast<TVQBaseCMSDataSourceTableViewController>(page)) return !table->dataSource().empty();
  if (auto grid = std::dynamic_pointer_cast<TVQBaseCMSDataSourceCollectionViewController>(page)) return !grid->dataSource().empty();
  return true;
}

// The discover tab's home on its page `index`, filled.
Stop discoverPage(std::string name, size_t index) {
  return {std::move(name), [index](DeadControlsTest& test) {
            auto home = test.tabRoot<TVQGameDiscoverHomeViewController>(1, [](auto&) { return true; });
            if (!home) return false;
            home->moveToViewControllerAtIndex(index, false);
            return test.waitFor([&] {
              const auto& pages = home->pagerTabStripChildViewControllers();
              return pages.size() > index && pageFilled(pages[index]);
            });
          }};
}

// The composer's picture panel with its three photos, and `then` done on it.
Stop picturePanel(std::string name, std::function<bool(BHImageSelectPanel&, DeadControlsTest&)> then) {
  return {std::move(name), [then = std::move(then)](DeadControlsTest& test) {
            auto page = crawl::presentComposer(test);
            return page && then(*page->keyboardPanel()->imageSelectView(), test);
          }};
}

class DeadControlsMediaTest : public DeadControlsTest {
 protected:
  void SetUp() override {
    DeadControlsTest::SetUp();
    crawl::addLibraryPhotos();
    auto history = TVQGameAppManager::manager()->watchHistoryDataSource();
    for (const auto& item : {crawl::seedVideo("20040", "竞技场名场面", "/media/cover-3.png"), crawl::seedVideo("20038", "高光时刻第一期", "/media/cover-1.png")}) {
      history->addItemToDiskCache(item);
    }
  }
};

TEST_P(DeadControlsMediaTest, NewsVideosAndPictures) {
  crawlStops(
      {
          discoverPage("news list", 0),
          discoverPage("video grid", 1),
          pushing<TVQGameWatchHistorysTableViewController>(
              "watch history", 1,
              [] {
                auto watched = std::make_shared<TVQGameWatchHistorysTableViewController>();
                watched->setTitle(std::string("观看历史"));
                return watched;
              },
              [](auto& watched) { return !watched.dataSource().empty(); }),
          pushing<BaseNewsWebViewController>(
              "news page", 1,
              [] {
                std::string host = TVQGameCMSAPI::manager()->baseURL();
                if (!host.empty() && host.back() == '/') host.pop_back();
                auto article = std::make_shared<BaseNewsWebViewController>(host + "/news/20001.html");
                article->setTitle(std::string("资讯"));
                return article;
              },
              [](auto& article) { return !article.firstLoad; }),
          pushing<TVQGameTweetDetailTableViewController>(
              "photo browser", 0, crawl::seedPostPage, crawl::seedPostShown,
              [](auto& page, DeadControlsTest& test) {
                page.showPhotoBrowserWithIndex(1);
                return test.waitFor([&] { return page.photoBrowserController() != nullptr; });
              }),
          picturePanel("album grid",
                       [](BHImageSelectPanel& pictures, DeadControlsTest& test) {
                         pictures.addImageClicked();
                         auto sheets = ui::AlertPanel::visiblePanels();
                         if (sheets.empty()) return false;
                         sheets.back()->tapButtonAtIndex(0);  // "从相册选择"
                         return test.waitFor([&] {
                           auto picker = pictures.albumPicker();
                           return picker && picker->presentingViewController() && picker->shownAlbum();
                         });
                       }),
          picturePanel("photo pager",
                       [](BHImageSelectPanel& pictures, DeadControlsTest&) {
                         pictures.assetItemClickedAtindex(0);
                         crawl::letTimePass(1);
                         return true;
                       }),
      },
      {},
      // No control is known to act twice on a double tap.
      {});
}

// What the chat screen shows of the stored conversation takes taps that it hands to nobody: a
// message's bubble asks the screen's delegate, which the app leaves unset, and nobody answers an
// avatar. Each is listed by its name (its words, or its place when it shows none).
std::vector<crawl::KnownDead> chatKnownDead() {
  const char* const kBubble = "a message's bubble: its tap goes to the screen's delegate, which nothing sets";
  const char* const kAvatar = "an avatar: the screen does not answer its tap";
  const std::pair<const char*, std::vector<const char*>> bubbles[] = {
      {"chat conversation",
       {"BHMessageBubbleView @110,80", "BHMessageBubbleView \"这套不错，比我的强多了\"", "BHMessageBubbleView @265,322",
        "BHMessageBubbleView \"哈哈，风景图都发上来了\"", "BHMessageBubbleView \"马上上线！\""}},
      {"chat conversation typing",
       {"BHMessageBubbleView @265,110", "BHMessageBubbleView \"哈哈，风景图都发上来了\"", "BHMessageBubbleView \"马上上线！\""}},
  };
  const std::pair<const char*, std::vector<const char*>> avatars[] = {
      {"chat conversation", {"ui::ImageView @345,185", "ui::ImageView @345,292", "ui::ImageView @30,462", "ui::ImageView @345,569"}},
      {"chat conversation typing", {"ui::ImageView @345,80", "ui::ImageView @30,246", "ui::ImageView @345,353"}},
  };
  std::vector<crawl::KnownDead> known{
      // The screen's tap puts the keyboard away: with none up it has nothing to do. (It is the
      // screen's view, named by the first words it shows: the time of the first message.)
      {"chat conversation", "ui::View \"2 hours ago\"", "the screen's tap, no keyboard up"},
      // "发送" sends the text, and an empty one is no message; it is grey until there is text.
      {"chat conversation", "ui::Button \"发送\"", "nothing typed to send"},
  };
  for (const auto& [stop, names] : bubbles) {
    for (const char* name : names) known.push_back({stop, name, kBubble});
  }
  for (const auto& [stop, names] : avatars) {
    for (const char* name : names) known.push_back({stop, name, kAvatar});
  }
  return known;
}

// The message hub, opened by the tools tab's chat button, with the chat session logged in.
std::shared_ptr<BHConversationListViewController> chatHub(DeadControlsTest& test) {
  auto navigation = test.selectTab(2);
  auto home = navigation ? std::dynamic_pointer_cast<TVQGameToolHomeViewController>(navigation->viewControllers().front())
                         : nullptr;
  if (!home) return nullptr;
  // The chat server closes a socket that sends more than 30 frames within 10 real seconds; the
  // crawler's openings, on the virtual clock, come faster than a player's taps, so each opening
  // has a session of its own.
  if (auto chat = TVQGameChatManager::manager(); chat->isConnected()) chat->connetServer();
  home->navigateToGameChat();
  test.waitFor([] { return TVQGameChatManager::manager()->isConnected(); }, 10);
  crawl::letTimePass(2.5);  // the session's notices go
  return std::dynamic_pointer_cast<BHConversationListViewController>(navigation->topViewController());
}

std::shared_ptr<BHChoosePlayRoleTableViewController> roleChooser(DeadControlsTest& test) {
  auto hub = chatHub(test);
  if (!hub) return nullptr;
  const ui::IndexPath channel(0, BHConversationListViewController::kFixedRows);
  hub->tableView()->selectRowAtIndexPath(channel, false);
  hub->didSelectRowAtIndexPath(*hub->tableView(), channel);
  auto navigation = test.navigation(2);
  std::shared_ptr<BHChoosePlayRoleTableViewController> chooser;
  test.waitFor([&] {
    chooser = std::dynamic_pointer_cast<BHChoosePlayRoleTableViewController>(navigation->topViewController());
    return chooser && !chooser->dataSource().empty();
  });
  crawl::letTimePass(2.5);
  return chooser;
}

// The page on top of the games tab, once it is a `Page` (that `ready` says shows its data).
template <class Page>
bool waitForTop(DeadControlsTest& test, const std::function<bool(Page&)>& ready = {}) {
  return test.waitFor([&] {
    auto page = std::dynamic_pointer_cast<Page>(test.navigation(2)->topViewController());
    return page && (!ready || ready(*page));
  });
}

// A finger on the first place of the screen that shows `words`.
bool tapWords(const std::string& words) {
  for (const auto& target : crawl::findTargets()) {
    if (target.name.find("\"" + words + "\"") == std::string::npos) continue;
    ui::input::tapAt(target.point);
    return true;
  }
  return false;
}

// A finger on a row of the chat page on top of the games tab.
bool tapChatRow(DeadControlsTest& test, const ui::IndexPath& row) {
  auto top = test.navigation(2)->topViewController();
  std::shared_ptr<ui::TableView> table;
  if (auto hub = std::dynamic_pointer_cast<BHConversationListViewController>(top)) table = hub->tableView();
  if (auto chooser = std::dynamic_pointer_cast<BHChoosePlayRoleTableViewController>(top)) table = chooser->tableView();
  auto cell = table ? table->cellForRowAtIndexPath(row) : nullptr;
  return cell && ui::input::tap(cell);
}

TEST_P(DeadControlsTest, Chat) {
  auto talk = kit_samples::storedChatConversation("crawl-chat");
  // What a finger does on each chat page that asks the chat server: 九渊 on the hub opens the
  // role chooser (or the chosen role's pager), a role opens its pager, and on the friends the
  // menu's "更换角色" opens the chooser with the roles.
  Stop hub{"chat hub", [](DeadControlsTest& test) { return chatHub(test) != nullptr; }};
  hub.act = [](DeadControlsTest& test) {
    return tapChatRow(test, ui::IndexPath(0, BHConversationListViewController::kFixedRows)) &&
           test.waitFor([&] {
             auto top = test.navigation(2)->topViewController();
             return std::dynamic_pointer_cast<BHChoosePlayRoleTableViewController>(top) ||
                    std::dynamic_pointer_cast<BHGameConversationPaperStripViewController>(top);
           });
  };
  Stop chooser{"chat role chooser", [](DeadControlsTest& test) { return roleChooser(test) != nullptr; }};
  chooser.act = [](DeadControlsTest& test) {
    return tapChatRow(test, ui::IndexPath(0, 0)) && waitForTop<BHGameConversationPaperStripViewController>(test);
  };
  crawlStops(
      {
          hub,
          chooser,
          {"chat friends",
           [](DeadControlsTest& test) {
             auto chooser = roleChooser(test);
             if (!chooser || chooser->tableView()->numberOfRowsInSection(0) == 0) return false;
             chooser->didSelectRowAtIndexPath(*chooser->tableView(), ui::IndexPath(0, 0));
             std::shared_ptr<BHGameConversationPaperStripViewController> pager;
             if (!test.waitFor([&] {
                   pager = std::dynamic_pointer_cast<BHGameConversationPaperStripViewController>(test.navigation(2)->topViewController());
                   return pager != nullptr;
                 })) {
               return false;
             }
             pager->tabScrollMenu()->setSelectedIndex(1, false, true);
             // The resource's three groups, and the two that the chat server's friend pushes add
             // (they come over the session in their own time).
             const auto& pages = pager->pagerTabStripChildViewControllers();
             auto friends = pages.size() > 1 ? std::dynamic_pointer_cast<BHGameFriendListViewController>(pages[1]) : nullptr;
             if (!friends || !test.waitFor([&] { return friends->groups().size() >= 5; })) return false;
             crawl::letTimePass(2.5);
             return true;
           },
           {},
           false,
           [](DeadControlsTest& test) {
             // The chooser that failed to load, still on top, loads again by its failure view.
             auto top = std::dynamic_pointer_cast<BHChoosePlayRoleTableViewController>(test.navigation(2)->topViewController());
             if (auto failed = top ? UIViewControllerAdditions::netFailedView(*top) : nullptr; failed && !failed->isHidden()) {
               ui::input::tap(failed);
             } else if (!tapWords("完成")) {
               return false;
             } else {
               crawl::letTimePass(0.5);
               if (!tapWords(BHGameConversationPaperStripViewController::kChangeRoleTitle)) return false;
             }
             return waitForTop<BHChoosePlayRoleTableViewController>(test, [](auto& page) { return !page.dataSource().empty(); });
           }},
          pushing<TVQGameChatMessageViewController>(
              "chat conversation", 2, [talk] { return TVQGameChatMessageViewController::initWithConversaion(talk); }),
          pushing<TVQGameChatMessageViewController>(
              "chat conversation typing", 2, [talk] { return TVQGameChatMessageViewController::initWithConversaion(talk); },
              {},
              [](auto& chat, DeadControlsTest&) {
                auto field = chat.chatToolbar()->inputTextView();
                return field->becomeFirstResponder() && ui::input::typeText("好的，八点见");
              }),
      },
      chatKnownDead(),
      // No control is known to act twice on a double tap.
      {});
}

INSTANTIATE_CRAWL_CHECKS(DeadControlsMediaTest);

}  // namespace
