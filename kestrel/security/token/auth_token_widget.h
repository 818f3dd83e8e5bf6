#pragma once
// The widget's build of the passport client. VESKO shares every call of AuthToken's
// client except these: the passport lock and unlock take their address patterns from the
// app list and the token's password, and the login lock uses the older "/mkey/api/" paths.
// All three report an error alone; completions run once on the main queue.
#include <string>

#include "kestrel/security/token/auth_token.h"

namespace AuthTokenWidgetPassport {

void lock(AuthToken& token, const std::string& appKey, const std::string& passport, AuthToken::ErrorBlock then);
void unlock(AuthToken& token, const std::string& appKey, const std::string& passport, AuthToken::ErrorBlock then);
void loginlock(AuthToken& token, const std::string& appKey, const std::string& passport, const std::string& sessionID,
               bool setLock, AuthToken::ErrorBlock then);

}  // namespace AuthTokenWidgetPassport
