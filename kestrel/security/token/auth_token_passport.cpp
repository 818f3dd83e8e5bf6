// The passport client: one signed GET per call of the token service's passport API.
//
// Every call puts its time value T and key digest K first in the path. K is the MD5 of
// the raw values of the call joined without separators; the path carries the same values
// percent-escaped, so any passport or code reaches the service intact.
#include <nlohmann/json.hpp>

#include "kestrel/security/token/auth_app.h"
#include "kestrel/security/token/auth_token.h"
#include "kestrel/security/token/internal/passport_call.h"
#include "kestrel/security/token/internal/support.h"
#include "kestrel/security/token/internal/transport.h"
#include "platform/base/log.h"

namespace {

// kNetworkError is the message of networkError (code 2). kSystemError is used for replies that are
// not objects, or that hold neither "ok" nor "failed" (also code 2).
constexpr const char* kNetworkError = "网络错误，请稍候重试。";
constexpr const char* kSystemError = "系统返回错误，请稍候重试。";
// Joined into the key digest of link and unlink only; it never appears in their paths.
constexpr const char* kGameName = "霜庭旧梦网络版叁";

// Concatenates with no separator, e.g. {"p", "1700000000", "ak"} gives "p1700000000ak".
std::string joined(const std::vector<std::string>& values) {
  std::string out;
  for (auto& v : values) out += v;
  return out;
}

}  // namespace

namespace token_passport {

// The result is a pattern with %@ placeholders, filled later by address.
std::string fixedPath(const std::string& path) { return AuthApp::resolveAddress(path); }

// A missing or empty pattern, or one that cannot be filled, gives the URL pattern error (code 1).
// A URL that is not HTTPS gives the network error. Each value is escaped before filling, while the
// digest was made over the raw values.
Address address(const Call& call) {
  if (!call.pattern || call.pattern->empty()) return {std::nullopt, AuthToken::getUrlPatternError()};
  std::vector<std::string> escaped;
  escaped.reserve(call.pathValues.size());
  for (auto& value : call.pathValues) escaped.push_back(token_support::escapeSegment(value));
  auto url = token_support::fillPattern(*call.pattern, escaped);
  if (!url) return {std::nullopt, AuthToken::getUrlPatternError()};
  if (!token_transport::isHTTPS(*url)) {
    // The token service is reached over verified HTTPS only.
    base::log::warning("AuthToken", "refusing a passport request that is not over HTTPS");
    return {std::nullopt, AuthToken::networkError()};
  }
  return {url, std::nullopt};
}

// deliver skips a null callback. Address failures are posted through onMain, so the completion
// never runs inside the caller's own call.
void send(const Call& call, const AuthToken::ReplyBlock& then) {
  auto deliver = [then](const nlohmann::json& reply, std::optional<base::Error> error) {
    if (then) then(reply, std::move(error));
  };
  auto target = address(call);
  if (!target.url) {
    token_support::onMain([deliver, error = *target.error] { deliver(nullptr, error); });
    return;
  }
  token_transport::Request request;
  request.url = *target.url;
  request.timeout = call.timeout;
  // The form is copied so the completion does not depend on the Call outliving send.
  Form form = call.form;
  token_transport::send(request, [deliver, form](token_transport::Response response) {
    std::optional<base::Error> failure;
    auto whenError = [&failure](std::optional<base::Error> error) { failure = std::move(error); };
    std::optional<base::Error> transferError = response.error;
    // A non-success status counts as a transfer failure, so parseResponse reports it as the
    // network error.
    if (!transferError && !response.isSuccessStatus()) transferError = AuthToken::networkError();
    // parseResponse calls whenError synchronously, so failure is already set when the check below
    // runs.
    nlohmann::json reply = AuthToken::parseResponse(response.body, transferError, whenError);
    if (failure) {
      deliver(nullptr, failure);
      return;
    }
    // Replies of this form are handed over as parsed, without looking for "ok" or "failed".
    if (form == Form::ReplyWithoutOkTest) {
      deliver(reply, std::nullopt);
      return;
    }
    std::optional<base::Error> serverError;
    AuthToken::processResponse(reply, [&serverError](std::optional<base::Error> error) { serverError = std::move(error); });
    // ReplyOnlyOnSuccess hands a null reply with the server error. ReplyAndError hands the reply
    // together with the error, which is empty when the reply holds "ok".
    if (form == Form::ReplyOnlyOnSuccess && serverError) {
      deliver(nullptr, serverError);
      return;
    }
    deliver(reply, serverError);
  });
}

// Adapts an error-only completion by dropping the reply.
AuthToken::ReplyBlock errorOnly(AuthToken::ErrorBlock then) {
  return [then = std::move(then)](const nlohmann::json&, std::optional<base::Error> error) {
    if (then) then(std::move(error));
  };
}

// The path values are always the time, then the digest, then the tail. For login, the values are
// T, MD5(passport+T+ak) and passport, filled into time/%@/key/%@/passport/%@.
Call signedCall(std::optional<std::string> pattern, const std::string& time, const std::vector<std::string>& digestValues,
            std::vector<std::string> tail, Form form, double timeout) {
  Call call;
  call.pattern = std::move(pattern);
  call.pathValues = {time, AuthToken::digestMD5(joined(digestValues))};
  call.pathValues.insert(call.pathValues.end(), tail.begin(), tail.end());
  call.form = form;
  call.timeout = timeout;
  return call;
}

// The device clock plus the stored correction, rounded to the nearest second. timestamp instead
// floors the device clock and applies no correction.
std::string correctedTime(const AuthToken& token) { return AuthToken::timeString(token.fixedTime()); }

}  // namespace token_passport

