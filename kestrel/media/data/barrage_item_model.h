#pragma once
// One danmaku item, as the danmaku list and the live channel deliver it and the overlay
// shows it. JSON keys: "t" time, "mode" display mode, "content", "fc" colour (hex text),
// "fs" font size, "ct" creation time, "pool", "id", "uid" author.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/models/json_model.h"
#include "platform/ui/geometry/color.h"

class BarrageItemModel : public JSONModel {
  KESTREL_MODEL(BarrageItemModel)
 public:
  // Display modes: 4 bottom, 5 top, 6 fixed in a lane, 7 special; anything else scrolls.
  enum Style : int { kBottom = 4, kTop = 5, kFixed = 6, kSpecial = 7 };

  double time = 0;  // seconds into the video
  int style = 0;
  std::string content;
  ui::Color color = ui::Color::white(1);
  double fontsize = 0;  // as sent; not used for drawing
  std::string creatTime;
  long long poolMode = 0;
  std::string barrageId;
  std::string autherId;
  std::string passport_id;
  bool isMyOwnDanmaku = false;
  bool hasShowed = false;  // already shown: the overlay skips it once

  // A text of six hex digits ("ff0000"; shorter texts are padded with leading zeros, later
  // characters ignored, a non-hex pair reads 0); any other value gives white.
  void setColor(const nlohmann::json& value);
  static ui::Color colorFromHexText(std::string text);
  // Keeps the author; a text also decides isMyOwnDanmaku against the current account.
  void setAutherId(const nlohmann::json& value);
  // Keeps the passport id; a text is also the author (setAutherId).
  void setPassport_id(const nlohmann::json& value);

  // The items of a JSON array of item objects; elements that are no item are left out.
  static std::vector<std::shared_ptr<BarrageItemModel>> itemsFromJSON(const nlohmann::json& array);
  // The items of an XML danmaku file of the bundle (VRXMLParse, vr_xml_parse.h).
  static std::vector<std::shared_ptr<BarrageItemModel>> barrageItemsArrayWithXMLName(const std::string& name);
};

using BarrageItemPtr = std::shared_ptr<BarrageItemModel>;
