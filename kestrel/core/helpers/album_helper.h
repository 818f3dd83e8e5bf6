#pragma once
// Saving a photo-library asset into a named album, creating the album when none exists.
//
// In the photo library an album is a folder under the library's root and an asset's address
// is its local identifier; adding a picture to an album saves it as a new asset of that
// album. Only pictures can be added.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/error.h"

namespace media {
class PhotoLibrary;
}
namespace ui {
class Image;
}

namespace ALAssetsLibraryAlbum {

// Adds the asset at `assetURL` to the album named `albumName`; the completion gets the
// asset URL and the error, if any, once, on the main queue (where the library answers).
// An asset that is already in the album is left as it is.
void addAssetURL(const std::shared_ptr<media::PhotoLibrary>& library, const std::string& assetURL,
                 const std::string& albumName,
                 std::function<void(const std::string& assetURL, const std::optional<base::Error>& error)> completion);

// Writes the picture as a new asset of the saved-photos album (the library's own folder),
// asking the user for access first when they have not answered yet. The completion gets the
// new asset's identifier (empty on failure) and the error, if any, once, on the main queue.
void writeImageToSavedPhotosAlbum(
    const std::shared_ptr<media::PhotoLibrary>& library, const std::shared_ptr<const ui::Image>& image,
    std::function<void(const std::string& assetURL, const std::optional<base::Error>& error)> completion);

}  // namespace ALAssetsLibraryAlbum
