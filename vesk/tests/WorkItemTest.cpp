// The work-item base: bounds-checked field access, variable fields and the payload cursor.
#include "vesk/protocol/ProtoWorkItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace qelv_vesk;

namespace {

// A list-operation-like message: 4 header bytes, then a cursor-coded body of up to 1520
// bytes (cursor start 4, limit 1520).
class CursorItem : public CProtoWorkItem {
public:
  CursorItem() : CProtoWorkItem(m_payload, sizeof(m_payload)) { SetCursor(4, 1520); }
  std::uint16_t GetType() const override { return 98; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(4 + Get16(2)); }
  using CProtoWorkItem::CursorFailed;
  using CProtoWorkItem::CursorPosition;
  using CProtoWorkItem::GetBlob;
  using CProtoWorkItem::GetText;
  using CProtoWorkItem::GetUInt32;
  using CProtoWorkItem::Put16;
  using CProtoWorkItem::PutUInt32;
  using CProtoWorkItem::Rewind;
  using CProtoWorkItem::SetCursor;
  void Skip(std::uint16_t bytes)
  {
    for (std::uint16_t i = 0; i < bytes / 4; ++i)
      PutUInt32(0);
  }

private:
  std::uint8_t m_payload[1524];
};

// Fixed fields of every width, to check big-endian order and the bounds.
class FieldsItem : public CProtoWorkItem {
public:
  FieldsItem() : CProtoWorkItem(m_payload, sizeof(m_payload)) {}
  std::uint16_t GetType() const override { return 200; }
  std::uint16_t GetLength() const override { return 24; }
  using CProtoWorkItem::Get16;
  using CProtoWorkItem::Get32;
  using CProtoWorkItem::Get64;
  using CProtoWorkItem::Get8;
  using CProtoWorkItem::GetBytes;
  using CProtoWorkItem::GetDouble;
  using CProtoWorkItem::GetFloat;
  using CProtoWorkItem::Put16;
  using CProtoWorkItem::Put32;
  using CProtoWorkItem::Put64;
  using CProtoWorkItem::Put8;
  using CProtoWorkItem::PutBytes;
  using CProtoWorkItem::PutDouble;
  using CProtoWorkItem::PutFloat;
  using CProtoWorkItem::TextAt;

private:
  std::uint8_t m_payload[24];
};

} // namespace

TEST(WorkItemFields, BigEndianInEveryWidth)
{
  FieldsItem f;
  f.Put8(0, 0xAB);
  f.Put16(1, 0x1234);
  f.Put32(3, 0x89ABCDEF);
  f.Put64(7, 0x0102030405060708ull);
  f.PutFloat(15, 1.0f);
  const std::uint8_t* p = f.GetData();
  EXPECT_EQ(std::vector<std::uint8_t>(p, p + 19),
            (std::vector<std::uint8_t>{0xAB, 0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 0x3F,
                                       0x80, 0, 0}));
  EXPECT_EQ(f.Get16(1), 0x1234);
  EXPECT_EQ(f.Get32(3), 0x89ABCDEFu);
  EXPECT_EQ(f.Get64(7), 0x0102030405060708ull);
  EXPECT_EQ(f.GetFloat(15), 1.0f);
  FieldsItem d;
  d.PutDouble(16, -2.5);
  EXPECT_EQ(d.GetData()[16], 0xC0);
  EXPECT_EQ(d.GetData()[17], 0x04);
  EXPECT_EQ(d.GetDouble(16), -2.5);
}

