// The reply rule of the personal centre's lists: which rows a page keeps, when paging ends,
// what a failure shows (over an empty list, the network-failure view, never the blank view),
// and that a failed page is asked again.
#include <gtest/gtest.h>

#include "kestrel/core/models/community_models.h"
#include "kestrel/personal/centre/personal_list_reply.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/window/application.h"
#include "tests/kestrel/uikit/uikit_test_support.h"

namespace {

class ReplyRulePage : public TVQBasePullDownRefreshTableViewController {
 public:
  // loadMoreRefreshed is set and pullDownRefreshed cleared before any case runs, so every reply is
  // applied with these two flags as they stand here.
  ReplyRulePage() {
    loadMoreRefreshed = true;
    pullDownRefreshed = false;
  }
};

class PersonalListReplyTest : public test::UIKitTest {
 protected:
  std::shared_ptr<ReplyRulePage> page() {
    auto list = std::make_shared<ReplyRulePage>();
    showInNavigation(list);
    return list;
  }
  // Rows are attached only when succeed is true, so a failed reply never carries parsed rows,
  // whatever `rows` says; each row is a default TVQGameFeedItem.
  static std::shared_ptr<TVQGameListHttpResponseResult> reply(bool succeed, size_t rows, long long total) {
    auto result = std::make_shared<TVQGameListHttpResponseResult>();
    result->succeed = succeed;
    result->totalCount = total;
    std::vector<std::shared_ptr<JSONModel>> models;
    for (size_t i = 0; i < rows; ++i) models.push_back(std::make_shared<TVQGameFeedItem>());
    if (succeed) result->parseResponseObject = models;
    return result;
  }
  // Returns the label text, falling back to the details text; with no HUD on the key window, or a
  // hidden one, it returns "", which is what a case expecting no notice compares against.
  std::string windowNotice() {
    auto hud = ui::ProgressHUD::HUDForView(ui::Application::shared()->keyWindow());
    if (!hud || hud->isHidden()) return "";
    return hud->labelText().value_or(hud->detailsLabelText().value_or(""));
  }
};

TEST_F(PersonalListReplyTest, PagesTotalsAndFailuresFollowTheRule) {
  // Refused is a reply with succeed false and no error; RefusedWithWords adds the reply's own
  // message; NoNetwork and EmptyError pass an error, with text and with empty text.
  enum Outcome { Success, Refused, RefusedWithWords, NoNetwork, EmptyError };
  // page and held are the list's state before the reply, expect* its state after. Page 0 replaces
  // the held rows (4 held, 3 returned leaves 3) while a later page appends (2 held plus 2 leaves
  // 4). A failed page 2 steps back to 1, so the same page is asked for again.
  struct Case {
    const char* name;
    long long page;
    size_t held;
    Outcome outcome;
    size_t rows;
    long long total;
    size_t expectRows;
    long long expectPage;
    bool ended;
    std::string notice;
  } cases[] = {
      {"first page holds the total", 0, 4, Success, 3, 3, 3, 0, true, ""},
      {"first page short of the total", 0, 0, Success, 2, 5, 2, 0, false, ""},
      {"later page appends", 1, 2, Success, 2, 5, 4, 1, false, ""},
      {"last page reaches the total", 2, 4, Success, 1, 5, 5, 2, true, ""},
      {"failed later page steps back and stays open", 2, 4, NoNetwork, 0, 0, 4, 1, false, "网络不给力"},
      {"refused first page keeps the rows, says so", 0, 4, Refused, 0, 0, 4, 0, false, kPersonalListLoadFailedMessage},
      {"refused later page steps back", 1, 3, Refused, 0, 0, 3, 0, false, kPersonalListLoadFailedMessage},
      {"a refusal's own words", 0, 2, RefusedWithWords, 0, 0, 2, 0, false, "列表维护中"},
      {"failure without a text", 0, 0, EmptyError, 0, 0, 0, 0, false, kPersonalListLoadFailedMessage},
      {"empty list", 0, 0, Success, 0, 0, 0, 0, true, ""},
  };
  // Each case builds and shows a fresh page, so rows, views and notices do not carry from one case
  // to the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = page();
    // These rows stand for pages already loaded before the reply arrives.
    for (size_t i = 0; i < c.held; ++i) list->dataSource().emplace_back(std::shared_ptr<JSONModel>(std::make_shared<TVQGameFeedItem>()));
    list->requestCurrentPage = c.page;
    std::optional<base::Error> error;
    if (c.outcome == NoNetwork) error = base::Error("com.tvqgame.ErrorDomain", 404, "网络不给力");
    if (c.outcome == EmptyError) error = base::Error("com.tvqgame.ErrorDomain", 404, "");
    auto answer = reply(c.outcome == Success, c.rows, c.total);
    if (c.outcome == RefusedWithWords) answer->message = "列表维护中";
    // The request is built from the list after requestCurrentPage is set, so it asks for the
    // case's page.
    const bool succeeded = applyPersonalListReply(*list, listPageRequest(*list), answer, error);
    EXPECT_EQ(succeeded, c.outcome == Success);
    EXPECT_EQ(list->dataSource().size(), c.expectRows);
    EXPECT_EQ(list->requestCurrentPage, c.expectPage);
    EXPECT_EQ(list->loadMoreControl()->noMoreDataForLoaded(), c.ended);
    EXPECT_EQ(windowNotice(), c.notice);
    // An empty list says which it is: nothing there, or a load that failed (a tap loads again).
    auto blank = UIViewControllerAdditions::blankView(*list);
    // The blank view shows only when the list ends empty after a success ("empty list"); with rows
    // held it stays off.
    EXPECT_EQ(blank && !blank->isHidden() && blank->superview(), c.expectRows == 0 && c.outcome == Success);
    auto failed = UIViewControllerAdditions::netFailedView(*list);
    // An empty list after any failure shows the network-failure view instead, e.g. "failure
    // without a text": 0 rows and the fallback message.
    EXPECT_EQ(failed && !failed->isHidden() && failed->superview(), c.expectRows == 0 && c.outcome != Success);
    // Without this wait the HUD of one case could still be visible when the next case reads
    // windowNotice.
    settle(3);  // the notice goes
  }
}

}  // namespace
