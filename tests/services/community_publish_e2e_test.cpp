// kestrel-services' "create_feed" and "create_comment" over HTTPS: the login and signature they
// need, attachments only for files the image host keeps (stored with the host's own address),
// hostile parameters, and the refusals the tests inject.
#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "services/community_publish.h"
#include "services/core/community_sign.h"
#include "services/core/names.h"
#include "tests/services/services_fixture.h"

namespace {

using nlohmann::json;
using Form = std::map<std::string, std::string>;

class CommunityPublishTest : public test::KestrelServicesTest {
 protected:
  // Each file lands at dataDir/imagehost/<owned bucket>/<key>; its directory is created first, and
  // writeAtomic writes "bytes" into it.
  void SetUp() override {
    KestrelServicesTest::SetUp();
    // Two files the image host keeps, as an upload would have left them.
    for (const char* key : {"kept-picture", "kept-clip"}) {
      auto path = base::files::join(base::files::join(base::files::join(options.dataDir, "imagehost"), services::ownedBucket()), key);
      ASSERT_TRUE(base::files::createDirectories(base::files::deletingLastComponent(path)));
      ASSERT_TRUE(base::files::writeAtomic(path, "bytes"));
    }
  }

  // Unless told otherwise, acts run as player 1 and are signed in the encoded mode; sign false
  // omits _sign.
  json act(const std::string& name, Form form, const std::string& token = "seed-token-player1", bool sign = true) {
    if (!token.empty()) form["_token"] = token;
    if (sign) form["_sign"] = services::communitySignature(form, name, true);
    auto reply = postForm("community", "?app=api&mod=TvqApp&act=" + name, form);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return json::parse(reply.body, nullptr, false);
  }
  static int code(const json& reply) { return reply.is_object() ? reply.value("code", -1) : -1; }
  // The table name is pasted into the SQL, so only fixed names are passed here.
  long long count(const std::string& table) {
    auto rows = services->context().store().query("SELECT COUNT(*) AS n FROM " + table, json::array());
    return rows.empty() ? -1 : rows[0]["n"].get<long long>();
  }

