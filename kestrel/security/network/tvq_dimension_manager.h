#pragma once
// TVQDimensionManager: the QR-code login of the publisher's other clients. A login code is
// the JSON text of an object with "cid" (text), "game" (text) and "type" (number). The
// manager asks the activity server to start the login of the code's session with the current
// account ("device/api/qrlogin") and sends the player's confirmation or refusal
// ("device/api/qrlogin_confirm"), each with its parameters enciphered in "data".
//
// Statuses handed to the blocks: 0 success, 1 no answer ("网络不给力"), 2 any other
// failure (with the server's "tips", "数据出错" or "不支持的二维码"). Each block runs once, on
// the main thread. No state of its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class TVQDimensionManager {
 public:
  using Message = std::optional<std::string>;
  using LoginBlock = std::function<void(const std::optional<std::string>& confirmId,
                                        const std::optional<std::int64_t>& serial, std::int32_t status,
                                        const Message& message)>;
  using ConfirmBlock = std::function<void(std::int32_t status, const Message& message)>;

  static constexpr const char* kLoginPath = "device/api/qrlogin";
  static constexpr const char* kConfirmPath = "device/api/qrlogin_confirm";
  static constexpr const char* kUnsupportedCode = "不支持的二维码";
  // The status of a request that got no answer.
  static constexpr std::int32_t kNoAnswer = 1;

  static std::shared_ptr<TVQDimensionManager> sharedManager();

  // What a reply of kLoginPath says, as handed to a LoginBlock.
  struct Login {
    std::optional<std::string> confirmId;
    std::optional<std::int64_t> serial;
    std::int32_t status = 0;
    Message message;
  };
  static Login loginOfReply(const nlohmann::json& reply);

  // Whether the scanned text is a login code.
  bool isValid(const std::string& text) const;
  // A text that is no login code is answered at once with "不支持的二维码"; nothing is sent.
  void requestQrlogin(const std::string& text, LoginBlock block);
  void confirmQrlogin(bool confirm, const std::optional<std::string>& confirmId, ConfirmBlock block);
};
