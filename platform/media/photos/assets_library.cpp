/*
 * Connects the older asset-library interface to the photo library. ALAsset and
 * ALAssetRepresentation read from the PhotoLibrary Asset they wrap, and ALAssetsLibrary turns an
 * asset's local identifier into an address and back again. assetForURL parses the address with
 * identifierForURL, looks the identifier up in the shared library's snapshot and answers on the
 * main run loop. writeImageToSavedPhotosAlbum saves through PhotoLibrary::performChanges, then
 * turns the new asset's identifier into its address. Both methods check the authorization status
 * first and report a refusal as an error, also asynchronously.
 */
#include "platform/media/photos/assets_library.h"

#include <algorithm>
#include <cctype>

#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/base/run_loop.h"
#include "platform/ui/window/screen.h"

namespace media {

namespace {

// Every address starts with this prefix, and identifierForURL rejects any string that does not.
constexpr const char* kURLPrefix = "assets-library://asset/asset.";

// Only Denied and Restricted count as a refusal here; NotDetermined passes, as Authorized does.
bool accessRefused() {
  auto status = PhotoLibrary::authorizationStatus();
  return status == PhotoAuthorizationStatus::Denied || status == PhotoAuthorizationStatus::Restricted;
}

}  // namespace

long long ALAssetRepresentation::size() const {
  // A null asset, or a file removed since the last scan, gives 0 rather than an error.
  if (!asset_ || !base::files::exists(asset_->path)) return 0;
  return static_cast<long long>(base::files::size(asset_->path));
}

ui::ImagePtr ALAssetRepresentation::fullResolutionImage() const {
  if (!asset_ || asset_->mediaType != AssetMediaType::Image) return nullptr;
  auto picture = ui::Image::withContentsOfFile(asset_->path);
  if (!picture) return nullptr;
  // The bitmap is wrapped again at scale 1 with orientation Up, so the pixels come back as stored,
  // whatever orientation the asset records.
  return ui::Image::withBitmap(picture->bitmap(), 1, ui::ImageOrientation::Up);
}

ui::ImagePtr ALAssetRepresentation::fullScreenImage() const {
  auto stored = fullResolutionImage();
  if (!stored) return nullptr;
  // The asset's recorded orientation, which fullResolutionImage dropped, is applied here; an asset
  // without one uses enum value 0.
  auto orientation = static_cast<ui::ImageOrientation>(asset_->orientation.value_or(0));
  auto upright = ui::Image::withBitmap(stored->bitmap(), 1, orientation)->upright();
  const ui::Size screen = ui::Screen::main().pixelSize();
  const ui::Size size = upright->size();
  // Worked example: a 4032x3024 picture on a 1170x2532 pixel screen gives fit = min(1, 0.290,
  // 0.837) = 0.290, so the result is about 1170x877.
  const double fit = std::min({1.0, screen.width / size.width, screen.height / size.height});
  // A picture that already fits is never enlarged.
  if (fit >= 1) return upright;
  return upright->scaledTo(ui::Size(size.width * fit, size.height * fit), 1);
}

std::optional<std::string> ALAsset::valueForProperty(const std::string& property) const {
  if (!asset_) return std::nullopt;
  if (property == kALAssetPropertyType) {
    switch (asset_->mediaType) {
      case AssetMediaType::Image: return std::string(kALAssetTypePhoto);
      case AssetMediaType::Video: return std::string(kALAssetTypeVideo);
      default: return std::string(kALAssetTypeUnknown);
    }
  }
  if (property == kALAssetPropertyOrientation) {
    // An asset without a recorded orientation gives nothing, not a default number.
    if (!asset_->orientation) return std::nullopt;
    return std::to_string(*asset_->orientation);
  }
  // Any other property name gives nothing.
  if (property == kALAssetPropertyAssetURL) return url();
  return std::nullopt;
}

std::string ALAsset::url() const { return asset_ ? ALAssetsLibrary::urlForAsset(*asset_) : std::string(); }

std::string ALAssetsLibrary::urlForAsset(const Asset& asset) {
  std::string ext = base::files::extension(asset.localIdentifier);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return kURLPrefix + ext + "?id=" + base::codec::percentEncode(asset.localIdentifier) + "&ext=" + ext;
}

std::optional<std::string> ALAssetsLibrary::identifierForURL(const std::string& url) {
  // rfind at position 0 is a prefix test.
  if (url.rfind(kURLPrefix, 0) != 0) return std::nullopt;
  auto query = url.find('?');
  if (query == std::string::npos) return std::nullopt;
  std::string rest = url.substr(query + 1);
  // The query pairs are walked in order, and the first "id=" pair wins; "ext" and any other key
  // are ignored.
  while (!rest.empty()) {
    auto amp = rest.find('&');
    std::string pair = rest.substr(0, amp);
    if (pair.rfind("id=", 0) == 0) {
      auto id = base::codec::percentDecode(pair.substr(3));
      // A failed percent-decoding or an empty identifier means the string is not an asset address.
      if (!id || id->empty()) return std::nullopt;
      return id;
    }
    if (amp == std::string::npos) break;
    rest = rest.substr(amp + 1);
  }
  return std::nullopt;
}

void ALAssetsLibrary::assetForURL(const std::string& url, std::function<void(ALAssetPtr)> result,
                                  std::function<void(const base::Error&)> failure) const {
  // A refusal goes only to `failure`; `result` is not called.
  if (accessRefused()) {
    base::RunLoop::main().async([failure] {
      if (failure) failure(photosError(kPhotosErrorNotAuthorized, "access to the photos is not allowed"));
    });
    return;
  }
  // A malformed address, or an identifier the snapshot lacks, reaches `result` as null rather than
  // reaching `failure`.
  ALAssetPtr found;
  if (auto identifier = identifierForURL(url)) {
    if (auto asset = PhotoLibrary::sharedPhotoLibrary()->assetWithIdentifier(*identifier))
      found = std::make_shared<const ALAsset>(asset);
  }
  base::RunLoop::main().async([result, found] {
    if (result) result(found);
  });
}

void ALAssetsLibrary::writeImageToSavedPhotosAlbum(
    const ui::ImagePtr& image, std::function<void(const std::string& url, std::optional<base::Error>)> completion) const {
  // When the image is missing, that error is reported even if access is also refused.
  if (accessRefused() || !image) {
    auto error = !image ? photosError(kPhotosErrorCannotWrite, "no picture to save")
                        : photosError(kPhotosErrorNotAuthorized, "access to the photos is not allowed");
    base::RunLoop::main().async([completion, error] {
      if (completion) completion(std::string(), error);
    });
    return;
  }
  // The identifier is set inside the changes callback and read in the completion, so both lambdas
  // share one heap string.
  auto identifier = std::make_shared<std::string>();
  PhotoLibrary::sharedPhotoLibrary()->performChanges(
      [image, identifier](PhotoChangeRequest& request) { *identifier = request.creationRequestForAssetFromImage(image); },
      [completion, identifier](bool success, std::optional<base::Error> error) {
        if (!completion) return;
        // performChanges publishes the rescanned snapshot before it calls the completion, so the
        // new identifier can be found here. On failure the library's own error is passed on when
        // it gave one.
        auto asset = success ? PhotoLibrary::sharedPhotoLibrary()->assetWithIdentifier(*identifier) : nullptr;
        if (!asset) {
          completion(std::string(), error ? error : photosError(kPhotosErrorCannotWrite, "cannot save the picture"));
          return;
        }
        completion(ALAssetsLibrary::urlForAsset(*asset), std::nullopt);
      });
}

}  // namespace media