  // The picture record claims a foreign save_path that the stored attachment must not keep; the
  // sound always names kept-clip, and only its sound_time varies between cases.
  static std::string attachments(const std::string& pictureKey, const std::string& soundTime = "3") {
    json record = {{"save_name", pictureKey}, {"save_path", "https://elsewhere.example/"}, {"width", "64"},
                   {"height", "48"}, {"name", "image_1_1.jpeg"}};
    json clip = {{"save_name", "kept-clip"}, {"sound_time", soundTime}};
    return json{{"sound", json::array({clip})}, {"image", json::array({record})}}.dump();
  }
};

TEST_F(CommunityPublishTest, APostAndACommentAreStoredWithTheHostsOwnAddresses) {
  auto created = act("create_feed", {{"content", "带图"}, {"from", "3"}, {"channel_id", "2"},
                                     {"feed_attaches", attachments("kept-picture")}});
  ASSERT_EQ(code(created), 1) << created.dump();
  long long feedID = created["data"]["feed_id"];
  auto rows = services->context().store().query("SELECT * FROM community_feeds WHERE feed_id = ?", {feedID});
  ASSERT_EQ(rows.size(), 1u);
  // The attachments column holds JSON text that is parsed here.
  auto stored = json::parse(rows[0]["attachments"].get<std::string>());
  std::string url = stored["image"][0]["url"];
  // The stored address is built from the image host's base address, "files/", the bucket and the
  // key, not from the save_path that was sent.
  EXPECT_EQ(url, services->baseAddress("imagehost") + "files/" + services::ownedBucket() + "/kept-picture");
  EXPECT_EQ(stored["sound"][0]["sound_time"], "3");

  long long comments = count("community_comments");
  // A comment with empty content is accepted because it carries an attachment.
  auto comment = act("create_comment", {{"content", ""}, {"feed_id", std::to_string(feedID)},
                                        {"comment_attaches", attachments("kept-picture")}});
  EXPECT_EQ(code(comment), 1) << comment.dump();
  // dump() writes the new comment id as its JSON text, which is plain digits for a number.
  auto reply = act("create_comment", {{"content", "回复"}, {"feed_id", std::to_string(feedID)},
                                      {"to_comment_id", comment["data"]["comment_id"].dump()}, {"comment_attaches", ""}});
  EXPECT_EQ(code(reply), 1);
  EXPECT_EQ(count("community_comments"), comments + 2);
  auto feed = services->context().store().query("SELECT comment_count FROM community_feeds WHERE feed_id = ?", {feedID});
  // The new post counts both the top-level comment and the reply to it.
  EXPECT_EQ(feed[0]["comment_count"], 2);
}

TEST_F(CommunityPublishTest, LoginSignatureAndHostileParametersAreRefusedAndChangeNothing) {
  const long long feeds = count("community_feeds"), comments = count("community_comments");
  Form post = {{"content", "x"}, {"from", "3"}, {"channel_id", "1"}, {"feed_attaches", ""}};
  EXPECT_EQ(code(act("create_feed", post, "")), -90001);
  EXPECT_EQ(code(act("create_feed", post, "no-such-token")), -90001);
  // An unsigned call with a valid token is refused with code 0, not with -90001.
  EXPECT_EQ(code(act("create_feed", post, "seed-token-player1", false)), 0);

  struct Case {
    const char* act;
    const char* key;
    std::string value;
  };
  // 20001 characters, one more than the 20000 a post may hold in these cases.
  const std::string tooLong(20001, 'a');
  json tenPictures = json::array();
  // Ten pictures, each given only a save_name, in one post.
  for (int i = 0; i < 10; ++i) tenPictures.push_back({{"save_name", "kept-picture"}});
  const std::vector<Case> cases = {
      {"create_feed", "channel_id", "0"},
      {"create_feed", "channel_id", "1;DELETE FROM community_feeds"},
      {"create_feed", "channel_id", "999999"},
      {"create_feed", "content", "   \n"},
      {"create_feed", "content", tooLong},
      {"create_feed", "feed_attaches", "{"},
      {"create_feed", "feed_attaches", "[]"},
      {"create_feed", "feed_attaches", attachments("not-kept")},
      {"create_feed", "feed_attaches", attachments("../kestrel-services.db")},
      {"create_feed", "feed_attaches", attachments("kept-picture", "0")},
      {"create_feed", "feed_attaches", attachments("kept-picture", "99999")},
      {"create_feed", "feed_attaches", json{{"image", tenPictures}}.dump()},
      {"create_feed", "feed_attaches", json{{"image", json::array({"kept-picture"})}}.dump()},
      {"create_comment", "feed_id", ""},
      {"create_comment", "feed_id", "' OR '1'='1"},
      {"create_comment", "feed_id", "99999999"},
      {"create_comment", "to_comment_id", "abc"},
      {"create_comment", "to_comment_id", "99999"},
      {"create_comment", "comment_attaches", "{\"image\":{}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.act) + " " + c.key + "=" + c.value.substr(0, 40));
    // Each case starts from a valid post or comment form and replaces exactly one key, so a
    // refusal with 0 is due to that value.
    Form form = std::string(c.act) == "create_feed"
                    ? Form{{"content", "x"}, {"from", "3"}, {"channel_id", "1"}, {"feed_attaches", ""}}
                    : Form{{"content", "x"}, {"feed_id", "1"}, {"comment_attaches", ""}};
    form[c.key] = c.value;
    auto reply = act(c.act, form);
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(code(reply), 0) << reply.dump();
  }
  EXPECT_EQ(count("community_feeds"), feeds);
  EXPECT_EQ(count("community_comments"), comments);
}

TEST_F(CommunityPublishTest, InjectedRefusalsAnswerTheNextCallsOnly) {
  // The next two create_comment calls are answered with code 0 and the message "评论过快".
  services::refuseNextPublishing(services->context(), "create_comment", 0, "评论过快", 2);
  Form comment = {{"content", "hi"}, {"feed_id", "1"}, {"comment_attaches", ""}};
  for (int i = 0; i < 2; ++i) {
    auto refused = act("create_comment", comment);
    EXPECT_EQ(code(refused), 0);
    EXPECT_EQ(refused["msg"], "评论过快");
  }
  // A create_feed call between the refusals is unaffected, and the third comment goes through.
  EXPECT_EQ(code(act("create_feed", {{"content", "x"}, {"from", "3"}, {"channel_id", "1"}, {"feed_attaches", ""}})), 1);
  EXPECT_EQ(code(act("create_comment", comment)), 1);
}

}  // namespace
