#pragma once
// A full-screen loading curtain with a logo text and a spinner, shown while a web page's
// first load runs. A failure turns it into "点击屏幕，重新加载": a tap then runs the restart
// block and loads again.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"

class LoadingView : public ui::View {
 public:
  // The plain initialiser's logo text.
  static constexpr const char* kDefaultLogoText = "Kestrel";
  LoadingView(const ui::Rect& frame, const std::string& logoText, std::function<void()> restarLoadingCompltion);
  explicit LoadingView(const ui::Rect& frame);
  static std::shared_ptr<LoadingView> make(const ui::Rect& frame, const std::string& logoText,
                                           std::function<void()> restarLoadingCompltion);

  void startLoading();
  void stopLoading();
  // Stops and fades out over 0.25 s.
  void finishLoading();
  // Stops and shows the error state (a tap restarts).
  void handleNetworkError();
  void showError();
  void showLoadingView();
  void hidenLoadingView();

  bool isAnimated() const { return isAnimated_; }
  bool shouldRestarLoading() const { return shouldRestarLoading_; }
  const std::shared_ptr<ui::RingView>& spinnerView() const { return spinner_; }
  const std::shared_ptr<ui::Label>& logoTextLabel() const { return logo_; }
  const std::shared_ptr<ui::Label>& loadingTipsLabel() const { return tips_; }
  // What a tap on the view does; a touch that ends on the view is one, however it was built.
  void handleTap();
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

 private:
  void build(const std::string& logoText);
  std::shared_ptr<ui::RingView> spinner_;
  std::shared_ptr<ui::Label> logo_, tips_;
  bool isAnimated_ = false, shouldRestarLoading_ = false;
  std::function<void()> restart_;
};
