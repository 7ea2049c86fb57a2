#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/BaseMessage.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "runtime_client/PortPacket.h"

#include <gtest/gtest.h>

using namespace vendraktest;

namespace {

struct Found {
  unsigned result;
  std::size_t offset;
  std::uint16_t id;
  std::size_t frameLength;
};

Found Search(const Bytes& block)
{
  Found found{};
  found.result = vendrak::FindFrame(block.data(), block.size(), found.offset, found.id, found.frameLength);
  return found;
}

Bytes Concat(Bytes a, const Bytes& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

} // namespace

TEST(HubFrame, CrcIsXmodem)
{
  const std::string check = "123456789";
  EXPECT_EQ(McLib::Crc16Xmodem(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0x31C3);
  const Bytes frame = ControlFrame(0, 9, 0, Le().u8(5).text("1.2.3").bytes);
  EXPECT_EQ(vendrak::FrameCrc(frame.data(), frame.size()), frame[frame.size() - 2] | frame[frame.size() - 1] << 8);
}

TEST(HubFrame, EmptyFramesOfKnownIdsAreFound)
{
  EXPECT_EQ(Frame(0, {}), (Bytes{0xA5, 0xA5, 0, 0, 0, 0, 0, 0}));
  for (std::uint16_t id : {0, 1, 2, 3, 1000, 1002, 1010, 1014}) {
    SCOPED_TRACE(id);
    const Found found = Search(Frame(id, {}));
    EXPECT_EQ(found.result, vendrak::kFrameFound);
    EXPECT_EQ(found.id, id);
    EXPECT_EQ(found.frameLength, 8u);
  }
}

TEST(HubFrame, SearchCases)
{
  const Bytes ack = ControlFrame(0, 0, 3, {});
  Bytes badCrc = ack;
  badCrc.back() ^= 0x01;
  struct Case {
    const char* name;
    Bytes block;
    unsigned result;
    std::size_t offset;
    std::uint16_t id;
    std::size_t frameLength;
  };
  const Case cases[] = {
    {"plain", ack, 0, 0, 0, 10},
    {"noise before", Concat({0x00, 0xA5, 0x13, 0x37}, ack), 0, 4, 0, 10},
    {"second frame ignored", Concat(ack, Frame(1000, {})), 0, 0, 0, 10},
    {"cut short", Bytes(ack.begin(), ack.end() - 1), 4, 0, 0xFFFF, 9},
    {"bad crc", badCrc, 4, 0, 0, 10},
    {"id 4", Frame(4, {}), 3, 0, 4, 8},
    {"id 999", Frame(999, {}), 3, 0, 999, 8},
    {"id 1015", Frame(1015, {}), 3, 0, 1015, 8},
    {"shorter than a frame", {0xA5, 0xA5, 0, 0, 0, 0, 0}, 2, 0, 0xFFFF, 7},
    {"no sync", Bytes(20, 0xA5 ^ 0xFF), 2, 0, 0xFFFF, 20},
    {"sync too late", Concat(Bytes(5, 0), {0xA5, 0xA5, 0, 0, 0, 0, 0}), 2, 0, 0xFFFF, 12},
    {"damaged frame stops the search", Concat(badCrc, ack), 4, 0, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Found found = Search(c.block);
    EXPECT_EQ(found.result, c.result);
    EXPECT_EQ(found.offset, c.offset);
    EXPECT_EQ(found.id, c.id);
    EXPECT_EQ(found.frameLength, c.frameLength);
    Seed(std::string("search-") + c.name, c.block);
  }
}

TEST(HubFrame, EverySingleBitFlipIsCaught)
{
  vendrak::SetEnableDataFrameMessage request(1001, 7, true);
  Bytes frame;
  ASSERT_TRUE(request.Serialize(frame));
  for (std::size_t byte = 2; byte + 2 < frame.size(); ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes flipped = frame;
      flipped[byte] ^= static_cast<std::uint8_t>(1 << bit);
      const std::uint16_t id = static_cast<std::uint16_t>(flipped[2] | flipped[3] << 8);
      SCOPED_TRACE(testing::Message() << "byte " << byte << " bit " << bit);
      EXPECT_EQ(Search(flipped).result, vendrak::IsKnownMessageId(id) ? vendrak::kFrameBroken : vendrak::kFrameUnknownId);
    }
  }
  for (std::size_t byte : {0, 1}) {
    Bytes flipped = frame;
    flipped[byte] ^= 0x40;
    EXPECT_EQ(Search(flipped).result, vendrak::kFrameNoSync);
  }
}

TEST(HubFrame, HeaderReadsCheckTheLength)
{
  // A reply read with the plain header must fill the block exactly; a fixed-size reply may be
  // followed by other bytes.
  const Bytes ack = ControlFrame(0, 0, 9, {});
  vendrak::SetAckMessage setAck;
  EXPECT_EQ(setAck.Parse(Concat(ack, {0xEE, 0xEE}).data(), ack.size() + 2), vendrak::kParseOk);
  EXPECT_EQ(setAck.GetSequence(), 9);

  const Bytes fw = ControlFrame(0, 9, 0, Le().u8(2).text("v1").bytes);
  vendrak::GetFWVersionAckMessage fwAck;
  EXPECT_EQ(fwAck.Parse(Concat(fw, {0}).data(), fw.size() + 1), vendrak::kParseFailed);
  EXPECT_EQ(fwAck.Parse(fw.data(), fw.size() - 1), vendrak::kParseFailed);
  EXPECT_EQ(fwAck.Parse(fw.data(), fw.size()), vendrak::kParseOk);
  EXPECT_EQ(fwAck.GetReceivedCRC(), fw[fw.size() - 2] | fw.back() << 8);
}
