#pragma once
// The player's side of the QR-code login. The scanner page "安全登录" shows the camera
// under a dimmed mask with a 200-point scan window and a moving line, and a button naming
// the account that will log in (the player may pick another bound account). A read code
// goes to TVQDimensionManager; on success the confirmation page shows the server's serial
// and confirms or refuses the login.
//
// TVQAVCaptureSessionManager is the one capture session of the process: one read is
// handled at a time, until the page lets scanning go on (setHandleing(false)) or capture
// starts again. A code passed on is not passed on again while it stays in view (seen in every
// frame since, across a stop and start of the capture): a code the server answered, refused or
// confirmed is sent once; a new code, or the same one taken away and held up again, is read.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "kestrel/uikit/views/small_views.h"
#include "platform/base/run_loop.h"
#include "platform/media/capture/capture.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"

namespace media {
class CapturePreviewView;
}
class TVQGameChannelUserProfileChannelUserInfoModel;
using TVQSecurityUserPtr = std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>;

class TVQAVCaptureSessionManagerDelegate {
 public:
  virtual ~TVQAVCaptureSessionManagerDelegate() = default;
  virtual void captureOutputDidOutputMetadataObjects(const std::vector<media::MetadataObject>& objects) = 0;
};

class TVQAVCaptureSessionManager : public media::CaptureMetadataOutputDelegate,
                                   public std::enable_shared_from_this<TVQAVCaptureSessionManager> {
 public:
  static std::shared_ptr<TVQAVCaptureSessionManager> sharedManager();
  TVQAVCaptureSessionManager() = default;

  // Without a camera or access to it there is no session: nothing is shown or read.
  const std::shared_ptr<media::CaptureSession>& session() const { return session_; }
  const std::shared_ptr<media::CapturePreviewView>& preview() const { return preview_; }
  bool handleing() const { return handleing_; }
  void setHandleing(bool handleing) { handleing_ = handleing; }
  void setDelegate(std::weak_ptr<TVQAVCaptureSessionManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  // Forgets the code passed on last: it is read again though it stayed in view (its request got
  // no answer).
  void readAgain() { passedCode_.reset(); }

  // The preview under everything in the controller's view, and the session running.
  void startRunning(const std::shared_ptr<ui::ViewController>& controller);
  void stopRunning();

  void captureOutputDidOutputMetadataObjects(media::CaptureMetadataOutput& output,
                                             const std::vector<media::MetadataObject>& objects) override;

 private:
  void initSession();

  bool initialised_ = false;
  std::shared_ptr<media::CaptureSession> session_;
  std::shared_ptr<media::CaptureMetadataOutput> output_;
  std::shared_ptr<media::CapturePreviewView> preview_;
  bool handleing_ = false;
  std::weak_ptr<TVQAVCaptureSessionManagerDelegate> delegate_;
  // The code passed on last while it stays in view, and the last frame that showed it.
  std::optional<std::string> passedCode_;
  long passedCodeFrame_ = -1;
};

// The scanner's mask, scan window with its moving line, and the account button.
class TVQZbarView : public CanvasView {
 public:
  static constexpr double kLineStep = 2;
  static std::shared_ptr<TVQZbarView> viewFromNib();
  using CanvasView::CanvasView;

  const std::shared_ptr<ui::Button>& selectAccountButton() const { return selectAccountButton_; }
  const ui::ViewPtr& scanImageView() const { return scanImageView_; }
  const ui::ViewPtr& line() const { return line_; }
  std::int64_t num() const { return num_; }
  bool upOrDown() const { return upOrDown_; }
  const std::shared_ptr<base::Timer>& timer() const { return timer_; }
  void setTimer(std::shared_ptr<base::Timer> timer) { timer_ = std::move(timer); }
  const std::vector<TVQSecurityUserPtr>& accountArray() const { return accountArray_; }
  void setAccountArray(std::vector<TVQSecurityUserPtr> accounts) { accountArray_ = std::move(accounts); }

  // The account button names the current account.
  void showCurrentAccount();
  // One step of the scan line.
  void animation1();
  void selectAccountButtonClicked();
  // A button of the account sheet: 0 is "取消", 1… the accounts in order.
  void accountSheetClickedButtonAtIndex(long index);
  void layoutSubviews() override;

 private:
  void setLayout();

  std::shared_ptr<ui::Button> selectAccountButton_;
  ui::ViewPtr scanImageView_;
  ui::ViewPtr line_;
  std::shared_ptr<base::Timer> timer_;
  std::vector<TVQSecurityUserPtr> accountArray_;
  std::int64_t num_ = 0;
  bool upOrDown_ = false;
};

class TVQZbarIos7ViewController : public TVQBaseViewController, public TVQAVCaptureSessionManagerDelegate {
 public:
  TVQZbarIos7ViewController() = default;
  explicit TVQZbarIos7ViewController(std::vector<TVQSecurityUserPtr> accounts) : accountArray_(std::move(accounts)) {}

  const std::shared_ptr<TVQZbarView>& zbarView() const { return zbarView_; }
  void startReading();
  void stopReading();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;
  // Shown again for another account, the account button names that one.
  void reloadForAccount() override;
  void captureOutputDidOutputMetadataObjects(const std::vector<media::MetadataObject>& objects) override;

 private:
  std::vector<TVQSecurityUserPtr> accountArray_;
  std::shared_ptr<TVQZbarView> zbarView_;
};

class TVQZbarLoginViewController : public TVQBaseViewController {
 public:
  TVQZbarLoginViewController() = default;

  void setConfirmId(std::optional<std::string> confirmId) { confirmId_ = std::move(confirmId); }
  const std::optional<std::string>& confirmId() const { return confirmId_; }
  void setSerial(std::optional<std::int64_t> serial) { serial_ = serial; }
  const std::optional<std::int64_t>& serial() const { return serial_; }
  const std::shared_ptr<ui::Label>& snLabel() const { return snLabel_; }
  const std::shared_ptr<ui::Button>& confirmButton() const { return confirmButton_; }

  // "取消": sends the refusal and goes back to the scanner whatever the answer.
  void popSelf() override;
  void confirmLoginButtonClicked();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  std::optional<std::string> confirmId_;
  std::optional<std::int64_t> serial_;
  std::shared_ptr<ui::Label> snLabel_;
  std::shared_ptr<ui::Button> confirmButton_;
};
