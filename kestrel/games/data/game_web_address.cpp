#include "kestrel/games/data/game_web_address.h"

#include "platform/net/url.h"

namespace GameWebAddress {

bool isWebPageAddress(const std::string& address) {
  // White space at both ends is trimmed by the web page's router too.
  const char* space = " \t\r\n";
  auto first = address.find_first_not_of(space);
  if (first == std::string::npos) return false;
  auto last = address.find_last_not_of(space);
  std::string scheme = net::schemeOf(std::string_view(address).substr(first, last - first + 1));
  return scheme == "http" || scheme == "https";
}

}  // namespace GameWebAddress
