#pragma once
// The client of the danmaku server: the danmaku list of a video and the posting of a new
// item over HTTP (form POSTs signed with the community "_sign"), and the live channel of one
// video over a websocket. One live channel for the process: opening one closes the last.
//
// The server's address is the configured "danmaku" service; the live channel is the same
// host and port with the websocket scheme (ws for http, wss for https). The login token
// never travels over plain HTTP while the configuration reaches its services over TLS:
// such a create request fails without being sent.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/network/http_clients.h"
#include "kestrel/media/data/barrage_item_model.h"
#include "platform/base/error.h"
#include "platform/net/web_socket.h"

class TVQDanmakuManager : public BaseHttpClient {
 public:
  using ReceiveBlock = std::function<void(const std::vector<BarrageItemPtr>&)>;
  // A failure of the live channel, or its closing by the server (the channel is closed).
  using SocketFailedBlock = std::function<void(const base::Error&)>;

  using BaseHttpClient::BaseHttpClient;
  ~TVQDanmakuManager() override;
  static std::shared_ptr<TVQDanmakuManager> sharedManager();

  // POST "danmaku/list" with {"res_id"}: success with the items when the reply's code is 1;
  // any other code calls neither block; a transfer or JSON failure calls failure.
  static void requestDanmakuWithParameters(const nlohmann::json& parameters,
                                           std::function<void(const std::vector<BarrageItemPtr>&)> success,
                                           std::function<void(const base::Error&)> failure);
  // POST "danmaku/create" with {"_token", "content", "res_id", "t"}: success with whether the
  // reply's code is 1; a transfer or JSON failure (or a token that would go out in the
  // clear) calls failure.
  static void sendDanmakuWithParameters(const nlohmann::json& parameters, std::function<void(bool)> success,
                                        std::function<void(const base::Error&)> failure);

  // Closes any channel, then opens the live channel of the video with its receive handler.
  void setupDanmakuSessionWithSourceId(const std::string& sourceId, ReceiveBlock receiveNewContentBlock);
  // Closes the channel and drops both handlers.
  void closeSocket();
  // closeSocket, when `channel` is still the open one (a later opening for another screen stays
  // open); nothing when the client was never made.
  static void closeSocketIfCurrent(const std::shared_ptr<net::WebSocket>& channel);
  void setSocketFailedBlock(SocketFailedBlock block) { socketFailedBlock_ = std::move(block); }
  const SocketFailedBlock& socketFailedBlock() const { return socketFailedBlock_; }
  const std::shared_ptr<net::WebSocket>& danmakuSocket() const { return danmakuSocket_; }

  // The live channel's address for a video: the base address with "danmaku/ws/" and the
  // escaped id, its scheme (only) turned from http(s) into ws(s).
  static std::string liveChannelAddress(const std::string& baseAddress, const std::string& sourceId);
  // Handles one message of the live channel (public for the tests of its forms).
  void receiveMessage(const std::string& message, bool binary);

 private:
  struct Listener;
  std::shared_ptr<Listener> listener_;
  std::shared_ptr<net::WebSocket> danmakuSocket_;
  ReceiveBlock receiveBlock_;
  SocketFailedBlock socketFailedBlock_;
};
