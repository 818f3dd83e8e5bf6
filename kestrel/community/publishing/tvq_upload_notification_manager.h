#pragma once
// The status-bar notices of publishing: sending progress, sent, failed (kept in the draft
// box), photo-fetch progress and a failed photo fetch. Any thread may ask; each notice is
// shown on the main queue, in the order asked.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class TVQUploadNotificationManager {
 public:
  static std::shared_ptr<TVQUploadNotificationManager> manager();

  void showPostTweetSuccessNotification();
  void showPostTweetFailureNotification();
  void showUploadingNotification();
  // Below 1: "使劲发送中... N%" (N cut toward zero), stays; 1 or more: 100 %, gone after 1 s.
  void showPostTweetProgressNotification(float progress);
  // Strictly between 0 and 1: "获取图片... N%"; exactly 1: 100 %, gone after 1 s; else nothing.
  void showPostTweetWithFetchCloudImage(float progress);
  void showRequestImageFailureNotification();

  // The notice texts, as shown (nothing: the value shows no notice).
  static std::string progressText(float progress);
  static std::optional<std::string> fetchText(float progress);

  const std::string& progressStyle() const { return progressStyle_; }

 private:
  void ensureProgressStyle();
  std::mutex mutex_;
  std::string progressStyle_;
};
