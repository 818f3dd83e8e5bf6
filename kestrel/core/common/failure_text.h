#pragma once
// What the app says of a failure, in one place for every notice that reports one.
//
// A failure with no words of its own (a transfer that failed, a reply refused without a
// message) says the app's sentence, kNetworkFailureText. A transfer's error never shows its
// system description (a status code, a connection lost): the player reads the app's sentence;
// a refusal shows the server's own words. Two sentences said together read as one Chinese
// sentence: the first loses its closing stop and a Chinese comma joins them.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace base {
struct Error;
}

inline constexpr const char* kNetworkFailureText = "网络不给力";

// The words of a failure: `message`, or `withoutWords` (by default the app's sentence) when it
// has none.
std::string failureText(std::string_view message, std::string_view withoutWords = kNetworkFailureText);
// The words of a failed request's error: `withoutWords` for a transfer that failed (an error of
// the network layer) or an error without a description, else its description.
std::string failureText(const base::Error& error, std::string_view withoutWords = kNetworkFailureText);
// The words of a request that failed with `error`, or was refused with `message` when it did
// not fail in transfer.
std::string failureText(const std::optional<base::Error>& error, std::string_view message,
                        std::string_view withoutWords = kNetworkFailureText);
// The server's own words in a refused reply, whichever field they came under: `key` (the field
// the caller reads) first, then the others the services put words in ("msg", "message", "tips",
// "info", "error", "errmsg", "desc"); nothing when none holds text that is not blank. Every reader
// of a refusal goes through here, so a refusal with its words under another key, or with none,
// never reaches the player as silence.
std::optional<std::string> refusalWords(const nlohmann::json& reply, std::string_view key = "msg");
// Those words, or `withoutWords` (by default the app's sentence) when the reply has none.
std::string refusalText(const nlohmann::json& reply, std::string_view key = "msg",
                        std::string_view withoutWords = kNetworkFailureText);
// "first，second": the first sentence without its closing stop, then the second; either alone
// when the other is empty.
std::string joinedSentences(std::string_view first, std::string_view second);
