#pragma once
// Mail and SMS composers. There is no mail or SMS here: when the user sends, the message is
// written to an outbox folder that tests (and a curious developer) read:
//   <Library>/Outbox/mail/<n>/message.json   {"subject", "to", "cc", "bcc", "body", "isHTML",
//                                              "attachments": [{"fileName", "mimeType", "file"}]}
//   <Library>/Outbox/sms/<n>/message.json    {"recipients", "body", "attachments": [...]}
// with each attachment's bytes in a file beside message.json; n counts up from 1.
//
// The user's side is driven by tests (userSend, userCancel, userFail); the delegate hears the
// result on the main queue.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"

namespace sdk {

inline constexpr const char* kComposerErrorDomain = "sdk.composer";

enum class MailComposeResult { Cancelled, Saved, Sent, Failed };
enum class MessageComposeResult { Cancelled, Sent, Failed };

struct ComposerAttachment {
  std::string data;
  std::string mimeType;
  std::string fileName;
};

class MailComposer;
class MailComposerDelegate {
 public:
  virtual ~MailComposerDelegate() = default;
  virtual void mailComposeDidFinish(MailComposer& composer, MailComposeResult result,
                                    const std::optional<base::Error>& error) = 0;
};

class MailComposer : public std::enable_shared_from_this<MailComposer> {
 public:
  static std::shared_ptr<MailComposer> create() { return std::shared_ptr<MailComposer>(new MailComposer()); }
  // Whether a mail account is set up (true unless a test says otherwise).
  static bool canSendMail();
  static void setCanSendMail(bool can);

  void setSubject(std::string subject) { subject_ = std::move(subject); }
  void setToRecipients(std::vector<std::string> to) { to_ = std::move(to); }
  void setCcRecipients(std::vector<std::string> cc) { cc_ = std::move(cc); }
  void setBccRecipients(std::vector<std::string> bcc) { bcc_ = std::move(bcc); }
  void setMessageBody(std::string body, bool isHTML) {
    body_ = std::move(body);
    isHTML_ = isHTML;
  }
  void addAttachmentData(std::string data, std::string mimeType, std::string fileName);
  void setMailComposeDelegate(std::weak_ptr<MailComposerDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::string& subject() const { return subject_; }
  const std::vector<std::string>& toRecipients() const { return to_; }
  const std::vector<ComposerAttachment>& attachments() const { return attachments_; }

  // The user's side. userSend writes the message to the outbox and returns its folder.
  std::optional<std::string> userSend();
  void userCancel();
  void userFail(base::Error error);

 private:
  MailComposer() = default;
  void finish(MailComposeResult result, std::optional<base::Error> error);

  std::string subject_, body_;
  bool isHTML_ = false;
  std::vector<std::string> to_, cc_, bcc_;
  std::vector<ComposerAttachment> attachments_;
  std::weak_ptr<MailComposerDelegate> delegate_;
  bool finished_ = false;
};

class MessageComposer;
class MessageComposerDelegate {
 public:
  virtual ~MessageComposerDelegate() = default;
  virtual void messageComposeDidFinish(MessageComposer& composer, MessageComposeResult result) = 0;
};

class MessageComposer : public std::enable_shared_from_this<MessageComposer> {
 public:
  static std::shared_ptr<MessageComposer> create() { return std::shared_ptr<MessageComposer>(new MessageComposer()); }
  static bool canSendText();
  static void setCanSendText(bool can);

  void setRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }
  void setBody(std::string body) { body_ = std::move(body); }
  void addAttachmentData(std::string data, std::string mimeType, std::string fileName);
  void setMessageComposeDelegate(std::weak_ptr<MessageComposerDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::vector<std::string>& recipients() const { return recipients_; }
  const std::string& body() const { return body_; }

  std::optional<std::string> userSend();
  void userCancel();
  void userFail();

 private:
  MessageComposer() = default;
  void finish(MessageComposeResult result);

  std::vector<std::string> recipients_;
  std::string body_;
  std::vector<ComposerAttachment> attachments_;
  std::weak_ptr<MessageComposerDelegate> delegate_;
  bool finished_ = false;
};

// The outbox folder of a kind ("mail" or "sms") and the messages in it, oldest first.
std::string outboxFolder(const std::string& kind);
std::vector<std::string> outboxMessages(const std::string& kind);

}  // namespace sdk
