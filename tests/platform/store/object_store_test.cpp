/*
 * Tests an object store that maps schema-described classes onto SQLite tables. It covers adding
 * object graphs with to-one links, ordered lists and inverse links, and reading them back with one
 * live object per row. It also covers cancelled writes, reading columns of another type, queries
 * with bound values, transaction rules, batched commit notifications and schema-version migration.
 * Each class declares its properties in a function-local static schema, and the fixture opens
 * every store at the same path with all five schemas, so a later open in a test sees what an
 * earlier one committed. Changes happen inside write(), or between beginWrite() and cancelWrite().
 */
#include "platform/store/object_store.h"

#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "tests/support/fixture.h"

namespace {

using store::Compare;
using store::ObjectSchemaBuilder;
using store::ObjectStore;
using store::SqlValue;

// Forward declarations are needed because books hold a list of tags and tags hold inverse links
// back to books.
class ShelfTag;
class ShelfBook;

class ShelfAuthor : public store::Object {
 public:
  // Each class exposes its schema statically for configuration and through the virtual override,
  // so the store can find it from a base Object.
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }
  std::optional<std::string> name;
  std::int32_t born = 0;
};

class ShelfBook : public store::Object {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }
  std::optional<std::string> title;
  std::int64_t pages = 0;
  double rating = 0;
  bool lent = false;
  // A to-one link; null means no author, and deleting the linked author clears it.
  std::shared_ptr<ShelfAuthor> author;
  // An ordered to-many list; one tag may appear in the lists of several books.
  store::List<ShelfTag> tags;
};

class ShelfTag : public store::Object {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }
  std::optional<std::string> label;
  // Filled from every stored book whose tags list holds this tag, as declared in the schema below.
  store::LinkingObjects<ShelfBook> books;
};

// A note on a book, after an earlier note: a link to its own class and a chain of two.
class ShelfNote : public store::Object {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }
  std::optional<std::string> text;
  std::shared_ptr<ShelfBook> book;
  std::shared_ptr<ShelfNote> previous;
};

// Keyed by code, so adding a second object with an existing code updates that row instead of
// adding one.
class ShelfCode : public store::Object {
 public:
  static const store::ObjectSchema& schema();
  const store::ObjectSchema& objectSchema() const override { return schema(); }
  std::optional<std::string> code;
  std::int32_t uses = 0;
};

const store::ObjectSchema& ShelfAuthor::schema() {
  // The function-local static is built on the first call only, so every call returns the same
  // schema object that the store configuration points at.
  static const auto s =
      ObjectSchemaBuilder<ShelfAuthor>("ShelfAuthor").add("name", &ShelfAuthor::name).add("born", &ShelfAuthor::born).build();
  return s;
}
const store::ObjectSchema& ShelfBook::schema() {
  static const auto s = ObjectSchemaBuilder<ShelfBook>("ShelfBook")
                            .add("title", &ShelfBook::title, true)
                            .add("pages", &ShelfBook::pages)
                            .add("rating", &ShelfBook::rating)
                            .add("lent", &ShelfBook::lent)
                            .add("author", &ShelfBook::author)
                            .add("tags", &ShelfBook::tags)
                            .build();
  return s;
}
const store::ObjectSchema& ShelfTag::schema() {
  static const auto s = ObjectSchemaBuilder<ShelfTag>("ShelfTag")
                            .add("label", &ShelfTag::label)
                            .linkingObjects("books", &ShelfTag::books, "tags")
                            .build();
  return s;
}
const store::ObjectSchema& ShelfNote::schema() {
  static const auto s = ObjectSchemaBuilder<ShelfNote>("ShelfNote")
                            .add("text", &ShelfNote::text)
                            .add("book", &ShelfNote::book)
                            .add("previous", &ShelfNote::previous)
                            .build();
  return s;
}
const store::ObjectSchema& ShelfCode::schema() {
  static const auto s = ObjectSchemaBuilder<ShelfCode>("ShelfCode")
                            .add("code", &ShelfCode::code)
                            .add("uses", &ShelfCode::uses)
                            .primaryKey("code")
                            .build();
  return s;
}

