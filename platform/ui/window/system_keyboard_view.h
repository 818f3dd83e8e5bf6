#pragma once
// The view standing for the system keyboard: a grey panel with a letter key grid (three
// rows of lower-case letters with shift and delete, then "123", space and return). It only
// draws; text reaches the first responder through the keyboard's input paths.
#include "platform/ui/views/view.h"

namespace ui {

class SystemKeyboardView : public View {
 public:
  static constexpr double kKeyHeight = 42;
  explicit SystemKeyboardView(const Rect& frame = Rect());
  // Where each key of a letter row (0–2) is, left to right, in the view's bounds.
  std::vector<Rect> letterKeyFrames(int row) const;
  void draw(GraphicsContext& context, const Rect& rect) override;
};

}  // namespace ui
