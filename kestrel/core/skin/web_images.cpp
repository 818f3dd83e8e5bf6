/*
 * Loads remote pictures into image views and buttons through the shared downloader, after
 * downloader() has made sure the decoder is installed. Each load passes a target, the address, a
 * placeholder inside std::any, a setter that writes to the weakly held view, and a completion; the
 * box from shownIn bounds the decoded size. Image views can show a separate placeholder child,
 * which is stored as an associated value.
 */
#include "kestrel/core/skin/web_images.h"

#include <cmath>

#include "kestrel/core/models/model_value.h"
#include "kestrel/core/skin/skin_views.h"
#include "platform/net/image_downloader.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/screen.h"

namespace {

constexpr const char* kPlaceholderKey = "placeholderImageView";

ui::ImagePtr imageOf(const std::any& value) {
  // Any value that does not hold a ui::ImagePtr, including an empty std::any, yields null.
  if (auto* image = std::any_cast<ui::ImagePtr>(&value)) return *image;
  return nullptr;
}

ui::ImagePtr imageOf(const net::ImagePtr& downloaded) { return downloaded ? imageOf(downloaded->image) : nullptr; }

// The address of a URL value: a text as it is, anything else (and "<null>") as "".
std::string addressText(const ModelValue& url) {
  // For example, the text "<null>" and any non-text value both give "", which is still handed to
  // the downloader.
  if (!url.isText() || url.string() == "<null>") return "";
  return url.string();
}

// A key for the downloader that names one state of one button.
net::ImageDownloader::Target buttonTarget(ui::Button& button, unsigned state) {
  // State 4 uses the key "webImageTarget4". The integer is made once per button and state, so its
  // address stays the same across loads of that state and differs between states.
  std::string key = "webImageTarget" + std::to_string(state);
  if (auto* target = button.associated<std::shared_ptr<int>>(key)) return target->get();
  auto target = std::make_shared<int>(0);
  button.setAssociatedValue(key, target);
  return target.get();
}

}  // namespace

namespace WebImages {

std::shared_ptr<net::ImageDownloader> downloader() {
  // Remembers which shared instance already has the decoder, so the decoder is installed again
  // only when shared() returns a different instance. The pointer is weak, so it keeps no instance
  // alive.
  static std::weak_ptr<net::ImageDownloader> decoding;
  auto shared = net::ImageDownloader::shared();
  if (decoding.lock() != shared) {
    shared->setDecoder([](const std::string& bytes, net::PixelBox shownIn, net::DecodedPicture& picture) {
      auto made = ui::Image::decoded(bytes, 1, ui::DecodeBox{shownIn.width, shownIn.height});
      if (!made) {
        picture.failure = made.error->localizedDescription;
        return false;
      }
      const ui::ImagePtr& decoded = *made.value;
      // The cost is bytes at four per pixel; for example, a 100 by 50 bitmap costs 20000.
      picture.cost = static_cast<std::size_t>(decoded->bitmap().width()) * decoded->bitmap().height() * 4;
      picture.complete = decoded->scale() >= 1;  // not made smaller than stored
      picture.image = decoded;
      return true;
    });
    decoding = shared;
  }
  return shared;
}

net::PixelBox shownIn(const ui::View& view, double zoom) {
  const ui::Screen& screen = ui::Screen::main();
  ui::Size size = view.bounds().size;
  // A view not laid out yet, with zero or negative width or height, uses the whole screen's size.
  if (size.width <= 0 || size.height <= 0) size = screen.bounds().size;
  // Points are converted to pixels and rounded up: 100.3 points at screen scale 2 and zoom 1 give
  // ceil(200.6) = 201.
  const auto side = [&](double points) { return static_cast<int>(std::ceil(points * screen.scale() * zoom)); };
  return net::PixelBox{side(size.width), side(size.height)};
}

}  // namespace WebImages

