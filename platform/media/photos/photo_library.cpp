/*
 * Presents folders of picture and video files as a photo library. scan walks the root folder and
 * each added album folder into a Snapshot of Assets, reusing earlier Assets whose stamp and album
 * have not changed. snapshot() scans once, lazily; rescan and performChanges replace the snapshot
 * and publish a PhotoChange to observers on the main run loop. Each fetch stores its query, so
 * changeDetailsForFetchResult can run that query again on the new snapshot and compare the
 * results. Authorization, root, album folders and the save counter sit in a process-wide
 * LibraryState guarded by stateMutex, while the snapshot and observers are guarded by the
 * library's mutex_.
 */
#include "platform/media/photos/photo_library.h"

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/process_state.h"
#include "platform/base/queue.h"
#include "platform/base/text.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/media/video/video_decoder.h"

namespace media {
namespace {

// status starts as Authorized. userGrants is the answer requestAuthorization applies when status
// is NotDetermined. saved counts the file names performChanges has handed out.
struct LibraryState {
  PhotoAuthorizationStatus status = PhotoAuthorizationStatus::Authorized;
  bool userGrants = true;
  std::string root;
  std::vector<std::pair<std::string, std::string>> albumFolders;  // (title, folder)
  int saved = 0;
};
std::mutex stateMutex;
std::shared_ptr<LibraryState> libraryState() {
  static base::SingletonSlot<LibraryState> slot;
  return slot.get();
}


// The extension is compared case-insensitively; files of other types are not assets.
AssetMediaType typeOf(const std::string& path) {
  std::string ext = base::text::asciiLower(base::files::extension(path));
  if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif") return AssetMediaType::Image;
  if (ext == "mp4" || ext == "mov" || ext == "m4v") return AssetMediaType::Video;
  return AssetMediaType::Unknown;
}

// A file directly in the root gives an empty album. For example, "Trips/a.jpg" gives "Trips".
std::string topFolder(const std::string& identifier) {
  auto slash = identifier.find('/');
  return slash == std::string::npos ? std::string() : identifier.substr(0, slash);
}

// Fetches give empty results unless access is Authorized; assetWithIdentifier does not check this.
bool authorized() { return PhotoLibrary::authorizationStatus() == PhotoAuthorizationStatus::Authorized; }


}  // namespace

// A linear search that returns the first match, or -1 when the identifier is absent.
long FetchResult::indexOf(const std::string& localIdentifier) const {
  for (size_t i = 0; i < assets_.size(); ++i)
    if (assets_[i]->localIdentifier == localIdentifier) return static_cast<long>(i);
  return -1;
}

// ---- Authorisation and root ----------------------------------------------------------------

PhotoAuthorizationStatus PhotoLibrary::authorizationStatus() {
  std::lock_guard lock(stateMutex);
  return libraryState()->status;
}

// Only NotDetermined is decided, using the setUserAnswer value. The handler runs asynchronously on
// the global queue, not the main run loop.
void PhotoLibrary::requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler) {
  PhotoAuthorizationStatus status;
  {
    std::lock_guard lock(stateMutex);
    auto s = libraryState();
    if (s->status == PhotoAuthorizationStatus::NotDetermined) {
      s->status = s->userGrants ? PhotoAuthorizationStatus::Authorized : PhotoAuthorizationStatus::Denied;
    }
    status = s->status;
  }
  if (handler) base::Queue::global()->async([handler = std::move(handler), status] { handler(status); });
}

void PhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus status) {
  std::lock_guard lock(stateMutex);
  libraryState()->status = status;
}

void PhotoLibrary::setUserAnswer(bool grant) {
  std::lock_guard lock(stateMutex);
  libraryState()->userGrants = grant;
}

std::string PhotoLibrary::rootFolder() {
  std::lock_guard lock(stateMutex);
  auto s = libraryState();
  // An empty root means the default folder under the sandbox home.
  return s->root.empty() ? base::files::join(base::Sandbox::home(), "Media/Photos") : s->root;
}

void PhotoLibrary::setRootFolder(const std::string& path) {
  std::lock_guard lock(stateMutex);
  libraryState()->root = path;
}

void PhotoLibrary::addAlbumFolder(const std::string& title, const std::string& path) {
  std::lock_guard lock(stateMutex);
  auto& folders = libraryState()->albumFolders;
  // Adding a title again replaces its folder and moves it to the end of the list.
  std::erase_if(folders, [&title](const auto& folder) { return folder.first == title; });
  folders.emplace_back(title, path);
}

