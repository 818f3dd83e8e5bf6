#pragma once
// The header above a list when it is pulled down: a skinned picture on the left
// ("icon_pull_down", "icon_pull_release", "icon_pull_refleshing"), a caption ("下拉刷新",
// "松开看看") and, while the list reloads, a spinning indicator.
//
// States (of the refresh view below it): 2 normal, 0 will refresh, 1 refreshing. Pulling the
// list more than the header's height (40) past its top inset (and past the bars over its top, on
// a page drawn under them, where the header shows below them) arms it; pushing back while
// still dragging disarms it; letting go armed starts the refresh (the list keeps 40 points
// more inset at the top until the owner ends it). beginRefreshing starts one from code.
#include <memory>

#include "platform/ui/animation/animation.h"
#include "platform/ui/components/refresh_view.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

class VRRefreshHeaderView : public ui::RefreshView {
 public:
  static constexpr const char* kRotateKey = "rotate-layer";
  explicit VRRefreshHeaderView(const ui::Rect& frame = ui::Rect(0, 0, 320, kHeight));
  static std::shared_ptr<VRRefreshHeaderView> make() { return std::make_shared<VRRefreshHeaderView>(); }

  double yOfCenterPoint() const;
  void didMoveToSuperview() override;
  void layoutSubviews() override;

  std::shared_ptr<ui::ImageView> animationView() const { return animationView_.lock(); }
  std::shared_ptr<ui::Label> label() const { return label_.lock(); }
  std::shared_ptr<ui::ImageView> rotateIndicatorView() const { return rotateIndicatorView_.lock(); }
  bool hasLayoutedForManuallyRefreshing() const { return hasLayoutedForManuallyRefreshing_; }

  void setupRefreshAnimationView();
  void setupRefeshViewAnimationBlock();

 protected:
  void scrollViewContentOffsetDidChange(const ui::Point& offset) override;

 private:
  void setPicture(const std::string& name);
  std::weak_ptr<ui::ImageView> animationView_;
  std::weak_ptr<ui::Label> label_;
  std::weak_ptr<ui::ImageView> rotateIndicatorView_;
  std::shared_ptr<ui::BasicAnimation> animation_;
  bool hasLayoutedForManuallyRefreshing_ = false;
  bool setUp_ = false;
};
