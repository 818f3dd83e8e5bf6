#pragma once
// One file on its way to the image host.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/core/models/json_model.h"

class TDUploadServiceItem : public JSONModel {
  KESTREL_MODEL(TDUploadServiceItem)
 public:
  ModelValue identifier;           // local identifier of the photo-library asset, if any
  std::vector<std::uint8_t> data;  // the bytes
  ModelValue name;                 // object key of a single upload, file name of a list upload
  std::uint64_t type = 0;          // 1 picture, 0 voice clip
  ModelValue info;                 // a JSON object; "width" and "height" for pictures

  // A picture item (type 1) with the data and name.
  static std::shared_ptr<TDUploadServiceItem> uploadServiceItemWithData(std::vector<std::uint8_t> data,
                                                                        const std::string& name, std::uint64_t type = 1);
  // A picture of one JPEG named "image_<Unix time in seconds>_0.jpeg" (an avatar, a channel cover).
  static std::shared_ptr<TDUploadServiceItem> jpegItemNamedByTime(const std::string& jpeg);
};
