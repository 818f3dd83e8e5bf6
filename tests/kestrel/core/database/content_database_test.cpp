// The content database: upserts by unique key, background saves and fetches, models read
// back, and a store whose tables lack newer columns.
#include <optional>

#include <nlohmann/json.hpp>

#include "kestrel/core/database/base_data_source.h"
#include "kestrel/core/database/content_database.h"
#include "kestrel/core/database/database_helper.h"
#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/translator_helper.h"
#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/store/sqlite.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;

// Core models are registered in SetUp so the translator can build items by class name. The
// database is opened only by open(), so a test can put an older store file in place first.
class ContentDatabaseTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
  }
  void TearDown() override {
    DatabaseHelper::destroyDatabase();
    KestrelTest::TearDown();
  }

  void open() { ASSERT_FALSE(DatabaseHelper::setupDatabase()); }

  // Waits for the saves asked for so far (they run in order).
  void waitForSaves() {
    bool done = false;
    ContentDatabase::saveWithBlock({}, [&](std::optional<base::Error>) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
  }

  // A background fetch on the main context, handed back on the main queue.
  std::optional<std::vector<ManagedObjectPtr>> fetch(const FetchRequest& request, std::optional<base::Error>* error = nullptr) {
    bool done = false;
    bool onMain = false;
    std::optional<std::vector<ManagedObjectPtr>> result;
    ContentDatabase::defaultContext()->executeFetchRequest(
        request, [&](std::optional<std::vector<ManagedObjectPtr>> objects, std::optional<base::Error> e) {
          result = std::move(objects);
          if (error) *error = e;
          onMain = base::RunLoop::isMainThread();
          done = true;
        });
    EXPECT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(onMain);
    return result;
  }

  // The fetched objects are translated into className. A failed translation gives an empty vector,
  // and entries of another type become null.
  template <class T>
  std::vector<std::shared_ptr<T>> fetchModels(const std::string& entity, const std::string& className,
                                              std::vector<SortDescriptor> sort = {}) {
    auto request = FetchRequest::fetchRequestWithEntityName(entity);
    request.sortDescriptors = std::move(sort);
    auto models = TranslatorHelper::translateCollectionfromManagedObjects(fetch(request), className);
    std::vector<std::shared_ptr<T>> typed;
    for (auto& m : models.value_or(std::vector<std::shared_ptr<JSONModel>>{})) typed.push_back(std::dynamic_pointer_cast<T>(m));
    return typed;
  }

  static std::shared_ptr<JSONModel> video(json fields) {
    return TranslatorHelper::translateModelFromJSON(fields, "TVQGameVideoItem");
  }
  static std::shared_ptr<JSONModel> message(json fields) {
    return TranslatorHelper::translateModelFromJSON(fields, "TVQGameMessageItem");
  }

  // Stores through storeNetworkDataSource, checks that the source keeps the answer it was given,
  // and waits until the save is done.
  void store(DataSourceItems items) {
    BaseDataSource source;
    auto answer = BaseResponseSerialization::initStoreWithDataSource(std::move(items), "key");
    source.storeNetworkDataSource(answer);
    EXPECT_EQ(source.responseSerialization, answer);
    waitForSaves();
  }
};

