#pragma once
// The server-opening reminder's calls: the community API's module "GameServer" for the
// flagship game ("rk7"), each signed with the community signature over its act ("set_user_server"
// over the URL-encoded pairs, so that a server name in Chinese signs as it is sent). Each
// completion runs once on the main queue with models and a ready-to-show message; a transport
// failure gives "网络不给力" (and, for the two lists, the network-failure flag). A reply that is
// no JSON object gives nothing. Nothing is kept between calls.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class TVQGameNoticeStatus;
class TVQGameServerItem;
class TVQGameUserServerItem;
class TVQGameZoneServerItem;

class TVQGameServerReminderDataSource {
 public:
  using Message = std::optional<std::string>;
  using Zones = std::vector<std::shared_ptr<TVQGameZoneServerItem>>;
  using Servers = std::vector<std::shared_ptr<TVQGameServerItem>>;
  using ZoneListCompletion = std::function<void(const std::optional<Zones>& zones, const Message& message, bool networkFailed)>;
  using ServerListCompletion =
      std::function<void(const std::optional<Servers>& servers, const Message& message, bool networkFailed)>;
  using SetServerCompletion = std::function<void(bool succeed, const Message& message)>;
  using UserServerCompletion = std::function<void(const std::shared_ptr<TVQGameUserServerItem>& server, const Message& message)>;
  using NoticeCompletion = std::function<void(const std::shared_ptr<TVQGameNoticeStatus>& status, const Message& message)>;

  static constexpr const char* kPath = "/index.php?app=api&mod=GameServer&act=";
  static constexpr const char* kGame = "rk7";

  // The one data source (the app manager's).
  static std::shared_ptr<TVQGameServerReminderDataSource> shared();

  void requestGetZoneListCompletion(ZoneListCompletion completion);
  // A zone identifier given as nothing is left out of the request.
  void requestGetServerListWithZoneID(const std::optional<std::string>& zoneID, ServerListCompletion completion);
  // "设置区服成功" on success.
  void requestSetUserServerWithName(const std::optional<std::string>& name, SetServerCompletion completion);
  // The first element of "data"; an empty list gives no server and no message.
  void requestGetUserServerCompletion(UserServerCompletion completion);
  // "开启通知成功" / "关闭通知成功" on success.
  void requestSetNoticeStatus(bool on, NoticeCompletion completion);
  // The reply's "msg" comes with the status, also on success.
  void requestGetNoticeStatusCompletion(NoticeCompletion completion);

  // The signed parameters of an act, with its own parameters added before "game".
  static nlohmann::json parametersForAct(const std::string& act, const nlohmann::json& own);
};
