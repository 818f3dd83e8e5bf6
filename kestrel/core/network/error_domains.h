#pragma once
// The error domains of the app's own service errors.

// A reply the server refused (its code and message) or one that could not be read.
inline constexpr const char* kTVQResponseErrorDomain = "com.tvq.error";
// No network: 404, "网络不给力".
inline constexpr const char* kTVQNoNetworkErrorDomain = "com.tvqgame.ErrorDomain";
