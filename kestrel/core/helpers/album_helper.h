#pragma once
// Saving a photo-library asset into a named album, creating the album when none exists.
//
// Declared over the photo library of platform/media; its body comes with that library.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/error.h"

namespace media {
class PhotoLibrary;
}

namespace ALAssetsLibraryAlbum {

// Adds the asset at `assetURL` to the album named `albumName`; the completion gets the
// asset URL and the error, if any, on the library's callback queue.
void addAssetURL(const std::shared_ptr<media::PhotoLibrary>& library, const std::string& assetURL,
                 const std::string& albumName,
                 std::function<void(const std::string& assetURL, const std::optional<base::Error>& error)> completion);

}  // namespace ALAssetsLibraryAlbum
