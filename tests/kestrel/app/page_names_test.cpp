// Every page the app opens by class name is made by the class registry once the app registered
// its classes; a name nobody registered makes nothing and says so in the log. The app's sources
// hand the router and the registry no page name of their own writing: each is a page_names
// constant, so the table below covers every name the app opens by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kestrel/app/app_classes.h"
#include "kestrel/community/views/tvq_game_comment_composer.h"
#include "kestrel/core/managers/tvq_game_app_manager.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/base/class_registry.h"
#include "platform/base/files.h"
#include "tests/support/fixture.h"

namespace {

class PageNamesTest : public test::KestrelTest {};

TEST_F(PageNamesTest, EveryPageTheAppOpensByNameIsMadeUnderThatName) {
  registerKestrelClasses();
  for (const char* name : page_names::kAll) {
    // The channel page is made as a kind of the router's channel page, the post composer as the
    // comment bar's composer, every other as a page.
    const bool made = base::ClassRegistry::create<ui::ViewController>(name) ||
                      base::ClassRegistry::create<TVQGameChannelDetailTableViewController>(name) ||
                      base::ClassRegistry::create<TVQGameCommentComposer>(name);
    EXPECT_TRUE(made) << name;
  }
}

// The app manager makes its shared data sources by class name: each is there once the app
// registered its classes.
TEST_F(PageNamesTest, EverySharedDataSourceOfTheAppManagerIsMade) {
  registerKestrelClasses();
  auto manager = TVQGameAppManager::manager();
  EXPECT_TRUE(manager->myChannelDataSource());
  EXPECT_TRUE(manager->watchHistoryDataSource());
  EXPECT_TRUE(manager->messageDataSource());
  EXPECT_TRUE(manager->toolDataSource());
  EXPECT_TRUE(manager->serverReminderDataSource());
  EXPECT_TRUE(manager->gameDataSource());
  EXPECT_TRUE(manager->giftBagSource());
  EXPECT_EQ(manager->messageDataSource(), manager->messageDataSource());
}

TEST_F(PageNamesTest, ANameThatNamesNoPageOpensNothing) {
  registerKestrelClasses();
  EXPECT_EQ(makeRoutedPage("TVQGameNoSuchViewController"), nullptr);
}

// ---- The scan of the sources ----

// A source file read for the scan: its code with comments and the insides of its string and
// character literals blanked (newlines kept, so lines still count), and its string literals.
struct Scanned {
  std::string code;
  std::vector<std::pair<size_t, std::string>> literals;  // where each starts, what it holds

  explicit Scanned(const std::string& text) : code(text) {
    auto blank = [this](size_t from, size_t to) {
      for (size_t at = from; at < to && at < code.size(); ++at) {
        if (code[at] != '\n') code[at] = ' ';
      }
    };
    auto isNamePart = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = 0; at < code.size(); ++at) {
      if (code.compare(at, 2, "//") == 0) {
        const size_t end = std::min(code.find('\n', at), code.size());
        blank(at, end);
        at = end;
      } else if (code.compare(at, 2, "/*") == 0) {
        const size_t end = std::min(code.find("*/", at + 2), code.size() - 2) + 2;
        blank(at, end);
        at = end - 1;
      } else if (code[at] == '"' && at > 0 && code[at - 1] == 'R' && (at < 2 || !isNamePart(code[at - 2]))) {
        const size_t open = code.find('(', at);
        const std::string close = ")" + code.substr(at + 1, open - at - 1) + "\"";
        const size_t end = std::min(code.find(close, open), code.size());
        literals.emplace_back(at, code.substr(open + 1, end - open - 1));
        blank(at + 1, end + close.size() - 1);
        at = end + close.size() - 1;
      } else if (code[at] == '"' || (code[at] == '\'' && !(at > 0 && std::isxdigit(static_cast<unsigned char>(code[at - 1]))))) {
        const char quote = code[at];
        std::string literal;
        size_t end = at + 1;
        for (; end < code.size() && code[end] != quote && code[end] != '\n'; ++end) {
          if (code[end] == '\\') ++end;
          if (end < code.size()) literal += code[end];
        }
        if (quote == '"') literals.emplace_back(at, literal);
        blank(at + 1, end);
        at = end;
      }
    }
  }

