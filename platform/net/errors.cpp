#include "platform/net/errors.h"

namespace net {

namespace {
std::string describe(long code) {
  switch (code) {
    case kErrorCancelled: return "The request was cancelled.";
    case kErrorBadURL: return "The address is not valid.";
    case kErrorTimedOut: return "The request timed out.";
    case kErrorUnsupportedURL: return "The address's scheme is not supported.";
    case kErrorCannotFindHost: return "The server's host name could not be found.";
    case kErrorCannotConnectToHost: return "Could not connect to the server.";
    case kErrorNetworkConnectionLost: return "The network connection was lost.";
    case kErrorTooManyRedirects: return "The request was redirected too many times.";
    case kErrorResourceUnavailable: return "The requested resource is not in the cache.";
    case kErrorNotConnectedToInternet: return "The device is not connected to the network.";
    case kErrorBadServerResponse: return "The server answered with an error status.";
    case kErrorUnacceptableContentType: return "The server's reply has an unacceptable content type.";
    case kErrorCannotParseResponse: return "The server's reply could not be parsed.";
    case kErrorFileDoesNotExist: return "The file does not exist or cannot be read.";
    case kErrorCannotWriteToFile: return "The downloaded data could not be written.";
    case kErrorSecureConnectionFailed: return "A secure connection to the server could not be made.";
    case kErrorServerCertificateUntrusted: return "The server's certificate is not trusted.";
    default: return "An unknown network error occurred.";
  }
}
}  // namespace

base::Error makeError(long code, const std::string& url, std::map<std::string, std::string> userInfo,
                      std::string description) {
  if (!url.empty()) userInfo[base::kErrorFailingURLKey] = url;
  if (description.empty()) description = describe(code);
  return base::Error(kErrorDomain, code, std::move(description), std::move(userInfo));
}

}  // namespace net
