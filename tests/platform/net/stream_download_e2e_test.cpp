// The streaming download against kestrel-services' static files.
#include "platform/net/stream_download.h"

#include <gtest/gtest.h>

#include "platform/net/errors.h"
#include "tests/platform/net/services_fixture.h"

namespace {

// Collects every handler call of one download, so a test can check the order and the count of
// outcomes.
struct Record {
  std::vector<net::Response> responses;
  std::string body;
  int chunks = 0;
  int finished = 0;
  int cancelled = 0;
  std::optional<base::Error> error;
  // Finish, cancel and failure each count as an end. Each download is expected to end exactly
  // once.
  int ends() const { return finished + cancelled + (error ? 1 : 0); }
};

class StreamDownloadTest : public test::NetServicesTest {
 protected:
  // Each handler holds a shared_ptr to the record, keeping it alive as long as any handler exists.
  net::StreamDownload::Handlers handlers(const std::shared_ptr<Record>& record) {
    net::StreamDownload::Handlers h;
    h.response = [record](const net::Response& response) { record->responses.push_back(response); };
    h.chunk = [record](const std::string& chunk) {
      record->body += chunk;
      ++record->chunks;
    };
    h.finish = [record] { ++record->finished; };
    h.fail = [record](const base::Error& error) { record->error = error; };
    h.cancel = [record] { ++record->cancelled; };
    return h;
  }
  std::shared_ptr<Record> download(const std::string& url, std::optional<std::int64_t> from) {
    auto record = std::make_shared<Record>();
    net::StreamDownload::start(url, from, handlers(record));
    // Waits for the first end, then drains the loop so that a second end would show up in ends().
    EXPECT_TRUE(runUntil([&] { return record->ends() > 0; }));
    runUntilIdle();
    EXPECT_EQ(record->ends(), 1);
    return record;
  }
};

TEST_F(StreamDownloadTest, DeliversTheHeadThenTheBodyFromTheAskedOffset) {
  const std::string file = seedFile("sample.bin");
  ASSERT_EQ(file.size(), 40000u);
  // For from = 1000, Content-Range must read "bytes 1000-39999/40000" and the expected length must
  // be 39000.
  for (std::int64_t from : {0, 1000}) {
    auto record = download(base("test") + "files/sample.bin", from);
    ASSERT_EQ(record->finished, 1) << (record->error ? record->error->debugDescription() : "");
    ASSERT_EQ(record->responses.size(), 1u);
    const auto& head = record->responses[0];
    EXPECT_EQ(head.statusCode, 206);
    EXPECT_EQ(head.header("Content-Range").value_or(""), "bytes " + std::to_string(from) + "-39999/40000");
    EXPECT_EQ(head.expectedContentLength(), 40000 - from);
    EXPECT_TRUE(head.header("Last-Modified").has_value());
    EXPECT_EQ(record->body, file.substr(from));
  }
  // Without a range the whole file comes with 200.
  auto whole = download(base("test-plain") + "files/hello.txt", std::nullopt);
  EXPECT_EQ(whole->responses.at(0).statusCode, 200);
  EXPECT_EQ(whole->body, seedFile("hello.txt"));
}

TEST_F(StreamDownloadTest, LeavesStatusesToTheCallerAndReportsBrokenConnections) {
  // An offset past the end yields a 416 head and an ordinary finish. Judging the status is left to
  // the caller.
  auto beyond = download(base("test-plain") + "files/hello.txt", 100000);
  EXPECT_EQ(beyond->finished, 1);
  EXPECT_EQ(beyond->responses.at(0).statusCode, 416);

  services::Fault truncate;
  truncate.kind = services::Fault::Kind::Truncate;
  // The truncate fault cuts the body short. That must end in a lost-connection failure with a
  // partial body and no finish.
  services_->injectFault("test-plain", truncate);
  auto broken = download(base("test-plain") + "files/sample.bin", 0);
  ASSERT_TRUE(broken->error);
  EXPECT_EQ(broken->error->code, net::kErrorNetworkConnectionLost);
  EXPECT_LT(broken->body.size(), 40000u);
  EXPECT_EQ(broken->finished, 0);
}

TEST_F(StreamDownloadTest, CancelEndsItWithNothingAfter) {
  auto record = std::make_shared<Record>();
  auto h = handlers(record);
  std::shared_ptr<net::StreamDownload> running;
  // running is captured by reference because it only receives start's result after start returns.
  // The handler cancels the download as soon as the head arrives.
  h.response = [&, record](const net::Response& response) {
    record->responses.push_back(response);
    running->cancel();
  };
  running = net::StreamDownload::start(base("test-plain") + "reply?body=abc&delay=0.1", 0, h);
  ASSERT_TRUE(runUntil([&] { return record->ends() > 0; }));
  // Pumps another 0.2 s so that any chunk or second end after the cancel would be recorded.
  runUntil([] { return false; }, 0.2);
  EXPECT_EQ(record->cancelled, 1);
  EXPECT_EQ(record->ends(), 1);
  EXPECT_EQ(record->chunks, 0);
  EXPECT_TRUE(running->isFinished());
}

}  // namespace