TEST_F(ContentDatabaseTest, ItemsWithTheSameKeyLeaveOneObjectWithTheLaterValues) {
  open();
  // Two saves, and a duplicate inside one list: one object per aid, the last values win.
  store({video({{"aid", "1"}, {"title", "first"}, {"urlType", "2"}}), video({{"aid", 2}, {"title", "other"}})});
  // Traced: after both saves, aid 1 has title "third", feedId "f9" and no urlType. The object
  // takes the later item's values as a whole, so fields that item lacks are dropped rather than
  // merged.
  store({video({{"aid", "1"}, {"title", "second"}}), video({{"aid", "1"}, {"title", "third"}, {"feedId", "f9"}})});

  // The sort is ascending on aid, so "1" comes before "2".
  auto videos = fetchModels<TVQGameVideoItem>("TVQGameVideoObject", "TVQGameVideoItem", {{"aid", true}});
  ASSERT_EQ(videos.size(), 2u);
  EXPECT_EQ(videos[0]->aid, "1");
  EXPECT_EQ(videos[0]->title, "third");
  EXPECT_EQ(videos[0]->feedID, "f9");
  EXPECT_TRUE(videos[0]->urlType.isNil());  // the later item had none
  EXPECT_EQ(videos[1]->aid, "2");            // a number kept as the text attribute's text

  // Messages are keyed by messageId the same way: the second item wins, and codeForm from the
  // first is gone.
  store({message({{"messageId", "m1"}, {"status", "0"}, {"codeForm", json::array({{{"k", "v"}}})}}),
         message({{"messageId", "m1"}, {"status", "1"}, {"description", "body"}})});
  auto messages = fetchModels<TVQGameMessageItem>("TVQGameMessageObject", "TVQGameMessageItem");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]->status, "1");
  EXPECT_EQ(messages[0]->messageDescription(), "body");
  EXPECT_TRUE(messages[0]->codeForm.isNil());
}

TEST_F(ContentDatabaseTest, NumbersListsAndTextsReadBackInTheirKinds) {
  open();
  // The text "3" for urlType comes back as a number, the number 12 for messageId comes back as the
  // text "12", and codeForm keeps its JSON list, non-ASCII text included.
  store({video({{"aid", "7"}, {"urlType", "3"}}),
         message({{"messageId", 12}, {"codeForm", json::array({{{"title", "码"}}})}})});
  auto videos = fetchModels<TVQGameVideoItem>("TVQGameVideoObject", "TVQGameVideoItem");
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_TRUE(videos[0]->urlType.isNumber());
  EXPECT_EQ(videos[0]->urlType.longLongValue(), 3);
  auto messages = fetchModels<TVQGameMessageItem>("TVQGameMessageObject", "TVQGameMessageItem");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]->messageID, "12");
  ASSERT_TRUE(messages[0]->codeForm.structured());
  EXPECT_EQ(*messages[0]->codeForm.structured(), json::array({{{"title", "码"}}}));
}

TEST_F(ContentDatabaseTest, AModelThatCannotBeStoredLeavesTheStoredObjectAlone) {
  open();
  store({message({{"messageId", "m1"}, {"title", "kept"}})});
  base::Error error;
  bool done = false;
  ContentDatabase::saveWithBlock(
      [&](ManagedObjectContext& context) {
        // codeForm must be a list.
        auto bad = message({{"messageId", "m1"}, {"title", "lost?"}, {"codeForm", {{"not", "a list"}}}});
        // The translation fails with kContentDatabaseInvalidValue. The save still completes
        // without an error, and the stored message keeps its title "kept".
        EXPECT_FALSE(DatabaseHelper::translatorManagerObjectWithModel(bad, context, &error));
      },
      [&](std::optional<base::Error> e) {
        EXPECT_FALSE(e);
        done = true;
      });
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(error.code, kContentDatabaseInvalidValue);
  auto messages = fetchModels<TVQGameMessageItem>("TVQGameMessageObject", "TVQGameMessageItem");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]->title, "kept");
}

TEST_F(ContentDatabaseTest, StoringSomethingOtherThanAListStoresNothing) {
  open();
  BaseDataSource source;
  // Neither an empty std::any nor a JSON object (not a list) stores anything, yet the source still
  // keeps the answer.
  for (std::any data : {std::any(), std::any(json{{"aid", "1"}})}) {
    auto answer = BaseResponseSerialization::initStoreWithDataSource(data, "");
    source.storeDatabaseDataSource(answer);
    EXPECT_EQ(source.responseSerialization, answer);
  }
  waitForSaves();
  auto all = fetch(FetchRequest::fetchRequestWithEntityName("TVQGameVideoObject"));
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->empty());
}

