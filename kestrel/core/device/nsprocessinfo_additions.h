#pragma once
// The process's CPU load.
namespace NSProcessInfoAdditions {

// CPU time the process used per second of real time since the previous call (since the
// process started on the first call): 1.0 is one fully used core. -1 when the process's
// figures cannot be read.
float cpuUsage();

}  // namespace NSProcessInfoAdditions