// Builds an unstored book; the rating defaults to 0 when omitted.
std::shared_ptr<ShelfBook> shelfBook(const std::string& title, std::int64_t pages, double rating = 0) {
  auto book = std::make_shared<ShelfBook>();
  book->title = title;
  book->pages = pages;
  book->rating = rating;
  return book;
}

std::shared_ptr<ShelfTag> shelfTag(const std::string& label) {
  auto tag = std::make_shared<ShelfTag>();
  tag->label = label;
  return tag;
}

class ObjectStoreTest : public test::KestrelTest {
 protected:
  // Every open in a test uses this one file under the fixture root.
  std::string path() const { return root() + "/stores/shelf.store"; }

  store::ObjectStoreConfiguration config(std::uint64_t version = 1) const {
    store::ObjectStoreConfiguration c;
    c.path = path();
    c.schemaVersion = version;
    // The list must include every class reachable through a link or list, including ShelfNote's
    // self-link.
    c.classes = {&ShelfAuthor::schema(), &ShelfBook::schema(), &ShelfTag::schema(), &ShelfNote::schema(),
                 &ShelfCode::schema()};
    return c;
  }

  std::shared_ptr<ObjectStore> open(std::uint64_t version = 1, store::ObjectStoreOpenReport* report = nullptr) {
    auto opened = ObjectStore::open(config(version), report);
    // Failures are reported through EXPECT and a null store is returned, so the calling test keeps
    // running.
    EXPECT_TRUE(opened) << (opened.error ? opened.error->debugDescription() : "");
    return opened ? *opened.value : nullptr;
  }

  static std::vector<std::string> titles(const std::vector<std::shared_ptr<ShelfBook>>& books) {
    std::vector<std::string> out;
    // Null titles become "<nil>", which is how the expected lists below write them.
    for (auto& b : books) out.push_back(b->title.value_or("<nil>"));
    return out;
  }
};

TEST_F(ObjectStoreTest, StoresAGraphWithItsLinksAndListsAndReadsItBackAfterReopening) {
  {
    auto db = open();
    auto author = std::make_shared<ShelfAuthor>();
    author->name = "Ines";
    auto book = shelfBook("Tides", 320, 4.5);
    book->author = author;
    book->lent = true;
    // Appending to an unstored object needs no transaction; an empty optional means success.
    ASSERT_FALSE(book->tags.append(shelfTag("sea")));
    ASSERT_FALSE(book->tags.append(shelfTag("night")));
    // Adding the book also stores its author and tags through the links.
    ASSERT_FALSE(db->write([&] { return db->add(book); }));
    EXPECT_TRUE(book->isStored());
    EXPECT_TRUE(author->isStored());
    EXPECT_EQ(book->tags.size(), 2u);
    EXPECT_TRUE(book->tags.at(0)->isStored());

    // The same row gives the same object while it is held.
    EXPECT_EQ(db->objects<ShelfBook>().first(), book);

    // Inserting at the front of a stored list, then removing from it.
    ASSERT_FALSE(db->write([&] { return book->tags.insert(0, shelfTag("first")); }));
    // After inserting "first" at 0 the list reads first, sea, night, so index 2 removes night.
    ASSERT_FALSE(db->write([&] { return book->tags.removeAt(2); }));
    EXPECT_EQ(db->objects<ShelfTag>().count(), 3u);  // a removed link leaves its object
  }
  auto db = open();
  auto book = db->objects<ShelfBook>().first();
  ASSERT_TRUE(book);
  EXPECT_EQ(book->title, "Tides");
  EXPECT_EQ(book->pages, 320);
  EXPECT_DOUBLE_EQ(book->rating, 4.5);
  EXPECT_TRUE(book->lent);
  ASSERT_TRUE(book->author);
  EXPECT_EQ(book->author->name, "Ines");
  std::vector<std::string> labels;
  for (auto& tag : book->tags.all()) labels.push_back(*tag->label);
  EXPECT_EQ(labels, (std::vector<std::string>{"first", "sea"}));
  // A range past the end of the two-item list is clamped, leaving only index 1.
  EXPECT_EQ(book->tags.range(1, 5).size(), 1u);
  EXPECT_EQ(book->tags.results().whereEqual("label", "sea").count(), 1u);

  // Deleting the linked author empties the link, in the store and in the held object.
  ASSERT_FALSE(db->write([&] { return db->remove(book->author); }));
  // The held author pointer is cleared as well as the column in the stored row.
  EXPECT_FALSE(book->author);
  EXPECT_FALSE(db->objects<ShelfBook>().first()->author);
}

