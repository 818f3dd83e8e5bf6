// Every page the app opens by class name is made by the class registry once the app registered
// its classes; a name nobody registered makes nothing and says so in the log.
#include <gtest/gtest.h>

#include "kestrel/app/app_classes.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/base/class_registry.h"
#include "tests/support/fixture.h"

namespace {

class PageNamesTest : public test::KestrelTest {};

TEST_F(PageNamesTest, EveryPageTheAppOpensByNameIsMadeUnderThatName) {
  registerKestrelClasses();
  for (const char* name : page_names::kAll) {
    // The channel page is made as a kind of the router's channel page, every other as a page.
    const bool made = base::ClassRegistry::create<ui::ViewController>(name) ||
                      base::ClassRegistry::create<TVQGameChannelDetailTableViewController>(name);
    EXPECT_TRUE(made) << name;
  }
}

TEST_F(PageNamesTest, ANameThatNamesNoPageOpensNothing) {
  registerKestrelClasses();
  EXPECT_EQ(makeRoutedPage("TVQGameNoSuchViewController"), nullptr);
}

}  // namespace
