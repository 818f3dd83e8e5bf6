// The tour's stop for the post display pieces: a list of sample posts, one of every kind (text
// only, one picture, nine pictures, a voice clip, pictures with a clip and a band), then a post
// text with its link chips as the post page shows it and a stack of replies, at each phone
// width (320, 375 and 414 points). Pictures and clips come from the media service.
#include <nlohmann/json.hpp>

#include <algorithm>

#include "apps/kestrel/kestrel_program.h"
#include "kestrel/community/views/comment_stack_view.h"
#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"
#include "kestrel/community/views/tvq_game_copy_label.h"
#include "kestrel/core/codec/encode_decode_helper.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/base/config.h"
#include "platform/ui/controllers/list_view_controllers.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/window.h"

namespace kestrel_program {

namespace {

using nlohmann::json;

// Gives `count` picture entries, each with the URL media + "media/" + name, cycling through the
// six names. For example, count 9 uses names 0 to 5 and then names 0 to 2 again.
json samplePictures(const std::string& media, int count) {
  static const char* const kNames[] = {"picture-1.jpg", "cover-1.png", "picture-2.png",
                                       "cover-2.png",   "cover-3.png", "cover-4.png"};
  json list = json::array();
  for (int i = 0; i < count; ++i) list.push_back({{"url", media + "media/" + kNames[i % 6]}});
  return list;
}

std::vector<std::shared_ptr<TVQGameFeedItem>> samplePosts() {
  const std::string media = base::Config::serviceAddress("media");
  // Every author gets the same avatar. A null group leaves the `user_group` key out entirely.
  auto author = [&](int uid, const char* name, const char* group) {
    json user = {{"uid", uid}, {"uname", name}, {"avatar_middle", media + "media/cover-2.png"}};
    if (group) user["user_group"] = json::array({{{"user_group_name", group}}});
    return user;
  };
  // The voice post and the pictures-with-clip post share this one clip.
  const json clip = json::array({{{"url", media + "media/voice-1.wav"}, {"sound_time", "12"}}});
  const std::vector<json> posts = {
      {{"feed_type", "0"}, {"feed_content", "周末的副本终于打通了[哈哈] 一起组队的朋友们辛苦了，下周继续冲榜！#组队开黑#"},
       {"user_info", author(1001, "霜庭旧梦", "版主")}, {"digg_count", 25}, {"comment_count", 7}},
      {{"feed_type", "2"}, {"feed_content", "新版本的主城夜景，随手一拍"}, {"has_attach", 1}, {"has_image_attach", 1},
       {"attach_resources", {{"image", samplePictures(media, 1)}}}, {"user_info", author(1002, "小鹿同学", nullptr)},
       {"digg_count", 1024}, {"comment_count", 99}},
      {{"feed_type", "0"}, {"feed_content", "九张截图记录这次的跨服战 @Kestrel_官方"}, {"has_attach", 1},
       {"has_image_attach", 1}, {"attach_resources", {{"image", samplePictures(media, 9)}}},
       {"user_info", author(1003, "玩家2048", "认证玩家")}, {"digg_count", 318}, {"comment_count", 42}},
      {{"feed_type", "1"}, {"feed_content", ""}, {"has_attach", 1}, {"has_sound_attach", 1},
       {"attach_resources", {{"sound", clip}}}, {"user_info", author(1004, "青鸟", nullptr)}, {"digg_count", 5},
       {"comment_count", 0}},
      {{"feed_type", "3"}, {"feed_content", "语音攻略：新手三天快速升级路线[可爱]"}, {"has_attach", 1},
       {"has_image_attach", 1}, {"has_sound_attach", 1},
       {"attach_resources", {{"image", samplePictures(media, 2)}, {"sound", clip}}},
       {"user_info", author(1005, "攻略组", "官方")}, {"digg_count", 64}, {"comment_count", 12}},
  };
  std::vector<std::shared_ptr<TVQGameFeedItem>> out;
  long id = 9001;
  // Each post is taken by value, so the added fields don't touch the const list. Ids run 9001 to
  // 9005, and all posts share one publish time and channel.
  for (json post : posts) {
    post["feed_id"] = id++;
    post["publish_time"] = "1700000000";
    post["channel_info"] = {{"channel_id", 1}, {"title", "新手村"}};
    // A post that fails to translate is dropped. The list then holds fewer than five posts, and
    // every later row shifts up.
    if (auto item = TranslatorHelper::translateModelFromJSON<TVQGameFeedItem>(post, "TVQGameFeedItem")) out.push_back(item);
  }
  return out;
}

// Builds two action links, each from the prefix followed by its JSON percent-escaped, then adds a
// plain web link and a hashtag. One post text thus holds each kind of chip.
std::string sampleLinkText() {
  std::string link = action_link::prefix() +
                     EncodeDecodeHelper::encodeToPercentEscapeString(R"({"messageType":3,"description":"新手村频道","objectId":"1"})");
  std::string user = action_link::prefix() +
                     EncodeDecodeHelper::encodeToPercentEscapeString(R"({"messageType":6,"description":"攻略组","objectId":"1005"})");
  return "本周活动看这里：" + link + " 有问题找 " + user + "，更新说明 http://news.example.cn/notes #版本更新#";
}

std::vector<std::shared_ptr<TVQGameCommentItem>> sampleReplies() {
  static const char* const kLines[][2] = {{"小鹿同学", "同求带！"}, {"玩家2048", "周末晚上八点开组[哈哈]"},
                                          {"青鸟", "算我一个"},   {"霜庭旧梦", ""},
                                          {"攻略组", "推荐先看新手村的攻略帖"}, {"路人甲", "来了来了"}};
  std::vector<std::shared_ptr<TVQGameCommentItem>> out;
  for (const auto& line : kLines) {
    auto reply = std::make_shared<TVQGameCommentItem>();
    reply->sourceUName = line[0];
    reply->feedContent = line[1];
    reply->publishTime = "1700000000";
    // Only the fourth reply has empty text. It gets both attach flags and so shows as a
    // picture-only reply.
    reply->hasAttach = reply->hasImageAttach = reply->feedContent.description().empty();  // a picture only
    out.push_back(reply);
  }
  return out;
}

// The sample list: the posts, then one row with a post text as the post page shows it and
// one with a stack of six replies.
class CommunitySamples : public ui::TableViewController {
 public:
  // Built once per instance, when the controller is made. Each phone width in the tour gets a
  // fresh instance.
  std::vector<std::shared_ptr<TVQGameFeedItem>> posts = samplePosts();

