// The content server's news, photo-news and video lists page through their seed with
// pictures and clips on the media service; an article's page is drawn from its entry with
// every text escaped, and hostile list and page requests keep their envelopes.
#include <nlohmann/json.hpp>

#include "tests/services/services_fixture.h"

namespace {

using test::KestrelServicesTest;

nlohmann::json cmsListBody(const rawclient::Response& response) {
  return nlohmann::json::parse(response.body, nullptr, false);
}

std::string cmsListPath(const std::string& eventId, int start) {
  return "api.php?op=tvq_app_api&callback=getTvqAppArticleList&eventId=" + eventId + "&start=" + std::to_string(start) +
         "&count=10";
}

TEST_F(KestrelServicesTest, NewsPhotoNewsAndVideoListsPageWithPicturesAndClips) {
  const std::string media = services->addresses().at("media");
  const struct {
    const char* eventId;
    int status;
    bool clips;
  } lists[] = {{"109", 1, false}, {"95", 1, false}, {"94", 1, true}, {"98", 1, true}, {"961", 1, true}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.eventId);
    auto first = cmsListBody(get("cms", cmsListPath(list.eventId, 0)));
    auto second = cmsListBody(get("cms", cmsListPath(list.eventId, 10)));
    ASSERT_TRUE(first.is_object() && second.is_object());
    EXPECT_EQ(first["status"], list.status);
    ASSERT_EQ(first["data"].size(), 10u);
    EXPECT_EQ(first["isPage"], 1);
    EXPECT_GE(second["data"].size(), 1u);
    EXPECT_NE(first["data"][0]["aid"], second["data"][0]["aid"]);
    for (const auto& item : first["data"]) {
      EXPECT_EQ(item.value("litPic", std::string()).rfind(media, 0), 0u) << item.dump();
      // A clip plays from the media service, as its picture shows.
      if (list.clips) {
        EXPECT_EQ(item.value("url", std::string()).rfind(media + "media/video-", 0), 0u) << item.dump();
      }
    }
  }
  // The video tab's columns, each with its items.
  auto columns = cmsListBody(get("cms", cmsListPath("96", 0)));
  EXPECT_EQ(columns["status"], 2);
  ASSERT_EQ(columns["data"].size(), 3u);
  EXPECT_EQ(columns["data"][0]["data"].size(), 12u);
}

TEST_F(KestrelServicesTest, TheActivityColumnsAndTheZonesActivityComeWithTheirPictures) {
  const std::string media = services->addresses().at("media");
  auto columns = cmsListBody(get("cms", cmsListPath("97", 0)));
  EXPECT_EQ(columns["status"], 2);
  ASSERT_EQ(columns["data"].size(), 2u);
  EXPECT_EQ(columns["data"][1]["cid"], "972");
  EXPECT_EQ(columns["data"][1]["data"][0].value("url", std::string()), "/news/20405.html");
  EXPECT_EQ(get("cms", "news/20405.html").status, 200);

  auto activity = cmsListBody(get("cms", "api.php?op=tvq_app_api&callback=getTvqAppActivityDetail"));
  EXPECT_EQ(activity["code"], 1);
  const auto& data = activity["data"];
  EXPECT_FALSE(data.value("activityName", std::string()).empty());
  ASSERT_EQ(data["activityThumb"].size(), 2u);
  for (const auto& thumb : data["activityThumb"]) EXPECT_EQ(thumb.value("thumb", std::string()).rfind(media, 0), 0u);
  // A picture's video is on the media service too; a page's address stays as the content host's.
  EXPECT_EQ(data["activityThumb"][0].value("url", std::string()).rfind(media, 0), 0u);
  EXPECT_EQ(data["activityThumb"][1].value("url", std::string()), "/news/20401.html");
  EXPECT_EQ(data["activityArticleList"].size(), 3u);
  // Without an activity: an empty object.
  services->context().store().run("DELETE FROM cms_activity_details", nlohmann::json::array());
  activity = cmsListBody(get("cms", "api.php?op=tvq_app_api&callback=getTvqAppActivityDetail"));
  EXPECT_EQ(activity["code"], 1);
  EXPECT_EQ(activity["data"], nlohmann::json::object());
}

TEST_F(KestrelServicesTest, AnArticlesPageShowsItsEntryAndHostilePathsAreRefused) {
  auto page = get("cms", "news/20001.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.header("content-type").find("text/html"), std::string::npos);
  EXPECT_NE(page.body.find("<h1>霜庭旧梦资料片「寒川」今日上线</h1>"), std::string::npos);
  // Made for a phone: the device's width, pictures no wider than the page.
  EXPECT_NE(page.body.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"), std::string::npos);
  EXPECT_NE(page.body.find("img{max-width:100%;height:auto}"), std::string::npos);
  EXPECT_EQ(get("cms", "game/rk7/20053.html").status, 200);
  for (const char* path : {"news/99999.html", "news/..%2F..%2Fetc%2Fpasswd", "news/%3Cscript%3E.html", "news/"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(get("cms", path).status, 404);
  }
  const std::string longText(5000, 'a');
  for (const auto& query : {"eventId=" + longText, std::string("eventId=109%27--&start=-3&count=abc"),
                            std::string("eventId[]=109&eventId=96&start=99999999999")}) {
    SCOPED_TRACE(query.substr(0, 60));
    auto body = cmsListBody(get("cms", "api.php?op=tvq_app_api&callback=getTvqAppArticleList&" + query));
    ASSERT_TRUE(body.is_object());
    EXPECT_EQ(body["code"], 1);
    EXPECT_TRUE(body["data"].is_array());
  }
}

}  // namespace
