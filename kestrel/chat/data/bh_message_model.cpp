/*
 * Turns a stored BHMessage into a display model. The constructor copies the sender, the side and a
 * relative time text, then reads the one typed body that the body's type selects and fills the
 * matching display fields, loading images from their local files. The helpers in the anonymous
 * namespace do the text and file work: emoticon codes become emoji, a path becomes an image or
 * null, and a value becomes formatted text. The model keeps the message and its body, and the
 * accessors read through them, answering defaults when either is null.
 */
#include "kestrel/chat/data/bh_message_model.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/base/clock.h"
#include "platform/base/date_format.h"
#include "platform/base/files.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/image/image.h"

namespace {

// The emoticon codes of the chat keyboard and the emoji they stand for.
const std::pair<const char*, const char*> kChatEmoticonCodes[] = {
    {"[):]", "\U0001F60A"}, {"[:D]", "\U0001F603"}, {"[;)]", "\U0001F609"}, {"[:-o]", "\U0001F62E"},
    {"[:p]", "\U0001F60B"}, {"[(H)]", "\U0001F60E"}, {"[:@]", "\U0001F621"}, {"[:s]", "\U0001F615"},
    {"[:$]", "\U0001F633"}, {"[:(]", "\U0001F61E"}, {"[:'(]", "\U0001F62D"}, {"[<o)]", "\U0001F389"},
    {"[(a)]", "\U0001F607"}, {"[8o|]", "\U0001F62C"}, {"[|-)]", "\U0001F634"}, {"[+o(]", "\U0001F637"},
};

std::string chatEmoticonsToEmoji(std::string text) {
  for (const auto& [code, emoji] : kChatEmoticonCodes) {
    const std::string needle = code;
    // Codes are applied in table order. The search resumes just past the inserted emoji, so a code
    // is never searched for inside text that was already replaced.
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at)) {
      text.replace(at, needle.size(), emoji);
      at += std::char_traits<char>::length(emoji);
    }
  }
  return text;
}

BHMessageModel::ImagePtr chatImageAtPath(const BHString& path) {
  // A nil or empty path, an unreadable file or an empty file each give null instead of an image.
  if (!path || path->empty()) return nullptr;
  auto data = base::files::read(*path);
  if (!data || data->empty()) return nullptr;
  return ui::Image::withData(*data);
}

