// The content-list data source against kestrel-services: pages of one-column and
// many-column lists, the game list, and the content database it fills and reads back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/database/content_database.h"
#include "kestrel/core/database/database_helper.h"
#include "kestrel/core/database/tvq_game_cms_data_source.h"
#include "tests/support/fixture.h"
#include "tests/support/services.h"

namespace {

using nlohmann::json;

// Holds one callback's result. came tells ask() when to stop waiting. sections() is null when
// there is no reply, or when dataSource holds some other type, because the pointer form of
// std::any_cast gives nullptr on a type mismatch.
struct Answer {
  std::shared_ptr<TVQGameResponseSerialization> reply;
  std::optional<base::Error> error;
  bool came = false;
  const TVQGameVideoManagerItems* sections() const {
    return reply ? std::any_cast<TVQGameVideoManagerItems>(&reply->dataSource) : nullptr;
  }
};

class CMSDataSourceTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    services = test::startServices(root());
    ASSERT_TRUE(services);
    // setupDatabase yields no error when it works, hence ASSERT_FALSE.
    ASSERT_FALSE(DatabaseHelper::setupDatabase());
  }
  void TearDown() override {
    // The database is destroyed before the services are stopped.
    DatabaseHelper::destroyDatabase();
    services.reset();
    KestrelTest::TearDown();
  }
  // fromStore reads the content database instead of the network. The callback captures answer by
  // reference, so ask waits with runUntil until came is set before returning it.
  Answer ask(json parameters, bool fromStore = false) {
    Answer answer;
    auto request = BaseRequestSerializer::initRequestSerializerWithParameters(std::move(parameters), 1);
    auto done = [&](std::shared_ptr<BaseResponseSerialization> reply, std::optional<base::Error> error) {
      // A reply of any other response type becomes null here, which sections() reports as no
      // sections.
      answer.reply = std::dynamic_pointer_cast<TVQGameResponseSerialization>(reply);
      answer.error = error;
      answer.came = true;
    };
    if (fromStore) {
      source->getDatabaseDataSourceWithRequestSerializer(request, done);
    } else {
      source->getNetworkDataSourcesWithRequestSerializer(request, done);
    }
    EXPECT_TRUE(runUntil([&] { return answer.came; }));
    return answer;
  }
  // Saves run in order, so the completion of an empty save queued last means the earlier saves are
  // done.
  void waitForSaves() {
    bool done = false;
    ContentDatabase::saveWithBlock({}, [&](std::optional<base::Error>) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
  }
  std::unique_ptr<services::KestrelServices> services;
  // Each test gets a fresh source.
  std::shared_ptr<TVQGameCMSDataSource> source = std::make_shared<TVQGameCMSDataSource>();
};

TEST_F(CMSDataSourceTest, AOneColumnListPagesItsItemsUnderTheEventsColumn) {
  // Event 109 is a one-column list: a single section whose cid and pid equal the event id, with no
  // name and status 1.
  auto first = ask({{"start", 0}, {"count", 10}, {"eventId", "109"}});
  ASSERT_TRUE(first.sections());
  ASSERT_EQ(first.sections()->size(), 1u);
  const auto& section = *first.sections()->front();
  EXPECT_EQ(section.videoColumnItem->cid, "109");
  EXPECT_TRUE(section.videoColumnItem->name.isNil());
  EXPECT_EQ(section.videoColumnItem->status.longLongValue(), 1);
  EXPECT_EQ(section.videoColumnItem->pid, "109");
  ASSERT_EQ(section.videoItems.size(), 10u);
  EXPECT_EQ(first.reply->videoColumnStatus, 1);
  EXPECT_TRUE(first.reply->hasNextPage);
  // Pictures are served by the media service.
  EXPECT_NE(section.videoItems[0]->litPic.description().find("/media/cover-"), std::string::npos);
  EXPECT_EQ(section.videoItems[0]->litPic.description().rfind("http", 0), 0u);

  // The first page of 10 reports a next page, while start 20 returns only 5 items and none after,
  // so the list holds 25 items.
  auto last = ask({{"start", 20}, {"count", 10}, {"eventId", "109"}});
  ASSERT_TRUE(last.sections());
  EXPECT_EQ(last.sections()->front()->videoItems.size(), 5u);
  EXPECT_FALSE(last.reply->hasNextPage);
}

