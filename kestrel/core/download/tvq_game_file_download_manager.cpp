/*
 * Downloads one URL into a temporary file beside the destination and can resume it after pause by
 * byte range. start() opens a StreamDownload at currentLength_; its handlers hold only a weak
 * reference and lead to didReceiveResponse, didReceiveData, didFinish and didFail. The response
 * decides whether the file is truncated or appended to and which total is expected, each chunk is
 * appended and counted against that total, and the finish checks the length, renames the file to
 * destPath and clears the lengths. fail() cancels the transfer, closes the file, optionally
 * discards the partial bytes, logs and reports; cnnt_, writeHandle_ and the three lengths are the
 * state these steps share.
 */
#include "kestrel/core/download/tvq_game_file_download_manager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/net/stream_download.h"

namespace {

constexpr const char* kDownloadLogTag = "download";

base::Error downloadError(long code, std::string description, std::map<std::string, std::string> info = {}) {
  return base::Error(kFileDownloadErrorDomain, code, std::move(description), std::move(info));
}

std::optional<std::int64_t> parseNumber(std::string_view text) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: from_chars rejects an empty text or a '+', a leading '-' parses
  // but fails the sign test, and trailing text fails the end test.
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// An inclusive byte range; total stays empty when the header says "*".
struct ContentRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::optional<std::int64_t> total;  // "*": unknown
};

// "bytes <first>-<last>/<total or *>"
std::optional<ContentRange> parseContentRange(const std::string& header) {
  std::string_view text = header;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.substr(0, 6) != "bytes ") return std::nullopt;
  text.remove_prefix(6);
  auto dash = text.find('-');
  auto slash = text.find('/');
  // For "bytes 100-199/1000", dash is 3 and slash is 7, giving first 100, last 199 and total 1000.
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
  auto first = parseNumber(text.substr(0, dash));
  auto last = parseNumber(text.substr(dash + 1, slash - dash - 1));
  if (!first || !last || *last < *first) return std::nullopt;
  ContentRange range{*first, *last, std::nullopt};
  std::string_view total = text.substr(slash + 1);
  if (total != "*") {
    range.total = parseNumber(total);
    // last is an inclusive index, so for last 199 the least total accepted is 200.
    if (!range.total || *range.total <= *last) return std::nullopt;
  }
  return range;
}

}  // namespace

std::shared_ptr<TVQGameFileDownLoadManager> TVQGameFileDownLoadManager::shareFileDownLoadManager() {
  static base::SingletonSlot<TVQGameFileDownLoadManager> slot;
  // The constructor is private, so the instance is made with new inside this member; make_shared
  // could not reach it.
  return slot.get([] { return std::shared_ptr<TVQGameFileDownLoadManager>(new TVQGameFileDownLoadManager()); });
}

TVQGameFileDownLoadManager::~TVQGameFileDownLoadManager() {
  // Callbacks still queued cannot reach the manager: their weak pointers no longer lock once it is
  // being destroyed.
  if (cnnt_) cnnt_->cancel();
  closeFile();
}

void TVQGameFileDownLoadManager::start() {
  // A running transfer makes start a no-op; a finished one is replaced.
  if (cnnt_ && !cnnt_->isFinished()) return;
  downloading_ = true;
  // A partial file that is gone or changed on disk cannot be resumed.
  if (sumLength_ != 0 && static_cast<std::int64_t>(base::files::size(temporaryPath())) != currentLength_) {
    closeFile();
    resetLengths();
  }
  // Kept so the response can check that a 206 answer begins at exactly this offset.
  requestedOffset_ = currentLength_;

  // Weak captures keep the transfer from holding the manager alive.
  std::weak_ptr<TVQGameFileDownLoadManager> weak = weak_from_this();
  net::StreamDownload::Handlers handlers;
  handlers.response = [weak](const net::Response& response) {
    if (auto self = weak.lock()) self->didReceiveResponse(response);
  };
  handlers.chunk = [weak](const std::string& data) {
    if (auto self = weak.lock()) self->didReceiveData(data);
  };
  handlers.finish = [weak] {
    if (auto self = weak.lock()) self->didFinish();
  };
  handlers.fail = [weak](const base::Error& error) {
    if (auto self = weak.lock()) self->didFail(error);
  };
  cnnt_ = net::StreamDownload::start(url_, requestedOffset_, std::move(handlers));
}

void TVQGameFileDownLoadManager::pause() {
  downloading_ = false;
  if (cnnt_) {
    // cnnt_ is already empty while cancel runs, so the next start() opens a new transfer.
    auto running = std::move(cnnt_);
    running->cancel();
  }
  closeFile();
}