TEST_F(ObjectStoreTest, InverseLinksFollowTheListsThatHoldAnObject) {
  auto db = open();
  auto shared = shelfTag("shared");
  auto a = shelfBook("A", 1);
  auto b = shelfBook("B", 2);
  ASSERT_FALSE(a->tags.append(shared));
  ASSERT_FALSE(b->tags.append(shared));
  // Only stored links count, so the inverse stays empty until the books are added.
  EXPECT_EQ(shared->books.size(), 0u);  // unstored: nothing links to it yet
  ASSERT_FALSE(db->write([&] {
    if (auto e = db->add(a)) return e;
    return db->add(b);
  }));
  // The same tag object appended to two books becomes a single row.
  EXPECT_EQ(db->objects<ShelfTag>().count(), 1u);  // stored once, linked twice
  EXPECT_EQ(titles(shared->books.all()), (std::vector<std::string>{"A", "B"}));

  // Clears only A's list; B still links the tag.
  ASSERT_FALSE(db->write([&] { return a->tags.removeAll(); }));
  EXPECT_EQ(titles(shared->books.all()), (std::vector<std::string>{"B"}));
  ASSERT_FALSE(db->write([&] { return db->remove(b); }));
  // Deleting B invalidates the object still held and drops it from the tag's inverse links.
  EXPECT_TRUE(b->isInvalidated());
  EXPECT_TRUE(shared->books.all().empty());
}

TEST_F(ObjectStoreTest, ARowReadAgainAfterItsObjectWasReleasedGivesAFreshCorrectObject) {
  auto db = open();
  ASSERT_FALSE(db->write([&] {
    auto book = shelfBook("Tides", 320, 4.5);
    book->author = std::make_shared<ShelfAuthor>();
    book->author->name = "Ines";
    return db->add(book);
  }));  // nothing holds the book or its author now
  for (int round = 0; round < 3; ++round) {
    auto book = db->objects<ShelfBook>().first();
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->isStored());
    EXPECT_EQ(book->title, "Tides");
    EXPECT_EQ(book->pages, 320);
    ASSERT_TRUE(book->author);
    EXPECT_EQ(book->author->name, "Ines");
    // While held, every read of the row gives this object, and its author is shared.
    auto again = db->objects<ShelfBook>().where("pages", Compare::Greater, 1).first();
    EXPECT_EQ(again, book);
    EXPECT_EQ(db->objects<ShelfAuthor>().first(), book->author);
    // A change made through a fresh object is saved like any other.
    ASSERT_FALSE(db->write([&] {
      // The year differs each round, so a count of 1 shows that the existing author row was
      // updated rather than another added.
      book->author->born = 1900 + round;
      return db->add(book->author);
    }));
    EXPECT_EQ(db->objects<ShelfAuthor>().where("born", Compare::Equal, 1900 + round).count(), 1u);
  }
}

