#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/sdk/composers.h"
#include "platform/sdk/crash_reporter.h"
#include "platform/sdk/device_requests.h"
#include "platform/sdk/speech_recognizer.h"
#include "tests/support/fixture.h"

namespace {

using namespace sdk;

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

nlohmann::json readMessage(const std::string& folder) {
  return nlohmann::json::parse(*base::files::read(base::files::join(folder, "message.json")));
}

TEST_F(SdkTest, MailIsWrittenToTheOutboxWithItsAttachments) {
  auto composer = MailComposer::create();
  auto events = std::make_shared<MailEvents>();
  composer->setMailComposeDelegate(events);
  composer->setSubject("日志");
  composer->setToRecipients({"dev@kestrel.example"});
  composer->setCcRecipients({"qa@kestrel.example"});
  composer->setMessageBody("日志报告", false);
  composer->addAttachmentData("PK\x03\x04zip", "", "NewLog.zip");
  composer->addAttachmentData("second", "text/plain", "../../NewLog.zip");  // stays in the message folder
  auto folder = composer->userSend();
  ASSERT_TRUE(folder);
  EXPECT_FALSE(composer->userSend());  // a composer sends once
  runUntilIdle();
  EXPECT_EQ(events->results, (std::vector<MailComposeResult>{MailComposeResult::Sent}));

  EXPECT_EQ(outboxMessages("mail"), (std::vector<std::string>{*folder}));
  auto message = readMessage(*folder);
  EXPECT_EQ(message["subject"], "日志");
  EXPECT_EQ(message["to"], nlohmann::json::array({"dev@kestrel.example"}));
  EXPECT_EQ(message["isHTML"], false);
  ASSERT_EQ(message["attachments"].size(), 2u);
  EXPECT_EQ(message["attachments"][0]["file"], "NewLog.zip");
  EXPECT_EQ(message["attachments"][1]["file"], "2-NewLog.zip");
  EXPECT_EQ(base::files::read(base::files::join(*folder, "NewLog.zip")), std::string("PK\x03\x04zip"));

  auto cancelled = MailComposer::create();
  cancelled->setMailComposeDelegate(events);
  cancelled->userCancel();
  runUntilIdle();
  EXPECT_EQ(events->results.back(), MailComposeResult::Cancelled);
  EXPECT_EQ(outboxMessages("mail").size(), 1u);
}

TEST_F(SdkTest, SmsOutboxCountsUp) {
  auto events = std::make_shared<SmsEvents>();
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
  EXPECT_EQ(base::files::lastComponent(messages[1]), "2");
  EXPECT_EQ(readMessage(messages[0])["body"], "DG");
  EXPECT_EQ(events->results.size(), 2u);
  MessageComposer::setCanSendText(false);
  EXPECT_FALSE(MessageComposer::canSendText());
}

TEST_F(SdkTest, CallsAndStoreRequestsAreRecorded) {
  EXPECT_TRUE(Telephone::call("tel://400-123-4567"));
  EXPECT_TRUE(Telephone::call("+86 10 1234"));
  EXPECT_FALSE(Telephone::call("tel://"));
  Telephone::setCanMakeCalls(false);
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
  EXPECT_EXIT(
      {
        CrashReporter::start("c58f16b3");
        raise(SIGSEGV);
      },
      testing::KilledBySignal(SIGSEGV), "");
  auto reports = CrashReporter::pendingReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].text.find("signal: 11"), std::string::npos);
  EXPECT_NE(reports[0].text.find("key: c58f16b3"), std::string::npos);
  EXPECT_NE(reports[0].text.find("backtrace:"), std::string::npos);
  CrashReporter::clearPendingReports();
  EXPECT_TRUE(CrashReporter::pendingReports().empty());
}

struct SpeechEvents : SpeechRecognizerDelegate {
  std::string text;
  bool last = false;
  int completed = 0, cancelled = 0;
  std::optional<base::Error> error;
  void onResults(const SpeechResultBatch& results, bool isLast) override {
    last = isLast;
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
  SpeechRecognizer::setAnswerProvider([](const std::string& audio, const std::map<std::string, std::string>& params) {
    return base::Result<std::string>::success(params.at("domain") + ":" + std::to_string(audio.size()));
  });
  ASSERT_TRUE(recognizer->startListening());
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
  SpeechRecognizer::setAnswerProvider(nullptr);
  *events = SpeechEvents{};
  recognizer->startListening();
  recognizer->writeAudio("abcd");
  recognizer->stopListening();
  runUntilIdle();
  EXPECT_EQ(events->text, "你好世界");
  recognizer->startListening();
  recognizer->writeAudio("other");
  recognizer->stopListening();
  runUntilIdle();
  ASSERT_TRUE(events->error);
  EXPECT_EQ(events->error->code, 10118);

  // A cancelled session answers nothing more; clearing the parameters empties them.
  *events = SpeechEvents{};
  recognizer->startListening();
  recognizer->stopListening();
  recognizer->cancel();
  runUntilIdle();
  EXPECT_EQ(events->completed, 0);
  recognizer->setParameter("", kSpeechParameterAll);
  EXPECT_EQ(recognizer->parameter(kSpeechParameterDomain), "");
  base::Config::reset();
}

}  // namespace
