// The core clients against kestrel-services over loopback HTTPS: signed community calls,
// list uploads to the image host and the activity server's cipher.
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/network/upload/td_upload_service.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "services/kestrel_services.h"
#include "tests/support/fixture.h"
#include "tests/support/services.h"

namespace {

using nlohmann::json;

// Each test starts from a fresh fixture root. The core models are registered and the shell account
// session is installed. Then the local services are started under the root, and the
// activity.public_key setting is pointed at the public key file those services keep there.
class CoreServicesTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
    // Core reaches accounts only through an installed session, so without this call the parameter
    // initializers would add no _token.
    installShellAccountSession();
    services = test::startServices(root());
    // An ASSERT here ends the test before any request runs if the services did not start.
    ASSERT_TRUE(services);
    base::Config::set("activity.public_key", base::files::join(root(), "services/activity-public.pem"));
  }

  // Sets a current user whose account is player1 and stores that account's token. After this,
  // initializerVersionParameters yields {"_token": "seed-token-player1"}.
  void logIn() {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = "player1";
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken("seed-token-player1", "player1");
  }

  // Posts a community action and waits for its handled result.
  std::shared_ptr<TVQGameNormalHttpResponseResult> post(const std::string& act, const json& parameters) {
    return postTo("/index.php?app=api&mod=TvqApp&act=" + act, parameters);
  }
  // Both the success and the failure callback go through TVQGameResponseHandleManager, so a
  // transport error also comes back as a handled result. The loop is pumped until either
  // completion sets done. If the wait times out, the EXPECT fails and a null result is returned,
  // which callers catch with ASSERT_TRUE.
  std::shared_ptr<TVQGameNormalHttpResponseResult> postTo(const std::string& path, const json& parameters) {
    std::shared_ptr<TVQGameNormalHttpResponseResult> out;
    bool done = false;
    TVQGameCommunityAPI::manager()->POST(
        path, parameters,
        [&](const auto&, const json& reply) {
          TVQGameResponseHandleManager::handleResponseObject(reply, std::nullopt, nullptr, [&](auto& r, auto&) {
            out = r;
            done = true;
          });
        },
        [&](const auto&, const base::Error&) {
          TVQGameResponseHandleManager::handleNotNetworkWithRequestCompletion([&](auto& r, auto&) {
            out = r;
            done = true;
          });
        });
    EXPECT_TRUE(runUntil([&] { return done; }));
    return out;
  }

  // Builds the smallest header a reader needs to see a PNG: the 8-byte signature, the 4-byte chunk
  // length 13, "IHDR", then width and height as big-endian 32-bit values. For example, width 64
  // adds 00 00 00 40. The explicit length 16 keeps the embedded NUL bytes, which a plain C-string
  // constructor would stop at.
  static std::shared_ptr<TDUploadServiceItem> png(std::uint32_t width, std::uint32_t height, const std::string& name) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (auto v : {width, height}) {
      for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
    }
    bytes += name;  // makes each file's bytes (and hash) its own
    auto item = TDUploadServiceItem::uploadServiceItemWithData(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), name);
    // The list records' width and height, checked in the upload tests, are compared against these
    // values.
    item->info = ModelValue::fromJSON(json{{"width", width}, {"height", height}});
    return item;
  }

  std::unique_ptr<services::KestrelServices> services;
};

// A correctly signed call is accepted, and a non-ASCII note still verifies. A token changed after
// signing is refused. A well-signed call with an unknown token fails with its own code rather than
// the signature refusal.
TEST_F(CoreServicesTest, SignedCommunityPostIsAcceptedAndATamperedOneRefused) {
  logIn();
  auto parameters = TVQGameParametersManager::initializerVersionParameters();
  // The signature is computed over the pairs before _sign is added, so _sign never signs itself.
  parameters["_sign"] = TVQGameParametersManager::signCommunityParameters(parameters, "user_info");
  auto accepted = post("user_info", parameters);
  ASSERT_TRUE(accepted);
  ASSERT_TRUE(accepted->succeed) << accepted->message.description();
  EXPECT_EQ((*accepted->originResponseObject)["data"]["dunmarsh_passport_id"], "player1");

  // A plain signature over text with spaces and Chinese verifies too, and the reply of a first
  // like (code 11) carries the mission reward.
  auto digg = TVQGameParametersManager::initializerPageParametersWittFeedID(ModelValue::integer(1));
  // A space, Chinese text and "*" are the characters the URL encoding would escape, so this checks
  // the plain (unencoded) signature over them.
  digg["note"] = "赞 一下 a*b";
  digg["_sign"] = TVQGameParametersManager::signCommunityParameters(digg, "digg_feed");
  auto rewarded = post("digg_feed", digg);
  ASSERT_TRUE(rewarded);
  ASSERT_EQ(rewarded->errorcode.longLongValue(), 11) << rewarded->message.description();
  EXPECT_TRUE(rewarded->hasTaskString());
  EXPECT_EQ(rewarded->getFormatTaskItemString(), "1 :点赞帖子,经验+1");

  // The copy keeps the old _sign, so the server's signed text no longer matches it.
  auto tampered = parameters;
  tampered["_token"] = "seed-token-player2";
  auto refused = post("user_info", tampered);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->succeed);
  EXPECT_EQ(refused->message, "签名错误");

  // Here the signature is valid for the pairs sent, so -90001 comes from the unknown token, not
  // from the signature check.
  auto stranger = json{{"_token", "no-such-token"}};
  stranger["_sign"] = TVQGameParametersManager::signCommunityParameters(stranger, "user_info");
  EXPECT_EQ(post("user_info", stranger)->errorcode.longLongValue(), -90001);
}