TEST_F(ObjectStoreTest, ACancelledWriteUnstoresTheObjectsOfItsRowsAndBringsBackDeletedOnes) {
  auto db = open();
  auto kept = shelfBook("Kept", 1);
  ASSERT_FALSE(db->write([&] { return db->add(kept); }));
  const auto keptKey = kept->objectKey();

  ASSERT_FALSE(db->beginWrite());
  // The added book is released at once; readBack is a different object for the same row.
  ASSERT_FALSE(db->add(shelfBook("Released", 2)));  // stored, then no longer held
  auto readBack = db->objects<ShelfBook>().where("title", Compare::Equal, "Released").first();
  ASSERT_TRUE(readBack);
  auto storedAndDeleted = shelfBook("Brief", 3);
  ASSERT_FALSE(db->add(storedAndDeleted));
  // Added and removed within one write, so cancelling must leave it as if it had never been
  // stored.
  ASSERT_FALSE(db->remove(storedAndDeleted));
  db->cancelWrite();
  EXPECT_FALSE(readBack->isStored());
  // A cancelled row's object loses its key, which goes back to 0.
  EXPECT_EQ(readBack->objectKey(), 0);
  EXPECT_FALSE(storedAndDeleted->isStored());
  EXPECT_FALSE(storedAndDeleted->isInvalidated());
  EXPECT_TRUE(kept->isStored());
  EXPECT_EQ(db->objects<ShelfBook>().count(), 1u);

  // Deleting the last row and storing a new one in its place (the same key), then cancelling:
  // the deleted object is the row's object again, the new one is unstored.
  ASSERT_FALSE(db->beginWrite());
  ASSERT_FALSE(db->remove(kept));
  auto replacement = shelfBook("Replacement", 4);
  ASSERT_FALSE(db->add(replacement));
  // Removing the last row makes its key free, and the new row gets that same key.
  EXPECT_EQ(replacement->objectKey(), keptKey);
  db->cancelWrite();
  EXPECT_FALSE(replacement->isStored());
  EXPECT_TRUE(kept->isStored());
  EXPECT_EQ(kept->objectKey(), keptKey);
  // Cancelling makes kept the row's object again, not replacement, even though both had the same
  // key.
  EXPECT_EQ(db->objects<ShelfBook>().first(), kept);
  EXPECT_EQ(db->objects<ShelfBook>().first()->title, "Kept");
}

TEST_F(ObjectStoreTest, LinksReadTheSameOnEveryReadOfAFreshStore) {
  {
    auto db = open();
    auto author = std::make_shared<ShelfAuthor>();
    author->name = "Ines";
    auto book = shelfBook("Tides", 320);
    book->author = author;
    auto first = std::make_shared<ShelfNote>();
    first->text = "one";
    first->book = book;
    auto second = std::make_shared<ShelfNote>();
    second->text = "two";
    second->book = book;
    second->previous = first;
    auto loose = std::make_shared<ShelfNote>();
    loose->text = "loose";
    loose->book = shelfBook("Anonymous", 1);  // no author
    // Adding the notes also adds the books and the author through their links; second's previous
    // is first, already added.
    ASSERT_FALSE(db->write([&]() -> std::optional<base::Error> {
      for (auto& note : {first, second, loose}) {
        if (auto e = db->add(note)) return e;
      }
      return std::nullopt;
    }));
  }
  // A store opened again learns which links are set while it reads; every read, the first
  // included, must give the same graph, with one object per row.
  auto db = open();
  auto describe = [](const std::shared_ptr<ShelfNote>& note) {
    std::string out = note->text.value_or("<nil>") + " on ";
    out += note->book ? note->book->title.value_or("<nil>") : "<no book>";
    out += note->book && note->book->author ? " by " + note->book->author->name.value_or("<nil>") : " by nobody";
    out += note->previous ? " after " + note->previous->text.value_or("<nil>") : "";
    return out;
  };
  const std::vector<std::string> expected{"one on Tides by Ines", "two on Tides by Ines after one",
                                          "loose on Anonymous by nobody"};
  for (int read = 0; read < 3; ++read) {
    auto notes = db->objects<ShelfNote>().all();
    ASSERT_EQ(notes.size(), 3u);
    std::vector<std::string> described;
    for (auto& note : notes) described.push_back(describe(note));
    EXPECT_EQ(described, expected) << "read " << read;
    // all() returns the notes in the order they were added: first, second, loose.
    EXPECT_EQ(notes[1]->previous, notes[0]);
    EXPECT_EQ(notes[0]->book, notes[1]->book);
    auto last = db->objects<ShelfNote>().where("text", Compare::Equal, "two").first();
    EXPECT_EQ(last, notes[1]);
  }
  // The second note alone, with nothing else held: its chain is read whole.
  auto alone = db->objects<ShelfNote>().where("text", Compare::Equal, "two").first();
  ASSERT_TRUE(alone);
  EXPECT_EQ(describe(alone), "two on Tides by Ines after one");
}

