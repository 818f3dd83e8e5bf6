#pragma once
// The proximity sensor: whether the phone is held to the user's ear. Only while monitoring is
// on does it report; each change posts kProximityStateDidChangeNotification on the main
// thread (object: the sensor). Tests move the phone with simulateNear().
#include <memory>

namespace media {

inline constexpr const char* kProximityStateDidChangeNotification = "ProximityStateDidChangeNotification";

class ProximitySensor : public std::enable_shared_from_this<ProximitySensor> {
 public:
  static std::shared_ptr<ProximitySensor> shared();

  bool isMonitoringEnabled() const { return monitoring_; }
  // Turning monitoring off reports "far" from then on.
  void setMonitoringEnabled(bool enabled);
  // True when something is near the sensor (and monitoring is on).
  bool state() const { return monitoring_ && near_; }

  // Test control: the phone is (or is no longer) held to the ear.
  void simulateNear(bool near);

 private:
  void changed(bool before);
  bool monitoring_ = false;
  bool near_ = false;
};

}  // namespace media
