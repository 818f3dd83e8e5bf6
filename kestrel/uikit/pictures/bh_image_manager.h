#pragma once
// A small queue of full-size photo requests that the kit offers: each request is a BHAsset
// kept in the manager's list while it runs. The progress block hears the download as the
// photo library reports it; the completion gets the picture, or none on an error, once.
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/error.h"
#include "platform/media/photos/image_manager.h"

class BHAsset : public std::enable_shared_from_this<BHAsset> {
 public:
  using Progress = std::function<void(double progress, const std::optional<base::Error>& error, bool& stop)>;
  using Completion = std::function<void(ui::ImagePtr)>;

  const media::ImageRequestOptions& requestOptions() const { return requestOptions_; }
  // Current version, fast resizing, fast delivery, network allowed, asynchronous; the photo at
  // its own size, aspect fill.
  media::ImageRequestID fetchImageWithPhasset(const media::AssetPtr& asset, Progress progress, Completion completion);

 private:
  media::ImageRequestOptions requestOptions_;
};

class BHImageManager : public std::enable_shared_from_this<BHImageManager> {
 public:
  static std::shared_ptr<BHImageManager> shareImageManager();

  // Runs one request; its BHAsset leaves the list after the completion ran.
  media::ImageRequestID fetchImageWithPhasset(const media::AssetPtr& asset, BHAsset::Progress progress,
                                              BHAsset::Completion completion);
  const std::vector<std::shared_ptr<BHAsset>>& opeartionQueue() const { return opeartionQueue_; }

 private:
  std::vector<std::shared_ptr<BHAsset>> opeartionQueue_;
};
