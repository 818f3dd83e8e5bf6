#pragma once
// What the kit's controller helpers hand the post picture browser. The browser lives above
// the kit (kestrel/media/views); it registers its controller class under
// page_names::kPhotoBrowser and implements this, so the helpers create it by name.
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TVQGameFeedItem;

// The questions a picture browser asks whoever feeds it: how many pictures, the picture and
// thumbnail address at an index (nothing past the end), and, when a picture has been shown,
// which one.
class PhotoBrowserDataSource {
 public:
  virtual ~PhotoBrowserDataSource() = default;
  virtual long numberOfPhotosInPhotoBrowser() = 0;
  virtual std::optional<std::string> photoAtIndex(long index) = 0;
  virtual std::optional<std::string> thumbPhotoAtIndex(long index) = 0;
  virtual void didDisplayPhotoAtIndex(long /*index*/) {}
};

class PhotoBrowserPage {
 public:
  virtual ~PhotoBrowserPage() = default;
  virtual void setPhotoBrowserContent(std::vector<std::string> imageURLs, std::vector<std::string> thumbnailURLs,
                                      long currentIndex, std::shared_ptr<TVQGameFeedItem> feedItem) = 0;
  // The browser takes its pictures from the data source's answers when its screen is made
  // (in place of the content above) and tells it each picture shown.
  virtual void setPhotoBrowserDataSource(std::shared_ptr<PhotoBrowserDataSource> dataSource) = 0;
};
