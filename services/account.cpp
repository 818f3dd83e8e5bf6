// "account" (HTTPS): the account API. Devices get a uuid from "/api/init"; game accounts are
// bound to the app with their password ("/api/bind"), after binding a phone or an SMS check
// where the account asks for one, and receive a login token that the other services accept
// until it expires or is unbound. Binding a phone and the SMS check follow a right password
// from the same device (uuid) within ten minutes; a bound phone is never replaced. Wrong
// passwords (bind and account_info together) and wrong codes (per account and phone, across
// codes sent again) pause the account; codes sent are limited per hour.
//
// GET calls carry their parameters in the query, signed over the raw values; POST calls post
// a form, signed over the escaped values ("sign", the account key). A call whose signature
// does not verify gets the code/msg refusal. SMS codes are readable at /_admin/sms.
#include <openssl/rand.h>

#include <map>
#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/base/json.h"
#include "services/core/attempts.h"
#include "services/core/community_sign.h"
#include "services/core/login_tokens.h"
#include "services/core/redact.h"
#include "services/core/service.h"
#include "services/core/texts.h"

namespace services {
namespace {

constexpr const char* kAppId = "newtvqapp";
// How long a login token is accepted.
constexpr double kTokenLifetime = 30 * 24 * 3600;
// How long an SMS code may be used. Wrong passwords (per account), wrong codes (per account
// and phone, however many codes were sent) and codes sent are limited by ProofAttempts (604).
constexpr double kCodeLifetime = 300;
// How long a right password lets the same device go on to phone binding or the SMS check.
constexpr double kStepLifetime = 600;
// Their refusal once it has lapsed (or was never passed), in the pages' own words.
constexpr const char* kLoginStepLapsed = "您的登入状态已过期，请重新登录!";

// The longest device id a call may name (the service gives out 36-character uuids).
constexpr size_t kLongestDeviceId = 64;

constexpr int kSuccess = 1;
constexpr int kRefused = 0;
constexpr int kAlreadyBound = -9;
constexpr int kTooFrequent = 604;

std::string accountKey() { return base::Config::get("account.sign_key", "kEstr3lAcc0unt5k"); }

// The store reviewers' accounts: names separated by ",", by default the two the app knows.
bool isReviewAccount(const std::string& account) {
  std::string names = "," + base::Config::get("account.review_accounts", "morqlabevinduk4,morqlabevinduk7") + ",";
  return !account.empty() && names.find("," + account + ",") != std::string::npos;
}

std::string passwordDigest(const std::string& password) {
  return NSDataAdditions::base64String(NSDataAdditions::MD5Digest(password));
}

std::string randomDigits(int count) {
  std::string bytes(count, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count);
  std::string digits;
  for (unsigned char c : bytes) digits += static_cast<char>('0' + c % 10);
  return digits;
}

std::string randomToken() {
  std::string bytes(16, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), 16);
  return base::codec::hexEncode(bytes);
}

std::string text(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

long long number(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_number() ? base::JSON::asInteger(*it) : 0;
}

class AccountService {
 public:
  explicit AccountService(Context& context)
      : context_(context),
        store_(context.store()),
        attempts_(store_, "account") {}

  // The parameters of a call whose signature verifies: the query of a GET (raw values), the
  // form of a POST (escaped values). Nothing for a bad signature or application.
  std::optional<std::map<std::string, std::string>> signedParameters(Request& request, const std::string& method) {
    bool get = request.method == "GET";
    auto parameters = get ? request.query : request.form().fields;
    auto sign = parameters.find("sign");
    if (sign == parameters.end()) return std::nullopt;
    std::string given = sign->second;
    parameters.erase(sign);
    if (!signatureMatches(pairSignature(parameters, method, !get, accountKey()), given)) return std::nullopt;
    if (parameters["appId"] != kAppId) return std::nullopt;
    return parameters;
  }

  Reply init(Request& request) {
    auto p = signedParameters(request, "init");
    if (!p) return refusedSignature();
    std::string uuid = base::codec::uuidString();
    store_.run("INSERT INTO account_devices (uuid, created) VALUES (?, ?)", {uuid, context_.now()});
    return Reply::codeMsg(kSuccess, "", {{"uuid", uuid}});
  }

  Reply bind(Request& request) {
    auto p = signedParameters(request, "bind");
    if (!p) return refusedSignature();
    std::string account = (*p)["account"];
    if (attempts_.passwords.exhausted(account, context_.now())) return Reply::codeMsg(kTooFrequent, "登录太频繁，请稍后再试");
    auto row = accountRow(account);
    if (!row || !signatureMatches(text(*row, "password"), (*p)["password"])) {
      if (!account.empty()) attempts_.passwords.add(account, context_.now());
      return Reply::codeMsg(kRefused, "帐号或密码错误");
    }
    attempts_.passwords.clear(account);
    std::string uuid = (*p)["uuid"];
    if (!uuid.empty() && validToken(account, uuid)) return Reply::codeMsg(kAlreadyBound, "该帐号已绑定");
    passedPassword(account, uuid);
    auto data = record(*row);
    if (text(*row, "phone").empty() || number(*row, "sms_check")) {
      // A store reviewer cannot receive the SMS: the device's token for the account is issued
      // now, and the app reads it from the account record while the build is under review.
      if (isReviewAccount(account) && !uuid.empty()) issueToken(account, uuid);
      return Reply::codeMsg(kSuccess, "", data);
    }
    std::string token = issueToken(account, uuid);
    data["token"] = token;
    return withToken(Reply::codeMsg(kSuccess, "", data), token);
  }

  Reply accountInfo(Request& request) {
    auto p = signedParameters(request, "account_info");
    if (!p) return refusedSignature();
    std::string account = (*p)["account"];
    // The same count of wrong passwords as /api/bind.
    if (attempts_.passwords.exhausted(account, context_.now())) return Reply::codeMsg(kTooFrequent, "登录太频繁，请稍后再试");
    auto row = accountRow(account);
    if (!row || !signatureMatches(text(*row, "password"), passwordDigest((*p)["password"]))) {
      if (!account.empty()) attempts_.passwords.add(account, context_.now());
      return Reply::codeMsg(kRefused, "帐号或密码错误");
    }
    attempts_.passwords.clear(account);
    passedPassword(account, (*p)["uuid"]);
    auto data = record(*row);
    if (auto token = validToken(account, (*p)["uuid"])) data["token"] = *token;
    return Reply::codeMsg(kSuccess, "", data);
  }

  Reply unbind(Request& request) {
    auto p = signedParameters(request, "unbind");
    if (!p) return refusedSignature();
    auto token = findLoginToken(store_, (*p)["token"], context_.now());
    if (!token || token->account != (*p)["account"]) return Reply::codeMsg(kRefused, "登录已失效");
    store_.run("DELETE FROM account_tokens WHERE token = ?", {(*p)["token"]});
    return Reply::codeMsg(kSuccess, "解绑成功");
  }

  Reply sendLoginCode(Request& request) {
    auto p = signedParameters(request, "get_phonecode");
    if (!p) return refusedSignature();
    std::string account = (*p)["account"];
    if (!passwordPassed(account, (*p)["uuid"])) return needsPassword();
    auto row = accountRow(account);
    if (!row) return Reply::codeMsg(kRefused, "帐号不存在");
    std::string phone = text(*row, "phone");
    if (phone.empty()) return Reply::codeMsg(kRefused, "帐号未绑定手机");
    if (auto refusal = sendCode(account, "login", phone, (*p)["uuid"])) return *refusal;
    auto reply = nlohmann::json{{"code", kSuccess}, {"msg", "验证码已发送"}, {"phone", maskPhone(phone)}};
    return Reply::json(reply);
  }

  Reply checkLoginCode(Request& request) {
    auto p = signedParameters(request, "account_valid");
    if (!p) return refusedSignature();
    std::string account = (*p)["account"];
    if (!passwordPassed(account, (*p)["uuid"])) return needsPassword();
    if (auto refusal = checkCode(account, "login", (*p)["phonecode"], std::nullopt, (*p)["uuid"])) return *refusal;
    endStep(account, (*p)["uuid"]);
    std::string token = issueToken(account, (*p)["uuid"]);
    return withToken(Reply::codeMsg(kSuccess, ""), token);
  }

  Reply sendBindingCode(Request& request) {
    auto p = signedParameters(request, "get_pwd_phonecode");
    if (!p) return refusedSignature();
    std::string account = (*p)["account"];
    if (!passwordPassed(account, (*p)["uuid"])) return needsPassword();
    auto row = accountRow(account);
    if (!row) return Reply::codeMsg(kRefused, "帐号不存在");
    // A bound phone is changed only with its own code, which this flow never asks for.
    if (!text(*row, "phone").empty()) return Reply::codeMsg(kRefused, "帐号已绑定手机");
    // The binding page asks for the last four characters of the identity-card number; the
    // whole number is accepted too.
    std::string idNum = text(*row, "id_num");
    std::string given = (*p)["id_num"];
    bool lastFour = given.size() == 4 && idNum.size() >= 4 && idNum.compare(idNum.size() - 4, 4, given) == 0;
    if (!idNum.empty() && idNum != given && !lastFour) return Reply::codeMsg(kRefused, "身份证号码错误");
    std::string phone = (*p)["phone"];
    if (phone.size() != 11 || phone.find_first_not_of("0123456789") != std::string::npos) {
      return Reply::codeMsg(kRefused, "手机号码错误");
    }
    if (auto refusal = sendCode(account, "binding", phone, (*p)["uuid"])) return *refusal;
    return Reply::codeMsg(kSuccess, "验证码已发送");
  }

  Reply checkBindingCode(Request& request) {
    auto p = signedParameters(request, "account_pwd_valid");
    if (!p) return refusedSignature();
    std::string account = (*p)["account"];
    std::string phone = (*p)["phone"];
    if (!passwordPassed(account, (*p)["uuid"])) return needsPassword();
    auto row = accountRow(account);
    if (!row || !text(*row, "phone").empty()) return Reply::codeMsg(kRefused, "帐号已绑定手机");
    if (auto refusal = checkCode(account, "binding", (*p)["phonecode"], phone, (*p)["uuid"])) return *refusal;
    endStep(account, (*p)["uuid"]);
    store_.run("UPDATE account_accounts SET phone = ? WHERE account = ?", {phone, account});
    std::string token = issueToken(account, (*p)["uuid"]);
    return withToken(Reply::codeMsg(kSuccess, ""), token);
  }

  // Unsigned: the account and its token.
  Reply verifyToken(Request& request) {
    auto token = findLoginToken(store_, request.parameter("token", ""), context_.now());
    if (!token || token->expired || token->account != request.parameter("accountName", "")) {
      return Reply::codeMsg(kRefused, "登录已过期，请重新登录");
    }
    return Reply::codeMsg(kSuccess, "");
  }

  // The accounts bound on the device of the caller's token.
  Reply accountList(Request& request) {
    auto p = signedParameters(request, "account_list");
    if (!p) return refusedSignature();
    auto token = findLoginToken(store_, (*p)["token"], context_.now());
    if (!token || token->expired) return Reply::codeMsg(kRefused, "登录已过期，请重新登录");
    nlohmann::json list = nlohmann::json::array();
    for (auto& row : store_.query(
             "SELECT DISTINCT a.* FROM account_accounts a JOIN account_tokens t ON t.account = a.account "
             "WHERE t.uuid = ? AND t.expires > ? ORDER BY a.account",
             {token->uuid, context_.now()})) {
      list.push_back({{"account", row["account"]},
                      {"created", text(row, "created")},
                      {"accountId", text(row, "account_id")},
                      {"valid_status", std::to_string(number(row, "valid_status"))}});
    }
    return Reply::codeMsg(kSuccess, "", {{"list", list}});
  }

  Reply detailInfo(Request& request) {
    auto p = signedParameters(request, "get_detail_info");
    if (!p) return refusedSignature();
    std::string account = (*p)["account"];
    auto token = findLoginToken(store_, (*p)["token"], context_.now());
    if (!token || token->expired || token->account != account) return Reply::codeMsg(kAlreadyBound, "帐号未绑定");
    nlohmann::json user = {{"dunmarsh_passport_id", account}};
    if (store_.hasTable("community_users")) {
      auto rows = store_.query("SELECT uid, uname, avatar FROM community_users WHERE account = ?", {account});
      if (!rows.empty()) {
        user["uid"] = rows[0]["uid"];
        user["uname"] = rows[0]["uname"];
        user["avatar_middle"] = rows[0]["avatar"];
      }
    }
    return Reply::codeMsg(kSuccess, "", user);
  }

 private:
  static Reply refusedSignature() { return Reply::codeMsg(kRefused, "签名错误"); }

  static Reply withToken(Reply reply, const std::string& token) {
    auto body = nlohmann::json::parse(reply.body);
    body["token"] = token;
    return Reply::json(body);
  }

  std::optional<nlohmann::json> accountRow(const std::string& account) {
    if (account.empty()) return std::nullopt;
    auto rows = store_.query("SELECT * FROM account_accounts WHERE account = ?", {account});
    if (rows.empty()) return std::nullopt;
    return rows[0];
  }

  static nlohmann::json record(const nlohmann::json& row) {
    return {{"phone_status", text(row, "phone").empty() ? 0 : 1},
            {"id_num_status", number(row, "id_num_status")},
            {"valid_status", number(row, "valid_status")}};
  }

  std::optional<std::string> validToken(const std::string& account, const std::string& uuid) {
    auto rows = store_.query(
        "SELECT token FROM account_tokens WHERE account = ? AND uuid = ? AND expires > ? ORDER BY expires DESC LIMIT 1",
        {account, uuid, context_.now()});
    if (rows.empty()) return std::nullopt;
    return text(rows[0], "token");
  }

  std::string issueToken(const std::string& account, const std::string& uuid) {
    std::string token = randomToken();
    store_.run("INSERT INTO account_tokens (token, account, uuid, expires) VALUES (?, ?, ?, ?)",
               {token, account, uuid, context_.now() + kTokenLifetime});
    return token;
  }

  // A right password from this device opens the way to binding a phone or the SMS check, for a while.
  void passedPassword(const std::string& account, const std::string& uuid) {
    if (account.empty() || uuid.empty()) return;
    store_.run("INSERT OR REPLACE INTO account_steps (account, uuid, passed) VALUES (?, ?, ?)",
               {account, uuid, context_.now()});
  }
  bool passwordPassed(const std::string& account, const std::string& uuid) {
    if (account.empty() || uuid.empty()) return false;
    auto rows = store_.query("SELECT passed FROM account_steps WHERE account = ? AND uuid = ?", {account, uuid});
    return !rows.empty() && context_.now() - rows[0].value("passed", 0.0) < kStepLifetime;
  }
  void endStep(const std::string& account, const std::string& uuid) {
    store_.run("DELETE FROM account_steps WHERE account = ? AND uuid = ?", {account, uuid});
  }
  // Said on the pages past the password (the phone binding, the SMS check), which have no
  // account or password of their own: the login is to be done again.
  static Reply needsPassword() { return Reply::codeMsg(kRefused, kLoginStepLapsed); }

  // A refusal, or nothing when the code was sent.
  std::optional<Reply> sendCode(const std::string& account, const std::string& purpose, const std::string& phone,
                                const std::string& uuid) {
    const std::string subject = account + "\n" + phone;
    if (attempts_.wrongCodes.exhausted(subject, context_.now())) return Reply::codeMsg(kTooFrequent, "验证太频繁，请稍后再试");
    if (attempts_.codesSent.exhausted(subject, context_.now())) return Reply::codeMsg(kTooFrequent, "发送太频繁，请稍后再试");
    attempts_.codesSent.add(subject, context_.now());
    std::string code = randomDigits(6);
    store_.run(
        "INSERT OR REPLACE INTO account_sms_codes (account, purpose, phone, uuid, code, sent) VALUES (?, ?, ?, ?, ?, ?)",
        {account, purpose, phone, uuid, code, context_.now()});
    context_.recordSms(phone, code);
    return std::nullopt;
  }

  // A refusal, or nothing when the code is right (it is then used up). Wrong codes count for
  // the account and phone, across codes sent again.
  std::optional<Reply> checkCode(const std::string& account, const std::string& purpose, const std::string& code,
                                 const std::optional<std::string>& phone, const std::string& uuid) {
    auto rows = store_.query("SELECT * FROM account_sms_codes WHERE account = ? AND purpose = ? AND uuid = ?",
                             {account, purpose, uuid});
    if (rows.empty() || (phone && text(rows[0], "phone") != *phone)) return Reply::codeMsg(kRefused, "请先获取验证码");
    const auto& row = rows[0];
    const std::string subject = account + "\n" + text(row, "phone");
    if (attempts_.wrongCodes.exhausted(subject, context_.now())) return Reply::codeMsg(kTooFrequent, "验证太频繁，请稍后再试");
    if (context_.now() - row.value("sent", 0.0) > kCodeLifetime) return Reply::codeMsg(kRefused, "验证码已过期");
    if (code.empty() || !signatureMatches(text(row, "code"), code)) {
      attempts_.wrongCodes.add(subject, context_.now());
      return Reply::codeMsg(kRefused, "验证码错误");
    }
    store_.run("DELETE FROM account_sms_codes WHERE account = ? AND purpose = ?", {account, purpose});
    attempts_.wrongCodes.clear(subject);
    return std::nullopt;
  }

  Context& context_;
  Store& store_;
  // Wrong passwords per account (bind and account_info alike); wrong codes and codes sent per
  // account and phone.
  ProofAttempts attempts_;
};

}  // namespace

ServiceDefinition accountService() {
  ServiceDefinition definition;
  definition.name = "account";
  definition.tls = true;
  definition.schema = {
      // The password column holds Base64 of the MD5 of the password, as the app sends it.
      "CREATE TABLE IF NOT EXISTS account_accounts (account TEXT PRIMARY KEY, password TEXT NOT NULL, phone TEXT, "
      "id_num TEXT, id_num_status INTEGER NOT NULL DEFAULT 0, valid_status INTEGER NOT NULL DEFAULT 1, "
      "sms_check INTEGER NOT NULL DEFAULT 0, account_id TEXT, created TEXT)",
      "CREATE TABLE IF NOT EXISTS account_devices (uuid TEXT PRIMARY KEY, created REAL)",
      "CREATE TABLE IF NOT EXISTS account_tokens (token TEXT PRIMARY KEY, account TEXT NOT NULL, uuid TEXT, "
      "expires REAL NOT NULL)",
      "CREATE TABLE IF NOT EXISTS account_sms_codes (account TEXT, purpose TEXT, phone TEXT, uuid TEXT, code TEXT, "
      "sent REAL, PRIMARY KEY (account, purpose))",
      kAttemptsSchema,
      "CREATE TABLE IF NOT EXISTS account_steps (account TEXT, uuid TEXT, passed REAL, PRIMARY KEY (account, uuid))",
  };
  definition.routes = [](Router& router, Context& context) {
    auto service = std::make_shared<AccountService>(context);
    auto route = [&router, service](const char* methods, const char* path, Reply (AccountService::*call)(Request&)) {
      router.add(methods, path, [service, call](Request& request) {
        // The device id the service gave out is kept beside tokens, steps and codes.
        if (auto uuid = request.parameter("uuid"); uuid && !isTextWithin(*uuid, 0, kLongestDeviceId)) {
          return Reply::codeMsg(kRefused, "参数错误");
        }
        return (*service.*call)(request);
      });
    };
    route("GET", "/api/init", &AccountService::init);
    route("POST", "/api/bind", &AccountService::bind);
    route("GET", "/api/account_info", &AccountService::accountInfo);
    route("GET", "/api/unbind", &AccountService::unbind);
    route("POST", "/api/get_phonecode", &AccountService::sendLoginCode);
    route("POST", "/api/account_valid", &AccountService::checkLoginCode);
    route("POST", "/api/get_pwd_phonecode", &AccountService::sendBindingCode);
    route("POST", "/api/account_pwd_valid", &AccountService::checkBindingCode);
    route("GET", "/pbkit/xuanshi/verify_token", &AccountService::verifyToken);
    route("GET", "/api/account_list", &AccountService::accountList);
    route("GET", "/api/get_detail_info", &AccountService::detailInfo);
  };
  return definition;
}

}  // namespace services
