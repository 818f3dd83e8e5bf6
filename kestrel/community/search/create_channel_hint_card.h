#pragma once
// Channel creation's hint card, which names what the form lacks. Main thread.
#include <memory>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/views/view.h"

// The hint card: "提示", a message, "我知道了" and a close button over a dimmed key window.
class TVQCreateChannelAlertView : public ui::View {
 public:
  static constexpr const char* kDefaultMessage = "完整地填写各项信息就能创建群组了哦";
  static std::shared_ptr<TVQCreateChannelAlertView> showAlertViewCompletion(std::function<void()> completion);
  static std::shared_ptr<TVQCreateChannelAlertView> showAlertViewWithMeesage(const std::string& message,
                                                                              std::function<void()> completion);
  // The card shown now over the key window, or null.
  static std::shared_ptr<TVQCreateChannelAlertView> shownAlertView();

  explicit TVQCreateChannelAlertView(const ui::Rect& frame);
  std::string message() const;
  const std::shared_ptr<ui::Button>& sureButton() const { return sure_; }
  const std::shared_ptr<ui::Button>& closeButton() const { return close_; }
  void dismiss();

 private:
  std::shared_ptr<ui::Label> message_;
  std::shared_ptr<ui::Button> sure_, close_;
  std::function<void()> completion_;
};
