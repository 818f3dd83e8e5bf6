/*
 * Looks up skinned pictures by name in the current skin's bundle, with fall-backs. It also stores
 * on each view, as associated values, the view's picture name, its GIF frame range and a bound
 * flag. Binding a view adds a weak entry to a single SkinBindings held in a singleton slot. That
 * object's one observer of the skin-change notification re-runs changeSkin or changeGIFSkin on
 * each live entry. The changeSkinIfNeeded functions bind first, store a name only when none is
 * stored, then apply it, so the stored name decides what the view shows.
 */
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/tab_bar_pictures.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "kestrel/core/skin/current_skin.h"
#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"

namespace UIViewAdditions {
namespace {

constexpr const char* kSkinImageNameKey = "skinImageName";
constexpr const char* kFromIndexKey = "GIFImagesFromIndex";
constexpr const char* kToIndexKey = "GIFImagesToIndex";
constexpr const char* kBoundKey = "skinBound";

// The views that follow skin changes, held weakly, and the one registration that tells
// them. Views that are gone are dropped at the next change and, as views are bound, whenever
// the list has doubled since it was last pruned (so it stays within twice the live views).
class SkinBindings {
 public:
  // The observer captures this, so the destructor removes it; otherwise the notification centre
  // could call into a destroyed object.
  SkinBindings() {
    token_ = base::NotificationCenter::defaultCenter().addObserver(kChangeSkinNotificationKey, nullptr,
                                                                   [this](const base::Notification&) { reload(); });
  }
  ~SkinBindings() { base::NotificationCenter::defaultCenter().removeObserver(token_); }
  SkinBindings(const SkinBindings&) = delete;
  SkinBindings& operator=(const SkinBindings&) = delete;

  void bind(const ui::ViewPtr& view, bool animated) {
    // Pruning runs only when the list reaches the threshold. For example, at 64 entries with 40
    // still alive, 24 are dropped, and the next prune waits for max(64, 80) = 80 entries.
    if (bindings_.size() >= pruneAt_) {
      prune();
      pruneAt_ = std::max(kMinPruneAt, 2 * bindings_.size());
    }
    bindings_.push_back({view, animated});
  }
  std::size_t count() const { return bindings_.size(); }

 private:
  struct Binding {
    std::weak_ptr<ui::View> view;
    bool animated = false;
  };

  static constexpr std::size_t kMinPruneAt = 64;

  void prune() { std::erase_if(bindings_, [](const Binding& b) { return b.view.expired(); }); }

  void reload() {
    prune();
    // Reloading may call bind, whose push_back could reallocate the vector being iterated, so the
    // loop runs over a copy. Views bound during this pass are not reloaded in it.
    auto bindings = bindings_;  // a view's reload may bind other views
    for (const auto& binding : bindings) {
      // A view freed after the prune fails to lock here and is dropped at a later prune.
      if (auto view = binding.view.lock()) binding.animated ? changeGIFSkin(*view) : changeSkin(*view);
    }
  }

