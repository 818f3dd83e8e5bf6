#pragma once
// The message detail: the text of a message with its code rows (gift-bag codes and the like),
// each a caption over the code with a "复制" button that copies it. Built once from what it
// is given; it does not reload. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "kestrel/core/models/model_value.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/views/view.h"

namespace ui {
class Button;
class Label;
class ScrollView;
}  // namespace ui

// One code row: the caption, the code and, when shown, the copy button (64 points wide; a
// hidden button leaves the code the whole width).
class TVQMessageInfoView : public ui::View {
 public:
  static constexpr double kCaptionHeight = 35;
  static constexpr double kButtonWidth = 64;
  explicit TVQMessageInfoView(const ui::Rect& frame = ui::Rect());

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<ui::Button>& copyingButton() const { return copyingButton_; }
  bool shouldShowCopyingButton() const { return shouldShowCopyingButton_; }
  void setShouldShowCopyingButton(bool show);
  // Puts the code on the pasteboard ("复制成功"), or says "无可复制内容" when there is none.
  void copyingButtonClicked();
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> titleLabel_, contentLabel_;
  std::shared_ptr<ui::Button> copyingButton_;
  bool shouldShowCopyingButton_ = true;
};

class TVQMessageInfoController : public ui::ViewController {
 public:
  static constexpr double kRowHeight = 65;
  static constexpr double kFirstRowGap = 40;
  static constexpr double kRowGap = 24;
  // A page created by its registered class name (null when none is).
  static std::shared_ptr<TVQMessageInfoController> make();

  std::string desString;
  // The code rows: a JSON array of {"label", "value", "copyBtn"}; entries that are no object
  // are skipped.
  ModelValue cardInfoArray;

  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void setupView();

  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
  const std::vector<std::shared_ptr<TVQMessageInfoView>>& rows() const { return rows_; }

 private:
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::Label> titleLabel_, contentLabel_;
  std::vector<std::shared_ptr<TVQMessageInfoView>> rows_;
};
