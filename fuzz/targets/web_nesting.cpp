// A page of the in-app web view made of runs of markup, as a page built to nest deep or run
// long is: each line of the input is a piece of the page, and a line "N*markup" is its markup
// N times (N up to 100,000), each "{n}" in it the number of the copy (1 to N), so that a page of
// 20,000 nested elements, or of 20,000 elements each of its own attributes, is a line of a few
// bytes. The page is laid out at the phone's width, its in-page links followed to their anchors
// and the page drawn, as the web_pages target does with a page written out.
// The page is at most 4 MB as the corpus replays (a page past the web view's node budget is cut
// there, each within the replay's processor time), and at most 4 KB as libFuzzer runs it: a
// couple of thousand elements, which the fuzz build (ten times slower than the test build)
// reads, lays out and draws within half a second at the costliest shapes (nested blocks,
// formatting reopened in every block), so that the fuzzer's time limit (2 s, as every
// target's) catches a page costing more than its length warrants, even on a loaded machine,
// rather than one at the budget.
#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/web/web_document_view.h"
#include "platform/ui/web/web_view.h"

namespace fuzz_web_nesting {

constexpr size_t kMaxRepeat = 100000;
#ifdef KESTREL_LIBFUZZER
constexpr size_t kMaxPage = 4 * 1024;
#else
constexpr size_t kMaxPage = 4 * 1024 * 1024;
#endif

std::string page(std::string_view input) {
  std::string html;
  for (std::string_view line : fuzz::split(input, "\n")) {
    size_t count = 1;
    if (auto star = line.find('*'); star != std::string_view::npos && star > 0) {
      size_t n = 0;
      auto [end, error] = std::from_chars(line.data(), line.data() + star, n);
      if (error == std::errc() && end == line.data() + star) {
        count = std::min(n, kMaxRepeat);
        line.remove_prefix(star + 1);
      }
    }
    const bool numbered = line.find("{n}") != std::string_view::npos;
    for (size_t i = 0; i < count && html.size() + line.size() <= kMaxPage; ++i) {
      if (!numbered) {
        html.append(line);
        continue;
      }
      const std::string number = std::to_string(i + 1);
      for (std::string_view rest = line;;) {
        const size_t at = rest.find("{n}");
        html.append(rest.substr(0, at));
        if (at == std::string_view::npos) break;
        html.append(number);
        rest.remove_prefix(at + 3);
      }
    }
  }
  return html;
}

// The page read, laid out and drawn in the web view, its in-page links followed.
void show(const std::string& html) {
  auto web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 375, 667));
  web->loadHTMLString(html, "https://activity.test/deep/index.html");
  fuzz::settle();
  fuzz::note(std::to_string(html.size()) + " bytes, " +
             std::to_string(static_cast<int>(web->documentView()->pageSize().height)) + " high");
  for (const auto& link : web->links()) {
    if (link.starts_with("#")) (void)web->documentView()->anchorOffset(link.substr(1));
  }
  (void)ui::Renderer::render(*web, 1);
  fuzz::settle();
}

}  // namespace fuzz_web_nesting

// The fonts and the view's first tables are made when a page first draws: a short page pays for
// that before the first input.
KESTREL_FUZZ_SET_UP(web_nesting) {
  fuzz::offlineEnvironment();
  fuzz_web_nesting::show("<div><p>a <b>b</b> <a href=\"#c\">c</a></p><table><tr><td id=c>d</td></tr></table></div>");
}

KESTREL_FUZZ_TARGET(web_nesting) {
  fuzz::offlineEnvironment();
  fuzz::Input input(data, size);
  fuzz_web_nesting::show(fuzz_web_nesting::page(input.rest()));
  return 0;
}