TEST_F(ObjectStoreTest, ColumnsOfAnotherTypeReadAsConvertedAndADanglingLinkAsNull) {
  {
    auto db = open();
    auto book = shelfBook("Tides", 320, 4.5);
    book->author = std::make_shared<ShelfAuthor>();
    book->author->name = "Ines";
    ASSERT_FALSE(db->write([&] { return db->add(book); }));
  }
  {
    // What another writer of the file may have left (SQLite keeps what its column cannot convert).
    store::SqliteConnection raw;
    // A raw connection bypasses the store to leave values of the wrong types in the columns.
    ASSERT_FALSE(raw.open(path()));
    // A blob in the text column, a real in an integer column, text in the real and bool columns,
    // and an author key with no matching row.
    ASSERT_FALSE(raw.execute("UPDATE ShelfBook SET title = X'6869', pages = 2.75, rating = 'x', lent = 'yes', author = 999"));
    ASSERT_FALSE(raw.execute("UPDATE ShelfAuthor SET born = -3.9, name = NULL"));
  }
  auto db = open();
  for (int read = 0; read < 2; ++read) {  // the first read of a fresh store and a later one
    auto book = db->objects<ShelfBook>().first();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->title, "hi") << read;  // a blob's bytes
    // The real 2.75 read into an integer property truncates to 2, as -3.9 below truncates toward
    // zero to -3.
    EXPECT_EQ(book->pages, 2) << read;     // a real, truncated
    EXPECT_DOUBLE_EQ(book->rating, 0) << read;  // text in a number: the default
    EXPECT_FALSE(book->lent) << read;
    EXPECT_FALSE(book->author) << read;  // no row 999
    auto author = db->objects<ShelfAuthor>().first();
    ASSERT_TRUE(author);
    EXPECT_EQ(author->born, -3) << read;
    EXPECT_FALSE(author->name) << read;
  }
}

