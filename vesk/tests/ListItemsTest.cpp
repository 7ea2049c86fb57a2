// List synchronisation messages: their bytes and what the factories build from received ones.
#include "vesk/protocol/ListItems.h"
#include "vesk/fuzz/ReadReceivedItem.h"
#include "vesk/protocol/WorkItemFactory.h"
#include "vesk/tests/support/ItemBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qelv_vesk;
using qelv_vesk::test::Build;
using qelv_vesk::test::Bytes;

// The wire layout runs through these checks: a leading byte, a big-endian 16-bit list id, a 32-bit
// item id, then a length byte at offset 7 that counts the name's terminator.
TEST(GenericListAddUpdate, NameBytesAndTheCutAt63)
{
  CWIGenericListAddUpdate item;
  // An empty name still takes two bytes, a length of 1 and its terminator, so the shortest item
  // has 9 bytes.
  EXPECT_EQ(Bytes(item), (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 1, 0}));
  item.SetListId(listid::Activities);
  item.SetItemId(0x01020304);
  item.SetName("Digging");
  EXPECT_EQ(item.GetLength(), 16);
  EXPECT_EQ(Bytes(item),
            (std::vector<std::uint8_t>{1, 0, 2, 1, 2, 3, 4, 8, 'D', 'i', 'g', 'g', 'i', 'n', 'g', 0}));
  const std::string seventy(70, 'n');
  item.SetName(seventy.c_str());
  // The 70 letters are cut to 63, and the terminator makes the length byte 64. With the 8 bytes
  // before the text that gives 72, the longest item type 12 accepts.
  EXPECT_EQ(item.GetData()[7], 64);
  EXPECT_EQ(item.GetLength(), 72);
  EXPECT_EQ(std::string(item.GetName()), std::string(63, 'n'));

  // The longest item the setter can produce must also pass the receiving factory, otherwise a long
  // name would be sent and then dropped.
  const auto sent = Bytes(item);
  auto received = Build(12, sent);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(std::string(static_cast<CWIGenericListAddUpdate&>(*received).GetName()).size(), 63u);
}

TEST(ListVersions, RequestAndResponse)
{
  CWIListVersionsRequest request;
  EXPECT_EQ(request.GetLength(), 2);
  // The request is a 16-bit count followed by 16-bit ids, so 11 ids take 2 + 22 = 24 bytes.
  ASSERT_TRUE(request.SetListIds({1, 2, 3, 4, 6, 7, 9, 8, 10, 11, 12}));
  EXPECT_EQ(request.GetLength(), 24);
  EXPECT_EQ(std::vector<std::uint8_t>(request.GetData(), request.GetData() + 6),
            (std::vector<std::uint8_t>{0, 11, 0, 1, 0, 2}));
  // A refused call leaves the earlier ids in place, which is why the length is still 24.
  EXPECT_FALSE(request.SetListIds(std::vector<std::uint16_t>(43, 1)));
  EXPECT_EQ(request.GetLength(), 24);

  // After the count come 6-byte entries of a 16-bit list id and a 32-bit version. The last one, 0
  // 12 0 0 1 0, is list 12 at version 256.
  const std::vector<std::uint8_t> two = {0, 2, 0, 1, 0, 0, 0, 7, 0, 12, 0, 0, 1, 0};
  auto response = Build(5, two);
  ASSERT_NE(response, nullptr);
  std::vector<std::pair<std::uint16_t, std::uint32_t>> versions;
  static_cast<CWIListVersionsResponse&>(*response).GetVersions(versions);
  EXPECT_EQ(versions, (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{1, 7}, {12, 256}}));

  struct Case {
    std::uint16_t entries;
    std::size_t bytes;
    bool built;
  };
  // The payload must hold 2 + 6 * entries bytes: 42 entries fit in 254, while 3 entries need 20
  // and 14 is too short. A count of zero is valid.
  for (const Case& c : {Case{42, 254, true}, Case{43, 260, false}, Case{3, 14, false}, Case{0, 2, true}}) {
    std::vector<std::uint8_t> payload(c.bytes, 0);
    payload[1] = static_cast<std::uint8_t>(c.entries);
    EXPECT_EQ(Build(5, payload) != nullptr, c.built) << c.entries << " entries in " << c.bytes;
  }
}