  // The string literals that start between `from` and `to`.
  std::vector<std::pair<size_t, std::string>> literalsIn(size_t from, size_t to) const {
    std::vector<std::pair<size_t, std::string>> out;
    for (const auto& literal : literals) {
      if (literal.first >= from && literal.first < to) out.push_back(literal);
    }
    return out;
  }

  // Where the bracket opened at `open` closes (or the end).
  size_t closing(size_t open) const {
    const char opener = code[open];
    const char closer = opener == '(' ? ')' : '}';
    int depth = 0;
    for (size_t at = open; at < code.size(); ++at) {
      if (code[at] == opener) ++depth;
      if (code[at] == closer && --depth == 0) return at;
    }
    return code.size();
  }

  size_t lineOf(size_t at) const { return static_cast<size_t>(std::count(code.begin(), code.begin() + static_cast<long>(at), '\n')) + 1; }
};

// A name shaped like a class's: a capital first, then letters and digits.
bool classShaped(const std::string& name) {
  return !name.empty() && std::isupper(static_cast<unsigned char>(name[0])) &&
         std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The page names a source file hands the router or the registry as literals, "<path>:<line>
// <name>" each: a class-shaped literal among the arguments of a call that opens or makes a page by
// name; the literal value of a "className" key (the pagers' page lists); a literal in the page
// field of a row of a table of pages (the tabs, the personal menus).
std::vector<std::string> literalPageNames(const std::string& path, const std::string& text) {
  static const char* const kOpeners[] = {"makeRoutedPage",         "ViewController::create", "ClassRegistry::create",
                                         "openPersonalPageByName", "openPersonalPageFrom",   "pushPage"};
  // Each table's type and the field of its rows that holds the page's name.
  static const std::pair<const char*, size_t> kTables[] = {{"PersonalPageEntry", 2}, {"ShellTab", 0}};
  const Scanned source(text);
  const std::string& code = source.code;
  std::vector<std::pair<size_t, std::string>> found;
  auto isNamePart = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  auto words = [&](const char* word, const std::function<void(size_t)>& each) {
    const std::string w = word;
    for (size_t at = code.find(w); at != std::string::npos; at = code.find(w, at + 1)) {
      const size_t end = at + w.size();
      if ((at > 0 && isNamePart(code[at - 1])) || (end < code.size() && isNamePart(code[end]))) continue;
      each(end);
    }
  };
  for (const char* opener : kOpeners) {
    words(opener, [&](size_t open) {
      if (open < code.size() && code[open] == '<') open = code.find('>', open) + 1;
      while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open]))) ++open;
      if (open >= code.size() || code[open] != '(') return;
      // A declaration names the parameters' types; a call hands values.
      const auto inside = code.substr(open, source.closing(open) - open);
      if (inside.find("std::string&") != std::string::npos || inside.find("char*") != std::string::npos) return;
      for (const auto& literal : source.literalsIn(open, source.closing(open))) {
        if (classShaped(literal.second)) found.push_back(literal);
      }
    });
  }
  for (const auto& [at, literal] : source.literals) {
    if (literal != "className") continue;
    size_t next = code.find_first_not_of(" \t\n,", at + literal.size() + 2);
    if (next < code.size() && code[next] == '"') found.push_back(source.literalsIn(next, next + 1).front());
  }
  for (const auto& [table, field] : kTables) {
    words(table, [&, field = field, table = table](size_t end) {
      const size_t brace = code.find('{', end);
      if (brace == std::string::npos || code.find_first_of(";()", end) < brace) return;
      // The type's own definition holds no pages.
      const size_t start = code.find_last_not_of(" \t\n", end - std::strlen(table) - 1);
      if (start != std::string::npos && start >= 5 && code.compare(start - 5, 6, "struct") == 0) return;
      // The rows: the innermost braces, their fields split at the commas.
      const size_t last = source.closing(brace);
      for (size_t row = code.find('{', brace + 1); row < last; row = code.find('{', row + 1)) {
        const size_t rowEnd = code.find('}', row);
        if (code.find('{', row + 1) < rowEnd) continue;
        size_t from = row + 1;
        for (size_t number = 0; number < field && from < rowEnd; ++number) from = std::min(code.find(',', from), rowEnd) + 1;
        if (from >= rowEnd) continue;
        for (const auto& literal : source.literalsIn(from, std::min(code.find(',', from), rowEnd))) found.push_back(literal);
      }
    });
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (const auto& [at, literal] : found) out.push_back(path + ":" + std::to_string(source.lineOf(at)) + " " + literal);
  return out;
}

