#include "kestrel/core/helpers/album_helper.h"

#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/media/photos/photo_library.h"
#include "platform/ui/image/image.h"

namespace ALAssetsLibraryAlbum {
namespace {

constexpr const char* kAlbumPrefix = "album/";

// The library files an album's pictures in a folder of the album's name; it cannot hold a
// name that is empty or would reach outside that one folder.
bool usableAlbumName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

// The folder (album) an asset lies in, or "" for the library's root.
std::string albumOf(const std::string& localIdentifier) {
  auto slash = localIdentifier.find('/');
  return slash == std::string::npos ? std::string() : localIdentifier.substr(0, slash);
}

}  // namespace

void addAssetURL(const std::shared_ptr<media::PhotoLibrary>& library, const std::string& assetURL,
                 const std::string& albumName,
                 std::function<void(const std::string& assetURL, const std::optional<base::Error>& error)> completion) {
  // Every answer but the library's own (which arrives on the main queue) is posted there.
  auto done = [assetURL, completion](std::optional<base::Error> error) {
    if (completion) base::RunLoop::main().async([assetURL, completion, error] { completion(assetURL, error); });
  };
  auto fail = [done](long code, const std::string& text) { done(base::Error(media::kPhotosErrorDomain, code, text)); };

  if (!library) return fail(media::kPhotosErrorNotFound, "no photo library");
  if (!usableAlbumName(albumName)) return fail(media::kPhotosErrorCannotWrite, "no album can have the name " + albumName);

  // Reading the library and the picture may take a while: off the caller's thread.
  base::Queue::global()->async([library, assetURL, albumName, completion, done, fail] {
    if (media::PhotoLibrary::authorizationStatus() != media::PhotoAuthorizationStatus::Authorized) {
      return fail(media::kPhotosErrorNotAuthorized, "no access to the photo library");
    }
    auto asset = library->assetWithIdentifier(assetURL);
    if (!asset) return fail(media::kPhotosErrorNotFound, "no asset at " + assetURL);
    if (albumOf(asset->localIdentifier) == albumName) return done(std::nullopt);
    if (asset->mediaType != media::AssetMediaType::Image) {
      return fail(media::kPhotosErrorCannotWrite, "only pictures can be added to an album");
    }
    auto picture = ui::Image::withContentsOfFile(asset->path);
    if (!picture) return fail(media::kPhotosErrorCannotDecode, "cannot read the picture at " + assetURL);
    // Saving into the album's folder creates the album when it does not exist yet.
    library->performChanges(
        [picture, albumName](media::PhotoChangeRequest& request) {
          request.creationRequestForAssetFromImage(picture, kAlbumPrefix + albumName);
        },
        [assetURL, completion](bool, std::optional<base::Error> error) {
          if (completion) completion(assetURL, error);
        });
  });
}

void writeImageToSavedPhotosAlbum(
    const std::shared_ptr<media::PhotoLibrary>& library, const std::shared_ptr<const ui::Image>& image,
    std::function<void(const std::string& assetURL, const std::optional<base::Error>& error)> completion) {
  auto fail = [completion](long code, const std::string& text) {
    if (completion) {
      base::RunLoop::main().async([completion, error = base::Error(media::kPhotosErrorDomain, code, text)] {
        completion("", error);
      });
    }
  };
  if (!library) return fail(media::kPhotosErrorNotFound, "no photo library");
  if (!image) return fail(media::kPhotosErrorCannotWrite, "no picture to save");
  auto write = [library, image, completion] {
    auto identifier = std::make_shared<std::string>();
    library->performChanges(
        [image, identifier](media::PhotoChangeRequest& request) {
          *identifier = request.creationRequestForAssetFromImage(image);
        },
        [identifier, completion](bool success, std::optional<base::Error> error) {
          if (!completion) return;
          if (!success && !error) error = base::Error(media::kPhotosErrorDomain, media::kPhotosErrorCannotWrite, "the picture was not saved");
          completion(error ? std::string() : *identifier, error);
        });
  };
  if (media::PhotoLibrary::authorizationStatus() != media::PhotoAuthorizationStatus::NotDetermined) return write();
  // The answer arrives on a background thread; the write (and its answer) belong on the main queue.
  media::PhotoLibrary::requestAuthorization([write](media::PhotoAuthorizationStatus) { base::RunLoop::main().async(write); });
}

}  // namespace ALAssetsLibraryAlbum
