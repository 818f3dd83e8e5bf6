/*
 * Builds a request description: the parameters are moved into a shared JSON object, and the
 * data-source type is stored unchanged.
 */
#include "kestrel/core/network/request_serializers.h"

#include <nlohmann/json.hpp>

std::shared_ptr<BaseRequestSerializer> BaseRequestSerializer::initRequestSerializerWithParameters(
    nlohmann::json parameters, long downloadDataSourceType) {
  auto holder = std::make_shared<BaseRequestSerializer>();
  holder->parameters = std::make_shared<nlohmann::json>(std::move(parameters));
  holder->downloadDataSourceType = downloadDataSourceType;
  return holder;
}
