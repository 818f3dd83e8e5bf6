#pragma once
// The QR-code login's sessions (table qr_sessions of the activity server): another client of
// the publisher (the game on a computer) opens one and shows its code as a QR picture, the app
// scans it and the player confirms or refuses (services/activity.cpp). The other client's page
// is services/qr_login_page.cpp.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace services {

class Context;
class Router;

// The game a session is for when its client names none.
inline constexpr const char* kQrLoginDefaultGame = "rk7gc";

struct QrLoginSession {
  std::string cid;
  long serial = 0;
  std::string code;  // qrLoginCode
};

// What a session's QR picture holds: {"cid", "game", "type": 1} as JSON text.
std::string qrLoginCode(const std::string& cid, const std::string& game);
// A new session waiting for its scan, for `game`.
QrLoginSession openQrLoginSession(Context& context, const std::string& game);
// The session whose `column` ("cid" or "confirm_id") is `value`, as stored.
std::optional<nlohmann::json> findQrLoginSession(Context& context, const char* column, const std::string& value);
// What the other client sees of a session: "waiting", "scanned", "confirmed", "refused", or
// "expired" once a session still waiting or scanned outlived its 5 minutes.
std::string qrLoginState(Context& context, const nlohmann::json& session);

// The other client's page on the activity server:
//   GET /app/qrlogin/                 opens a session (game "rk7gc") and answers 303 to its page
//   GET /app/qrlogin/?cid=C           the session's page: its QR picture, serial and state (the
//                                     page reloads itself every 2 seconds until the state is final)
//   GET /app/qrlogin/code.png?cid=C   the session's code as a QR picture
void addQrLoginPage(Router& router, Context& context);

// The QR code of `text` as a PNG picture: black modules on white, `scale` pixels a module, with
// a quiet zone of four modules. Empty when the text does not fit a QR code.
std::string qrCodePNG(const std::string& text, int scale);

}  // namespace services
