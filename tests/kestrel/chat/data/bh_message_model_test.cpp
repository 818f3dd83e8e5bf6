/*
 * Tests how BHMessageModel turns a BHMessage into what the chat screen shows. It covers the
 * relative time label at each boundary and across calendar days, the sender side and emoticon
 * text, picture thumbnails sized by area, the fields of each other body kind, and the file-size
 * text. The fixture stamps messages with the test's virtual clock and writes solid-colour PNGs
 * under the test root, so the model can load pictures from a body's localPath.
 */
#include "kestrel/chat/data/bh_message_model.h"

#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/base/date_format.h"
#include "platform/base/files.h"
#include "platform/ui/image/image.h"
#include "tests/support/fixture.h"

namespace {

class BHMessageModelTest : public test::KestrelTest {
 protected:
  // Direction defaults to 0, which the side test below shows is the player's own message. The
  // timestamp is the virtual clock in milliseconds.
  std::shared_ptr<BHMessage> messageWithBody(std::shared_ptr<BHMessageBody> body, std::int32_t direction = 0) {
    auto message = std::make_shared<BHMessage>();
    message->from = "0";
    message->direction = direction;
    message->timestamp = static_cast<std::int64_t>(base::Clock::now() * 1000);
    message->body = std::move(body);
    return message;
  }

  // Scale 1 makes the PNG's pixel size equal its point size. Reusing a name overwrites the earlier
  // file, which the loop of picture cases relies on.
  std::string writePicture(const std::string& name, double width, double height) {
    auto picture = ui::Image::withColor(ui::Color(0.2, 0.4, 0.6, 1), {width, height}, 1);
    std::string path = root() + "/" + name;
    EXPECT_TRUE(base::files::writeAtomic(path, picture->pngData()));
    return path;
  }

  // The body always claims 300 x 150, whatever the file holds, so imageWidth can be checked apart
  // from the loaded picture.
  BHMessageModel pictureModel(const std::string& path, std::int32_t direction = 0) {
    auto body = std::make_shared<BHMessageBody>();
    body->type = BHMessageBody::Image;
    body->imageBody = std::make_shared<BHImageMessageBody>();
    body->imageBody->localPath = path;
    body->imageBody->remotePath = "http://img.example/p.png";
    body->imageBody->width = 300;
    body->imageBody->height = 150;
    return BHMessageModel(messageWithBody(body, direction));
  }
};

TEST_F(BHMessageModelTest, TimeTextsFollowTheRelativeRuleAtItsBounds) {
  const auto nowMs = static_cast<std::int64_t>(kStartTime * 1000);
  struct Case {
    std::int64_t secondsAgo;
    const char* text;
  };
  // Anything under 60 seconds old, or in the future, reads "one minute". Minutes and hours are
  // floored: 3599 s gives 59 minutes and 21599 s (5 h 59 min 59 s) gives 5 hours.
  const Case cases[] = {{-30, "one minute"},      {0, "one minute"},     {59, "one minute"},
                        {60, "1 minutes ago"},    {3599, "59 minutes ago"}, {3600, "1 hours ago"},
                        {21599, "5 hours ago"}};
  for (const auto& c : cases) {
    EXPECT_EQ(BHMessageModel::timeTextForTimestamp(nowMs - c.secondsAgo * 1000), c.text) << c.secondsAgo;
  }
  // Seconds up to 140,000,000,000; milliseconds above.
  EXPECT_EQ(BHMessageModel::timeTextForTimestamp(140000000000LL), "one minute");  // far in the future
  // One more than the limit is read as milliseconds, 140,000,000.001 seconds, and is old enough to
  // get the full date format.
  EXPECT_EQ(BHMessageModel::timeTextForTimestamp(140000000001LL),
            base::DateFormatter("yyyy-MM-dd HH:mm").format(140000000.001));
}

// At 08:00, 01:30 is six and a half hours back, past the hours range above, so the day rule
// applies: same day, the day before, or an earlier full date.
TEST_F(BHMessageModelTest, OlderTimesReadTodayYesterdayOrTheDateOnTheDevicesDay) {
  base::Clock::setTimeZone("Asia/Shanghai");
  base::DateFormatter full("yyyy-MM-dd HH:mm");
  base::Clock::setVirtualWallTime(*full.parse("2024-03-10 08:00"));
  auto at = [&](const char* text) { return static_cast<std::int64_t>(*full.parse(text) * 1000); };
  EXPECT_EQ(BHMessageModel::timeTextForTimestamp(at("2024-03-10 01:30")), "today 01:30");
  EXPECT_EQ(BHMessageModel::timeTextForTimestamp(at("2024-03-09 23:00")), "昨天 23:00");
  EXPECT_EQ(BHMessageModel::timeTextForTimestamp(at("2024-03-08 23:00")), "2024-03-08 23:00");

  // A model's label is made when it is built: the chat screen's next build shows time passed.
  auto message = messageWithBody(BHMessageBody::initWithText("hi"));
  EXPECT_EQ(BHMessageModel(message).formatedTimeStr, "one minute");
  advance(60);
  EXPECT_EQ(BHMessageModel(message).formatedTimeStr, "1 minutes ago");
  // The message was stamped at 08:00. Another 7 hours makes it 7 h 01 min old, which leaves the
  // hours range, so the label falls back to the same day's clock time.
  advance(7 * 3600);
  EXPECT_EQ(BHMessageModel(message).formatedTimeStr, "today 08:00");
}

TEST_F(BHMessageModelTest, TheSideAndTheTextComeFromTheMessage) {
  for (auto [direction, sender] : {std::pair{0, true}, std::pair{1, false}, std::pair{2, false}}) {
    BHMessageModel model(messageWithBody(BHMessageBody::initWithText("a [):] b"), direction));
    EXPECT_EQ(model.isSender, sender) << direction;
    EXPECT_EQ(model.text, "a \U0001F60A b");
    EXPECT_EQ(model.nickname, "0");
    EXPECT_EQ(model.cellHeight, -1);
    EXPECT_EQ(model.bodyType(), BHMessageBody::Text);
    EXPECT_FALSE(model.isMediaPlaying);
  }
}

TEST_F(BHMessageModelTest, PicturesGetAThumbnailOfAboutFortyThousandSquarePoints) {
  struct Case {
    double width, height;
    ui::Size thumbnail;
    bool same;
  };
  // 300 x 300 is 90,000 square points and is scaled to 200 x 200. 200 x 200 and 400 x 100 are
  // already 40,000 square points, so the picture itself serves as the thumbnail.
  const Case cases[] = {{300, 300, {200, 200}, false}, {200, 200, {200, 200}, true}, {400, 100, {400, 100}, true}};
  for (const auto& c : cases) {
    auto model = pictureModel(writePicture("p.png", c.width, c.height));
    ASSERT_TRUE(model.image);
    EXPECT_EQ(model.thumbnailImageSize, c.thumbnail) << c.width;
    EXPECT_EQ(model.thumbnailImage == model.image, c.same) << c.width;
    EXPECT_EQ(model.imageWidth, 300);
    EXPECT_FALSE(model.fileURLPath);  // the player's own picture has no remote copy
  }
  // Direction 1, a received picture, takes the body's remotePath as its file URL.
  auto received = pictureModel(writePicture("r.png", 10, 10), 1);
  EXPECT_EQ(received.fileURLPath, "http://img.example/p.png");

  auto missing = pictureModel(root() + "/none.png");
  EXPECT_FALSE(missing.image);
  EXPECT_FALSE(missing.thumbnailImage);
  EXPECT_EQ(missing.thumbnailImageSize, ui::Size());

  // A factor of 0.5 on a 100 x 40 picture at scale 2 gives 50 x 20 at scale 1. A null picture
  // gives no result.
  auto scaled = BHMessageModel::scaleImage(ui::Image::withColor(ui::Color(1, 0, 0, 1), {100, 40}, 2), 0.5f);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->size(), ui::Size(50, 20));
  EXPECT_EQ(scaled->scale(), 1);
  EXPECT_FALSE(BHMessageModel::scaleImage(nullptr, 1));
}

