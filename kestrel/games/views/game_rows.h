#pragma once
// Game rows. TVQGameGameTableViewCell shows one game: picture with an optional badge, name,
// type and download size, reward text and an open/download button ("打开" starts the installed
// game through its scheme, "下载" opens its store page and reports the download mission when
// the page opened). It is the row of the games list and the header of a game's page; its
// button follows the skin's tint. TVQGameInfoCell is the simpler row whose texts are set one by
// one (the personal centre's games).
#include <memory>
#include <string>

#include "kestrel/uikit/cells/base_cells.h"

class TVQGameGameInfoItem;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class TVQGameGameTableViewCell : public BaseTableViewCell {
 public:
  static constexpr const char* kNibName = "TVQGameGameTableViewCell";
  static constexpr const char* kReuseIdentifier = "TVQGameGameTableViewCellIdentifier";
  static constexpr double kRowHeight = 80;

  TVQGameGameTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});
  ~TVQGameGameTableViewCell() override;
  // The row of the nib, with all its views (built alike when the nib is not registered).
  static std::shared_ptr<TVQGameGameTableViewCell> loadGameTableViewCell();

  bool shouldShowOnGameDetail = false;
  double horizontalPadding = 0;

  // Inset by horizontalPadding on both sides.
  void setFrame(const ui::Rect& frame) override;
  void awakeFromNib() override;
  void setupOperationButtonTintColor();
  void setupDownLoadTips();
  // The item is a std::shared_ptr<TVQGameGameInfoItem>.
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  void operationBtnClicked();

  std::shared_ptr<ui::ImageView> iconImageView;
  std::shared_ptr<ui::Label> iconTipsLabel;
  std::shared_ptr<ui::Label> gameNameLabel;
  std::shared_ptr<ui::Label> gameTypeLabel;
  std::shared_ptr<ui::Label> activityLabel;
  std::shared_ptr<ui::Button> operationButton;
  const ui::ViewPtr& separatorLine() const { return separator_; }

 private:
  std::shared_ptr<TVQGameGameInfoItem> game() const;
  ui::ViewPtr separator_;
};

class TVQGameInfoCell : public ui::TableViewCell {
 public:
  static constexpr const char* kNibName = "TVQGameInfoCell";
  using ui::TableViewCell::TableViewCell;
  static std::shared_ptr<TVQGameInfoCell> loadNib();
  void awakeFromNib() override;

  // A picture of the app's resources by name.
  const std::string& gameImageStr() const { return gameImageStr_; }
  void setGameImageStr(std::string name);
  const std::string& gameName() const { return gameName_; }
  void setGameName(std::string name);
  const std::string& upStr() const { return upStr_; }
  void setUpStr(std::string text);
  const std::string& downStr() const { return downStr_; }
  void setDownStr(std::string text);
  std::string gameUrl;  // kept, not used
  // Does nothing.
  void openBtnClicked() {}

  std::weak_ptr<ui::ImageView> gameAvatarImage;
  std::weak_ptr<ui::Label> nameLabel;
  std::weak_ptr<ui::Label> subTitle_up;
  std::weak_ptr<ui::Label> subTitle_down;
  std::weak_ptr<ui::Button> openGameBtn;

 private:
  std::string gameImageStr_, gameName_, upStr_, downStr_;
};

// The two rows' nibs.
void registerGameRowNibs();
