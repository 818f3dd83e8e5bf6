#pragma once
// Picking a photo from an image picker's album (its photo library or saved-photos source) as the
// player does, for the screens that open one: a channel's cover, an avatar, a profile background.
#include <functional>

#include "platform/media/capture/camera_picker.h"
#include "platform/media/photos/album_picker.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/window.h"

namespace test {

// Whether a finger put on the middle of the view lands on it (nothing covers it, nothing moves
// it away).
inline bool fingerReaches(const ui::View& view) {
  auto window = view.window();
  if (!window) return false;
  auto hit = window->hitTest(view.convertPointTo(view.bounds().center(), nullptr), nullptr);
  return hit && hit->isDescendantOf(&view);
}

// A tap on the thumbnail at `item` once the album shows it, then, when the picker lets the photo
// be edited, a tap on "选取" under its frame once that has come. `pump` lets time pass until its
// condition holds (UIKitTest::pump). False when the album, the photo or its frame does not come.
inline bool pickFromAlbum(media::CameraPicker& picker, long item,
                          const std::function<bool(const std::function<bool()>&)>& pump) {
  const ui::IndexPath path = ui::IndexPath::forItem(item, 0);
  std::shared_ptr<ui::CollectionView> grid;
  const bool shown = pump([&] {
    grid = picker.album() ? picker.album()->shownGridView() : nullptr;
    if (!grid || !grid->window()) return false;
    grid->layoutIfNeeded();
    auto cell = grid->cellForItemAtIndexPath(path);
    return cell && fingerReaches(*cell);
  });
  if (!shown || !ui::input::tap(grid->cellForItemAtIndexPath(path))) return false;
  if (!picker.allowsEditing()) return true;
  std::shared_ptr<media::PhotoCropPage> frame;
  const bool framed = pump([&] {
    frame = picker.cropPage();
    return frame && frame->isViewLoaded() && fingerReaches(*frame->chooseButton());
  });
  return framed && ui::input::tap(frame->chooseButton());
}

}  // namespace test
