/*
 * Keeps process-wide records of calls placed and store review actions in one Record held by a
 * SingletonSlot. Each accessor locks recordMutex before reaching it, and the getters return
 * copies.
 */
#include "platform/sdk/device_requests.h"

#include <mutex>

#include "platform/base/process_state.h"

namespace sdk {
namespace {

struct Record {
  bool canCall = true;
  std::vector<std::string> calls;
  int reviews = 0;
  std::vector<std::string> storePages;
};
std::mutex recordMutex;
std::shared_ptr<Record> record() {
  static base::SingletonSlot<Record> slot;
  return slot.get();
}

}  // namespace

bool Telephone::canMakeCalls() {
  std::lock_guard lock(recordMutex);
  return record()->canCall;
}

void Telephone::setCanMakeCalls(bool can) {
  std::lock_guard lock(recordMutex);
  record()->canCall = can;
}

bool Telephone::call(const std::string& numberOrURL) {
  std::string rest = numberOrURL;
  for (const char* prefix : {"tel://", "tel:", "telprompt://", "telprompt:"}) {
    if (rest.rfind(prefix, 0) == 0) {
      rest = rest.substr(std::string(prefix).size());
      break;
    }
  }
  std::string number;
  // Everything but dial characters is dropped: "tel:+1 (555) 010-2000" records "+15550102000".
  for (char c : rest)
    if ((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == ',') number += c;
  std::lock_guard lock(recordMutex);
  auto r = record();
  // Nothing is recorded when calls are switched off or no dial character survived.
  if (!r->canCall || number.empty()) return false;
  r->calls.push_back(number);
  return true;
}

std::vector<std::string> Telephone::calls() {
  std::lock_guard lock(recordMutex);
  return record()->calls;
}

void StoreReview::requestReview() {
  std::lock_guard lock(recordMutex);
  ++record()->reviews;
}

int StoreReview::reviewRequests() {
  std::lock_guard lock(recordMutex);
  return record()->reviews;
}

void StoreReview::openStorePage(const std::string& url) {
  std::lock_guard lock(recordMutex);
  record()->storePages.push_back(url);
}

std::vector<std::string> StoreReview::storePagesOpened() {
  std::lock_guard lock(recordMutex);
  return record()->storePages;
}

}  // namespace sdk
