#pragma once
// What the lists of videos kept on the device share (the bookmarked videos and the watch
// history of kestrel/media/history, the personal centre's video pages).
#include <any>
#include <functional>
#include <memory>

class TVQBasePullDownRefreshTableViewController;
class TVQGameVideoItem;
class TVQGameVideoListStore;

// Reads the store's videos into the list's rows, one row each made by `row`: hides the blank
// view, replaces the rows, reloads and ends the pull-down; the blank view shows when there are
// none (nothing stored included).
void readStoredVideosIntoList(const std::shared_ptr<TVQBasePullDownRefreshTableViewController>& list,
                              const std::shared_ptr<TVQGameVideoListStore>& store,
                              std::function<std::any(const std::shared_ptr<TVQGameVideoItem>&)> row);
