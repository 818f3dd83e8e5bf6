#pragma once
// The display form of one stored chat message: the side it is shown on, its time text and
// what its body holds. Built on the main thread each time a row is configured; it reads the
// message and writes nothing back.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kestrel/chat/data/bh_chat_objects.h"
#include "platform/ui/geometry/geometry.h"

namespace ui {
class Image;
class AttributedString;
}  // namespace ui

class BHMessageModel {
 public:
  using ImagePtr = std::shared_ptr<const ui::Image>;

  explicit BHMessageModel(std::shared_ptr<BHMessage> message);
  static std::shared_ptr<BHMessageModel> initWithMessage(std::shared_ptr<BHMessage> message);

  // The picture drawn into a new bitmap of its size times the factor (at scale 1); null for
  // a null picture or an empty result.
  static ImagePtr scaleImage(const ImagePtr& image, float scale);
  ImagePtr scaleImage_toScale(const ImagePtr& image, float scale) const { return scaleImage(image, scale); }

  // The relative time text of a stored timestamp (milliseconds since 1970, or seconds when
  // not above 140,000,000,000) against the wall clock now.
  static std::string timeTextForTimestamp(std::int64_t timestamp);
  // The size text of a file length in bytes; none from 2,014 MB on.
  static std::optional<std::string> fileSizeText(double bytes);

  // Read through the message and its body each time.
  const std::shared_ptr<BHMessage>& message() const { return message_; }
  const std::shared_ptr<BHMessageBody>& firstMessageBody() const { return body_; }
  BHString messageId() const;
  std::int32_t messageStatus() const;
  std::int32_t messageType() const;
  std::int32_t bodyType() const;
  bool isMessageRead() const;

  bool isSender = false;  // the player's own message (direction 0), shown on the right
  double cellHeight = -1;
  BHString nickname;
  std::string formatedTimeStr;

  BHString text;  // text bodies: emoticon codes turned into emoji
  ImagePtr image;
  ImagePtr thumbnailImage;
  ui::Size thumbnailImageSize;
  double imageWidth = 0, imageHeight = 0;
  double thumbnailImageWidth = 0, thumbnailImageHeight = 0;
  BHString address;
  double latitude = 0, longitude = 0;
  double mediaDuration = 0;  // seconds
  bool isMediaPlaying = false;
  bool isMediaPlayed = false;
  BHString fileIconName;
  BHString fileName;
  double fileSize = 0;
  std::optional<std::string> fileSizeDes;
  BHString fileLocalPath;
  BHString fileURLPath;

  // Not set here; the chat screen sets avatarImage and failImageName.
  BHString avatarURLPath;
  ImagePtr avatarImage;
  std::shared_ptr<ui::AttributedString> attrBody;
  BHString failImageName;
  float progress = 0;
  BHString thumbnailFileLocalPath;
  BHString thumbnailFileURLPath;

 private:
  std::shared_ptr<BHMessage> message_;
  std::shared_ptr<BHMessageBody> body_;
};
