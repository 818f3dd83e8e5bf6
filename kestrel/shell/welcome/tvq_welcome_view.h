#pragma once
// The welcome view laid over the window on a launch without options: for 3 seconds the launch
// image and, in the upper part, the day's activity page (a picture that opens its target when
// tapped) or else the last banner picture or the default one. As it starts it has the misc
// configuration server ("bannerapi.php") asked for the banner and the activity package, which is
// downloaded when it changed and unpacked for the following launches: that fetch outlives the
// view, so TVQLaunchActivityManager owns it and the view's fetching methods are its.
//
// In the Library folder: "activity.zip" (the package), "activity" (unpacked; a day's page is
// "activity/<yyyy-MM-dd>.geojson", its picture beside it). User defaults:
// "bannar_last_modified" (the package's "Last-Modified", sent as "If-Modified-Since"; stored
// only once a package was downloaded and unpacked) and "welcome_page_imagename" (the banner
// picture's address). A package replaces the folder only once it is unpacked whole and safely
// (see ZipArchive). Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kestrel/core/models/json_model.h"
#include "platform/ui/views/view.h"

namespace base {
class Timer;
}
namespace ui {
class ImageView;
class Button;
}  // namespace ui
class TVQGameFileDownLoadManager;

// One day's activity page.
class TVQGameLaunchActivityItem : public JSONModel {
  KESTREL_MODEL(TVQGameLaunchActivityItem)
 public:
  ModelValue title, messageType, url, imageName, objectId;
  // Set from the server's answer when tapped.
  ModelValue tabId, subTapId;

  // "<Library>/activity/<imageName>"; empty when the name is not a plain file name.
  std::string fullPathOfImageFile() const;
};

// The answer of "bannerapi.php".
class TVQWelcomeViewItem : public JSONModel {
  KESTREL_MODEL(TVQWelcomeViewItem)
 public:
  ModelValue messageType, tabId, subTabId, bannerPath, zipPath;
};

class WelcomeViewDelegate {
 public:
  virtual ~WelcomeViewDelegate() = default;
  virtual void welcomeViewDidClicked(const std::shared_ptr<TVQGameLaunchActivityItem>& item) = 0;
};

class TVQWelcomeView : public ui::View {
 public:
  static constexpr double kShowDuration = 3;
  static constexpr double kFadeDuration = 0.15;
  static constexpr double kBottomMargin = 100;
  static constexpr const char* kLastModifiedKey = "bannar_last_modified";
  static constexpr const char* kBannerImageKey = "welcome_page_imagename";

  // Builds and starts everything: launch image, the 3-second timer, the day's page and the
  // request for the package.
  static std::shared_ptr<TVQWelcomeView> initWithFrame(const ui::Rect& frame);
  explicit TVQWelcomeView(const ui::Rect& frame);

  std::weak_ptr<WelcomeViewDelegate> delegate;
  // The package downloader (TVQLaunchActivityManager's).
  std::shared_ptr<TVQGameFileDownLoadManager> fileDownloader();
  void setFileDownloader(std::shared_ptr<TVQGameFileDownLoadManager> downloader);

  // The launch image's name for the main screen's pixel size.
  static std::string launchImageName();
  const std::shared_ptr<ui::ImageView>& launchImageView() const { return launchImageView_; }
  std::shared_ptr<ui::ImageView> getContentImageView();
  const std::shared_ptr<TVQGameLaunchActivityItem>& activityItem() const { return activityItem_; }
  // The last answer of "bannerapi.php" (TVQLaunchActivityManager's).
  std::shared_ptr<TVQWelcomeViewItem> serverItem() const;

  void loadActivityPage();
  void normalPage();
  void loadDefaultImage();
  void contentViewTap();
  void removeSelf();
  // Keeps the page on screen, its 3 seconds stopped, until resumeStay starts them afresh: the
  // screenshot tour holds it while it draws, however long the machine takes.
  void holdStay();
  void resumeStay();
  // The fetch of TVQLaunchActivityManager: asked unless one is out.
  void requestRemoteZipFile();
  // TVQLaunchActivityManager's change test and download (`finished`, for tests and the
  // program's tour, hears whether the new package is in place).
  void checkLastModifyDataWithUrlString(const std::string& url, std::function<void(bool download)> completion);
  void downloadZipFile(const std::string& url, std::function<void(bool unpacked)> finished = nullptr);
  std::string activityFilePath() const;
  bool hasActivityPage() const;
  static std::string getDocumentPath();
  static void clearActivityDocument();

 private:
  void start();
  void fadeIn(const ui::ImagePtr& image);

  std::shared_ptr<ui::ImageView> launchImageView_;
  std::shared_ptr<ui::ImageView> contentImageView_;
  std::shared_ptr<ui::Button> tapButton_;
  std::shared_ptr<base::Timer> timer_;
  std::shared_ptr<TVQGameLaunchActivityItem> activityItem_;
};
