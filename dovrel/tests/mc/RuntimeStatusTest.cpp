// The readers of a control-box component's status reply: whatever JSON the runtime sends, a status
// reads as online only when it is an object whose "online" member converts to true.
#include "dovrel/mc/RuntimeStatus.h"
#include "runtime_client/Json.h"

#include <json/value.h>

#include <gtest/gtest.h>

namespace {

Json::Value Parse(const char* text)
{
  Json::Value value;
  EXPECT_TRUE(McLib::ParseJson(text, value)) << text;
  return value;
}

} // namespace

TEST(RuntimeStatus, OnlyAnObjectWhoseOnlineMemberIsTrueReadsOnline)
{
  const struct {
    const char* reply;
    bool online;
  } cases[] = {
      {R"({"online": true})", true},
      {R"({"online": 1})", true},
      {R"({"online": 2.5})", true},
      {R"({"online": false})", false},
      {R"({"online": 0})", false},
      {R"({"online": null})", false},
      {R"({})", false},
      {R"({"online": "true"})", false},
      {R"({"online": [true]})", false},
      {R"({"online": {"online": true}})", false},
      {R"([{"online": true}])", false},
      {R"("online")", false},
      {R"(true)", false},
      {R"(null)", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mc::StatusReportsOnline(Parse(c.reply)), c.online) << c.reply;
}
