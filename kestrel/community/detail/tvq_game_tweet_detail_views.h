#pragma once
// Small views of the post detail: the author strip at the top of the post header, the reply
// prefix a comment row shows before an answer to another comment ("回复12楼 昵称："), and the
// full-screen page with the recognised text of a voice clip. Main thread.
#include <memory>
#include <string>

#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

class TVQGameTweetUserInfoView;

class TVQGameTweetUserInfoViewDelegate {
 public:
  virtual ~TVQGameTweetUserInfoViewDelegate() = default;
  virtual void didClickAvatarImageViewInUserInfoView(TVQGameTweetUserInfoView& view) = 0;
  virtual void didFavoriteClicked(bool selected) = 0;
};

class TVQGameTweetUserInfoView : public ui::View {
 public:
  static constexpr double kHeight = 67;

  explicit TVQGameTweetUserInfoView(const ui::Rect& frame);
  // A strip of the screen's width, 67 high.
  static std::shared_ptr<TVQGameTweetUserInfoView> loadTweetUserInfoView();

  std::weak_ptr<TVQGameTweetUserInfoViewDelegate> delegate;
  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatar_; }
  const std::shared_ptr<ui::Label>& nickNameLabel() const { return nickName_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return time_; }
  const std::shared_ptr<ui::Button>& userGropButton() const { return badge_; }
  // Kept in step with the bookmark; the strip does not show it (the share sheet and the
  // picture browser change the bookmark).
  const std::shared_ptr<ui::Button>& favoriteButton();
  bool isFavorite() const { return favorite_; }
  void setIsFavorite(bool favorite);

 private:
  void build();
  std::shared_ptr<ui::ImageView> avatar_;
  std::shared_ptr<ui::Label> nickName_, time_;
  std::shared_ptr<ui::Button> badge_, favoriteButton_;
  std::shared_ptr<ui::View> line_;
  bool favorite_ = false;
};

class TVQGameReplayView : public ui::View {
 public:
  static constexpr double kMaxTipsWidth = 100;
  static constexpr double kMaxNickNameWidth = 140;

  explicit TVQGameReplayView(const ui::Rect& frame);
  static std::shared_ptr<TVQGameReplayView> create(const ui::Rect& frame);

  const std::string& replayFloor() const { return floor_; }
  void setReplayFloor(const std::string& floor);
  const std::string& replayNickName() const { return nickName_; }
  void setReplayNickName(const std::string& nickName);
  const std::shared_ptr<ui::Label>& replayTipsLabel() const { return tips_; }
  const std::shared_ptr<ui::Button>& replayNickNameButton() const { return nickNameButton_; }
  const std::shared_ptr<ui::Label>& replayEndLabel() const { return end_; }

 private:
  void layoutNickName();
  std::string floor_, nickName_;
  bool hasFloor_ = false, hasNickName_ = false;
  std::shared_ptr<ui::Label> tips_, end_;
  std::shared_ptr<ui::Button> nickNameButton_;
};

class TVQGameTextDisplayViewController : public TVQBaseViewController {
 public:
  std::string displayText;
  const std::shared_ptr<ui::Label>& textView() const { return label_; }
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  // A tap that ended closes the page.
  void handleTap();

 private:
  std::shared_ptr<ui::Label> label_;
};
