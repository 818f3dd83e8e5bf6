#pragma once
// The asset library of systems before version 8, over the photo library's folders (see
// photo_library.h). An ALAsset is one picture or video of the library, known by its address
// "assets-library://asset/asset.<EXT>?id=<local identifier, percent-encoded>&ext=<EXT>".
// Look-ups and saves answer on the main queue.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/error.h"
#include "platform/media/photos/photo_library.h"
#include "platform/ui/image/image.h"

namespace media {

inline constexpr const char* kALAssetPropertyType = "ALAssetPropertyType";
inline constexpr const char* kALAssetPropertyOrientation = "ALAssetPropertyOrientation";
inline constexpr const char* kALAssetPropertyAssetURL = "ALAssetPropertyAssetURL";
inline constexpr const char* kALAssetTypePhoto = "ALAssetTypePhoto";
inline constexpr const char* kALAssetTypeVideo = "ALAssetTypeVideo";
inline constexpr const char* kALAssetTypeUnknown = "ALAssetTypeUnknown";

// The stored file of an asset.
class ALAssetRepresentation {
 public:
  explicit ALAssetRepresentation(AssetPtr asset) : asset_(std::move(asset)) {}
  // Bytes of the file (0 when it cannot be read).
  long long size() const;
  // The stored pixels, not turned (orientation up, scale 1); null for a video or a file
  // that is no longer a picture.
  ui::ImagePtr fullResolutionImage() const;
  // Upright and no larger than the main screen's pixels; null as above.
  ui::ImagePtr fullScreenImage() const;

 private:
  AssetPtr asset_;
};

class ALAsset {
 public:
  explicit ALAsset(AssetPtr asset) : asset_(std::move(asset)) {}
  // kALAssetPropertyType (one of the types above), kALAssetPropertyOrientation (the
  // orientation's number, absent when the file does not say) or kALAssetPropertyAssetURL.
  std::optional<std::string> valueForProperty(const std::string& property) const;
  std::string url() const;
  ALAssetRepresentation defaultRepresentation() const { return ALAssetRepresentation(asset_); }
  // The photo library's asset underneath.
  const AssetPtr& asset() const { return asset_; }

 private:
  AssetPtr asset_;
};
using ALAssetPtr = std::shared_ptr<const ALAsset>;

class ALAssetsLibrary {
 public:
  static std::string urlForAsset(const Asset& asset);
  // The local identifier an address names, or nothing when it is no asset address.
  static std::optional<std::string> identifierForURL(const std::string& url);

  // The asset at an address: `result` gets it, or null when nothing is there; `failure`
  // gets the refusal when the user has not allowed access.
  void assetForURL(const std::string& url, std::function<void(ALAssetPtr)> result,
                   std::function<void(const base::Error&)> failure) const;
  // Saves the picture (turned upright) to the saved-photos album, the library's root folder;
  // the completion gets the new asset's address, or the error.
  void writeImageToSavedPhotosAlbum(const ui::ImagePtr& image,
                                    std::function<void(const std::string& url, std::optional<base::Error>)> completion) const;
};

}  // namespace media
