/*
 * Exercises base::Archiver's round trip of Archivable objects through a JSON text archive. A test
 * type encodes every supported kind of value, the classes are registered by name before each test,
 * and archives are either built in memory or edited as JSON and then read back. The tests check
 * that values come back exactly, that a list and a single object are not interchangeable, and that
 * unknown or mistyped classes are dropped or give null. They also check that damaged input gives
 * null or per-field fallbacks, and that a self-reference is cut at a bounded depth.
 */
#include "platform/base/archive.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/class_registry.h"

namespace {

using base::Archivable;
using base::Archiver;
using nlohmann::json;

// dollar is stored under "$class" and extra holds a "$class" key, so the round trip checks that
// such members do not clash with the class tag the archive writes for each object.
struct Profile : Archivable {
  std::optional<std::string> name;
  long long age = 0;
  double score = 0;
  bool vip = false;
  std::optional<std::string> avatar;
  std::vector<std::string> tags;
  json extra;
  std::string dollar;
  std::shared_ptr<Profile> best;
  std::vector<std::shared_ptr<Profile>> friends;

  // Matches the name registered in SetUp; the archive stores this name and decoding looks the
  // class up by it.
  std::string archiveClassName() const override { return "TestProfile"; }
  void encode(Archiver& a) const override {
    if (name) a.encodeString(*name, "name");
    a.encodeInteger(age, "age");
    a.encodeDouble(score, "score");
    a.encodeBool(vip, "vip");
    if (avatar) a.encodeData(*avatar, "avatar");
    a.encodeStrings(tags, "tags");
    a.encodeJSON(extra, "extra");
    a.encodeString(dollar, "$class");
    a.encodeObject(best, "best");
    a.encodeObjects(friends, "friends");
  }
  // Each reader falls back when its key is missing or has the wrong type, as the damaged-archive
  // test shows: name and avatar become nullopt, and dollar becomes an empty string through
  // value_or.
  void decode(const Archiver& a) override {
    name = a.decodeString("name");
    age = a.decodeInteger("age");
    score = a.decodeDouble("score");
    vip = a.decodeBool("vip");
    avatar = a.decodeData("avatar");
    tags = a.decodeStrings("tags");
    extra = a.decodeJSON("extra");
    dollar = a.decodeString("$class").value_or("");
    best = a.decodeObject<Profile>("best");
    friends = a.decodeObjects<Profile>("friends");
  }
};

// A registered Archivable with no fields that is not a Profile, so typed reads must reject it.
struct Badge : Archivable {
  std::string archiveClassName() const override { return "TestBadge"; }
  void encode(Archiver&) const override {}
  void decode(const Archiver&) override {}
};

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration goes through runRegistrationOnce under the key "archive_test" because SetUp
    // runs before every test.
    base::runRegistrationOnce("archive_test", [] {
      base::ClassRegistry::add<Archivable, Profile>("TestProfile");
      base::ClassRegistry::add<Archivable, Badge>("TestBadge");
    });
  }
};

std::shared_ptr<Profile> person(const std::string& name) {
  auto p = std::make_shared<Profile>();
  p->name = name;
  return p;
}

TEST_F(ArchiveTest, RoundTripsEveryKindOfValueAndNestedObjects) {
  auto p = person("小明😀");
  p->age = 9007199254740993;  // not representable as a double
  p->score = 0.1;
  p->vip = true;
  p->avatar = std::string("\x89PNG\0\xff", 6);
  p->tags = {"a", "中"};
  p->extra = json{{"$class", "not a class"}, {"n", {1, 2}}};
  p->dollar = "kept";
  p->best = person("best");
  p->best->best = person("deeper");
  // The null in the middle checks that encodeObjects keeps its position instead of dropping it.
  p->friends = {person("f1"), nullptr, person("f2")};

  // Everything checked below has gone through the serialized text, not just a copy in memory.
  auto back = Archiver::unarchiveObject<Profile>(Archiver::archivedData(p));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "小明😀");
  EXPECT_EQ(back->age, 9007199254740993);
  // Exact equality on 0.1 needs the double to be written with enough digits to read back the same
  // value.
  EXPECT_EQ(back->score, 0.1);
  EXPECT_TRUE(back->vip);
  EXPECT_EQ(back->avatar, p->avatar);
  EXPECT_EQ(back->tags, p->tags);
  EXPECT_EQ(back->extra, p->extra);
  EXPECT_EQ(back->dollar, "kept");
  ASSERT_TRUE(back->best && back->best->best);
  EXPECT_EQ(back->best->best->name, "deeper");
  ASSERT_EQ(back->friends.size(), 3u);
  EXPECT_EQ(back->friends[0]->name, "f1");
  EXPECT_EQ(back->friends[1], nullptr);
  EXPECT_EQ(back->friends[2]->name, "f2");
}

