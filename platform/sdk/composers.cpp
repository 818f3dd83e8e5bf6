/*
 * Stands in for the mail and SMS composers by writing each sent message into a numbered folder
 * under the sandbox library's Outbox/<kind>. Mail becomes one message.eml built by emlText, with
 * CRLF headers and a multipart/mixed body of base64 parts. SMS goes through writeMessage as
 * message.json plus one file per attachment with a safe name. outboxMutex keeps two sends from
 * taking the same folder number. Each composer finishes once: finish() sets finished_ and tells
 * the delegate on the main queue.
 */
#include "platform/sdk/composers.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/base/clock.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/base/sandbox.h"
#include "platform/net/form.h"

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
  // Only the part after the last slash or backslash is kept, so "a/../b.txt" becomes "b.txt".
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string clean;
  // Bytes 0x00–0x1f and 0x7f become '_'; bytes from 0x80 up are kept, so UTF-8 names survive.
  for (unsigned char c : name) clean += c < 0x20 || c == 0x7f ? '_' : static_cast<char>(c);
  // message.json is reserved for the message itself, so no attachment can overwrite it.
  if (clean.empty() || clean == "." || clean == ".." || clean == "message.json") clean = "attachment";
  std::string candidate = clean;
  // Repeats get a number prefix: three "a.png" give "a.png", "2-a.png", "3-a.png". Each prefixed
  // name is checked too, so a used name is never taken twice.
  for (int n = 2; used.count(candidate); ++n) candidate = std::to_string(n) + "-" + clean;
  used.insert(candidate);
  return candidate;
}

std::mutex outboxMutex;

// A new numbered folder in the outbox of a kind (the caller holds outboxMutex).
std::optional<std::string> newMessageFolder(const std::string& kind) {
  // Names stoi cannot read are skipped by the catch, and "7x" counts as 7. With folders 1, 2 and 5
  // the next is 6; an empty box gives 1.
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
  return folder;
}

// Writes one message folder; its path, or nothing when the disk refused.
std::optional<std::string> writeMessage(const std::string& kind, nlohmann::json message,
                                        const std::vector<ComposerAttachment>& attachments) {
  // The lock covers choosing the folder and writing into it, so two sends cannot share a number.
  std::lock_guard lock(outboxMutex);
  auto folder = newMessageFolder(kind);
  if (!folder) return std::nullopt;
  std::set<std::string> used;
  nlohmann::json list = nlohmann::json::array();
  for (const auto& attachment : attachments) {
    std::string file = safeFileName(attachment.fileName, used);
    // A failed write returns nothing but leaves the folder and any files already written.
    if (!base::files::writeAtomic(base::files::join(*folder, file), attachment.data)) return std::nullopt;
    // The name as given is listed next to the stored file name, so a reader can map each file
    // back.
    list.push_back({{"fileName", attachment.fileName}, {"mimeType", attachment.mimeType}, {"file", file}});
  }
  message["attachments"] = list;
  // message.json is written last, after every attachment file.
  if (!base::files::writeAtomic(base::files::join(*folder, "message.json"), message.dump(2, ' ', false,
                                                                                      nlohmann::json::error_handler_t::replace))) {
    return std::nullopt;
  }
  return folder;
}

// ---- The .eml text -------------------------------------------------------------------------

// A header value on one line: line breaks (which would start a header of their own) become spaces.
std::string oneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

