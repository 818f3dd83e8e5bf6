// A step told to the reads of a count: taken by a read filled before its request left, never by
// one filled since (which has it in already), once however many screens hold the read, never on
// a count not read, and kept apart for each count of one read.
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "kestrel/core/helpers/count_step.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"

namespace {

using Channel = TVQGameChannelItem;
using User = TVQGameChannelUserProfileChannelUserInfoModel;

std::shared_ptr<Channel> channelRead(const nlohmann::json& count) {
  auto channel = std::make_shared<Channel>();
  EXPECT_TRUE(channel->fill({{"channel_id", "1"}, {"feed_num", count}}));
  return channel;
}

TEST(CountStepTest, AToldStepIsTakenOnceByTheReadsFromBeforeItsRequest) {
  registerCoreModels();
  auto before = channelRead(21);
  const unsigned long long asked = askOrder();  // the delete leaves
  auto after = channelRead("20");               // a pull-down read since: the delete is in it

  EXPECT_TRUE(CountStep<Channel>::told(*before, &Channel::feed_num, -1, asked));
  EXPECT_EQ(before->feed_num, ModelValue::integer(20)) << "a number stays a number";
  EXPECT_FALSE(CountStep<Channel>::told(*before, &Channel::feed_num, -1, asked)) << "a second screen holding the read";
  EXPECT_EQ(before->feed_num.longLongValue(), 20);
  EXPECT_FALSE(CountStep<Channel>::told(*after, &Channel::feed_num, -1, asked));
  EXPECT_EQ(after->feed_num, ModelValue("20"));

  // Another request's step is its own; a copy of the read knows what the read took.
  const unsigned long long next = askOrder();
  auto copy = std::make_shared<Channel>(*before);
  EXPECT_FALSE(CountStep<Channel>::told(*copy, &Channel::feed_num, -1, asked));
  EXPECT_TRUE(CountStep<Channel>::told(*copy, &Channel::feed_num, 1, next));
  EXPECT_EQ(copy->feed_num.longLongValue(), 21);

  // A count never read takes no step; one at 0 goes no lower. A read the app made itself (never
  // filled) counts as read before every request.
  auto unread = std::make_shared<Channel>();
  unread->channelID = "1";
  EXPECT_FALSE(CountStep<Channel>::told(*unread, &Channel::feed_num, 1, askOrder()));
  EXPECT_TRUE(unread->feed_num.isNil());
  unread->feed_num = "0";
  EXPECT_FALSE(CountStep<Channel>::told(*unread, &Channel::feed_num, -1, askOrder()));
  EXPECT_EQ(unread->feed_num, ModelValue("0"));
  EXPECT_TRUE(CountStep<Channel>::told(*unread, &Channel::feed_num, 1, askOrder()));
  EXPECT_EQ(unread->feed_num, ModelValue("1"));
}

// One request may move several counts of one read (a post deleted: its author's posts and
// works): each count takes its step once.
TEST(CountStepTest, OneRequestStepsEachCountOfAReadOnce) {
  registerCoreModels();
  auto user = std::make_shared<User>();
  ASSERT_TRUE(user->fill({{"uid", "1001"}, {"follow_num", 3}, {"fans_num", 5}}));
  const unsigned long long asked = askOrder();
  EXPECT_TRUE(CountStep<User>::told(*user, &User::follow_num, 1, asked));
  EXPECT_TRUE(CountStep<User>::told(*user, &User::fans_num, 1, asked));
  EXPECT_FALSE(CountStep<User>::told(*user, &User::fans_num, 1, asked));
  EXPECT_EQ(user->follow_num.longLongValue(), 4);
  EXPECT_EQ(user->fans_num.longLongValue(), 6);

  // The page that asked takes its own step on the read it asked against; told the same step
  // afterwards (its change comes back to every screen), the read does not take it again.
  CountStep<User> step(user);
  EXPECT_EQ(step.take(user, &User::fans_num, -1), 5);
  EXPECT_FALSE(CountStep<User>::told(*user, &User::fans_num, -1, step.order()));
  EXPECT_EQ(user->fans_num.longLongValue(), 5);
}

}  // namespace
