#pragma once
// Records of the account API, filled from a reply dictionary one attribute per key.
//
// Filling runs synchronously on the calling thread; the archive holds every declared
// attribute that has a value.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/models/model_value.h"

class TVQData {
 public:
  ModelValue msg;     // message of the reply
  ModelValue result;  // result code
  ModelValue ret;     // return code

  TVQData() = default;
  virtual ~TVQData() = default;
  virtual std::string className() const { return "TVQData"; }

  // A new record of class T filled from the dictionary.
  template <class T>
  static std::shared_ptr<T> initWithDataDic(const nlohmann::json& dictionary) {
    auto record = std::make_shared<T>();
    record->setAttributes(dictionary);
    return record;
  }

  // Attribute name → reply key; empty here, the override point of subclasses.
  virtual std::map<std::string, std::string> attributeMapDictionary() const { return {}; }
  // Sets every attribute that has a reply key: the key of the same name, or the key the
  // attribute map gives. Keys without an attribute are ignored.
  void setAttributes(const nlohmann::json& dictionary);
  // "set" + the name with its first character upper-cased + ":" ("setToken:").
  static std::string getSetterSelWithAttibuteName(const std::string& name);

  // The archive: "$class" and every attribute that has a value, under its name.
  nlohmann::json encodeWithCoder() const;
  void initWithCoder(const nlohmann::json& archive);
  std::string getArchivedData() const;
  template <class T>
  static std::shared_ptr<T> unarchive(const std::string& archivedData) {
    auto record = std::make_shared<T>();
    if (!record->restoreArchivedData(archivedData)) return nullptr;
    return record;
  }

  virtual std::optional<std::string> customDescription() const { return std::nullopt; }
  // "Class:{ [name=value] ...}" over the attributes of the attribute map.
  std::string description() const;
  // A copy without "\n" and "\r"; "" for nothing.
  static std::string cleanString(const std::optional<std::string>& text);

 protected:
  struct Attribute {
    std::string name;
    std::function<ModelValue&(TVQData&)> access;
  };
  // The declared attributes of the class (subclasses add theirs to the base's).
  virtual std::vector<Attribute> attributes() const;
  template <class T>
  static Attribute attribute(const std::string& name, ModelValue T::*member) {
    return {name, [member](TVQData& d) -> ModelValue& { return static_cast<T&>(d).*member; }};
  }

 private:
  bool restoreArchivedData(const std::string& archivedData);
  const ModelValue* find(const std::string& name) const;
};

// An account record of the account API.
class TVQAccountInfoData : public TVQData {
 public:
  ModelValue id_num_status, phone_status, valid_status, token;
  std::string className() const override { return "TVQAccountInfoData"; }

 protected:
  std::vector<Attribute> attributes() const override;
};

// One entry of the bound-account list.
class TVQAccountListData : public TVQData {
 public:
  ModelValue account, created, accountId, valid_status;
  std::string className() const override { return "TVQAccountListData"; }

 protected:
  std::vector<Attribute> attributes() const override;
};

// A check-login reply record.
class TVQCheckLogin : public TVQData {
 public:
  ModelValue hasUserId, pwdRandom, token, valid;
  std::string className() const override { return "TVQCheckLogin"; }

 protected:
  std::vector<Attribute> attributes() const override;
};
