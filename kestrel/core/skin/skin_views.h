#pragma once
// Skinned pictures: the lookup of a picture in the current skin's bundle with its
// fall-back to "normal_skin", and views bound to a picture name that reload it whenever
// the skin changes (the notification "ChangeSkinNotifacationKey").
//
// A bound view is remembered weakly for as long as it lives: it follows every skin change
// while it is in a window, keeps following after it is moved or removed and added again,
// and is brought up to date while out of a window too, so that it shows the current skin
// when it comes back. Binding registers nothing of the view's own with the notification
// centre, so nothing of the view's own is ever removed either. Main thread.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/ui/image/image.h"
#include "platform/ui/views/view.h"

namespace UIViewAdditions {

// The named picture "<current skin>.bundle/<name>", else "normal_skin.bundle/<name>";
// null when neither bundle holds it (a missing picture of the normal skin). Named pictures
// are cached by the platform.
ui::ImagePtr skinImageWithImageName(const std::string& name);
// The skin's picture when a skin holds it, else the app's own resource of that name (a
// missing picture when neither does).
ui::ImagePtr skinOrAppImageWithImageName(const std::string& name);
// The lookup of the view's skin picture name (null when it has none).
ui::ImagePtr skinImage(const ui::View& view);

// Binds the view to follow skin changes (once) and stores the name when the view has none
// yet; then applies the view's stored name. A later call with another name re-applies the
// stored one: a caller that switches pictures sets the name first (setSkinImageName).
void changeSkinIfNeededWithImageName(const ui::ViewPtr& view, const std::string& name);
// An image view shows skinImage; a button gets it as its background for the normal and
// the selected state; other views keep their look. The view is marked for redisplay.
void changeSkin(ui::View& view);

// Binds the view to follow skin changes with changeGIFSkin (once), storing the name and the
// frame range when it has none yet; then applies them.
void changeSkinIfNeededWithGifImageName(const ui::ViewPtr& view, const std::string& name, long fromIndex,
                                        long toIndex);
// An image view gets the frames "<current skin>.bundle/<name>-<i>" for i from the first to
// the last index that exist (no fall-back) as its animation images; starting the
// animation is the caller's business.
void changeGIFSkin(ui::View& view);

// "<skin>.bundle/<name>@<scale>x", or "<skin>.bundle/<name>" for scale 1.
std::string fileNameWithScale(const ui::View& view, double scale);

std::optional<std::string> skinImageName(const ui::View& view);
// Nothing happens for no name.
void setSkinImageName(ui::View& view, const std::optional<std::string>& name);
std::optional<long> GIFImagesFromIndex(const ui::View& view);
void setGIFImagesFromIndex(ui::View& view, std::optional<long> index);
std::optional<long> GIFImagesToIndex(const ui::View& view);
void setGIFImagesToIndex(ui::View& view, std::optional<long> index);

// Whether the view follows skin changes.
bool isBoundToSkin(const ui::View& view);
// How many views are held for skin changes, including gone ones not dropped yet.
std::size_t skinBindingCount();

}  // namespace UIViewAdditions
