#pragma once
// A model-driven static cell kit: a model names the cell (nib and reuse identifier) that
// shows it, and TVQZGTableViewCell::object dequeues or loads that cell and hands it the
// model. KDRButtonCell (model MKDRButtonCell) is its ready-made row: a full-width themed
// button. TVQInputTableViewCell is a one-field row whose return key hands the text on.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kestrel/uikit/cells/base_cells.h"
#include "platform/ui/controls/text_field.h"

namespace ui {
class TableView;
}

class TVQZGModel : public std::enable_shared_from_this<TVQZGModel> {
 public:
  virtual ~TVQZGModel() = default;
  // The cell's nib and reuse identifier.
  std::optional<std::string> targetName;
  template <class T>
  static std::shared_ptr<T> modelName(std::optional<std::string> name) {
    auto model = std::make_shared<T>();
    model->targetName = std::move(name);
    return model;
  }
  // Told which view shows the model; nothing here.
  virtual void targeted(const std::shared_ptr<ui::View>& /*view*/) {}
};

class TVQZGBoxModel : public TVQZGModel {
 public:
  TVQZGBoxModel();
  std::weak_ptr<TVQZGBoxModel> parent;
  double width = 0, height = 0;  // the main screen's size at first; height is the row height
  double leftBorder = 0, topBorder = 0, boxWidth = 0, boxHeight = 0;
  long boxStyle = 0;
  std::vector<std::shared_ptr<TVQZGModel>> attachs;
};

class TVQZGTableViewCellModel : public TVQZGBoxModel {
 public:
  std::weak_ptr<ui::View> target;
  void targeted(const std::shared_ptr<ui::View>& view) override { target = view; }
  // A blank row ("KDRBankCell") of that height.
  static std::shared_ptr<TVQZGTableViewCellModel> modelBankHeight(double height);
};

class MKDRButtonCell;

class KDRButtonCellDelegate {
 public:
  virtual ~KDRButtonCellDelegate() = default;
  virtual void onClick(MKDRButtonCell& /*model*/) {}
};

class MKDRButtonCell : public TVQZGTableViewCellModel, public KDRButtonCellDelegate {
 public:
  MKDRButtonCell() { height = 50; }
  std::optional<std::string> title;
  std::weak_ptr<KDRButtonCellDelegate> delegate;
  // Passes the tap to the delegate.
  void onClick(MKDRButtonCell& model) override;
};

class TVQZGModelDelegate {
 public:
  virtual ~TVQZGModelDelegate() = default;
  virtual std::shared_ptr<TVQZGTableViewCellModel> object() const = 0;
  virtual void setObject(std::shared_ptr<TVQZGTableViewCellModel> object) = 0;
  virtual void reload(const std::shared_ptr<TVQZGTableViewCellModel>& model) = 0;
  virtual std::shared_ptr<void> sender() const = 0;
  virtual void setSender(std::weak_ptr<void> sender) = 0;
};

class TVQZGTableViewCell : public ui::TableViewCell, public TVQZGModelDelegate {
 public:
  using ui::TableViewCell::TableViewCell;
  // The cell for the model: dequeued from the table (when given) under the model's target
  // name (its class name without the leading "M" when it has none), else the last view of
  // the nib of that name; null when neither gives one.
  static std::shared_ptr<ui::TableViewCell> object(const std::shared_ptr<TVQZGTableViewCellModel>& model,
                                                   ui::TableView* becase, std::weak_ptr<void> sender);
  std::shared_ptr<TVQZGTableViewCellModel> object() const override { return object_; }
  void setObject(std::shared_ptr<TVQZGTableViewCellModel> object) override { object_ = std::move(object); }
  void reload(const std::shared_ptr<TVQZGTableViewCellModel>& model) override;
  std::shared_ptr<void> sender() const override { return sender_.lock(); }
  void setSender(std::weak_ptr<void> sender) override { sender_ = std::move(sender); }

 private:
  std::shared_ptr<TVQZGTableViewCellModel> object_;
  std::weak_ptr<void> sender_;
};

class KDRButtonCell : public TVQZGTableViewCell {
 public:
  static constexpr const char* kNibName = "KDRButtonCell";
  using TVQZGTableViewCell::TVQZGTableViewCell;
  std::shared_ptr<ui::Button> btnClick;
  void reload(const std::shared_ptr<TVQZGTableViewCellModel>& model) override;
  void goClick();
};

class TVQInputTableViewCell : public BaseTableViewCell, public ui::TextFieldDelegate {
 public:
  static constexpr const char* kNibName = "TVQInputTableViewCell";
  using BaseTableViewCell::BaseTableViewCell;
  // The cell of the nib, with the block; its field reports to it.
  static std::shared_ptr<TVQInputTableViewCell> initDidReturnCompletion(std::function<void(const std::string&)> block);
  std::weak_ptr<ui::TextField> inputTextFielid;
  std::function<void(const std::string&)> didReturnCompletion;
  bool shouldReturn(ui::TextField& field) override;
};

// The nibs of the kit's cells (called by registerUIKitNibs).
void registerStaticCellNibs();
