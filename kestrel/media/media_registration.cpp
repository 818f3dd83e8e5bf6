/*
 * Registers the media module's cell nibs, its video list stores and each of its view controller
 * classes under its own class name. All of this runs inside base::runRegistrationOnce under the
 * key "kestrel.media".
 */
#include "kestrel/media/media_registration.h"

#include "kestrel/media/data/tvq_game_video_list_stores.h"
#include "kestrel/media/discover/tvq_game_discover_home_view_controller.h"
#include "kestrel/media/history/tvq_game_chanels_table_view_controller.h"
#include "kestrel/media/views/tvq_game_media_cells.h"
#include "kestrel/media/lists/tvq_game_news_lists.h"
#include "kestrel/media/lists/tvq_game_video_table_view_controller.h"
#include "platform/base/class_registry.h"

void registerMedia() {
  base::runRegistrationOnce("kestrel.media", [] {
    // Nibs and stores are set up before any controller class is registered.
    registerMediaCellNibs();
    registerVideoListStores();
    // Each class is registered under a string equal to its own name; renaming a class without
    // changing its string breaks creation by that name.
    ui::ViewController::registerClass<TVQGameMainNewsTableViewController>("TVQGameMainNewsTableViewController");
    ui::ViewController::registerClass<TVQGameVideoNewsTableViewController>("TVQGameVideoNewsTableViewController");
    ui::ViewController::registerClass<TVQGamePhotoNewsTableVIewController>("TVQGamePhotoNewsTableVIewController");
    ui::ViewController::registerClass<TVQGameVideoTableViewController>("TVQGameVideoTableViewController");
    ui::ViewController::registerClass<TVQGameChanelsTableViewController>("TVQGameChanelsTableViewController");
    ui::ViewController::registerClass<TVQGameWatchHistorysTableViewController>("TVQGameWatchHistorysTableViewController");
    // The discover tab's root, which the tab bar creates by this name.
    ui::ViewController::registerClass<TVQGameDiscoverHomeViewController>("TVQGameDiscoverHomeViewController");
    ui::ViewController::registerClass<TVQGameVideoHomeViewController>("TVQGameVideoHomeViewController");
  });
}