// For each act, the same pairs are signed once in the act's encoding and once in the other. Only
// the matching one may avoid the refusal message. Success itself is not asserted.
TEST_F(CoreServicesTest, EachActVerifiesOnlyInTheEncodingItSignsWith) {
  logIn();
  struct Case {
    std::string module, act;
    bool encoded;
  };
  const Case cases[] = {
      {"TvqApp", "update_user_info", true},
      {"TvqAppFollow", "follow_users", true},
      {"TvqApp", "show_square_index_by_follow", true},
      {"TvqApp", "user_bookmark", true},
      {"TvqApp", "my_join_channel_list", true},
      {"TvqApp", "my_create_channel_list", true},
      {"TvqApp", "user_info", false},
      {"TvqApp", "hot_user_list", false},
      {"TvqApp", "digg_feed", false},
      {"TvqApp", "delete_feed", false},
      {"TvqApp", "digg_comment", false},
      {"TvqApp", "show_category_hot_channel_list", false},
      {"TvqAppTask", "do_custom_task", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.act);
    // Values beyond letters, digits and "-._", where the two encodings sign different texts.
    auto parameters = TVQGameParametersManager::initializerVersionParameters();
    // Without the comma, the space and the Chinese text, both encodings sign the same text. The
    // empty-parameter cases in the parameters test give equal signatures, and the test would prove
    // nothing.
    parameters["follow_uids"] = "1001,1002";
    parameters["uname"] = "红隼 一号";
    std::string path = "/index.php?app=api&mod=" + c.module + "&act=" + c.act;
    for (bool encoded : {c.encoded, !c.encoded}) {
      auto signedParameters = parameters;
      // Signs the unsigned parameters rather than signedParameters, so a leftover _sign from an
      // earlier loop pass can never enter the input.
      signedParameters["_sign"] = TVQGameParametersManager::signCommunityParameters(parameters, c.act, encoded);
      auto result = postTo(path, signedParameters);
      ASSERT_TRUE(result);
      if (encoded == c.encoded) {
        EXPECT_NE(result->message, "签名错误");
      } else {
        EXPECT_EQ(result->message, "签名错误");
      }
    }
  }
}

// The test service's reply endpoint returns the given body as text/html. The bodies are empty, a
// space and a newline, and a truncated JSON object. The single-result path must turn each into the
// no-network result with code "-1", and the list GET must report the same message together with an
// error of code 404.
TEST_F(CoreServicesTest, AnEmptyOrBrokenCommunityReplyIsTheNoNetworkResult) {
  for (const std::string body : {"", "%20%0A", "%7B%22code%22%3A"}) {
    SCOPED_TRACE("body '" + body + "'");
    // A full URL is passed, so the request goes to the test endpoint instead of a path under the
    // community base.
    std::string url = services->baseAddress("test") + "reply?type=text%2Fhtml&body=" + body;
    auto single = postTo(url, json::object());
    ASSERT_TRUE(single);
    EXPECT_FALSE(single->succeed);
    EXPECT_EQ(single->message, "网络不给力");
    EXPECT_EQ(single->errorcode, "-1");

    std::shared_ptr<TVQGameListHttpResponseResult> list;
    std::optional<base::Error> error;
    bool done = false;
    TVQGameCommunityAPI::manager()->GET(url, json::object(), [&](const auto& r, const auto& e) {
      // The comma operator lets one statement record the result, the error and completion.
      list = r, error = e, done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->message, "网络不给力");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 404);
  }
}

