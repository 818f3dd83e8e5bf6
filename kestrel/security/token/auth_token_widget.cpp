/*
 * Sends the widget's passport lock, unlock and login-lock requests. Lock and unlock differ only in
 * the address pattern, which each looks up by the token's app codename; both then go through
 * lockCall, which builds a signed call and sends it, wrapping the completion in errorOnly. The
 * login lock instead uses the token's own apiWithPassportAndSnAndOtp with a fixed path chosen by
 * setLock.
 */
#include "kestrel/security/token/auth_token_widget.h"

#include "kestrel/security/token/auth_app.h"
#include "kestrel/security/token/internal/passport_call.h"

namespace AuthTokenWidgetPassport {
namespace {

using namespace token_passport;

void lockCall(AuthToken& token, std::optional<std::string> pattern, const std::string& ak, const std::string& passport,
              AuthToken::ErrorBlock then) {
  // One timestamp serves as both the time value that leads the path and one of the digest values,
  // so the two always agree.
  auto T = AuthToken::timestamp();
  // The digest covers the passport, the literal "1", the time and the app key. The tail carries
  // the passport, the serial number (empty when the token has none) and the value of genOTP.
  send(signedCall(std::move(pattern), T, {passport, "1", T, ak}, {passport, token.SN.value_or(""), token.genOTP()},
                  Form::ReplyAndError),
       errorOnly(std::move(then)));
}

}  // namespace

void lock(AuthToken& token, const std::string& ak, const std::string& passport, AuthToken::ErrorBlock then) {
  // With no app codename the pattern stays empty, which the Call contract reports as an error
  // before anything is sent.
  auto pattern = token.AppCodename ? AuthApp::getLockURL(*token.AppCodename) : std::nullopt;
  lockCall(token, std::move(pattern), ak, passport, std::move(then));
}

void unlock(AuthToken& token, const std::string& ak, const std::string& passport, AuthToken::ErrorBlock then) {
  auto pattern = token.AppCodename ? AuthApp::getUnlockURL(*token.AppCodename) : std::nullopt;
  lockCall(token, std::move(pattern), ak, passport, std::move(then));
}

void loginlock(AuthToken& token, const std::string& ak, const std::string& passport, const std::string& sessionID,
               bool setLock, AuthToken::ErrorBlock then) {
  // setLock chooses between setting and removing the login lock; both paths end in kBindTail.
  std::string path = setLock ? "/mkey/api/loginstpgames/" : "/mkey/api/removeloginstpgames/";
  token.apiWithPassportAndSnAndOtp(ak, passport, fixedPath(path + kBindTail),
                                   sessionID, errorOnly(std::move(then)));
}

}  // namespace AuthTokenWidgetPassport
