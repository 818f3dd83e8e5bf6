#pragma once
// The base of the chat screens' tests against kestrel-services: a key window, the models and
// the chat's screens registered, and the services running (their chat server among them).
#include <memory>

#include "kestrel/chat/screens/chat_registration.h"
#include "kestrel/core/models/model_registration.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

namespace test {

class ChatServicesTest : public UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    services = startServices(root());
    ASSERT_TRUE(services);
    registerChatScreens();
  }
  void TearDown() override {
    services.reset();
    UIKitTest::TearDown();
  }
  std::unique_ptr<services::KestrelServices> services;
};

}  // namespace test
