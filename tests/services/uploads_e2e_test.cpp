// Uploads through the community service's tokens to the image host: names that would leave the
// image host's folder are refused, and tokens are signed for the services' own bucket only.
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/base/codec.h"
#include "platform/ui/image/image_codec.h"
#include "services/core/community_sign.h"
#include "services/core/memory_budget.h"
#include "services/core/names.h"
#include "tests/services/services_fixture.h"

namespace {

using nlohmann::json;
using test::KestrelServicesTest;

class UploadsTest : public KestrelServicesTest {
 protected:
  // An upload-token call as the logged-in seed user, signed with its own recipe.
  rawclient::Response community(const std::string& act, std::map<std::string, std::string> form,
                                const std::string& login = "seed-token-player1") {
    form["_token"] = login;
    form["_sign"] = services::uploadTokenRequestSignature(form["_token"], form["bucket"], form["policy"], act);
    std::string body;
    for (const auto& [name, value] : form) {
      body += (body.empty() ? "" : "&") + name + "=" + base::codec::percentEncode(value, "-._");
    }
    return post("community", "index.php?app=api&mod=TvqApp&act=" + act, body,
                {{"Content-Type", "application/x-www-form-urlencoded"}});
  }

  // The token the community service signs for a bucket, or "" when it refuses.
  std::string uploadToken(const std::string& bucket,
                          const std::string& returnBody = R"j({"key":"$(key)","bucket":"$(bucket)"})j",
                          const std::string& login = "seed-token-player1", json policy = json::object()) {
    policy["scope"] = bucket;
    policy["returnBody"] = returnBody;
    auto reply = community("request_qiniu_upload_token", {{"bucket", bucket}, {"policy", policy.dump()}}, login);
    auto body = json::parse(reply.body, nullptr, false);
    if (reply.status != 200 || !body.is_object() || body.value("code", 0) != 1) return "";
    return body["data"]["token"].get<std::string>();
  }

