#include "vesk/client/Digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace qelv_vesk {

bool Md5Digest(const void* bytes, std::size_t length, std::uint8_t digest[16])
{
  unsigned size = 0;
  return EVP_Digest(bytes, length, digest, &size, EVP_md5(), nullptr) == 1 && size == 16;
}

bool AuthenticationDigest(std::uint64_t javaTime, std::uint64_t divisor, const std::string& utf8Password,
                          std::uint8_t digest[16])
{
  if (divisor == 0)
    return false;
  const int bits = static_cast<int>((javaTime / divisor) % 64);
  const std::uint64_t rotated = std::rotr(javaTime, bits);
  std::vector<std::uint8_t> input;
  for (int i = 0; i < 8; ++i)
    input.push_back(static_cast<std::uint8_t>(rotated >> (8 * i)));
  input.insert(input.end(), utf8Password.begin(),
               utf8Password.begin() + std::min<std::size_t>(utf8Password.size(), 248));
  return Md5Digest(input.data(), input.size(), digest);
}

} // namespace qelv_vesk