TEST(SetSelected, FormsByProtocolVersion)
{
  // The protocol version given to the constructor picks the form: 6 gives type 39 without a client
  // id, 13 gives type 62 with four more bytes for it.
  CWIGenericListSetSelected old(6);
  EXPECT_EQ(old.GetType(), 39);
  EXPECT_EQ(old.GetLength(), 6);
  old.SetListId(listid::Materials);
  old.SetItemId(5);
  old.SetClientId(77);
  EXPECT_EQ(old.GetClientId(), 0u);
  // Reads past the 6-byte length on purpose, to show that the ignored client id left nothing in
  // the buffer.
  EXPECT_EQ(std::vector<std::uint8_t>(old.GetData(), old.GetData() + 10),
            (std::vector<std::uint8_t>{0, 7, 0, 0, 0, 5, 0, 0, 0, 0}));

  CWIGenericListSetSelected current(13);
  current.SetListId(listid::Materials);
  current.SetItemId(5);
  current.SetClientId(77);
  EXPECT_EQ(current.GetType(), 62);
  EXPECT_EQ(Bytes(current), (std::vector<std::uint8_t>{0, 7, 0, 0, 0, 5, 0, 0, 0, 77}));
  const auto sent = Bytes(current);
  auto received = Build(62, sent);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(static_cast<CWIGenericListSetSelected&>(*received).GetClientId(), 77u);
  EXPECT_EQ(Build(39, sent), nullptr); // 10 bytes are too many for type 39
}

TEST(TypedListEntries, ClientAndMachineEntriesAreCopied)
{
  // Fourteen fixed bytes precede the three texts. Offsets 5, 6 and 9 hold the lengths of name,
  // address and sub-type, each counting its terminator.
  std::vector<std::uint8_t> client = {2, 0, 0, 0, 9, 3, 6, 0, 1, 6, 0, 0, 0, 4, 'D', 'z', 0};
  for (char c : std::string("1.2.3.4:9"))
    client.push_back(static_cast<std::uint8_t>(c));
  // The address has 9 characters plus a terminator, so its length byte becomes 10. A wrong value
  // here would shift the sub-type that follows.
  client[6] = 10;
  client.push_back(0);
  for (char c : std::string("Dozer"))
    client.push_back(static_cast<std::uint8_t>(c));
  client.push_back(0);
  auto item = Build(81, client);
  ASSERT_NE(item, nullptr);
  EXPECT_NE(item->GetData(), client.data()); // copied
  auto& c = static_cast<CWIClientListAddUpdate&>(*item);
  EXPECT_EQ(c.GetClientId(), 9u);
  EXPECT_EQ(c.GetClientType(), 1);
  EXPECT_EQ(c.GetMachineId(), 4u);
  EXPECT_STREQ(c.GetName(), "Dz");
  EXPECT_STREQ(c.GetAddressText(), "1.2.3.4:9");
  EXPECT_STREQ(c.GetSubType(), "Dozer");
  client[9] = 40; // sub-type claimed past the bytes
  // The entry really ends at 14 + 3 + 10 + 6 = 33 bytes, but the lengths now add up to 67.
  EXPECT_EQ(Build(81, client), nullptr);

  // The texts start after 25 fixed bytes, the last 16 of which, from offset 9, are the UUID.
  std::vector<std::uint8_t> machine(25, 0);
  machine[4] = 3;
  machine[5] = 2;
  machine[6] = 1;
  machine[8] = 0x33;
  machine[9] = 0xAA;
  machine.insert(machine.end(), {'M', 0, 0});
  auto m = Build(78, machine);
  ASSERT_NE(m, nullptr);
  auto& ml = static_cast<CWIMachineListAddUpdate&>(*m);
  std::uint8_t uuid[16];
  ml.GetUuid(uuid);
  EXPECT_EQ(ml.GetMachineId(), 3u);
  EXPECT_EQ(ml.GetEntryValue(), 0x33);
  EXPECT_EQ(uuid[0], 0xAA);
  EXPECT_STREQ(ml.GetName(), "M");
  const std::vector<std::uint8_t> tooLong(170, 0);
  EXPECT_EQ(Build(78, tooLong), nullptr); // accepted below 170 bytes
}

TEST(TypedListEntries, SubTypeAndMaterialFactorBytes)
{
  CWIMachineSubTypeListAddUpdate subType;
  subType.SetId(2);
  subType.SetCapacityRate(1.0f);
  subType.SetCapacityRateUnitId(7);
  subType.SetDescription("Big");
  // Floats travel as big-endian IEEE 754 bits, so 1.0f becomes 3F 80 00 00.
  EXPECT_EQ(Bytes(subType),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 2, 0x3F, 0x80, 0, 0, 0, 7, 4, 'B', 'i', 'g', 0}));
  const std::string long300(300, 'd');
  subType.SetDescription(long300.c_str());
  // The one-byte length caps the text at 255 with its terminator, so 12 + 255 = 267 and 254
  // letters remain.
  EXPECT_EQ(subType.GetLength(), 267);
  const auto longest = Bytes(subType);
  EXPECT_NE(Build(90, longest), nullptr);

  CWIMaterialFactorListAddUpdate factor;
  factor.SetId(5);
  factor.SetBulkingFactor(2.0f);
  factor.SetProductionRate(-2.0f);
  EXPECT_EQ(Bytes(factor), (std::vector<std::uint8_t>{0, 0, 0, 0, 5, 0x40, 0, 0, 0, 0xC0, 0, 0, 0}));
}