std::string chatFormatted(const char* format, double value) {
  char buffer[64];
  // snprintf cuts any output longer than 63 characters and always ends the buffer with a
  // terminator.
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

BHMessageModel::BHMessageModel(std::shared_ptr<BHMessage> message) : message_(std::move(message)) {
  // A null message leaves every field at its default. A null body stops after the sender, the side
  // and the time.
  if (!message_) return;
  body_ = message_->body;
  nickname = message_->from;
  // Direction 0 is the player's own message.
  isSender = message_->direction == 0;
  formatedTimeStr = timeTextForTimestamp(message_->timestamp);
  if (!body_) return;

  switch (body_->type) {
    case BHMessageBody::Text:
      if (body_->textBody && body_->textBody->text) text = chatEmoticonsToEmoji(*body_->textBody->text);
      break;
    case BHMessageBody::Image:
      if (auto picture = body_->imageBody) {
        image = chatImageAtPath(picture->localPath);
        // A stored thumbnail file is used first. Otherwise the full image is shrunk, keeping its
        // shape, to an area of at most 40000. For 400 by 400, the area is 160000, the scale is
        // sqrt(0.25) = 0.5, and the result is 200 by 200. An image at or under that area is used
        // as it is.
        if (picture->thumbnailLocalPath && !picture->thumbnailLocalPath->empty()) {
          thumbnailImage = chatImageAtPath(picture->thumbnailLocalPath);
        } else if (image) {
          ui::Size size = image->size();
          double area = size.width * size.height;
          thumbnailImage = area > 40000 ? scaleImage(image, static_cast<float>(std::sqrt(40000 / area))) : image;
        }
        thumbnailImageSize = thumbnailImage ? thumbnailImage->size() : ui::Size();
        imageWidth = picture->width;
        imageHeight = picture->height;
        fileLocalPath = picture->localPath;
        // The remote path is kept only for received images.
        if (!isSender) fileURLPath = picture->remotePath;
      }
      break;
    case BHMessageBody::Video:
      if (auto video = body_->videoBody) {
        thumbnailImageWidth = video->thumbnailWidth;
        thumbnailImageHeight = video->thumbnailHeight;
        if (video->thumbnailLocalPath && !video->thumbnailLocalPath->empty()) {
          thumbnailImage = chatImageAtPath(video->thumbnailLocalPath);
          // A video has no full image loaded, so the thumbnail stands in for it.
          image = thumbnailImage;
        }
        fileLocalPath = video->localPath;
        fileURLPath = video->remotePath;
      }
      break;
    case BHMessageBody::Location:
      if (auto location = body_->locationBody) {
        address = location->address;
        latitude = location->latitude;
        longitude = location->longitude;
      }
      break;
    case BHMessageBody::Voice:
      if (auto voice = body_->voiceBody) {
        mediaDuration = voice->duration;
        isMediaPlayed = false;
        fileLocalPath = voice->localPath;
        fileURLPath = voice->remotePath;
      }
      break;
    case BHMessageBody::File:
      // The stored body has no file link: the name and length stay unset.
      fileIconName = std::string("chat_item_file");
      fileSizeDes = fileSizeText(fileSize);
      break;
    default:
      break;
  }
}

std::shared_ptr<BHMessageModel> BHMessageModel::initWithMessage(std::shared_ptr<BHMessage> message) {
  return std::make_shared<BHMessageModel>(std::move(message));
}

BHMessageModel::ImagePtr BHMessageModel::scaleImage(const ImagePtr& image, float scale) {
  if (!image) return nullptr;
  // Whole pixels: a factor in single precision lands a hair off a whole size.
  ui::Size size(std::round(image->size().width * scale), std::round(image->size().height * scale));
  // A factor that rounds a side to zero gives null instead of an empty image.
  if (size.isEmpty()) return nullptr;
  ui::GraphicsContext context(size, 1);
  context.drawImage(*image, ui::Rect(0, 0, size.width, size.height));
  return context.takeImage();
}

std::string BHMessageModel::timeTextForTimestamp(std::int64_t timestamp) {
  // Values above 140000000000 are read as milliseconds and all others as seconds: 150000000000
  // becomes 150000000 s.
  double instant = timestamp > 140000000000LL ? static_cast<double>(timestamp) / 1000 : static_cast<double>(timestamp);
  double now = base::Clock::now();
  auto s = static_cast<long long>(std::trunc(now - instant));
  // Anything under a minute gives this text, including a time in the future, where s is negative.
  if (s <= 59) return "one minute";
  if (s < 3600) return std::to_string(s / 60) + " minutes ago";
  // The division truncates: 5400 s gives "1 hours ago".
  if (s < 21600) return std::to_string(s / 3600) + " hours ago";

  // From six hours on, the calendar days decide. The same day gives "today" with the clock time.
  base::DateFormatter day("yyyy-MM-dd");
  base::DateFormatter clock("HH:mm");
  std::string instantDay = day.format(instant);
  std::string today = day.format(now);
  if (instantDay == today) return "today " + clock.format(instant);
  auto todayStart = day.parse(today);
  auto instantStart = day.parse(instantDay);
  // Day starts exactly 86400 s apart give the previous-day label. If either parse fails, or the
  // days are further apart, the full date and time are used.
  if (todayStart && instantStart && *todayStart - *instantStart == 86400) return "昨天 " + clock.format(instant);
  return base::DateFormatter("yyyy-MM-dd HH:mm").format(instant);
}

std::optional<std::string> BHMessageModel::fileSizeText(double bytes) {
  // Below 1024 bytes the format is %f, so 512 gives "512.000000B". 1536 gives "1.50kB". From
  // 2111832064 bytes on there is no text.
  if (bytes < 1024) return chatFormatted("%fB", bytes);
  if (bytes < 1048576) return chatFormatted("%.2fkB", bytes / 1024);
  if (bytes < 2111832064.0) return chatFormatted("%.2fMB", bytes / 1048576);
  return std::nullopt;
}

BHString BHMessageModel::messageId() const { return message_ ? message_->messageId : BHString(); }
std::int32_t BHMessageModel::messageStatus() const { return message_ ? message_->status : 0; }
std::int32_t BHMessageModel::messageType() const { return message_ ? message_->chatType : 0; }
std::int32_t BHMessageModel::bodyType() const { return body_ ? body_->type : 0; }
// Read here means the read acknowledgement, not isRead.
bool BHMessageModel::isMessageRead() const { return message_ && message_->isReadAcked; }
