// Text, notification, event, site, project, query-parameter and data-log messages.
#include "vesk/protocol/TextItems.h"
#include "vesk/tests/support/ItemBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qelv_vesk;
using qelv_vesk::test::Build;
using qelv_vesk::test::Bytes;

TEST(TextMessage, LongTextIsCutTo254BytesAndANul)
{
  CWITextMessageRequest request;
  EXPECT_EQ(request.GetLength(), 5); // length byte 0 until a text is set
  request.SetRecipientId(7);
  request.SetText("hi");
  EXPECT_EQ(Bytes(request), (std::vector<std::uint8_t>{0, 0, 0, 7, 3, 'h', 'i', 0}));
  const std::string text(300, 't');
  request.SetText(text.c_str());
  EXPECT_EQ(request.GetData()[4], 255);
  EXPECT_EQ(request.GetLength(), 260);
  EXPECT_EQ(request.GetData()[259], 0);
  EXPECT_EQ(std::string(request.GetText()), std::string(254, 't'));

  std::vector<std::uint8_t> received = Bytes(request);
  received[3] = 9;
  auto item = Build(16, received);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(static_cast<CWITextMessage&>(*item).GetSenderId(), 9u);
  received.push_back(0);
  EXPECT_EQ(Build(16, received), nullptr); // 261 bytes: above the limit
}

TEST(Notification, BodyOf1000IsTakenAnd1001Refused)
{
  CWINotification n;
  EXPECT_EQ(n.GetLength(), 9);
  const std::vector<std::uint8_t> body(1001, 'b');
  EXPECT_FALSE(n.SetText(body.data(), 1001));
  EXPECT_EQ(n.GetLength(), 9);
  ASSERT_TRUE(n.SetText(body.data(), 1000));
  EXPECT_EQ(n.GetLength(), 1009);
  n.SetKind(1);
  EXPECT_EQ(n.GetData()[8], 1);
  EXPECT_EQ(n.GetData()[9], 'b');
}

TEST(ReportEventAndJobsite, Bytes)
{
  CWIReportEvent event;
  event.SetEventTime(0x0102030405060708ULL);
  std::uint8_t id[16];
  for (int i = 0; i < 16; ++i)
    id[i] = static_cast<std::uint8_t>(0xA0 + i);
  event.SetEventId(id);
  const auto bytes = Bytes(event);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 9),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0xA0}));
  EXPECT_EQ(bytes[23], 0xAF);

  CWIJobsiteInfo jobsite;
  EXPECT_EQ(Bytes(jobsite), (std::vector<std::uint8_t>{1, 0}));
  const std::string longName(80, 'j');
  jobsite.SetName(longName.c_str());
  EXPECT_EQ(jobsite.GetLength(), 66);
  EXPECT_EQ(std::string(jobsite.GetName()), std::string(64, 'j'));
}

TEST(ProjectSettings, BothFormsAndTheirTextStarts)
{
  CWIProjectSettings settings;
  EXPECT_EQ(settings.GetType(), 55);
  EXPECT_EQ(settings.GetLength(), 20);
  settings.SetProjectName("P1");
  settings.SetAlignment("CL");
  settings.SetDesignSurface("Top");
  settings.SetDesignSurfaceOffset(0.25);
  EXPECT_STREQ(settings.GetAlignment(), "CL");
  const auto sent = Bytes(settings);
  EXPECT_EQ(std::vector<std::uint8_t>(sent.begin() + 4, sent.begin() + 10),
            (std::vector<std::uint8_t>{3, 4, 1, 3, 0x3F, 0xD0}));
  EXPECT_EQ(std::string(sent.begin() + 16, sent.end()), std::string("P1\0Top\0\0CL\0", 11));
  auto received = Build(55, sent);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(static_cast<CWIProjectSettings&>(*received).GetDesignSurfaceOffset(), 0.25);

  const std::vector<std::uint8_t> old = {0, 0, 0, 5, 2, 1, 1, 1, 'Q', 0, 0, 0, 0};
  auto item = Build(51, old);
  ASSERT_NE(item, nullptr);
  auto& o = static_cast<CWIProjectSettings&>(*item);
  EXPECT_EQ(o.GetClientId(), 5u);
  EXPECT_STREQ(o.GetProjectName(), "Q");
  EXPECT_EQ(o.GetDesignSurfaceOffset(), 0.0);
}

