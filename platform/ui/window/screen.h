#pragma once
// The screen and the device, as the app reads them. The default screen is 375 × 667 points
// at scale 2; tests choose other sizes with Screen::setMain.
#include <string>
#include <vector>

#include "platform/ui/geometry/geometry.h"

namespace ui {

class Screen {
 public:
  // The screen the app runs on (a reset of the process state puts the default back).
  static Screen& main();
  static void setMain(const Size& size, double scale);

  Rect bounds() const { return Rect(Point(), size_); }
  double scale() const { return scale_; }
  // The image scales to look for, best first: the screen's own, then the others from
  // highest to lowest (3, 2, 1).
  std::vector<double> preferredScales() const;
  Size pixelSize() const { return Size(size_.width * scale_, size_.height * scale_); }

  Screen() = default;
  Screen(Size size, double scale) : size_(size), scale_(scale) {}

 private:
  Size size_{375, 667};
  double scale_ = 2;
};

enum class UserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

// Screen classes: 1 small phone screen (at most 480 pixels high), 2 phone screen up to 960
// pixels high, 3 taller phone screen, 4 and 5 tablet screens without and with a scale.
enum class DeviceResolution { PhoneStandard = 1, PhoneHigh = 2, PhoneTallHigh = 3, PadStandard = 4, PadHigh = 5 };

class Device {
 public:
  static Device& current();
  // The system version comes from the setting "device.system_version" ("9.0" when unset),
  // read when the device is first asked for; a test may lower it.
  Device();

  std::string model = "iPhone";
  std::string localizedModel = "iPhone";
  std::string name = "Kestrel Test Phone";
  std::string systemName = "iOS";
  std::string systemVersion;
  UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
  // Battery, orientation and proximity are not reported by this device.

  // The system version as a number ("7.1" → 7.1; 0 when it does not start with one).
  double systemVersionNumber() const;

  // The resolution class of the main screen for this device's idiom.
  DeviceResolution resolution() const;
};

}  // namespace ui
