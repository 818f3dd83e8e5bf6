/*
 * TVQGameRankChannelCell builds and fills what every ranked row shares and leaves the second line
 * to its subclasses through the pure virtual fillDetails, which setupItem calls last. The hot and
 * new rows each add their own labels and fill them there. The plain row draws its cover, labels
 * and button through TVQChannelSummaryViews and reports bookmark taps to a weakly held delegate.
 */
#pragma once
// The channel rows: the ranking's hottest row (rank, cover, title, heat and post counts) and
// newest row (rank, cover, title, the latest post), and the plain channel row with its bookmark
// button that the personal centre's channel lists show. Ranks 1 to 3 are red ("de5353"), the
// others grey ("888888").
#include <any>
#include <memory>

#include "kestrel/community/views/tvq_channel_summary_views.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

class TVQGameRankChannelCell : public BaseTableViewCell {
 public:
  // Fits the 50-point cover placed at y 10 with 10 points below it (10 + 50 + 10 = 70).
  static constexpr double kRowHeight = 70;
  explicit TVQGameRankChannelCell(std::string reuseIdentifier);
  // A std::shared_ptr<TVQGameChannelItem> (or a kind of it); anything else leaves the row.
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  void setupRankingColor();
  void setupUnRankingColor();
  const std::shared_ptr<ui::Label>& rankingLabel() const { return rankingLabel_; }
  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatarImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

 protected:
  // Called by setupItem only after a channel has been unwrapped, so it never receives a missing
  // channel.
  virtual void fillDetails(const class TVQGameChannelItem& channel) = 0;
  std::shared_ptr<ui::Label> rankingLabel_, titleLabel_;
  std::shared_ptr<ui::ImageView> avatarImageView_;
};

class TVQGameHotChannelTableViewCell : public TVQGameRankChannelCell {
 public:
  // Default reuse identifier; registrations and dequeues must use this exact string.
  static constexpr const char* kIdentifier = "TVQGameHotChannelTableViewCellIdentifier";
  explicit TVQGameHotChannelTableViewCell(std::string reuseIdentifier = kIdentifier);
  const std::shared_ptr<ui::Label>& hotCountLabel() const { return hotCountLabel_; }
  const std::shared_ptr<ui::Label>& tweetCountLabel() const { return tweetCountLabel_; }

 protected:
  void fillDetails(const TVQGameChannelItem& channel) override;

 private:
  std::shared_ptr<ui::Label> hotCountLabel_, tweetCountLabel_;
};

class TVQGameNewChannelTableViewCell : public TVQGameRankChannelCell {
 public:
  // Default reuse identifier; registrations and dequeues must use this exact string.
  static constexpr const char* kIdentifier = "TVQGameNewChannelTableViewCellIdentifier";
  explicit TVQGameNewChannelTableViewCell(std::string reuseIdentifier = kIdentifier);
  const std::shared_ptr<ui::Label>& summaryLabel() const { return summaryLabel_; }

 protected:
  void fillDetails(const TVQGameChannelItem& channel) override;

 private:
  std::shared_ptr<ui::Label> summaryLabel_;
};

class TVQGameChannelTableViewCellDelegate {
 public:
  virtual ~TVQGameChannelTableViewCellDelegate() = default;
  // Does nothing by default, so a delegate may leave it out.
  virtual void didFavoriteClicked(bool selected) { (void)selected; }
};

class TVQGameChannelTableViewCell : public BaseTableViewCell, public TVQChannelSummaryViews {
 public:
  // Default reuse identifier; registrations and dequeues must use this exact string as spelled.
  static constexpr const char* kIdentifier = "TVQGameChannelTableViewCellIdentifer";
  explicit TVQGameChannelTableViewCell(std::string reuseIdentifier = kIdentifier);
  static std::shared_ptr<TVQGameChannelTableViewCell> loadChannelTableViewCell();
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  // Sets the stored flag and the button together; setupItem later sets only the button.
  void setIsFavorite(bool favorite);
  void favoriteButtonClicked() override;
  // Weak, so the row does not keep its delegate alive; taps are dropped once the delegate is gone.
  std::weak_ptr<TVQGameChannelTableViewCellDelegate> delegate;

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& summaryLabel() const { return summaryLabel_; }
};
