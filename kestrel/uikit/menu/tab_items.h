#pragma once
// The tabs of the tab scroll menu: TabItem (title, font, three title colours) and the app's
// pager tabs TVQGameTabItem, which also carry the id of the content list the tab shows, the
// class of the child screen and a game source.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/geometry/color.h"
#include "platform/ui/text/font.h"

class TabItem {
 public:
  virtual ~TabItem() = default;
  std::string title;
  ui::Font titleFont = ui::Font::system(15);
  std::optional<ui::Color> titleNormalColor, titleHighlightedColor, titleSelectedColor;
};

class TVQGameTabItem : public TabItem {
 public:
  std::optional<std::string> eventId;
  std::optional<std::string> className;
  std::optional<std::string> gameSrc;

  // Title colour "333333", selected colour the theme tint, system font of 15.
  static std::shared_ptr<TVQGameTabItem> initailzerTabItemWithTitle(const std::string& title,
                                                                     std::optional<std::string> eventID,
                                                                     std::optional<std::string> className,
                                                                     std::optional<std::string> gameSrc);
  static std::shared_ptr<TVQGameTabItem> initailzerTabItemWithTitle(const std::string& title,
                                                                     std::optional<std::string> eventID,
                                                                     std::optional<std::string> className);
  static std::shared_ptr<TVQGameTabItem> initailzerTabItemWithTitle(const std::string& title,
                                                                     std::optional<std::string> eventID);
  static std::shared_ptr<TVQGameTabItem> initailzerTabItemWithTitleGameSrc(const std::string& title,
                                                                            std::optional<std::string> gameSrc);
};