// The upload-token act uses its own signed text: token=…&bucket=…&policy=… followed by ":", the
// act and the community sign key. Only the policy is escaped, down to letters, digits, "." and
// "_". For example, "kestrel-community" inside the policy becomes "kestrel%2Dcommunity", while the
// bucket value stays as it is.
TEST_F(CoreServicesTest, UploadTokenRequestsAreSignedWithTheirOwnRecipe) {
  logIn();
  // The token and bucket as they are, the policy escaped down to letters, digits, "." and "_".
  const std::string policy = R"({"scope":"kestrel-community"})";
  const std::string text =
      "_token=seed-token-player1&bucket=kestrel-community&policy=%7B%22scope%22%3A%22kestrel%2Dcommunity%22%7D"
      ":request_qiniu_upload_token:kEstr3lC0mmun1ty";
  json request = {{"_token", "seed-token-player1"}, {"bucket", "kestrel-community"}, {"policy", policy}};
  request["_sign"] = TVQGameParametersManager::signEncode(text);
  // The service helper must build the same digest from the raw values as signEncode does from the
  // hand-made text above.
  EXPECT_EQ(td_upload::tokenRequestSignature("seed-token-player1", "kestrel-community", policy,
                                             "request_qiniu_upload_token"),
            request["_sign"]);
  auto issued = post("request_qiniu_upload_token", request);
  ASSERT_TRUE(issued && issued->succeed) << issued->message.description();
  EXPECT_TRUE((*issued->originResponseObject)["data"]["token"].is_string());

  // The pairs' generic encoding keeps "-" and so is not this signature.
  auto generic = request;
  // The old _sign is removed first so that the generic signature is computed over the three pairs
  // only.
  generic.erase("_sign");
  generic["_sign"] = TVQGameParametersManager::signCommunityParameters(generic, "request_qiniu_upload_token", true);
  EXPECT_EQ(post("request_qiniu_upload_token", generic)->message, "签名错误");
}

// The upload service's own digest gives a 24-character base64 string. Its encoder leaves the
// base64 characters "+", "/" and "=" alone, but escapes "-", "_", "." and "~", which the
// parameters manager's encoder keeps. Each UTF-8 byte of 《 is escaped separately.
TEST(UploadServiceHelpers, TheDigestIsTheSignaturesAndTheEncodingKeepsBase64Text) {
  const TDUploadService service;
  EXPECT_EQ(service.SignEncode("a"), "DMF1ucDxtqgxw5niaXcmYQ==");
  EXPECT_EQ(service.urlEncodedString("aZ09+/="), "aZ09+/=");
  EXPECT_EQ(service.urlEncodedString(" -_.~&《"), "%20%2D%5F%2E%7E%26%E3%80%8A");
}

// Three files are uploaded through one list call. Records must come back in input order and carry
// name, size, mime type, the download address and the hash as save_name. No progress value may
// exceed 1.
TEST_F(CoreServicesTest, ListUploadOfThreeFilesWithOneTokenRequest) {
  logIn();
  TDUploadItems items = {png(64, 48, "a.png"), png(10, 20, "b.png"), png(1, 1, "c.png")};
  std::vector<double> progress;
  std::optional<std::vector<TDAttachment>> records;
  int failures = 0;
  TDUploadMultiService::uploadDatas(
      items, [&](double p) { progress.push_back(p); }, [&](const auto& r) { records = r; }, [&] { ++failures; });
  // Waits for either outcome, so a failure ends the wait at once instead of running to the
  // timeout.
  ASSERT_TRUE(runUntil([&] { return records.has_value() || failures > 0; }));
  ASSERT_EQ(failures, 0);
  ASSERT_EQ(records->size(), 3u);
  EXPECT_EQ((*records)[0]["name"], "a.png");
  EXPECT_EQ((*records)[1]["width"], 10);
  EXPECT_EQ((*records)[1]["height"], 20);
  EXPECT_EQ((*records)[2]["mime_content_type"], "image/png");
  EXPECT_EQ((*records)[0]["save_path"], td_upload::downloadAddress());
  EXPECT_EQ((*records)[0]["save_name"], (*records)[0]["hash"]);
  for (double p : progress) EXPECT_LE(p, 1.0);

  // The stored file is served at its record's "save_path" followed by its "save_name".
  bool fetched = false;
  // A separate client whose base is the record's save_path fetches save_name, proving the file is
  // stored where the record says.
  auto files = net::HTTPManager::create((*records)[0]["save_path"].get<std::string>());
  files->responseSerializer().setAcceptableContentTypes({"image/png"});
  // The body is PNG bytes, not JSON. If parsing still fails, the failure callback counts a 200
  // status as fetched.
  files->responseSerializer().setAllowsFragments(true);
  files->GET((*records)[0]["save_name"].get<std::string>(), nullptr,
             [&](const auto&, const json&) { fetched = true; }, [&](const auto& op, const base::Error&) {
               fetched = op->response().statusCode == 200;
             });
  ASSERT_TRUE(runUntil([&] { return fetched; }));
}

