/*
 * Tests the chat store reached through BHDBManager, plus PCM-to-WAV conversion. Conversations are
 * stored with no unique key, and messages are appended to the first conversation with their id.
 * Channels keep their already stored conversations, and setting the current role removes the other
 * roles. A store written without a schema version is migrated on open, and an unreadable one is
 * moved aside. The helpers build conversations, text messages from "0" to "1", and the ordered
 * texts of a conversation.
 */
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "kestrel/chat/data/bh_chat_objects.h"
#include "kestrel/chat/data/bh_db_manager.h"
#include "kestrel/chat/data/bh_pcm_to_wav.h"
#include "kestrel/core/models/tool_models.h"
#include "platform/base/files.h"
#include "platform/base/sandbox.h"
#include "platform/store/sqlite.h"
#include "tests/support/fixture.h"

namespace {

using ChatStoreTest = test::KestrelTest;

std::shared_ptr<BHConversation> chatTestConversation(const std::string& id, const std::string& name) {
  auto conversation = std::make_shared<BHConversation>();
  conversation->conversationId = id;
  conversation->conversationName = name;
  return conversation;
}

std::shared_ptr<BHMessage> chatTestMessage(const std::string& conversationId, const std::string& text) {
  return BHMessage::initWithConversationID(conversationId, std::string("0"), std::string("1"), BHMessageBody::initWithText(text));
}

// Assumes every message has a text body, which holds for the messages these tests create.
std::vector<std::string> chatTestTexts(const BHConversation& conversation) {
  std::vector<std::string> out;
  for (auto& m : conversation.messages.all()) out.push_back(m->body->textBody->text.value_or(""));
  return out;
}

TEST_F(ChatStoreTest, MessagesJoinTheFirstConversationWithTheirIdAndAreSentByThePlayer) {
  auto first = chatTestConversation("7", "first");
  auto second = chatTestConversation("7", "second");
  ASSERT_TRUE(BHDBManager::addConversasion(first));
  ASSERT_TRUE(BHDBManager::addConversasion(second));
  EXPECT_EQ(BHDBManager::defaultDB()->objects<BHConversation>().count(), 2u);  // no key: stored twice

  auto hello = chatTestMessage("7", "hello");
  EXPECT_EQ(hello->direction, 0);
  // A new message is stamped with the virtual clock in milliseconds, so advancing 0.25 s below
  // moves the next stamp by 250 ms.
  EXPECT_EQ(hello->timestamp, static_cast<std::int64_t>(kStartTime * 1000));
  EXPECT_EQ(hello->from, "0");
  EXPECT_EQ(hello->to, "1");
  EXPECT_EQ(hello->body->type, BHMessageBody::Text);
  EXPECT_TRUE(BHDBManager::addMessage(hello));
  advance(0.25);
  EXPECT_TRUE(BHDBManager::addMessage(chatTestMessage("7", "again")));
  EXPECT_EQ(chatTestTexts(*first), (std::vector<std::string>{"hello", "again"}));
  EXPECT_TRUE(second->messages.empty());
  EXPECT_EQ(first->messages.at(1)->timestamp, static_cast<std::int64_t>(kStartTime * 1000) + 250);

  // No conversation with the id: nothing is stored, and the caller is told.
  EXPECT_FALSE(BHDBManager::addMessage(chatTestMessage("nobody", "lost")));
  // Two stored messages show the refused one left no row behind.
  EXPECT_EQ(BHDBManager::defaultDB()->objects<BHMessage>().count(), 2u);

  // insertMessage puts a message first.
  EXPECT_TRUE(first->insertMessage(chatTestMessage("7", "zero")));
  EXPECT_EQ(chatTestTexts(*first), (std::vector<std::string>{"zero", "hello", "again"}));

  // A new launch reads the same history back.
  relaunch();
  // The store is read fresh after relaunch, and the first conversation is the one added first.
  auto stored = BHDBManager().allConversations().first();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->conversationName, "first");
  EXPECT_EQ(chatTestTexts(*stored), (std::vector<std::string>{"zero", "hello", "again"}));
}

