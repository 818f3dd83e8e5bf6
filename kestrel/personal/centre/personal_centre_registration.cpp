/*
 * Registers the personal centre's page classes under their class names, so other code can create
 * them from a string, after registering the personal models. runRegistrationOnce under the key
 * "kestrel.personal.centre" runs the block a single time, so repeated calls to
 * registerPersonalCentre do nothing more.
 */
#include "kestrel/personal/centre/personal_centre_registration.h"

#include "kestrel/personal/centre/tvq_game_channels_table_view_controller.h"
#include "kestrel/personal/centre/tvq_game_community_appreciations_to_me_table_view_controller.h"
#include "kestrel/personal/centre/tvq_game_personal_my_collections.h"
#include "kestrel/personal/centre/tvq_game_personal_my_comments.h"
#include "kestrel/personal/centre/tvq_game_personal_my_videos.h"
#include "kestrel/personal/centre/tvq_game_personal_segment_pagers.h"
#include "kestrel/personal/data/tvq_game_personal_data_managers.h"
#include "platform/base/class_registry.h"

void registerPersonalCentre() {
  // The key names this block; a later call with the same key skips the whole lambda.
  base::runRegistrationOnce("kestrel.personal.centre", [] {
    // The models are registered before the pages, so a page made by name finds its models ready.
    registerPersonalModels();
    // Each string is the name callers look the class up by, and it matches the template argument
    // letter for letter; a renamed class must keep its registered string in step.
    ui::ViewController::registerClass<TVQGamePersonalMyCommentsSegmentController>("TVQGamePersonalMyCommentsSegmentController");
    ui::ViewController::registerClass<TVQGameCommunityCommentsToMeController>("TVQGameCommunityCommentsToMeController");
    ui::ViewController::registerClass<TVQGameCommunityCommentsToOthersController>("TVQGameCommunityCommentsToOthersController");
    ui::ViewController::registerClass<TVQGameCommunityAppreciationsSegmentController>(
        "TVQGameCommunityAppreciationsSegmentController");
    ui::ViewController::registerClass<TVQGameCommunityAppreciationsToMeTableViewController>(
        "TVQGameCommunityAppreciationsToMeTableViewController");
    // The channels home and the channel list page, which serves both joined and created channels.
    ui::ViewController::registerClass<TVQGameChannelsHomeViewController>("TVQGameChannelsHomeViewController");
    ui::ViewController::registerClass<TVQGameChannelsTableViewController>("TVQGameChannelsTableViewController");
    // The bookmarks pager, then the channel, post and video bookmark pages that follow it.
    ui::ViewController::registerClass<TVQGamePersonalMyCollectionsPagerController>("TVQGamePersonalMyCollectionsPagerController");
    ui::ViewController::registerClass<TVQGamePersonalMyChannelCollectionsTableViewController>(
        "TVQGamePersonalMyChannelCollectionsTableViewController");
    ui::ViewController::registerClass<TVQGamePersonalMyTweetCollectionsTableViewController>(
        "TVQGamePersonalMyTweetCollectionsTableViewController");
    ui::ViewController::registerClass<TVQGamePersonalMyVideosCollectionsTableViewController>(
        "TVQGamePersonalMyVideosCollectionsTableViewController");
    ui::ViewController::registerClass<TVQGamePersonalMyChannelTableViewController>("TVQGamePersonalMyChannelTableViewController");
  });
}
