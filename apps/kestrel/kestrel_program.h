#pragma once
// Pieces of the kestrel program shared by its entry and its screenshot tour.
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class AppDelegate;
class TVQGameToolHomeViewController;
namespace community {
class TVQGameChannelDetailTableViewController;
}  // namespace community
namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

namespace net {
struct Request;
struct RawReply;
}  // namespace net

namespace kestrel_program {

// Lets requests, picture downloads and the album's picture loads under way finish (at most
// `realSeconds`), as they answer from other threads in real time, and runs what they queued.
void letNetworkFinish(double realSeconds);
// Lets the app settle: what is under way answered, then `seconds` passed at once (the real clock
// held: animations and timers run in order, with no real wait), then what they started answered.
void settle(double seconds = 0.5);

// Selects the tools tab (keeping the tab shown before in `previous`) and answers its
// navigation controller, or null.
std::shared_ptr<ui::NavigationController> showToolsTab(const std::shared_ptr<AppDelegate>& app, long* previous);

// The tools tab's home at the root of that navigation controller, or null; whether it shows
// its game, its password, its tools and its game cards.
std::shared_ptr<TVQGameToolHomeViewController> toolsHome(const std::shared_ptr<ui::NavigationController>& navigation);
bool toolsHomeFilled(TVQGameToolHomeViewController& home);
// Runs the main loop until `done`, at most `seconds` of real time; whether it is done. A wait
// that runs out logs an error naming the tour's stop (the picture it waits for): the stop and
// the tour fail.
bool tourWait(const std::string& stop, const std::function<bool()>& done, double seconds = 20);

// Sends an admin call to the kestrel-services whose addresses file is given (with the admin
// token kept beside it) and waits for its reply, at most `realSeconds`; nullopt when there is
// no token or no reply in time.
std::optional<net::RawReply> sendAdminRequest(net::Request request, const std::string& addressesFile,
                                              double realSeconds = 15);

// The kestrel-services addresses file the app uses (their admin token lies beside it).
void setServicesAddressesFile(const std::string& addressesFile);
// Tells those services which device receives the SMS they send (a push device token in hex;
// empty: none). False when they cannot be told (no admin token, no reply).
bool sendSmsTo(const std::string& deviceToken);

// Visits each tab and every screen reachable from the shell, writing one PNG per screen
// into `folder` and printing each path to `out`, and their list with what each shows as the
// table pictures.md. False when a picture could not be written or has no caption.
bool runScreenshotTour(const std::shared_ptr<AppDelegate>& app, const std::string& folder, std::FILE* out);

// Whether the screen just drawn as the tour's picture `name` holds still over a minute of the
// clock (apps/kestrel/tour_still.cpp); false with a line on stderr saying what moved.
bool tourScreenHoldsStill(const std::string& name);

// What the tour's picture `name` shows (apps/kestrel/tour_pictures.cpp), or nothing.
std::optional<std::string> tourPictureCaption(const std::string& name);

// The stops for the welcome page and the skin chooser; `shoot` writes the screen under a name.
bool tourShellScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);

// Writes the screen of a page a logged-in player sees, once the mission notices and busy HUDs
// went; false (and a line on stderr) when a message HUD, such as an error, is over it.
bool shootLoggedIn(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot,
                   const std::string& name);

// The stops for the first-run guide overlays, each tapped away (a home's first tour only).
bool tourGuides(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stops for the security pages of the tools tab.
bool tourSecurityScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stops for the login and account screens.
bool tourAccountScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stops for the games list, the tools tab and the server reminder.
bool tourGamesScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stops for the gift bags, my gift bags, the recharge pages and the bind tips.
bool tourGiftScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stops for the discover tab's activity page, the review page, the activity grid and a
// game's page.
bool tourActivityScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stops for the shake lottery page, its overlays and the player's lottery overlay.
bool tourLotteryScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stops for the video player, turned landscape: danmaku over the playing video, the input.
bool tourPlayerScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stops for the UI kit's panels and the picture browser.
bool tourKitScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stop for the post display pieces: sample posts of every kind at each phone width.
bool tourCommunityScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// Takes away the guides the community shows on a first launch (left unseen).
void dismissCommunityGuide(const std::shared_ptr<AppDelegate>& app);
// Waits (10 s at most) until the community tab shows its seeded home; whether it does (a wait
// that runs out fails `stop`).
bool waitForCommunityHome(const std::shared_ptr<AppDelegate>& app, const std::string& stop);
// Pushes the page of the channel with this id (without the tab bar) and waits for its newest
// posts; null when the page cannot be made or its posts do not come (which fails `stop`).
std::shared_ptr<community::TVQGameChannelDetailTableViewController> openChannelPage(
    const std::shared_ptr<ui::NavigationController>& navigation, const std::string& channelID, const std::string& stop);
// The stops for the community tab: its home scrolled to the posts, a channel's two feeds.
bool tourCommunityTab(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stops for publishing: composer, upload notice, draft box, comment bar.
bool tourPublishingScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stops for a post's page: the post with its comments, the share sheet, the report page.
bool tourPostDetailScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stops for channel creation (the empty form, its hint card, the category picker, the form
// filled in), the hot people page and the share sheet's SMS editor.
bool tourCommunityMoreScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stops for the personal centre's lists: my posts, bookmarks, comments, likes, my channels.
bool tourPersonalScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The missions page (a mission opened), the experience history and the daily sign-in before and after.
bool tourPersonalMissions(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The stops for the personal tab of the logged-in player, the message centre and a message.
bool tourPersonalTab(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// Whether a page of the discover tab holds its rows (a page that lists nothing counts).
bool discoverPageFilled(const std::shared_ptr<ui::ViewController>& page);
// Waits (10 s at most) until the discover tab's shown page holds its seeded rows; whether it
// does (a wait that runs out fails `stop`).
bool waitForDiscoverHome(const std::shared_ptr<AppDelegate>& app, const std::string& stop);
// Ends a stop on the discover tab: its pages popped, its home back on the first page, then the
// tab shown before (`previousTab`) selected again.
void leaveDiscoverTab(const std::shared_ptr<AppDelegate>& app, long previousTab);
// The news and media stops: news list, video grid, watch history, a news article's page.
bool tourMediaScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);
// The chat stops: the message hub, the role chooser, the friend list, a conversation.
bool tourChatScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot);

}  // namespace kestrel_program