TEST_F(ChatStoreTest, ChannelsKeepTheirStoredConversationsAndSumTheUnreadCounts) {
  auto stored = chatTestConversation("1", "stored");
  stored->unreadMessagesCount = 2;
  ASSERT_TRUE(BHDBManager::addConversasion(stored));
  auto channel = std::make_shared<BHGameChannel>();
  channel->channelName = "game";
  EXPECT_EQ(channel->getUnreadConvasationCount(), 0);
  auto fresh = chatTestConversation("2", "fresh");
  fresh->unreadMessagesCount = 3;
  // The list's append reports no error on success, hence ASSERT_FALSE. The unread counts sum to 2
  // + 3 = 5.
  ASSERT_FALSE(channel->gameCnversationList.append(stored));
  ASSERT_FALSE(channel->gameCnversationList.append(fresh));
  EXPECT_EQ(channel->getUnreadConvasationCount(), 5);
  ASSERT_TRUE(BHDBManager::addGameChannel(channel));
  // Two conversations in total: the already stored one is kept rather than copied, and only the
  // fresh one is added.
  EXPECT_EQ(BHDBManager::defaultDB()->objects<BHConversation>().count(), 2u);
  EXPECT_EQ(channel->gameCnversationList.at(0), stored);
  EXPECT_EQ(channel->getUnreadConvasationCount(), 5);
}

TEST_F(ChatStoreTest, SettingTheCurrentRoleLeavesOnlyThatRoleAndFriendsKnowTheirRoles) {
  EXPECT_FALSE(TVQGameChatDBManager::currentRole());
  for (const char* name : {"a", "b", "c"}) {
    TVQGameRoleItem item;
    item.roleName = name;
    // An integer role id of 42 becomes the string "42" in the stored role.
    item.roleId = ModelValue::integer(42);
    auto role = TVQGameRoleRealmItem::initWithRoleItem(item);
    EXPECT_EQ(role->roleId, "42");
    auto db = BHDBManager::defaultDB();
    ASSERT_FALSE(db->write([&] { return db->add(role); }));
  }
  auto mine = std::make_shared<TVQGameRoleRealmItem>();
  mine->name = "mine";
  auto buddy = std::make_shared<TVQGameFriendRealmItem>();
  buddy->name = "buddy";
  buddy->goup = "friends";
  ASSERT_FALSE(mine->friendsItemArray.append(buddy));
  TVQGameChatDBManager::setCurrentRole(mine);
  // Three roles were stored above, and setting the current role leaves only it.
  EXPECT_EQ(BHDBManager::defaultDB()->objects<TVQGameRoleRealmItem>().count(), 1u);
  EXPECT_EQ(TVQGameChatDBManager::currentRole(), mine);
  ASSERT_EQ(buddy->owners.all().size(), 1u);
  EXPECT_EQ(buddy->owners.all().front(), mine);
}

// The store of a build that kept no schema version: fewer columns, and its own messages
// given a random side.
TEST_F(ChatStoreTest, AStoreFromAnOlderBuildOpensWithAllItsMessages) {
  // The old store is written with raw SQL at the default path before the manager opens it for the
  // first time.
  store::SqliteConnection old;
  ASSERT_FALSE(old.open(chatStoreDefaultPath()));
  ASSERT_FALSE(old.execute(
      "CREATE TABLE BHTextMessageBody (_key INTEGER PRIMARY KEY, text TEXT);"
      "CREATE TABLE BHMessageBody (_key INTEGER PRIMARY KEY, type INTEGER, textBody INTEGER);"
      "CREATE TABLE BHMessage (_key INTEGER PRIMARY KEY, conversationId TEXT, direction INTEGER, \"from\" TEXT,"
      "  \"to\" TEXT, timestamp INTEGER, body INTEGER);"
      "CREATE TABLE BHConversation (_key INTEGER PRIMARY KEY, conversationId TEXT, conversationName TEXT);"
      "CREATE TABLE BHConversation__messages (owner INTEGER NOT NULL, pos INTEGER NOT NULL, target INTEGER NOT NULL);"
      "INSERT INTO BHConversation VALUES (1, '0', 'old friends');"
      "INSERT INTO BHTextMessageBody VALUES (1, 'first'), (2, 'second'), (3, 'reply');"
      "INSERT INTO BHMessageBody VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3);"
      "INSERT INTO BHMessage VALUES (1, '0', 1, '0', '1', 1600000000000, 1), (2, '0', 0, '0', '1', 1600000001000, 2),"
      "  (3, '0', 1, 'them', '0', 1600000002000, 3);"
      "INSERT INTO BHConversation__messages VALUES (1, 0, 1), (1, 1, 2), (1, 2, 3);"));
  old.close();

  auto db = BHDBManager::defaultDB();
  ASSERT_TRUE(db);
  EXPECT_TRUE(BHDBManager::defaultDBOpenReport().migrated);
  EXPECT_FALSE(BHDBManager::defaultDBOpenReport().movedAsidePath);
  EXPECT_EQ(db->schemaVersion(), kChatStoreSchemaVersion);
  auto conversation = db->objects<BHConversation>().first();
  ASSERT_TRUE(conversation);
  EXPECT_EQ(chatTestTexts(*conversation), (std::vector<std::string>{"first", "second", "reply"}));
  std::vector<int> directions;
  for (auto& m : conversation->messages.all()) directions.push_back(m->direction);
  // The first row was stored with direction 1 but from "0". After opening it reads 0, while the
  // row from "them" keeps 1.
  EXPECT_EQ(directions, (std::vector<int>{0, 0, 1}));
  // Columns missing from the old table read as their defaults: zero unread and no description.
  EXPECT_EQ(conversation->unreadMessagesCount, 0);
  EXPECT_FALSE(conversation->conversationDescription);
  // The migrated conversation still takes new messages, since its id "0" matches.
  EXPECT_TRUE(BHDBManager::addMessage(chatTestMessage("0", "new")));
  EXPECT_EQ(conversation->messages.size(), 4u);
}

