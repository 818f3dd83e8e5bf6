/*
 * Keeps a local CA and a localhost server certificate in a private folder, reusing the files
 * already there when they still fit. A CA that is missing, does not match its key or expires
 * within a day is replaced, and its server certificate is deleted with it. The server certificate
 * is then reissued unless it is usable and verifies against the current CA's key. Keys are P-256
 * and are written atomically with mode 0600.
 */
#include "services/core/certificates.h"

#include <sys/stat.h>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "services/core/names.h"

namespace services {
namespace {

constexpr const char* kDomain = "kestrel-services.tls";
constexpr long kDay = 86400;

// One deleter for the three OpenSSL handle types, so each unique_ptr frees its handle with the
// matching call.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Certificate = std::unique_ptr<X509, Free>;
using Bio = std::unique_ptr<BIO, Free>;

bool failWith(base::Error* error, const std::string& message) {
  if (error) *error = base::Error(kDomain, 1, message);
  return false;
}

Key readKey(const std::string& path) {
  auto text = base::files::read(path);
  if (!text) return nullptr;
  // Parses from a memory BIO over the file's text; an unreadable file or bad PEM yields null.
  Bio bio(BIO_new_mem_buf(text->data(), static_cast<int>(text->size())));
  return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

Certificate readCertificate(const std::string& path) {
  auto text = base::files::read(path);
  if (!text) return nullptr;
  Bio bio(BIO_new_mem_buf(text->data(), static_cast<int>(text->size())));
  return Certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

std::string keyPem(EVP_PKEY* key) {
  Bio bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

std::string certificatePem(X509* certificate) {
  Bio bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), certificate);
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

// Usable: the key belongs to the certificate, which is valid for at least another day.
bool usable(X509* certificate, EVP_PKEY* key) {
  if (!certificate || !key || X509_check_private_key(certificate, key) != 1) return false;
  // The certificate must have started and must still be valid a day from now.
  time_t soon = time(nullptr) + kDay;
  return X509_cmp_time(X509_get0_notAfter(certificate), &soon) > 0 &&
         X509_cmp_current_time(X509_get0_notBefore(certificate)) < 0;
}

bool addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The issuer is passed so that authority key identifiers can be taken from it.
  X509V3_set_ctx(&ctx, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!extension) return false;
  bool ok = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return ok;
}

Certificate makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                            long days, bool authority) {
  Certificate certificate(X509_new());
  if (!certificate) return nullptr;
  X509_set_version(certificate.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // Sixteen random bytes with the top bit cleared, so the serial reads as a positive integer.
  serial[0] &= 0x7f;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
  BN_free(number);
  // Validity starts an hour in the past and runs for `days` days from now.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), days * kDay);
  X509_set_pubkey(certificate.get(), key);
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("kestrel-services"),
                             -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName), -1,
                             -1, 0);
  // With no issuer the certificate signs itself.
  X509* signer = issuer ? issuer : certificate.get();
  X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
  bool ok = addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
  if (authority) {
    ok = ok && addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0") &&
         addExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    ok = ok && addExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid:always") &&
         addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
         addExtension(certificate.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
         addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth") &&
         addExtension(certificate.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
  }
  // Signed with the issuer's key, or with its own key when self-signed.
  if (!ok || X509_sign(certificate.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0) return nullptr;
  return certificate;
}

}  // namespace

std::optional<TlsFiles> ensureCertificates(const std::string& folder, base::Error* error) {
  TlsFiles files{base::files::join(folder, "ca.pem"), base::files::join(folder, "ca.key"),
                 base::files::join(folder, "server.pem"), base::files::join(folder, "server.key")};
  if (!createPrivateFolder(folder)) {
    failWith(error, "cannot create " + folder);
    return std::nullopt;
  }

  Key caKey = readKey(files.caKey);
  Certificate ca = readCertificate(files.caCertificate);
  if (!usable(ca.get(), caKey.get())) {
    // The warning is given only when a CA file existed; a first start is silent.
    if (base::files::exists(files.caCertificate)) {
      base::log::warning("kestrel-services", "the CA under " + folder + " is unusable; making a new one");
    }
    caKey.reset(EVP_EC_gen("P-256"));
    ca = caKey ? makeCertificate(caKey.get(), "kestrel-services CA", nullptr, nullptr, 3650, true) : nullptr;
    if (!ca || !base::files::writeAtomic(files.caKey, keyPem(caKey.get()), 0600) ||
        !base::files::writeAtomic(files.caCertificate, certificatePem(ca.get()), 0600)) {
      failWith(error, "cannot create the CA under " + folder);
      return std::nullopt;
    }
    // Deleting the old server certificate forces the next step to issue one under the new CA.
    base::files::remove(files.serverCertificate);
  }

  Key serverKey = readKey(files.serverKey);
  Certificate server = readCertificate(files.serverCertificate);
  EVP_PKEY* caPublic = X509_get0_pubkey(ca.get());
  // A server certificate that is still valid but signed by an earlier CA is also replaced.
  bool serverOk = usable(server.get(), serverKey.get()) && caPublic && X509_verify(server.get(), caPublic) == 1;
  if (!serverOk) {
    serverKey.reset(EVP_EC_gen("P-256"));
    // The server certificate is valid for 825 days.
    server = serverKey ? makeCertificate(serverKey.get(), "localhost", ca.get(), caKey.get(), 825, false) : nullptr;
    if (!server || !base::files::writeAtomic(files.serverKey, keyPem(serverKey.get()), 0600) ||
        !base::files::writeAtomic(files.serverCertificate, certificatePem(server.get()) + certificatePem(ca.get()),
                                  0600)) {
      failWith(error, "cannot create the server certificate under " + folder);
      return std::nullopt;
    }
  }
  // Files an older start wrote are narrowed too.
  for (const auto* path : {&files.caCertificate, &files.caKey, &files.serverCertificate, &files.serverKey}) {
    ::chmod(path->c_str(), 0600);
  }
  return files;
}

}  // namespace services
