#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/sdk/composers.h"
#include "platform/sdk/crash_reporter.h"
#include "platform/sdk/device_requests.h"
#include "platform/sdk/speech_recognizer.h"
#include "platform/ui/controllers/bar_items.h"
#include "tests/support/fixture.h"

namespace {

using namespace sdk;

// Collects each mail result in arrival order, so a test can compare the whole sequence.
struct MailEvents : MailComposerDelegate {
  std::vector<MailComposeResult> results;
  void mailComposeDidFinish(MailComposer&, MailComposeResult result, const std::optional<base::Error>&) override {
    results.push_back(result);
  }
};

struct SmsEvents : MessageComposerDelegate {
  std::vector<MessageComposeResult> results;
  void messageComposeDidFinish(MessageComposer&, MessageComposeResult result) override { results.push_back(result); }
};

class SdkTest : public test::KestrelTest {};

// Reads the JSON message a composer wrote into an outbox folder. The dereference assumes that the
// file exists.
nlohmann::json readMessage(const std::string& folder) {
  return nlohmann::json::parse(*base::files::read(base::files::join(folder, "message.json")));
}

TEST_F(SdkTest, MailIsWrittenToTheOutboxAsAStandardMessage) {
  auto composer = MailComposer::create();
  auto events = std::make_shared<MailEvents>();
  composer->setMailComposeDelegate(events);
  composer->setSubject("日志");
  composer->setToRecipients({"dev@kestrel.example"});
  // The expected text shows the CR and the LF each becoming a space, so the Bcc text stays inside
  // the Cc header.
  composer->setCcRecipients({"qa@kestrel.example\r\nBcc: evil@example.com"});  // no header of its own
  composer->setMessageBody("日志报告", false);
  // An empty MIME type becomes application/octet-stream in the expected text.
  composer->addAttachmentData("PK\x03\x04zip", "", "NewLog.zip");
  // The expected text writes this name in encoded-word form, in both the name and the filename
  // parameters.
  composer->addAttachmentData("second", "text/plain", "../../说明.txt");

  // The whole text for a fixed date and boundary.
  std::string expected =
      "Date: Tue, 14 Nov 2023 22:13:20 +0000\r\n"
      "To: dev@kestrel.example\r\n"
      "Cc: qa@kestrel.example  Bcc: evil@example.com\r\n"
      "Subject: =?UTF-8?B?5pel5b+X?=\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"=_b\"\r\n\r\n"
      "--=_b\r\n"
      "Content-Type: text/plain; charset=UTF-8\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\n"
      "5pel5b+X5oql5ZGK\r\n"
      "--=_b\r\n"
      "Content-Type: application/octet-stream; name=\"NewLog.zip\"\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "Content-Disposition: attachment; filename=\"NewLog.zip\"\r\n\r\n"
      "UEsDBHppcA==\r\n"
      "--=_b\r\n"
      "Content-Type: text/plain; name=\"=?UTF-8?B?6K+05piOLnR4dA==?=\"\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "Content-Disposition: attachment; filename=\"=?UTF-8?B?6K+05piOLnR4dA==?=\"\r\n\r\n"
      "c2Vjb25k\r\n"
      "--=_b--\r\n";
  // A fixed time and boundary make the generated text deterministic, so it can be compared whole.
  EXPECT_EQ(composer->emlText(1700000000, "=_b"), expected);

  // Sent: message.eml in the next numbered folder, once.
  auto folder = composer->userSend();
  ASSERT_TRUE(folder);
  // A second send on the same composer returns nothing and writes no second folder.
  EXPECT_FALSE(composer->userSend());
  runUntilIdle();
  // Delegate results are delivered only after the main queue runs.
  EXPECT_EQ(events->results, (std::vector<MailComposeResult>{MailComposeResult::Sent}));
  EXPECT_EQ(outboxMessages("mail"), (std::vector<std::string>{*folder}));
  // A mail folder holds only message.eml, whereas SMS folders hold message.json.
  EXPECT_EQ(base::files::list(*folder), std::vector<std::string>{"message.eml"});
  auto eml = base::files::read(base::files::join(*folder, "message.eml")).value_or("");
  EXPECT_NE(eml.find("Subject: =?UTF-8?B?5pel5b+X?=\r\n"), std::string::npos);
  EXPECT_NE(eml.find("UEsDBHppcA==\r\n"), std::string::npos);

  // A long attachment goes in lines of 76.
  auto big = MailComposer::create();
  big->addAttachmentData(std::string(100, 'x'), "", "x.bin");
  auto text = big->emlText(0, "=_b");
  // Finds the first body line of the 100-byte attachment.
  auto first = text.find("eHh4");
  ASSERT_NE(first, std::string::npos);
  // 100 bytes encode to 136 base64 characters, so a first line of exactly 76 characters shows the
  // body was wrapped.
  EXPECT_EQ(text.find("\r\n", first) - first, 76u);

  auto cancelled = MailComposer::create();
  cancelled->setMailComposeDelegate(events);
  cancelled->userCancel();
  runUntilIdle();
  EXPECT_EQ(events->results.back(), MailComposeResult::Cancelled);
  // Cancelling writes nothing, so the outbox still holds only the one sent mail.
  EXPECT_EQ(outboxMessages("mail").size(), 1u);
  EXPECT_EQ(byteCountText(12), "12 B");
  // 1536 bytes is 1.5 times 1024 and is shown with one decimal, while 12 stays in bytes.
  EXPECT_EQ(byteCountText(1536), "1.5 KB");
}

TEST_F(SdkTest, SmsOutboxCountsUp) {
  auto events = std::make_shared<SmsEvents>();
  // Two composers share one delegate, and each send takes the next number in the SMS outbox.
  for (const char* body : {"DG", "second"}) {
    auto composer = MessageComposer::create();
    composer->setMessageComposeDelegate(events);
    composer->setRecipients({"10690000"});
    composer->setBody(body);
    ASSERT_TRUE(composer->userSend());
  }
  runUntilIdle();
  auto messages = outboxMessages("sms");
  ASSERT_EQ(messages.size(), 2u);
  // The second send lands in folder "2".
  EXPECT_EQ(base::files::lastComponent(messages[1]), "2");
  EXPECT_EQ(readMessage(messages[0])["body"], "DG");
  EXPECT_EQ(events->results.size(), 2u);
  // canSendText is a switch the test sets, and it reads back what was set.
  MessageComposer::setCanSendText(false);
  EXPECT_FALSE(MessageComposer::canSendText());
}

TEST_F(SdkTest, TheSmsEditorsBarSendsOrCancels) {
  auto events = std::make_shared<SmsEvents>();
  for (bool send : {true, false}) {
    auto composer = MessageComposer::create();
    composer->setMessageComposeDelegate(events);
    composer->setBody("DG");
    // The composer's only view controller is its editor.
    ASSERT_EQ(composer->viewControllers().size(), 1u);
    EXPECT_EQ(composer->viewControllers().front(), composer->editor());
    auto item = composer->editor()->navigationItem();
    EXPECT_EQ(item->leftBarButtonItem()->title(), "取消");
    EXPECT_EQ(item->rightBarButtonItem()->title(), "发送");
    (send ? item->rightBarButtonItem() : item->leftBarButtonItem())->perform();
  }
  runUntilIdle();
  // The right button sends and the left one cancels, so only the send writes to the outbox.
  EXPECT_EQ(events->results, (std::vector<MessageComposeResult>{MessageComposeResult::Sent, MessageComposeResult::Cancelled}));
  EXPECT_EQ(outboxMessages("sms").size(), 1u);
}

TEST_F(SdkTest, CallsAndStoreRequestsAreRecorded) {
  EXPECT_TRUE(Telephone::call("tel://400-123-4567"));
  EXPECT_TRUE(Telephone::call("+86 10 1234"));
  // A tel address with no number is refused and not recorded.
  EXPECT_FALSE(Telephone::call("tel://"));
  Telephone::setCanMakeCalls(false);
  // With calls disabled, even a valid number is refused.
  EXPECT_FALSE(Telephone::call("110"));
  EXPECT_EQ(Telephone::calls(), (std::vector<std::string>{"4001234567", "+86101234"}));
  StoreReview::requestReview();
  StoreReview::openStorePage("https://store.example/cn/app/id1");
  EXPECT_EQ(StoreReview::reviewRequests(), 1);
  EXPECT_EQ(StoreReview::storePagesOpened().size(), 1u);
}

TEST_F(SdkTest, CrashHandlerWritesAReportAndDiesOfTheSignal) {
  // The child must share this test's sandbox, so it is forked rather than started anew.
  GTEST_FLAG_SET(death_test_style, "fast");
  // The child installs the handler and raises SIGSEGV. The parent expects it to die of that signal
  // and requires no particular output.
  EXPECT_EXIT(
      {
        CrashReporter::start("c58f16b3");
        raise(SIGSEGV);
      },
      testing::KilledBySignal(SIGSEGV), "");
  // The report outlives the child because it is written into the shared sandbox before the process
  // dies.
  auto reports = CrashReporter::pendingReports();
  ASSERT_EQ(reports.size(), 1u);
  // SIGSEGV is signal 11 on Linux and macOS, and the report prints it as a number.
  EXPECT_NE(reports[0].text.find("signal: 11"), std::string::npos);
  EXPECT_NE(reports[0].text.find("key: c58f16b3"), std::string::npos);
  EXPECT_NE(reports[0].text.find("backtrace:"), std::string::npos);
  CrashReporter::clearPendingReports();
  EXPECT_TRUE(CrashReporter::pendingReports().empty());
}

// Gathers recognition results. onResults appends the w field of every cw entry in every ws entry
// of the JSON held in the first result's first key.
struct SpeechEvents : SpeechRecognizerDelegate {
  std::string text;
  bool last = false;
  int completed = 0, cancelled = 0;
  std::optional<base::Error> error;
  void onResults(const SpeechResultBatch& results, bool isLast) override {
    last = isLast;
    // An empty batch, or an empty first result, adds no text.
    if (results.empty() || results[0].empty()) return;
    auto json = nlohmann::json::parse(results[0].begin()->first);
    for (const auto& ws : json["ws"])
      for (const auto& cw : ws["cw"]) text += cw["w"].get<std::string>();
  }
  void onCompleted(const std::optional<base::Error>& e) override {
    ++completed;
    error = e;
  }
  void onCancel() override { ++cancelled; }
};

TEST_F(SdkTest, SpeechAnswersFromATestOrAFixture) {
  auto recognizer = SpeechRecognizer::sharedInstance();
  auto events = std::make_shared<SpeechEvents>();
  recognizer->setDelegate(events);
  recognizer->setParameter("iat", kSpeechParameterDomain);
  recognizer->setParameter("-1", kSpeechParameterAudioSource);
  // The provider answers with the domain and the audio's byte count, so "iat" with four bytes
  // gives "iat:4".
  SpeechRecognizer::setAnswerProvider([](const std::string& audio, const std::map<std::string, std::string>& params) {
    return base::Result<std::string>::success(params.at("domain") + ":" + std::to_string(audio.size()));
  });
  ASSERT_TRUE(recognizer->startListening());
  // A second start while already listening is refused.
  EXPECT_FALSE(recognizer->startListening());
  recognizer->writeAudio("abcd");
  recognizer->stopListening();
  runUntilIdle();
  EXPECT_EQ(events->text, "iat:4");
  EXPECT_TRUE(events->last);
  EXPECT_EQ(events->completed, 1);

  // From the fixture: by the audio's digest, else "*"; an error entry fails the recognition.
  std::string fixture = base::files::join(root(), "speech.json");
  ASSERT_TRUE(base::files::writeAtomic(
      fixture, R"({"88d4266fd4e6338d13b845fcf289579d209c897823b9217da3e161936f031589": "你好世界", "*": {"error": 10118}})"));
  base::Config::set("speech.fixture", fixture);
  // Clearing the provider makes the recognizer read the fixture named in the configuration.
  SpeechRecognizer::setAnswerProvider(nullptr);
  *events = SpeechEvents{};
  recognizer->startListening();
  recognizer->writeAudio("abcd");
  recognizer->stopListening();
  runUntilIdle();
  EXPECT_EQ(events->text, "你好世界");
  recognizer->startListening();
  // Audio with no entry of its own gets the "*" answer, which is an error.
  recognizer->writeAudio("other");
  recognizer->stopListening();
  runUntilIdle();
  ASSERT_TRUE(events->error);
  // The error code comes from the fixture's error entry.
  EXPECT_EQ(events->error->code, 10118);

  // A cancelled session answers nothing more; clearing the parameters empties them.
  *events = SpeechEvents{};
  recognizer->startListening();
  recognizer->stopListening();
  recognizer->cancel();
  runUntilIdle();
  // Cancelling after stop suppresses the completion that stop would otherwise have delivered.
  EXPECT_EQ(events->completed, 0);
  // An empty value for kSpeechParameterAll clears every parameter.
  recognizer->setParameter("", kSpeechParameterAll);
  EXPECT_EQ(recognizer->parameter(kSpeechParameterDomain), "");
  // Resets the configuration so the fixture path does not carry over into later tests.
  base::Config::reset();
}

}  // namespace
