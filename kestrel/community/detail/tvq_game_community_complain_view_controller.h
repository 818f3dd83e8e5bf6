#pragma once
// The report and feedback page: the player writes a short text about a post, a comment or the
// app and sends it, with the reported object's id, to the community server. Any player may send
// one, logged in or not; only an accepted report closes the page, and nothing is sent again
// while it closes.
#include <memory>
#include <string>

#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/controls/text_view.h"

namespace ui {
class Label;
class ActivityIndicatorView;
}  // namespace ui

class TVQGameCommunityComplainViewController : public TVQBaseViewController, public ui::TextViewDelegate {
 public:
  // The players' QQ group named at the end of the prompt.
  static constexpr const char* kPlayersQQGroup = "301822639";
  static constexpr const char* kSentMessage = "发送成功！谢谢您的反馈，我们会尽快处理，么么哒~";

  // Type 1 a post ("feed"), 2 a comment ("comment"), anything else general feedback ("default").
  static std::shared_ptr<TVQGameCommunityComplainViewController> initWithType(unsigned long type,
                                                                              const std::string& objctId);

  std::string type;
  std::string objectId;

  std::shared_ptr<ui::TextView> textView() const { return textView_.lock(); }
  std::shared_ptr<ui::Label> placeholderView() const { return placeholderView_.lock(); }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  // Sends the text: an empty one is refused; a page without a type or an object id shows the
  // failure at once instead of waiting for nothing.
  void sendComlaint();

  // Text view delegate: the prompt shows only over an empty text; the return key sends.
  void didChange(ui::TextView& textView) override;
  bool shouldChangeText(ui::TextView& textView, base::Range range, const std::string& replacement) override;

 private:
  void finishSending(long long code);

  std::weak_ptr<ui::TextView> textView_;
  std::weak_ptr<ui::Label> placeholderView_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
  bool sent_ = false;  // accepted: the page closes 0.8 s later, and sends nothing more
};
