// The gift bag rows of layout files: the claim row's button by the bag's state, its claim
// against kestrel-services (the code kept and shown, the lists told), and the copy buttons of
// the claim row and of "我的礼包"'s row.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/tool_models.h"
#include "kestrel/games/gifts/gift_code_cells.h"
#include "kestrel/games/gifts/tvq_game_gift_bag_table_view_controller.h"
#include "kestrel/games/gifts/tvq_my_gift_bag_view_controller.h"
#include "platform/base/notification_center.h"
#include "platform/base/pasteboard.h"
#include "tests/kestrel/games/games_screen_test.h"

namespace {

using DetailCell = TVQGameMyGameGiftDetailCell;

// Fixture over the games screen harness; its helpers build detail items by hand and read a cell's
// claim button, so the state checks need no server reply.
class GiftCodeCellsTest : public test::GamesScreenTest {
 protected:
  // Builds a detail item from an id, a status string, a claim flag and a code; the game name is
  // always 霜庭旧梦, which the state test expects in the name label.
  static std::shared_ptr<TVQGameGameGiftBagDetailItem> bag(const char* id, const char* status, bool claimed,
                                                            const char* code = "") {
    auto item = std::make_shared<TVQGameGameGiftBagDetailItem>();
    item->giftBagId = std::string(id);
    item->card_status = std::string(status);
    item->user_get = claimed;
    item->code = std::string(code);
    item->game_name = std::string("霜庭旧梦");
    return item;
  }
  // The cell holds its views as weak pointers, so lock() yields the button only while the loaded
  // cell keeps it; a button with no Normal title reads as an empty string.
  static std::string titleOf(const DetailCell& cell) {
    return cell.getCodeBtn.lock()->title(ui::ControlState::Normal).value_or("");
  }
};

// The negative statuses and "7" each disable the button under their own title; only an unclaimed
// "0" offers an enabled 领取. Visibility follows the claim flag alone: status "7" reads 已领取 yet
// keeps the button shown and the code and copy button hidden.
TEST_F(GiftCodeCellsTest, TheClaimRowsButtonFollowsTheBagsState) {
  const struct {
    const char* status;
    bool claimed;
    const char* title;
    bool enabled;
  } cases[] = {{"-3", false, "已领完", false}, {"-2", false, "已结束", false}, {"-1", false, "未开始", false},
               {"7", false, "已领取", false},  {"0", true, "已领取", false},   {"0", false, "领取", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.status) + (c.claimed ? " claimed" : ""));
    // Each case loads a fresh cell from its layout, so nothing set by the previous case's item
    // carries over.
    auto cell = DetailCell::loadNib();
    ASSERT_TRUE(cell);
    cell->setDetailItem(bag("2", c.status, c.claimed, "CODE-1"));
    EXPECT_EQ(titleOf(*cell), c.title);
    EXPECT_EQ(cell->getCodeBtn.lock()->isEnabled(), c.enabled);
    EXPECT_EQ(cell->getCodeBtn.lock()->isHidden(), c.claimed);
    EXPECT_EQ(cell->codeLabel.lock()->isHidden(), !c.claimed);
    EXPECT_EQ(cell->CodeCopyBtn.lock()->isHidden(), !c.claimed);
    EXPECT_EQ(cell->nameLabel.lock()->text(), "霜庭旧梦");
  }
  auto cell = DetailCell::loadNib();
  // With a claimed item and its code, copying puts exactly that code on the general pasteboard;
  // setting status "1" afterwards hides the claim button.
  cell->setDetailItem(bag("2", "0", true, "CODE-1"));
  cell->copyBtnClicked();
  EXPECT_EQ(base::Pasteboard::general()->string(), "CODE-1");
  cell->setGiftStatus("1");
  EXPECT_TRUE(cell->getCodeBtn.lock()->isHidden());
}

// The claim goes through kestrel-services, and the reload notification is how the lists learn of
// it; the test catches that notification to compare what was told with the item the cell holds.
TEST_F(GiftCodeCellsTest, AClaimFromTheRowKeepsTheCodeAndTellsTheLists) {
  auto cell = DetailCell::loadNib();
  auto item = bag("2", "0", false);
  cell->setDetailItem(item);
  std::shared_ptr<TVQGameGameGiftBagItem> told;
  // Only the token's address is used, as the observer's identity, so the same address can remove
  // the observer once the claim has been told.
  int token = 0;
  base::NotificationCenter::defaultCenter().addObserver(&token, kGiftBagReloadNotification, nullptr,
                                                        [&](const base::Notification& notification) {
                                                          told = notification.value<std::shared_ptr<TVQGameGameGiftBagItem>>("item");
                                                        });
  // Nobody logged in: nothing is claimed.
  cell->getGiftBtnClicked();
  runUntilIdle();
  EXPECT_FALSE(item->user_get);

  games.logIn("player1");
  cell->getGiftBtnClicked();
  ASSERT_TRUE(waitFor([&] { return told != nullptr; }));
  base::NotificationCenter::defaultCenter().removeObserver(&token);
  EXPECT_TRUE(item->user_get);
  EXPECT_FALSE(item->code.description().empty());
  EXPECT_EQ(cell->codeLabel.lock()->text(), item->code.description());
  EXPECT_FALSE(cell->CodeCopyBtn.lock()->isHidden());
  EXPECT_TRUE(cell->getCodeBtn.lock()->isHidden());
  EXPECT_EQ(told->giftBagId, "2");
  EXPECT_TRUE(told->user_get);
  EXPECT_EQ(told->code, item->code);
  // The service's store must hold exactly one code of card 2 for uid '1001', and it must be the
  // same text the cell kept.
  auto held = games.running->context().store().query("SELECT code FROM gift_codes WHERE card_id = 2 AND uid = '1001'", {});
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0]["code"], item->code.description());
}

// Rows loaded from layout files: the row of 我的礼包 and a detail section row.
TEST_F(GiftCodeCellsTest, TheLayoutFileRowsShowTheirTextsAndCopyTheCode) {
  auto row = TVQGameMyGameGiftCell::loadNib();
  ASSERT_TRUE(row);
  // A row loaded from its layout has only its layout-bound views: the code-built avatar stays
  // null, while the layout's image view already has an image.
  EXPECT_FALSE(row->avatarImageView);  // none of the code-built views
  EXPECT_TRUE(row->gameAvatarImage.lock()->image());
  row->setGameName("霜庭旧梦");
  row->setUpStr("新手礼包");
  row->setDownStr("ABCD-1234");
  EXPECT_EQ(row->nameLabel.lock()->text(), "霜庭旧梦");
  EXPECT_EQ(row->subTitle_up.lock()->text(), "新手礼包");
  // Copying takes the text that was set as the lower string.
  row->copyCodeClicked();
  EXPECT_EQ(base::Pasteboard::general()->string(), "ABCD-1234");

  auto section = TVQGiftBagDetailCell::loadNib();
  ASSERT_TRUE(section);
  section->setCellWithTitle("礼包内容", "坐骑一匹");
  EXPECT_EQ(section->titleLabel.lock()->text(), "礼包内容");
  EXPECT_EQ(section->detaiLabel.lock()->text(), "坐骑一匹");
}

}  // namespace
