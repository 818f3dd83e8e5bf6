#pragma once
// Remote pictures in image views and buttons through the shared image downloader, with a
// skinned placeholder child for image views (UIImageViewAdditions), a plain named
// placeholder (UIImageViewCellHelper) and button backgrounds (UIButtonAdditions).
// Completions run on the main queue. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/error.h"
#include "platform/ui/image/image.h"

class ModelValue;
namespace net {
class ImageDownloader;
struct PixelBox;
}
namespace ui {
class Button;
class ImageView;
class View;
}  // namespace ui

namespace WebImages {

// The picture, the error and the address asked for.
using Completion = std::function<void(const ui::ImagePtr&, const std::optional<base::Error>&, const std::string&)>;

// The shared downloader, decoding into ui::Image no larger than the box it is shown in.
std::shared_ptr<net::ImageDownloader> downloader();

// The box, in pixels, a view shows a picture in: its size on the screen times `zoom`, or the
// screen's while the view has no size yet.
net::PixelBox shownIn(const ui::View& view, double zoom = 1);

}  // namespace WebImages

namespace UIImageViewAdditions {

// Loads the address into the view. No value, a value that is not a text and "<null>" load
// nothing. With a placeholder and `showNewPlaceholder`, the placeholder child shows (its
// skin picture when it has a skin name, else the placeholder) until a picture arrives;
// without the flag the placeholder is the view's image until then. The completion hears
// only about the address last asked for.
void setImageWithURLString(const std::shared_ptr<ui::ImageView>& view, const ModelValue& url,
                           const ui::ImagePtr& placeholder, bool showNewPlaceholder,
                           WebImages::Completion completion = nullptr);
// With the placeholder child, no completion.
void setImageWithURLStringNewPlaceholderImage(const std::shared_ptr<ui::ImageView>& view, const ModelValue& url,
                                              const ui::ImagePtr& placeholder);
// With the placeholder as the view's image, no completion.
void setImageWithURLString(const std::shared_ptr<ui::ImageView>& view, const ModelValue& url,
                           const ui::ImagePtr& placeholder);
// The placeholder child (made on first use: the view's bounds, pinned to its edges,
// centred content, clipped). Every read hides it.
std::shared_ptr<ui::ImageView> placeholderImageView(const std::shared_ptr<ui::ImageView>& view);
void setPlaceholderImageView(const std::shared_ptr<ui::ImageView>& view, std::shared_ptr<ui::ImageView> child);
// Turns on user interaction and adds a one-tap recogniser calling the action.
void addTarget(ui::View& view, std::function<void()> action);

}  // namespace UIImageViewAdditions

namespace UIImageViewCellHelper {

// Loads the address with the bundle picture of that name as placeholder (not skinned).
void string(const std::shared_ptr<ui::ImageView>& view, const std::string& url, const std::string& placeholderName);

}  // namespace UIImageViewCellHelper

namespace UIButtonAdditions {

// Loads the address as the button's background for the state (no address loads nothing).
void setImageWithURLString(const std::shared_ptr<ui::Button>& button, const std::optional<std::string>& url,
                           const ui::ImagePtr& placeholder, unsigned state,
                           WebImages::Completion completion = nullptr);
// For the normal state, no completion.
void setImageWithURLString(const std::shared_ptr<ui::Button>& button, const std::optional<std::string>& url,
                           const ui::ImagePtr& placeholder);

}  // namespace UIButtonAdditions