// The app's own C++ sources below these folders of the tree.
std::vector<std::string> appSources() {
  std::vector<std::string> out;
  for (const char* folder : {"kestrel", "apps", "vesko"}) {
    const std::string root = base::files::join(KESTREL_SOURCE_DIR, folder);
    for (const auto& entry : base::files::walk(root)) {
      const std::string extension = base::files::extension(entry.relativePath);
      if (!entry.isDirectory && (extension == "cpp" || extension == "h")) {
        out.push_back(std::string(folder) + "/" + entry.relativePath);
      }
    }
  }
  return out;
}

TEST_F(PageNamesTest, TheScanFindsEveryWayOfHandingALiteralPageName) {
  const std::string planted = R"planted(
    auto a = makeRoutedPage("TVQGameSignViewControler");
    auto b = ui::ViewController::create(
        "TVQGameSkinControler");
    auto c = base::ClassRegistry::create<ui::ViewController>("TVQMissing");
    openPersonalPageFrom(self, "TVQGameMessageTableVC", true);
    json items = {{{"title", "资讯"}, {"className", "TVQGameMainNewsTableViewControler"}}};
    constexpr PersonalPageEntry kMenu[] = {{"签到", "icon_sign-in", "TVQGameSignViewControler", true, "MYTopic"}};
    // makeRoutedPage("TVQInAComment") and /* ViewController::create("TVQInABlock") */
    auto d = makeRoutedPage(page_names::kSignIn);
    std::string text = "makeRoutedPage(\"TVQInAString\")";
    ui::ViewControllerPtr makeRoutedPage(const std::string& className);
  )planted";
  EXPECT_EQ(literalPageNames("planted.cpp", planted), (std::vector<std::string>{
                       "planted.cpp:2 TVQGameSignViewControler", "planted.cpp:4 TVQGameSkinControler",
                       "planted.cpp:5 TVQMissing", "planted.cpp:6 TVQGameMessageTableVC",
                       "planted.cpp:7 TVQGameMainNewsTableViewControler", "planted.cpp:8 TVQGameSignViewControler"}));
}

TEST_F(PageNamesTest, TheAppHandsTheRouterAndTheRegistryOnlyPageNamesConstants) {
  const auto sources = appSources();
  ASSERT_GT(sources.size(), 100u) << "the sources were not found below " << KESTREL_SOURCE_DIR;
  for (const auto& path : sources) {
    if (path == "kestrel/uikit/navigation/page_names.h") continue;
    auto text = base::files::read(base::files::join(KESTREL_SOURCE_DIR, path));
    ASSERT_TRUE(text) << path;
    for (const auto& finding : literalPageNames(path, *text)) {
      ADD_FAILURE() << finding << ": a page name written out; use its page_names constant";
    }
  }
}

TEST_F(PageNamesTest, EveryPageNamesConstantIsInTheTable) {
  auto text = base::files::read(base::files::join(KESTREL_SOURCE_DIR, "kestrel/uikit/navigation/page_names.h"));
  ASSERT_TRUE(text);
  const Scanned header(*text);
  const std::string& code = header.code;
  const std::string marker = "inline constexpr const char* ";
  size_t constants = 0;
  for (size_t at = code.find(marker); at != std::string::npos; at = code.find(marker, at + 1)) {
    const size_t start = at + marker.size();
    const std::string name = code.substr(start, code.find_first_of(" =", start) - start);
    if (name.back() == ']') continue;  // the table itself
    const auto value = header.literalsIn(start, code.find(';', start));
    ASSERT_EQ(value.size(), 1u) << name;
    ++constants;
    EXPECT_TRUE(std::any_of(std::begin(page_names::kAll), std::end(page_names::kAll),
                            [&](const char* listed) { return value.front().second == listed; }))
        << "page_names::" << name << " is missing from page_names::kAll";
  }
  EXPECT_EQ(constants, std::size(page_names::kAll));
}

}  // namespace
