/*
 * Keeps the main screen and the current device in singleton slots. Device::resolution classifies
 * the main screen by its height in pixels.
 */
#include "platform/ui/window/screen.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/config.h"
#include "platform/base/process_state.h"

namespace ui {

namespace {
base::SingletonSlot<Screen>& screenSlot() {
  static base::SingletonSlot<Screen> slot;
  return slot;
}
}  // namespace

Screen& Screen::main() { return *screenSlot().get(); }

void Screen::setMain(const Size& size, double scale) {
  // A scale of zero or below becomes 1.
  screenSlot().set(std::make_shared<Screen>(size, scale > 0 ? scale : 1));
}

std::vector<double> Screen::preferredScales() const {
  std::vector<double> out{scale_};
  // Scale 2, for example, gives {2, 3, 1}.
  for (double s : {3.0, 2.0, 1.0})
    if (s != scale_) out.push_back(s);
  return out;
}

Device& Device::current() {
  static base::SingletonSlot<Device> slot;
  return *slot.get();
}

Device::Device() : systemVersion(base::Config::get("device.system_version", "9.0")) {}

// strtod reads only the leading number, so "9.0.1" gives 9.0.
double Device::systemVersionNumber() const { return std::strtod(systemVersion.c_str(), nullptr); }

DeviceResolution Device::resolution() const {
  const Screen& s = Screen::main();
  if (idiom == UserInterfaceIdiom::Pad) return DeviceResolution::PadHigh;
  // A pad reports PadHigh whatever the screen. On a phone, the default 667 points × 2 = 1334
  // pixels is above 960, so PhoneTallHigh.
  double h = s.bounds().height() * s.scale();
  if (h <= 480) return DeviceResolution::PhoneStandard;
  if (h > 960) return DeviceResolution::PhoneTallHigh;
  return DeviceResolution::PhoneHigh;
}

}  // namespace ui
