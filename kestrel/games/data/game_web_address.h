#pragma once
// Which addresses from the game configuration and the content server may open the in-app web
// page: http and https ones only (a "javascript:", "file:" or app-scheme address opens
// nothing).
#include <string>

namespace GameWebAddress {

bool isWebPageAddress(const std::string& address);

}  // namespace GameWebAddress
