/*
 * Tests URL resolution at two levels: HTTPManager::resolve joins a request path onto the manager's
 * base address, and URL::resolve is checked against the standard reference-resolution examples.
 * normalizeBaseURL is also checked on its own: a base gains a final slash, and an unusable base
 * becomes empty. In the manager table, a row with no expected value must not resolve at all. That
 * covers a missing base, a non-http base or scheme, and a port that is out of range.
 */
#include "platform/net/url.h"

#include <gtest/gtest.h>

#include "platform/net/http_manager.h"

namespace {

// One row of the manager table: the base the manager is created with, the path handed to resolve,
// and the full address expected back.
struct Resolution {
  const char* base;
  const char* path;
  const char* expected;  // nullptr: does not resolve
};

TEST(URLResolution, ResolvesPathsAgainstTheManagersBase) {
  // The rows show that a base without a final slash still keeps its last segment, so "device/..."
  // stays under /app/ while "../top" climbs out of it. Absolute addresses get a lowercased scheme
  // and host and lose their dot segments, and a port above 65535 does not resolve.
  const Resolution cases[] = {
      // relative paths below a base with a path (which gains a final "/")
      {"http://act.example.com/app", "device/api/qrlogin", "http://act.example.com/app/device/api/qrlogin"},
      {"http://act.example.com/app/", "device/api/qrlogin", "http://act.example.com/app/device/api/qrlogin"},
      {"http://act.example.com/app", "../top", "http://act.example.com/top"},
      {"http://act.example.com/app", "/index.php?a=1", "http://act.example.com/index.php?a=1"},
      // bare queries on the host root
      {"http://bbs.example.com", "?app=api&mod=TvqApp&act=show_channel",
       "http://bbs.example.com/?app=api&mod=TvqApp&act=show_channel"},
      {"http://bbs.example.com/", "?app=api&mod=TvqApp&act=show_channel",
       "http://bbs.example.com/?app=api&mod=TvqApp&act=show_channel"},
      {"http://bbs.example.com/", "/index.php?app=api&mod=TvqApp&act=create_feed",
       "http://bbs.example.com/index.php?app=api&mod=TvqApp&act=create_feed"},
      // a path that already carries a query keeps it
      {"https://acc.example.com:8443/", "/api/init?sign=a%2Bb&t=1", "https://acc.example.com:8443/api/init?sign=a%2Bb&t=1"},
      // absolute addresses pass through, whatever the base
      {"http://bbs.example.com/", "https://other.example.org/x/./y/../z", "https://other.example.org/x/z"},
      {"", "http://other.example.org", "http://other.example.org/"},
      {"已经废弃", "HTTP://Other.Example.org/A", "http://other.example.org/A"},
      // no base: relative paths do not resolve
      {"已经废弃", "api/init", nullptr},
      {"", "?a=1", nullptr},
      {"ftp://files.example.com/", "a", nullptr},
      // only http and https are requests
      {"http://bbs.example.com/", "ftp://files.example.com/a", nullptr},
      {"http://bbs.example.com/", "http://host:99999/", nullptr},
      // text that cannot stand in an address is escaped
      {"http://bbs.example.com/", "search?q=游 戏&p=100%", "http://bbs.example.com/search?q=%E6%B8%B8%20%E6%88%8F&p=100%25"},
      {"http://[::1]:8080/base", "x", "http://[::1]:8080/base/x"},
  };
  for (const auto& c : cases) {
    // Each row gets a fresh manager, so each base is judged alone.
    auto manager = net::HTTPManager::create(c.base);
    auto resolved = manager->resolve(c.path);
    if (c.expected) {
      // value_or supplies a marker text, so a missing result fails with a readable message instead
      // of throwing.
      EXPECT_EQ(resolved.value_or("<none>"), c.expected) << c.base << " + " << c.path;
    } else {
      // The message shows what came back when a refusal was expected.
      EXPECT_FALSE(resolved) << c.base << " + " << c.path << " gave " << resolved.value_or("");
    }
  }
}

TEST(URLResolution, FollowsTheStandardReferenceExamples) {
  // The standard base, with a ";p" parameter segment and a query, is shared by every reference
  // below.
  auto base = net::URL::parse("http://a/b/c/d;p?q");
  ASSERT_TRUE(base);
  const std::pair<const char*, const char*> cases[] = {
      {"g", "http://a/b/c/g"},         {"./g", "http://a/b/c/g"},     {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},            {"//g", "http://g/"},          {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},     {"#s", "http://a/b/c/d;p?q#s"}, {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},          {"..", "http://a/b/"},         {"../g", "http://a/b/g"},
      {"../../../g", "http://a/g"},    {"/./g", "http://a/g"},        {"g/../h", "http://a/b/c/h"},
      {"g;x=1/../y", "http://a/b/c/y"}, {"g?y/./x", "http://a/b/c/g?y/./x"},
  };
  for (const auto& [reference, expected] : cases) {
    auto ref = net::URL::parse(reference);
    ASSERT_TRUE(ref) << reference;
    // An empty reference keeps the base's query, "?y" replaces only the query, and "#s" keeps both
    // the path and the query.
    EXPECT_EQ(base->resolve(*ref).string(), expected) << reference;
  }
}

TEST(URLResolution, NormalisesBaseAddresses) {
  // A path without a final slash gains one, so later relative paths resolve below it rather than
  // beside it.
  EXPECT_EQ(net::normalizeBaseURL("http://act.example.com/app"), "http://act.example.com/app/");
  EXPECT_EQ(net::normalizeBaseURL("http://act.example.com"), "http://act.example.com/");
  EXPECT_EQ(net::normalizeBaseURL("https://127.0.0.1:41234/"), "https://127.0.0.1:41234/");
  // Text that is not an address normalises to the empty string, and so does a scheme with no host.
  EXPECT_EQ(net::normalizeBaseURL("已经废弃"), "");
  EXPECT_EQ(net::normalizeBaseURL("http://"), "");
}

}  // namespace
