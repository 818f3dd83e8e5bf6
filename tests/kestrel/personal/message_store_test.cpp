// The messages kept on the device: what was stored comes back whole, newest first; an empty or
// closed store answers with an error and no holder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/database/content_database.h"
#include "kestrel/core/database/database_helper.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/personal/data/tvq_game_message_data_source.h"
#include "tests/support/fixture.h"

namespace {

// The fixture registers the core models so that message JSON can be translated by its class name,
// and it removes the database after each test so that the next test begins with no store open.
class MessageStoreTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
  }
  void TearDown() override {
    // The database is removed here so that the first read in the closed-store test finds nothing
    // open from an earlier test.
    DatabaseHelper::destroyDatabase();
    KestrelTest::TearDown();
  }
  // Each JSON message becomes a TVQGameMessageItem that is added inside one save block; the helper
  // then waits for the completion, whose error it ignores.
  void store(const std::vector<nlohmann::json>& messages) {
    bool saved = false;
    ContentDatabase::saveWithBlock(
        [messages](ManagedObjectContext& context) {
          for (const auto& message : messages) {
            DatabaseHelper::addStoreModel(TranslatorHelper::translateModelFromJSON<TVQGameMessageItem>(message, "TVQGameMessageItem"),
                                          context);
          }
        },
        [&](std::optional<base::Error>) { saved = true; });
    ASSERT_TRUE(runUntil([&] { return saved; }));
  }
  // The read's holder and error.
  std::pair<std::shared_ptr<BaseResponseSerialization>, std::optional<base::Error>> read() {
    bool done = false;
    std::pair<std::shared_ptr<BaseResponseSerialization>, std::optional<base::Error>> answer;
    // A new data source is made for each read, so the answer depends only on what the database
    // holds.
    TVQGameMessageDataSource().getDatabaseDataSourceWithRequestSerializer(
        nullptr, [&](std::shared_ptr<BaseResponseSerialization> holder, std::optional<base::Error> error) {
          answer = {holder, error};
          done = true;
        });
    EXPECT_TRUE(runUntil([&] { return done; }));
    return answer;
  }
};

TEST_F(MessageStoreTest, StoredMessagesComeBackWholeNewestFirst) {
  // The store has to be open before anything is saved; a falsy result from setup is what these
  // tests expect.
  ASSERT_FALSE(DatabaseHelper::setupDatabase());
  // Message 7 is saved first and is the older by its time, so getting 9 back first shows that
  // reads run newest first, not in the order of saving.
  store({{{"messageId", 7}, {"time", "2016-03-01 10:00:00"}, {"title", "旧"}, {"messageType", "5"},
          {"codeForm", nlohmann::json::array({{{"label", "码"}, {"value", "X1"}}})}},
         {{"messageId", 9}, {"time", "2016-03-02 08:00:00"}, {"title", "新"}, {"description", "说明"}}});

  auto [holder, error] = read();
  ASSERT_TRUE(holder) << (error ? error->localizedDescription : "");
  // The pointer form of any_cast gives null rather than throwing when the holder carries some
  // other type.
  const auto* models = std::any_cast<std::vector<std::shared_ptr<JSONModel>>>(&holder->dataSource);
  ASSERT_TRUE(models);
  ASSERT_EQ(models->size(), 2u);
  auto newest = std::dynamic_pointer_cast<TVQGameMessageItem>((*models)[0]);
  auto oldest = std::dynamic_pointer_cast<TVQGameMessageItem>((*models)[1]);
  ASSERT_TRUE(newest && oldest);
  EXPECT_EQ(newest->title, "新");
  EXPECT_EQ(newest->messageDescription(), "说明");
  EXPECT_EQ(oldest->messageID.description(), "7");
  EXPECT_EQ(oldest->messageType, "5");
  // The nested codeForm array comes back through the store unchanged.
  EXPECT_EQ(oldest->codeForm.toJSON(), nlohmann::json::array({{{"label", "码"}, {"value", "X1"}}}));
  // A holder read from the database carries an empty cache key.
  EXPECT_EQ(holder->cacheKey, "");
}

TEST_F(MessageStoreTest, AnEmptyOrClosedStoreGivesAnErrorAndNoHolder) {
  // Before setupDatabase no store is open, so the read gives an error and no holder.
  auto [closedHolder, closedError] = read();
  EXPECT_FALSE(closedHolder);
  EXPECT_TRUE(closedError);

  ASSERT_FALSE(DatabaseHelper::setupDatabase());
  // An open but empty store also gives an error and no holder, never an empty list.
  auto [emptyHolder, emptyError] = read();
  EXPECT_FALSE(emptyHolder);
  EXPECT_TRUE(emptyError);
}

}  // namespace
