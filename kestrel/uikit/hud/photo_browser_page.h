#pragma once
// What the kit's controller helpers hand the post picture browser. The browser lives above
// the kit (kestrel/media/browser); it registers its controller class under
// kPhotoBrowserClassName and implements this, so the helpers create it by name.
#include <memory>
#include <string>
#include <vector>

class TVQGameFeedItem;

inline constexpr const char* kPhotoBrowserClassName = "VRPhotoBrowserController";

class PhotoBrowserPage {
 public:
  virtual ~PhotoBrowserPage() = default;
  virtual void setPhotoBrowserContent(std::vector<std::string> imageURLs, std::vector<std::string> thumbnailURLs,
                                      long currentIndex, std::shared_ptr<TVQGameFeedItem> feedItem) = 0;
};