void TVQGameFileDownLoadManager::didReceiveResponse(const net::Response& response) {
  const std::int64_t expected = response.expectedContentLength();
  if (response.statusCode == 200) {
    // The whole file: a fresh download, or a server that ignored the range and starts over.
    if (requestedOffset_ > 0) {
      base::log::info(kDownloadLogTag, "the server sent the whole file instead of the rest; starting over");
    }
    currentLength_ = 0;
    // -1 marks a total the server did not announce.
    sumLength_ = expected >= 0 ? expected : -1;
    // On failure openFile has already reported through fail.
    if (!openFile(true)) return;
  } else if (response.statusCode == 206) {
    auto range = parseContentRange(response.header("Content-Range").value_or(""));
    if (!range || range->first != requestedOffset_) {
      fail(downloadError(kFileDownloadBadContentRange, "the server sent other bytes than those asked for"), true);
      return;
    }
    const bool resuming = sumLength_ != 0;
    // The totals are compared only when both are known.
    if (resuming && range->total && sumLength_ > 0 && *range->total != sumLength_) {
      // The file on the server changed: the bytes kept belong to another file.
      fail(downloadError(kFileDownloadBadContentRange, "the file changed on the server"), false);
      return;
    }
    if (!resuming || sumLength_ < 0) {
      // For a 206 with total "*", first 100 and an expected length of 900, the total becomes 1000.
      sumLength_ = range->total ? *range->total : (expected >= 0 ? range->first + expected : -1);
    }
    // Appends when resuming, truncates for a fresh download.
    if (!openFile(!resuming)) return;
  } else {
    // An unsatisfiable range means the bytes kept do not fit the file any more.
    fail(downloadError(kFileDownloadBadStatus, "the server answered with status " + std::to_string(response.statusCode),
                       {{base::kErrorStatusCodeKey, std::to_string(response.statusCode)}}),
         response.statusCode != 416);
    return;
  }
  // Reached only for an accepted answer.
  fileDownloadLastModifyTime_ = response.header("Last-Modified");
}

void TVQGameFileDownLoadManager::didReceiveData(const std::string& data) {
  // With no open file the answer was refused, and later chunks are ignored.
  if (writeHandle_ < 0) return;
  // Checked before writing so the file never exceeds the total: with 900 of 1000 written, a
  // 200-byte chunk fails and drops the file.
  if (sumLength_ > 0 && currentLength_ + static_cast<std::int64_t>(data.size()) > sumLength_) {
    fail(downloadError(kFileDownloadLengthMismatch, "the body ran past its announced length"), false);
    return;
  }
  std::size_t written = 0;
  while (written < data.size()) {
    ssize_t n = ::write(writeHandle_, data.data() + written, data.size() - written);
    // A write interrupted by a signal is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The bytes of the partial chunk are counted, so currentLength_ matches the file for a
      // resume.
      currentLength_ += static_cast<std::int64_t>(written);
      fail(downloadError(kFileDownloadFileError, "the download could not be written"), true);
      return;
    }
    written += static_cast<std::size_t>(n);
  }
  currentLength_ += static_cast<std::int64_t>(data.size());
  if (progressHandler_ && sumLength_ > 0) {
    progressHandler_(static_cast<double>(currentLength_) / static_cast<double>(sumLength_));
  }
}

void TVQGameFileDownLoadManager::didFinish() {
  cnnt_.reset();
  if (writeHandle_ < 0) return;  // the answer was refused already
  closeFile();
  // A short body reports failure but keeps the file and both lengths, so start() can resume it.
  if (sumLength_ > 0 && currentLength_ != sumLength_) {
    if (failureHandler_) {
      failureHandler_(downloadError(kFileDownloadLengthMismatch, "the download ended before the whole file arrived"));
    }
    return;
  }
  // If the move fails, the temporary file and the lengths stay.
  if (!base::files::move(temporaryPath(), destPath_)) {
    if (failureHandler_) failureHandler_(downloadError(kFileDownloadFileError, "the download could not be moved into place"));
    return;
  }
  // Cleared so the next start() downloads afresh.
  resetLengths();
  if (completionHandler_) completionHandler_();
}

void TVQGameFileDownLoadManager::didFail(const base::Error& error) {
  // A transport failure keeps the partial file and the lengths.
  cnnt_.reset();
  closeFile();
  if (failureHandler_) failureHandler_(error);
}

void TVQGameFileDownLoadManager::fail(base::Error error, bool keepPartial) {
  if (cnnt_) {
    auto running = std::move(cnnt_);
    running->cancel();
  }
  closeFile();
  if (!keepPartial) {
    // Dropping the bytes also clears the lengths, so start() begins at byte 0.
    base::files::remove(temporaryPath());
    resetLengths();
  }
  base::log::warning(kDownloadLogTag, error.debugDescription());
  if (failureHandler_) failureHandler_(error);
}

bool TVQGameFileDownLoadManager::openFile(bool truncate) {
  closeFile();
  const std::string path = temporaryPath();
  // The parent folder is created first, in case it does not exist yet.
  base::files::createDirectories(base::files::deletingLastComponent(path));
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
  // An empty destination opens nothing, which fails like an unopenable file.
  writeHandle_ = destPath_.empty() ? -1 : ::open(path.c_str(), flags, 0644);
  if (writeHandle_ < 0) {
    fail(downloadError(kFileDownloadFileError, "the download file could not be opened"), true);
    return false;
  }
  return true;
}

void TVQGameFileDownLoadManager::closeFile() {
  if (writeHandle_ >= 0) ::close(writeHandle_);
  // Set to -1 after closing, so a second call closes nothing.
  writeHandle_ = -1;
}

void TVQGameFileDownLoadManager::resetLengths() {
  currentLength_ = 0;
  sumLength_ = 0;
}