using namespace token_passport;

// ---- Shared pieces ----

base::Error AuthToken::networkError() { return base::Error(kPassportErrorDomain, 2, kNetworkError); }

base::Error AuthToken::getUrlPatternError() { return base::Error(kPassportErrorDomain, 1, "Cannot get init URL"); }

nlohmann::json AuthToken::parseResponse(const std::string& body, const std::optional<base::Error>& transferError,
                                        const ErrorBlock& whenError) {
  // A transfer error or an empty body both give the network error and a null reply.
  if (transferError || body.empty()) {
    if (whenError) whenError(networkError());
    return nullptr;
  }
  auto reply = nlohmann::json::parse(body, nullptr, false);
  // Every reply of the passport service is an object; anything else is no reply.
  if (reply.is_discarded() || !reply.is_object()) {
    if (whenError) whenError(base::Error(kPassportErrorDomain, 2, kSystemError));
    return nullptr;
  }
  return reply;
}

void AuthToken::processResponse(const nlohmann::json& reply, const ErrorBlock& then) {
  if (!then) return;
  // The presence of "ok" means success whatever its value, and it is checked before "failed".
  if (reply.is_object() && reply.contains("ok")) {
    then(std::nullopt);
    return;
  }
  if (!reply.is_object() || !reply.contains("failed")) {
    then(base::Error(kPassportErrorDomain, 2, kSystemError));
    return;
  }
  const auto& code = reply["failed"];
  // The code goes into the error's "code" entry as text. A string is kept as is; any other value
  // is dumped, e.g. 12 becomes "12".
  std::string codeText = code.is_string() ? code.get<std::string>() : code.dump();
  then(base::Error(kPassportErrorDomain, 3, descriptionForCode(code), {{"code", codeText}}));
}

// ---- Operations ----

void AuthToken::login(const std::string& ak, const std::string& passport, ErrorBlock then) {
  // Uses the uncorrected device clock, as do verify, both list calls, lockCall, downloadToken,
  // link, unlink and downloadPassports.
  auto T = timestamp();
  send(signedCall(fixedPath("/mkey/tvqappapi/login/time/%@/key/%@/passport/%@/"), T, {passport, T, ak}, {passport},
              Form::ReplyAndError),
       errorOnly(std::move(then)));
}

void AuthToken::verify(const std::string& ak, const std::string& passport, const std::string& sms,
                       const std::string& sn, ReplyBlock then) {
  auto T = timestamp();
  // The serial goes into the path only; the digest covers passport, sms, T and ak.
  send(signedCall(fixedPath("/mkey/tvqappapi/sms/time/%@/key/%@/passport/%@/sms/%@/sn/%@/"), T, {passport, sms, T, ak},
              {passport, sms, sn}, Form::ReplyAndError),
       then);
}

// The passport is not used: the digest covers only T and ak, and the path has no tail.
void AuthToken::gameListWithPassport(const std::string& /*passport*/, const std::string& ak, ReplyBlock then) {
  auto T = timestamp();
  send(signedCall(fixedPath("/mkey/tvqappapi/gamelist/time/%@/key/%@/"), T, {T, ak}, {}, Form::ReplyWithoutOkTest),
       then);
}

