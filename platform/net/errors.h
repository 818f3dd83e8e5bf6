#pragma once
// Errors of the networking layer: one domain, with codes that keep their meaning for every
// client (HTTP requests, downloads, websockets, sockets, the image downloader).
#include <map>
#include <string>

#include "platform/base/error.h"

namespace net {

inline constexpr const char* kErrorDomain = "NetErrorDomain";

// userInfo keys besides base::kErrorFailingURLKey and base::kErrorStatusCodeKey.
inline constexpr const char* kErrorContentTypeKey = "ContentType";

enum ErrorCode : long {
  kErrorUnknown = -1,
  kErrorCancelled = -999,
  kErrorBadURL = -1000,
  kErrorTimedOut = -1001,
  kErrorUnsupportedURL = -1002,
  kErrorCannotFindHost = -1003,
  kErrorCannotConnectToHost = -1004,
  kErrorNetworkConnectionLost = -1005,
  kErrorTooManyRedirects = -1007,
  kErrorResourceUnavailable = -1008,      // a request that may only be answered from the cache found nothing
  kErrorNotConnectedToInternet = -1009,
  kErrorBadServerResponse = -1011,        // status outside 2xx; userInfo StatusCode
  kErrorUnacceptableContentType = -1016,  // userInfo StatusCode and ContentType
  kErrorCannotParseResponse = -1017,      // body is no JSON (or no JSON container without fragments)
  kErrorFileDoesNotExist = -1100,
  kErrorCannotWriteToFile = -3002,
  kErrorSecureConnectionFailed = -1200,
  kErrorServerCertificateUntrusted = -1202,
};

// An error of the domain with the standard description of its code, the failing URL (when
// given) and further user info.
base::Error makeError(long code, const std::string& url = {}, std::map<std::string, std::string> userInfo = {},
                      std::string description = {});

}  // namespace net