// A text longer than its field is cut between two characters: a site name of Polish, Greek or
// Cyrillic letters (two bytes each in UTF-8), a euro sign (three) or a letter beyond the BMP
// (four) never arrives with half a character at its end.
TEST(TextFields, LongUtf8TextIsCutBetweenCharacters)
{
  struct Setter {
    const char* what;
    std::size_t maxBytes;
    std::string (*send)(const std::string&);
  };
  const Setter setters[] = {
      {"chat text", 254,
       [](const std::string& t) {
         CWITextMessageRequest r;
         r.SetText(t.c_str());
         return std::string(r.GetText());
       }},
      {"jobsite name", 64,
       [](const std::string& t) {
         CWIJobsiteInfo r;
         r.SetName(t.c_str());
         return std::string(r.GetName());
       }},
      {"project name", 80,
       [](const std::string& t) {
         CWIProjectSettings r;
         r.SetProjectName(t.c_str());
         r.SetAlignment("CL");
         EXPECT_STREQ(r.GetAlignment(), "CL");
         return std::string(r.GetProjectName());
       }},
      {"alignment", 140,
       [](const std::string& t) {
         CWIProjectSettings r;
         r.SetAlignment(t.c_str());
         return std::string(r.GetAlignment());
       }},
  };
  const std::string letters[] = {"\xC5\x82", "\xCE\xA9", "\xD0\x96", "\xE2\x82\xAC", "\xF0\x9D\x9B\x91"};
  for (const Setter& setter : setters) {
    for (const std::string& letter : letters) {
      std::string text = "a";
      while (text.size() < 300)
        text += letter;
      const std::size_t whole = 1 + (setter.maxBytes - 1) / letter.size() * letter.size();
      EXPECT_EQ(setter.send(text), text.substr(0, whole))
          << setter.what << ", " << letter.size() << "-byte letters";
    }
  }
}

TEST(QueryParameters, TokenOnlyInTheNewForm)
{
  std::vector<std::uint8_t> newForm = {2, 9, 1, 0, 3, 0x01, 0x02};
  for (int i = 0; i < 16; ++i)
    newForm.push_back(static_cast<std::uint8_t>(i));
  newForm.insert(newForm.end(), {'a', 0, 0, 'd', 'b', 0});
  auto item = Build(102, newForm);
  ASSERT_NE(item, nullptr);
  auto& q = static_cast<CWIQueryParameters&>(*item);
  std::uint8_t token[16];
  EXPECT_TRUE(q.GetAccessToken(token));
  EXPECT_EQ(token[15], 15);
  EXPECT_STREQ(q.GetText1(), "a");
  EXPECT_STREQ(q.GetText2(), "");
  EXPECT_EQ(q.GetText3(), nullptr);
  EXPECT_STREQ(q.GetDatabaseName(), "db");
  EXPECT_EQ(q.GetSiteId(), 0x0102);
  EXPECT_EQ(q.GetQueryByte(), 9);

  const std::vector<std::uint8_t> oldForm = {0, 0, 0, 0, 4, 0, 7, 's', 'i', 't', 0};
  auto old = Build(61, oldForm);
  ASSERT_NE(old, nullptr);
  auto& o = static_cast<CWIQueryParameters&>(*old);
  EXPECT_FALSE(o.GetAccessToken(token));
  EXPECT_EQ(token[0], 0);
  EXPECT_STREQ(o.GetDatabaseName(), "sit");
  EXPECT_EQ(o.GetText1(), nullptr);
}

TEST(DataLogItem, RecordOfALoggedItem)
{
  // A logged item with a 10-byte payload: record 6 + 10 = 16 bytes, item payload 12 + 16 = 28.
  std::vector<std::uint8_t> record = {0, 4, 0, 100, 0, 10};
  for (int i = 0; i < 10; ++i)
    record.push_back(static_cast<std::uint8_t>(i));
  CWIDataLogItem item;
  EXPECT_EQ(item.GetLength(), 12);
  item.SetRecordTime(0x1122334455667788ULL);
  item.SetRecordId(3);
  ASSERT_TRUE(item.SetRecord(record.data(), static_cast<std::uint16_t>(record.size())));
  EXPECT_EQ(item.GetRecordLength(), 16);
  EXPECT_EQ(item.GetLength(), 28);
  const auto bytes = Bytes(item);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12),
            (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0, 0, 0, 3}));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 12, bytes.end()), record);
  const std::vector<std::uint8_t> tooLong(1021, 0);
  EXPECT_FALSE(item.SetRecord(tooLong.data(), 1021));
  EXPECT_EQ(item.GetLength(), 28);

  CWIDataLogCount count;
  count.SetClientId(4);
  count.SetCount(20);
  EXPECT_EQ(Bytes(count), (std::vector<std::uint8_t>{0, 0, 0, 4, 0, 0, 0, 20}));
  const std::vector<std::uint8_t> ack = {0, 0, 1, 0};
  auto a = Build(34, ack);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(static_cast<CWIDataLogAck&>(*a).GetRecordId(), 256u);
}
