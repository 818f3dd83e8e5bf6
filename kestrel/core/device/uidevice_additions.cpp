/*
 * Reads the device's identity and the app bundle's identity for the rest of the app. The hardware
 * address of a named interface is found by walking the system's interface list for its link-layer
 * entry; both device identifiers are MD5 hashes of that address, one with the bundle identifier
 * appended. The idiom and resolution tests read the current device and the main screen, and the
 * model name comes from uname.
 */
#include "kestrel/core/device/uidevice_additions.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <cstdio>

#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/additions/nsstring_tvq_utilities.h"
#include "platform/base/log.h"
#include "platform/base/sandbox.h"

namespace UIDeviceIdentifierZG {

std::optional<std::string> hardwareAddress(const std::string& interfaceName) {
  // if_nametoindex gives 0 for a name no interface has, so an absent interface fails before the
  // interface list is read at all.
  if (if_nametoindex(interfaceName.c_str()) == 0) {
    base::log::warning("device", "Error: if_nametoindex error");
    return std::nullopt;
  }
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    base::log::warning("device", "Error: the interface list cannot be read");
    return std::nullopt;
  }
  std::optional<std::string> address;
  // The loop stops at the first usable entry, once address is set; the list is freed on every path
  // after getifaddrs succeeded.
  for (ifaddrs* entry = list; entry && !address; entry = entry->ifa_next) {
    // Only AF_PACKET entries carry a sockaddr_ll with the link-layer address; entries without an
    // address, of another family or of another interface are skipped.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || interfaceName != entry->ifa_name) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    // Only 6-byte addresses are formatted, so an interface whose entries all have another length
    // yields nothing.
    if (link->sll_halen != 6) continue;
    // 18 bytes hold six pairs of hex digits, five colons and the terminating null, as in
    // "0A:1B:2C:3D:4E:5F".
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", link->sll_addr[0], link->sll_addr[1],
                  link->sll_addr[2], link->sll_addr[3], link->sll_addr[4], link->sll_addr[5]);
    address = text;
  }
  freeifaddrs(list);
  return address;
}

std::optional<std::string> macaddress() { return hardwareAddress("en0"); }
std::optional<std::string> macAddress() { return macaddress(); }

std::optional<std::string> uniqueDeviceIdentifier() {
  auto mac = macaddress();
  if (!mac) return std::nullopt;
  // The bundle identifier is appended before hashing, so the same device gives a different
  // identifier in each app.
  std::string text = *mac + appId();
  if (text.empty()) return std::nullopt;
  return NSStringAdditions::MD5Hash(text);
}

std::optional<std::string> uniqueGlobalDeviceIdentifier() {
  auto mac = macaddress();
  if (!mac || mac->empty()) return std::nullopt;
  // Without the bundle identifier this hash is the same for every app on the device.
  return NSStringAdditions::MD5Hash(*mac);
}

std::string appId() { return base::Sandbox::bundleInfo().identifier; }
std::string appName() { return base::Sandbox::bundleInfo().displayName; }

std::string appVersion() {
  const auto& bundle = base::Sandbox::bundleInfo();
  // When the short version is not valid text, the build version is answered in its place.
  return NSStringNull::isValid(bundle.shortVersion) ? bundle.shortVersion : bundle.build;
}

bool supportMultitask() { return true; }
bool supportRunningInBackground() { return supportMultitask(); }

bool deviceIsiPad() { return ui::Device::current().idiom == ui::UserInterfaceIdiom::Pad; }

bool deviceIsiPhone5() {
  auto idiom = ui::Device::current().idiom;
  // An unspecified idiom is treated as a phone; a screen 568 high answers YES and one exactly 480
  // high answers NO.
  if (idiom != ui::UserInterfaceIdiom::Unspecified && idiom != ui::UserInterfaceIdiom::Phone) return false;
  return ui::Screen::main().bounds().height() > 480;
}

}  // namespace UIDeviceIdentifierZG

namespace UIDeviceResolutions {

ui::DeviceResolution currentResolution() { return ui::Device::current().resolution(); }
bool isRunningOniPhone5() { return currentResolution() == ui::DeviceResolution::PhoneTallHigh; }
bool isRunningOniPhone() { return ui::Device::current().idiom != ui::UserInterfaceIdiom::Pad; }

}  // namespace UIDeviceResolutions

namespace UIDeviceTVQUtilities {

std::string mobileName() {
  utsname name{};
  // An empty string when uname fails.
  if (uname(&name) != 0) return {};
  return name.machine;
}

}  // namespace UIDeviceTVQUtilities
