#pragma once
// Channel creation's form rows: the cover, the name (cut to 15 UTF-16 units on a
// composed-character boundary, never while an input method composes), the category and the
// description, and two rows no screen shows. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/uikit/cells/base_cells.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/text/rich_text_view.h"

class PlaceHolderTextView;
namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
}  // namespace ui

// The rows' label colour (the category picker's lines share it).
inline const ui::Color kCreateRowLabelColour = ui::Color::rgb255(85, 85, 85);

// The cover row: "选择头像" and the round picture (the skin's placeholder until one is picked).
class TVQCreateChannelAvatarCell : public BaseTableViewCell {
 public:
  static std::shared_ptr<TVQCreateChannelAvatarCell> make();
  TVQCreateChannelAvatarCell();
  void setupCellWithImage(const ui::ImagePtr& image);
  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatar_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::ImageView> avatar_;
};

// The name row: "频道名称：" over a bordered field of at most 15 characters.
class TVQCreateChannelTitleCell : public BaseTableViewCell, public ui::TextFieldDelegate {
 public:
  static constexpr size_t kMaxTitleLength = 15;  // UTF-16 units

  static std::shared_ptr<TVQCreateChannelTitleCell> make();
  TVQCreateChannelTitleCell();
  ~TVQCreateChannelTitleCell() override;

  std::string currentTitle() const;
  void setCurrentTitle(const std::string& title);
  void resignKeyBoard();
  const std::shared_ptr<ui::TextField>& textField() const { return field_; }
  void layoutSubviews() override;

  // The limit, applied after every change of the field's text.
  void textFieldTextDidChange();
  bool shouldReturn(ui::TextField& field) override;

 private:
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::TextField> field_;
};

// The category row: "频道分类" and the chosen category's title.
class TVQCreateChannelChooseCategoryCell : public BaseTableViewCell {
 public:
  static constexpr const char* kNoCategoryText = "请您选择分类";
  static std::shared_ptr<TVQCreateChannelChooseCategoryCell> make();
  TVQCreateChannelChooseCategoryCell();
  const std::shared_ptr<ui::Label>& channelCategoryLabel() const { return value_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> label_, value_;
};

// The description row: "频道描述：" over a bordered text view without a limit, whose "done" key
// puts the keyboard away without a line break.
class TVQCreateChannelDescriptionCell : public BaseTableViewCell {
 public:
  static std::shared_ptr<TVQCreateChannelDescriptionCell> make();
  TVQCreateChannelDescriptionCell();
  std::string channelDescription() const;
  void resignKeyBoard();
  const std::shared_ptr<PlaceHolderTextView>& textView() const { return textView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<PlaceHolderTextView> textView_;
};

// Two rows no screen shows: a code row and a switch row whose change does nothing.
class TVQCreateChannelVarifyCodeTableViewCell : public BaseTableViewCell {
 public:
  TVQCreateChannelVarifyCodeTableViewCell();
  const std::shared_ptr<ui::TextField>& textField() const { return field_; }
  const std::shared_ptr<ui::ImageView>& codeImageView() const { return code_; }

 private:
  std::shared_ptr<ui::TextField> field_;
  std::shared_ptr<ui::ImageView> code_;
};

// A row with a switch whose change does nothing.
class TVQCreateChannelPushCell : public BaseTableViewCell {
 public:
  TVQCreateChannelPushCell();
  const std::shared_ptr<ui::Switch>& switchView() const { return switch_; }
  void switchChanged() {}

 private:
  std::shared_ptr<ui::Switch> switch_;
};
