#pragma once
// Names from outside that become paths (buckets, keys, file names), checked the same way by
// every service, the private folders under the data folder, and the image-host buckets the
// services own.
#include <optional>
#include <string>
#include <string_view>

namespace services {

// Whether a name may be one component of a path inside a service's folder: 1 to 255 bytes of
// UTF-8, not starting with "." (so never "." or ".."), no "/", "\" or control characters.
bool isPlainName(std::string_view name);
// `folder`/`name` when the name is plain; nullopt otherwise.
std::optional<std::string> childPath(const std::string& folder, std::string_view name);

// Creates the folder (and missing parents) and makes it its user's alone (0700), as every
// folder under the data folder is (its files are 0600).
bool createPrivateFolder(const std::string& path);

// The bucket the image host keeps uploads in: the setting "imagehost.bucket", the same one the
// app names in its upload policies.
std::string ownedBucket();
// Whether uploads may go to this bucket (upload tokens are signed for owned buckets only).
bool isOwnedBucket(std::string_view bucket);

}  // namespace services
