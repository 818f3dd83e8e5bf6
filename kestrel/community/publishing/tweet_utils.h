#pragma once
// Reading the pictures picked in an input panel for a post: each library photo is asked for
// at the upload size (with the "获取图片..." notice while it downloads, "图片获取失败" when it
// cannot be read), a plain picture is taken as it is, and every picture is compressed as
// JPEG under the upload limit on a global queue. The answers and their count stay on the
// main queue; the completion runs there once.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/core/network/upload/td_upload_service.h"
#include "kestrel/uikit/pictures/bh_image_pancel_cell_model.h"
#include "kestrel/uikit/pictures/bh_image_select_panel.h"

class BHKeyBoard;

class TweetUtils {
 public:
  struct Pictures {
    // The compressed pictures in the order of the entries, named "image_<seconds>_<n>.jpeg"
    // with n the count of pictures answered so far when this one was, or, when the entries
    // hold asset-library pictures, the entry's index from 0 (a picture that does not compress
    // is left out).
    TDUploadItems items;
    // The library identifiers of the photos among the entries, in their order.
    std::vector<std::string> identifiers;
  };
  // The pictures read, and whether every one of them could be read.
  using Completion = std::function<void(Pictures pictures, bool complete)>;

  // The pictures a panel holds now.
  static void getImageFromKeyboard(const std::shared_ptr<BHKeyBoard>& keyboard, Completion completion);
  static void getImagesFromEntries(BHImageSelectPanel::DataSource entries, Completion completion);
  // One library photo at the upload size; its download progress goes to the notice as well.
  static void fetchCloudImageWithAsset(const std::shared_ptr<BHImagePancelCellModel>& photo,
                                       BHImagePancelCellModel::Progress progress,
                                       BHImagePancelCellModel::Completion completion);
  // The JPEG bytes of a picture under 0.2 MB, or under height × 0.2 / 1136 MB when that is
  // more; empty when it does not encode.
  static std::string compressImage(const ui::ImagePtr& image);
};
