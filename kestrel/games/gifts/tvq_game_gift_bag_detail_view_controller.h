#pragma once
// One gift bag: a header with its picture and title, the player's code with a copy button
// once claimed (else a claim button), the card information as titled sections (contents,
// period, kind, usage) and a button to fetch the game when the server names an address. It
// works on the list's own entry, so a claim here shows in the list; while a claim is out, the
// claim button sends nothing. A page opened without a gift bag requests nothing and offers no
// claim. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/helpers/count_step.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/scroll/scroll_view.h"

class TVQGameGameGiftBagItem;

class TVQGameGiftBagDetailViewListView : public ui::View {
 public:
  using ui::View::View;
  static std::shared_ptr<TVQGameGiftBagDetailViewListView> make(double estimatedWidth);
  std::string title, content;
  double estimatedWidth = 0;
  std::shared_ptr<ui::Label> titleLabel, contentLabel;
  void setTitle(const std::string& text);
  void setContent(const std::string& text);
  // Lays the section out; its height.
  double contentHeight();
  static ui::Size stringSizeWithLimitSize(const std::string& text, const ui::Size& limit, const ui::Font& font);
};

class TVQGameGiftBagDetailView : public ui::View {
 public:
  static constexpr double kHeaderHeight = 80;
  static std::shared_ptr<TVQGameGiftBagDetailView> make(const ui::Rect& frame);
  using ui::View::View;

  std::shared_ptr<TVQGameGameGiftBagItem> detailItem;
  std::shared_ptr<ui::ScrollView> scrollView;
  std::function<void()> getGiftButtonClickedOperationBlock, bottomButtonClickedOperation;
  std::shared_ptr<ui::Button> bottomButton, codeCopyButton, getCodeButton;
  std::shared_ptr<ui::ImageView> gameIcon;
  std::shared_ptr<ui::Label> gameNameLabel, codeLabel;
  std::vector<std::shared_ptr<TVQGameGiftBagDetailViewListView>> sections;

  // The header for the entry (nothing: no claim is offered).
  void setDetailItem(const std::shared_ptr<TVQGameGameGiftBagItem>& item);
  void setupWithTitlesArray(const std::vector<std::string>& titles, const std::vector<std::string>& contents);
  void bottomButtonClicked();
  void getCodeButtonClicked();
  void topViewCopyButtonClicked(ui::Button& button);
  void layoutSubviews() override;

 private:
  void build();
};

class TVQGameGiftBagDetailViewController : public TVQBaseViewController {
 public:
  static constexpr const char* kTitle = "礼包详情";
  static std::shared_ptr<TVQGameGiftBagDetailViewController> initWithGiftBagDetailItem(
      std::shared_ptr<TVQGameGameGiftBagItem> item);

  std::shared_ptr<TVQGameGameGiftBagItem> detailItem;
  std::optional<std::string> gameDownLoadURLString;

  // The detail view is the page's view.
  void loadView() override;
  void viewDidLoad() override;
  void setupView();
  void loadData();
  // Shown again for another account: the bag's claim (code or "领取") is asked again for that one.
  void reloadForAccount() override { readClaim(); }
  // The bag's claim for the current account read from the card information: its code, or "领取".
  // A read asked before a claim that has since answered leaves the claim shown (ActOrder).
  void readClaim();
  void getUserActivityCodeWithItem(const std::shared_ptr<TVQGameGameGiftBagItem>& item);
  const std::shared_ptr<TVQGameGiftBagDetailView>& detailView() const { return detailView_; }
  // The section titles and texts of card information (a JSON object).
  static std::pair<std::vector<std::string>, std::vector<std::string>> sectionsOfCardInfo(const nlohmann::json& info);

 private:
  std::shared_ptr<TVQGameGiftBagDetailView> detailView_;
  std::shared_ptr<ui::View> loadingIndicator_;
  ActOrder claimed_;
};