void AuthToken::locksListWithPassport(const std::string& passport, const std::string& ak, ReplyBlock then) {
  auto T = timestamp();
  send(signedCall(fixedPath("/mkey/tvqappapi/get_gamelist/time/%@/key/%@/passport/%@/"), T, {passport, T, ak},
              {passport}, Form::ReplyAndError),
       then);
}

void AuthToken::queryBind(const std::string& ak, const std::string& passport, ReplyBlock then) {
  auto T = correctedTime(*this);
  send(signedCall(fixedPath("/mkey/tvqappapi/querybinded/time/%@/key/%@/passport/%@"), T, {passport, T, ak}, {passport},
              Form::ReplyAndError),
       then);
}

void AuthToken::getBindGames(const std::string& ak, const std::string& passport, ReplyBlock then) {
  auto T = correctedTime(*this);
  send(signedCall(fixedPath("/mkey/tvqappapi/get_gamelist/time/%@/key/%@/passport/%@"), T, {passport, T, ak},
              {passport}, Form::ReplyAndError),
       then);
}

void AuthToken::getPassportStatus(const std::string& ak, const std::string& passport, ReplyBlock then) {
  auto T = correctedTime(*this);
  // The only call here that passes its own timeout; the others use signedCall's default.
  send(signedCall(fixedPath("/mkey/tvqappapi/getstpgamesstatus/time/%@/key/%@/passport/%@/"), T, {passport, T, ak},
              {passport}, Form::ReplyOnlyOnSuccess, 10),
       then);
}

void AuthToken::apiWithPassportAndSnAndOtp(const std::string& ak, const std::string& passport,
                                           const std::string& pattern, const std::string& sessionID,
                                           ReplyBlock then) {
  // The digest covers passport, serial, password, T and ak. The path adds sessionID, which is not
  // digested. A missing SN is sent as an empty string.
  auto T = correctedTime(*this);
  auto sn = SN.value_or("");
  auto otp = genOTP();
  std::optional<std::string> target;
  // An empty pattern becomes nullopt, so address reports the URL pattern error.
  if (!pattern.empty()) target = pattern;
  send(signedCall(target, T, {passport, sn, otp, T, ak}, {passport, sn, otp, sessionID}, Form::ReplyAndError), then);
}

void AuthToken::bind(const std::string& ak, const std::string& passport, const std::string& sessionID,
                     ReplyBlock then) {
  apiWithPassportAndSnAndOtp(ak, passport, fixedPath(std::string("/mkey/tvqappapi/bind/") + kBindTail), sessionID,
                             std::move(then));
}

void AuthToken::unbind(const std::string& ak, const std::string& passport, const std::string& sessionID,
                       ReplyBlock then) {
  apiWithPassportAndSnAndOtp(ak, passport, fixedPath(std::string("/mkey/tvqappapi/removebinded/") + kBindTail),
                             sessionID, std::move(then));
}

void AuthToken::loginlock(const std::string& ak, const std::string& passport, const std::string& sessionID,
                          bool setLock, ReplyBlock then) {
  // setLock only chooses the endpoint; signing is the same for both.
  std::string path = setLock ? "/mkey/tvqappapi/loginstpgames/" : "/mkey/tvqappapi/removeloginstpgames/";
  apiWithPassportAndSnAndOtp(ak, passport, fixedPath(path + kBindTail), sessionID, std::move(then));
}

void AuthToken::tradelock(const std::string& ak, const std::string& passport, const std::string& sessionID,
                          bool setLock, ReplyBlock then) {
  std::string path = setLock ? "/mkey/tvqappapi/tradestpgames/" : "/mkey/tvqappapi/removetradestpgames/";
  apiWithPassportAndSnAndOtp(ak, passport, fixedPath(path + kBindTail), sessionID, std::move(then));
}

namespace {
void gameCall(AuthToken& token, const char* path, const std::string& gameCode, const std::string& ak,
              const std::string& passport, const std::string& sessionID, AuthToken::ReplyBlock then) {
  auto T = correctedTime(token);
  auto sn = token.SN.value_or("");
  auto otp = token.genOTP();
  // The digest order (passport, sn, otp, T, gameCode, ak) differs from the path order (passport,
  // gameCode, sn, otp, sessionID). Both orders must stay as they are.
  send(signedCall(fixedPath(std::string(path) + "time/%@/key/%@/passport/%@/gamecode/%@/sn/%@/snpwd/%@/sessionid/%@/"), T,
              {passport, sn, otp, T, gameCode, ak}, {passport, gameCode, sn, otp, sessionID}, Form::ReplyAndError),
       then);
}

void lockCall(AuthToken& token, const char* path, const std::string& ak, const std::string& passport,
              const std::string& sessionID, AuthToken::ReplyBlock then) {
  auto T = AuthToken::timestamp();
  // The game id is fixed at 1, both in the pattern and as "1" in the digest. The serial and
  // sessionID appear in the path only.
  send(signedCall(fixedPath(std::string(path) + "time/%@/key/%@/passport/%@/gameid/1/sn/%@/sessionid/%@/"), T,
              {passport, "1", T, ak}, {passport, token.SN.value_or(""), sessionID}, Form::ReplyAndError),
       then);
}
}  // namespace

