// A page in the in-app web view, as a post's link or an activity opens it: the view's own
// reading of the HTML (title, links, meta tags, the answer callbacks the app calls into), then
// the page laid out at the phone's width and drawn. The first line is a script the app
// evaluates, the rest the page; its pictures come only from "data:" addresses (the network is
// down).
#include <memory>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/web/web_document_view.h"
#include "platform/ui/web/web_view.h"

namespace fuzz_web_pages {

// The page read, laid out, scripted and drawn as the in-app web view shows it.
void show(bool scalesToFit, const std::string& script, const std::string& html) {
  auto web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 375, 667));
  web->setScalesPageToFit(scalesToFit);
  (void)web->scrollView();
  web->loadHTMLString(html, "https://activity.test/sign/index.html");
  fuzz::settle();
  fuzz::settle();
  fuzz::note("title \"" + web->title() + "\", " + std::to_string(web->links().size()) + " links, " +
             std::to_string(static_cast<int>(web->documentView()->pageSize().height)) + " high");
  (void)web->stringByEvaluatingJavaScriptFromString("document.title");
  (void)web->stringByEvaluatingJavaScriptFromString("document.getElementsByName(\"description\")[0].content");
  fuzz::note("script gives \"" + web->stringByEvaluatingJavaScriptFromString(script) + "\"");
  // The answer callback changed the page; what it shows is laid out and drawn again.
  fuzz::settle();
  for (const auto& link : web->links()) {
    if (link.starts_with("#")) (void)web->documentView()->anchorOffset(link.substr(1));
  }
  (void)ui::Renderer::render(*web, 1);
  fuzz::settle();
}

}  // namespace fuzz_web_pages

// The fonts and the view's first tables are made when a page first draws: a short page pays for
// that before the first input.
KESTREL_FUZZ_SET_UP(web_pages) {
  fuzz::offlineEnvironment();
  fuzz_web_pages::show(false, "document.title",
                       "<title>t</title><p>a <b>b</b> <a href=\"#c\">c</a></p><table><tr><td id=c>d</td></tr></table>");
}

KESTREL_FUZZ_TARGET(web_pages) {
  fuzz::offlineEnvironment();
  fuzz::Input input(data, size);
  const bool scalesToFit = input.byte() & 1;
  const std::string script(input.until("\n"));
  fuzz_web_pages::show(scalesToFit, script, std::string(input.rest()));
  return 0;
}