TEST_F(CMSDataSourceTest, ManyColumnsComeInReplyOrderAndAGameListIsWrappedUnderItsSource) {
  auto videos = ask({{"start", 0}, {"count", 10}, {"eventId", "96"}});
  ASSERT_TRUE(videos.sections());
  ASSERT_EQ(videos.sections()->size(), 3u);
  std::vector<std::string> cids;
  for (const auto& s : *videos.sections()) {
    cids.push_back(s->videoColumnItem->cid.description());
    EXPECT_EQ(s->videoColumnItem->status.longLongValue(), 2);
    // Column 961 carries 12 items and the others 5. Status 2 marks the many-column list in both
    // the columns and the reply.
    EXPECT_EQ(s->videoItems.size(), s->videoColumnItem->cid == "961" ? 12u : 5u);
  }
  EXPECT_EQ(cids, (std::vector<std::string>{"961", "962", "963"}));
  EXPECT_EQ(videos.reply->videoColumnStatus, 2);

  // With gameSrc, the single section is named by the gameSrc value instead of the event id.
  auto game = ask({{"start", 0}, {"count", 10}, {"eventId", "109"}, {"gameSrc", "rk7"}});
  ASSERT_TRUE(game.sections());
  EXPECT_EQ(game.sections()->front()->videoColumnItem->cid, "rk7");
  EXPECT_EQ(game.sections()->front()->videoItems.size(), 6u);
}

TEST_F(CMSDataSourceTest, ThePagesAreKeptAndReadBackNewestFirstOncePerItem) {
  // A read before anything was saved gives no reply at all, not an empty list of sections.
  EXPECT_FALSE(ask({{"eventId", "96"}}, true).reply);  // nothing stored yet: no reply
  ask({{"start", 0}, {"count", 10}, {"eventId", "96"}});
  // The same page arrives twice, yet the read below finds 12 items in column 961, so items are not
  // duplicated.
  ask({{"start", 0}, {"count", 10}, {"eventId", "96"}});  // the same page again
  waitForSaves();

  auto stored = ask({{"eventId", "96"}}, true);
  ASSERT_TRUE(stored.sections());
  ASSERT_EQ(stored.sections()->size(), 3u);
  EXPECT_EQ(stored.reply->videoColumnStatus, 2);
  // A reply read from the store never reports a next page.
  EXPECT_FALSE(stored.reply->hasNextPage);
  const auto& items = stored.sections()->front()->videoItems;
  ASSERT_EQ(items.size(), 12u);  // one per item, however often it came
  for (size_t i = 1; i < items.size(); ++i) {
    // Order is checked on the createTime texts, newest first.
    EXPECT_GE(items[i - 1]->createTime.description(), items[i]->createTime.description());
  }
  auto limited = ask({{"eventId", "96"}, {"hasFetchLimit", true}}, true);
  ASSERT_TRUE(limited.sections());
  // With hasFetchLimit, the stored read gives only 4 items in the first column.
  EXPECT_EQ(limited.sections()->front()->videoItems.size(), 4u);

  // A page fetched without caching leaves the store as it was.
  ask({{"start", 0}, {"count", 5}, {"eventId", "94"}, {"shouldCanNotCached", true}});
  waitForSaves();
  EXPECT_FALSE(ask({{"eventId", "94"}}, true).reply);
}

TEST_F(CMSDataSourceTest, ATransferFailureGivesTheErrorAndNoReply) {
  // Stopping the services before the request makes the transfer fail.
  services.reset();
  auto answer = ask({{"start", 0}, {"count", 10}, {"eventId", "109"}});
  EXPECT_FALSE(answer.reply);
  EXPECT_TRUE(answer.error);
}

}  // namespace