void AuthToken::bindGame(const std::string& gameCode, const std::string& ak, const std::string& passport,
                         const std::string& sessionID, ReplyBlock then) {
  gameCall(*this, "/mkey/tvqappapi/linkgame/", gameCode, ak, passport, sessionID, std::move(then));
}

void AuthToken::unbindGame(const std::string& gameCode, const std::string& ak, const std::string& passport,
                           const std::string& sessionID, ReplyBlock then) {
  gameCall(*this, "/mkey/tvqappapi/unlinkgame/", gameCode, ak, passport, sessionID, std::move(then));
}

void AuthToken::lock(const std::string& ak, const std::string& passport, const std::string& sessionID,
                     ReplyBlock then) {
  lockCall(*this, "/mkey/tvqappapi/lockpassport/", ak, passport, sessionID, std::move(then));
}

void AuthToken::unlock(const std::string& ak, const std::string& passport, const std::string& sessionID,
                       ReplyBlock then) {
  lockCall(*this, "/mkey/tvqappapi/unlockpassport/", ak, passport, sessionID, std::move(then));
}

void AuthToken::downloadToken(const std::string& ak, const std::string& /*fromApp*/, KeyBlock then) {
  auto T = timestamp();
  // The reply is not a JSON object, so this call bypasses send and only borrows address. Every
  // failure is reported as the network error with no key. fromApp is unused.
  auto call = signedCall(fixedPath("/mkey/tvqappapi/code/time/%@/key/%@/"), T, {T, ak}, {}, Form::ReplyWithoutOkTest);
  auto fail = [then] {
    if (then) then(std::nullopt, networkError());
  };
  auto target = address(call);
  if (!target.url) {
    // Posted through onMain so the completion runs asynchronously, as with send.
    token_support::onMain(fail);
    return;
  }
  token_transport::Request request;
  request.url = *target.url;
  request.timeout = call.timeout;
  token_transport::send(request, [then, fail](token_transport::Response response) {
    if (response.error || !response.isSuccessStatus() || response.body.empty()) {
      fail();
      return;
    }
    if (then) then(token_support::parseKeyReply(response), std::nullopt);
  });
}

void AuthToken::link(const std::string& ak, const std::string& passport, ErrorBlock then) {
  auto T = timestamp();
  // Without an AppCodename there is no pattern, and the URL pattern error is delivered.
  auto pattern = AppCodename ? AuthApp::getLinkURL(*AppCodename) : std::nullopt;
  send(signedCall(pattern, T, {passport, kGameName, T, ak}, {passport, SN.value_or("")}, Form::ReplyAndError),
       errorOnly(std::move(then)));
}

void AuthToken::unlink(const std::string& ak, const std::string& passport, ErrorBlock then) {
  auto T = timestamp();
  auto sn = SN.value_or("");
  auto pattern = AppCodename ? AuthApp::getUnlinkURL(*AppCodename) : std::nullopt;
  // Unlike link, the digest here also includes the serial.
  send(signedCall(pattern, T, {passport, kGameName, sn, T, ak}, {passport, sn}, Form::ReplyAndError),
       errorOnly(std::move(then)));
}

void AuthToken::downloadPassports(const std::string& value, const std::string& sn, const std::string& fromApp,
                                  ReplyBlock then) {
  auto T = timestamp();
  // The pattern comes from fromApp's query URL; the digest covers sn, T and value.
  send(signedCall(AuthApp::getQueryURL(fromApp), T, {sn, T, value}, {sn, value}, Form::ReplyWithoutOkTest), then);
}

void AuthToken::downloadPassports(const std::string& value, ReplyBlock then) {
  // The token's own serial and app code name are used, each an empty string when missing.
  downloadPassports(value, SN.value_or(""), AppCodename.value_or(""), std::move(then));
}
