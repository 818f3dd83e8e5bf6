#pragma once
// What the comment bar hands a written comment to: the post composer
// (TVQGamePostTweetViewController of kestrel/community/publishing), made by its class name and
// never shown, sends it as it sends a comment written on its own page. The comments' rate limit
// that both keep is here.
#include <map>
#include <memory>
#include <string>

#include "kestrel/uikit/navigation/page_names.h"

class BHKeyBoard;
class TVQGameFeedItem;

class TVQGameCommentComposer {
 public:
  static constexpr const char* kClassName = page_names::kPostComposer;
  static constexpr const char* kPostTimeKey = "com.posttime";
  static constexpr double kCommentInterval = 5;

  // What the bar hands over: the text, the post or comment answered, and the composer's
  // properties the bar's owner set by name ("tweetType", "targetID", "to_comment_ID",
  // "isInDraftBox", "tweetID", "placeHolderString"), which override the others.
  struct Comment {
    std::string text;
    std::string targetID;
    std::string toCommentID;
    std::shared_ptr<TVQGameFeedItem> feedItem;
    std::map<std::string, std::string> properties;
  };

  virtual ~TVQGameCommentComposer() = default;

  // NO with the HUD "评论过快" within 5 s of the last comment success a composer recorded.
  static bool isTimeIntervalAvaliable();
  // A composer made by its class name, or null (logged) when none is registered.
  static std::shared_ptr<TVQGameCommentComposer> make();

  // Sends the comment with the pictures and clip held by the bar's input panel.
  virtual void sendComment(const std::shared_ptr<BHKeyBoard>& panel, const Comment& comment) = 0;
};
