#pragma once
// TitleCarouselView: a one-line carousel of captions. It shows one caption at a time,
// moves on to the next one by itself (scrolling up, after the last one back to the first)
// and reports the index of the caption that was tapped to its delegate.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/ui/controls/label.h"

class TitleCarouselView;

class TitleCarouselViewDelegate {
 public:
  virtual ~TitleCarouselViewDelegate() = default;
  virtual void cycleScrollView(TitleCarouselView& view, long index) = 0;
};

class TitleCarouselView : public ui::View {
  struct Key {
    explicit Key() = default;
  };

 public:
  static constexpr double kScrollDuration = 0.3;

  TitleCarouselView(Key, const ui::Rect& frame, std::weak_ptr<TitleCarouselViewDelegate> delegate);
  static std::shared_ptr<TitleCarouselView> make(const ui::Rect& frame,
                                                 std::weak_ptr<TitleCarouselViewDelegate> delegate);
  ~TitleCarouselView() override;

  // The captions; the carousel starts again at the first one.
  const std::vector<std::string>& titles() const { return titles_; }
  void setTitles(std::vector<std::string> titles);
  // The index of the caption shown (0 without captions).
  long currentIndex() const { return index_; }

  void setTitleLabelTextColor(const ui::Color& color);
  void setTitleLabelTextFont(const ui::Font& font);
  void setTitleLabelBackgroundColor(const ui::Color& color);
  double titleLabelHeight() const { return titleHeight_; }
  void setTitleLabelHeight(double height);
  // Seconds between two moves (at least 0.5).
  void setAutoScrollTimeInterval(double seconds);

  // The label that shows the current caption.
  const std::shared_ptr<ui::Label>& titleLabel() const { return current_; }

  // Moves on to the next caption now.
  void scrollToNext();

  void layoutSubviews() override;

 private:
  void restartTimer();
  void tick(base::Timer&) { scrollToNext(); }
  void tapped();
  ui::Rect captionFrame(double offset) const;
  void style(ui::Label& label) const;

  std::weak_ptr<TitleCarouselViewDelegate> delegate_;
  std::vector<std::string> titles_;
  // Clips the moving captions.
  ui::ViewPtr strip_;
  long index_ = 0;
  std::shared_ptr<ui::Label> current_;
  std::shared_ptr<ui::Label> next_;
  std::shared_ptr<base::Timer> timer_;
  ui::Color textColor_ = ui::Color::white();
  ui::Font font_ = ui::Font::system(13);
  ui::Color captionBackground_ = ui::Color::clear();
  double titleHeight_ = 30;
  double interval_ = 2;
};
