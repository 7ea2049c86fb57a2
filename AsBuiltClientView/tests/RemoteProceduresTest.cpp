/*
 * Pins the byte format of the remote calls without making one: call strings, the status check,
 * request bodies and the reading of answers. Requests are written to a message list and unpacked
 * by Body, while answers are built field by field with ByteWriter, wrapped by Answer and given to
 * the readers. Broken answers are covered too, such as counts over the limit, lengths that run
 * past the body and objects of another class.
 */
#include "AsBuiltClientView/RemoteProcedures.h"
#include "AsBuiltClientView/tests/support/FakeSiteService.h"
#include "AsBuiltCore/LayerConfig.h"
#include "AsBuiltCore/SiteConfig.h"
#include "RPC/tests/support/FakeStream.h"

#include <gtest/gtest.h>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;

namespace {

// Expects exactly one message in the list. An empty list gives empty bytes, so the caller's
// comparison fails instead of indexing past the end.
Bytes Body(const serial::MessageList& list)
{
  const auto messages = rpc_test::ReadList(list);
  EXPECT_EQ(messages.size(), 1u);
  return messages.empty() ? Bytes() : messages[0];
}

serial::MessageList Answer(const Bytes& body)
{
  FakeSiteService::LeaveSeed("asbuiltview-answer", body);
  return rpc_test::MakeList({body});
}

TEST(RemoteProcedures, CallStringsCarryTheTokenAndTheProcedure)
{
  // An empty token still leaves its key in the string, as "api_token=".
  EXPECT_EQ(remote::CallString("", remote::kGetSiteConfig), "api_token=&service=asbuilt&proc=get_site_config");
  EXPECT_EQ(remote::CallString("t0k", remote::kTileUpdateStream),
            "api_token=t0k&service=asbuilt_query&proc=tile_update_stream");
}

TEST(RemoteProcedures, OnlyStatus200Succeeds)
{
  struct Case {
    const char* text;
    bool transportError;
    bool succeeds;
  };
  // Trailing characters after the number are ignored ("200x" succeeds) but leading ones are not
  // ("x200" fails), the field may follow others, and a transport error outweighs a good status
  // text.
  const Case cases[] = {
      {"status=200", false, true},  {"status=201", false, false}, {"status=200x", false, true},
      {"status=x200", false, false}, {"", false, false},          {"status=200", true, false},
      {"a=1&status=200", false, true}, {"status=500", false, false},
  };
  for (const Case& c : cases) {
    const boost::system::error_code error =
        c.transportError ? boost::asio::error::connection_reset : boost::system::error_code();
    EXPECT_EQ(remote::Succeeded(error, c.text), c.succeeds) << c.text;
  }
}

TEST(RemoteProcedures, RequestBodiesHaveTheirBytes)
{
  // The writers share this list, so each must replace what the last one left, or Body would find
  // more than one message.
  serial::MessageList list;
  remote::WritePortRequest(list, 0x1234);
  EXPECT_EQ(Body(list), (Bytes{0x34, 0x12}));
  remote::WriteLayerConfigRequest(list, 0x01020304);
  EXPECT_EQ(Body(list), (Bytes{4, 3, 2, 1}));
  // 4000 is 0x0FA0, sent low byte first as A0 0F 00 00. The bytes 0, 1, 0, 0 come from none of the
  // arguments; the JSON follows behind its 4-byte length.
  remote::WriteCreateSessionRequest(list, 4000, "{}");
  EXPECT_EQ(Body(list), (Bytes{0xA0, 0x0F, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, '{', '}'}));
  // The level goes out ahead of x and y although it is the key's last member: 1, then 256 as 00 01
  // 00 00, then -256 as 00 FF FF FF.
  remote::WriteTileRequest(list, "s1", 0x0102030405060708ull, TileKey{256, -256, 1});
  EXPECT_EQ(Body(list), (Bytes{2, 0, 0, 0, 's', '1', 8, 7, 6, 5, 4, 3, 2, 1, 1, 0, 0, 0,
                               0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF}));
}

TEST(RemoteProcedures, SessionExpressionWritesTheFunctionFromItsHighByte)
{
  // The bytes "thgh" in memory: the value 0x68676874.
  EXPECT_EQ(remote::SessionExpression(7, 0x68676874, asbuilt_core::kUInt16),
            R"({"version":"1.0","alpha":false,"expr":{"type":"asbuilt_live","layer_id":7,"function":"hght","data_type":"uint16"}})");
  EXPECT_EQ(remote::SessionExpression(-3, 0x70617373, asbuilt_core::kReal64),
            R"({"version":"1.0","alpha":false,"expr":{"type":"asbuilt_live","layer_id":-3,"function":"pass","data_type":"real64"}})");
  EXPECT_THROW(remote::SessionExpression(1, 0x70617373, 9), std::exception);
}

TEST(RemoteProcedures, SiteLayersAreReadWithLongNames)
{
  PublishStartUpRegistrations();
  const std::wstring longName(1025, L'n');
  ByteWriter body;
  // Ids are signed when read, so 0xFFFFFFFF comes back as -1.
  body.Put(std::uint32_t(2)).Put(std::uint32_t(5)).WideText(L"default").Put(std::uint32_t(0xFFFFFFFF)).WideText(longName);
  const auto layers = remote::ReadSiteLayers(Answer(body.bytes));
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].layerId, 5);
  EXPECT_EQ(layers[0].name, L"default");
  EXPECT_EQ(layers[1].layerId, -1);
  EXPECT_EQ(layers[1].name, longName);
}

