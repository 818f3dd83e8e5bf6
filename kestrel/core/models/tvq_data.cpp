/*
 * Fills and archives account-API records through a per-class list of named attributes, each a name
 * plus an accessor into a ModelValue member. Subclasses append theirs to TVQData's msg, result and
 * ret. setAttributes, the archive pair, find and description all walk that list, so a member left
 * out of attributes() is never filled, archived or printed. The archive is JSON tagged with
 * className(), which restoreArchivedData checks before reading.
 */
#include "kestrel/core/models/tvq_data.h"

#include <cctype>
#include <nlohmann/json.hpp>

std::vector<TVQData::Attribute> TVQData::attributes() const {
  return {attribute("msg", &TVQData::msg), attribute("result", &TVQData::result), attribute("ret", &TVQData::ret)};
}

std::vector<TVQData::Attribute> TVQAccountInfoData::attributes() const {
  auto list = TVQData::attributes();
  using T = TVQAccountInfoData;
  for (auto a : {attribute("id_num_status", &T::id_num_status), attribute("phone_status", &T::phone_status),
                 attribute("valid_status", &T::valid_status), attribute("token", &T::token)}) {
    list.push_back(std::move(a));
  }
  return list;
}

std::vector<TVQData::Attribute> TVQAccountListData::attributes() const {
  auto list = TVQData::attributes();
  using T = TVQAccountListData;
  for (auto a : {attribute("account", &T::account), attribute("created", &T::created),
                 attribute("accountId", &T::accountId), attribute("valid_status", &T::valid_status)}) {
    list.push_back(std::move(a));
  }
  return list;
}

std::vector<TVQData::Attribute> TVQCheckLogin::attributes() const {
  auto list = TVQData::attributes();
  using T = TVQCheckLogin;
  for (auto a : {attribute("hasUserId", &T::hasUserId), attribute("pwdRandom", &T::pwdRandom),
                 attribute("token", &T::token), attribute("valid", &T::valid)}) {
    list.push_back(std::move(a));
  }
  return list;
}

void TVQData::setAttributes(const nlohmann::json& dictionary) {
  if (!dictionary.is_object()) return;
  std::map<std::string, std::string> work;
  // work maps each attribute name to the reply key to read: every reply key maps to itself first,
  // then the attribute map is laid on top. Example: map {accountId: "id"} and reply {"id": 5,
  // "msg": "ok"} set accountId to 5 and msg to "ok"; "id" names no attribute and is ignored.
  for (auto& [key, value] : dictionary.items()) work[key] = key;
  for (auto& [name, key] : attributeMapDictionary()) work[name] = key;
  auto declared = attributes();
  for (auto& [name, key] : work) {
    for (auto& a : declared) {
      if (a.name != name) continue;
      auto it = dictionary.find(key);
      // A mapped key missing from the reply sets the attribute to nil; an attribute with neither a
      // same-named key nor a mapping is left untouched.
      a.access(*this) = it == dictionary.end() ? ModelValue() : ModelValue::fromJSON(*it);
    }
  }
}

std::string TVQData::getSetterSelWithAttibuteName(const std::string& name) {
  // An empty name gives just "set:".
  if (name.empty()) return "set:";
  std::string out = "set";
  out += static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  out += name.substr(1);
  out += ":";
  return out;
}

nlohmann::json TVQData::encodeWithCoder() const {
  nlohmann::json out = nlohmann::json::object();
  out["$class"] = className();
  auto* self = const_cast<TVQData*>(this);
  for (auto& a : attributes()) {
    const ModelValue& v = a.access(*self);
    // Nil attributes are left out, and initWithCoder skips absent keys, so those attributes keep
    // their default after unarchiving.
    if (!v.isNil()) out[a.name] = v.toJSON();
  }
  return out;
}

void TVQData::initWithCoder(const nlohmann::json& archive) {
  if (!archive.is_object()) return;
  for (auto& a : attributes()) {
    auto it = archive.find(a.name);
    if (it != archive.end()) a.access(*this) = ModelValue::fromJSON(*it);
  }
}

std::string TVQData::getArchivedData() const { return encodeWithCoder().dump(); }

bool TVQData::restoreArchivedData(const std::string& archivedData) {
  // Parsed without exceptions: malformed text comes back discarded and is refused like a
  // non-object.
  auto parsed = nlohmann::json::parse(archivedData, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return false;
  auto it = parsed.find("$class");
  // The tag must equal this class's name exactly, so an archive of a different TVQData class is
  // refused.
  if (it == parsed.end() || !it->is_string() || it->get<std::string>() != className()) return false;
  initWithCoder(parsed);
  return true;
}

const ModelValue* TVQData::find(const std::string& name) const {
  auto* self = const_cast<TVQData*>(this);
  for (auto& a : attributes()) {
    if (a.name == name) return &a.access(*self);
  }
  return nullptr;
}

std::string TVQData::description() const {
  std::string attributesText;
  // Only names in the attribute map are printed, so with TVQData's empty map the text is
  // "TVQData:{}".
  for (auto& [name, key] : attributeMapDictionary()) {
    const ModelValue* v = find(name);
    if (!v) continue;
    attributesText += v->isNil() ? " [" + name + "=nil] " : " [" + name + "=" + v->description() + "] ";
  }
  auto custom = customDescription();
  if (custom && !custom->empty()) return className() + ":{" + attributesText + "," + *custom + "}";
  return className() + ":{" + attributesText + "}";
}

std::string TVQData::cleanString(const std::optional<std::string>& text) {
  if (!text) return {};
  std::string out;
  for (char c : *text) {
    if (c != '\n' && c != '\r') out += c;
  }
  return out;
}