TEST_F(BHMessageModelTest, OtherBodiesFillTheirOwnFields) {
  auto video = std::make_shared<BHMessageBody>();
  video->type = BHMessageBody::Video;
  video->videoBody = std::make_shared<BHVideoMessageBody>();
  video->videoBody->thumbnailWidth = 64;
  video->videoBody->thumbnailLocalPath = writePicture("v.png", 64, 36);
  video->videoBody->remotePath = "http://v.example/1.mp4";
  BHMessageModel videoModel(messageWithBody(video));
  EXPECT_EQ(videoModel.thumbnailImageWidth, 64);
  ASSERT_TRUE(videoModel.thumbnailImage);
  // A video's thumbnail, loaded from thumbnailLocalPath, also serves as its image.
  EXPECT_EQ(videoModel.image, videoModel.thumbnailImage);
  EXPECT_EQ(videoModel.fileURLPath, "http://v.example/1.mp4");

  auto voice = std::make_shared<BHMessageBody>();
  voice->type = BHMessageBody::Voice;
  voice->voiceBody = std::make_shared<BHVoiceMessageBody>();
  voice->voiceBody->duration = 7;
  voice->voiceBody->localPath = "/clips/a.amr";
  BHMessageModel voiceModel(messageWithBody(voice));
  EXPECT_EQ(voiceModel.mediaDuration, 7);
  EXPECT_EQ(voiceModel.fileLocalPath, "/clips/a.amr");

  auto place = std::make_shared<BHMessageBody>();
  place->type = BHMessageBody::Location;
  place->locationBody = std::make_shared<BHLocationMessageBody>();
  place->locationBody->address = "Harbour Road";
  place->locationBody->latitude = 22.5;
  BHMessageModel placeModel(messageWithBody(place));
  EXPECT_EQ(placeModel.address, "Harbour Road");
  EXPECT_EQ(placeModel.latitude, 22.5);

  auto file = std::make_shared<BHMessageBody>();
  file->type = BHMessageBody::File;
  EXPECT_EQ(BHMessageModel(messageWithBody(file)).fileIconName, "chat_item_file");

  // A body without its typed part, or no body at all, leaves the fields empty.
  auto hollow = std::make_shared<BHMessageBody>();
  // The type says Image but imageBody is unset, so the model loads nothing.
  hollow->type = BHMessageBody::Image;
  EXPECT_FALSE(BHMessageModel(messageWithBody(hollow)).image);
  EXPECT_FALSE(BHMessageModel(messageWithBody(nullptr)).text);
}

TEST_F(BHMessageModelTest, FileSizesReadInBytesKilobytesOrMegabytes) {
  const std::pair<double, std::optional<std::string>> cases[] = {
      {1023, "1023.000000B"}, {1024, "1.00kB"}, {1048576, "1.00MB"}, {2111832063, "2014.00MB"}, {2111832064, std::nullopt}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(BHMessageModel::fileSizeText(bytes), text) << bytes;
}

}  // namespace