TEST_F(ObjectStoreTest, QueriesFilterSortAndLimitWithBoundValuesOnly) {
  auto db = open();
  ASSERT_FALSE(db->write([&]() -> std::optional<base::Error> {
    for (auto book : {shelfBook("Alpha", 100, 3), shelfBook("Beta", 250, 5), shelfBook("Alphabet", 40, 4),
                      shelfBook("Gamma", 250, 1)}) {
      if (auto e = db->add(book)) return e;
    }
    // An untitled book has a null title and 0 pages, so it matches pages <= 100 and sorts first.
    auto untitled = std::make_shared<ShelfBook>();
    return db->add(untitled);
  }));

  struct Case {
    const char* property;
    Compare compare;
    SqlValue value;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"pages", Compare::Equal, 250, {"Beta", "Gamma"}},
      {"pages", Compare::Greater, 100, {"Beta", "Gamma"}},
      {"pages", Compare::LessOrEqual, 100, {"<nil>", "Alpha", "Alphabet"}},  // nil sorts first
      {"title", Compare::NotEqual, "Beta", {"<nil>", "Alpha", "Alphabet", "Gamma"}},
      {"title", Compare::BeginsWith, "Alpha", {"Alpha", "Alphabet"}},
      {"title", Compare::Contains, "amm", {"Gamma"}},
      {"title", Compare::IsNull, {}, {"<nil>"}},
      {"title", Compare::Equal, "x' OR 1=1 --", {}},
      {"title", Compare::BeginsWith, "%", {}},
  };
  for (const auto& c : cases) {
    auto r = db->objects<ShelfBook>().where(c.property, c.compare, c.value).sorted("title");
    EXPECT_EQ(titles(r.all()), c.expected) << c.property << " " << static_cast<int>(c.compare);
    EXPECT_FALSE(r.error());
  }

  // pages > 50 leaves Alpha, Beta and Gamma; the first sort is the primary order and later ones
  // break ties, so the two 250-page books go Gamma (rating 1) then Beta (rating 5), then Alpha.
  auto sorted = db->objects<ShelfBook>().where("pages", Compare::Greater, 50).sorted("pages", false).sorted("rating");
  EXPECT_EQ(titles(sorted.all()), (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));
  EXPECT_EQ(titles(sorted.limited(2).all()), (std::vector<std::string>{"Gamma", "Beta"}));
  EXPECT_EQ(sorted.limited(2).count(), 2u);
  EXPECT_EQ(sorted.last()->title, "Alpha");

  // A name that is not a property is an error, never SQL.
  auto bad = db->objects<ShelfBook>().whereEqual("pages = 1 OR 1", 1);
  EXPECT_EQ(bad.count(), 0u);
  ASSERT_TRUE(bad.error());
  EXPECT_EQ(bad.error()->code, store::kObjectStoreErrorUnknownName);
  // The table is unchanged, still holding the four titled books and the untitled one.
  EXPECT_EQ(db->objects<ShelfBook>().count(), 5u);
}

TEST_F(ObjectStoreTest, ChangesNeedAWriteTransactionAndACancelledOneLeavesNothing) {
  auto db = open();
  auto book = shelfBook("Draft", 10);
  // add outside a write transaction fails with NotInWrite and leaves the object unstored.
  auto outside = db->add(book);
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->code, store::kObjectStoreErrorNotInWrite);
  EXPECT_FALSE(book->isStored());

  ASSERT_FALSE(db->beginWrite());
  ASSERT_FALSE(db->add(book));
  ASSERT_FALSE(book->tags.append(shelfTag("t")));
  // Cancelling drops both the book's row and the tag appended to it inside the write.
  db->cancelWrite();
  EXPECT_FALSE(book->isStored());
  EXPECT_EQ(db->objects<ShelfBook>().count(), 0u);
  EXPECT_EQ(db->objects<ShelfTag>().count(), 0u);

  ASSERT_FALSE(db->write([&] { return db->add(book); }));
  // Once the book is stored, changing its list needs a write, and the list stays empty.
  auto stored = book->tags.append(shelfTag("late"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->code, store::kObjectStoreErrorNotInWrite);
  EXPECT_EQ(book->tags.size(), 0u);

  // An error from the body cancels the whole transaction.
  auto failed = db->write([&]() -> std::optional<base::Error> {
    if (auto e = db->add(shelfBook("Lost", 1))) return e;
    return base::Error("test", 1, "stop");
  });
  ASSERT_TRUE(failed);
  EXPECT_EQ(db->objects<ShelfBook>().count(), 1u);

  // Saving a stored object again updates its row; a primary key updates instead of adding.
  book->pages = 11;
  auto code = std::make_shared<ShelfCode>();
  code->code = "K1";
  auto again = std::make_shared<ShelfCode>();
  again->code = "K1";
  again->uses = 7;
  // code and again share the key K1, so they end in one row holding the later value, uses 7.
  ASSERT_FALSE(db->write([&]() -> std::optional<base::Error> {
    if (auto e = db->add(book)) return e;
    if (auto e = db->add(code)) return e;
    return db->add(again);
  }));
  EXPECT_EQ(db->objects<ShelfCode>().count(), 1u);
  EXPECT_EQ(db->objectForPrimaryKey<ShelfCode>("K1")->uses, 7);
  // Releasing the held objects makes the next read come from the row, showing that the update to
  // 11 pages was saved.
  book.reset();
  code.reset();
  EXPECT_EQ(db->objects<ShelfBook>().first()->pages, 11);
}