// Two lists are started back to back before either completes, plus an empty list. Each completion
// must receive only its own records, in its own order, and the empty list must still complete,
// with no records.
TEST_F(CoreServicesTest, OverlappingUploadsKeepTheirOwnResultsAndEmptyOrLoggedOutListsEndOnce) {
  logIn();
  std::optional<std::vector<TDAttachment>> first, second, empty;
  TDUploadMultiService::uploadDatas({png(1, 1, "1a"), png(2, 2, "1b")}, nullptr, [&](const auto& r) { first = r; }, [] {});
  TDUploadMultiService::uploadDatas({png(3, 3, "2a"), png(4, 4, "2b"), png(5, 5, "2c")}, nullptr,
                                    [&](const auto& r) { second = r; }, [] {});
  TDUploadMultiService::uploadDatas({}, nullptr, [&](const auto& r) { empty = r; }, [] {});
  ASSERT_TRUE(runUntil([&] { return first && second && empty; }));
  ASSERT_EQ(first->size(), 2u);
  ASSERT_EQ(second->size(), 3u);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ((*first)[1]["name"], "1b");
  EXPECT_EQ((*second)[0]["name"], "2a");
  EXPECT_EQ((*second)[2]["width"], 5);

  // Logged out, the token request is refused: one failure, no upload.
  TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(nullptr);
  int failures = 0;
  bool succeeded = false;
  TDUploadMultiService::uploadDatas({png(1, 1, "x")}, nullptr, [&](const auto&) { succeeded = true; }, [&] { ++failures; });
  ASSERT_TRUE(runUntil([&] { return failures > 0; }));
  // Drains remaining events after the first failure, so a second failure or a late success would
  // still show in the counts.
  runUntilIdle();
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(succeeded);

  // A single upload under its own key.
  logIn();
  std::optional<TDAttachment> single;
  TDUploadService::uploadData(png(7, 8, "own-key.png"), nullptr, [&](const TDAttachment& r) { single = r; }, [] {});
  ASSERT_TRUE(runUntil([&] { return single.has_value(); }));
  EXPECT_EQ((*single)["key"], "own-key.png");
  // A single upload reports the bare type "png" under its own key, unlike the list records'
  // "image/png". Its persistentOps asks for a 140-wide thumbnail named after the key.
  EXPECT_EQ((*single)["mime_content_type"], "png");
  EXPECT_EQ((*single)["persistentOps"], "imageView2/2/w/140|{own-key.png_tb_w140}");
}

// The parameters are encrypted client-side and posted to the activity server, which echoes the
// decrypted parameters and the call path in its data. A transport error is stored as a "transport"
// entry, so the dump printed with the failed EXPECT shows it.
TEST_F(CoreServicesTest, ActivityServerDeciphersTheParameters) {
  json parameters = {{"account", "player1"}, {"uuid", "u-1"}, {"code", "二维码"}};
  auto body = TVQGameDornellAPI::encryptParameters(parameters);
  ASSERT_TRUE(body);
  std::optional<json> reply;
  TVQGameDornellAPI::manager()->POST(
      "device/api/activity_info", *body, [&](const auto&, const json& r) { reply = r; },
      [&](const auto&, const base::Error& e) { reply = json{{"transport", e.debugDescription()}}; });
  ASSERT_TRUE(runUntil([&] { return reply.has_value(); }));
  EXPECT_EQ((*reply)["code"], 1) << reply->dump();
  EXPECT_EQ((*reply)["data"]["parameters"], parameters);
  EXPECT_EQ((*reply)["data"]["call"], "api/activity_info");

  std::optional<json> refused;
  TVQGameDornellAPI::manager()->POST(
      "device/api/activity_info", {{"data", "bm90IGEgY2lwaGVy"}}, [&](const auto&, const json& r) { refused = r; },
      [&](const auto&, const base::Error&) { refused = json(); });
  ASSERT_TRUE(runUntil([&] { return refused.has_value(); }));
  EXPECT_EQ((*refused)["code"], 0);
}

}  // namespace
