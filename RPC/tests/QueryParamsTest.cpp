// Parsing of the key=value texts of calls, their status, and the masking of access tokens.
#include "RPC/QueryParams.h"

#include <gtest/gtest.h>

TEST(QueryParams, StatusIsReadAsADecimalInteger)
{
  struct Case {
    const char* text;
    bool found;
    int status;
  } cases[] = {
      {"status=200", true, 200},         {"a=1&status= 200x", true, 200}, {"status=abc", false, 0},
      {"status=", false, 0},             {"status", false, 0},            {"", false, 0},
      {"stat=200", false, 0},            {"&&status=7", true, 7},         {"status=1&status=2", true, 1},
      {"status=-5", true, -5},           {"Status=200", false, 0},        {"xstatus=3&status=4", true, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int status = -999;
    EXPECT_EQ(rpc::QueryParams(c.text).GetStatus(status), c.found);
    EXPECT_EQ(status, c.found ? c.status : -999);
  }
}

TEST(QueryParams, ValuesMayHoldEqualsSignsAndMissingKeysLeaveTheValue)
{
  rpc::QueryParams params("a=b=c&empty=&=x&noequals");
  std::string value = "unchanged";
  EXPECT_TRUE(params.GetValue("a", value));
  EXPECT_EQ(value, "b=c");
  EXPECT_TRUE(params.GetValue("empty", value));
  EXPECT_EQ(value, "");
  value = "unchanged";
  EXPECT_FALSE(params.GetValue("noequals", value));
  EXPECT_FALSE(params.GetValue("b", value));
  EXPECT_TRUE(params.GetValue("", value));
  EXPECT_EQ(value, "x");
}

TEST(QueryParams, AtMostFiftyParameters)
{
  std::string text = "k=v";
  for (int i = 0; i < 49; ++i)
    text += "&k=v";
  EXPECT_NO_THROW(rpc::QueryParams{text});
  try {
    rpc::QueryParams params(text + "&");
    FAIL() << "50 '&' were accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "too many params");
  }
}

TEST(QueryParams, AccessTokenIsMaskedForTheLog)
{
  struct Case {
    const char* text;
    const char* masked;
  } cases[] = {
      {"api_token=s3cr3t&service=asbuilt&proc=get_site_config", "api_token=***&service=asbuilt&proc=get_site_config"},
      {"service=x&api_token=abc", "service=x&api_token=***"},
      {"my_api_token=abc&api_token=", "my_api_token=abc&api_token=***"},
      {"proc=p", "proc=p"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rpc::MaskAccessToken(c.text), c.masked);
}