  rawclient::Response upload(const std::string& token, const std::string& key, const std::string& data,
                             const std::string& filename = "a.bin") {
    const std::string boundary = "kestrel-upload";
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n" + token + "\r\n";
    if (!key.empty()) body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\n" + key + "\r\n";
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + filename + "\"\r\n\r\n" + data +
            "\r\n--" + boundary + "--\r\n";
    return post("imagehost", "", body, {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
  }
};

TEST_F(UploadsTest, NamesThatWouldLeaveTheFolderAreRefusedAndTheAddressesStayIntact) {
  const auto addresses = base::files::read(services->addressesFile());
  ASSERT_TRUE(addresses);

  // The community service signs for the services' bucket and no other.
  for (const char* bucket : {"..", ".", "../..", "other-bucket", ""}) {
    EXPECT_EQ(uploadToken(bucket), "") << bucket;
  }
  std::string token = uploadToken(services::ownedBucket());
  ASSERT_FALSE(token.empty());

  // A genuine token, and keys that name a path.
  for (const char* key : {"..", ".", "../addresses.json", "../../addresses.json", "a/b", "..\\addresses.json",
                          ".hidden", "\x01", "a\x7f"}) {
    EXPECT_EQ(upload(token, key, "overwritten").status, 400) << key;
  }
  // A key too long to be stored with a suffix (a file name holds 255 bytes).
  EXPECT_EQ(upload(token, std::string(255, 'k'), "data").status, 400);
  EXPECT_EQ(upload(token, std::string(200, 'k'), "data").status, 200);
  // A token signed for a bucket outside the folder (as one issued before this check would be).
  std::string forged = services::issueUploadToken({{"scope", ".."}}, services->context().now());
  EXPECT_EQ(upload(forged, "addresses.json", "overwritten").status, 401);
  EXPECT_EQ(base::files::read(services->addressesFile()), addresses);

  // A plain key is stored inside the bucket and served back; paths out of it are not.
  auto stored = upload(token, "picture.png", "picture bytes");
  ASSERT_EQ(stored.status, 200) << stored.body;
  EXPECT_EQ(json::parse(stored.body), json({{"key", "picture.png"}, {"bucket", services::ownedBucket()}}));
  EXPECT_EQ(get("imagehost", "files/" + services::ownedBucket() + "/picture.png").body, "picture bytes");
  for (const char* outside : {"files/..%2Faddresses.json", "files/%2E%2E/services.sqlite", "files/a/b/c",
                              "files/kestrel-community"}) {
    EXPECT_EQ(get("imagehost", outside).status, 404) << outside;
  }
}

// An object is replaced only by the user who stored it, whatever the policy claims.
TEST_F(UploadsTest, OnlyTheOwnerReplacesAStoredObject) {
  const std::string bucket = services::ownedBucket();
  std::string first = uploadToken(bucket), second = uploadToken(bucket, R"j({"key":"$(key)"})j", "seed-token-player2");
  std::string claiming = uploadToken(bucket, R"j({"key":"$(key)"})j", "seed-token-player2", {{"owner", "1001"}});
  ASSERT_FALSE(first.empty() || second.empty() || claiming.empty());
  ASSERT_EQ(upload(first, "avatar-1001.png", "mine").status, 200);
  EXPECT_EQ(upload(second, "avatar-1001.png", "theirs").status, 403);
  EXPECT_EQ(upload(claiming, "avatar-1001.png", "theirs").status, 403);
  EXPECT_EQ(get("imagehost", "files/" + bucket + "/avatar-1001.png").body, "mine");
  EXPECT_EQ(upload(first, "avatar-1001.png", "mine, newer").status, 200);
  EXPECT_EQ(get("imagehost", "files/" + bucket + "/avatar-1001.png").body, "mine, newer");
  // A file named by its hash is the same bytes for anyone.
  EXPECT_EQ(upload(first, "", "shared picture").status, 200);
  EXPECT_EQ(upload(second, "", "shared picture").status, 200);
}

// A put policy's return body is answered with its placeholders filled: a policy that repeats
// the file name thousands of times once turned a small upload into a reply of hundreds of MB.
TEST_F(UploadsTest, AReturnBodyCannotGrowTheReplyPastItsCaps) {
  auto repeated = [](int times) {
    std::string text = "names:";
    for (int i = 0; i < times; ++i) text += "$(fname)";
    return json({{"name", text}}).dump();
  };
  EXPECT_EQ(uploadToken(services::ownedBucket(), repeated(100000)), "");  // the policy is too long
  std::string token = uploadToken(services::ownedBucket(), repeated(400));
  ASSERT_FALSE(token.empty());
  const std::string longName(255, 'n');
  EXPECT_EQ(upload(token, "many.bin", "data", longName).status, 400);          // 100 KB of names
  EXPECT_EQ(upload(token, "longer.bin", "data", longName + "x").status, 400);  // the name itself
  EXPECT_EQ(get("imagehost", "files/" + services::ownedBucket() + "/many.bin").status, 404);  // nothing stored
  auto fits = upload(token, "fits.bin", "data", "short.bin");
  ASSERT_EQ(fits.status, 200) << fits.body;
  EXPECT_EQ(json::parse(fits.body).value("name", "").size(), 6u + 400u * 9);
}

// A picture drawn `width` × `height`: its left half red, its right half blue.
std::string drawnPicture(int width, int height, bool jpeg) {
  ui::Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap.setRGBA(x, y, x < width / 2 ? ui::RGBA{220, 30, 30, 255} : ui::RGBA{30, 30, 220, 255});
  }
  return *(jpeg ? ui::encodeJPEG(bitmap, 0.9) : ui::encodePNG(bitmap)).value;
}

// A PNG whose header claims `side` × `side` pixels, with a few bytes of picture data.
std::string claimedPNG(std::uint32_t side) {
  auto crc = [](std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
  };
  auto number = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    return number(static_cast<std::uint32_t>(data.size())) + type + data + number(crc(type + data));
  };
  std::string header = number(side) + number(side) + std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", "x^") + chunk("IEND", "");
}

// The lists ask for a picture 140 wide by its address followed by "_tb_w140": the host makes it
// from the stored picture (upright, its shape kept), keeps it until the picture is replaced, and
// answers no other size, nothing for files it cannot or will not scale, and 503 while the memory
// budget is spent.
TEST_F(UploadsTest, APictureIsServedInTheSizeTheListsAskFor) {
  const std::string bucket = services::ownedBucket();
  const std::string token = uploadToken(bucket);
  ASSERT_FALSE(token.empty());
  auto files = [&](const std::string& name) { return "files/" + bucket + "/" + name; };
  auto size = [](const rawclient::Response& reply) {
    auto decoded = ui::decodeImage(reply.body);
    if (!decoded) return std::make_pair(0, 0);
    const auto& bitmap = decoded.value->frames.front().bitmap;
    return std::make_pair(bitmap.width(), bitmap.height());
  };
  ASSERT_EQ(upload(token, "photo.jpeg", drawnPicture(800, 600, true)).status, 200);
  auto thumbnail = get("imagehost", files("photo.jpeg_tb_w140"));
  ASSERT_EQ(thumbnail.status, 200) << thumbnail.body;
  EXPECT_EQ(thumbnail.header("content-type"), "image/jpeg");
  EXPECT_EQ(size(thumbnail), std::make_pair(140, 105));
  auto left = ui::decodeImage(thumbnail.body).value->frames.front().bitmap.rgba(10, 50);
  EXPECT_GT(left.r, 180);
  EXPECT_LT(left.b, 80);
  // Kept: the same bytes again, from the kept file.
  const auto kept = base::files::join(options.dataDir, "imagehost-derived/" + bucket + "/photo.jpeg/w140");
  EXPECT_EQ(base::files::read(kept), thumbnail.body);
  EXPECT_EQ(get("imagehost", files("photo.jpeg_tb_w140")).body, thumbnail.body);

  // Replaced by its owner: made anew from the new picture.
  ASSERT_EQ(upload(token, "photo.jpeg", drawnPicture(300, 300, true)).status, 200);
  EXPECT_EQ(size(get("imagehost", files("photo.jpeg_tb_w140"))), std::make_pair(140, 140));

  // A PNG stays a PNG; one no wider than asked is answered as stored.
  ASSERT_EQ(upload(token, "wide.png", drawnPicture(700, 100, false)).status, 200);
  auto png = get("imagehost", files("wide.png_tb_w140"));
  EXPECT_EQ(png.header("content-type"), "image/png");
  EXPECT_EQ(size(png), std::make_pair(140, 20));
  const std::string narrow = drawnPicture(100, 50, false);
  ASSERT_EQ(upload(token, "narrow.png", narrow).status, 200);
  EXPECT_EQ(get("imagehost", files("narrow.png_tb_w140")).body, narrow);

  // No such size: other widths, missing pictures, files that are no picture or will not decode,
  // one that claims 8,000 × 8,000 pixels and breaks off.
  ASSERT_EQ(upload(token, "clip.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(40, '\0')).status, 200);
  ASSERT_EQ(upload(token, "broken.jpeg", drawnPicture(800, 600, true).substr(0, 200)).status, 200);
  ASSERT_EQ(upload(token, "huge.png", claimedPNG(8000)).status, 200);
  for (const char* name : {"photo.jpeg_tb_w141", "photo.jpeg_tb_w0140", "photo.jpeg_tb_w", "_tb_w140", "gone.jpeg_tb_w140",
                           "clip.wav_tb_w140", "broken.jpeg_tb_w140", "huge.png_tb_w140"}) {
    EXPECT_EQ(get("imagehost", files(name)).status, 404) << name;
  }
  // A key that names a size of another object is no key.
  EXPECT_EQ(upload(token, "photo.jpeg_tb_w140", "spoofed").status, 400);

  // While the memory budget is spent, a size not kept yet waits for it; a kept one is answered.
  ASSERT_EQ(upload(token, "later.png", drawnPicture(600, 400, false)).status, 200);
  {
    services::MemoryReservation most(services::MemoryReservation::kBudget - services::MemoryReservation::held() - 64 * 1024);
    ASSERT_TRUE(most);
    auto busy = get("imagehost", files("later.png_tb_w140"));
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.header("retry-after"), "1");
    EXPECT_EQ(get("imagehost", files("wide.png_tb_w140")).status, 200);
  }
  EXPECT_EQ(size(get("imagehost", files("later.png_tb_w140"))), std::make_pair(140, 93));
}

// Keys, tokens, uploads and the request log lie in the data folder: its folders were once left
// 0755 (tls/, logs/, imagehost/ and its buckets) and the log 0644.
TEST_F(UploadsTest, EveryFolderInTheDataFolderIsPrivateAndEveryFileTheUsersAlone) {
  ASSERT_EQ(upload(uploadToken(services::ownedBucket()), "private.bin", "data").status, 200);
  ASSERT_EQ(get("misc", "activity/package.zip").status, 200);
  std::error_code ec;
  int folders = 0, files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(options.dataDir, ec)) {
    SCOPED_TRACE(entry.path().string());
    auto mode = static_cast<unsigned>(entry.status().permissions()) & 0777;
    if (entry.is_directory()) {
      EXPECT_EQ(mode, 0700u);
      ++folders;
    } else {
      EXPECT_EQ(mode, 0600u);
      ++files;
    }
  }
  EXPECT_GE(folders, 4);  // tls, logs, imagehost and its bucket
  EXPECT_GE(files, 8);
}

// List pages are whole numbers up to a million; anything else is refused rather than wrapped
// around.
TEST_F(UploadsTest, CommunityPageNumbersAreRangeChecked) {
  auto page = [&](const std::string& number) {
    std::map<std::string, std::string> form = {{"page", number}};
    form["_sign"] = services::communitySignature(form, "recommend_feed_list", false);
    auto reply = post("community", "index.php?app=api&mod=TvqApp&act=recommend_feed_list",
                      "page=" + number + "&_sign=" + base::codec::percentEncode(form["_sign"], "-._"),
                      {{"Content-Type", "application/x-www-form-urlencoded"}});
    return json::parse(reply.body, nullptr, false);
  };
  auto first = page("1");
  EXPECT_EQ(first.value("code", 0), 1);
  EXPECT_FALSE(first["data"]["feed_list"].empty());
  EXPECT_EQ(page("0")["data"], first["data"]);  // below 1 is the first page, as it always was
  EXPECT_TRUE(page("1000000")["data"]["feed_list"].empty());
  for (const char* bad : {"1000001", "99999999999999999999", "-9223372036854775808", "2x", "1e3", " 1"}) {
    auto refused = page(bad);
    EXPECT_EQ(refused.value("code", -1), 0) << bad;
    EXPECT_EQ(refused.value("msg", ""), "参数错误") << bad;
  }
}

}  // namespace
