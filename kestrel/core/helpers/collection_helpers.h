#pragma once
// Typed reads from JSON dictionaries, conversion between JSON values and JSON text, and
// array unions without duplicates.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/models/model_value.h"

namespace NSDictionaryTVQUtilities {

// The value under the key when it is of the asked kind; nothing otherwise (also for a
// dictionary that is no JSON object).
std::optional<std::string> parseStringForKey(const nlohmann::json& dictionary, const std::string& key);
// A text as it is or a number written out (where servers send an id or a code either way);
// nothing for anything else.
std::optional<std::string> textOfValue(const nlohmann::json& value);
std::optional<std::string> parseTextForKey(const nlohmann::json& dictionary, const std::string& key);
ModelValue parseNumberForKey(const nlohmann::json& dictionary, const std::string& key);
// A number's truth value; false for anything else.
bool parseBooleanForKey(const nlohmann::json& dictionary, const std::string& key);
const nlohmann::json* parseArrayForKey(const nlohmann::json& dictionary, const std::string& key);
const nlohmann::json* parseDictionaryForKey(const nlohmann::json& dictionary, const std::string& key);

// The JSON value the data holds (nothing when it is not JSON); an empty object for empty data.
std::optional<nlohmann::json> dictionaryWithJSONData(std::string_view data);
std::optional<nlohmann::json> dictionaryWithJSONString(const std::string& text);
// Indented JSON text, or "" when the value cannot be written.
std::string JSONString(const nlohmann::json& dictionary);

}  // namespace NSDictionaryTVQUtilities

namespace NSDictionaryAdditions {

// Compact JSON text (no white space), or nothing when the value cannot be written.
std::optional<std::string> dictionaryToJsonWithTarget(const nlohmann::json& object);
std::optional<std::string> dictionaryToJson(const nlohmann::json& object);
std::optional<std::string> arrayToJson(const nlohmann::json& dictionary);

}  // namespace NSDictionaryAdditions

namespace NSArrayAdditions {

std::optional<std::string> arrayToJson(const nlohmann::json& array);
// Each distinct element of both arrays once (in the order first met).
std::vector<nlohmann::json> unionWithoutDuplicatesWithArray(const nlohmann::json& array, const nlohmann::json& other);
// The receiver's elements followed by the other's, keeping for each value of `key` only the
// first element that has it (values compared as text).
std::vector<nlohmann::json> unionWithoutDuplicatesWithArray(const nlohmann::json& array, const nlohmann::json& other,
                                                            const std::string& key);

}  // namespace NSArrayAdditions
