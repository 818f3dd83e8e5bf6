#pragma once
// The activity server's parameter cipher, which the lottery API shares: the "data" value is
// the Base64 of the RSA cipher of a JSON object, deciphered with the activity server's private
// key (the setting "services.activity_private_key", else the pair kept in the data folder).
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace services {

class Context;

enum class CipherOutcome { Ok, NoKey, Unreadable };

// The deciphered object into `parameters`; NoKey when the server has no key, Unreadable when
// the value is missing, no Base64, no cipher of this key or no JSON object.
CipherOutcome decipherActivityParameters(Context& context, const std::optional<std::string>& data,
                                         nlohmann::json& parameters);

}  // namespace services
