#include "pemrin/enrolment/Base64.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace {

// The value of an alphabet character, or -1.
int Sextet(char c)
{
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

} // namespace

std::vector<unsigned char> Base64Decode(const std::string& text)
{
  std::vector<unsigned char> bytes;
  bytes.reserve((text.size() + 3) / 4 * 3);
  unsigned group = 0;
  int pending = 0;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const int v = Sextet(text[i]);
    if (v < 0)
      break;
    group = (group << 6) | static_cast<unsigned>(v);
    if (++pending == 4) {
      bytes.push_back(static_cast<unsigned char>(group >> 16));
      bytes.push_back(static_cast<unsigned char>(group >> 8));
      bytes.push_back(static_cast<unsigned char>(group));
      group = 0;
      pending = 0;
    }
  }
  if (pending == 1)
    throw std::runtime_error("unexpected end base64 block sequence");
  if (pending > 1) {
    for (int missing = 4 - pending; missing > 0; --missing, ++i) {
      if (i >= text.size())
        throw std::runtime_error("unexpected end of base64 stream");
      if (text[i] != '=')
        throw std::runtime_error("expecting '=' for base64 stream");
      group <<= 6;
    }
    bytes.push_back(static_cast<unsigned char>(group >> 16));
    if (pending == 3)
      bytes.push_back(static_cast<unsigned char>(group >> 8));
  }
  if (i < text.size())
    throw std::runtime_error("unexpected input in base64 string");
  return bytes;
}

std::string Base64Encode(const std::vector<unsigned char>& bytes)
{
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return out;
}
