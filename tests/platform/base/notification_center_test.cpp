/*
 * Checks the process-wide notification center: observers filtered by name and sender, user info
 * passed to blocks, and removal by token or by owner. Also covers removal during a post, and
 * registrations that end when a weakly held listener or owner goes away. Every test shares
 * defaultCenter(), so the count of zero at the end of the first test assumes no earlier observer
 * remains.
 */
#include "platform/base/notification_center.h"

#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace {

using base::Notification;
using base::NotificationCenter;

class NotificationCenterTest : public test::KestrelTest {};

// Member-function observer for the weak registration; count tells how many posts reached it.
struct Listener {
  int count = 0;
  void onNote(const Notification&) { ++count; }
};

TEST_F(NotificationCenterTest, SenderFilterUserInfoAndRemoval) {
  auto& center = NotificationCenter::defaultCenter();
  auto sender = std::make_shared<int>(1);
  auto other = std::make_shared<int>(2);
  int any = 0, fromSender = 0;
  std::string info;
  // A null sender accepts any sender, so this block hears both "note" posts; the returned token is
  // its only handle for removal.
  auto token = center.addObserver("note", nullptr, [&](const Notification& n) {
    ++any;
    info = n.value<std::string>("key");
  });
  // Owned by the fixture and filtered to sender's address, so the post from other skips it;
  // removeObserver(this) ends it below.
  center.addObserver(this, "note", sender.get(), [&](const Notification&) { ++fromSender; });

  center.post("note", sender, {{"key", std::string("v")}});
  center.post("note", other);
  center.post("other-name", sender);
  // any is 2 from the two "note" posts, since "other-name" matches neither observer; info was
  // overwritten by the post without user info, where value() of the absent key gives an empty
  // string.
  EXPECT_EQ(any, 2);
  EXPECT_EQ(fromSender, 1);
  EXPECT_EQ(info, "");  // the second post had no user info

  center.removeObserver(token);
  center.post("note", sender);
  EXPECT_EQ(any, 2);
  EXPECT_EQ(fromSender, 2);

  // Ends every registration owned by this, which leaves the center with no observers.
  center.removeObserver(this);
  center.post("note", sender);
  EXPECT_EQ(fromSender, 2);
  EXPECT_EQ(center.observerCount(), 0u);
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalledAndWeakObserverEnds) {
  auto& center = NotificationCenter::defaultCenter();
  int second = 0;
  NotificationCenter::Token secondToken;
  // This block removes the second observer while the same post is dispatching; the second must
  // then not run.
  center.addObserver("n", nullptr, [&](const Notification&) { center.removeObserver(secondToken); });
  secondToken = center.addObserver("n", nullptr, [&](const Notification&) { ++second; });
  center.post("n");
  EXPECT_EQ(second, 0);

  auto listener = std::make_shared<Listener>();
  // The listener is held weakly, so the center does not keep it alive, and a post after reset must
  // skip it.
  center.addObserver(listener, &Listener::onNote, "weak");
  center.post("weak");
  EXPECT_EQ(listener->count, 1);
  listener.reset();
  center.post("weak");  // must not touch the gone listener
}

// An owner's registration ends with the owner, and only its own: the registration of another
// owner under the same name goes on.
TEST_F(NotificationCenterTest, AnOwnersBlockEndsWithItsOwnerAlone) {
  auto& center = NotificationCenter::defaultCenter();
  auto first = std::make_shared<int>(0), second = std::make_shared<int>(0);
  // Capturing the raw pointer instead of the shared_ptr keeps the block from holding its own owner
  // alive, so reset() below really ends the owner.
  center.addObserver(first, "owned", nullptr, [raw = first.get()](const Notification&) { ++*raw; });
  center.addObserver(second, "owned", nullptr, [raw = second.get()](const Notification&) { ++*raw; });
  center.post("owned");
  EXPECT_EQ(*first, 1);
  // Taken after the first post so the check after the owner goes is relative to whatever else the
  // center holds.
  const size_t both = center.observerCount();
  first.reset();
  center.post("owned");  // the gone owner's block is not run, and its registration ends
  EXPECT_EQ(*second, 2);
  EXPECT_EQ(center.observerCount(), both - 1);
}

}  // namespace
