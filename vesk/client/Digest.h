// MD5 digests of the site client: transferred files, host objects and the authentication input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qelv_vesk {

// False when the digest could not be made.
bool Md5Digest(const void* bytes, std::size_t length, std::uint8_t digest[16]);

// The authentication digest of a request made at `javaTime` (ms since 1970): the MD5 of the
// time rotated right by (time / divisor) mod 64 bits, as 8 bytes little-endian, followed by at
// most the first 248 bytes of the UTF-8 password.
bool AuthenticationDigest(std::uint64_t javaTime, std::uint64_t divisor, const std::string& utf8Password,
                          std::uint8_t digest[16]);

} // namespace qelv_vesk
