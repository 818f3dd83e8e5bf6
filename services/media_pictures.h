#pragma once
// Seed pictures kept as "/media/<name>" are answered as addresses on the media service, seed
// web pages kept as "/pages/<name>" as addresses on the pages service.
#include <initializer_list>

#include <nlohmann/json_fwd.hpp>

namespace services {

class Context;

// Rewrites the named string fields of `object` that begin with "/media/" (an object only).
void resolveMediaPictures(Context& context, nlohmann::json& object, std::initializer_list<const char*> keys);
// Rewrites the named string fields of `object` that begin with "/pages/" (an object only).
void resolvePageAddresses(Context& context, nlohmann::json& object, std::initializer_list<const char*> keys);

}  // namespace services
