// The receive-factory table and its rules: accept limits, fixed parts and contents that must
// stay within the received bytes.
#include "vesk/protocol/WorkItemFactory.h"

#include "vesk/protocol/ConnectionItems.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qelv_vesk;

namespace {

std::unique_ptr<CProtoWorkItem> Build(std::uint16_t type, const std::vector<std::uint8_t>& payload)
{
  return std::unique_ptr<CProtoWorkItem>(
      CreateReceivedWorkItem(type, static_cast<std::uint16_t>(payload.size()), payload.data()));
}

// A message with a length byte and a text, for the rows of the kinds no connection message
// uses. GetLength = 1 + l1 + (bytes behind the text when received).
class TextItem : public CProtoWorkItem {
public:
  TextItem() : CProtoWorkItem(m_payload, sizeof(m_payload)) { Put8(0, 1); }
  std::uint16_t GetType() const override { return 300; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(1 + Get8(0)); }

private:
  std::uint8_t m_payload[40];
};

class DataItem : public CProtoWorkItem { // a header byte and data of the received length
public:
  DataItem() : CProtoWorkItem(nullptr, 0) {}
  std::uint16_t GetType() const override { return 301; }
  std::uint16_t GetLength() const override { return GetAvailable(); }
};

CProtoWorkItem* MakeText()
{
  return new TextItem();
}
CProtoWorkItem* MakeData()
{
  return new DataItem();
}
CProtoWorkItem* MakeKeepAlive()
{
  return new CWIKeepAlive();
}

} // namespace

TEST(ReceiveFactories, TableIsOrderedAndEveryRowBuildsItsType)
{
  std::uint16_t previous = 0;
  for (const ReceiveFactory& f : ReceiveFactories()) {
    EXPECT_GT(f.typeId, previous) << f.className;
    previous = f.typeId;
    EXPECT_GE(f.typeId, 2);
    EXPECT_LE(f.typeId, 108);
    std::unique_ptr<CProtoWorkItem> item(f.create());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), f.typeId) << f.className;
    EXPECT_EQ(FindReceiveFactory(f.typeId), &f);
  }
}

TEST(ReceiveFactories, TypesWithoutAFactoryBuildNothing)
{
  const std::vector<std::uint8_t> payload(30, 0);
  for (std::uint16_t type :
       {0, 1, 3, 4, 7, 11, 18, 19, 25, 26, 44, 47, 57, 59, 77, 85, 89, 93, 99, 107, 109, 0x7FFF})
    EXPECT_EQ(Build(type, payload), nullptr) << type;
}

TEST(ReceiveFactories, ConnectionMessagesAtTheirLimits)
{
  struct Case {
    std::uint16_t type;
    std::size_t length;
    bool built;
  };
  const Case cases[] = {
      {108, 22, true}, {108, 23, false}, {108, 21, false}, {108, 0, false},  {2, 20, true},
      {2, 21, false},  {2, 19, false},   {42, 2, true},    {42, 3, false},   {42, 1, false},
      {56, 1, true},   {56, 2, false},   {56, 0, false},   {58, 1, true},    {58, 2, false},
      {58, 0, false},  {17, 0, true},    {17, 5, true},    {17, 1500, true}, // a keep-alive's payload is not
                                                                             // looked at
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> payload(c.length, 0x01);
    auto item = Build(c.type, payload);
    EXPECT_EQ(item != nullptr, c.built) << c.type << " with " << c.length << " bytes";
    if (item) {
      EXPECT_EQ(item->GetType(), c.type);
    }
  }
}

TEST(ReceiveFactories, ReceivedItemsViewTheReceivedBytes)
{
  std::vector<std::uint8_t> response = {0, 0, 0, 9, 0,  1,  1,  2,  3,  4,  5,
                                        6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  auto item = Build(108, response);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetData(), response.data());
  auto* r = dynamic_cast<CWIConnectResponse*>(item.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetClientId(), 9u);
  response[3] = 10;
  EXPECT_EQ(r->GetClientId(), 10u);

  auto old = Build(2, std::vector<std::uint8_t>(20, 0));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->GetLength(), 20);
  auto keepAlive = Build(17, {1, 2, 3});
  ASSERT_NE(keepAlive, nullptr);
  EXPECT_EQ(keepAlive->GetData(), nullptr);
  EXPECT_EQ(keepAlive->GetLength(), 0);
}

TEST(ReceiveFactories, EveryKindAppliesItsRule)
{
  using K = ReceiveFactoryKind;
  const ReceiveFactory capacity{300, K::CapacityCheck, 10, 1, MakeText, "TextItem"};
  const ReceiveFactory own{300, K::OwnLengthCheck, 0, 1, MakeText, "TextItem"};
  const ReceiveFactory copy{300, K::Copy, 12, 1, MakeText, "TextItem"};
  const ReceiveFactory minusOne{301, K::LengthMinusOne, 512, 1, MakeData, "DataItem"};
  const ReceiveFactory noPayload{17, K::NoPayload, 0, 0, MakeKeepAlive, "CWIKeepAlive"};
  const ReceiveFactory noLimit{301, K::NoLimit, 0, 0, MakeData, "DataItem"};
  struct Case {
    const ReceiveFactory* factory;
    std::vector<std::uint8_t> payload;
    bool built;
  };
  std::vector<std::uint8_t> text9 = {8, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0};
  std::vector<std::uint8_t> text10 = {8, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0, 'x'};
  std::vector<std::uint8_t> text11 = {8, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0, 'x', 'y'};
  const Case cases[] = {
      {&capacity, text10, true},
      {&capacity, text11, false},           // above the accept limit
      {&capacity, {}, false},               // shorter than the fixed part
      {&capacity, {9, 'a', 'b', 0}, false}, // text length runs past the bytes
      {&own, {1, 0}, true},                 // own length 2 with the preset l1 = 1
      {&own, {1, 0, 0}, false},             // longer than the own length
      {&copy, text9, true},
      {&copy, std::vector<std::uint8_t>(13, 1), false},      // above the limit
      {&copy, {40, 0}, false},                               // contents reach past the bytes
      {&minusOne, std::vector<std::uint8_t>(1, 0), true},    // 0 bytes of data
      {&minusOne, std::vector<std::uint8_t>(513, 0), true},  // 512 bytes of data
      {&minusOne, std::vector<std::uint8_t>(514, 0), false}, // 513 bytes of data
      {&minusOne, {}, false},                                // nothing at all
      {&noPayload, std::vector<std::uint8_t>(99, 0), true},
      {&noLimit, std::vector<std::uint8_t>(1500, 0), true},
      {&noLimit, {}, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CProtoWorkItem> item(
        CreateReceivedWorkItem(*c.factory, static_cast<std::uint16_t>(c.payload.size()), c.payload.data()));
    EXPECT_EQ(item != nullptr, c.built) << c.factory->className << " kind "
                                        << static_cast<int>(c.factory->kind) << " with " << c.payload.size();
    if (item && c.factory->kind == K::Copy) {
      EXPECT_NE(item->GetData(), c.payload.data());
      EXPECT_EQ(item->GetData()[1], 'a');
    }
  }
}

TEST(ReceiveFactories, MissingPayloadPointerIsRefused)
{
  EXPECT_EQ(CreateReceivedWorkItem(108, 22, nullptr), nullptr);
  std::unique_ptr<CProtoWorkItem> keepAlive(CreateReceivedWorkItem(17, 0, nullptr));
  EXPECT_NE(keepAlive, nullptr);
}
