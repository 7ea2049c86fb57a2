#include "dovrel/comms/BasicCredentials.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Encode(const std::string& user, const std::string& password, int size = 231)
{
  std::string out(static_cast<size_t>(size > 0 ? size : 1), '#');
  EncodeBasicCredentials(user.c_str(), password.c_str(), out.data(), size);
  return out.substr(0, out.find('\0'));
}

std::string Repeat(const std::string& text, int times)
{
  std::string out;
  for (int i = 0; i < times; ++i)
    out += text;
  return out;
}

struct CredentialCase {
  std::string user;
  std::string password;
  std::string encoded;
};

TEST(BasicCredentials, UserColonPasswordInBase64)
{
  const CredentialCase cases[] = {
      {"user", "pass", "dXNlcjpwYXNz"},
      {"", "", "Og=="},
      {"a", "", "YTo="},
      {"ab", "", "YWI6"},
      {"abc", "", "YWJjOg=="},
      {"", "pw", "OnB3"},
      {"\x80\xff", "\xfe", "gP86/g=="},
      {"Aladdin", "open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
  };
  for (const CredentialCase& c : cases)
    EXPECT_EQ(Encode(c.user, c.password), c.encoded) << c.user << ":" << c.password;
}

TEST(BasicCredentials, TheBufferSizeBoundsTheText)
{
  // "dXNlcjpwYXNz" cut at size - 1 characters, inside a group too.
  EXPECT_EQ(Encode("user", "pass", 13), "dXNlcjpwYXNz");
  EXPECT_EQ(Encode("user", "pass", 12), "dXNlcjpwYXN");
  EXPECT_EQ(Encode("user", "pass", 6), "dXNlc");
  EXPECT_EQ(Encode("user", "pass", 1), "");
  char untouched[4] = {'x', 'y', 'z', 0};
  EncodeBasicCredentials("user", "pass", untouched, 0);
  EXPECT_STREQ(untouched, "xyz");
  EncodeBasicCredentials("user", "pass", untouched, -3);
  EXPECT_STREQ(untouched, "xyz");
}

TEST(BasicCredentials, TheClientsBufferHoldsCredentialsOfUpTo170Bytes)
{
  // 85 + 85 bytes join to 171: 57 whole groups, 228 characters.
  const std::string whole = Encode(std::string(85, 'u'), std::string(85, 'p'));
  EXPECT_EQ(whole, Repeat("dXV1", 28) + "dTpw" + Repeat("cHBw", 28));
  // 86 + 85 bytes: the 232 characters of the encoding, cut to 230.
  const std::string cut = Encode(std::string(86, 'u'), std::string(85, 'p'));
  EXPECT_EQ(cut, Repeat("dXV1", 28) + "dXU6" + Repeat("cHBw", 28) + "cA");
}

} // namespace
