#pragma once
// What the app knows of the device and of itself: the hardware address and the identifiers
// made from it, the bundle's identity, idiom tests, the screen's resolution class and the
// hardware model.
#include <optional>
#include <string>

#include "platform/ui/window/screen.h"

namespace UIDeviceIdentifierZG {

// The hardware address of the interface "en0" as "XX:XX:XX:XX:XX:XX" (upper-case hex), or
// nothing when the device has no such interface.
std::optional<std::string> macaddress();
std::optional<std::string> macAddress();
// The same for any interface.
std::optional<std::string> hardwareAddress(const std::string& interfaceName);
// Lower-case hex MD5 of macaddress followed by the bundle identifier / of macaddress alone;
// nothing without a hardware address.
std::optional<std::string> uniqueDeviceIdentifier();
std::optional<std::string> uniqueGlobalDeviceIdentifier();
std::string appId();
std::string appName();
// The short version when it is a valid text, else the build version.
std::string appVersion();
// This platform always multitasks and the bundle has no exits-on-suspend setting: both YES.
bool supportMultitask();
bool supportRunningInBackground();
bool deviceIsiPad();
// NO for a known idiom other than phone; else whether the screen is taller than 480 points.
bool deviceIsiPhone5();

}  // namespace UIDeviceIdentifierZG

namespace UIDeviceResolutions {

// 1 phone ≤ 480 pixels high, 2 up to 960, 3 taller (every phone of 4 inches and up),
// 5 a tablet; an unknown idiom counts as a phone.
ui::DeviceResolution currentResolution();
bool isRunningOniPhone5();
bool isRunningOniPhone();

}  // namespace UIDeviceResolutions

namespace UIDeviceTVQUtilities {

// The hardware model identifier (the machine field of the system's name record).
std::string mobileName();

}  // namespace UIDeviceTVQUtilities
