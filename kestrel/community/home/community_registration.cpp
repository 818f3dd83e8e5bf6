/*
 * Registers the community subsystem's pages, models and controllers with the app's registries, so
 * that other code can create them by name rather than by type. The create-channel models, the
 * channel header's nib and the detail, profile, discussion and composer pages come first, then
 * five controllers under their own class names. All of it sits in one block handed to
 * base::runRegistrationOnce under the key "kestrel.community".
 */
#include "kestrel/community/channel/tvq_game_channel_detail_table_view_controller.h"
#include "kestrel/community/data/tvq_game_create_channel_data_source_manager.h"
#include "kestrel/community/detail/tvq_community_hot_controller.h"
#include "kestrel/community/detail/tvq_game_channel_my_disscussion_table_view_controller.h"
#include "kestrel/community/detail/tvq_game_channel_user_profile_view_controller.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/home/tvq_game_community_table_view_controller.h"
#include "kestrel/community/publishing/tvq_game_post_tweet_view_controller.h"
#include "kestrel/community/ranking/tvq_game_category_table_view_controller.h"
#include "kestrel/community/search/tvq_game_create_channel_view_controller.h"
#include "kestrel/community/search/tvq_game_search_view_controller.h"
#include "platform/base/class_registry.h"
#include "platform/ui/controllers/nib.h"

void registerCommunity() {
  base::runRegistrationOnce("kestrel.community", [] {
    registerCreateChannelModels();
    ChannelHeaderView::registerNib();
    // The pages the other subsystems open by name: a post, a user's profile, a user's posts.
    registerTweetDetailPage();
    registerUserProfilePage();
    registerMyDiscussionPage();
    registerCommentComposer();
    // Each string repeats its class's own name, and a page looked up by that string is built from
    // that class.
    ui::ViewController::registerClass<TVQGameCommunityTableViewController>("TVQGameCommunityTableViewController");
    ui::ViewController::registerClass<TVQGameSearchViewController>("TVQGameSearchViewController");
    ui::ViewController::registerClass<TVQGameCategoryTableViewController>("TVQGameCategoryTableViewController");
    ui::ViewController::registerClass<TVQGameCreateChannelViewController>("TVQGameCreateChannelViewController");
    ui::ViewController::registerClass<TVQCommunityHotController>("TVQCommunityHotController");
    // The channel detail page has two types: the global ::TVQGameChannelDetailTableViewController
    // and community::TVQGameChannelDetailTableViewController. Both go into
    // base::ClassRegistry::add under the one name, and registerClassName then ties the community
    // type's typeid to that same string, so the name leads to the type and the type back to the
    // name.
    base::ClassRegistry::add<::TVQGameChannelDetailTableViewController, community::TVQGameChannelDetailTableViewController>(
        "TVQGameChannelDetailTableViewController");
    ui::registerClassName(typeid(community::TVQGameChannelDetailTableViewController),
                          "TVQGameChannelDetailTableViewController");
  });
}
