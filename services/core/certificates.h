#pragma once
// The services' own certificate authority. On first start it creates, under a folder of the
// data directory, a CA (key + self-signed certificate) and a server certificate for
// 127.0.0.1, ::1 and localhost signed by it; later starts reuse both while they are valid.
// The folder is owner-only (0700), and so is every file in it (0600).
#include <optional>
#include <string>

#include "platform/base/error.h"

namespace services {

struct TlsFiles {
  std::string caCertificate;      // PEM: what clients trust
  std::string caKey;
  std::string serverCertificate;  // PEM: the server certificate followed by the CA's
  std::string serverKey;
};

// The files under `folder` ("ca.pem", "ca.key", "server.pem", "server.key"), created or
// renewed as needed.
std::optional<TlsFiles> ensureCertificates(const std::string& folder, base::Error* error = nullptr);

}  // namespace services