  void viewDidLoad() override {
    ui::TableViewController::viewDidLoad();
    setTitle("帖子样例");
    tableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView()->setBackgroundColor(Configuration::mainBackgroundColor());
  }
  // Two rows follow the posts. With five posts, rows 0 to 4 are posts, row 5 is the link text and
  // row 6 the replies.
  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(posts.size()) + 2; }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override {
    const size_t row = static_cast<size_t>(path.row);
    if (row < posts.size()) return TVQGameChannelTweetTableViewCell::calculatorCellHeightWithItem(posts[row]);
    // Read at call time from the main screen, which the tour resizes for each phone.
    const double width = ui::Screen::main().bounds().width();
    if (row == posts.size()) {
      // The label's width matches its frame below: 8 points of card inset on each side plus 8
      // inside the card leaves width − 32. The 20 adds 10 above and 10 below the label.
      return 20 + TVQGameCopyLabel::create()->preferredSizeWithMaxWidth(width - 32, sampleLinkText()).height;
    }
    // The width matches the stack's frame, which is width − 60 at x 36.
    return 20 + CommentStackView::heightForCommentStackViewWithComments(sampleReplies(), width - 60);
  }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override {
    const size_t row = static_cast<size_t>(path.row);
    if (row < posts.size()) {
      auto cell = TVQGameChannelTweetTableViewCell::create("post");
      // Only row 1, the one-picture post when all five translate, shows the follow button.
      cell->shouldShowFollowButton = row == 1;
      cell->setupItem(posts[row], path);
      return cell;
    }
    auto cell = ui::TableViewCell::make();
    cell->contentView()->setBackgroundColor(Configuration::mainBackgroundColor());
    const double width = ui::Screen::main().bounds().width();
    // The card is 5 points shorter than its row. The grey content background then shows as a gap
    // between cards. Its height is taken from `heightForRowAtIndexPath` so the two always agree.
    auto card = ui::View::make(ui::Rect(8, 0, width - 16, *heightForRowAtIndexPath(*tableView(), path) - 5));
    card->setBackgroundColor(ui::Color::white());
    cell->contentView()->addSubview(card);
    if (row == posts.size()) {
      auto label = TVQGameCopyLabel::create(ui::Rect(8, 10, width - 32, 0));
      label->setNumberOfLines(0);
      label->setText(sampleLinkText());
      // The frame is set again once the text is in, so the label takes its real text height
      // instead of the zero it was made with.
      label->setFrame(ui::Rect(8, 10, width - 32, label->textHeight()));
      card->addSubview(label);
    } else {
      auto stack = CommentStackView::make(ui::Rect(36, 10, width - 60, 0));
      stack->setBackgroundColor(ui::Color::rgb255(247, 247, 247));
      stack->setDataSource(sampleReplies());
      card->addSubview(stack);
    }
    return cell;
  }
};

}  // namespace

