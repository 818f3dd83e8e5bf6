#pragma once
// The addresses a reply of the content-management server carries, made whole against that
// server: the app's content client and VESKO's banners read them alike.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ContentAddresses {

// The whole address of a relative one, or nothing when it cannot be made.
using Resolver = std::function<std::optional<std::string>(const std::string& relative)>;

// Every address of `reply` is made whole by `resolve`: the text values, at any depth, of the
// keys that name addresses ("url", "litPic", "thumb", "gameIcon", ...), but for a game's tabs
// ("gameTab"), whose "url" is read by the tab's kind. A relative address ("/media/video-1.mp4",
// "news/1.html") takes the resolver's answer; a whole one, or one of another scheme, stays.
void makeWhole(nlohmann::json& reply, const Resolver& resolve);

}  // namespace ContentAddresses
