#include "kestrel/core/codec/content_addresses.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

// The keys of the content server's replies whose values are addresses.
constexpr const char* kContentAddressKeys[] = {"url",        "litPic",      "thumb",       "gameIcon",
                                               "gameBanner", "gameInfoUrl", "gameZoneUrl", "gameForumUrl",
                                               "gameDownloadUrl", "imageUrl", "linkUrl",   "animation_pic"};

// "http:", "itms-apps:", "file:": a scheme before any "/", "?" or "#".
bool contentAddressHasScheme(const std::string& address) {
  auto colon = address.find(':');
  if (colon == std::string::npos || colon == 0 || address.find_first_of("/?#") < colon) return false;
  return std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

}  // namespace

namespace ContentAddresses {

void makeWhole(nlohmann::json& value, const Resolver& resolve) {
  if (value.is_array()) {
    for (auto& element : value) makeWhole(element, resolve);
    return;
  }
  if (!value.is_object()) return;
  for (auto& [key, member] : value.items()) {
    // A game's tabs read their "url" by the tab's kind: a channel's number, a page of the pages
    // service.
    if (key == "gameTab") continue;
    const bool addressKey =
        std::find(std::begin(kContentAddressKeys), std::end(kContentAddressKeys), key) != std::end(kContentAddressKeys);
    if (!member.is_string() || !addressKey) {
      makeWhole(member, resolve);
      continue;
    }
    const auto& address = member.get_ref<const std::string&>();
    if (address.empty() || contentAddressHasScheme(address)) continue;
    if (auto whole = resolve(address)) member = *whole;
  }
}

}  // namespace ContentAddresses
