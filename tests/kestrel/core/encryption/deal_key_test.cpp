/*
 * Tests the RSA encryption of request parameters, using a generated 1024-bit key put in config as
 * activity.public_key and activity.private_key. DealKey turns JSON into base64 cipher text in
 * blocks and back. TVQGameDornellAPI wraps that text in a "data" field. The tests cover the sizes
 * per block, randomised output, wrong or missing keys, and RsaKeyPair's exports and size helpers.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/encryption/deal_key.h"
#include "kestrel/core/codec/rsa_key_pair.h"
#include "kestrel/core/network/http_clients.h"
#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;

struct KeyPem {
  std::string publicKey;
  std::string privateKey;
};

// The public key is written as a PUBKEY PEM and the private key in the traditional form, which
// gives the "BEGIN RSA PRIVATE KEY" header checked below. Return values are not checked.
KeyPem generateKey(unsigned bits = 1024) {
  EVP_PKEY* pkey = EVP_RSA_gen(bits);
  KeyPem pem;
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(bio, pkey);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  pem.publicKey.assign(data, static_cast<size_t>(n));
  BIO_free(bio);
  bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey_traditional(bio, pkey, nullptr, nullptr, 0, nullptr, nullptr);
  n = BIO_get_mem_data(bio, &data);
  pem.privateKey.assign(data, static_cast<size_t>(n));
  BIO_free(bio);
  EVP_PKEY_free(pkey);
  return pem;
}

const KeyPem& testKey() {
  // Static, so the slow generation happens once and every test shares the key.
  static const KeyPem key = generateKey();
  return key;
}

class DealKeyTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    base::Config::set("activity.public_key", testKey().publicKey);
    base::Config::set("activity.private_key", testKey().privateKey);
  }
};

TEST_F(DealKeyTest, BlocksOf86BytesBecome128ByteCipherBlocks) {
  struct Case {
    size_t jsonLength;
    size_t base64Length;
  };
  // Traced with 128-byte blocks: 86 plain bytes fill one block, which is 128 cipher bytes or 172
  // base64 chars. 87 to 172 bytes take two blocks (256 bytes, 344 chars), and 173 bytes take three
  // (384 bytes, 512 chars).
  for (auto c : {Case{2, 172}, Case{86, 172}, Case{87, 344}, Case{172, 344}, Case{173, 512}}) {
    json parameters = json::object();
    // {"k":"…"} adds 8 characters around the string, so the dump is exactly jsonLength long.
    if (c.jsonLength > 2) parameters["k"] = std::string(c.jsonLength - 8, 'x');
    ASSERT_EQ(parameters.dump().size(), c.jsonLength);
    auto cipher = DealKey::encryptFile(parameters);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), c.base64Length) << c.jsonLength;
    EXPECT_EQ(DealKey::decryptFile(*cipher), parameters.dump());
  }
}

TEST_F(DealKeyTest, CipherIsRandomisedAndCarriesUtf8) {
  json parameters = {{"account", "玩家一号"}, {"uuid", "u-1"}, {"n", 3}};
  auto first = TVQGameDornellAPI::encryptParametersToString(parameters);
  auto second = TVQGameDornellAPI::encryptParametersToString(parameters);
  ASSERT_TRUE(first && second);
  // The same parameters give different cipher text each time, yet both decrypt back.
  EXPECT_NE(*first, *second);
  auto body = TVQGameDornellAPI::encryptParameters(parameters);
  ASSERT_TRUE(body);
  // The body is a single-key object, and it decrypts directly or as {"data": text}.
  EXPECT_EQ(body->size(), 1u);
  EXPECT_EQ(TVQGameDornellAPI::decryptParameters(*body), parameters);
  EXPECT_EQ(TVQGameDornellAPI::decryptParameters({{"data", *first}}), parameters);
  EXPECT_FALSE(TVQGameDornellAPI::decryptParameters({{"data", 5}}));
  EXPECT_FALSE(TVQGameDornellAPI::decryptParameters({{"data", "not base64!"}}));
  // 100 base64 chars are 75 bytes, less than one 128-byte block.
  EXPECT_FALSE(DealKey::decryptFile(first->substr(0, 100)));  // a short last block fails
}

TEST_F(DealKeyTest, MissingOrWrongKeysGiveNothing) {
  auto other = generateKey(1024);
  auto cipher = DealKey::encryptFile({{"a", 1}});
  ASSERT_TRUE(cipher);
  base::Config::set("activity.private_key", other.privateKey);
  // A private key that does not match the public one gives nothing.
  EXPECT_FALSE(DealKey::decryptFile(*cipher));

  // A key may also be given as the path of a PEM file.
  auto path = base::files::join(root(), "public.pem");
  ASSERT_TRUE(base::files::writeAtomic(path, other.publicKey));
  base::Config::set("activity.public_key", path);
  auto viaFile = DealKey::encryptFile({{"a", 1}});
  ASSERT_TRUE(viaFile);
  // The public key from the file matches the other private key still set above, so the round trip
  // works.
  EXPECT_EQ(DealKey::decryptFile(*viaFile), R"({"a":1})");

  base::Config::set("activity.public_key", "-----BEGIN PUBLIC KEY-----\ngarbage\n-----END PUBLIC KEY-----\n");
  EXPECT_FALSE(DealKey::encryptFile({{"a", 1}}));
  EXPECT_FALSE(TVQGameDornellAPI::encryptParameters({{"a", 1}}));
  base::Config::unset("activity.public_key");
  EXPECT_FALSE(DealKey::encryptFile({{"a", 1}}));
  base::Config::set("activity.public_key", other.publicKey);
  // The byte 0xff is not valid UTF-8, so the JSON cannot be written and nothing is encrypted.
  EXPECT_FALSE(DealKey::encryptFile({{"bad", "\xff"}}));  // not writable as JSON
}

TEST_F(DealKeyTest, KeyPairExportsAndSizes) {
  RsaKeyPair key;
  EXPECT_FALSE(key.PublicKey());
  EXPECT_FALSE(key.LoadPublicKey("nothing"));
  ASSERT_TRUE(key.LoadPrivateKey(testKey().privateKey));
  EXPECT_EQ(key.modulusSize(), 128);
  // Traced: 87 bytes need 2 blocks of 128, so 256; going back, 2 blocks hold 2 × 86 = 172 bytes.
  EXPECT_EQ(EncryptedSize(87, key), 256u);
  EXPECT_EQ(DecryptedSize(256, key), 172u);
  EXPECT_NE(key.PrivateKey()->find("BEGIN RSA PRIVATE KEY"), std::string::npos);
  EXPECT_EQ(*key.PublicKey(), testKey().publicKey);
}

}  // namespace
