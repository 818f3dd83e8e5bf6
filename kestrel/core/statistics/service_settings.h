#pragma once
// The settings of the sharing and statistics services: the application keys, identities and
// redirect addresses the share and analytics SDKs are configured with at launch. The app writes
// one line then naming those not set and what is off because of it; values are never logged.
#include <optional>
#include <string>

namespace service_settings {

// "sharing and statistics settings not set: <names>; off: <what>", or nothing when every one is
// set. A setting with an empty value is not set.
std::optional<std::string> unsetNotice();

}  // namespace service_settings