std::shared_ptr<PhotoLibrary> PhotoLibrary::sharedPhotoLibrary() {
  static base::SingletonSlot<PhotoLibrary> slot;
  return slot.get();
}

// ---- Scanning ----------------------------------------------------------------------------------

std::shared_ptr<const PhotoLibrary::Snapshot> PhotoLibrary::scan(const std::shared_ptr<const Snapshot>& previous) const {
  // Assets of the previous snapshot by identifier, so unchanged ones keep their shared pointer.
  std::map<std::string, AssetPtr> known;
  if (previous)
    for (const auto& asset : *previous) known[asset->localIdentifier] = asset;
  auto out = std::make_shared<Snapshot>();
  // The root's assets by their relative paths, in the album of their top folder; then each
  // outside folder's by their absolute paths, in its album.
  std::vector<std::pair<std::string, std::string>> folders = {{std::string(), rootFolder()}};
  {
    std::lock_guard lock(stateMutex);
    const auto& outside = libraryState()->albumFolders;
    folders.insert(folders.end(), outside.begin(), outside.end());
  }
  for (const auto& [title, folder] : folders) {
    for (const auto& entry : base::files::walk(folder)) {
      if (entry.isDirectory) continue;
      AssetMediaType type = typeOf(entry.relativePath);
      if (type == AssetMediaType::Unknown) continue;
      std::string path = base::files::join(folder, entry.relativePath);
      const bool own = title.empty();
      // Root files are known by relative path, such as "Trips/IMG_0001.jpg"; files of outside
      // albums are known by absolute path.
      std::string identifier = own ? entry.relativePath : path;
      std::string album = own ? topFolder(entry.relativePath) : title;
      std::string sidecarPath = path + ".json";
      std::string sidecarText = base::files::read(sidecarPath).value_or("");
      // Size, modification time and a hash of the sidecar text. A change to any of them rebuilds
      // the asset, and change details then report it as changed.
      std::string stamp = std::to_string(entry.size) + "@" + std::to_string(entry.modificationDate) + "#" +
                          std::to_string(std::hash<std::string>{}(sidecarText));
      auto it = known.find(identifier);
      // The earlier Asset is reused only when both its stamp and its album match.
      if (it != known.end() && it->second->stamp == stamp && it->second->album == album) {
        out->push_back(it->second);
        continue;
      }
      auto asset = std::make_shared<Asset>();
      asset->localIdentifier = identifier;
      asset->mediaType = type;
      asset->path = path;
      asset->stamp = stamp;
      asset->album = std::move(album);
      // The modification time is the creation date unless the sidecar gives one.
      asset->creationDate = entry.modificationDate;
      if (!sidecarText.empty()) {
        if (auto meta = base::JSON::parse(sidecarText); meta && meta->is_object()) {
          asset->creationDate = base::JSON::number(*meta, "creationDate", asset->creationDate);
          asset->inCloud = base::JSON::boolean(*meta, "inCloud", false);
          asset->downloadFails = base::JSON::boolean(*meta, "downloadFails", false);
          if (auto it = meta->find("orientation"); it != meta->end() && it->is_number_integer()) {
            const long long value = base::JSON::asInteger(*it);
            // An orientation outside 0 to 7, or one that is not an integer, leaves the asset
            // without one.
            if (value >= 0 && value <= 7) asset->orientation = static_cast<int>(value);
          }
        }
      }
      if (type == AssetMediaType::Image) {
        // The size comes from the picture itself; a file that is no picture is left out.
        auto picture = ui::Image::withContentsOfFile(path);
        if (!picture) continue;
        auto upright = picture->size();
        // Pixel dimensions are the picture's size times its scale.
        asset->pixelWidth = static_cast<int>(upright.width * picture->scale());
        asset->pixelHeight = static_cast<int>(upright.height * picture->scale());
      } else {
        auto decoder = VideoDecoder::open(path, nullptr);
        // A video that cannot be opened is left out.
        if (!decoder) continue;
        asset->pixelWidth = (*decoder.value)->info().width;
        asset->pixelHeight = (*decoder.value)->info().height;
        asset->duration = (*decoder.value)->info().duration;
      }
      out->push_back(std::move(asset));
    }
  }
  return out;
}

std::shared_ptr<const PhotoLibrary::Snapshot> PhotoLibrary::snapshot() {
  std::lock_guard lock(mutex_);
  // The first call scans under mutex_, so concurrent first callers wait for that one scan.
  if (!snapshot_) snapshot_ = scan(nullptr);
  return snapshot_;
}