  base::NotificationCenter::Token token_;
  std::vector<Binding> bindings_;
  std::size_t pruneAt_ = kMinPruneAt;
};

base::SingletonSlot<SkinBindings> bindingsSlot;

std::optional<long> longValue(const ui::View& view, const char* key) {
  auto* value = view.associated<long>(key);
  return value ? std::optional<long>(*value) : std::nullopt;
}

// Binds the view once; true when it was bound now.
bool bindOnce(const ui::ViewPtr& view, bool animated) {
  // The presence of the flag, not its value, marks a bound view, so repeated calls push only one
  // entry per view.
  if (view->associated<bool>(kBoundKey)) return false;
  view->setAssociatedValue(kBoundKey, true);
  bindingsSlot.get()->bind(view, animated);
  return true;
}

ui::ImagePtr namedInBundle(const std::string& skin, const std::string& name) {
  // An empty name yields null before a path such as "normal_skin.bundle/" is formed.
  if (name.empty()) return nullptr;
  return ui::Image::named(skin + ".bundle/" + name);
}

// The same for a lookup that tries another place next.
ui::ImagePtr namedInBundleIfPresent(const std::string& skin, const std::string& name) {
  if (name.empty()) return nullptr;
  return ui::Image::namedIfPresent(skin + ".bundle/" + name);
}

}  // namespace

ui::ImagePtr skinImageWithImageName(const std::string& name) {
  // The current skin may lack a picture the normal skin has: only a miss there is one.
  if (auto image = namedInBundleIfPresent(currentSkinName(), name)) return image;
  // Only this last attempt uses named, so a miss is reported for the normal-skin path, never for
  // the current skin's. When the current skin is the normal skin, the same path is tried twice.
  return namedInBundle(kNormalSkinName, name);
}

ui::ImagePtr skinOrAppImageWithImageName(const std::string& name) {
  if (auto image = namedInBundleIfPresent(currentSkinName(), name)) return image;
  if (auto image = namedInBundleIfPresent(kNormalSkinName, name)) return image;
  // This is the last resort: the bare name as an app resource. For example, "icon" is tried after
  // "<skin>.bundle/icon" and "normal_skin.bundle/icon" have both missed.
  return ui::Image::named(name);
}

ui::ImagePtr skinImage(const ui::View& view) {
  auto name = skinImageName(view);
  return name ? skinImageWithImageName(*name) : nullptr;
}

void changeSkinIfNeededWithImageName(const ui::ViewPtr& view, const std::string& name) {
  // A null view is ignored. Otherwise binding comes first, so even a view whose lookup fails still
  // follows later skin changes.
  if (!view) return;
  bindOnce(view, false);
  if (!skinImageName(*view)) setSkinImageName(*view, name);
  changeSkin(*view);
}

void changeSkin(ui::View& view) {
  if (auto* imageView = dynamic_cast<ui::ImageView*>(&view)) {
    imageView->setImage(skinImage(view));
  } else if (auto* button = dynamic_cast<ui::Button*>(&view)) {
    auto image = skinImage(view);
    // Normal and Selected get the same picture, even when it is null; the button's other states
    // keep whatever they had.
    button->setBackgroundImage(image, ui::ControlState::Normal);
    button->setBackgroundImage(image, ui::ControlState::Selected);
  }
  view.setNeedsDisplay();
}

void changeSkinIfNeededWithGifImageName(const ui::ViewPtr& view, const std::string& name, long fromIndex,
                                        long toIndex) {
  if (!view) return;
  bindOnce(view, true);
  if (!skinImageName(*view)) {
    setGIFImagesFromIndex(*view, fromIndex);
    setGIFImagesToIndex(*view, toIndex);
    setSkinImageName(*view, name);
  }
  changeGIFSkin(*view);
}

void changeGIFSkin(ui::View& view) {
  auto* imageView = dynamic_cast<ui::ImageView*>(&view);
  // Non-image views are ignored here, without the redisplay that changeSkin does.
  if (!imageView) return;
  auto name = skinImageName(view);
  auto from = GIFImagesFromIndex(view), to = GIFImagesToIndex(view);
  std::vector<ui::ImagePtr> frames;
  // A missing name or index, or a reversed range such as 5..3, leaves frames empty, which clears
  // the view's animation images.
  if (name && from && to && *from <= *to) {
    // The frames of the range that exist; a skin with none of them misses its first.
    std::string skin = currentSkinName();
    // For example, name "fire" with range 1..3 tries "<skin>.bundle/fire-1" through "fire-3". Only
    // the frames present are kept, in index order.
    for (long i = *from; i <= *to; ++i) {
      if (auto frame = namedInBundleIfPresent(skin, *name + "-" + std::to_string(i))) frames.push_back(std::move(frame));
    }
    if (frames.empty()) namedInBundle(skin, *name + "-" + std::to_string(*from));
  }
  imageView->setAnimationImages(std::move(frames));
}

std::string fileNameWithScale(const ui::View& view, double scale) {
  // For example, skin normal_skin, name "btn" and scale 2 give "normal_skin.bundle/btn@2x". A view
  // without a name gives a path ending in ".bundle/".
  std::string path = currentSkinName() + ".bundle/" + skinImageName(view).value_or("");
  if (scale != 1) path += "@" + std::to_string(static_cast<int>(scale)) + "x";
  return path;
}

std::optional<std::string> skinImageName(const ui::View& view) {
  auto* name = view.associated<std::string>(kSkinImageNameKey);
  return name ? std::optional<std::string>(*name) : std::nullopt;
}

void setSkinImageName(ui::View& view, const std::optional<std::string>& name) {
  if (name) view.setAssociatedValue(kSkinImageNameKey, *name);
}

std::optional<long> GIFImagesFromIndex(const ui::View& view) { return longValue(view, kFromIndexKey); }

void setGIFImagesFromIndex(ui::View& view, std::optional<long> index) {
  if (index) view.setAssociatedValue(kFromIndexKey, *index);
}

std::optional<long> GIFImagesToIndex(const ui::View& view) { return longValue(view, kToIndexKey); }

void setGIFImagesToIndex(ui::View& view, std::optional<long> index) {
  if (index) view.setAssociatedValue(kToIndexKey, *index);
}

// True once bindOnce has stored the flag.
bool isBoundToSkin(const ui::View& view) { return view.associated<bool>(kBoundKey) != nullptr; }

std::size_t skinBindingCount() { return bindingsSlot.get()->count(); }

}  // namespace UIViewAdditions

ui::ImagePtr UIViewAdditions::skinTabBarImage(const std::string& name) {
  auto image = skinImageWithImageName(name);
  // A missing picture stays null rather than being passed to withRenderingMode.
  return image ? image->withRenderingMode(ui::ImageRenderingMode::AlwaysOriginal) : nullptr;
}
