/*
 * Builds the misc service client once per process, on the first call to manager. It takes its
 * address from configuration, and its response serializer accepts JSON, plain text, HTML and zip
 * replies.
 */
#include "kestrel/shell/version/misc_config_api.h"

#include "platform/base/config.h"
#include "platform/base/process_state.h"

std::shared_ptr<TVQGameMiscAPI> TVQGameMiscAPI::manager() {
  static base::SingletonSlot<TVQGameMiscAPI> slot;
  return slot.get([] {
    auto client = std::make_shared<TVQGameMiscAPI>(base::Config::serviceAddress("misc"));
    client->responseSerializer().setAcceptableContentTypes(
        {"text/json", "application/json", "text/plain", "text/html", "application/zip"});
    return client;
  });
}
