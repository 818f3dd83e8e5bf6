#pragma once
// One row of the draft box page: the draft's first picture (or a clip marker on a coloured
// square), its text, a resend button ("发送中" and idle while the draft is on its way), and a
// selection mark in editing mode. Loaded from the nib "TVQGamePhotoDraftBox".
#include <memory>

#include "kestrel/uikit/cells/base_cells.h"

class TVQGameTweetItem;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The model of one row.
struct TVQGameDraftBoxCellModel {
  std::shared_ptr<TVQGameTweetItem> tweetItem;  // a copy of the stored draft
  bool selected = false;
  bool editing = false;
  bool isUploading = false;
};

class TVQGameDraftBoxTableViewCell;

class TVQGameDraftBoxTableViewCellDelegate {
 public:
  virtual ~TVQGameDraftBoxTableViewCellDelegate() = default;
  virtual void didReuploadClicked(TVQGameDraftBoxTableViewCell& cell) = 0;
};

class TVQGameDraftBoxTableViewCell : public BaseTableViewCell {
 public:
  static constexpr const char* kNibName = "TVQGamePhotoDraftBox";
  static constexpr const char* kReuseIdentifier = "TVQGamePhotoDraftBoxTableViewCellIdentifier";
  static void registerNib();

  TVQGameDraftBoxTableViewCell();
  void awakeFromNib() override;

  std::weak_ptr<TVQGameDraftBoxTableViewCellDelegate> delegate;

  const std::shared_ptr<TVQGameDraftBoxCellModel>& cellModel() const { return cellModel_; }
  void setCellModel(const std::shared_ptr<TVQGameDraftBoxCellModel>& model);
  // The draft box's own editing look; the table's editing state is the cell's as before.
  void setEditing(bool editing);
  void setEditing(bool editing, bool animated) override { ui::TableViewCell::setEditing(editing, animated); }
  void setHightLight(bool highlighted);
  // The resend button while the draft is on its way.
  void setUploading(bool uploading);
  void setTweetItem(const std::shared_ptr<TVQGameTweetItem>& item);
  void reUploadClicked();

  const std::shared_ptr<ui::ImageView>& tweetImageView();
  const std::shared_ptr<ui::Label>& contentLabel();
  const std::shared_ptr<ui::ImageView>& recordImageView();
  const std::shared_ptr<ui::ImageView>& selectButton();
  std::shared_ptr<ui::Button> reuploadBtn() const { return reuploadBtn_.lock(); }
  void setReuploadBtn(const std::shared_ptr<ui::Button>& button) { reuploadBtn_ = button; }

 private:
  std::shared_ptr<TVQGameDraftBoxCellModel> cellModel_;
  std::shared_ptr<ui::ImageView> tweetImageView_, recordImageView_, selectButton_;
  std::shared_ptr<ui::Label> contentLabel_;
  std::weak_ptr<ui::Button> reuploadBtn_;
};
