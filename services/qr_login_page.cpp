/*
 * Serves the browser side of a QR-code login and draws its QR pictures. A visit without a cid
 * opens a session and redirects to the page carrying its cid. That page embeds code.png for the
 * same cid and, while the session is waiting or scanned, reloads every two seconds, so each reload
 * asks qrLoginState again. The picture is rebuilt from the stored session's cid and game on each
 * request, encoded by libqrencode and written as a grayscale PNG by libpng into a string.
 */
#include <png.h>
#include <qrencode.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/base/json.h"
#include "services/core/service.h"
#include "services/qr_login.h"

namespace services {
namespace {

// Pixels per QR module on the page; a version-1 code of 21 modules draws (21 + 8) × 8 = 232 pixels
// square.
constexpr int kQrPageModuleSize = 8;

// Any state other than the four named ones, which here means "expired", gets the expired text.
std::string qrPageStateText(const std::string& state, const std::string& account) {
  if (state == "waiting") return "请用手机上的“扫码登录”扫描二维码";
  if (state == "scanned") return "已扫码，请在手机上确认登录";
  if (state == "confirmed") return "已登录：" + account;
  if (state == "refused") return "已在手机上拒绝登录";
  return "二维码已过期";
}

// Title and body go into the HTML unescaped, so callers escape whatever came from the request or
// the store; no-store keeps a browser from showing a stale state on reload.
Reply qrPage(const std::string& title, const std::string& body, bool refreshes) {
  std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title>";
  if (refreshes) html += "<meta http-equiv=\"refresh\" content=\"2\">";
  html += "</head><body style=\"font-family: sans-serif; text-align: center\"><h1>" + title + "</h1>" + body +
          "<p><a href=\"/app/qrlogin/\">换一个二维码</a></p></body></html>";
  Reply reply = Reply::text(std::move(html), "text/html; charset=utf-8");
  reply.header("Cache-Control", "no-store");
  return reply;
}

}  // namespace

std::string qrCodePNG(const std::string& text, int scale) {
  // Version 0 lets libqrencode pick the smallest version that holds the text at level M in 8-bit
  // mode; a null result, as for text too long, becomes the empty string the page turns into a 500.
  QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return {};
  // The side adds four quiet modules on each edge before scaling.
  const int modules = code->width, side = (modules + 8) * scale;
  std::vector<png_byte> pixels(static_cast<size_t>(side) * side, 255);
  for (int y = 0; y < modules; ++y)
    for (int x = 0; x < modules; ++x)
      if (code->data[y * modules + x] & 1)
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) pixels[static_cast<size_t>((y + 4) * scale + dy) * side + (x + 4) * scale + dx] = 0;
  QRcode_free(code);

  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back here, so a failure while writing frees both structs and
  // answers empty.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp writer, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(writer))->append(reinterpret_cast<const char*>(data), length);
      },
      nullptr);
  png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < side; ++y) png_write_row(png, &pixels[static_cast<size_t>(y) * side]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

void addQrLoginPage(Router& router, Context& context) {
  router.get("/app/qrlogin/", [&context](Request& request) {
    std::string cid = request.parameter("cid", "");
    if (cid.empty()) {
      auto session = openQrLoginSession(context, kQrLoginDefaultGame);
      // Redirecting with 303 puts the cid in the address, so the page's own reloads keep polling
      // the same session instead of opening new ones.
      Reply reply = Reply::text("", "", 303);
      reply.header("Location", "/app/qrlogin/?cid=" + session.cid);
      reply.header("Cache-Control", "no-store");
      return reply;
    }
    auto session = findQrLoginSession(context, "cid", cid);
    if (!session) return qrPage("扫码登录", "<p>二维码已失效</p>", false);
    std::string state = qrLoginState(context, *session);
    std::string account = base::JSON::string(*session, "account");
    std::string body = "<p><img src=\"code.png?cid=" + htmlEscaped(cid) + "\" alt=\"二维码\"></p>";
    body += "<p>序列号：" + std::to_string(base::JSON::integer(*session, "serial")) + "</p>";
    body += "<p id=\"state\" data-state=\"" + state + "\">" + htmlEscaped(qrPageStateText(state, account)) + "</p>";
    // Reloading stops once the state is final.
    return qrPage("扫码登录", body, state == "waiting" || state == "scanned");
  });
  router.get("/app/qrlogin/code.png", [&context](Request& request) {
    auto session = findQrLoginSession(context, "cid", request.parameter("cid", ""));
    if (!session) return Reply::error(404, "no such session");
    const std::string code = qrLoginCode(base::JSON::string(*session, "cid"), base::JSON::string(*session, "game"));
    std::string png = qrCodePNG(code, kQrPageModuleSize);
    if (png.empty()) return Reply::error(500, "cannot draw the code");
    return Reply::text(std::move(png), "image/png");
  });
}

}  // namespace services
