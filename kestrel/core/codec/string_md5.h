#pragma once
// MD5 of a text as hexadecimal digits.
#include <string>

namespace NSStringMD5 {

// MD5 of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
std::string md5Encrypt(const std::string& text);

}  // namespace NSStringMD5
