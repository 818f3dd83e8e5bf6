/*
 * Factories for the app's pager tabs. Every overload comes down to the four-argument one, which
 * fills the title, the optional ids and the app's title style; the shorter overloads pass
 * std::nullopt for the values they do not take.
 */
#include "kestrel/uikit/menu/tab_items.h"

#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/skin/configuration.h"

std::shared_ptr<TVQGameTabItem> TVQGameTabItem::initailzerTabItemWithTitle(const std::string& title,
                                                                           std::optional<std::string> eventID,
                                                                           std::optional<std::string> className,
                                                                           std::optional<std::string> gameSrc) {
  auto item = std::make_shared<TVQGameTabItem>();
  item->title = title;
  item->eventId = std::move(eventID);
  item->className = std::move(className);
  item->gameSrc = std::move(gameSrc);
  // The highlighted colour is left unset; the selected colour is read from the configuration each
  // time an item is made, so items made after a theme change get the new tint.
  item->titleNormalColor = UIColorTVQUtilities::colorFromHexRGB("333333");
  item->titleSelectedColor = Configuration::mainTintColor();
  item->titleFont = ui::Font::system(15);
  return item;
}

std::shared_ptr<TVQGameTabItem> TVQGameTabItem::initailzerTabItemWithTitle(const std::string& title,
                                                                           std::optional<std::string> eventID,
                                                                           std::optional<std::string> className) {
  // Forwards with no game source.
  return initailzerTabItemWithTitle(title, std::move(eventID), std::move(className), std::nullopt);
}

std::shared_ptr<TVQGameTabItem> TVQGameTabItem::initailzerTabItemWithTitle(const std::string& title,
                                                                           std::optional<std::string> eventID) {
  // Forwards with neither class name nor game source.
  return initailzerTabItemWithTitle(title, std::move(eventID), std::nullopt, std::nullopt);
}

std::shared_ptr<TVQGameTabItem> TVQGameTabItem::initailzerTabItemWithTitleGameSrc(const std::string& title,
                                                                                  std::optional<std::string> gameSrc) {
  // A tab with only a game source: no event id and no class name.
  return initailzerTabItemWithTitle(title, std::nullopt, std::nullopt, std::move(gameSrc));
}
