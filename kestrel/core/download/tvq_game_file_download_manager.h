#pragma once
// The process-wide downloader of one file at a time, with pause and resume by byte range.
//
// The bytes go to "<destPath>.download" beside the destination; when the expected length
// has arrived the file is renamed to destPath and the completion runs. A resumed request
// asks for "Range: bytes=<received>-": a 206 answer must name exactly that offset in its
// Content-Range (and the same total), a 200 answer is the whole file again and restarts it
// from byte 0. Any other answer, a wrong Content-Range, a body of the wrong length or a
// file error goes to the failure handler; the bytes already received stay for a later
// start() unless they no longer fit the file on the server.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/error.h"

namespace net {
class StreamDownload;
struct Response;
}

inline constexpr const char* kFileDownloadErrorDomain = "TVQGameFileDownLoadErrorDomain";
enum FileDownloadErrorCode : long {
  kFileDownloadBadStatus = 1,        // an HTTP status other than 200 or 206 (user info "StatusCode")
  kFileDownloadBadContentRange = 2,  // a 206 answer for other bytes than those asked for
  kFileDownloadLengthMismatch = 3,   // the body ended before, or ran past, the expected length
  kFileDownloadFileError = 4,        // the file could not be written or moved into place
};

// Declares nothing; kept for callers that set a delegate.
class TVQGameFileDownLoadManagerDelegate {
 public:
  virtual ~TVQGameFileDownLoadManagerDelegate() = default;
};

class TVQGameFileDownLoadManager : public std::enable_shared_from_this<TVQGameFileDownLoadManager> {
 public:
  static std::shared_ptr<TVQGameFileDownLoadManager> shareFileDownLoadManager();
  ~TVQGameFileDownLoadManager();

  const std::string& url() const { return url_; }
  void setUrl(std::string url) { url_ = std::move(url); }
  const std::string& destPath() const { return destPath_; }
  void setDestPath(std::string path) { destPath_ = std::move(path); }
  // YES after start(), NO after pause(); finishing or failing leaves it as it is.
  bool isDownloading() const { return downloading_; }
  // Called with the fraction received; not called while the total is unknown.
  void setProgressHandler(std::function<void(double)> handler) { progressHandler_ = std::move(handler); }
  void setCompletionHandler(std::function<void()> handler) { completionHandler_ = std::move(handler); }
  void setFailureHandler(std::function<void(const base::Error&)> handler) { failureHandler_ = std::move(handler); }
  void setDelegate(std::weak_ptr<TVQGameFileDownLoadManagerDelegate> delegate) { delegate_ = std::move(delegate); }

  // Bytes written so far, and bytes expected in all (0: no download under way; -1: a
  // download whose total the server did not tell).
  std::int64_t currentLength() const { return currentLength_; }
  std::int64_t sumLength() const { return sumLength_; }

  // Starts or resumes the download of url into destPath. Nothing while one is running.
  void start();
  // Stops the running transfer; the bytes received and both lengths stay for start().
  void pause();
  // The "Last-Modified" header of the last accepted answer (nothing before any).
  std::optional<std::string> lastModifiedTimeOfResponseData() const { return fileDownloadLastModifyTime_; }

  // The file the bytes are written to until the download is complete.
  std::string temporaryPath() const { return destPath_ + ".download"; }

 private:
  TVQGameFileDownLoadManager() = default;
  void didReceiveResponse(const net::Response& response);
  void didReceiveData(const std::string& data);
  void didFinish();
  void didFail(const base::Error& error);
  // Stops the transfer and reports the error; `keepPartial` false drops the bytes received.
  void fail(base::Error error, bool keepPartial);
  bool openFile(bool truncate);
  void closeFile();
  void resetLengths();

  std::string url_;
  std::string destPath_;
  bool downloading_ = false;
  std::function<void(double)> progressHandler_;
  std::function<void()> completionHandler_;
  std::function<void(const base::Error&)> failureHandler_;
  std::weak_ptr<TVQGameFileDownLoadManagerDelegate> delegate_;
  std::shared_ptr<net::StreamDownload> cnnt_;
  int writeHandle_ = -1;
  std::int64_t currentLength_ = 0;
  std::int64_t sumLength_ = 0;
  std::int64_t requestedOffset_ = 0;
  std::optional<std::string> fileDownloadLastModifyTime_;
};
