#pragma once
// The row of a like notice, shown by the list of likes the player gave and the list of likes
// the player received: a white card with the named user's avatar (tappable), name, time and
// the notice's text, and under them the liked post or comment quoted with its author. An
// unread notice has a red dot at the name. Main thread.
#include <functional>
#include <memory>

#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/table/table_view_cell.h"

class TVQGameCommunityAppreciationCellModel;

class TVQGameCommunityAppreciationCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "TVQGameCommunityAppreciationCell";
  static constexpr double kCellHeight = 115;
  static double cellHeight() { return kCellHeight; }

  // The row's layout file: the cell as its last top-level object, as wide as the screen and the
  // row's height. Rows of the lists are made by the constructor; this form is for whoever loads
  // the row on its own.
  static constexpr const char* kNibName = "TVQGameCommunityAppreciationCell";
  static void registerNib();
  // The row from its layout file (null when the file is not registered).
  static std::shared_ptr<TVQGameCommunityAppreciationCell> loadCell();

  explicit TVQGameCommunityAppreciationCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                            std::string reuseIdentifier = kReuseIdentifier);

  const std::shared_ptr<TVQGameCommunityAppreciationCellModel>& item() const { return item_; }
  void setItem(std::shared_ptr<TVQGameCommunityAppreciationCellModel> item);
  // "  author : text", or "  text" alone when the liked thing was deleted.
  static std::string quoteOf(const TVQGameCommunityAppreciationCellModel& item);

  // Run when the avatar is tapped.
  std::function<void()> iconViewTapedOperationBlock;

  const std::shared_ptr<ui::ImageView>& iconView() const { return icon_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return name_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return time_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  const std::shared_ptr<ui::Label>& referencedContentLabel() const { return quote_; }

  // The card: 8 points in from each side, with a 10-point gap under it.
  void setFrame(const ui::Rect& frame) override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<TVQGameCommunityAppreciationCellModel> item_;
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> name_, time_, title_, quote_;
};
