/*
 * Talks to the danmaku service. Signed POSTs fetch a video's item list and send a new item, and a
 * WebSocket live channel pushes new items for one source at a time. The shared manager owns a
 * Listener that passes socket events back to it only when they come from its current socket.
 * closeSocket drops the socket and clears both the receive and failure callbacks. A reply counts
 * as successful only when its code reads 1.
 */
#include "kestrel/media/data/tvq_danmaku_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/helpers/collection_helpers.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "platform/base/config.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/net/errors.h"

namespace {

using nlohmann::json;

const char* const kDanmakuLogTag = "danmaku";

// The reply's "code" as an integer (a number or a text holding one); 0 otherwise.
long long danmakuReplyCode(const json& reply) {
  // A non-object reply, or one without a code, reads 0, which is never success.
  if (!reply.is_object() || !reply.contains("code")) return 0;
  const auto& code = reply["code"];
  // A fraction is cut; a number beyond the integers counts as their end.
  if (code.is_number()) return base::JSON::asInteger(code);
  if (code.is_string()) {
    try {
      // stoll reads a leading number: "1" gives 1. Non-numeric or out-of-range text throws and
      // gives 0.
      return std::stoll(code.get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

json signedDanmakuParameters(const json& parameters, const std::string& method) {
  // Parameters that aren't an object are replaced by an empty object. The signature is computed
  // over the parameters before _sign is added, together with the method name.
  json signed_ = parameters.is_object() ? parameters : json::object();
  signed_["_sign"] = TVQGameParametersManager::signCommunityParameters(signed_, method);
  return signed_;
}

// rfind from position 0 matches only at the start, so this is a prefix test.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

struct TVQDanmakuManager::Listener : net::WebSocketDelegate {
  TVQDanmakuManager* manager = nullptr;
  void webSocketDidReceiveMessage(net::WebSocket& socket, const std::string& message, bool binary) override {
    // Events from a socket that has since been replaced are ignored.
    if (manager && &socket == manager->danmakuSocket_.get()) manager->receiveMessage(message, binary);
  }
  void webSocketDidFail(net::WebSocket& socket, const base::Error& error) override { report(socket, error); }
  void webSocketDidClose(net::WebSocket& socket, int code, const std::string& reason, bool) override {
    // A close the server started leaves the video without live items, like a failure.
    report(socket, base::Error(net::kErrorDomain, net::kErrorNetworkConnectionLost,
                               "live channel closed (" + std::to_string(code) + ") " + reason));
  }
  void report(net::WebSocket& socket, const base::Error& error) {
    // The failure callback is copied before the call, so it stays alive even if it calls
    // closeSocket, which clears socketFailedBlock_.
    if (!manager || &socket != manager->danmakuSocket_.get()) return;
    base::log::info(kDanmakuLogTag, "live channel ended: " + error.debugDescription());
    if (auto block = manager->socketFailedBlock_) block(error);
  }
};

TVQDanmakuManager::~TVQDanmakuManager() {
  // The listener may outlive the manager, so its back pointer is cleared first; a late event then
  // finds no manager.
  if (listener_) listener_->manager = nullptr;
  if (danmakuSocket_) danmakuSocket_->close();
}

namespace {

base::SingletonSlot<TVQDanmakuManager>& danmakuManagerSlot() {
  static base::SingletonSlot<TVQDanmakuManager> slot;
  return slot;
}

}  // namespace

std::shared_ptr<TVQDanmakuManager> TVQDanmakuManager::sharedManager() {
  return danmakuManagerSlot().get([] {
    std::string base = base::Config::serviceAddress("danmaku");
    // A trailing slash is added so relative paths such as "danmaku/list" append as path segments;
    // an empty address stays empty.
    if (!base.empty() && base.back() != '/') base += '/';
    auto client = std::make_shared<TVQDanmakuManager>(base);
    client->responseSerializer().setAcceptableContentTypes(
        {"text/json", "application/json", "text/plain", "text/html", "application/javascript"});
    client->listener_ = std::make_shared<Listener>();
    // A raw back pointer; the destructor clears it.
    client->listener_->manager = client.get();
    return client;
  });
}

void TVQDanmakuManager::requestDanmakuWithParameters(const json& parameters,
                                                     std::function<void(const std::vector<BarrageItemPtr>&)> success,
                                                     std::function<void(const base::Error&)> failure) {
  auto client = sharedManager();
  client->POST(
      "danmaku/list", signedDanmakuParameters(parameters, "list"),
      [success, failure](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        // A reply that isn't a JSON object reports a parse error.
        if (!reply.is_object()) {
          if (failure) failure(net::makeError(net::kErrorCannotParseResponse));
          return;
        }
        // When the code isn't 1, neither success nor failure runs.
        if (danmakuReplyCode(reply) != 1) return;
        if (success) success(BarrageItemModel::itemsFromJSON(reply.value("data", json::array())));
      },
      [failure](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (failure) failure(error);
      });
}

void TVQDanmakuManager::sendDanmakuWithParameters(const json& parameters, std::function<void(bool)> success,
                                                  std::function<void(const base::Error&)> failure) {
  auto client = sharedManager();
  // When the parameters carry a login token and loginTokenMayTravelTo refuses the base address,
  // nothing is sent and failure gets a secure-connection error.
  if (parameters.is_object() && parameters.contains("_token") && !TVQGameParametersManager::loginTokenMayTravelTo(client->baseURL())) {
    base::log::error(kDanmakuLogTag, "refusing to send the login token over plain HTTP");
    if (failure) failure(net::makeError(net::kErrorSecureConnectionFailed, client->baseURL()));
    return;
  }
  client->POST(
      "danmaku/create", signedDanmakuParameters(parameters, "create"),
      [success, failure](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        if (!reply.is_object()) {
          if (failure) failure(net::makeError(net::kErrorCannotParseResponse));
          return;
        }
        // Any object reply reaches success, with true only when the code is 1.
        if (success) success(danmakuReplyCode(reply) == 1);
      },
      [failure](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (failure) failure(error);
      });
}

std::string TVQDanmakuManager::liveChannelAddress(const std::string& baseAddress, const std::string& sourceId) {
  std::string address = baseAddress;
  if (!address.empty() && address.back() != '/') address += '/';
  address += "danmaku/ws/" + TVQGameParametersManager::urlEncodedString(sourceId);
  if (startsWith(address, "https://")) return "wss://" + address.substr(8);
  if (startsWith(address, "http://")) return "ws://" + address.substr(7);
  return address;
}

void TVQDanmakuManager::setupDanmakuSessionWithSourceId(const std::string& sourceId, ReceiveBlock receiveNewContentBlock) {
  // Closing first detaches the previous socket, so its late messages can't reach the new receive
  // callback.
  closeSocket();
  receiveBlock_ = std::move(receiveNewContentBlock);
  danmakuSocket_ = net::WebSocket::create(liveChannelAddress(baseURL(), sourceId));
  danmakuSocket_->setDelegate(listener_);
  danmakuSocket_->open();
}

void TVQDanmakuManager::closeSocket() {
  if (danmakuSocket_) {
    // The delegate is removed before closing, so this close isn't reported through
    // webSocketDidClose as a failure.
    danmakuSocket_->setDelegate({});
    danmakuSocket_->close();
  }
  danmakuSocket_.reset();
  receiveBlock_ = nullptr;
  socketFailedBlock_ = nullptr;
}

void TVQDanmakuManager::closeSocketIfCurrent(const std::shared_ptr<net::WebSocket>& channel) {
  // peek doesn't create the manager. The session is closed only if the given channel is still the
  // current socket, so a stale owner can't close a newer session.
  auto manager = danmakuManagerSlot().peek();
  if (manager && channel && manager->danmakuSocket_ == channel) manager->closeSocket();
}

void TVQDanmakuManager::receiveMessage(const std::string& message, bool binary) {
  // Binary frames are ignored; a text frame must parse to an object whose code is 1.
  if (binary) return;
  auto parsed = NSDictionaryTVQUtilities::dictionaryWithJSONString(message);
  if (!parsed || !parsed->is_object()) return;
  const json& object = *parsed;
  if (danmakuReplyCode(object) != 1) return;
  auto items = BarrageItemModel::itemsFromJSON(object.value("data", json::array()));
  // Copied before the call for the same reason as in report: the callback may close the socket.
  if (auto block = receiveBlock_) block(items);
}
