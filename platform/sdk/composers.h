#pragma once
// Mail and SMS composers. There is no mail or SMS here: what the user sends is written to an
// outbox folder of the home, <Library>/Outbox/<kind>/<n>/, n counting up from 1:
//   mail: message.eml, a standard MIME message (multipart/mixed: the body, then each
//         attachment in Base64) that any mail program opens; its path is logged;
//   sms:  message.json {"recipients", "body", "attachments": [{"fileName", "mimeType", "file"}]}
//         with each attachment's bytes in a file beside it.
//
// The mail composer is a sheet the app presents: the recipients, the subject, the body and
// each attachment's name and size, with "取消" and "发送". Tests drive the user's side through
// its buttons or userSend, userCancel and userFail; the delegate hears the result on the main
// queue, and presenting and dismissing the sheet is the app's.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/view_controller.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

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

class MailComposer : public ui::ViewController {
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
  const std::vector<std::string>& ccRecipients() const { return cc_; }
  const std::string& messageBody() const { return body_; }
  const std::vector<ComposerAttachment>& attachments() const { return attachments_; }
  // The message as written to the outbox (a fixed date and boundary make it repeatable).
  std::string emlText(double date, const std::string& boundary) const;

  // The sheet, built when its view loads.
  void loadView() override;
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }
  // "收件人：…", "抄送：…" (when there are any), "主题：…", the body, then each attachment's
  // name and its size.
  const std::vector<std::shared_ptr<ui::Label>>& lineLabels() const { return lines_; }

  // The user's side. userSend writes message.eml to the outbox and returns its folder.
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
  std::shared_ptr<ui::Button> cancelButton_, sendButton_;
  std::vector<std::shared_ptr<ui::Label>> lines_;
};

// "12 B", "1.5 KB", "2.3 MB": a size as the sheet shows it.
std::string byteCountText(std::size_t bytes);

class MessageComposer;
class MessageComposerDelegate {
 public:
  virtual ~MessageComposerDelegate() = default;
  virtual void messageComposeDidFinish(MessageComposer& composer, MessageComposeResult result) = 0;
};

// The SMS composer: a navigation controller the app presents, whose first page is the editor:
// "收件人：…", the body and each attachment's name and size, under a bar with "取消" on the
// left, "新信息" and "发送" on the right (the app may put its own left button there). Tests
// drive the user's side through those buttons or userSend, userCancel and userFail; the
// delegate hears the result on the main queue, and dismissing the composer is the app's.
class MessageComposer : public ui::NavigationController {
 public:
  static std::shared_ptr<MessageComposer> create();
  static bool canSendText();
  static void setCanSendText(bool can);

  void setRecipients(std::vector<std::string> recipients);
  void setBody(std::string body);
  void addAttachmentData(std::string data, std::string mimeType, std::string fileName);
  void setMessageComposeDelegate(std::weak_ptr<MessageComposerDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::vector<std::string>& recipients() const { return recipients_; }
  const std::string& body() const { return body_; }
  const std::vector<ComposerAttachment>& attachments() const { return attachments_; }
  // The editor page (the composer's first page) and, once its view loaded, its lines.
  const std::shared_ptr<ui::ViewController>& editor() const { return editor_; }
  std::vector<std::shared_ptr<ui::Label>> lineLabels() const;

  std::optional<std::string> userSend();
  void userCancel();
  void userFail();

 private:
  MessageComposer() = default;
  void finish(MessageComposeResult result);
  // Shows the recipients, the body and the attachments again on a loaded editor.
  void refreshEditor();

  std::vector<std::string> recipients_;
  std::string body_;
  std::vector<ComposerAttachment> attachments_;
  std::weak_ptr<MessageComposerDelegate> delegate_;
  std::shared_ptr<ui::ViewController> editor_;
  bool finished_ = false;
};

// The outbox folder of a kind ("mail" or "sms") and the messages in it, oldest first.
std::string outboxFolder(const std::string& kind);
std::vector<std::string> outboxMessages(const std::string& kind);

}  // namespace sdk
