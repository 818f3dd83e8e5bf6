#pragma once
// The photo library over a folder tree. Every picture (png, jpg, jpeg, gif) or video (mp4,
// mov, m4v) below the root folder is an asset; each folder directly under the root is an
// album holding the assets below it. An asset's local identifier is its path relative to
// the root. A sidecar "<file>.json" may give {"creationDate": seconds since 1970,
// "inCloud": true, "downloadFails": true, "orientation": n}; without one the creation date is the file's
// modification date.
//
// Outside folders may join as albums of their own (the desktop's pictures folder): their
// assets are identified by their absolute paths, and the library never deletes them.
//
// Fetches are snapshots: a change (saving an image, or rescan() after the folders changed)
// tells the registered observers, on the main thread, what moved in each fetch result they
// hold.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/ui/image/image.h"

namespace media {

inline constexpr const char* kPhotosErrorDomain = "media.photos";
enum PhotosErrorCode : long {
  kPhotosErrorNotAuthorized = 1,
  kPhotosErrorNotFound = 2,
  kPhotosErrorCannotWrite = 3,
  kPhotosErrorCannotDecode = 4,
  kPhotosErrorDownload = 5,
};
// An error of the photos domain.
inline base::Error photosError(long code, const std::string& text) { return base::Error(kPhotosErrorDomain, code, text); }

enum class PhotoAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };
enum class AssetMediaType { Unknown, Image, Video, Audio };

struct Asset {
  std::string localIdentifier;
  AssetMediaType mediaType = AssetMediaType::Unknown;
  int pixelWidth = 0;
  int pixelHeight = 0;
  double creationDate = 0;  // seconds since 1970
  double duration = 0;      // videos
  bool inCloud = false;     // the full picture must be downloaded first
  bool downloadFails = false;
  // How the stored pixels are turned (a ui::ImageOrientation value), when the sidecar says.
  std::optional<int> orientation;
  std::string path;         // the file
  std::string stamp;        // size and modification date: changes when the file does
  std::string album;        // the title of the album holding it, empty for none
};
using AssetPtr = std::shared_ptr<const Asset>;

struct AssetCollection {
  std::string localIdentifier;  // "album/<folder name>", or "all" for every asset
  std::string localizedTitle;
};

struct FetchOptions {
  std::optional<AssetMediaType> mediaType;  // only assets of this type
  bool ascending = true;                    // by creation date, then identifier
};

class FetchResult {
 public:
  size_t count() const { return assets_.size(); }
  AssetPtr objectAtIndex(size_t index) const { return index < assets_.size() ? assets_[index] : nullptr; }
  AssetPtr firstObject() const { return objectAtIndex(0); }
  AssetPtr lastObject() const { return assets_.empty() ? nullptr : assets_.back(); }
  // The index of an asset by identifier, or -1.
  long indexOf(const std::string& localIdentifier) const;
  const std::vector<AssetPtr>& assets() const { return assets_; }

 private:
  friend class PhotoLibrary;
  struct Query {
    std::string collection;                // empty: every asset
    std::vector<std::string> identifiers;  // when fetched by identifiers
    bool byIdentifiers = false;
    FetchOptions options;
  };
  Query query_;
  std::vector<AssetPtr> assets_;
};

struct FetchResultChangeDetails {
  FetchResult fetchResultBeforeChanges;
  FetchResult fetchResultAfterChanges;
  std::vector<size_t> removedIndexes;   // in the result before
  std::vector<size_t> insertedIndexes;  // in the result after
  std::vector<size_t> changedIndexes;   // in the result after
  // Assets kept by the change that changed place among the others kept: (index in the
  // result before, index in the result after), as few as reorder the rest.
  std::vector<std::pair<size_t, size_t>> moves;
  bool hasIncrementalChanges = true;
  bool hasMoves() const { return !moves.empty(); }
};

class PhotoChange {
 public:
  // What changed in a fetch result, or nothing when it is unchanged.
  std::optional<FetchResultChangeDetails> changeDetailsForFetchResult(const FetchResult& result) const;

 private:
  friend class PhotoLibrary;
  std::shared_ptr<const std::vector<AssetPtr>> after_;
};

class PhotoLibraryChangeObserver {
 public:
  virtual ~PhotoLibraryChangeObserver() = default;
  virtual void photoLibraryDidChange(const PhotoChange& change) = 0;
};

// Requested changes, filled in the block given to performChanges.
class PhotoChangeRequest {
 public:
  // Saves the picture as a new asset (JPEG, or PNG when it has transparency) in the root
  // folder, or in an album's folder. Returns the new asset's local identifier.
  std::string creationRequestForAssetFromImage(const ui::ImagePtr& image, const std::string& albumIdentifier = {});
  void deleteAssets(const std::vector<std::string>& localIdentifiers);

 private:
  friend class PhotoLibrary;
  struct Creation {
    ui::ImagePtr image;
    std::string relativePath;
  };
  std::vector<Creation> creations_;
  std::vector<std::string> deletions_;
  std::vector<std::string> reserved_;
  std::function<std::string(const std::string& folder, bool png)> name_;
};

class PhotoLibrary : public std::enable_shared_from_this<PhotoLibrary> {
 public:
  static std::shared_ptr<PhotoLibrary> sharedPhotoLibrary();

  static PhotoAuthorizationStatus authorizationStatus();
  // Asks once (answer settable with setUserAnswer); the handler runs on a background thread.
  static void requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler);
  static void setAuthorizationStatus(PhotoAuthorizationStatus status);
  static void setUserAnswer(bool grant);

  // The library's folder: "<home>/Media/Photos" unless set.
  static std::string rootFolder();
  static void setRootFolder(const std::string& path);
  // An outside folder shown as the album `title` beside the root's own (the same title twice:
  // the later folder replaces the earlier).
  static void addAlbumFolder(const std::string& title, const std::string& path);

  // Fetches give nothing until the user has allowed access.
  FetchResult fetchAssets(const FetchOptions& options = {});
  FetchResult fetchAssetsInCollection(const AssetCollection& collection, const FetchOptions& options = {});
  // In the order of the identifiers; unknown ones are left out.
  FetchResult fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers);
  // "All Photos" first, then the albums by name.
  std::vector<AssetCollection> fetchAssetCollections();

  // Applies the changes on a background queue; the completion runs on the main queue, and
  // observers hear of the change before it.
  void performChanges(std::function<void(PhotoChangeRequest&)> changes,
                      std::function<void(bool success, std::optional<base::Error> error)> completion);

  void registerChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer);
  void unregisterChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer);

  // Reads the folders again: fetches see what they hold from now on, and the observers hear
  // what changed on the main queue.
  void rescan();

  // The current asset with this identifier, or null.
  AssetPtr assetWithIdentifier(const std::string& localIdentifier);

 private:
  friend class PhotoChange;
  using Snapshot = std::vector<AssetPtr>;  // every asset, by identifier
  std::shared_ptr<const Snapshot> snapshot();
  std::shared_ptr<const Snapshot> scan(const std::shared_ptr<const Snapshot>& previous) const;
  static void evaluate(FetchResult& result, const Snapshot& snapshot);
  void publish(std::shared_ptr<const Snapshot> next);

  std::mutex mutex_;
  std::shared_ptr<const Snapshot> snapshot_;
  std::vector<std::weak_ptr<PhotoLibraryChangeObserver>> observers_;
};

}  // namespace media
