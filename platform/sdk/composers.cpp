#include "platform/sdk/composers.h"

#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"

namespace sdk {
namespace {

struct ComposerSettings {
  bool canSendMail = true;
  bool canSendText = true;
};
std::mutex settingsMutex;
std::shared_ptr<ComposerSettings> settings() {
  static base::SingletonSlot<ComposerSettings> slot;
  return slot.get();
}

// A file name that stays inside the message folder: the last path component, without
// control characters, never "." or "..", and unique among the message's files.
std::string safeFileName(const std::string& given, std::set<std::string>& used) {
  std::string name = given;
  auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string clean;
  for (unsigned char c : name) clean += c < 0x20 || c == 0x7f ? '_' : static_cast<char>(c);
  if (clean.empty() || clean == "." || clean == ".." || clean == "message.json") clean = "attachment";
  std::string candidate = clean;
  for (int n = 2; used.count(candidate); ++n) candidate = std::to_string(n) + "-" + clean;
  used.insert(candidate);
  return candidate;
}

std::mutex outboxMutex;

// Writes one message folder; its path, or nothing when the disk refused.
std::optional<std::string> writeMessage(const std::string& kind, nlohmann::json message,
                                        const std::vector<ComposerAttachment>& attachments) {
  std::lock_guard lock(outboxMutex);
  std::string box = outboxFolder(kind);
  int next = 1;
  for (const auto& name : base::files::list(box)) {
    try {
      next = std::max(next, std::stoi(name) + 1);
    } catch (...) {
    }
  }
  std::string folder = base::files::join(box, std::to_string(next));
  if (!base::files::createDirectories(folder)) return std::nullopt;
  std::set<std::string> used;
  nlohmann::json list = nlohmann::json::array();
  for (const auto& attachment : attachments) {
    std::string file = safeFileName(attachment.fileName, used);
    if (!base::files::writeAtomic(base::files::join(folder, file), attachment.data)) return std::nullopt;
    list.push_back({{"fileName", attachment.fileName}, {"mimeType", attachment.mimeType}, {"file", file}});
  }
  message["attachments"] = list;
  if (!base::files::writeAtomic(base::files::join(folder, "message.json"), message.dump(2, ' ', false,
                                                                                     nlohmann::json::error_handler_t::replace))) {
    return std::nullopt;
  }
  return folder;
}

}  // namespace

std::string outboxFolder(const std::string& kind) {
  return base::files::join(base::files::join(base::Sandbox::library(), "Outbox"), kind);
}

std::vector<std::string> outboxMessages(const std::string& kind) {
  std::vector<std::pair<int, std::string>> found;
  std::string box = outboxFolder(kind);
  for (const auto& name : base::files::list(box)) {
    try {
      found.push_back({std::stoi(name), base::files::join(box, name)});
    } catch (...) {
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& entry : found) out.push_back(std::move(entry.second));
  return out;
}

// ---- Mail ------------------------------------------------------------------------------------------

bool MailComposer::canSendMail() {
  std::lock_guard lock(settingsMutex);
  return settings()->canSendMail;
}

void MailComposer::setCanSendMail(bool can) {
  std::lock_guard lock(settingsMutex);
  settings()->canSendMail = can;
}

void MailComposer::addAttachmentData(std::string data, std::string mimeType, std::string fileName) {
  attachments_.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
}

std::optional<std::string> MailComposer::userSend() {
  if (finished_) return std::nullopt;
  nlohmann::json message = {{"subject", subject_}, {"to", to_},       {"cc", cc_},
                            {"bcc", bcc_},         {"body", body_},   {"isHTML", isHTML_}};
  auto folder = writeMessage("mail", std::move(message), attachments_);
  if (folder) {
    finish(MailComposeResult::Sent, std::nullopt);
  } else {
    finish(MailComposeResult::Failed, base::Error(kComposerErrorDomain, 1, "the outbox cannot be written"));
  }
  return folder;
}

void MailComposer::userCancel() { finish(MailComposeResult::Cancelled, std::nullopt); }
void MailComposer::userFail(base::Error error) { finish(MailComposeResult::Failed, std::move(error)); }

void MailComposer::finish(MailComposeResult result, std::optional<base::Error> error) {
  if (finished_) return;
  finished_ = true;
  auto self = shared_from_this();
  base::RunLoop::main().async([self, result, error] {
    if (auto delegate = self->delegate_.lock()) delegate->mailComposeDidFinish(*self, result, error);
  });
}

// ---- SMS ---------------------------------------------------------------------------------------------

bool MessageComposer::canSendText() {
  std::lock_guard lock(settingsMutex);
  return settings()->canSendText;
}

void MessageComposer::setCanSendText(bool can) {
  std::lock_guard lock(settingsMutex);
  settings()->canSendText = can;
}

void MessageComposer::addAttachmentData(std::string data, std::string mimeType, std::string fileName) {
  attachments_.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
}

std::optional<std::string> MessageComposer::userSend() {
  if (finished_) return std::nullopt;
  auto folder = writeMessage("sms", {{"recipients", recipients_}, {"body", body_}}, attachments_);
  finish(folder ? MessageComposeResult::Sent : MessageComposeResult::Failed);
  return folder;
}

void MessageComposer::userCancel() { finish(MessageComposeResult::Cancelled); }
void MessageComposer::userFail() { finish(MessageComposeResult::Failed); }

void MessageComposer::finish(MessageComposeResult result) {
  if (finished_) return;
  finished_ = true;
  auto self = shared_from_this();
  base::RunLoop::main().async([self, result] {
    if (auto delegate = self->delegate_.lock()) delegate->messageComposeDidFinish(*self, result);
  });
}

}  // namespace sdk
