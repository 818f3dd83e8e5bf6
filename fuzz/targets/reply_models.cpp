// A server's reply read as the app reads every JSON reply (the JSON response serializer),
// then translated by the model layer into a model class named by the input's first byte — the
// community's, the content and games', the personal centre's and the messages' models (the
// first line names it) — as one object and as a list, and each model archived and restored as the caches keep them.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_target.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/translator_helper.h"
#include "platform/base/class_registry.h"

namespace fuzz_reply_models {

void roundTrip(const std::shared_ptr<JSONModel>& model) {
  if (!model) return;
  auto restored = JSONModel::unarchive(model->archive());
  if (restored) (void)restored->isEqual(*model);
}

}  // namespace fuzz_reply_models

KESTREL_FUZZ_TARGET(reply_models) {
  fuzz::environment();
  registerCoreModels();
  static const std::vector<std::string> classes = base::ClassRegistry::names<JSONModel>();
  // The first line names the class; any other line picks one by its first byte.
  fuzz::Input input(data, size);
  std::string line(input.until("\n"));
  std::string className = line;
  if (!base::ClassRegistry::contains<JSONModel>(line)) {
    className = classes[line.empty() ? 0 : static_cast<unsigned char>(line[0]) % classes.size()];
  }
  auto reply = fuzz::jsonReply(input.rest());
  if (!reply) return 0;
  fuzz_reply_models::roundTrip(TranslatorHelper::translateModelFromJSON(*reply, className));
  if (auto list = TranslatorHelper::translateCollectionFromJSON(*reply, className)) {
    for (const auto& model : *list) fuzz_reply_models::roundTrip(model);
  }
  return 0;
}