// Identifier queries keep the caller's order and drop unknown identifiers. Other queries filter by
// media type and album, then sort. An empty collection or "all" takes every asset, and
// "album/Trips" matches album "Trips".
void PhotoLibrary::evaluate(FetchResult& result, const Snapshot& snapshot) {
  result.assets_.clear();
  const auto& q = result.query_;
  if (q.byIdentifiers) {
    for (const auto& id : q.identifiers) {
      auto it = std::find_if(snapshot.begin(), snapshot.end(), [&](const AssetPtr& a) { return a->localIdentifier == id; });
      if (it != snapshot.end()) result.assets_.push_back(*it);
    }
    return;
  }
  for (const auto& asset : snapshot) {
    if (q.options.mediaType && asset->mediaType != *q.options.mediaType) continue;
    if (!q.collection.empty() && q.collection != "all" && "album/" + asset->album != q.collection) continue;
    result.assets_.push_back(asset);
  }
  bool ascending = q.options.ascending;
  std::stable_sort(result.assets_.begin(), result.assets_.end(), [ascending](const AssetPtr& a, const AssetPtr& b) {
    // Equal dates fall back to the identifier, so the order does not depend on scan order.
    if (a->creationDate != b->creationDate) return ascending ? a->creationDate < b->creationDate : a->creationDate > b->creationDate;
    return ascending ? a->localIdentifier < b->localIdentifier : a->localIdentifier > b->localIdentifier;
  });
}

FetchResult PhotoLibrary::fetchAssets(const FetchOptions& options) {
  FetchResult result;
  result.query_.options = options;
  // The query is stored even when access is refused; the result is then empty.
  if (authorized()) evaluate(result, *snapshot());
  return result;
}

FetchResult PhotoLibrary::fetchAssetsInCollection(const AssetCollection& collection, const FetchOptions& options) {
  FetchResult result;
  // An empty collection identifier is treated as "all".
  result.query_.collection = collection.localIdentifier.empty() ? "all" : collection.localIdentifier;
  result.query_.options = options;
  if (authorized()) evaluate(result, *snapshot());
  return result;
}

FetchResult PhotoLibrary::fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers) {
  FetchResult result;
  result.query_.byIdentifiers = true;
  result.query_.identifiers = identifiers;
  if (authorized()) evaluate(result, *snapshot());
  return result;
}

std::vector<AssetCollection> PhotoLibrary::fetchAssetCollections() {
  std::vector<AssetCollection> out;
  if (!authorized()) return out;
  // "all" always comes first. The set then merges albums from assets, from every subfolder of the
  // root (even empty ones) and from added folders, with no duplicates and sorted by name.
  out.push_back({"all", "All Photos"});
  std::set<std::string> albums;
  for (const auto& asset : *snapshot()) {
    if (!asset->album.empty()) albums.insert(asset->album);
  }
  for (const auto& name : base::files::list(rootFolder())) {
    if (base::files::isDirectory(base::files::join(rootFolder(), name))) albums.insert(name);
  }
  {
    std::lock_guard lock(stateMutex);
    for (const auto& folder : libraryState()->albumFolders) albums.insert(folder.first);
  }
  for (const auto& name : albums) out.push_back({"album/" + name, name});
  return out;
}

AssetPtr PhotoLibrary::assetWithIdentifier(const std::string& localIdentifier) {
  // A linear search of the snapshot, with no authorization check.
  for (const auto& asset : *snapshot())
    if (asset->localIdentifier == localIdentifier) return asset;
  return nullptr;
}

// ---- Changes -----------------------------------------------------------------------------------

