/*
 * Checks how a URL is put together from scheme, host, port and path, and how a body sink with a
 * size limit behaves when data arrives in pieces.
 */
#include "platform/net/CurlSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace curl = platform::net::curl;

TEST(CurlSupport, UrlBracketsAnIpv6HostOnceAndGivesThePathItsSlash)
{
  struct Case {
    const char* host;
    unsigned port;
    const char* path;
    const char* url;
  } const cases[] = {
      {"127.0.0.1", 80, "/a?b=1", "http://127.0.0.1:80/a?b=1"},
      {"camera.local", 8080, "x/y", "http://camera.local:8080/x/y"},
      {"::1", 81, "/", "http://[::1]:81/"},
      {"[fe80::1]", 82, "/v", "http://[fe80::1]:82/v"},
      {"host", 83, "", "http://host:83/"},
      {"", 80, "/", "http://:80/"}, // no host: a URL libcurl refuses, never a read before the string
  };
  for (const Case& c : cases)
    EXPECT_EQ(curl::Url("http", c.host, c.port, c.path), c.url) << c.host;
}

TEST(CurlSupport, CappedBodyKeepsUpToItsCapAndRefusesTheByteBeyond)
{
  std::string body;
  // With a cap of 5, the pieces of 3 and 2 bytes fit exactly and the sixth byte is refused.
  curl::CappedBody sink{&body, 5};
  char data[] = "abcdef";
  EXPECT_EQ(curl::AppendCapped(data, 1, 3, &sink), 3u);
  EXPECT_EQ(curl::AppendCapped(data + 3, 1, 2, &sink), 2u); // exactly the cap
  EXPECT_FALSE(sink.over);
  // libcurl takes a count smaller than the one offered as a write error and ends the transfer.
  EXPECT_EQ(curl::AppendCapped(data + 5, 1, 1, &sink), 0u);
  EXPECT_TRUE(sink.over);
  EXPECT_EQ(body, "abcde");
}
