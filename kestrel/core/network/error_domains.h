#pragma once
// The error domains of the app's own service errors.

// A reply the server refused (its code and message) or one that could not be read.
inline constexpr const char* kTVQResponseErrorDomain = "com.tvq.error";
// A community act (a post, a comment, a channel, a search) the server refused.
inline constexpr const char* kTVQPostErrorDomain = "do.zod.erezavi";
// No network: 404, "网络不给力".
inline constexpr const char* kTVQNoNetworkErrorDomain = "com.tvqgame.ErrorDomain";
