#pragma once
// The game zone's current activity from the content-management API ("getTvqAppActivityDetail"):
// its texts, pictures and news. The completion gets a result whose dataSource holds the
// std::shared_ptr<TVQGameMorvaneActivityItem>, or an error: the reply's own message when its
// code is not 1, "数据出错" when its "data" is no activity, the transfer's error when the
// request failed. Completions run on the main queue.
#include <functional>
#include <memory>
#include <optional>

#include "platform/base/error.h"

class BaseRequestSerializer;
class BaseResponseSerialization;

class TVQGameMorvaneDataSource {
 public:
  using Completion = std::function<void(const std::shared_ptr<BaseResponseSerialization>& result,
                                        const std::optional<base::Error>& error)>;
  static constexpr const char* kActivityPath = "/api.php?op=tvq_app_api&callback=getTvqAppActivityDetail";

  // The request's parameters are sent; none when there is no request.
  void getMorvaneActivityDataSourceWithRequestSerializer(const std::shared_ptr<BaseRequestSerializer>& request,
                                                         Completion completion);
};