TEST(WorkItemFields, NothingIsReadOrWrittenPastThePayload)
{
  FieldsItem f;
  f.Put32(22, 0xFFFFFFFF); // would end at 26: dropped
  f.Put64(20, ~0ull);
  f.Put8(24, 1);
  f.PutBytes(23, "ab", 2);
  for (int i = 0; i < 24; ++i)
    EXPECT_EQ(f.GetData()[i], 0) << i;

  // A received item reads only what arrived.
  const std::uint8_t received[5] = {1, 2, 3, 4, 5};
  f.AttachReceived(received, 5);
  EXPECT_EQ(f.GetAvailable(), 5);
  EXPECT_EQ(f.Get32(1), 0x02030405u);
  EXPECT_EQ(f.Get32(2), 0u);
  EXPECT_EQ(f.Get16(4), 0);
  EXPECT_EQ(f.Get8(5), 0);
  EXPECT_EQ(f.Get64(0), 0u);
  EXPECT_EQ(f.Get32(0xFFFFFFFE), 0u); // no wrap-around of offset + width
  std::uint8_t out[4] = {9, 9, 9, 9};
  EXPECT_FALSE(f.GetBytes(3, out, 4));
  EXPECT_EQ(out[0], 0);
  // Setters do not write into received bytes.
  f.Put8(0, 0xEE);
  EXPECT_EQ(received[0], 1);
}

TEST(WorkItemFields, TextsMustBeTerminatedInsideTheirLength)
{
  FieldsItem f;
  const std::uint8_t received[8] = {'a', 'b', 0, 'c', 'd', 'e', 'f', 'g'};
  f.AttachReceived(received, 8);
  EXPECT_STREQ(f.TextAt(0, 3), "ab");
  EXPECT_STREQ(f.TextAt(3, 5), ""); // no NUL: not handed out
  EXPECT_STREQ(f.TextAt(3, 9), ""); // runs past the payload
  EXPECT_STREQ(f.TextAt(0, 0), "");
}

TEST(WorkItemCopy, ReceivedBytesCopiedIntoOwnStorageWhenTheyFit)
{
  FieldsItem f;
  std::uint8_t received[30] = {7, 8};
  EXPECT_FALSE(f.CopyReceived(received, 30));
  ASSERT_TRUE(f.CopyReceived(received, 2));
  received[0] = 0;
  EXPECT_EQ(f.Get8(0), 7);
  EXPECT_EQ(f.GetAvailable(), 2);
  EXPECT_EQ(f.Get8(2), 0);
}

TEST(PayloadCursor, PutStopsBeforeTheLimit)
{
  CursorItem item;
  item.Skip(1516);
  ASSERT_EQ(item.CursorPosition(), 1516);
  EXPECT_FALSE(item.CursorFailed());
  std::vector<std::uint8_t> before(item.GetData(), item.GetData() + 1524);
  item.PutUInt32(0xDEADBEEF);
  EXPECT_TRUE(item.CursorFailed());
  EXPECT_EQ(item.CursorPosition(), 1516);
  EXPECT_EQ(std::vector<std::uint8_t>(item.GetData(), item.GetData() + 1524), before);
  // Position 1515 still takes one more: 1515 + 4 < 1520.
  item.Rewind();
  EXPECT_FALSE(item.CursorFailed());
  EXPECT_EQ(item.CursorPosition(), 0);
}

TEST(PayloadCursor, RewindFailsWithoutALimit)
{
  CursorItem item;
  item.SetCursor(4, 0);
  item.Rewind();
  EXPECT_TRUE(item.CursorFailed());
  std::uint32_t v = 0;
  item.GetUInt32(v);
  EXPECT_TRUE(item.CursorFailed());
}

TEST(PayloadCursor, ReadsBackWhatWasPut)
{
  CursorItem item;
  item.PutUInt32(0x01020304);
  item.PutUInt32(7);
  EXPECT_EQ(item.GetData()[4], 1);
  EXPECT_EQ(item.GetData()[7], 4);
  item.Rewind();
  std::uint32_t a = 0, b = 0;
  item.GetUInt32(a);
  item.GetUInt32(b);
  EXPECT_EQ(a, 0x01020304u);
  EXPECT_EQ(b, 7u);
  EXPECT_FALSE(item.CursorFailed());
}