std::optional<FetchResultChangeDetails> PhotoChange::changeDetailsForFetchResult(const FetchResult& result) const {
  // A change without a new snapshot gives no details.
  if (!after_) return std::nullopt;
  FetchResultChangeDetails details;
  details.fetchResultBeforeChanges = result;
  details.fetchResultAfterChanges = result;
  // The same stored query runs on the new snapshot, so the "after" result continues the same
  // fetch.
  PhotoLibrary::evaluate(details.fetchResultAfterChanges, *after_);
  const auto& before = result.assets();
  const auto& after = details.fetchResultAfterChanges.assets();
  std::map<std::string, const Asset*> beforeById, afterById;
  for (const auto& a : before) beforeById[a->localIdentifier] = a.get();
  for (const auto& a : after) afterById[a->localIdentifier] = a.get();
  // Removed indexes are positions before the change; inserted and changed indexes are positions
  // after it. "Changed" means the same identifier with a different stamp.
  for (size_t i = 0; i < before.size(); ++i)
    if (!afterById.count(before[i]->localIdentifier)) details.removedIndexes.push_back(i);
  for (size_t i = 0; i < after.size(); ++i) {
    auto it = beforeById.find(after[i]->localIdentifier);
    if (it == beforeById.end()) {
      details.insertedIndexes.push_back(i);
    } else if (it->second->stamp != after[i]->stamp) {
      details.changedIndexes.push_back(i);
    }
  }
  // Moves: the kept assets, in their order before, that are not on a longest run whose places
  // after keep rising (those stay; the others moved).
  std::map<std::string, size_t> afterIndex;
  for (size_t i = 0; i < after.size(); ++i) afterIndex[after[i]->localIdentifier] = i;
  // Worked example: before [A,B,C] and after [C,A,B] give kept (0,1), (1,2), (2,0). The longest
  // rising run of after-positions is 1,2, so A and B stay and C is reported as the move (2,0).
  std::vector<std::pair<size_t, size_t>> kept;  // (before, after)
  for (size_t i = 0; i < before.size(); ++i) {
    auto it = afterIndex.find(before[i]->localIdentifier);
    if (it != afterIndex.end()) kept.emplace_back(i, it->second);
  }
  std::vector<size_t> tails, tailAt, previous(kept.size(), SIZE_MAX);  // longest increasing run
  for (size_t k = 0; k < kept.size(); ++k) {
    size_t pos = static_cast<size_t>(std::lower_bound(tails.begin(), tails.end(), kept[k].second) - tails.begin());
    if (pos == tails.size()) {
      tails.push_back(kept[k].second);
      tailAt.push_back(k);
    } else {
      tails[pos] = kept[k].second;
      tailAt[pos] = k;
    }
    // Each entry is linked to the tail one step shorter at that moment, so walking back from the
    // last tail rebuilds one longest run.
    if (pos > 0) previous[k] = tailAt[pos - 1];
  }
  std::vector<bool> stays(kept.size(), false);
  // With nothing kept, tailAt is empty and the walk starts at SIZE_MAX, so nothing stays and
  // nothing moves.
  for (size_t k = tailAt.empty() ? SIZE_MAX : tailAt.back(); k != SIZE_MAX; k = previous[k]) stays[k] = true;
  for (size_t k = 0; k < kept.size(); ++k)
    if (!stays[k]) details.moves.push_back(kept[k]);
  // When nothing differs, the result is no details at all.
  if (details.removedIndexes.empty() && details.insertedIndexes.empty() && details.changedIndexes.empty() &&
      details.moves.empty()) {
    return std::nullopt;
  }
  return details;
}

void PhotoLibrary::registerChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer) {
  std::lock_guard lock(mutex_);
  // Observers are held weakly, so registering does not keep them alive; the same observer can be
  // added twice.
  observers_.push_back(observer);
}

void PhotoLibrary::unregisterChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer) {
  std::lock_guard lock(mutex_);
  // Besides the given observer, expired entries are pruned too.
  std::erase_if(observers_, [&](const std::weak_ptr<PhotoLibraryChangeObserver>& o) {
    auto strong = o.lock();
    return !strong || strong == observer;
  });
}

void PhotoLibrary::publish(std::shared_ptr<const Snapshot> next) {
  std::vector<std::weak_ptr<PhotoLibraryChangeObserver>> observers;
  {
    std::lock_guard lock(mutex_);
    snapshot_ = next;
    observers = observers_;
  }
  PhotoChange change;
  change.after_ = std::move(next);
  for (const auto& weak : observers)
    if (auto observer = weak.lock()) observer->photoLibraryDidChange(change);
}

// The scan runs outside the lock, and the new snapshot is installed at once so fetches see it.
// Publishing waits for the main run loop and is skipped if the library is gone by then.
void PhotoLibrary::rescan() {
  std::shared_ptr<const Snapshot> previous;
  {
    std::lock_guard lock(mutex_);
    previous = snapshot_;
  }
  auto next = scan(previous);
  {
    std::lock_guard lock(mutex_);
    snapshot_ = next;
  }
  std::weak_ptr<PhotoLibrary> weak = weak_from_this();
  base::RunLoop::main().async([weak, next] {
    if (auto self = weak.lock()) self->publish(next);
  });
}