TEST(RemoteProcedures, SiteLayerListsAreBoundedInLayers)
{
  struct Case {
    std::uint32_t count;
    bool read;
  };
  for (const Case c : {Case{remote::kMaxSiteLayers, true}, Case{remote::kMaxSiteLayers + 1, false},
                       Case{7'900'000, false}, Case{0xFFFFFFFF, false}}) {
    SCOPED_TRACE(c.count);
    // Empty-named layers (an id and a zero length each), all there: only the count decides.
    const std::uint32_t present = std::min(c.count, remote::kMaxSiteLayers + 1);
    // Four count bytes and eight per layer, at most 100001 layers: the case of 0xFFFFFFFF takes
    // 800012 bytes here, not 32 GB.
    Bytes body(4 + std::size_t(present) * 8, 0);
    for (int i = 0; i < 4; ++i)
      body[i] = static_cast<unsigned char>(c.count >> (8 * i));
    const serial::MessageList answer = rpc_test::MakeList({body});
    if (c.read) {
      EXPECT_EQ(remote::ReadSiteLayers(answer).size(), c.count);
      continue;
    }
    // Caught by hand because the message has to be checked as well as the type.
    try {
      remote::ReadSiteLayers(answer);
      ADD_FAILURE() << "an over-long list was read";
    } catch (const std::length_error& e) {
      EXPECT_EQ(std::string(e.what()), "the site layer list holds " + std::to_string(c.count) +
                                           " layers, more than the 100000 allowed");
    }
  }
}

// Each character takes 32 bits in the body, of which the upper half is dropped: 0x12340041 becomes
// 0x0041, "A".
TEST(RemoteProcedures, WideTextKeepsTheLow16Bits)
{
  ByteWriter body;
  body.Put(std::uint32_t(1)).Put(std::uint32_t(9)).Put(std::uint32_t(1)).Put(std::uint32_t(0x12340041));
  EXPECT_EQ(remote::ReadSiteLayers(Answer(body.bytes))[0].name, L"A");
}

TEST(RemoteProcedures, CountsBeyondTheBodyFailWithoutTakingTheirSize)
{
  using StreamException = serial::StreamBuffer<unsigned char>::StreamException;
  ByteWriter layers;
  // The count is just within the limit, so the length check lets it pass and the read must fail at
  // the body's end, after a single id.
  layers.Put(remote::kMaxSiteLayers).Put(std::uint32_t(1));
  EXPECT_THROW(remote::ReadSiteLayers(Answer(layers.bytes)), StreamException);
  ByteWriter name;
  // One name that claims 0x7FFFFFFF characters and brings one.
  name.Put(std::uint32_t(1)).Put(std::uint32_t(1)).Put(std::uint32_t(0x7FFFFFFF)).Put(std::uint32_t('a'));
  EXPECT_THROW(remote::ReadSiteLayers(Answer(name.bytes)), StreamException);
  ByteWriter session;
  session.Put(std::uint32_t(0xFFFFFFF0)).Raw({'a', 'b'});
  EXPECT_THROW(remote::ReadSessionAnswer(Answer(session.bytes)), StreamException);
  // Here even the first text's length is absent.
  EXPECT_THROW(remote::ReadSessionAnswer(Answer({})), StreamException);
}

TEST(RemoteProcedures, SessionAnswerFieldsInOrder)
{
  ByteWriter body;
  // The three numbers differ, so that two swapped fields would show.
  body.Text("sid").Text("").Put(std::uint8_t(4)).Put(std::uint8_t(64)).Put(std::uint8_t(8));
  const remote::SessionAnswer answer = remote::ReadSessionAnswer(Answer(body.bytes));
  EXPECT_EQ(answer.sessionId, "sid");
  EXPECT_EQ(answer.serverCacheId, "");
  EXPECT_EQ(answer.levelCount, 4);
  EXPECT_EQ(answer.blockSize, 64);
  EXPECT_EQ(answer.subBlockSize, 8);
}

TEST(RemoteProcedures, ObjectsOfAnotherClassAreNone)
{
  PublishStartUpRegistrations();
  asbuilt_core::SiteConfig site;
  site.tileSideLength = 51.2;
  const Bytes siteBytes = ObjectBytes(site);
  ASSERT_TRUE(remote::ReadSiteConfig(Answer(siteBytes)));
  EXPECT_DOUBLE_EQ(remote::ReadSiteConfig(Answer(siteBytes))->tileSideLength, 51.2);
  // Well-formed bytes of the wrong class give a null result rather than an exception, so callers
  // have to test the pointer.
  EXPECT_FALSE(remote::ReadLayerConfig(Answer(siteBytes)));

  asbuilt_core::LayerConfig layer;
  layer.tileConfig = new asbuilt_core::TileConfig;
  layer.tileConfig->side = 128;
  layer.tileConfig->stride = 2;
  layer.tileConfig->elements = {{asbuilt_core::kUInt16, 1, 0, 0x70617373}};
  const Bytes layerBytes = ObjectBytes(layer);
  EXPECT_FALSE(remote::ReadSiteConfig(Answer(layerBytes)));
  auto read = remote::ReadLayerConfig(Answer(layerBytes));
  ASSERT_TRUE(read && read->tileConfig);
  EXPECT_EQ(read->tileConfig->side, 128u);
  EXPECT_EQ(read->tileConfig->elements, layer.tileConfig->elements);
}

} // namespace
