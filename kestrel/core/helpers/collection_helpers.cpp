/*
 * Reads typed values out of JSON dictionaries, turns JSON text into values and values back into
 * text, and merges arrays without duplicates. Every key lookup goes through `member`, so a
 * dictionary that is not a JSON object yields nothing for every key. Every value-to-text
 * conversion goes through `dump`, which returns nothing instead of throwing.
 */
#include "kestrel/core/helpers/collection_helpers.h"

#include <nlohmann/json.hpp>

#include <set>

namespace {

// Returns a pointer into `dictionary` itself, valid only while that value lives unchanged; an
// array or null yields null here, just like a missing key.
const nlohmann::json* member(const nlohmann::json& dictionary, const std::string& key) {
  if (!dictionary.is_object()) return nullptr;
  auto it = dictionary.find(key);
  return it == dictionary.end() ? nullptr : &*it;
}

std::optional<std::string> dump(const nlohmann::json& value, int indent) {
  try {
    // An indent of -1 writes compact text, and 2 writes indented text; writing a string that is
    // not valid UTF-8 throws, which is caught below.
    return value.dump(indent);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // a text that is not UTF-8
  }
}

}  // namespace

namespace NSDictionaryTVQUtilities {

std::optional<std::string> parseStringForKey(const nlohmann::json& dictionary, const std::string& key) {
  auto* v = member(dictionary, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::string> textOfValue(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  return std::nullopt;
}

std::optional<std::string> parseTextForKey(const nlohmann::json& dictionary, const std::string& key) {
  auto* v = member(dictionary, key);
  return v ? textOfValue(*v) : std::nullopt;
}

ModelValue parseNumberForKey(const nlohmann::json& dictionary, const std::string& key) {
  auto* v = member(dictionary, key);
  // Booleans pass as well as numbers; anything else yields a default `ModelValue`, which
  // `parseBooleanForKey` then reads through `boolValue`.
  if (!v || !(v->is_number() || v->is_boolean())) return {};
  return ModelValue::fromJSON(*v);
}

bool parseBooleanForKey(const nlohmann::json& dictionary, const std::string& key) {
  return parseNumberForKey(dictionary, key).boolValue();
}

const nlohmann::json* parseArrayForKey(const nlohmann::json& dictionary, const std::string& key) {
  auto* v = member(dictionary, key);
  return v && v->is_array() ? v : nullptr;
}

const nlohmann::json* parseDictionaryForKey(const nlohmann::json& dictionary, const std::string& key) {
  auto* v = member(dictionary, key);
  return v && v->is_object() ? v : nullptr;
}

std::optional<nlohmann::json> dictionaryWithJSONData(std::string_view data) {
  // An empty body reads as an empty object, not as a failure.
  if (data.empty()) return nlohmann::json::object();
  // With exceptions off, malformed text comes back as a discarded value instead of throwing.
  auto parsed = nlohmann::json::parse(data, nullptr, false);
  // A top-level scalar is no JSON document here.
  if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) return std::nullopt;
  return parsed;
}

std::optional<nlohmann::json> dictionaryWithJSONString(const std::string& text) { return dictionaryWithJSONData(text); }

std::string JSONString(const nlohmann::json& dictionary) { return dump(dictionary, 2).value_or(""); }

}  // namespace NSDictionaryTVQUtilities

namespace NSDictionaryAdditions {

std::optional<std::string> dictionaryToJsonWithTarget(const nlohmann::json& object) { return dump(object, -1); }
std::optional<std::string> dictionaryToJson(const nlohmann::json& object) { return dump(object, -1); }
std::optional<std::string> arrayToJson(const nlohmann::json& dictionary) { return dump(dictionary, -1); }

}  // namespace NSDictionaryAdditions

namespace NSArrayAdditions {

std::optional<std::string> arrayToJson(const nlohmann::json& array) { return dump(array, -1); }

std::vector<nlohmann::json> unionWithoutDuplicatesWithArray(const nlohmann::json& array, const nlohmann::json& other) {
  std::vector<nlohmann::json> out;
  // Elements are compared as whole JSON values through the set's ordering, so {"a":1} met twice is
  // kept once.
  std::set<nlohmann::json> seen;
  for (const auto* list : {&array, &other}) {
    if (!list->is_array()) continue;
    for (const auto& element : *list) {
      if (seen.insert(element).second) out.push_back(element);
    }
  }
  return out;
}

std::vector<nlohmann::json> unionWithoutDuplicatesWithArray(const nlohmann::json& array, const nlohmann::json& other,
                                                            const std::string& key) {
  std::vector<nlohmann::json> out;
  std::set<std::string> seen;
  for (const auto* list : {&array, &other}) {
    if (!list->is_array()) continue;
    for (const auto& element : *list) {
      auto* v = member(element, key);
      // Elements without the key, or with a null under it, are all kept, even when they repeat.
      if (!v || v->is_null()) {
        out.push_back(element);  // no value for the key: equal to none
        continue;
      }
      // Strings are compared by their content and other values by their dumped text, so "5" and 5
      // count as the same key, and the second one met is dropped.
      std::string text = v->is_string() ? v->get<std::string>() : v->dump();
      if (seen.insert(text).second) out.push_back(element);
    }
  }
  return out;
}

}  // namespace NSArrayAdditions
