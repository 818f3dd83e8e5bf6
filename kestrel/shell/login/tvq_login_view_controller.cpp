#include "kestrel/shell/login/tvq_login_view_controller.h"

std::shared_ptr<TVQLoginViewController> TVQLoginViewController::showLogin(
    const std::shared_ptr<ui::ViewController>& container, Handler block) {
  return showLogin(container, false, nullptr, std::move(block), false);
}

std::shared_ptr<TVQLoginViewController> TVQLoginViewController::showLogin(
    const std::shared_ptr<ui::ViewController>& container, Handler block, bool shouldAddUser) {
  return showLogin(container, false, nullptr, std::move(block), shouldAddUser);
}

std::shared_ptr<TVQLoginViewController> TVQLoginViewController::showLogin(
    const std::shared_ptr<ui::ViewController>& container, bool tokenFailed,
    const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& user, Handler block) {
  return showLogin(container, tokenFailed, user, std::move(block), false);
}

std::shared_ptr<TVQLoginViewController> TVQLoginViewController::showLogin(
    const std::shared_ptr<ui::ViewController>& container, bool tokenFailed,
    const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& user, Handler block, bool shouldAddUser) {
  if (!container) return nullptr;
  auto login = std::make_shared<TVQLoginViewController>();
  login->setTokenFailed(tokenFailed);
  login->setUser(user);
  login->setHandler(std::move(block));
  login->setShouldAddUser(shouldAddUser);
  if (!container->presentViewController(login, true)) return nullptr;
  return login;
}

void TVQLoginViewController::finish(bool logined) {
  auto handler = std::move(handler_);
  handler_ = nullptr;
  if (presentingViewController()) dismissViewController(true);
  if (handler) handler(logined);
}
