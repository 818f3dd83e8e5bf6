/*
 * Keeps a 32-byte key in an owner-only file and uses it to seal and open values with AES-256-GCM
 * through OpenSSL. openKeyFile first reads an existing key through readKey. When no key file
 * exists, it writes random bytes under a temporary name, hard-links that file into place and then
 * rereads whichever key won the link. seal emits version byte, nonce, ciphertext and tag as one
 * string; open checks that layout, splits it and lets the GCM tag check reject altered bytes,
 * another key or other associated data. Every seal and open builds its own cipher context, so a
 * SecretBox holds only its key, which the destructor wipes.
 */
#include "platform/store/secret_box.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "platform/base/files.h"

namespace store {
namespace {

// Leading byte of every sealed value; open rejects any other first byte.
constexpr unsigned char kVersion = 0x01;
// Set explicitly through SET_IVLEN in both seal and open. seal draws a fresh random nonce each
// time, so two seals of one plaintext give different output.
constexpr std::size_t kNonceSize = 12;
// Sealed values are always 1 + 12 + 16 = 29 bytes longer than their plaintext.
constexpr std::size_t kTagSize = 16;
constexpr const char* kDomain = "store.secret";

base::Error keyError(const std::string& message) { return base::Error(kDomain, 1, message); }

// Reads exactly the key from an existing file; nothing when it is not a key file.
std::optional<std::string> readKey(const std::string& path, bool* missing) {
  *missing = false;
  // With O_NOFOLLOW a symbolic link fails to open and counts as not missing, so it is reported as
  // unreadable rather than followed. Only ENOENT marks the file as absent, the one case in which
  // openKeyFile creates a key.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    *missing = errno == ENOENT;
    return std::nullopt;
  }
  struct stat info{};
  std::string key;
  // Only a regular file of exactly kKeySize bytes counts as a key. A failed fstat, a directory or
  // any other size leaves key empty and yields nothing.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == static_cast<off_t>(SecretBox::kKeySize)) {
    // Clears group and other bits on the open descriptor, bringing a loosened key file back to
    // 0600.
    if (info.st_mode & 077) ::fchmod(fd, 0600);
    key.resize(SecretBox::kKeySize);
    std::size_t done = 0;
    // read may return fewer bytes than asked; the loop stops on end of file or an error.
    while (done < key.size()) {
      ssize_t n = ::read(fd, key.data() + done, key.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // A short read empties key, so a partial key is never returned.
    if (done != key.size()) key.clear();
  }
  ::close(fd);
  if (key.empty()) return std::nullopt;
  return key;
}

// Loops over partial writes; a write returning 0 or -1 ends it with false.
bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Scoped owner of one OpenSSL context; ctx is null if allocation failed, and freeing in the
// destructor covers every early return.
struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

// Failure gives an empty string, which callers detect by comparing sizes; a count of 0 skips
// RAND_bytes.
std::string randomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  if (count && RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
    return {};
  }
  return bytes;
}

base::Result<SecretBox> SecretBox::openKeyFile(const std::string& path) {
  using R = base::Result<SecretBox>;
  bool missing = false;
  // An existing file that is not a key is an error and is left as it is, never replaced.
  if (auto key = readKey(path, &missing)) return R::success(SecretBox(std::move(*key)));
  if (!missing) return R::failure(keyError("the key file is unreadable or not a key: " + path));

  auto folder = base::files::deletingLastComponent(path);
  if (!base::files::isDirectory(folder)) {
    if (!base::files::createDirectories(folder)) return R::failure(keyError("cannot create " + folder));
    ::chmod(folder.c_str(), 0700);
  }
  // Failing RAND_bytes gives an empty string, caught by the size check.
  auto key = randomBytes(kKeySize);
  if (key.size() != kKeySize) return R::failure(keyError("no random bytes for a key"));
  // Written in full under a private name, then linked into place: link() fails when
  // another process got there first, and then its key is the one to use.
  static std::atomic<unsigned> counter{0};
  // Pid plus a per-process counter gives each thread and process its own name, e.g. path "k", pid
  // 42, first call: "k.new.42.0".
  std::string temp = path + ".new." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  ::unlink(temp.c_str());
  // O_EXCL with 0600 means the file is created here, owner-only from the start.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return R::failure(keyError("cannot create the key file " + path));
  // fsync makes the key bytes reach the disk before the name path can point at them.
  bool written = writeAll(fd, key) && ::fsync(fd) == 0;
  ::close(fd);
  bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
  // Saved at once because the unlink below may overwrite errno.
  int linkErrno = errno;
  ::unlink(temp.c_str());
  // Wipes the local copy; the key returned is always the one reread from path.
  OPENSSL_cleanse(key.data(), key.size());
  if (!written) return R::failure(keyError("cannot write the key file " + path));
  // EEXIST means another process linked its key first; rereading path below then gives both
  // processes the same key.
  if (!linked && linkErrno != EEXIST) return R::failure(keyError("cannot create the key file " + path));
  if (auto stored = readKey(path, &missing)) return R::success(SecretBox(std::move(*stored)));
  return R::failure(keyError("the key file is unreadable or not a key: " + path));
}

SecretBox::~SecretBox() {
  // Each copy wipes its own bytes before the string memory is released.
  if (!key_.empty()) OPENSSL_cleanse(key_.data(), key_.size());
}

std::optional<std::string> SecretBox::seal(const std::string& plaintext, const std::string& associatedData) const {
  auto nonce = randomBytes(kNonceSize);
  if (nonce.size() != kNonceSize || key_.size() != kKeySize) return std::nullopt;
  CipherContext c;
  if (!c.ctx) return std::nullopt;
  auto* key = reinterpret_cast<const unsigned char*>(key_.data());
  auto* iv = reinterpret_cast<const unsigned char*>(nonce.data());
  // Cipher first, then the 12-byte nonce length, then key and nonce, as GCM with a set IV length
  // needs.
  if (EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
      EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key, iv) != 1) {
    return std::nullopt;
  }
  int length = 0;
  // Associated data goes in with a null output buffer; empty data is skipped, so sealing with ""
  // is the same as sealing with none.
  if (!associatedData.empty() &&
      EVP_EncryptUpdate(c.ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(associatedData.data()),
                        static_cast<int>(associatedData.size())) != 1) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(1 + kNonceSize + plaintext.size() + kTagSize);
  out.push_back(static_cast<char>(kVersion));
  out += nonce;
  // Sixteen spare bytes of headroom; GCM writes exactly as many bytes as it reads, so written +
  // final equals the plaintext size.
  std::string body(plaintext.size() + 16, '\0');
  int written = 0;
  if (!plaintext.empty() &&
      EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(body.data()), &written,
                        reinterpret_cast<const unsigned char*>(plaintext.data()), static_cast<int>(plaintext.size())) != 1) {
    return std::nullopt;
  }
  int final = 0;
  // Writes nothing more for GCM but must run before the tag can be read.
  if (EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(body.data()) + written, &final) != 1) {
    return std::nullopt;
  }
  body.resize(static_cast<std::size_t>(written + final));
  std::string tag(kTagSize, '\0');
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag.data()) != 1) {
    return std::nullopt;
  }
  out += body;
  out += tag;
  return out;
}

