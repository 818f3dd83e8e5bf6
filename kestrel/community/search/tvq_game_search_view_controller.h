#pragma once
// The channel search: a text field in the navigation bar; while it is being typed into, each
// text asks the server for matching channels and only the reply for the text now in the field
// is shown (a reply for an older text is dropped). The search key opens the channel whose title
// is exactly the text, else records the text and leads on to the missing-channel page, which
// offers the creation form. The history shows while the field has focus; recommended channels
// show below. Main thread.
#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/community/search/tvq_game_search_history.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/base/error.h"
#include "platform/ui/components/tag_list_view.h"
#include "platform/ui/controls/text_field.h"

class TVQGameSearchResultItem;
class BaseResponseSerialization;
namespace base {
struct Notification;
}

// "search_channel" and "search_recommend_channel", unsigned: a holder whose dataSource is the
// std::shared_ptr<TVQGameSearchResultItem>, or nothing and the error ("do.zod.erezavi" with the
// reply's code and msg for a refusal, the transfer's own error otherwise).
class TVQGameSearchDataSource {
 public:
  using Completion =
      std::function<void(const std::shared_ptr<BaseResponseSerialization>&, const std::optional<base::Error>&)>;
  static void SearchChannelWithParam(const nlohmann::json& parameters, Completion completion);
  static void SearchRecommentChannelWithParam(const nlohmann::json& parameters, Completion completion);
  static std::shared_ptr<TVQGameSearchResultItem> resultOf(const std::shared_ptr<BaseResponseSerialization>& holder);
};

class TVQChannelRecommendDelegate {
 public:
  virtual ~TVQChannelRecommendDelegate() = default;
  virtual void channelDidSelectedItem(const std::shared_ptr<TVQGameChannelItem>& item, long index) = 0;
};

// "频道推荐" and a cloud of channel tags; channels with title_color 1 are highlighted.
class TVQChannelRecommendView : public ui::View {
 public:
  static std::shared_ptr<TVQChannelRecommendView> make(const ui::Rect& frame);
  explicit TVQChannelRecommendView(const ui::Rect& frame);
  void setChannelList(std::vector<std::shared_ptr<TVQGameChannelItem>> list);
  const std::vector<std::shared_ptr<TVQGameChannelItem>>& channelList() const { return list_; }
  std::weak_ptr<TVQChannelRecommendDelegate> delegate;
  const std::shared_ptr<ui::TagListView>& tagList() const { return tags_; }

 private:
  std::vector<std::shared_ptr<TVQGameChannelItem>> list_;
  std::shared_ptr<ui::TagListView> tags_;
};

// "搜不到频道" under its picture, with a "创建频道" button that does nothing; the search page
// keeps it hidden.
class TVQSearchEmptyView : public ui::View {
 public:
  static constexpr double kHeight = 200;
  static std::shared_ptr<TVQSearchEmptyView> searchEmptyView();
  explicit TVQSearchEmptyView(const ui::Rect& frame);
};

class TVQGameSearchViewController : public TVQBaseViewController,
                                    public ui::TextFieldDelegate,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public TVQSearchHistoryTableViewDelegate,
                                    public TVQChannelRecommendDelegate {
 public:
  TVQGameSearchViewController();
  ~TVQGameSearchViewController() override;
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // The block runs only for a successful reply for the text still in the field.
  void searchChannelOperationWithText(const std::string& text,
                                      std::function<void(const std::shared_ptr<TVQGameSearchResultItem>&)> success);
  void navigateToChannel(const std::shared_ptr<TVQGameChannelItem>& item, bool shouldSaveItem);
  void didCreateChannelClickedWithTitle(const std::string& title);
  void saveHistoryRecord(const std::shared_ptr<TVQGameChannelItem>& item);
  void updateHistoryRecord(const std::shared_ptr<TVQGameChannelItem>& item);
  void textChanged();
  // The search key.
  bool shouldReturn(ui::TextField& field) override;
  void didBeginEditing(ui::TextField& field) override;
  void didEndEditing(ui::TextField& field) override;

  void didSelectHistoryRecord(const std::shared_ptr<TVQGameChannelItem>& record) override;
  void didTouchTableViewBackGround() override;
  void channelDidSelectedItem(const std::shared_ptr<TVQGameChannelItem>& item, long index) override;

  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(results_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 43; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

  const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
  const std::vector<std::shared_ptr<TVQGameChannelItem>>& results() const { return results_; }
  const std::vector<std::shared_ptr<TVQGameChannelItem>>& recommentChannelArray() const { return recommended_; }
  const std::shared_ptr<ui::TableView>& resultTableView() const { return resultTable_; }
  const std::shared_ptr<TVQSearchHistoryTableView>& historyView() const { return historyView_; }
  const std::shared_ptr<TVQChannelRecommendView>& recommendView() const { return recommendView_; }

 private:
  void buildTitleView();
  std::shared_ptr<ui::TextField> textField_;
  std::vector<std::shared_ptr<TVQGameChannelItem>> results_, recommended_;
  std::shared_ptr<ui::TableView> resultTable_;
  std::shared_ptr<TVQSearchEmptyView> emptyView_;
  std::shared_ptr<TVQSearchHistoryTableView> historyView_;
  std::shared_ptr<TVQChannelRecommendView> recommendView_;
};

// The page for a text that found no channel: recommended channels and "创建频道".
class TVQGameSearchCreateChannelViewController : public TVQBaseViewController, public TVQChannelRecommendDelegate {
 public:
  void viewDidLoad() override;
  std::string channelTitle;
  void createClicked();
  void channelDidSelectedItem(const std::shared_ptr<TVQGameChannelItem>& item, long index) override;
  const std::vector<std::shared_ptr<TVQGameChannelItem>>& dataSource() const { return dataSource_; }
  const std::shared_ptr<TVQChannelRecommendView>& recommendView() const { return recommendView_; }

 private:
  std::vector<std::shared_ptr<TVQGameChannelItem>> dataSource_;
  std::shared_ptr<TVQChannelRecommendView> recommendView_;
};
