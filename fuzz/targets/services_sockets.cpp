// What a client sends kestrel-services over a websocket once its upgrade was answered, in
// memory: the frames as the websocket session reads them (masking, fragments, control frames,
// sizes), then the service's own reading of each message. The first byte picks the socket:
// the chat's actions (with a session guid "fuzz-guid" issued to the chat's test account, so
// that the acts after the login are reached) or a video's live danmaku channel; the second byte
// says how many bytes each read takes; the rest is the client's frames.
#include <iterator>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_target.h"
#include "fuzz/services_shell.h"
#include "services/core/context.h"
#include "services/core/http_server.h"
#include "services/core/service.h"
#include "services/core/store.h"

namespace fuzz_services_sockets {

struct Socket {
  const char* service;
  const char* path;
};
constexpr Socket kSockets[] = {{"chat", "/"}, {"danmaku", "/danmaku/ws/20038"}};

std::string upgradeTo(std::string_view path) {
  return "GET " + std::string(path) +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

void issueChatSession(services::Context& context) {
  context.store().run("INSERT OR REPLACE INTO chat_logins (guid, account, created) VALUES (?, ?, ?)",
                      nlohmann::json::array({"fuzz-guid", "kestrel-chat-test", context.now()}));
}

}  // namespace fuzz_services_sockets

KESTREL_FUZZ_SET_UP(services_sockets) { fuzz::runningServices(); }

KESTREL_FUZZ_TARGET(services_sockets) {
  auto& services = fuzz::runningServices();
  // Issued anew for every input: a guid lives ten minutes of the services' clock.
  fuzz_services_sockets::issueChatSession(*services.context);
  fuzz::Input input(data, size);
  const auto& socket = fuzz_services_sockets::kSockets[input.choose(std::size(fuzz_services_sockets::kSockets))];
  const std::size_t piece = 1 + input.byte() % 64 * 64;
  services::Service* service = services.named(socket.service);
  std::string answer = services::HttpServer::serveInMemory(*service, fuzz_services_sockets::upgradeTo(socket.path),
                                                           piece, input.rest());
  fuzz::note(std::string(socket.service) + ": " + answer.substr(0, answer.find('\r')) + ", " +
             std::to_string(answer.size()) + " bytes answered");
  return 0;
}
