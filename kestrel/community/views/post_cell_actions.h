#pragma once
// What the lists of posts answer to their post cells, the community's and the personal centre's.
#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"

namespace ui {
class ViewController;
}

// What the lists of posts answer to their post cells, on behalf of `list`: the author's profile,
// the post's channel, the post's pictures from the tapped one.
namespace TVQGamePostCellActions {
void openAuthor(ui::ViewController& list, TVQGameChannelTweetTableViewCell& cell);
void openChannel(ui::ViewController& list, TVQGameChannelTweetTableViewCell& cell);
void openPhotos(ui::ViewController& list, TVQGameChannelTweetTableViewCell& cell, long photoIndex);
}  // namespace TVQGamePostCellActions
