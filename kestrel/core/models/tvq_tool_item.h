#pragma once
// A row of a tool menu: a title and an icon from the app's pictures. Built in code, never
// read from a reply.
#include <memory>
#include <string>

#include "kestrel/core/models/json_model.h"

namespace ui {
class Image;
}

class TVQToolItem : public JSONModel {
  KESTREL_MODEL(TVQToolItem)
 public:
  ModelValue title;
  // Not part of the model's declaration: a picture is neither read from JSON nor archived.
  std::shared_ptr<const ui::Image> icon;

  // A row with the title and the picture of that name (none when the app has no such picture).
  static std::shared_ptr<TVQToolItem> initWithTitle(const std::string& title, const std::string& iconName);

 protected:
  void setTitleAndIcon(const std::string& title, const std::string& iconName);
};
