// The token service's replies as the token library reads them: every passport call, the token
// download (serial header, hex key), the clock measurement and the key download by app, and
// the widget's variants, each answered with the input's reply: a first line with the status,
// header lines up to an empty line, then the body.
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_target.h"
#include "kestrel/security/token/auth_token.h"
#include "kestrel/security/token/auth_token_widget.h"
#include "kestrel/security/token/internal/transport.h"
#include "platform/base/config.h"

namespace fuzz_passport_replies {

// One reply shared by every request: the handler installed at first use hands each call whatever
// this holds, and each input overwrites it before any call is made.
token_transport::Response& answer() {
  static token_transport::Response response;
  return response;
}

// Builds the reply from the input: the first line's leading digits become the status (0 when there
// are none). Then header lines are read until an empty one; a line without a colon is skipped, the
// name is lowercased and the value loses its leading spaces, so "Content-Type: text/plain" is
// stored as "content-type" = "text/plain". A repeated name keeps its last value, and all that
// remains is the body.
token_transport::Response responseOf(fuzz::Input& input) {
  token_transport::Response response;
  response.status = std::strtol(std::string(input.until("\n")).c_str(), nullptr, 10);
  for (;;) {
    std::string_view line = input.until("\n");
    if (line.empty()) break;
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(line.substr(0, colon));
    for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string_view value = line.substr(colon + 1);
    while (value.starts_with(" ")) value.remove_prefix(1);
    response.headers[name] = std::string(value);
  }
  response.body = std::string(input.rest());
  return response;
}

}  // namespace fuzz_passport_replies

KESTREL_FUZZ_TARGET(passport_replies) {
  // Runs once per process: the service address and the handler are set before any token call.
  static const bool ready = [] {
    fuzz::environment();
    base::Config::set("service.token", "https://token.test");
    base::Config::set("token.user_agent_port", "0");
    token_transport::setHandlerForTesting([](const token_transport::Request&, token_transport::Done done) {
      done(fuzz_passport_replies::answer());
    });
    return true;
  }();
  (void)ready;
  fuzz::Input input(data, size);
  // Must come before the calls below, since the handler reads answer() when each request is made.
  fuzz_passport_replies::answer() = fuzz_passport_replies::responseOf(input);

  auto token = std::make_shared<AuthToken>();
  token->TokenName = "玄石令牌";
  token->AppCodename = "dunmarsh";
  token->SN = "20240001";
  token->Key = {1, 2, 3, 4};
  token->timeSlice = 30;
  const std::string ak = "0123456789abcdefghijklmnopqrstuv";
  const std::string passport = "player01";
  // Dumping the parsed value walks all of it; any error is ignored.
  auto reply = [](const nlohmann::json& value, std::optional<base::Error>) { (void)value.dump(); };
  auto done = [](std::optional<base::Error>) {};
  token->login(ak, passport, done);
  token->verify(ak, passport, "123456", "20240001", reply);
  token->gameListWithPassport(passport, ak, reply);
  token->locksListWithPassport(passport, ak, reply);
  token->queryBind(ak, passport, reply);
  token->getBindGames(ak, passport, reply);
  token->getPassportStatus(ak, passport, reply);
  token->bind(ak, passport, "session", reply);
  token->unbind(ak, passport, "session", reply);
  token->loginlock(ak, passport, "session", true, reply);
  token->tradelock(ak, passport, "session", false, reply);
  token->bindGame("game", ak, passport, "session", reply);
  token->unbindGame("game", ak, passport, "session", reply);
  token->lock(ak, passport, "session", reply);
  token->unlock(ak, passport, "session", reply);
  token->link(ak, passport, done);
  token->unlink(ak, passport, done);
  token->downloadPassports("value", reply);
  token->getNetTimeAndFix(done);
  AuthToken::downloadToken(ak, "kestrel", [](std::optional<AuthToken::DownloadedKey>, std::optional<base::Error>) {});
  AuthToken::downloadKey("value", "dunmarsh", [](std::optional<AuthToken::DownloadedKey>, std::optional<base::Error>) {});
  AuthTokenWidgetPassport::lock(*token, ak, passport, done);
  AuthTokenWidgetPassport::unlock(*token, ak, passport, done);
  AuthTokenWidgetPassport::loginlock(*token, ak, passport, "session", true, done);
  // Lets completions still pending finish while answer() still holds this input's reply.
  fuzz::settle();
  return 0;
}
