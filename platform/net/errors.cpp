#include "platform/net/errors.h"

namespace net {

namespace {
// The descriptions come in the app's language, Chinese, as the phone gives them to a Chinese app:
// a screen that shows a failure's description shows no English.
std::string describe(long code) {
  switch (code) {
    case kErrorCancelled: return "已取消。";
    case kErrorBadURL: return "网址无效。";
    case kErrorTimedOut: return "请求超时。";
    case kErrorUnsupportedURL: return "不支持的网址。";
    case kErrorCannotFindHost: return "未能找到使用指定主机名的服务器。";
    case kErrorCannotConnectToHost: return "未能连接到服务器。";
    case kErrorNetworkConnectionLost: return "网络连接已中断。";
    case kErrorTooManyRedirects: return "重定向次数过多。";
    case kErrorResourceUnavailable: return "请求的资源不在缓存中。";
    case kErrorNotConnectedToInternet: return "似乎已断开与互联网的连接。";
    case kErrorBadServerResponse: return "服务器返回了错误。";
    case kErrorUnacceptableContentType: return "服务器回复的内容类型无法识别。";
    case kErrorCannotParseResponse: return "无法解析服务器的回复。";
    case kErrorFileDoesNotExist: return "文件不存在或无法读取。";
    case kErrorCannotWriteToFile: return "无法写入下载的数据。";
    case kErrorSecureConnectionFailed: return "无法与服务器建立安全连接。";
    case kErrorServerCertificateUntrusted: return "此服务器的证书不受信任。";
    default: return "发生了未知的网络错误。";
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
