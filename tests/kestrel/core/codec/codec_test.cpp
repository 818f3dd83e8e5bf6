/*
 * Checks the app's codec helpers against known answers: MD5 through several wrappers, Base64 in a
 * lenient app form and a strict UTF-8 form, hex text both ways, percent escaping, and AES with a
 * key cut or zero-padded to 16 bytes. Helpers that should agree are run side by side on the same
 * inputs, so one drifting from the others fails here. SecurityUtil's AES takes its key from
 * base::Config, so the last test checks the default key before changing it.
 */
#include <gtest/gtest.h>

#include "kestrel/core/codec/data_additions.h"
#include "kestrel/core/codec/data_encryption.h"
#include "kestrel/core/codec/encode_decode_helper.h"
#include "kestrel/core/codec/encryption_decrypt_helper.h"
#include "kestrel/core/codec/security_util.h"
#include "kestrel/core/codec/string_md5.h"
#include "platform/base/config.h"
#include "tests/support/fixture.h"

namespace {

using Data = std::vector<std::uint8_t>;

// Both copy bytes one to one with no encoding conversion.
Data bytes(const std::string& s) { return Data(s.begin(), s.end()); }
std::string text(const Data& d) { return std::string(d.begin(), d.end()); }

class CodecTest : public test::KestrelTest {};

TEST_F(CodecTest, DigestsMatchKnownAnswers) {
  struct Case {
    std::string input;
    std::string md5;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {"\xe7\xbd\x91", "6ebcee9721e9e2afc6c41b2d10941813"},
  };
  for (const auto& c : cases) {
    // md5Encrypt and encryptMD5String return uppercase hex, while MD5HexDigest returns lowercase.
    std::string upper = c.md5;
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(NSStringMD5::md5Encrypt(c.input), upper) << c.input;
    EXPECT_EQ(SecurityUtil::encryptMD5String(c.input), upper) << c.input;
    EXPECT_EQ(NSDataAdditions::MD5HexDigest(bytes(c.input)), c.md5) << c.input;
    auto raw = NSDataAdditions::MD5Digest(bytes(c.input));
    ASSERT_EQ(raw.size(), 16u);
    // hex returns an optional; for 16 bytes it always holds text.
    EXPECT_EQ(*EncryptionDecryptHelper::hex(raw, true), c.md5);
  }
}

TEST_F(CodecTest, AppBase64EncodesAndDecodesLeniently) {
  // Padding follows input length: 1 byte gives two '=' signs, 2 bytes one, 3 bytes none.
  const std::pair<std::string, std::string> encodings[] = {
      {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {"\xff\xfe\xfd", "//79"},
  };
  for (const auto& [plain, encoded] : encodings) {
    EXPECT_EQ(EncryptionDecryptHelper::base64StringFromData(bytes(plain)), encoded);
    EXPECT_EQ(NSDataAdditions::base64String(bytes(plain)), encoded);
    EXPECT_EQ(SecurityUtil::encodeBase64Data(bytes(plain)), encoded);
    EXPECT_EQ(text(EncryptionDecryptHelper::dataFromBase64String(encoded)), plain);
  }
  // The lenient decoder skips whitespace, stray '=' and symbols, and drops bits that do not fill a
  // byte ("YWJjZ" gives "abc", "Y" gives nothing), but a non-ASCII byte empties the whole result.
  const std::pair<std::string, std::string> lenient[] = {
      {"YW Jj", "abc"},      {"YWJj==", "abc"}, {"YWJjZ", "abc"},  {"Y=W=J=j", "abc"},
      {"YW\r\nJj\n", "abc"}, {"YWI", "ab"},     {"YQ", "a"},       {"Y", ""},
      {"YWJj\xc3\xa9", ""},  {"*#!", ""},
  };
  for (const auto& [encoded, plain] : lenient) {
    EXPECT_EQ(text(NSDataAdditions::dataWithBase64String(encoded)), plain) << encoded;
  }
  // A long buffer: no line breaks in the output, and the round trip is exact.
  Data big(1000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
  auto encoded = EncryptionDecryptHelper::base64StringFromData(big);
  // 1000 bytes need 334 groups of 4, so 1336 characters.
  EXPECT_EQ(encoded.size(), 4u * ((big.size() + 2) / 3));
  EXPECT_EQ(encoded.find('\n'), std::string::npos);
  EXPECT_EQ(EncryptionDecryptHelper::dataFromBase64String(encoded), big);
}

TEST_F(CodecTest, PublishedBase64IsStrictAndReadsUtf8) {
  // Strict decoding returns none for characters outside the alphabet, padding before the end, or
  // bytes that are not valid UTF-8.
  EXPECT_EQ(SecurityUtil::encodeBase64String("\xe4\xb8\xad\xe6\x96\x87"), "5Lit5paH");
  EXPECT_EQ(SecurityUtil::decodeBase64String("5Lit5paH"), "\xe4\xb8\xad\xe6\x96\x87");
  EXPECT_EQ(SecurityUtil::decodeBase64String("YWI="), "ab");
  EXPECT_EQ(SecurityUtil::decodeBase64Data(bytes("YQ==")), "a");
  EXPECT_EQ(SecurityUtil::decodeBase64String(""), "");
  EXPECT_FALSE(SecurityUtil::decodeBase64String("YW*j"));   // not Base64
  EXPECT_FALSE(SecurityUtil::decodeBase64String("Y=Jj"));   // padding inside
  EXPECT_FALSE(SecurityUtil::decodeBase64String("//79"));   // not UTF-8
}

TEST_F(CodecTest, HexText) {
  // true selects lowercase; empty data gives none.
  EXPECT_EQ(EncryptionDecryptHelper::hex(Data{0x0A, 0xFF}, true), "0aff");
  EXPECT_EQ(EncryptionDecryptHelper::hex(Data{0x0A, 0xFF}, false), "0AFF");
  EXPECT_FALSE(EncryptionDecryptHelper::hex(Data{}, true));
  // Text to bytes drops a trailing odd digit and reads invalid digits as 0: "zz1g" gives 0x00,
  // 0x10. "7" gives empty data, but empty text gives none.
  EXPECT_EQ(EncryptionDecryptHelper::hex(std::string("0aFf1")), (Data{0x0A, 0xFF}));
  EXPECT_EQ(EncryptionDecryptHelper::hex(std::string("zz1g")), (Data{0x00, 0x10}));
  EXPECT_EQ(EncryptionDecryptHelper::hex(std::string("7")), Data{});
  EXPECT_FALSE(EncryptionDecryptHelper::hex(std::string()));
}

TEST_F(CodecTest, PercentEncodingAndDecoding) {
  // Unreserved characters pass through, everything else becomes uppercase %XX, and UTF-8 text is
  // escaped one byte at a time.
  const std::pair<std::string, std::string> encodings[] = {
      {"a~b c", "a~b%20c"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
      {"\xe4\xb8\xad", "%E4%B8%AD"},
      {"", ""},
  };
  for (const auto& [plain, encoded] : encodings) {
    EXPECT_EQ(EncodeDecodeHelper::encodeToPercentEscapeString(plain), encoded);
    EXPECT_EQ(NSStringUrlEncoding::URLEncodedString(plain), encoded);
    EXPECT_EQ(NSStringUrlEncoding::URLDecodedString(encoded), plain);
  }
  // '+' stays literal, lowercase escapes decode, and malformed escapes such as "%zz" or a trailing
  // "%4" are kept as text; the result is none when decoded bytes are not valid UTF-8.
  EXPECT_EQ(EncodeDecodeHelper::decodedUrlString("a+b%2b%zz%4"), "a+b+%zz%4");
  EXPECT_EQ(EncodeDecodeHelper::decodedUrlString("%e4%b8%ad"), "\xe4\xb8\xad");
  EXPECT_FALSE(EncodeDecodeHelper::decodedUrlString("%FF"));      // not UTF-8
  EXPECT_FALSE(EncodeDecodeHelper::decodedUrlString("%E4%B8"));   // truncated sequence
  EXPECT_FALSE(EncodeDecodeHelper::decodedUrlString("%ED%A0%80"));  // a surrogate
}

TEST_F(CodecTest, AesRoundTripsAndRejectsBadInput) {
  // FIPS-197 appendix C.1 vector, through the key rule (16 key bytes).
  auto key = std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16);
  Data block = *EncryptionDecryptHelper::hex(std::string("00112233445566778899aabbccddeeff"));
  auto cipher = NSDataEncryption::AES256EncryptWithKey(block, key);
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), 32u);  // a full padding block after 16 bytes
  // The first block must equal the published ciphertext for this key and plaintext.
  EXPECT_EQ(EncryptionDecryptHelper::hex(Data(cipher->begin(), cipher->begin() + 16), true),
            "69c4e0d86a7b0430d8cdb78070b4c55a");
  EXPECT_EQ(NSDataEncryption::AES256DecryptWithKey(*cipher, key), block);

  // A wrong key may fail the padding check or yield other bytes; either outcome is accepted.
  auto other = NSDataEncryption::AES256DecryptWithKey(*cipher, "another key");
  EXPECT_TRUE(!other || *other != block);
  // Ciphertext that is empty or not a multiple of 16 bytes gives none.
  EXPECT_FALSE(NSDataEncryption::AES256DecryptWithKey(Data(15, 1), key));
  EXPECT_FALSE(NSDataEncryption::AES256DecryptWithKey(Data{}, key));

  // A short key text is zero-padded; only the first 16 bytes count.
  EXPECT_EQ(NSDataEncryption::AES256EncryptWithKey(bytes("x"), "riziroro"),
            NSDataEncryption::AES256EncryptWithKey(bytes("x"), std::string("riziroro\0\0\0", 11)));
  EXPECT_EQ(NSDataEncryption::AES256EncryptWithKey(bytes("x"), "0123456789abcdefIGNORED"),
            NSDataEncryption::AES256EncryptWithKey(bytes("x"), "0123456789abcdef"));
  // Empty plaintext still produces one 16-byte padding block.
  EXPECT_EQ(NSDataEncryption::AES256EncryptWithKey(Data{}, "k")->size(), 16u);
}

TEST_F(CodecTest, SecurityUtilAesUsesConfiguredKey) {
  auto cipher = SecurityUtil::encryptAESData("\xe4\xb8\xad hello");
  ASSERT_TRUE(cipher);
  // The default configured key gives the same ciphertext as "riziroro" passed directly.
  EXPECT_EQ(cipher, NSDataEncryption::AES256EncryptWithKey(bytes("\xe4\xb8\xad hello"), "riziroro"));
  EXPECT_EQ(SecurityUtil::decryptAESData(*cipher), "\xe4\xb8\xad hello");
  base::Config::set("security.aes_key", "another");
  // Changing the config changes the ciphertext, so the key is read on each call.
  EXPECT_NE(SecurityUtil::encryptAESData("\xe4\xb8\xad hello"), cipher);
  // Seven bytes cannot be a whole block, so decryption gives none.
  EXPECT_FALSE(SecurityUtil::decryptAESData(Data(7, 0)));
}

}  // namespace