TEST_F(ChatStoreTest, AnUnreadableStoreIsKeptAsideAndANewOneTakesItsPlace) {
  base::files::createDirectories(base::files::deletingLastComponent(chatStoreDefaultPath()));
  // 2048 bytes of 0x7f cannot be opened as a store. The first use of the manager moves them aside,
  // and the report's path holds them unchanged.
  ASSERT_TRUE(base::files::writeAtomic(chatStoreDefaultPath(), std::string(2048, '\x7f')));
  ASSERT_TRUE(BHDBManager::addConversasion(chatTestConversation("0", "new")));
  auto report = BHDBManager::defaultDBOpenReport();
  ASSERT_TRUE(report.movedAsidePath);
  EXPECT_EQ(base::files::read(*report.movedAsidePath), std::string(2048, '\x7f'));
}

TEST_F(ChatStoreTest, APcmFileGetsAWavCopyWithItsHeader) {
  std::string pcm = root() + "/clip.pcm";
  ASSERT_TRUE(base::files::writeAtomic(pcm, std::string(32000, '\1')));
  auto wav = BHPcmToWav::getAndCreatePlayableFileFromPcmData(pcm);
  ASSERT_TRUE(wav);
  EXPECT_EQ(*wav, base::files::join(base::Sandbox::library(), "clip.wav"));
  auto data = *base::files::read(*wav);
  // A 44-byte header plus the 32,000 PCM bytes. The RIFF size at offset 4 is the total minus 8,
  // which is 32,036.
  ASSERT_EQ(data.size(), 32044u);
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 3])) << 24;
  };
  EXPECT_EQ(data.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(4), 32036u);
  EXPECT_EQ(data.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(24), 16000u);
  // The byte rate is twice the 16,000 sample rate, two bytes per frame. The data size at offset 40
  // equals the PCM length, and the PCM starts at byte 44.
  EXPECT_EQ(u32(28), 32000u);
  EXPECT_EQ(data.substr(36, 4), "data");
  EXPECT_EQ(u32(40), 32000u);
  EXPECT_EQ(data[44], '\1');
  // A missing source gives no copy.
  EXPECT_FALSE(BHPcmToWav::getAndCreatePlayableFileFromPcmData(root() + "/missing.pcm"));
}

TEST_F(ChatStoreTest, APcmFileTooLongForTheWaveHeaderGetsNoCopy) {
  // The header's sizes are 32 bits; one byte more than they can say is refused, and no file is
  // left. The source is a hole, so nothing of it is on the disk.
  const std::string pcm = root() + "/long.pcm";
  ASSERT_TRUE(base::files::writeAtomic(pcm, ""));
  // With UINT32_MAX - 35 data bytes, the RIFF size (data + 36) would be 2^32, one past what 32
  // bits hold.
  std::filesystem::resize_file(pcm, std::uintmax_t{UINT32_MAX} - 35);
  EXPECT_FALSE(BHPcmToWav::getAndCreatePlayableFileFromPcmData(pcm));
  // The refusal leaves no partial .wav in the library folder.
  EXPECT_FALSE(base::files::exists(base::files::join(base::Sandbox::library(), "long.wav")));
}

}  // namespace
