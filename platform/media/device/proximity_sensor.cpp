/*
 * Keeps one shared sensor whose reported state combines the monitoring switch and the near flag.
 * Each setter records the old combined state, and changed() posts a notification only when that
 * state actually flips.
 */
#include "platform/media/device/proximity_sensor.h"

#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"

namespace media {

std::shared_ptr<ProximitySensor> ProximitySensor::shared() {
  static base::SingletonSlot<ProximitySensor> slot;
  return slot.get();
}

void ProximitySensor::setMonitoringEnabled(bool enabled) {
  bool before = state();
  monitoring_ = enabled;
  changed(before);
}

void ProximitySensor::simulateNear(bool near) {
  bool before = state();
  near_ = near;
  changed(before);
}

void ProximitySensor::changed(bool before) {
  if (state() == before) return;
  base::NotificationCenter::defaultCenter().post(kProximityStateDidChangeNotification, shared_from_this());
}

}  // namespace media