// For each phone size in turn, resizes the main screen and the window, then pushes a fresh sample
// list. It shoots the list's top, its middle and its end, and pops the list. The original screen
// and window frame are put back after the loop.
bool tourCommunityScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  auto tabs = app->tabBarController();
  auto window = app->window();
  auto navigation =
      std::dynamic_pointer_cast<ui::NavigationController>(tabs ? tabs->selectedViewController() : nullptr);
  if (!navigation || !window) return false;
  bool ok = true;
  // Saved before the loop, because the loop replaces the main screen and the window frame.
  const ui::Screen original = ui::Screen::main();
  const ui::Rect originalFrame = window->frame();
  struct Phone {
    double width, height;
  };
  for (Phone phone : {Phone{320, 568}, Phone{375, 667}, Phone{414, 736}}) {
    ui::Screen::setMain(ui::Size(phone.width, phone.height), original.scale());
    window->setFrame(ui::Rect(0, 0, phone.width, phone.height));
    auto samples = std::make_shared<CommunitySamples>();
    samples->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(samples, false);
    settle(0.6);
    const std::string width = std::to_string(static_cast<int>(phone.width));
    ok = shoot("community-posts-" + width) && ok;
    // The nine pictures and the clip, then the end of the list: the link chips and the replies.
    auto table = samples->tableView();
    // Scrolls so that row 2, the nine-picture post when all posts translate, sits at the top of
    // the view.
    table->setContentOffset(ui::Point(0, table->rectForRowAtIndexPath(ui::IndexPath(0, 2)).y()));
    settle(0.4);
    ok = shoot("community-posts-" + width + "-middle") && ok;
    // The end offset is the content height minus the visible height, clamped at 0 for a list
    // shorter than the screen. For example, content 2000 in a view 568 high gives offset 1432.
    table->setContentOffset(ui::Point(0, std::max(0.0, table->contentSize().height - table->bounds().height())));
    settle(0.4);
    ok = shoot("community-posts-" + width + "-end") && ok;
    navigation->popToRootViewController(false);
    settle(0.2);
  }
  // Restores the screen size and window frame, so later stops draw at the device's own width.
  ui::Screen::setMain(original.bounds().size, original.scale());
  window->setFrame(originalFrame);
  settle(0.3);
  return ok;
}

}  // namespace kestrel_program
