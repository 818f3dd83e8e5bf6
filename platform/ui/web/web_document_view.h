#pragma once
// The drawn page inside a web view's scroll view: HTML and CSS laid out at a width and
// drawn with the toolkit's fonts and drawing context, the page's pictures fetched with the
// HTTP client (http, https and base64 "data:" addresses) and laid out again as they
// arrive, and taps on links reported by their address. The page runs no script.
//
// The view's frame is the page's size (times the fit-to-width scale, see layoutAtWidth).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/view.h"

namespace ui {

class WebDocumentView : public View {
 public:
  WebDocumentView();
  ~WebDocumentView() override;

  // A tapped link: its href resolved against the page's base address ("js-call://…" and
  // other addresses with a scheme as written).
  void setLinkHandler(std::function<void(const std::string& url)> handler) { linkHandler_ = std::move(handler); }
  // The frame changed after a new layout (a picture arrived, a new page, a new width).
  void setSizeHandler(std::function<void()> handler) { sizeHandler_ = std::move(handler); }

  // Shows a page whose relative addresses resolve against `baseURL` (a <base href> of the
  // page wins), laid out at the last width given; an empty page shows nothing.
  void showPage(const std::string& html, const std::string& baseURL);
  // Lays the page out at `width` points. Content wider than that (fixed widths, pictures)
  // is scaled down to the width when `scalesToFit`, else it runs over to the right.
  void layoutAtWidth(double width, double viewportHeight, bool scalesToFit);
  // The page's laid out size before scaling, and the scale it is drawn at.
  Size pageSize() const;
  double pageScale() const { return scale_; }
  // The top of the element with this id (or the name of an <a name>) in view points, if any.
  std::optional<double> anchorOffset(const std::string& name) const;
  // Pictures of the page still loading.
  int pendingImageCount() const;

  void draw(GraphicsContext& context, const Rect& rect) override;

 private:
  class Page;
  void pageDidChangeLayout();
  void tapped(const Point& point);

  std::unique_ptr<Page> page_;
  std::function<void(const std::string&)> linkHandler_;
  std::function<void()> sizeHandler_;
  double width_ = 0, viewportHeight_ = 0;
  bool scalesToFit_ = false;
  double scale_ = 1;
  bool tapInstalled_ = false;
  bool laidOut_ = false;
};

}  // namespace ui