namespace {

// A received body: [text "file.txt"][text ""][blob of n bytes].
std::vector<std::uint8_t> Body(std::uint16_t blobLength, std::uint16_t blobPresent)
{
  std::vector<std::uint8_t> p = {0, 2, 0, 0}; // header; the body follows at 4
  p.push_back(8);
  for (char c : std::string("file.txt"))
    p.push_back(static_cast<std::uint8_t>(c));
  p.push_back(0);
  p.push_back(static_cast<std::uint8_t>(blobLength >> 8));
  p.push_back(static_cast<std::uint8_t>(blobLength));
  for (std::uint16_t i = 0; i < blobPresent; ++i)
    p.push_back(static_cast<std::uint8_t>(0xA0 + i));
  return p;
}

} // namespace

TEST(PayloadCursor, TextsAndBlobsFromAReceivedBody)
{
  std::vector<std::uint8_t> p = Body(16, 16);
  p.push_back(0); // the last field must end before the limit
  CursorItem item;
  item.AttachReceived(p.data(), static_cast<std::uint16_t>(p.size()));
  item.SetCursor(4, static_cast<std::uint16_t>(p.size() - 4));
  std::wstring name, second = L"x";
  item.GetText(name);
  item.GetText(second);
  EXPECT_EQ(name, L"file.txt");
  EXPECT_EQ(second, L"");
  std::uint8_t digest[16] = {};
  std::uint16_t n = 0;
  item.GetBlob(digest, sizeof(digest), n);
  EXPECT_FALSE(item.CursorFailed());
  EXPECT_EQ(n, 16);
  EXPECT_EQ(digest[0], 0xA0);
  EXPECT_EQ(digest[15], 0xAF);
}

TEST(PayloadCursor, BlobRulesAtTheLimitAndTheCapacity)
{
  struct Case {
    std::uint16_t declared;
    std::uint16_t present;
    std::uint16_t capacity;
    bool failed;
    bool copied;
  };
  const Case cases[] = {
      {16, 16, 16, false, true},  // fits
      {20, 20, 16, true, false},  // longer than the buffer: not copied, failed
      {16, 10, 16, false, false}, // runs past the limit: left unread, not failed
      {0, 0, 16, false, true},    // empty blob
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> p = Body(c.declared, c.present);
    p.push_back(0);
    CursorItem item;
    item.AttachReceived(p.data(), static_cast<std::uint16_t>(p.size()));
    item.SetCursor(4, static_cast<std::uint16_t>(p.size() - 4));
    std::wstring t;
    item.GetText(t);
    item.GetText(t);
    const std::uint16_t behindLength = static_cast<std::uint16_t>(item.CursorPosition() + 2);
    std::uint8_t buffer[16] = {};
    std::uint16_t n = 0xFFFF;
    item.GetBlob(buffer, c.capacity, n);
    EXPECT_EQ(item.CursorFailed(), c.failed) << c.declared << "/" << c.present;
    EXPECT_EQ(n, c.declared);
    EXPECT_EQ(item.CursorPosition(), c.copied ? behindLength + c.declared : behindLength);
    if (c.copied && c.declared) {
      EXPECT_EQ(buffer[0], 0xA0);
    }
  }
}

TEST(PayloadCursor, LengthThatDoesNotFitFails)
{
  std::vector<std::uint8_t> p = {0, 0, 0, 0, 200};
  CursorItem item;
  item.AttachReceived(p.data(), static_cast<std::uint16_t>(p.size()));
  item.SetCursor(4, 1); // position 0 + 1 < 1 fails: the length byte itself does not fit
  std::wstring t = L"kept";
  item.GetText(t);
  EXPECT_TRUE(item.CursorFailed());
  EXPECT_EQ(t, L"kept");
  item.SetCursor(4, 2); // the length fits, the 200 bytes do not: unread, not failed
  item.GetText(t);
  EXPECT_FALSE(item.CursorFailed());
  EXPECT_EQ(item.CursorPosition(), 1);
  EXPECT_EQ(t, L"kept");
  // A limit beyond the received bytes never reads past them.
  item.SetCursor(4, 1000);
  item.Rewind();
  std::uint32_t v = 0;
  item.GetUInt32(v);
  EXPECT_TRUE(item.CursorFailed());
}
