#pragma once

#include <string>
#include <string_view>

namespace services {

// Lower-case hex of the SHA-1 digest of `data` (the image host's file hashes, the test
// service's upload answers).
std::string sha1Hex(std::string_view data);

}  // namespace services
