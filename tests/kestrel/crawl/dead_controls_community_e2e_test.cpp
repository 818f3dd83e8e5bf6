// The dead-control crawler over the community: the home scrolled to its posts, a channel's two
// feeds, the ranking, search, hot people and channel creation; a post's page with its comments,
// share sheet and report page, a profile with its fans and pictures, the likes given; the
// composer over each of its panels, the draft box and the comment bar writing.
#include <algorithm>

#include "apps/kestrel/kit_samples.h"
#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/channel/channel_detail_views.h"
#include "kestrel/community/data/tvq_game_draft_box_manager.h"
#include "kestrel/community/detail/tvq_community_hot_controller.h"
#include "kestrel/community/detail/tvq_fans_list_controller.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_community_appreciations_to_others_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_community_complain_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/detail/tvq_image_collection_controller.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_draft_box_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/community/publishing/tvq_game_tweet_upload_manager.h"
#include "kestrel/community/views/tvq_game_tweet_comment_input_bar_view.h"
#include "kestrel/community/ranking/tvq_game_category_table_view_controller.h"
#include "kestrel/community/search/tvq_game_create_channel_view_controller.h"
#include "kestrel/community/search/tvq_game_search_view_controller.h"
#include "kestrel/uikit/text/place_holder_text_view.h"
#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/td_upload_service_item.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/uikit/keyboard/bh_key_board.h"
#include "kestrel/uikit/keyboard/bh_key_board_toolbar.h"
#include "kestrel/uikit/share/tvq_game_community_share_view_controller.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/testing/input.h"
#include "tests/kestrel/crawl/crawl_app.h"