TEST_F(ObjectStoreTest, NotificationsArriveOnTheRunLoopOncePerBatchOfCommitsUntilStopped) {
  auto db = open();
  int calls = 0;
  std::set<std::string> changed;
  auto token = db->addNotificationBlock([&](const store::StoreChange& change) {
    ++calls;
    changed = change.classNames;
  });
  ASSERT_FALSE(db->write([&] { return db->add(shelfBook("One", 1)); }));
  auto tag = shelfTag("x");
  ASSERT_FALSE(db->write([&] { return db->add(tag); }));
  // The callback never runs inside a commit, only later on the run loop.
  EXPECT_EQ(calls, 0);  // never inside the commit
  runUntilIdle();
  EXPECT_EQ(calls, 1);
  // Two commits before the loop ran give one call, with the class names of both.
  EXPECT_EQ(changed, (std::set<std::string>{"ShelfBook", "ShelfTag"}));

  // A write that changes nothing sends no notification.
  ASSERT_FALSE(db->write([] { return std::nullopt; }));  // nothing changed
  runUntilIdle();
  EXPECT_EQ(calls, 1);

  token.stop();
  EXPECT_FALSE(token.isActive());
  ASSERT_FALSE(db->write([&] { return db->add(shelfBook("Two", 2)); }));
  runUntilIdle();
  EXPECT_EQ(calls, 1);
}

TEST_F(ObjectStoreTest, AnOlderFileIsMigratedANewerOrUnreadableOneIsMovedAsideNotLost) {
  {
    auto db = open(1);
    ASSERT_FALSE(db->write([&] { return db->add(shelfBook("Kept", 7)); }));
  }
  // Version 2 runs the migration once, over the kept rows.
  int migrations = 0;
  auto c2 = config(2);
  c2.migration = [&](store::Migration& m) -> std::optional<base::Error> {
    ++migrations;
    EXPECT_EQ(m.oldSchemaVersion, 1u);
    // The multiplier is bound as a parameter; the stored 7 pages become 70.
    return m.connection.execute("UPDATE \"ShelfBook\" SET \"pages\" = \"pages\" * ?", {SqlValue(10)});
  };
  store::ObjectStoreOpenReport report;
  {
    auto db = *ObjectStore::open(c2, &report).value;
    EXPECT_TRUE(report.migrated);
    EXPECT_EQ(db->schemaVersion(), 2u);
    EXPECT_EQ(db->objects<ShelfBook>().first()->pages, 70);
  }
  { auto db = *ObjectStore::open(c2, &report).value; }
  EXPECT_EQ(migrations, 1);

  // A build with version 1 meets the version-2 file: the file is kept aside.
  auto db = open(1, &report);
  ASSERT_TRUE(report.movedAsidePath);
  EXPECT_TRUE(base::files::exists(*report.movedAsidePath));
  EXPECT_EQ(db->objects<ShelfBook>().count(), 0u);
  db.reset();
  auto aside = *report.movedAsidePath;
  c2.path = aside;
  // The file moved aside is already at version 2, so it opens with the version-2 configuration and
  // still holds the book.
  auto old = *ObjectStore::open(c2).value;
  EXPECT_EQ(old->objects<ShelfBook>().first()->title, "Kept");
  old.reset();

  // A file that is no store at all.
  base::files::remove(path());
  // 4096 bytes of one character are not a database; open still succeeds, moving the file aside
  // with its bytes unchanged, and the new store takes writes.
  base::files::writeAtomic(path(), std::string(4096, 'x'));
  db = open(1, &report);
  ASSERT_TRUE(db);
  ASSERT_TRUE(report.movedAsidePath);
  EXPECT_EQ(base::files::read(*report.movedAsidePath), std::string(4096, 'x'));
  EXPECT_FALSE(db->write([&] { return db->add(shelfBook("Fresh", 1)); }));
}

}  // namespace