TEST(ListOperation, RequestBodyAndEntryReading)
{
  CWIListOperation request;
  request.SetOperation(0);
  request.SetListKind(9);
  request.PutUInt32(0x11223344);
  request.SetBodyLength(4);
  // Operation, list kind and a 16-bit body length form a 4-byte header, and the body length
  // doesn't include it.
  EXPECT_EQ(Bytes(request), (std::vector<std::uint8_t>{0, 9, 0, 4, 0x11, 0x22, 0x33, 0x44}));
  request.SetBodyLength(1520); // not below the limit: unchanged
  EXPECT_EQ(request.GetBodyLength(), 4);

  // An entry: name, second text, two values and a digest blob.
  std::vector<std::uint8_t> entry = {2, 9, 0, 0, 3, 'a', '.', 'x', 1,    'b',  0, 0,
                                     0, 1, 0, 0, 0, 2,   0,   2,   0xDE, 0xAD, 0};
  // Texts in this body carry a count without a terminator, 3 for a.x and 1 for b. The body length
  // becomes 23 - 4 = 19.
  entry[3] = static_cast<std::uint8_t>(entry.size() - 4);
  auto item = Build(98, entry);
  ASSERT_NE(item, nullptr);
  auto& op = static_cast<CWIListOperation&>(*item);
  op.BeginReading();
  const fuzz::ListEntry read = fuzz::ReadListEntry(op);
  EXPECT_FALSE(op.CursorFailed());
  EXPECT_EQ(read.name, L"a.x");
  EXPECT_EQ(read.second, L"b");
  EXPECT_EQ(read.first, 1u);
  EXPECT_EQ(read.next, 2u);
  EXPECT_EQ(read.digestLength, 2);
  EXPECT_EQ(read.digest[1], 0xAD);

  // A digest of 20 bytes does not fit the 16-byte entry: not copied, the cursor fails.
  std::vector<std::uint8_t> longBlob = {2, 9, 0, 0, 0, 20};
  // All 20 announced bytes are present, so the failure comes from the destination's size and not
  // from a short body.
  longBlob.resize(longBlob.size() + 21, 0x55);
  longBlob[3] = static_cast<std::uint8_t>(longBlob.size() - 4);
  auto blobItem = Build(98, longBlob);
  ASSERT_NE(blobItem, nullptr);
  auto& blobOp = static_cast<CWIListOperation&>(*blobItem);
  blobOp.BeginReading();
  // Zeroed so that a partial copy of the 0x55 filler would show.
  std::uint8_t small[16] = {};
  std::uint16_t digestLength = 0;
  blobOp.GetBlob(small, sizeof(small), digestLength);
  EXPECT_TRUE(blobOp.CursorFailed());
  EXPECT_EQ(small[0], 0);
}

TEST(ReceiveFactories, ListFamilyAtItsAcceptLimits)
{
  struct Case {
    std::uint16_t type;
    std::size_t length;
    bool built;
  };
  // Rows mostly sit on either side of a limit. Fixed-size types accept one length only; types with
  // texts accept a range, such as 9 to 72 for type 12.
  const Case cases[] = {
      {9, 4, true},    {9, 5, false},   {9, 3, false},    {10, 1, true},  {10, 2, false},
      {13, 6, true},   {13, 7, false},  {14, 3, true},    {14, 4, false}, {39, 6, true},
      {39, 7, false},  {62, 10, true},  {62, 11, false},  {79, 4, true},  {80, 2, false},
      {86, 13, true},  {86, 14, false}, {87, 4, true},    {88, 2, false}, {94, 9, true},
      {94, 10, false}, {95, 4, true},   {96, 1, true},    {96, 0, false}, {12, 9, true},
      {12, 73, false}, {90, 13, true},  {90, 268, false}, {98, 4, true},  {98, 1525, false},
      {98, 3, false},  {81, 17, true},  {81, 143, false}, {8, 13, true},  {8, 12, false},
      {78, 27, true},
  };
  for (const Case& c : cases) {
    // Every length byte 1 and every other byte 0: the shortest entry of each class.
    std::vector<std::uint8_t> payload(c.length, 0);
    // A new item's default bytes serve as the template, since an all-zero payload would lack the
    // length bytes that count an empty text's terminator.
    auto probe = std::unique_ptr<CProtoWorkItem>(FindReceiveFactory(c.type)->create());
    // Bounded by the capacity as well, because a case may be longer than the item's own buffer;
    // the remaining bytes stay zero.
    for (std::size_t i = 0; i < c.length && i < probe->GetCapacity(); ++i)
      payload[i] = probe->GetData()[i];
    auto item = Build(c.type, payload);
    EXPECT_EQ(item != nullptr, c.built) << c.type << " with " << c.length;
  }
}