namespace {

using crawl::DeadControlsTest;
using crawl::pushing;
using crawl::Stop;

// Builds a new detail page for the channel whose ID is "3" at each call, so every opening of the
// "channel" stops starts from a page with no loaded feed; the cast gives null when the made page
// is not of the community type.
std::shared_ptr<community::TVQGameChannelDetailTableViewController> channelPage() {
  auto channel = std::make_shared<TVQGameChannelItem>();
  channel->channelID = ModelValue("3");
  return std::dynamic_pointer_cast<community::TVQGameChannelDetailTableViewController>(
      TVQGameChannelDetailTableViewController::initWithChannelItem(channel));
}

// The ranking, its category panel no longer opening by itself (it does so on the first load of a
// version).
std::shared_ptr<TVQGameCategoryTableViewController> rankingPage() {
  // Writing both keys makes the page take this version as already seen, so its category panel
  // stays closed until "ranking categories" opens it on purpose.
  auto defaults = base::UserDefaults::standard();
  defaults->setInteger(TVQGameCategoryTableViewController::kFirstTimeKey, 1);
  std::string version = NSStringAdditions::appCurrentVersion();
  // The tag is stored as the current version with its dots removed, so "2.3.1" is written as
  // "231".
  version.erase(std::remove(version.begin(), version.end(), '.'), version.end());
  defaults->setString(TVQGameCategoryTableViewController::kVersionTagKey, version);
  // A new page each time, so each opening loads the channels again; the stops wait for them to be
  // non-empty.
  return std::make_shared<TVQGameCategoryTableViewController>();
}

std::shared_ptr<TVQGameCreateChannelViewController> createChannelForm() {
  // A new, empty form each time; the "hint" stop depends on nothing being filled in.
  return std::make_shared<TVQGameCreateChannelViewController>();
}

TEST_P(DeadControlsTest, CommunityHomeAndChannels) {
  // The post's follow button follows its writer, who would then be followed at the next opening.
  const auto follows = std::make_shared<crawl::KeptRows>(std::vector<std::string>{"community_follows"});
  // The lists after the stops are the taps known to change nothing on a given stop, with their
  // reasons, then the controls known to act twice on a double tap, then what is known to go wrong
  // while the services fail.
  crawlStops(
      {
          crawl::keeping(follows, {"community home posts",
           [](DeadControlsTest& test) {
             auto home = crawl::communityHomeWithSeedPost(test);
             // Returning false reports that the home could not be shown with its seeded post.
             if (!home) return false;
             // Scrolls to the header's height less 64, without animation so the offset holds at
             // once: with a 300-point header the offset is 236, leaving the header's last 64
             // points above the first post.
             home->tableView()->setContentOffset(ui::Point(0, home->tableView()->tableHeaderView()->frame().height() - 64), false);
             return true;
           }}),
          pushing<community::TVQGameChannelDetailTableViewController>(
              "channel", 0, channelPage, [](auto& page) { return !page.normalDataSource().empty(); }),
          pushing<community::TVQGameChannelDetailTableViewController>(
              "channel hot", 0, channelPage, [](auto& page) { return !page.normalDataSource().empty(); },
              [](auto& page, DeadControlsTest& test) {
                // Switches the page to its hot feed; the stop counts as opened only once that feed
                // has rows, and fails if waitFor gives up first.
                page.menu()->hotClicked();
                return test.waitFor([&] { return !page.hotDataSource().empty(); });
              }),
          pushing<TVQGameCategoryTableViewController>("ranking", 0, rankingPage,
                                                      [](auto& ranking) { return !ranking.channels().empty(); }),
          pushing<TVQGameCategoryTableViewController>("ranking categories", 0, rankingPage,
                                                      [](auto& ranking) { return !ranking.channels().empty(); },
                                                      [](auto& ranking, DeadControlsTest&) {
                                                        // Opens the category panel by hand, the one
                                                        // rankingPage keeps from opening by itself.
                                                        ranking.categorySelected();
                                                        return true;
                                                      }),
          pushing<TVQGameSearchViewController>(
              "search history", 0,
              [] {
                // The history is added before the page is built, so the page has it to show when
                // it is made.
                kit_samples::addSearchHistory();
                return std::make_shared<TVQGameSearchViewController>();
              },
              [](auto& search) { return !search.recommentChannelArray().empty(); },
              [](auto& search, DeadControlsTest&) { return search.textField()->becomeFirstResponder(); }),
          pushing<TVQCommunityHotController>(
              "hot people", 0, [] { return std::make_shared<TVQCommunityHotController>(); },
              [](auto& pager) {
                // Ready only when the pager's first child is a hot-users list that already has
                // rows; an empty pager or another first page keeps it not ready.
                const auto& pages = pager.pagerTabStripChildViewControllers();
                auto users = pages.empty() ? nullptr : std::dynamic_pointer_cast<TVQCommunityHotUsersListController>(pages.front());
                return users && !users->datas().empty();
              }),
          pushing<TVQGameCreateChannelViewController>("create channel", 0, createChannelForm),
          pushing<TVQGameCreateChannelViewController>("create channel hint", 0, createChannelForm, {},
                                                      [](auto& form, DeadControlsTest&) {
                                                        // Called on an empty form, so the crawl runs over
                                                        // the hint card rather than a sent request.
                                                        form.createChannel();  // nothing filled in: the hint card
                                                        return true;
                                                      }),
          pushing<TVQGameCreateChannelViewController>(
              "create channel categories", 0, createChannelForm,
              [](auto& form) { return form.pickerView()->entries().size() > 1; },
              [](auto& form, DeadControlsTest&) {
                // Opens the category chooser; the ready check first waits for more than one entry
                // in the picker.
                form.chooseCategory();
                return true;
              }),
          pushing<TVQGameCreateChannelViewController>(
              "create channel filled", 0, createChannelForm,
              [](auto& form) { return form.pickerView()->entries().size() > 1; },
              [](auto& form, DeadControlsTest&) {
                // Needs at least two entries, which the ready check waits for; the cover image is
                // both kept on the form and shown in its avatar cell.
                form.pickerView()->chooseEntryAtIndex(1);
                form.thumbImage = kit_samples::eveningCover();
                form.avatarCell()->setupCellWithImage(form.thumbImage);
                // Title and description are filled so the crawl sees the form as a user would just
                // before sending it.
                form.titleCell()->setCurrentTitle("新手互助🌱");
                form.descriptionCell()->textView()->setText("刚入坑的小伙伴在这里提问，老玩家带你熟悉副本和日常。");
                return true;
              }),
      },
      {
          // A post's channel tag on that channel's own page: the page answers neither the tag nor
          // the follow tap of its rows (what the tag opens is the page shown).
          {"channel", "ui::Button \" 霜庭旧梦\" in row 0.2", "the channel's own tag on its page"},
          {"channel", "ui::Button \" 霜庭旧梦\" in row 0.3", "the channel's own tag on its page"},
          {"channel hot", "ui::Button \" 霜庭旧梦\" in row 0.2", "the channel's own tag on its page"},
          {"channel hot", "ui::Button \" 霜庭旧梦\" in row 0.3", "the channel's own tag on its page"},
      },
      // No control is known to act twice on a double tap.
      {},
      // Nothing is known to go wrong while the services fail.
      {});
}

std::shared_ptr<TVQGameChannelUserProfileViewController> profilePage() {
  // Uses the same uid "1001" as the fans and image collection stops, so all three show the same
  // player.
  return TVQGameChannelUserProfileViewController::initWithUidString("1001");
}

TEST_P(DeadControlsTest, PostsAndProfiles) {
  // A comment the player deleted at one opening is back at the next.
  const auto comments = std::make_shared<crawl::KeptRows>(std::vector<std::string>{"community_comments", "community_feeds"});
  // The post stops all push the seeded post's page and wait for seedPostShown; they differ only in
  // what is done after it shows.
  crawlStops(
      {
          pushing<TVQGameTweetDetailTableViewController>("post", 0, crawl::seedPostPage, crawl::seedPostShown),
          crawl::keeping(comments, pushing<TVQGameTweetDetailTableViewController>(
                                       "post comments", 0, crawl::seedPostPage, crawl::seedPostShown,
                                       [](auto& page, DeadControlsTest&) {
                                         // Scrolls to the bottom so the comments are in view: with
                                         // content 1800 high and bounds 700 the offset is 1100;
                                         // content shorter than the bounds gives 0 rather than a
                                         // negative offset.
                                         auto table = page.tableView();
                                         table->setContentOffset(ui::Point(
                                             0, std::max(0.0, table->contentSize().height - table->bounds().height())));
                                         return true;
                                       })),
          pushing<TVQGameTweetDetailTableViewController>("post share sheet", 0, crawl::seedPostPage, crawl::seedPostShown,
                                                        [](auto& page, DeadControlsTest& test) {
                                                          // Opens the share sheet, and the stop succeeds only
                                                          // once the page holds its share controller.
                                                          page.shareAction();
                                                          return test.waitFor([&] { return page.shareViewController() != nullptr; });
                                                        }),
          pushing<TVQGameTweetDetailTableViewController>(
              "post report", 0, crawl::seedPostPage, crawl::seedPostShown,
              [](auto& page, DeadControlsTest& test) {
                // The report page is pushed onto the first tab's navigation; 0.8 virtual seconds
                // lets that push finish before its top page is read.
                page.reportAction();
                crawl::letTimePass(0.8);
                auto report = std::dynamic_pointer_cast<TVQGameCommunityComplainViewController>(test.navigation(0)->topViewController());
                // Puts the report text's keyboard away; the stop fails when the top page is not
                // the report page or the text does not give up focus.
                return report && report->textView()->resignFirstResponder();
              }),
          pushing<TVQGameChannelUserProfileViewController>("profile", 0, profilePage,
                                                           [](auto& profile) { return profile.userInfoModel() != nullptr; }),
          pushing<TVQFansListController>(
              "profile fans", 0,
              [] {
                // The fans list of player "1001"; its title is set by hand before it is pushed.
                auto fans = TVQFansListController::initWithUid("1001", 0);
                fans->setTitle(std::string("粉丝"));
                return fans;
              },
              [](auto& fans) { return !fans.datas().empty(); }),
          pushing<TVQImageCollectionController>(
              "profile image collection", 0,
              [] { return TVQImageCollectionController::imageCollectionControllerWithUid("1001", "", "画画的北北", 3); },
              [](auto& works) { return !works.datas().empty(); }),
          pushing<TVQGameCommunityAppreciationsToOthersTableViewController>(
              "likes given", 0,
              [] {
                // The likes-given list, built directly with its title set before it is pushed.
                auto likes = std::make_shared<TVQGameCommunityAppreciationsToOthersTableViewController>();
                likes->setTitle(std::string("发出的赞"));
                return likes;
              },
              [](auto& likes) { return !likes.dataSource().empty(); }),
          {"share sms editor",
           [](DeadControlsTest& test) {
             // Opens over the first tab's top page rather than through pushing, since the editor
             // comes from a button inside a presented share sheet.
             auto navigation = test.selectTab(0);
             auto home = navigation->topViewController();
             auto sheet = kit_samples::channelShareSheet();
             home->presentViewController(sheet, false);
             // One virtual second lets the sheet's presentation finish before its buttons are
             // looked up.
             crawl::letTimePass(1);
             auto sms = sheet->buttonNamed("sms");
             // A sheet without an "sms" button means the editor cannot be reached, so the stop
             // reports not opened.
             if (!sms) return false;
             sheet->buttonClicked(*sms);
             // A second virtual second lets the editor the button brings up settle before the
             // crawl starts.
             crawl::letTimePass(1);
             return true;
           }},
      },
      {
          // Only one's own profile lets a tap on the background change its picture.
          {"profile", "ui::View @62,65", "another player's background picture"},
      },
      // No control is known to act twice on a double tap.
      {},
      // Nothing is known to go wrong while the services fail.
      {});
}

// The composer of a post in channel 1 with a text, three photos and a clip, over one of its panels.
Stop composer(std::string name, long panel) {
  // The panel index is captured by value, since the stop's opener runs again at every opening of
  // the crawl.
  return {std::move(name), [panel](DeadControlsTest& test) {
            auto page = crawl::presentComposer(test);
            auto toolbar = page ? page->keyBoardToolBar() : nullptr;
            // Fails when the composer or its toolbar is missing, or when the panel index is past
            // the toolbar's buttons.
            if (!toolbar || static_cast<size_t>(panel) >= toolbar->buttons().size()) return false;
            // A real tap through the input layer, so the panel opens through the same path a
            // user's touch takes.
            ui::input::tap(toolbar->buttons()[static_cast<size_t>(panel)]);
            crawl::letTimePass(1);
            return true;
          }};
}

// A draft post in channel "1" with the given ID and text; with `clip` it also carries a voice clip
// whose WAV bytes are copied into its upload item.
std::shared_ptr<TVQGameTweetItem> draft(const std::string& id, const std::string& text, bool clip) {
  auto item = std::make_shared<TVQGameTweetItem>();
  item->tweetID = id;
  item->targetID = "1";
  item->text = text;
  if (clip) {
    auto wav = kit_samples::voiceClip(3);
    item->audioItem = std::make_shared<TDUploadServiceItem>();
    item->audioItem->data.assign(wav.begin(), wav.end());
  }
  return item;
}

std::shared_ptr<TVQGameDraftBoxTableViewController> draftBox() {
  // A resend of an earlier opening goes to its end first: its answer would take its draft out of
  // this opening's box.
  auto posts = TVQGameTweetUploadManager::manager();
  // Waits up to 60 steps of 0.5 virtual seconds (30 in all) for the upload manager to be neither
  // uploading nor holding queued work, then goes on regardless.
  for (int wait = 0; wait < 60 && (posts->isUploading() || !posts->operationQueue().empty()); ++wait) {
    crawl::letTimePass(0.5);
  }
  auto drafts = TVQGameDraftBoxManager::manager();
  // The box is emptied first, so it holds exactly the two drafts saved below, which draftBoxAtRest
  // checks for.
  drafts->clearTweetCache();
  drafts->saveFailTweetItem(draft("1700000102", "语音：今晚八点集合", true), nullptr);
  drafts->saveFailTweetItem(draft("1700000103", "求组队刷副本，等级 30 以上，私信我", false), nullptr);
  // Waits for the draft manager's queue, so both saves have finished before the box page reads
  // them.
  drafts->queue()->waitIdle();
  return std::make_shared<TVQGameDraftBoxTableViewController>();
}

// The box at rest: its two drafts shown, neither on its way.
bool draftBoxAtRest(TVQGameDraftBoxTableViewController& box) {
  const auto rows = box.rows();
  // Exactly two rows and none marked uploading; a third row or a draft being resent keeps the stop
  // from counting as opened.
  return rows.size() == 2 && std::none_of(rows.begin(), rows.end(), [](const auto& row) { return row->isUploading; });
}

class DeadControlsPublishingTest : public DeadControlsTest {
 protected:
  // The base setup runs first, then photos are added to the library so the composer's picture
  // panel has some to show.
  void SetUp() override {
    DeadControlsTest::SetUp();
    crawl::addLibraryPhotos();
  }
};

TEST_P(DeadControlsPublishingTest, ComposerDraftsAndCommentBar) {
  // The draft box stops push onto tab 3; the composer and comment bar stops use tab 0.
  std::vector<Stop> stops{
      composer("composer emoticons", BHKeyBoard::kEmoticonPanel),
      composer("composer pictures", BHKeyBoard::kPicturePanel),
      composer("composer clip", BHKeyBoard::kVoicePanel),
      pushing<TVQGameDraftBoxTableViewController>("draft box", 3, draftBox, draftBoxAtRest),
      pushing<TVQGameDraftBoxTableViewController>("draft box editing", 3, draftBox, draftBoxAtRest,
                                                  [](auto& box, DeadControlsTest&) {
                                                    // Puts the box into its editing mode before the
                                                    // crawl, so the editing controls are what get
                                                    // tapped.
                                                    box.editingAction();
                                                    return true;
                                                  }),
      pushing<TVQGameTweetDetailTableViewController>(
          "post comment bar writing", 0, crawl::seedPostPage, crawl::seedPostShown,
          [](auto& page, DeadControlsTest&) {
            auto bar = page.tweetCommentInputBarView();
            // Fails when the page has no comment bar or the tap cannot reach its text view.
            if (!bar || !ui::input::tap(bar->textView())) return false;
            ui::input::typeText("同去同去，周六晚上八点");
            crawl::letTimePass(0.6);
            // The stop counts as opened only while the bar is still editing after the typing and
            // 0.6 virtual seconds.
            return bar->isEditing();
          }),
  };
  // No taps are listed as known to be dead on these stops.
  crawlStops(stops, {});
}

// TEST_P tests run only once their fixture is instantiated; this does so for the publishing
// fixture.
INSTANTIATE_CRAWL_CHECKS(DeadControlsPublishingTest);

}  // namespace