TEST_F(ContentDatabaseTest, DeletingAndFetchingWithPredicatesAndLimits) {
  open();
  store({video({{"aid", "1"}, {"cid", "109"}, {"createTime", "1"}}), video({{"aid", "2"}, {"cid", "109"}, {"createTime", "3"}}),
         video({{"aid", "3"}, {"cid", "110"}, {"createTime", "2"}})});
  bool done = false;
  ContentDatabase::saveWithBlock(
      [&](ManagedObjectContext& context) {
        DatabaseHelper::deleteStoreModel(video({{"aid", "2"}}), context);
        // Deleting a key that was never stored gives no error; the completion below sees none.
        DatabaseHelper::deleteStoreModel(video({{"aid", "never stored"}}), context);
        // The context's unsaved changes take part in its own fetches.
        auto left = context.executeFetchRequest(FetchRequest::fetchRequestWithEntityName("TVQGameVideoObject"));
        ASSERT_TRUE(left);
        EXPECT_EQ(left.value->size(), 2u);
      },
      [&](std::optional<base::Error> e) {
        EXPECT_FALSE(e);
        done = true;
      });
  ASSERT_TRUE(runUntil([&] { return done; }));

  auto request = FetchRequest::fetchRequestWithEntityName("TVQGameVideoObject");
  // With aid 2 deleted, aid 1 is the only object left in column 109.
  request.predicate = {{"cid", 109}};  // a number matches the text attribute's text
  request.sortDescriptors = {{"createTime", false}};
  auto found = fetch(request);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->front()->valueForKey("aid"), "1");

  request.predicate.clear();
  // Sorted by createTime descending with a limit of 1: aid 3 ("2") comes before aid 1 ("1").
  request.fetchLimit = 1;
  found = fetch(request);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->front()->valueForKey("aid"), "3");

  request.fetchLimit = 0;
  request.predicate = {{"cid", "none"}};
  // A predicate that matches nothing gives an empty list, not nullopt.
  found = fetch(request);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->empty());

  std::optional<base::Error> error;
  // Sorting on an attribute the entity lacks makes the whole fetch fail, with
  // kContentDatabaseUnknownAttribute.
  request.sortDescriptors = {{"dateTime", false}};
  EXPECT_FALSE(fetch(request, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, kContentDatabaseUnknownAttribute);
}

TEST_F(ContentDatabaseTest, AnOlderStoreGetsTheNewColumnsAndKeepsItsRows) {
  const std::string path = DatabaseHelper::storePath();
  EXPECT_EQ(path, base::files::join(base::Sandbox::applicationSupport(), "Kestrel/Kestrel.sqlite"));
  {
    // The old table has only Z_PK, title and aid. Opening it must add the newer columns and keep
    // the row.
    ASSERT_TRUE(base::files::createDirectories(base::files::deletingLastComponent(path)));
    store::SqliteConnection old;
    ASSERT_FALSE(old.open(path));
    ASSERT_FALSE(old.execute(
        "CREATE TABLE TVQGameVideoObject (Z_PK INTEGER PRIMARY KEY, title TEXT, aid TEXT);"
        "INSERT INTO TVQGameVideoObject (title, aid) VALUES ('old', '5');"));
  }
  open();
  // The kept aid 5 row is replaced by the new item, so its old title is dropped and tabType is
  // set.
  store({video({{"aid", "5"}, {"tabType", "news"}}), video({{"aid", "6"}, {"title", "new"}})});
  auto videos = fetchModels<TVQGameVideoItem>("TVQGameVideoObject", "TVQGameVideoItem", {{"aid", true}});
  ASSERT_EQ(videos.size(), 2u);
  EXPECT_EQ(videos[0]->tabType, "news");
  EXPECT_TRUE(videos[0]->title.isNil());
  EXPECT_EQ(videos[1]->title, "new");

  // A store file in Documents is used instead.
  DatabaseHelper::destroyDatabase();
  ASSERT_TRUE(base::files::copy(path, base::files::join(base::Sandbox::documents(), "Kestrel.sqlite")));
  EXPECT_EQ(DatabaseHelper::storePath(), base::files::join(base::Sandbox::documents(), "Kestrel.sqlite"));
}

}  // namespace
