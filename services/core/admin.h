#pragma once
// The admin endpoints under /_admin/, answered on every service's port (loopback clients
// only, the service checks that):
//   POST /_admin/reset                         back to the seed (store, faults, skew, SMS, pushes)
//   GET  /_admin/sms?phone=P                   {"phone", "code"} of the last code sent, or 404
//   POST /_admin/push  token=T | alias=A, message=M (form, query or JSON body)
//                                              queues M for the device token or the alias
//   POST /_admin/sms-device  token=T           the device that receives the SMS sent (hex
//                                              device token; empty: none)
//   POST /_admin/skew?seconds=S                skew of the services' clock
//   POST /_admin/fault?service=N&kind=K&count=C&value=V
//                                              injects a fault into service N's next C replies
//                                              (N defaults to the service asked)
//   POST /_admin/release                       every reply a delay holds goes now; the delays
//                                              still pending are dropped
#include <string>

namespace services {

class Context;
class Router;

void addAdminRoutes(Router& router, Context& context);

// The queue key of a device token or an alias.
std::string pushTokenKey(const std::string& deviceToken);
std::string pushAliasKey(const std::string& alias);

}  // namespace services
