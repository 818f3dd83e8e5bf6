#pragma once
// The network-failure view a screen shows over itself: the skin's "404" picture,
// "网络不给力，睡着啦" and a "点我刷新~" button. A tap anywhere retries: the view shows
// "正在努力加载..." with the skin's loading frames and the retry block runs. While it retries it
// takes no tap: the screen's reload is out, and a second tap would send it again. Showing or
// hiding it (the reload's end, either way) returns it to its idle look.
// Where it lies under its page's navigation bar (a page drawn under a see-through bar), it is
// dark there, so that the bar's light title, back control and status bar stay readable over it.
#include <functional>
#include <memory>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

namespace ui {
class NavigationBar;
}

class TVQRefreshView : public ui::View {
 public:
  static constexpr double kImageSize = 67;
  explicit TVQRefreshView(const ui::Rect& frame = ui::Rect());
  static std::shared_ptr<TVQRefreshView> make(const ui::Rect& frame);

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Label>& label() const { return label_; }
  const std::shared_ptr<ui::Button>& button() const { return button_; }
  void setRefreshBlock(std::function<void()> block) { refreshBlock_ = std::move(block); }
  const std::function<void()>& refreshBlock() const { return refreshBlock_; }

  void setHidden(bool hidden) override;
  void showRefreshLoadingAnimation();
  void stopRefreshLoadingAnimation();
  // What a tap on the view or its button does; nothing while it retries.
  void retry();
  bool isRetrying() const { return retrying_; }
  // The navigation bar of the page it covers: what lies under it is drawn dark.
  void setCoveredBar(const std::shared_ptr<ui::NavigationBar>& bar);
  // The dark band under the bar (zero high where the view does not reach under it).
  const std::shared_ptr<ui::View>& barBackdrop() const { return barBackdrop_; }
  void layoutSubviews() override;

 private:
  void build();
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::Button> button_;
  std::shared_ptr<ui::View> barBackdrop_;
  std::weak_ptr<ui::NavigationBar> coveredBar_;
  std::function<void()> refreshBlock_;
  bool built_ = false;
  bool retrying_ = false;
};
