#pragma once
// The base of the chat screens' tests against kestrel-services: the services started for the
// test (the chat server among them) and the chat's screens and nibs registered.
#include <memory>

#include "kestrel/chat/screens/chat_registration.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

namespace test {

class ChatServicesTest : public UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    services = startServices(root());
    ASSERT_TRUE(services);
    registerChatScreens();
    // The app's reply rule, as the app installs it at start-up.
    installShellAccountSession();
  }
  void TearDown() override {
    services.reset();
    UIKitTest::TearDown();
  }
  std::unique_ptr<services::KestrelServices> services;
};

}  // namespace test