// Any byte outside 0x20–0x7e, tab and UTF-8 included, sends the text down the encoded-word path.
bool printableAscii(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

// Plain ASCII as it is, anything else as a UTF-8 encoded word.
std::string headerText(const std::string& text) {
  std::string line = oneLine(text);
  if (printableAscii(line)) return line;
  // The whole line becomes one encoded word with no splitting; e.g. "Café" becomes "=?UTF-8?B?",
  // the base64 of its five UTF-8 bytes, then "?=".
  return "=?UTF-8?B?" + base::codec::base64Encode(line) + "?=";
}

std::string joined(const std::vector<std::string>& list) {
  std::string out;
  // Addresses are joined with ", " after line breaks are removed; they are not encoded.
  for (const auto& item : list) out += (out.empty() ? "" : ", ") + oneLine(item);
  return out;
}

// Base64 in lines of 76 characters, each ended by CRLF.
std::string base64Lines(const std::string& data) {
  std::string encoded = base::codec::base64Encode(data);
  std::string out;
  // E.g. 100 bytes make 136 base64 characters, written as a line of 76 and a line of 60.
  for (std::size_t at = 0; at < encoded.size(); at += 76) out += encoded.substr(at, 76) + "\r\n";
  return out;
}

// Encodes first, then escapes '"' and '\\'. An encoded word contains neither, so the escaping only
// ever touches plain ASCII names.
std::string quotedParameter(const std::string& text) {
  std::string out;
  for (char c : headerText(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return "\"" + out + "\"";
}

std::string rfc5322Date(double seconds) {
  // The cast drops fractions of a second; gmtime_r gives UTC, which matches the fixed +0000
  // offset.
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  ::gmtime_r(&time, &parts);
  // English names whatever the locale, as the format wants.
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[parts.tm_wday], parts.tm_mday,
                months[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

}  // namespace

// Outbox/<kind> under the sandbox library folder, e.g. Outbox/mail.
std::string outboxFolder(const std::string& kind) {
  return base::files::join(base::files::join(base::Sandbox::library(), "Outbox"), kind);
}

// Only names stoi can read are listed, ordered by their number, so "10" comes after "9" rather
// than before "2".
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
  // Process-wide and true until setCanSendMail(false).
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

// Bcc goes into the stored text like To and Cc. Only the subject is encoded when it is not
// printable ASCII.
std::string MailComposer::emlText(double date, const std::string& boundary) const {
  std::string out;
  out += "Date: " + rfc5322Date(date) + "\r\n";
  if (!to_.empty()) out += "To: " + joined(to_) + "\r\n";
  if (!cc_.empty()) out += "Cc: " + joined(cc_) + "\r\n";
  if (!bcc_.empty()) out += "Bcc: " + joined(bcc_) + "\r\n";
  out += "Subject: " + headerText(subject_) + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  // The body and every attachment are base64 parts, and base64 has no '-', so no content line can
  // look like a boundary line.
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\n";
  out += std::string("Content-Type: ") + (isHTML_ ? "text/html" : "text/plain") + "; charset=UTF-8\r\n";
  out += "Content-Transfer-Encoding: base64\r\n\r\n";
  out += base64Lines(body_);
  for (const auto& attachment : attachments_) {
    std::string type = oneLine(attachment.mimeType);
    // An empty type, or one holding a quote or semicolon, becomes application/octet-stream so it
    // cannot add parameters to the header.
    if (type.empty() || type.find_first_of("\";") != std::string::npos) type = "application/octet-stream";
    out += "--" + boundary + "\r\n";
    // The name without any folders (a mail program saves it under that name).
    std::string name = attachment.fileName.substr(attachment.fileName.find_last_of("/\\") + 1);
    if (name.empty() || name == "." || name == "..") name = "attachment";
    out += "Content-Type: " + type + "; name=" + quotedParameter(name) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=" + quotedParameter(name) + "\r\n\r\n";
    out += base64Lines(attachment.data);
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

std::optional<std::string> MailComposer::userSend() {
  // A composer sends once; after it finishes, userSend writes nothing and returns nothing.
  if (finished_) return std::nullopt;
  std::optional<std::string> folder;
  {
    std::lock_guard lock(outboxMutex);
    folder = newMessageFolder("mail");
    if (folder) {
      std::string path = base::files::join(*folder, "message.eml");
      // The date and the boundary are fixed at send time; a failed write drops the folder so the
      // result is Failed.
      if (base::files::writeAtomic(path, emlText(base::Clock::now(), net::randomBoundary("=_kestrel_")))) {
        base::log::info("mail", "the message went to " + path);
      } else {
        folder.reset();
      }
    }
  }
  // finish() runs after the outbox lock is released.
  if (folder) {
    finish(MailComposeResult::Sent, std::nullopt);
  } else {
    finish(MailComposeResult::Failed, base::Error(kComposerErrorDomain, 1, "the outbox cannot be written"));
  }
  return folder;
}

void MailComposer::userCancel() { finish(MailComposeResult::Cancelled, std::nullopt); }
void MailComposer::userFail(base::Error error) { finish(MailComposeResult::Failed, std::move(error)); }

// Only the first of send, cancel or fail reaches the delegate. The lambda captures self by value
// for the call on the main queue.
void MailComposer::finish(MailComposeResult result, std::optional<base::Error> error) {
  if (finished_) return;
  finished_ = true;
  auto self = sharedAs<MailComposer>();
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
  // Every change to recipients, body or attachments refreshes the sheet through refreshEditor.
  refreshEditor();
}

void MessageComposer::setRecipients(std::vector<std::string> recipients) {
  recipients_ = std::move(recipients);
  refreshEditor();
}

void MessageComposer::setBody(std::string body) {
  body_ = std::move(body);
  refreshEditor();
}

std::optional<std::string> MessageComposer::userSend() {
  if (finished_) return std::nullopt;
  // Recipients and body go into message.json, and writeMessage adds the attachments list.
  auto folder = writeMessage("sms", {{"recipients", recipients_}, {"body", body_}}, attachments_);
  finish(folder ? MessageComposeResult::Sent : MessageComposeResult::Failed);
  return folder;
}

void MessageComposer::userCancel() { finish(MessageComposeResult::Cancelled); }
void MessageComposer::userFail() { finish(MessageComposeResult::Failed); }

// As in the mail composer, only the first result reaches the delegate, later on the main queue.
void MessageComposer::finish(MessageComposeResult result) {
  if (finished_) return;
  finished_ = true;
  auto self = sharedAs<MessageComposer>();
  base::RunLoop::main().async([self, result] {
    if (auto delegate = self->delegate_.lock()) delegate->messageComposeDidFinish(*self, result);
  });
}

}  // namespace sdk