std::string PhotoChangeRequest::creationRequestForAssetFromImage(const ui::ImagePtr& image, const std::string& albumIdentifier) {
  std::string folder;
  // Only "album/<name>" with a single folder name is used. A name holding ".." or "/" falls back
  // to the root; for example, "album/Trips" gives "Trips/IMG_0007.jpg".
  if (albumIdentifier.rfind("album/", 0) == 0) folder = albumIdentifier.substr(6);
  if (folder.find("..") != std::string::npos || folder.find('/') != std::string::npos) folder.clear();
  // Pictures that are not opaque are saved as PNG. A null image gets a .jpg name and then fails to
  // write, because its data is empty.
  bool png = image && !image->bitmap().isOpaque();
  std::string relative = name_(folder, png);
  reserved_.push_back(relative);
  creations_.push_back({image, relative});
  return relative;
}

void PhotoChangeRequest::deleteAssets(const std::vector<std::string>& localIdentifiers) {
  // Deletions are only collected here; performChanges filters them.
  deletions_.insert(deletions_.end(), localIdentifiers.begin(), localIdentifiers.end());
}

void PhotoLibrary::performChanges(std::function<void(PhotoChangeRequest&)> changes,
                                  std::function<void(bool, std::optional<base::Error>)> completion) {
  auto finish = [completion](bool ok, std::optional<base::Error> error) {
    // The completion always runs asynchronously on the main run loop.
    if (completion) base::RunLoop::main().async([completion, ok, error] { completion(ok, error); });
  };
  if (!authorized()) {
    finish(false, photosError(kPhotosErrorNotAuthorized, "no access to the photo library"));
    return;
  }
  PhotoChangeRequest request;
  std::string root = rootFolder();
  double now = base::Clock::now();
  // Draws numbers from the shared counter, skipping names already on disk or reserved earlier in
  // this batch; numbers are not reused even when a save fails. For example, saved = 6 gives
  // "IMG_0007.jpg". It captures `request` by reference, so it is usable only while `changes` runs.
  request.name_ = [root, &request](const std::string& folder, bool png) {
    for (;;) {
      int n;
      {
        std::lock_guard lock(stateMutex);
        n = ++libraryState()->saved;
      }
      char name[32];
      std::snprintf(name, sizeof name, "IMG_%04d.%s", n, png ? "png" : "jpg");
      std::string relative = folder.empty() ? name : folder + "/" + name;
      if (!base::files::exists(base::files::join(root, relative)) &&
          std::find(request.reserved_.begin(), request.reserved_.end(), relative) == request.reserved_.end())
        return relative;
    }
  };
  if (changes) changes(request);
  auto self = shared_from_this();
  // The creations are moved out so the background task owns them.
  auto creations = std::move(request.creations_);
  // Only the library's own assets can be deleted: an identifier is never taken as a path, and
  // the files of an outside album stay.
  std::vector<std::string> deletions;
  for (const auto& id : request.deletions_)
    if (auto asset = assetWithIdentifier(id); asset && asset->path == base::files::join(root, id)) {
      deletions.push_back(id);
    }
  // File work runs on the global queue. Creation stops at the first failure, but deletions still
  // run and the rescan is still published.
  base::Queue::global()->async([self, root, now, creations, deletions, finish] {
    std::optional<base::Error> error;
    for (const auto& creation : creations) {
      std::string data = !creation.image ? std::string()
                         : base::files::extension(creation.relativePath) == "png" ? creation.image->pngData()
                                                                                  : creation.image->jpegData(0.9);
      std::string path = base::files::join(root, creation.relativePath);
      // The sidecar records when performChanges was called, and that time, not the file's
      // modification time, becomes the saved asset's creation date.
      nlohmann::json meta = {{"creationDate", now}};
      if (data.empty() || !base::files::writeAtomic(path, data) || !base::files::writeAtomic(path + ".json", meta.dump())) {
        error = photosError(kPhotosErrorCannotWrite, "cannot save the picture");
        break;
      }
    }
    for (const auto& id : deletions) {
      std::string path = base::files::join(root, id);
      // The sidecar is removed before the file itself.
      base::files::remove(path + ".json");
      base::files::remove(path);
    }
    // Scanning from the current snapshot reuses unchanged assets. publish runs before finish, so a
    // completion can already find the new asset.
    auto next = self->scan(self->snapshot());
    base::RunLoop::main().async([self, next, error, finish] {
      self->publish(next);
      finish(!error, error);
    });
  });
}

}  // namespace media
