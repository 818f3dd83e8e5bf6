// The resumable download against kestrel-services' "test-plain" files: whole and partial
// answers, a server that ignores the range, a wrong Content-Range and a missing file.
#include <optional>
#include <string>
#include <vector>

#include "kestrel/core/download/tvq_game_file_download_manager.h"
#include "platform/base/files.h"
#include "platform/base/sandbox.h"
#include "tests/platform/net/services_fixture.h"

namespace {

// The manager is a shared instance, so SetUp sets the destination and all three handlers again for
// every test. progress gathers reports across downloads until a test clears it.
class FileDownloadTest : public test::NetServicesTest {
 protected:
  void SetUp() override {
    NetServicesTest::SetUp();
    dest = base::files::join(base::Sandbox::caches(), "activity.zip");
    manager = TVQGameFileDownLoadManager::shareFileDownLoadManager();
    manager->setDestPath(dest);
    manager->setProgressHandler([this](double fraction) { progress.push_back(fraction); });
    manager->setCompletionHandler([this] { ++completions; });
    manager->setFailureHandler([this](const base::Error& e) { failure = e; });
  }

  // Resets completions and failure, then waits for either the completion or the failure handler.
  void download(const std::string& file) {
    manager->setUrl(base("test-plain") + "files/" + file);
    completions = 0;
    failure.reset();
    manager->start();
    ASSERT_TRUE(runUntil([&] { return completions > 0 || failure.has_value(); }));
  }

  std::string dest;
  std::shared_ptr<TVQGameFileDownLoadManager> manager;
  std::vector<double> progress;
  int completions = 0;
  std::optional<base::Error> failure;
};

TEST_F(FileDownloadTest, WholeFileArrivesWithPartialOrFullAnswer) {
  // expected is the content the service serves for that file.
  const std::string expected = seedFile("sample.bin");
  // A fresh download asks for "bytes=0-": the server answers 206; with norange it answers 200.
  for (const char* file : {"sample.bin", "sample.bin?norange=1"}) {
    SCOPED_TRACE(file);
    progress.clear();
    download(file);
    ASSERT_FALSE(failure) << failure->debugDescription();
    EXPECT_EQ(base::files::read(dest), expected);
    // After a finished download, the temporary file is gone and sumLength is back to 0.
    EXPECT_FALSE(base::files::exists(manager->temporaryPath()));
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_EQ(manager->sumLength(), 0);
    EXPECT_TRUE(manager->lastModifiedTimeOfResponseData().has_value());
  }
}

TEST_F(FileDownloadTest, BrokenTransferResumesFromTheBytesKept) {
  const std::string expected = seedFile("sample.bin");
  // A Truncate fault cuts the transfer short: the failure leaves some bytes counted by
  // currentLength, and no destination file.
  services_->injectFault("test-plain", services::Fault{services::Fault::Kind::Truncate, 1, ""});
  download("sample.bin");
  ASSERT_TRUE(failure);
  const std::int64_t kept = manager->currentLength();
  ASSERT_GT(kept, 0);
  ASSERT_LT(kept, static_cast<std::int64_t>(expected.size()));
  EXPECT_FALSE(base::files::exists(dest));

  progress.clear();
  download("sample.bin");
  ASSERT_FALSE(failure) << failure->debugDescription();
  EXPECT_EQ(base::files::read(dest), expected);
  // Resumed, not restarted: progress went on from the bytes kept.
  ASSERT_FALSE(progress.empty());
  // Traced: if half the file was kept, the first report after resuming is already above 0.5.
  EXPECT_GT(progress.front(), static_cast<double>(kept) / expected.size());
}

TEST_F(FileDownloadTest, ServerIgnoringTheRangeRestartsTheFile) {
  const std::string expected = seedFile("sample.bin");
  services_->injectFault("test-plain", services::Fault{services::Fault::Kind::Truncate, 1, ""});
  // With norange, the server answers 200 with the whole file, so the kept bytes must be thrown
  // away rather than appended to.
  download("sample.bin?norange=1");
  ASSERT_TRUE(failure);
  ASSERT_GT(manager->currentLength(), 0);

  download("sample.bin?norange=1");
  ASSERT_FALSE(failure) << failure->debugDescription();
  // The whole file once, not the kept half followed by the whole file.
  EXPECT_EQ(base::files::read(dest), expected);
}

TEST_F(FileDownloadTest, RefusedAnswersFailAndSaveNothing) {
  struct Case {
    const char* file;
    long code;
  };
  // A wrong Content-Range and a 404 each fail in the download error domain with their own code,
  // and nothing reaches dest.
  for (const Case& c : {Case{"sample.bin?badrange=1", kFileDownloadBadContentRange},
                        Case{"missing.bin", kFileDownloadBadStatus}}) {
    SCOPED_TRACE(c.file);
    download(c.file);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain, kFileDownloadErrorDomain);
    EXPECT_EQ(failure->code, c.code);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(base::files::exists(dest));
  }
  // failure still holds the last case, missing.bin, whose status is carried as text.
  EXPECT_EQ(failure->userInfo.at(base::kErrorStatusCodeKey), "404");
}

TEST_F(FileDownloadTest, PauseKeepsTheBytesAndStartOverwritesAFinishedFile) {
  // An existing file at dest is overwritten by the next finished download.
  base::files::writeAtomic(dest, "an older package");
  download("hello.txt");
  ASSERT_FALSE(failure);
  EXPECT_EQ(base::files::read(dest), seedFile("hello.txt"));

  completions = 0;
  manager->setUrl(base("test-plain") + "files/sample.bin");
  manager->start();
  EXPECT_TRUE(manager->isDownloading());
  manager->pause();
  EXPECT_FALSE(manager->isDownloading());
  // runUntilIdle confirms that no late completion arrives after pause.
  runUntilIdle();
  EXPECT_EQ(completions, 0);
  // Starting again after the pause finishes with the whole file.
  download("sample.bin");
  ASSERT_FALSE(failure);
  EXPECT_EQ(base::files::read(dest), seedFile("sample.bin"));
}

}  // namespace