namespace UIImageViewAdditions {

void setImageWithURLString(const std::shared_ptr<ui::ImageView>& view, const ModelValue& url,
                           const ui::ImagePtr& placeholder, bool showNewPlaceholder,
                           WebImages::Completion completion) {
  if (!view) return;
  std::string address = addressText(url);
  // The child is used only when both a placeholder and the flag are given.
  bool showChild = placeholder && showNewPlaceholder;
  if (showChild) {
    auto child = placeholderImageView(view);
    // A child with a stored skin name shows that skin picture and is bound to skin changes; in
    // that case the given placeholder is not used.
    if (auto name = UIViewAdditions::skinImageName(*child)) {
      UIViewAdditions::changeSkinIfNeededWithImageName(child, *name);
    } else {
      child->setImage(placeholder);
    }
    child->setHidden(false);
  }
  std::weak_ptr<ui::ImageView> weak = view;
  // When the child is showing, the downloader gets a null placeholder instead of the given one.
  // The weak capture keeps the load from holding the view alive.
  WebImages::downloader()->load(
      view.get(), address, std::any(showNewPlaceholder ? ui::ImagePtr() : placeholder),
      [weak](const std::any& image) {
        if (auto v = weak.lock()) v->setImage(imageOf(image));
      },
      nullptr,
      [weak, address, showChild, completion = std::move(completion)](
          const net::ImagePtr& downloaded, const std::optional<base::Error>& error, net::ImageCacheType,
          const std::string& requested) {
        auto image = imageOf(downloaded);
        // The child is hidden only when a picture actually arrives; on failure it stays visible.
        if (auto v = weak.lock(); v && image && showChild) {
          if (auto* child = v->associated<std::shared_ptr<ui::ImageView>>(kPlaceholderKey)) (*child)->setHidden(true);
        }
        // The completion runs only when the address the downloader reports equals the one this
        // call asked for.
        if (requested == address && completion) completion(image, error, address);
      },
      WebImages::shownIn(*view));
}

void setImageWithURLStringNewPlaceholderImage(const std::shared_ptr<ui::ImageView>& view, const ModelValue& url,
                                              const ui::ImagePtr& placeholder) {
  setImageWithURLString(view, url, placeholder, true, nullptr);
}

void setImageWithURLString(const std::shared_ptr<ui::ImageView>& view, const ModelValue& url,
                           const ui::ImagePtr& placeholder) {
  setImageWithURLString(view, url, placeholder, false, nullptr);
}

std::shared_ptr<ui::ImageView> placeholderImageView(const std::shared_ptr<ui::ImageView>& view) {
  if (!view) return nullptr;
  std::shared_ptr<ui::ImageView> child;
  if (auto* existing = view->associated<std::shared_ptr<ui::ImageView>>(kPlaceholderKey)) child = *existing;
  // A stored null pointer counts as no child, so a fresh child is made, added as a subview and
  // recorded.
  if (!child) {
    child = std::make_shared<ui::ImageView>(view->bounds());
    child->setContentMode(ui::ContentMode::Center);
    child->setClipsToBounds(true);
    child->setAutoresizingMask(ui::Autoresizing::FlexibleSize);  // pinned to the four edges
    view->addSubview(child);
    view->setAssociatedValue(kPlaceholderKey, child);
  }
  child->setHidden(true);
  return child;
}

void setPlaceholderImageView(const std::shared_ptr<ui::ImageView>& view, std::shared_ptr<ui::ImageView> child) {
  // Only the record changes: the new child is not added as a subview and the previous one stays in
  // the view. Passing null makes the next placeholderImageView build a new child.
  if (view) view->setAssociatedValue(kPlaceholderKey, std::move(child));
}

void addTarget(ui::View& view, std::function<void()> action) {
  // Each call adds another recogniser, so a tap runs every action added so far.
  view.setUserInteractionEnabled(true);
  auto tap = ui::TapGestureRecognizer::make([action = std::move(action)](ui::GestureRecognizer&) {
    if (action) action();
  });
  tap->setNumberOfTapsRequired(1);
  view.addGestureRecognizer(tap);
}

}  // namespace UIImageViewAdditions

namespace UIImageViewCellHelper {

void string(const std::shared_ptr<ui::ImageView>& view, const std::string& url, const std::string& placeholderName) {
  UIImageViewAdditions::setImageWithURLString(view, ModelValue(url), ui::Image::named(placeholderName));
}

}  // namespace UIImageViewCellHelper

namespace UIButtonAdditions {

void setImageWithURLString(const std::shared_ptr<ui::Button>& button, const std::optional<std::string>& url,
                           const ui::ImagePtr& placeholder, unsigned state, WebImages::Completion completion) {
  if (!button) return;
  std::weak_ptr<ui::Button> weak = button;
  // A missing address is sent as "". The placeholder is always handed over, since buttons have no
  // child.
  WebImages::downloader()->load(
      buttonTarget(*button, state), url.value_or(""), std::any(placeholder),
      [weak, state](const std::any& image) {
        if (auto b = weak.lock()) b->setBackgroundImage(imageOf(image), state);
      },
      nullptr,
      [completion = std::move(completion)](const net::ImagePtr& downloaded, const std::optional<base::Error>& error,
                                           net::ImageCacheType, const std::string& requested) {
        // Unlike the image-view version, this completion is not filtered by address; it receives
        // the address the downloader reports.
        if (completion) completion(imageOf(downloaded), error, requested);
      },
      WebImages::shownIn(*button));
}

void setImageWithURLString(const std::shared_ptr<ui::Button>& button, const std::optional<std::string>& url,
                           const ui::ImagePtr& placeholder) {
  setImageWithURLString(button, url, placeholder, ui::ControlState::Normal, nullptr);
}

}  // namespace UIButtonAdditions
