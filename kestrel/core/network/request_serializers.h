#pragma once
// What a feature hands to a data source to describe a request, and what the data source
// hands back.
#include <any>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

class BaseRequestSerializer {
 public:
  std::shared_ptr<nlohmann::json> parameters;
  long downloadDataSourceType = 0;

  static std::shared_ptr<BaseRequestSerializer> initRequestSerializerWithParameters(nlohmann::json parameters,
                                                                                    long downloadDataSourceType);
};

class BaseResponseSerialization {
 public:
  virtual ~BaseResponseSerialization() = default;
  std::any dataSource;  // the models the data source produced
  std::string cacheKey;

  // A new holder of class T.
  template <class T = BaseResponseSerialization>
  static std::shared_ptr<T> initStoreWithDataSource(std::any dataSource, std::string cacheKey) {
    auto holder = std::make_shared<T>();
    holder->dataSource = std::move(dataSource);
    holder->cacheKey = std::move(cacheKey);
    return holder;
  }
};

class TVQGameGameListResponseSerialization : public BaseResponseSerialization {
 public:
  bool hasNextPage = false;
  int page = 0;
};

class TVQGameResponseSerialization : public BaseResponseSerialization {
 public:
  bool hasNextPage = false;
  long videoColumnStatus = 0;
};
