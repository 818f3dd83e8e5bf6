#pragma once
// What the list that opens the video player hears from it: the bar buttons, the dismissal and
// the danmaku sent, and the danmaku it may hand the player. The router presents the player
// (kestrel/media/player/movie_container_viewer.h) with the opening page as both when it is
// one, so the lists of every subsystem implement these without including the player.
#include <string>
#include <vector>

#include "kestrel/media/data/barrage_item_model.h"

class MovieContainerViewer;

// What the bar buttons report.
enum MoviePlayerOperationType : long {
  kMoviePlayerOperationFavorites = 0,
  kMoviePlayerOperationGift = 1,
  kMoviePlayerOperationAvatar = 2,
  kMoviePlayerOperationMovieList = 3,
  kMoviePlayerOperationBarrage = 4,
};

class MovieContainerViewerDelegate {
 public:
  virtual ~MovieContainerViewerDelegate() = default;
  virtual void didSelectedOperationButton(long /*operationType*/, bool /*selected*/) {}
  virtual void didDismissMovieContainerViewer(MovieContainerViewer&) {}
  virtual void didDismissMovieContainerViewerReadDuration(MovieContainerViewer&, double /*seconds*/) {}
  virtual void didSendBarrageWithContent(const std::string&, MovieContainerViewer&) {}
};

class MovieContainerViewerDataSource {
 public:
  virtual ~MovieContainerViewerDataSource() = default;
  virtual std::vector<BarrageItemPtr> barrageItemsMoviePlayerContainerViewer(MovieContainerViewer&) { return {}; }
};