TEST_F(ArchiveTest, ListsAndClassesThatDoNotFit) {
  // A Profile, a Badge and a null, to check that a plain list keeps every element with its own
  // class.
  Archiver::ObjectList list = {person("a"), std::make_shared<Badge>(), nullptr};
  auto data = Archiver::archivedData(list);
  auto objects = Archiver::unarchiveObjects(data);
  ASSERT_TRUE(objects);
  ASSERT_EQ(objects->size(), 3u);
  EXPECT_TRUE(std::dynamic_pointer_cast<Badge>((*objects)[1]));
  EXPECT_EQ(Archiver::unarchiveObject(data), nullptr);  // a list is not an object
  // The converse: the archive of a single object is not a list, so this gives nullopt rather than
  // an empty list.
  EXPECT_EQ(Archiver::unarchiveObjects(Archiver::archivedData(person("a"))), std::nullopt);
  // A registered class of the wrong type gives null rather than a default Profile.
  EXPECT_EQ(Archiver::unarchiveObject<Profile>(Archiver::archivedData(std::make_shared<Badge>())), nullptr);

  // An unknown class is left out of a list; a badge among profiles too.
  auto archive = json::parse(data);
  // Gives the first element's class tag an unregistered name; the top-level value lives under
  // "root".
  archive["root"][0]["$class"] = "Gone";
  objects = Archiver::unarchiveObjects(archive.dump());
  ASSERT_TRUE(objects);
  EXPECT_EQ(objects->size(), 2u);
  auto holder = std::make_shared<Profile>();
  holder->friends = {person("x")};
  auto encoded = json::parse(Archiver::archivedData(holder));
  // Appends a bare Badge to friends; decodeObjects<Profile> skips it, so only the one real friend
  // remains.
  encoded["root"]["friends"].push_back(json{{"$class", "TestBadge"}});
  EXPECT_EQ(Archiver::unarchiveObject<Profile>(encoded.dump())->friends.size(), 1u);
}

TEST_F(ArchiveTest, DamagedArchivesGiveNullOrFallbacks) {
  // Each input fails in its own way: empty, not JSON, missing keys, an empty array, an "$archive"
  // other than 1, a class that is not a string, and a root that is not an object.
  for (const char* bad : {"", "garbage", "{}", "[]", R"({"$archive": 2, "root": {"$class": "TestProfile"}})",
                          R"({"$archive": 1, "root": {"$class": 5}})", R"({"$archive": 1, "root": "text"})"}) {
    EXPECT_EQ(Archiver::unarchiveObject(bad), nullptr) << bad;
    EXPECT_EQ(Archiver::unarchiveObjects(bad), std::nullopt) << bad;
  }
  // Damage limited to single fields inside a valid archive: the object still decodes, and each
  // field converts or falls back on its own, e.g. the text "12" gives age 12 and "yes" gives true,
  // while "x" leaves score at 0.
  auto p = Archiver::unarchiveObject<Profile>(R"({"$archive": 1, "root": {"$class": "TestProfile",
      "name": {"x": 1}, "age": "12", "score": "x", "vip": "yes", "avatar": {"$data": "!!"},
      "tags": ["a", 3, null], "best": {"$class": "TestBadge"}, "friends": {"a": 1}}})");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, std::nullopt);
  EXPECT_EQ(p->age, 12);
  EXPECT_EQ(p->score, 0);
  EXPECT_TRUE(p->vip);
  EXPECT_EQ(p->avatar, std::nullopt);
  // Entries that are not strings are dropped, not the whole field: ["a", 3, null] keeps only "a".
  EXPECT_EQ(p->tags, std::vector<std::string>{"a"});
  EXPECT_EQ(p->best, nullptr);
  EXPECT_TRUE(p->friends.empty());
}

// A Profile whose best is itself must still encode and decode; the restored chain is expected to
// end somewhere between 10 and 200 levels, not at a fixed depth.
TEST_F(ArchiveTest, ACycleIsCutInsteadOfOverflowingTheStack) {
  auto p = person("loop");
  p->best = p;
  auto back = Archiver::unarchiveObject<Profile>(Archiver::archivedData(p));
  // Resetting best breaks the in-memory self-reference so p can be freed.
  p->best.reset();
  ASSERT_TRUE(back);
  int depth = 0;
  for (auto q = back; q; q = q->best) ++depth;
  EXPECT_GT(depth, 10);
  EXPECT_LT(depth, 200);
  // Break the restored chain iteratively.
  while (back) back = std::exchange(back->best, nullptr);
}

}  // namespace
