#pragma once
// Wall and monotonic time. Real by default; tests install a virtual clock that only the
// run loop moves (RunLoop::advance), so timers and time-outs are tested without waiting.
#include <string>

namespace base {

class Clock {
 public:
  // Seconds since 1970-01-01 UTC, with microseconds. Includes the device skew, if any.
  static double now();
  // now() + offset for a caller that cuts it to whole seconds (a password period, seconds
  // left): its whole seconds are now()'s, its fraction may lag now()'s by a few milliseconds.
  // Cheaper than now(): the system's coarse clock (the time of its last tick) is read, and the
  // precise one only near a whole second, where the coarse one could still show the last.
  static double nowInWholeSeconds(double offset);
  // Seconds on a clock that never jumps; only differences mean anything.
  static double monotonic();

  static bool isVirtual();
  // Switches to virtual time starting at the given wall time.
  static void useVirtual(double wallStart = 1700000000.0);
  static void useReal();
  // Holds the real clock where it reads now and goes on in virtual time from there (a running
  // program lets a stretch of time pass at once, as the check of a still screen does).
  // resumeReal() then goes back to real time: the monotonic clock from where the virtual one got
  // to, so that it never goes back (it stays offset by the time passed), the wall clock the
  // system's again (as the services the program talks to see it).
  static void holdReal();
  static void resumeReal();
  // Moves virtual time forward (wall and monotonic together). No effect on a real clock.
  static void advanceVirtual(double seconds);
  // Sets the virtual wall time without moving monotonic time (a user changing the device clock).
  static void setVirtualWallTime(double wall);
  // A constant error of the device's wall clock, in seconds (real or virtual).
  static void setSkew(double seconds);
  static double skew();

  // IANA time-zone id used by date formatting ("Asia/Shanghai" by default).
  static std::string timeZone();
  static void setTimeZone(const std::string& zoneId);

  // Back to a real clock, no skew, the default time zone.
  static void reset();
};

}  // namespace base
