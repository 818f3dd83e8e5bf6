#pragma once
// QZTVQGameScretSegmentView: the row of six digit boxes. It shows the password one digit
// per box, or one of the widget's fixed texts (one string per box).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/label.h"

class QZTVQGameScretSegmentView : public ui::View {
  struct Key {
    explicit Key() = default;
  };

 public:
  using Texts = std::vector<std::string>;
  // What the boxes show in place of a password.
  static const Texts& firstText();         // "0" in each box
  static const Texts& initialisingText();  // 初始化中。。
  static const Texts& unlockText();        // 获取最新密保
  static const Texts& compatibleText();    // *点击开启*

  // initWithItems: one box per item, in order, showing the item.
  static std::shared_ptr<QZTVQGameScretSegmentView> make(const Texts& items);
  QZTVQGameScretSegmentView(Key, const Texts& items);

  const std::vector<std::shared_ptr<ui::Label>>& labelsArray() const { return labelsArray_; }

  // Run when a touch begins on the boxes.
  const std::function<void()>& tapViewWhenLocked() const { return tapViewWhenLocked_; }
  void setTapViewWhenLocked(std::function<void()> block) { tapViewWhenLocked_ = std::move(block); }

  // The last password of the process, else the initialising text.
  void showPWD();
  void showUnlockText();
  // Item i becomes the text of box i (as far as both go).
  void setTextToShow(const Texts& texts);
  // Character i of the password becomes the text of box i (as far as both go); an empty
  // string changes nothing.
  void updateSecretString(const std::string& secret);

  // The boxes in one row: 6 points apart on a screen narrower than 375 points, else 10.
  void layoutSubviews() override;
  // Runs tapViewWhenLocked, shows the last password, and while the widget is locked puts
  // the unlock text back 3 seconds later.
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

 private:
  std::vector<std::shared_ptr<ui::Label>> labelsArray_;
  std::function<void()> tapViewWhenLocked_;
};