std::optional<std::string> SecretBox::open(const std::string& sealed, const std::string& associatedData) const {
  // 29 bytes is the smallest value seal produces, from an empty plaintext.
  if (sealed.size() < 1 + kNonceSize + kTagSize || static_cast<unsigned char>(sealed[0]) != kVersion) {
    return std::nullopt;
  }
  if (key_.size() != kKeySize) return std::nullopt;
  auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data() + 1);
  // E.g. a 40-byte value gives 40 - 1 - 12 - 16 = 11 ciphertext bytes.
  std::string body = sealed.substr(1 + kNonceSize, sealed.size() - 1 - kNonceSize - kTagSize);
  std::string tag = sealed.substr(sealed.size() - kTagSize);
  CipherContext c;
  if (!c.ctx) return std::nullopt;
  if (EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
      EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key_.data()), nonce) != 1) {
    return std::nullopt;
  }
  int length = 0;
  if (!associatedData.empty() &&
      EVP_DecryptUpdate(c.ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(associatedData.data()),
                        static_cast<int>(associatedData.size())) != 1) {
    return std::nullopt;
  }
  std::string plain(body.size() + 16, '\0');
  int written = 0;
  if (!body.empty() &&
      EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &written,
                        reinterpret_cast<const unsigned char*>(body.data()), static_cast<int>(body.size())) != 1) {
    return std::nullopt;
  }
  // The expected tag must be set before DecryptFinal, which does the check.
  if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) != 1) {
    return std::nullopt;
  }
  int final = 0;
  // A tag mismatch fails here; the unauthenticated plaintext already written is wiped before
  // returning nothing.
  if (EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + written, &final) != 1) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  plain.resize(static_cast<std::size_t>(written + final));
  return plain;
}

}  // namespace store
