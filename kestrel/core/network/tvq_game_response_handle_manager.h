#pragma once
// The common handling of community replies: parse the envelope, optionally build models,
// call the prepare block and then the completion block; and the results of a request that
// failed in transport.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/network/error_domains.h"
#include "kestrel/core/network/response_results.h"
#include "platform/base/error.h"

inline constexpr const char* kTVQNoNetworkMessage = "网络不给力";

class TVQGameResponseHandleManager {
 public:
  using ListPrepare = std::function<void(const std::shared_ptr<TVQGameListHttpResponseResult>&)>;
  using ListCompletion =
      std::function<void(const std::shared_ptr<TVQGameListHttpResponseResult>&, const std::optional<base::Error>&)>;
  using Prepare = std::function<void(const std::shared_ptr<TVQGameNormalHttpResponseResult>&)>;
  using Completion =
      std::function<void(const std::shared_ptr<TVQGameNormalHttpResponseResult>&, const std::optional<base::Error>&)>;

  // With a class name and a successful reply, "data" (an array) becomes the models. The
  // result keeps the reply: the one an HTTP operation is handing over is shared, any other
  // copied; the shared forms keep `reply` itself.
  static void handleListResponseObject(const nlohmann::json& reply, const std::optional<std::string>& className,
                                       const ListPrepare& prepare, const ListCompletion& completion);
  static void handleListResponseObject(std::shared_ptr<const nlohmann::json> reply,
                                       const std::optional<std::string>& className, const ListPrepare& prepare,
                                       const ListCompletion& completion);
  // With a class name and a successful reply, "datalist" (an object) becomes the model.
  static void handleResponseObject(const nlohmann::json& reply, const std::optional<std::string>& className,
                                   const Prepare& prepare, const Completion& completion);
  static void handleResponseObject(std::shared_ptr<const nlohmann::json> reply,
                                   const std::optional<std::string>& className, const Prepare& prepare,
                                   const Completion& completion);
  static void handleNotNetworkWithArrayRequestCompletion(const ListCompletion& completion);
  static void handleNotNetworkWithRequestCompletion(const Completion& completion);
  // "com.tvqgame.ErrorDomain", 404, "网络不给力".
  static base::Error initializerNotNetworkError();
};
