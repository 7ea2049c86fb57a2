/*
 * Encodes user, colon and password as Base64 in one pass. CredentialBytes hands out groups of
 * three bytes, and the encoder turns each into four characters, dropping those that do not fit.
 * Both texts must be non-null and NUL-terminated.
 */
#include "dovrel/comms/BasicCredentials.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';

// The bytes of "user:password" in order, one group of up to three at a time.
class CredentialBytes {
public:
  // Unsigned bytes keep characters above 0x7F from becoming negative table indexes.
  CredentialBytes(const char* user, const char* password)
      : m_user(reinterpret_cast<const unsigned char*>(user)),
        m_password(reinterpret_cast<const unsigned char*>(password))
  {
  }

  // Fills `group` (the rest with zero bytes) and returns how many bytes it took.
  int Next(unsigned char (&group)[3])
  {
    int filled = 0;
    while (filled < 3) {
      if (*m_user != 0)
        group[filled++] = *m_user++;
      else if (!m_colonTaken) {
        // The colon is taken once, even when both texts are empty: the result is then "Og==".
        group[filled++] = ':';
        m_colonTaken = true;
      } else if (*m_password != 0)
        group[filled++] = *m_password++;
      else
        break;
    }
    for (int i = filled; i < 3; ++i)
      group[i] = 0;
    return filled;
  }

private:
  const unsigned char* m_user;
  const unsigned char* m_password;
  bool m_colonTaken = false;
};

} // namespace

void EncodeBasicCredentials(const char* user, const char* password, char* output, int size)
{
  if (size <= 0)
    return;
  int written = 0;
  auto put = [&](char c) {
    // Keeps the last place for the NUL: size 4 cuts "YTpi" to "YTp".
    if (written < size - 1)
      output[written++] = c;
  };
  CredentialBytes bytes(user, password);
  unsigned char group[3];
  // A short group is the last one; after a full group, Next returns 0 at the end.
  for (int filled = bytes.Next(group); filled > 0; filled = filled == 3 ? bytes.Next(group) : 0) {
    // "a:b" is 61 3A 62 in hexadecimal, giving indexes 24, 19, 41 and 34, "YTpi". "a:" alone gives
    // "YTo=".
    put(kAlphabet[group[0] >> 2]);
    put(kAlphabet[(group[0] & 0x03) << 4 | group[1] >> 4]);
    put(filled > 1 ? kAlphabet[(group[1] & 0x0F) << 2 | group[2] >> 6] : kPad);
    put(filled > 2 ? kAlphabet[group[2] & 0x3F] : kPad);
  }
  output[written] = 0;
}
