#pragma once
// Shared by the security pages' tests: a token held by the token manager (no download), the
// digits a password strip shows, and the folder for the pictures
// (<build>/pictures/kestrel_app/security).
#include <filesystem>
#include <memory>
#include <string>

#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/views/tvq_game_secret_tool_view.h"
#include "platform/base/codec.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/text/freetype_font_backend.h"
#include "platform/ui/window/window.h"

namespace test {

// The manager's token from a fixed serial and key, as if provisioned earlier.
inline std::shared_ptr<AuthToken> installToken(const std::string& sn = "2000000001",
                                               const std::string& keyHex = "00112233445566778899aabbccddeeff10203040") {
  auto raw = base::codec::hexDecode(keyHex).value_or("");
  TVQAuthTokenManager::sharedManager()->saveTokenWithSN(sn, AuthToken::Bytes(raw.begin(), raw.end()));
  return TVQAuthTokenManager::sharedManager()->token();
}

inline std::string stripDigits(const BHProgressNumberView& row) {
  std::string digits;
  for (size_t i = 0; i < 6; ++i) {
    if (auto tile = row.tile(i)) digits += tile->numberButton()->title(ui::ControlState::Normal).value_or("?");
  }
  return digits;
}

inline std::string securityPicturePath(const std::string& name) {
#ifdef KESTREL_PICTURES_DIR
  auto folder = std::filesystem::path(KESTREL_PICTURES_DIR) / "security";
#else
  auto folder = std::filesystem::current_path() / "pictures" / "security";
#endif
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

// Draws the window with real fonts into the pictures folder (the fonts stay real afterwards).
inline bool shootWindow(ui::Window& window, const std::string& name) {
  if (auto freeType = ui::FreeTypeFontBackend::create()) ui::setFontBackend(freeType);
  window.setNeedsLayout();
  window.layoutIfNeeded();
  return static_cast<bool>(ui::Renderer::writePNG(window, securityPicturePath(name), 2));
}

}  // namespace test
