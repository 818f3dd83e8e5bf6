#pragma once
// What a channel's header and a channel's row both show of the channel: the round cover, the
// name, the summary, the clicks and post counts, and the bookmark button ("+ 收藏", selected
// "已收藏"). The view that holds them builds them with the helpers here and answers the
// bookmark button's tap in favoriteButtonClicked. Main thread.
#include <memory>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

class TVQGameChannelItem;

class TVQChannelSummaryViews {
 public:
  virtual ~TVQChannelSummaryViews() = default;

  bool isFavorite() const { return isFavorite_; }
  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatarImageView_; }
  const std::shared_ptr<ui::Label>& hotCountLabel() const { return hotCountLabel_; }
  const std::shared_ptr<ui::Label>& tweetCountLabel() const { return tweetCountLabel_; }
  const std::shared_ptr<ui::Button>& favoriteButton() const { return favoriteButton_; }
  // Tells the holder's delegate whether the channel was bookmarked (the button's selection).
  virtual void favoriteButtonClicked() = 0;

  // A label of the system font.
  static std::shared_ptr<ui::Label> makeChannelLabel(const ui::Rect& frame, double size, const ui::Color& color);

 protected:
  // The round cover (aspect-filled, clipped), in avatarImageView.
  void makeChannelCover(const ui::Rect& frame);
  // The bookmark button, 13-point titles, rounded, tapped into favoriteButtonClicked; its
  // holder must outlive it (it is one of the holder's views).
  void makeFavoriteButton(const ui::Rect& frame);
  // The channel's cover (the skin's placeholder until it loads), name, summary and counts.
  void showChannelSummary(const TVQGameChannelItem& channel);

  bool isFavorite_ = false;
  std::shared_ptr<ui::ImageView> avatarImageView_;
  std::shared_ptr<ui::Label> titleLabel_, summaryLabel_, hotCountLabel_, tweetCountLabel_;
  std::shared_ptr<ui::Button> favoriteButton_;
};
