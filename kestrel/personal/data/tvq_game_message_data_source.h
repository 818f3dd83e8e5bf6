#pragma once
// The messages kept on the device, in the content database's "TVQGameMessageObject" records
// (SQLite): the database read hands them back newest first; the network read asks the
// push-message list of the account API and only reports a failure. The app manager's
// messageDataSource makes it on first access (registered with the personal models). Main thread.
#include "kestrel/core/database/base_data_source.h"

class TVQGameMessageDataSource : public BaseDataSource {
 public:
  static constexpr const char* kEntityName = "TVQGameMessageObject";

  // The stored messages (TVQGameMessageItem, by "time" descending) in a holder without cache
  // key; no holder and an error when the store is closed or holds none.
  void getDatabaseDataSourceWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                  DataSourceCompletion completion) override;
  // "getMessagesList" with the fixed parameters "account" "test", "messageId" 1 and "status" 0;
  // the records of a reply are not kept, the completion runs only on a failure.
  void getNetworkDataSourcesWithRequestSerializer(std::shared_ptr<BaseRequestSerializer> request,
                                                  DataSourceCompletion completion) override;
};
