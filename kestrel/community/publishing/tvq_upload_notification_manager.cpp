/*
 * Shows the upload states as status-bar notices. The success, failure, uploading and image-failure
 * notices each register their own style and show their text on the main queue. The two progress
 * notices share one "posttweet" style, registered once under mutex_, and turn a fraction into a
 * whole percent. A progress notice that reaches 1 gets a dismiss delay of 1, while one below it
 * gets none.
 */
#include "kestrel/community/publishing/tvq_upload_notification_manager.h"

#include <optional>

#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/ui/components/status_bar_notice.h"

namespace {

constexpr const char* kSending = "使劲发送中...";
constexpr const char* kFetching = "获取图片...";

// White text on the given bar colour; the name is the key that show() picks the style by.
void registerNoticeStyle(const std::string& name, ui::Color bar) {
  ui::StatusBarNotice::shared().addStyle(name, [bar](ui::StatusBarNoticeStyle style) {
    style.barColor = bar;
    style.textColor = ui::Color::white();
    return style;
  });
}

ui::Color noticeDark() { return ui::Color::rgb255(51, 51, 51); }
ui::Color noticeRed() { return ui::Color::rgb255(222, 83, 83); }

// Registers the style again and shows the text, on the main queue.
void showSimpleNotice(const std::string& style, ui::Color bar, const std::string& text, std::optional<double> dismiss) {
  // Registration happens inside the queued block, just before the show, so the style exists
  // whenever the text appears.
  base::RunLoop::main().async([style, bar, text, dismiss] {
    registerNoticeStyle(style, bar);
    ui::StatusBarNotice::shared().show(text, style, dismiss);
  });
}

std::string noticePercentText(const char* label, float progress) {
  // Truncates rather than rounds: 0.456 gives 45.6, shown as "45%".
  return std::string(label) + " " + std::to_string(static_cast<int>(progress * 100)) + "%";
}

}  // namespace

std::shared_ptr<TVQUploadNotificationManager> TVQUploadNotificationManager::manager() {
  static base::SingletonSlot<TVQUploadNotificationManager> slot;
  return slot.get();
}

void TVQUploadNotificationManager::showPostTweetSuccessNotification() { showSimpleNotice("success", noticeDark(), "(^_^)发送成功", 2); }

void TVQUploadNotificationManager::showPostTweetFailureNotification() {
  showSimpleNotice("failure", noticeRed(), "帖子发送失败,已存入草稿箱", 2);
}

void TVQUploadNotificationManager::showUploadingNotification() { showSimpleNotice("uploading", noticeDark(), kSending, std::nullopt); }

void TVQUploadNotificationManager::showRequestImageFailureNotification() {
  showSimpleNotice("image failure", noticeRed(), "图片获取失败", 2);
}

void TVQUploadNotificationManager::ensureProgressStyle() {
  std::lock_guard lock(mutex_);
  // Only the first call names the style and queues its registration, which then runs ahead of the
  // show that the same call queues.
  if (!progressStyle_.empty()) return;
  progressStyle_ = "posttweet";
  base::RunLoop::main().async([] { registerNoticeStyle("posttweet", noticeDark()); });
}

std::string TVQUploadNotificationManager::progressText(float progress) {
  // At 1 or more the text is pinned to 100%, so an overshoot such as 1.2 never reads 120%.
  return progress < 1 ? noticePercentText(kSending, progress) : std::string(kSending) + " 100%";
}

std::optional<std::string> TVQUploadNotificationManager::fetchText(float progress) {
  // Values of 0 and below, and anything above 1, give no text, so the caller shows nothing.
  if (progress > 0 && progress < 1) return noticePercentText(kFetching, progress);
  if (progress == 1) return std::string(kFetching) + " 100%";
  return std::nullopt;
}

void TVQUploadNotificationManager::showPostTweetProgressNotification(float progress) {
  ensureProgressStyle();
  std::lock_guard lock(mutex_);
  // Below 1 the notice gets no dismiss delay; at 1 or above it gets a delay of 1.
  std::optional<double> dismiss = progress < 1 ? std::nullopt : std::optional<double>(1);
  base::RunLoop::main().async([text = progressText(progress), dismiss, style = progressStyle_] {
    ui::StatusBarNotice::shared().show(text, style, dismiss);
  });
}

void TVQUploadNotificationManager::showPostTweetWithFetchCloudImage(float progress) {
  ensureProgressStyle();
  std::lock_guard lock(mutex_);
  auto text = fetchText(progress);
  if (!text) return;
  // Only exactly 1 gets the delay here, since fetchText has already dropped values above it.
  std::optional<double> dismiss = progress == 1 ? std::optional<double>(1) : std::nullopt;
  base::RunLoop::main().async([text = *text, dismiss, style = progressStyle_] {
    ui::StatusBarNotice::shared().show(text, style, dismiss);
  });
}
