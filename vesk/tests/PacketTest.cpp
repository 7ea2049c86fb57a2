// Datagram framing: header, item append limits and the item walk, in golden bytes.
#include "vesk/protocol/Packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace qelv_vesk;

namespace {

std::vector<std::uint8_t> Bytes(const CPacket& p)
{
  return std::vector<std::uint8_t>(p.Buffer()->data, p.Buffer()->data + p.GetLength());
}

// Wraps raw datagram bytes as the transport delivers them.
CPacket Received(const std::vector<std::uint8_t>& bytes)
{
  auto* b = new PacketBuffer();
  std::memcpy(b->data, bytes.data(), bytes.size());
  b->length = static_cast<std::uint16_t>(bytes.size());
  return CPacket(b);
}

struct Item {
  bool reliable;
  std::uint16_t type;
  std::uint16_t length;
  std::uint16_t at; // payload offset in the datagram
};

std::vector<Item> Walk(const CPacket& p)
{
  std::vector<Item> items;
  std::uint16_t offset = 0;
  Item it{};
  const std::uint8_t* payload = nullptr;
  while (p.ParseItem(offset, it.reliable, it.type, it.length, payload)) {
    it.at = static_cast<std::uint16_t>(payload - p.Buffer()->data);
    items.push_back(it);
    offset = static_cast<std::uint16_t>(offset + 4 + it.length);
  }
  return items;
}

} // namespace

TEST(SiteDatagram, EmptyDatagramIsThreeZeroBytes)
{
  CPacket p;
  EXPECT_EQ(Bytes(p), (std::vector<std::uint8_t>{0, 0, 0}));
  EXPECT_EQ(p.GetWireSize(), 45u);
  EXPECT_TRUE(Walk(p).empty());
}

TEST(SiteDatagram, ReliableItemSetsFlagAndTypeBit)
{
  CPacket p;
  const std::uint8_t payload[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_TRUE(p.AppendItem(17, 10, payload, true));
  p.SetSequence(5);
  p.SetAck(4);
  EXPECT_EQ(Bytes(p),
            (std::vector<std::uint8_t>{0x01, 5, 4, 0x80, 0x11, 0x00, 0x0A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(p.GetLength(), 17);
  EXPECT_TRUE(p.IsReliable());
  // An unreliable item leaves bit 15 and the flag alone.
  CPacket q;
  ASSERT_TRUE(q.AppendItem(0x8011, 0, nullptr, false)); // the type is 15 bits
  EXPECT_EQ(Bytes(q), (std::vector<std::uint8_t>{0, 0, 0, 0x00, 0x11, 0x00, 0x00}));
  EXPECT_FALSE(q.IsReliable());
}

TEST(SiteDatagram, AppendLimits)
{
  struct Case {
    std::uint16_t startLength; // datagram length before the append
    std::uint16_t payload;
    bool fits;
  };
  const Case cases[] = {
      {3, 1274, true}, {3, 1275, false}, {1000, 277, true}, {1000, 278, false},
      {1277, 0, true}, {1278, 0, false}, {1273, 4, true},   {1273, 5, false},
  };
  static std::uint8_t source[1536];
  for (const Case& c : cases) {
    CPacket p;
    p.Buffer()->length = c.startLength;
    EXPECT_EQ(p.Fits(c.payload), c.fits) << c.startLength << "+" << c.payload;
    EXPECT_EQ(p.AppendItem(20, c.payload, source, false), c.fits) << c.startLength << "+" << c.payload;
    EXPECT_EQ(p.GetLength(), c.fits ? c.startLength + 4 + c.payload : c.startLength);
  }
  CPacket full;
  ASSERT_TRUE(full.AppendItem(20, 1274, source, true));
  EXPECT_EQ(full.GetLength(), 1281);
}

TEST(SiteDatagram, ZeroLengthItemTakesFourBytes)
{
  CPacket p;
  ASSERT_TRUE(p.AppendItem(3, 0, nullptr, false));
  ASSERT_TRUE(p.AppendItem(42, 2, "\x00\x0D", false));
  auto items = Walk(p);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].type, 3);
  EXPECT_EQ(items[0].length, 0);
  EXPECT_EQ(items[1].type, 42);
  EXPECT_EQ(items[1].at, 3 + 4 + 4);
  // A payload pointer is needed for a non-empty item.
  EXPECT_FALSE(p.AppendItem(42, 2, nullptr, false));
}

TEST(SiteDatagram, PaddedDatagramGivesTwoEmptyItems)
{
  CPacket p = Received({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  auto items = Walk(p);
  ASSERT_EQ(items.size(), 2u);
  for (const Item& i : items) {
    EXPECT_EQ(i.type, 0);
    EXPECT_EQ(i.length, 0);
    EXPECT_FALSE(i.reliable);
  }
  EXPECT_EQ(items[1].at, 3 + 4 + 4);
}

TEST(SiteDatagram, TypeWordCarriesReliableBit)
{
  struct Case {
    std::uint8_t hi, lo;
    bool reliable;
    std::uint16_t type;
  };
  const Case cases[] = {
      {0x80, 0x11, true, 17}, {0x00, 0x11, false, 17}, {0xFF, 0xFF, true, 0x7FFF}, {0x80, 0x00, true, 0}};
  for (const Case& c : cases) {
    CPacket p = Received({1, 1, 0, c.hi, c.lo, 0, 0});
    auto items = Walk(p);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].reliable, c.reliable);
    EXPECT_EQ(items[0].type, c.type);
  }
}

TEST(SiteDatagram, TruncatedItemEndsTheWalk)
{
  // Item 1: type 5, 2 bytes; item 2 declares 9 bytes but only 3 follow; item 3 never read.
  CPacket p = Received({0, 0, 0, 0, 5, 0, 2, 0xAA, 0xBB, 0, 6, 0, 9, 1, 2, 3});
  auto items = Walk(p);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].type, 5);
  // A header cut short ends it too.
  CPacket q = Received({0, 0, 0, 0, 5, 0});
  EXPECT_TRUE(Walk(q).empty());
  // Offsets far beyond the datagram never wrap back to its start.
  bool reliable;
  std::uint16_t type, length;
  const std::uint8_t* payload;
  EXPECT_FALSE(p.ParseItem(65534, reliable, type, length, payload));
  EXPECT_FALSE(p.ParseItem(65535, reliable, type, length, payload));
}

TEST(SiteDatagram, ShortOrOversizedBufferBecomesEmptyDatagram)
{
  for (std::uint16_t length : {0, 1, 2, 1537, 65535}) {
    auto* b = new PacketBuffer();
    b->data[0] = 1;
    b->data[1] = 9;
    b->data[2] = 9;
    b->length = length;
    CPacket p(b);
    EXPECT_EQ(Bytes(p), (std::vector<std::uint8_t>{0, 0, 0})) << length;
  }
  CPacket kept = Received({1, 200, 199});
  EXPECT_TRUE(kept.IsReliable());
  EXPECT_EQ(kept.GetSequence(), 200);
  EXPECT_EQ(kept.GetAck(), 199);
  kept.SetReliable(false);
  EXPECT_FALSE(kept.IsReliable());
  EXPECT_EQ(kept.GetSequence(), 200);
}
