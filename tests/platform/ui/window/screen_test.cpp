/*
 * Tests that the main screen's size and scale and the configured system version set the device's
 * resolution class, and that resetting process state restores the default screen.
 */
#include "platform/ui/window/screen.h"

#include <gtest/gtest.h>

#include "platform/base/config.h"
#include "platform/base/process_state.h"
#include "tests/support/fixture.h"

namespace {

using ui::Device;
using ui::DeviceResolution;
using ui::Screen;

class ScreenTest : public test::KestrelTest {};

TEST_F(ScreenTest, ResolutionClassFollowsTheScreenHeightInPixels) {
  EXPECT_EQ(Screen::main().bounds(), ui::Rect(0, 0, 375, 667));
  // 375×667 points at scale 2 give 750×1334 pixels.
  EXPECT_EQ(Screen::main().pixelSize(), ui::Size(750, 1334));
  EXPECT_EQ(Screen::main().preferredScales(), (std::vector<double>{2, 3, 1}));
  EXPECT_EQ(Device::current().systemVersion, "9.0");
  EXPECT_DOUBLE_EQ(Device::current().systemVersionNumber(), 9.0);
  // The version is a setting a test (or a configuration) can lower.
  base::Config::set("device.system_version", "7.1.2");
  EXPECT_EQ(Device().systemVersion, "7.1.2");
  // "7.1.2" becomes 7.1: the major and first minor parts only.
  EXPECT_DOUBLE_EQ(Device().systemVersionNumber(), 7.1);
  struct Case {
    ui::Size size;
    double scale;
    DeviceResolution expected;
  };
  // The pixel heights 480, 960, 1136 and 1334 pick the class; the last two share PhoneTallHigh.
  const Case cases[] = {
      {{320, 480}, 1, DeviceResolution::PhoneStandard},
      {{320, 480}, 2, DeviceResolution::PhoneHigh},
      {{320, 568}, 2, DeviceResolution::PhoneTallHigh},
      {{375, 667}, 2, DeviceResolution::PhoneTallHigh},
  };
  for (const auto& c : cases) {
    Screen::setMain(c.size, c.scale);
    EXPECT_EQ(Device::current().resolution(), c.expected) << c.size.description() << " @" << c.scale;
  }
  Device::current().idiom = ui::UserInterfaceIdiom::Pad;
  // The pad idiom takes precedence over the phone screen's size.
  EXPECT_EQ(Device::current().resolution(), DeviceResolution::PadHigh);
}

TEST_F(ScreenTest, ResetPutsTheDefaultScreenBack) {
  Screen::setMain({320, 480}, 1);
  base::resetProcessState();
  // After the reset, the scale is back to the default of 2.
  EXPECT_EQ(Screen::main().scale(), 2);
}

}  // namespace
