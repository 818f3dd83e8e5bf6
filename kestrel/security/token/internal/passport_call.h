#pragma once
// The common road of every passport call, shared by the app's client and the widget's.
#include <optional>
#include <string>
#include <vector>

#include "kestrel/security/token/auth_token.h"
#include "platform/base/error.h"

namespace token_passport {

// The path tail shared by bind, unbind, the login lock and the trade lock.
inline constexpr const char* kBindTail = "time/%@/key/%@/passport/%@/sn/%@/snpwd/%@/sessionid/%@/";

// How a call hands its reply to the caller.
enum class Form {
  ReplyAndError,       // success: reply; server failure: reply and error; transfer: error
  ReplyOnlyOnSuccess,  // success: reply; any failure: error alone
  ReplyWithoutOkTest,  // any reply object counts as success
};

struct Call {
  // The whole address pattern; nothing when it is missing.
  std::optional<std::string> pattern;
  // The raw values of the pattern's "%@" in order (escaped when the address is built).
  std::vector<std::string> pathValues;
  Form form = Form::ReplyAndError;
  double timeout = 20;
};

// A call whose path starts with the time value and the key digest over `digestValues`.
Call signedCall(std::optional<std::string> pattern, const std::string& time, const std::vector<std::string>& digestValues,
            std::vector<std::string> tail, Form form, double timeout = 20);

// The address of a call, or the error that stops it before anything is sent (missing or
// unfit pattern; an address that is not HTTPS).
struct Address {
  std::optional<std::string> url;
  std::optional<base::Error> error;
};
Address address(const Call& call);

// Sends the call; `then` runs once on the main queue.
void send(const Call& call, const AuthToken::ReplyBlock& then);

AuthToken::ReplyBlock errorOnly(AuthToken::ErrorBlock then);
// A fixed path under the token service.
std::string fixedPath(const std::string& path);
// The corrected clock of the token, to the nearest second.
std::string correctedTime(const AuthToken& token);

}  // namespace token_passport
