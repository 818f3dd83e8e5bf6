#pragma once
// The class names the app's own code opens its pages by, each once, and `kAll`, the table of
// them: the suite makes every entry through the class registry, so no row, button, code or
// route of the app names a page that opens nothing. A page is registered under its name by its
// subsystem (registerKestrelClasses, kestrel/app/app_classes.h). A name that comes from
// outside data and names no page is logged and opens nothing (makeRoutedPage).
namespace page_names {

// The tab roots (kestrel/app/tab_roots.h).
inline constexpr const char* kCommunityHome = "TVQGameCommunityTableViewController";
inline constexpr const char* kDiscoverHome = "TVQGameDiscoverHomeViewController";
inline constexpr const char* kToolHome = "TVQGameToolHomeViewController";
inline constexpr const char* kPersonalTab = "TVQGamePersonInfoTableVC";

// The personal tab's menu, its level button, and the older personal page's grid.
inline constexpr const char* kSettings = "TVQSettingViewController";
inline constexpr const char* kAccountManager = "TVQAccountManagerTableViewController";
inline constexpr const char* kSignIn = "TVQGameSignViewController";
inline constexpr const char* kMissions = "TVQMyMissionViewController";
inline constexpr const char* kMyChannels = "TVQGameChannelsHomeViewController";
inline constexpr const char* kMyPosts = "TVQGameChannelMyDisscussionTableViewController";
inline constexpr const char* kMyComments = "TVQGamePersonalMyCommentsSegmentController";
inline constexpr const char* kMyLikes = "TVQGameCommunityAppreciationsSegmentController";
inline constexpr const char* kMessages = "TVQGameMessageTableViewController";
inline constexpr const char* kMyGiftBags = "TVQMyGiftBagViewController";
inline constexpr const char* kMyCollections = "TVQGamePersonalMyCollectionsPagerController";
inline constexpr const char* kSkinChooser = "TVQGameSkinController";
inline constexpr const char* kDraftBox = "TVQGameDraftBoxTableViewController";

// The missions' go-to codes (create a channel, sign in, personal information) and their
// history page.
inline constexpr const char* kCreateChannel = "TVQGameCreateChannelViewController";
inline constexpr const char* kPersonalInformation = "TVQGamePersonalInfomationTableViewController";
inline constexpr const char* kMissionHistory = "TVQHistoryRecordViewController";

// Message, push and banner routes, the router and the photo browser.
inline constexpr const char* kShakeLottery = "TVQShakeItOffViewController";
inline constexpr const char* kMessageDetail = "TVQMessageInfoController";
inline constexpr const char* kChannelDetail = "TVQGameChannelDetailTableViewController";
inline constexpr const char* kPostDetail = "TVQGameTweetDetailTableViewController";
inline constexpr const char* kUserProfile = "TVQGameChannelUserProfileViewController";
inline constexpr const char* kPhotoBrowser = "VRPhotoBrowserController";

// The post composer, which also sends what the comment bar writes (TVQGameCommentComposer).
inline constexpr const char* kPostComposer = "TVQGamePostTweetViewController";

// The tools tab's first-run sheet.
inline constexpr const char* kPreferenceSheet = "TVQUserPreferenceController";

// The URL scheme's "vesko:scanning" and the tools tab's scanner, token and protection pages and
// chat.
inline constexpr const char* kScanner = "TVQZbarIos7ViewController";
inline constexpr const char* kTokenSettings = "TVQSecretViewController";
inline constexpr const char* kGameProtection = "TVQGameProtectViewController";
inline constexpr const char* kChatHub = "BHConversationListViewController";

// The community home's search, ranking and hot people.
inline constexpr const char* kChannelSearch = "TVQGameSearchViewController";
inline constexpr const char* kChannelRanking = "TVQGameCategoryTableViewController";
inline constexpr const char* kHotPeople = "TVQCommunityHotController";

// The pagers' pages.
inline constexpr const char* kNewsList = "TVQGameMainNewsTableViewController";
inline constexpr const char* kVideoGrid = "TVQGameVideoTableViewController";
inline constexpr const char* kActivities = "TVQGameNewActivitiesViewController";
inline constexpr const char* kChatConversations = "BHGameConversationViewController";
inline constexpr const char* kChatFriends = "BHGameFriendListViewController";
inline constexpr const char* kCommentsReceived = "TVQGameCommunityCommentsToMeController";
inline constexpr const char* kCommentsSent = "TVQGameCommunityCommentsToOthersController";
inline constexpr const char* kLikesReceived = "TVQGameCommunityAppreciationsToMeTableViewController";
inline constexpr const char* kLikesGiven = "TVQGameCommunityAppreciationsToOthersTableViewController";
inline constexpr const char* kChannelsJoinedOrCreated = "TVQGameChannelsTableViewController";
inline constexpr const char* kBookmarkedVideos = "TVQGameChanelsTableViewController";
inline constexpr const char* kWatchHistory = "TVQGameWatchHistorysTableViewController";
inline constexpr const char* kCollectedChannels = "TVQGamePersonalMyChannelCollectionsTableViewController";
inline constexpr const char* kCollectedPosts = "TVQGamePersonalMyTweetCollectionsTableViewController";
inline constexpr const char* kCollectedVideos = "TVQGamePersonalMyVideosCollectionsTableViewController";

inline constexpr const char* kAll[] = {
    kCommunityHome, kDiscoverHome, kToolHome, kPersonalTab, kSettings, kAccountManager, kSignIn, kMissions, kMyChannels,
    kMyPosts, kMyComments, kMyLikes, kMessages, kMyGiftBags, kMyCollections, kSkinChooser, kDraftBox,
    kCreateChannel, kPersonalInformation, kMissionHistory, kShakeLottery, kMessageDetail,
    kChannelDetail, kPostDetail, kUserProfile, kPhotoBrowser, kScanner, kTokenSettings, kGameProtection, kChatHub, kPostComposer, kPreferenceSheet,
    kChannelSearch, kChannelRanking, kHotPeople, kNewsList, kVideoGrid, kActivities, kChatConversations,
    kChatFriends, kCommentsReceived, kCommentsSent, kLikesReceived, kLikesGiven, kChannelsJoinedOrCreated,
    kBookmarkedVideos, kWatchHistory, kCollectedChannels, kCollectedPosts, kCollectedVideos,
};

}  // namespace page_names
