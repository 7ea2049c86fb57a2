// Task messages: detail forms, lists, areas in parts, blob chunks, completion, assignment and
// the assignment history; and what happens to a task message too long for one datagram item.
#include "vesk/protocol/TaskItems.h"
#include "vesk/protocol/ListItems.h"
#include "vesk/protocol/Packet.h"
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/protocol/TransferItems.h"
#include "vesk/protocol/VeskResult.h"
#include "vesk/tests/support/EngineHarness.h"
#include "vesk/tests/support/ItemBytes.h"
#include "vesk/tests/support/NullTransport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qelv_vesk;
using qelv_vesk::test::Build;
using qelv_vesk::test::Bytes;

namespace {

// No two neighbouring bytes are equal inside the numeric fields, so a field written in swapped
// byte order would not match the memcmp checks, which expect both ids exactly as the struct lies
// in memory.
const VeskGuid_t kFileGuid{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
const VeskGuid_t kTypeUuid{0xA1A2A3A4, 0xB1B2, 0xC1C2, {0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8}};

// The detail shared by the form tests. The two texts add 3 + 2 = 5 characters, which is the "+ 5u"
// in the length checks. The lists hold 1 allocation, 2 dependencies, 1 area and no reservation,
// and the blob 5 bytes; a detail message carries these as counts and not as contents, so changing
// them here changes the golden bytes below.
CVeskTaskDetail RichDetail()
{
  CVeskTaskDetail d(0x0102);
  d.SetStatus(static_cast<CVeskTaskDetail::TaskStatus>(2));
  d.SetUtcStartDate(0x0000018A00000001ULL);
  d.SetDuration(3600);
  d.SetMaterialId(11);
  d.SetActivityId(12);
  d.SetAsbuiltLayerId(13);
  d.SetSurfaceOffset(0.25);
  d.SetDesignSurfaceFileId(14);
  d.SetPercentComplete(50.0f);
  d.SetFileGuid(kFileGuid);
  d.SetActualUtcStartDate(0x0000018A00000002ULL);
  d.SetTotalVolume(2.0f);
  d.SetScheduledPercentComplete(75.0f);
  d.SetTypeUuid(kTypeUuid);
  d.SetDescription(L"Cut");
  d.SetDesignSurface(L"F1");
  d.Allocations().push_back({1, 1.0f});
  d.Dependencies().push_back({2, 3});
  d.Dependencies().push_back({4, 5});
  d.Areas().push_back(CVeskArea());
  const std::uint8_t blob[5] = {1, 2, 3, 4, 5};
  d.SetBlob(blob, 5);
  return d;
}

// Since 31 is odd, the value repeats after 256 bytes and not sooner: 7, 38, 69 and so on.
// Neighbouring bytes differ, so a part that starts one byte off is noticed.
std::vector<std::uint8_t> Pattern(std::size_t length)
{
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return bytes;
}

} // namespace

TEST(TaskDetail, FormsByProtocolVersionAndTheirTextStarts)
{
  struct Case {
    std::uint16_t protocol, type, textStart;
  };
  // A protocol picks the newest form it knows: 13 still gets form 105, and 0 falls back to the
  // oldest, 66. The text starts grow with the fields put before the texts: 78 + 12 for the actual
  // start and the volume, 90 + 4 for the scheduled percent, 94 + 16 for the type uuid.
  for (const Case& c : {Case{8, 66, 78}, Case{9, 101, 90}, Case{10, 104, 94}, Case{11, 105, 110},
                        Case{13, 105, 110}, Case{0, 66, 78}}) {
    CWITaskDetail item(c.protocol);
    EXPECT_EQ(item.GetType(), c.type) << c.protocol;
    EXPECT_EQ(item.TextStart(), c.textStart) << c.protocol;
    EXPECT_EQ(item.GetLength(), c.textStart); // empty texts: length S

    item.Write(RichDetail());
    const auto bytes = Bytes(item);
    // This has to be an ASSERT, because the iterator arithmetic below would run past the end of a
    // shorter message.
    ASSERT_EQ(bytes.size(), c.textStart + 5u);
    EXPECT_EQ(std::string(bytes.begin() + c.textStart, bytes.end()), "CutF1") << c.type;
    // The scheduled percent complete (75.0f = 42 96 00 00) from form 104 on, the type uuid only
    // in 105; the bytes before the texts of an older form are never written.
    if (c.type >= 104) {
      EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 90, bytes.begin() + 94),
                (std::vector<std::uint8_t>{0x42, 0x96, 0, 0}));
    }
    if (c.type == 105) {
      EXPECT_EQ(std::memcmp(bytes.data() + 94, &kTypeUuid, 16), 0);
    }
  }
}

TEST(TaskDetail, GoldenBytesOfTheCurrentForm)
{
  CWITaskDetail item(13);
  item.Write(RichDetail());
  const auto bytes = Bytes(item);
  // Numbers go out with the high byte first. One zero byte precedes the id, so the id 0x0102 lies
  // at bytes 1 to 4, the status at 5 to 8, the start at 9 to 16 and the duration 3600 = 0x0E10 at
  // 17 to 20. The whole head is 21 + 12 + 8 + 8 = 49 bytes.
  const std::vector<std::uint8_t> head = {
      0,    0,    0, 1,  2,    0,    0, 0,    2,    0, 0, 1,
      0x8A, 0,    0, 0,  1,    0,    0, 0x0E, 0x10,           // id, status, start, duration
      0,    0,    0, 11, 0,    0,    0, 12,   0,    0, 0, 13, // material, activity, layer
      0x3F, 0xD0, 0, 0,  0,    0,    0, 0,                    // offset 0.25
      0,    0,    0, 14, 0x42, 0x48, 0, 0};                   // file id, percent 50
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 49), head);
  EXPECT_EQ(std::memcmp(bytes.data() + 49, &kFileGuid, 16), 0); // as it lies in memory
  // Five 16-bit counts from byte 65 on, then the description length in two bytes at 75 and the
  // design surface length in one byte at 77. The actual start (8 bytes) and the total volume 2.0f
  // = 40 00 00 00 follow and end at byte 90.
  const std::vector<std::uint8_t> counts = {0, 5, 0, 1,    0, 1, 0, 2, 0,    0, 0, 3,
                                            2,                                         // blob, areas, alloc,
                                            0, 0, 1, 0x8A, 0, 0, 0, 2, 0x40, 0, 0, 0}; // dep, res, l1, l2
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 65, bytes.begin() + 90), counts);
  EXPECT_EQ(item.GetLength(), 115);
}

TEST(TaskDetail, ReceivedDetailReservesItsAnnouncedEntries)
{
  CWITaskDetail sent(13);
  sent.Write(RichDetail());
  const auto payload = Bytes(sent);
  auto item = Build(105, payload);
  ASSERT_NE(item, nullptr);
  CVeskTaskDetail detail(99);
  // A leftover entry from before the read. It must be gone afterwards, otherwise entries of two
  // different tasks would mix in one list.
  detail.Allocations().push_back({7, 7});
  static_cast<CWITaskDetail&>(*item).Read(detail);
  EXPECT_EQ(detail.GetId(), 0x0102u); // reset first, so the received id is taken
  EXPECT_EQ(detail.GetDescription(), L"Cut");
  EXPECT_EQ(detail.GetDesignSurface(), L"F1");
  EXPECT_EQ(detail.GetDuration(), 3600u);
  EXPECT_EQ(detail.GetSurfaceOffset(), 0.25);
  EXPECT_EQ(detail.GetTotalVolume(), 2.0f);
  EXPECT_EQ(detail.GetScheduledPercentComplete(), 75.0f);
  EXPECT_EQ(detail.GetActualUtcStartDate(), 0x0000018A00000002ULL);
  EXPECT_EQ(std::memcmp(&detail.GetTypeUuid(), &kTypeUuid, 16), 0);
  // The message tells how many entries will follow, not what they are. Read therefore leaves the
  // lists empty and makes room for the announced number, and the detail stays incomplete until the
  // list, area and blob messages have filled it.
  EXPECT_EQ(detail.Allocations().size(), 0u);
  EXPECT_EQ(detail.Allocations().capacity(), 1u);
  EXPECT_EQ(detail.Dependencies().capacity(), 2u);
  EXPECT_EQ(detail.Areas().capacity(), 1u);
  EXPECT_EQ(detail.GetBlob().Size(), 5);
  EXPECT_FALSE(detail.IsComplete());

  // The older form 66 carries neither the actual start nor the volume.
  CWITaskDetail old(8);
  old.Write(RichDetail());
  const auto oldPayload = Bytes(old);
  auto oldItem = Build(66, oldPayload);
  ASSERT_NE(oldItem, nullptr);
  // The same detail object is read into again, so the 0 values below also show that the actual
  // start and the volume of the previous message do not linger when a form lacks them.
  static_cast<CWITaskDetail&>(*oldItem).Read(detail);
  EXPECT_EQ(detail.GetActualUtcStartDate(), 0u);
  EXPECT_EQ(detail.GetTotalVolume(), 0.0f);
  EXPECT_EQ(detail.GetDescription(), L"Cut");
}

TEST(TaskDetail, LongTextsAreCutAndTheLongestDetailDoesNotTravel)
{
  CVeskTaskDetail d(1);
  d.SetDescription(std::wstring(2000, L'd'));
  d.SetDesignSurface(std::wstring(300, L's'));
  CWITaskDetail item(13);
  item.Write(d);
  // The description is cut to 1150 bytes and the design surface to 255, the most its one-byte
  // length can express. That makes 1515 bytes, the longest detail there is.
  EXPECT_EQ(item.GetLength(), 110 + 1150 + 255);
  const auto bytes = Bytes(item);
  EXPECT_EQ(bytes[75], 0x04); // 1150
  EXPECT_EQ(bytes[76], 0x7E);
  EXPECT_EQ(bytes[77], 255);
  EXPECT_EQ(std::string(bytes.begin() + 110, bytes.begin() + 1260), std::string(1150, 'd'));

  // A shorter text written afterwards leaves nothing of the longer one behind.
  d.SetDescription(L"x");
  d.SetDesignSurface(L"");
  item.Write(d);
  EXPECT_EQ(item.GetLength(), 111);
  // Byte 111 is the first one after the new text and 1514 the last one the longer message used.
  // Both must be zero again, as the item is reused and its storage would otherwise still hold old
  // text.
  EXPECT_EQ(item.GetData()[111], 0);
  EXPECT_EQ(item.GetData()[1514], 0);
}

// A description or design surface of letters that take two or three bytes in UTF-8, cut to its
// field, arrives without half a letter at its end.
TEST(TaskDetail, LongUtf8TextsAreCutBetweenCharacters)
{
  struct Case {
    const wchar_t* letter;
    std::size_t bytes;
  };
  // The single-byte 'a' in front shifts the letters so that a cut at the byte limit falls inside
  // one. With two-byte letters the description has 1149 bytes left, room for 574 letters and one
  // unused byte; with three-byte letters the surface has 254 left, room for 84 letters and two
  // unused bytes.
  for (const Case c : {Case{L"\u0142", 2}, Case{L"\u0416", 2}, Case{L"\u20AC", 3}}) {
    CVeskTaskDetail d(1);
    d.SetDescription(L"a" + std::wstring(1200, c.letter[0]));
    d.SetDesignSurface(L"a" + std::wstring(200, c.letter[0]));
    CWITaskDetail item(13);
    item.Write(d);
    // Lengths in characters, the leading 'a' included: 575 and 128 for two-byte letters, 384 and
    // 85 for three-byte ones. The integer division drops the letter that no longer fits whole.
    const std::size_t description = 1 + 1149 / c.bytes, surface = 1 + 254 / c.bytes;
    const std::vector<std::uint8_t> sent = Bytes(item);
    auto received = Build(item.GetType(), sent);
    ASSERT_NE(received, nullptr);
    CVeskTaskDetail read(0);
    static_cast<CWITaskDetail&>(*received).Read(read);
    EXPECT_EQ(read.GetDescription(), L"a" + std::wstring(description - 1, c.letter[0])) << c.bytes;
    EXPECT_EQ(read.GetDesignSurface(), L"a" + std::wstring(surface - 1, c.letter[0])) << c.bytes;
  }
}

TEST(TaskLists, DependenciesAllocationsAndOtherKinds)
{
  CVeskTaskDetail d(0x0A);
  for (std::uint32_t i = 0; i < 100; ++i)
    d.Dependencies().push_back({1000 + i, static_cast<std::uint16_t>(i)});
  // More entries than one list item can store, so that Write has to stop early.
  for (std::uint32_t i = 0; i < 300; ++i)
    d.Allocations().push_back({i, 0.5f});
  d.Reservations().push_back({77, -1.0f});

  CWITaskLists deps;
  deps.Write(TaskList_Dependencies, d);
  EXPECT_EQ(deps.GetEntryCount(), 100);
  // An 8-byte header and 6 bytes per dependency: 8 + 100 * 6. The header is a zero byte, the task
  // id at 1 to 4, the list kind at 5 and the entry count at 6 and 7.
  EXPECT_EQ(deps.GetLength(), 608);
  const auto bytes = Bytes(deps);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20),
            (std::vector<std::uint8_t>{0,    0,    0, 0, 0x0A, 3, 0,    100,  0, 0,
                                       0x03, 0xE8, 0, 0, 0,    0, 0x03, 0xE9, 0, 1}));

  CWITaskLists allocations;
  allocations.Write(TaskList_Allocations, d);
  // An allocation takes 8 bytes, so 8 + 187 * 8 = 1504 fits the storage and a 188th entry would
  // need 1512. Write is bound by the storage and not by the datagram limit; the engine enforces
  // that one when the item is queued.
  EXPECT_EQ(allocations.GetEntryCount(), 187);
  EXPECT_EQ(allocations.GetLength(), 1504); // within the 1508-byte storage
  EXPECT_GT(allocations.GetLength(), kMaxItemPayload);

  CWITaskLists reservations;
  reservations.Write(TaskList_Reservations, d);
  EXPECT_EQ(Bytes(reservations),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0x0A, 2, 0, 1, 0, 0, 0, 77, 0xBF, 0x80, 0, 0}));

  CWITaskLists other;
  // A kind without a list behind it writes nothing, not even the header, so the length stays 0.
  other.Write(4, d);
  EXPECT_EQ(other.GetLength(), 0);

  // Received: taken only by the detail of the same task, appended to its list.
  const auto payload = Bytes(deps);
  auto item = Build(103, payload);
  ASSERT_NE(item, nullptr);
  CVeskTaskDetail other9(9);
  EXPECT_FALSE(static_cast<CWITaskLists&>(*item).Read(other9));
  EXPECT_EQ(other9.Dependencies().size(), 0u);
  CVeskTaskDetail target(0x0A);
  // Stands for the room a received detail reserves from its announced counts. With 100 reserved
  // and 100 received the detail counts as complete.
  target.Dependencies().reserve(100);
  ASSERT_TRUE(static_cast<CWITaskLists&>(*item).Read(target));
  ASSERT_EQ(target.Dependencies().size(), 100u);
  EXPECT_EQ(target.Dependencies()[99].taskId, 1099u);
  EXPECT_EQ(target.Dependencies()[99].value, 99);
  EXPECT_TRUE(target.IsComplete());
}

TEST(TaskArea, A3000ByteAreaBlobTravelsInThreePartsAndJoinsBack)
{
  const auto bytes = Pattern(3000);
  const CVeskBlob blob(bytes.data(), 3000);
  // From protocol 12 on an area blob is split into parts of at most 1218 bytes: 1218 + 1218 + 564
  // = 3000. With the 8-byte part header (task id, number of parts, part index, part length) a full
  // part is 1226 bytes and fits one datagram item.
  auto items = MakeTaskAreaItems(0x33, blob, 12);
  ASSERT_EQ(items.size(), 3u);
  const std::uint16_t lengths[] = {1218, 1218, 564};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i]->GetType(), 106);
    EXPECT_EQ(items[i]->GetPartLength(), lengths[i]);
    EXPECT_EQ(items[i]->GetNumberOfParts(), 3);
    EXPECT_EQ(items[i]->GetPartIndex(), i);
    EXPECT_EQ(items[i]->GetLength(), 8 + lengths[i]);
    EXPECT_LE(items[i]->GetLength(), kMaxItemPayload);
  }
  const auto first = Bytes(*items[0]);
  EXPECT_EQ(std::vector<std::uint8_t>(first.begin(), first.begin() + 9),
            (std::vector<std::uint8_t>{0, 0, 0, 0x33, 3, 0, 0x04, 0xC2, bytes[0]}));

  // Both sides of the split: 1218 bytes fill one part exactly without an empty one behind it, and
  // 1219 leave a second part of a single byte.
  for (std::size_t size : {1218, 1219}) {
    const CVeskBlob edge(bytes.data(), static_cast<std::uint16_t>(size));
    const auto parts = MakeTaskAreaItems(1, edge, 13);
    ASSERT_EQ(parts.size(), size == 1218 ? 1u : 2u);
    EXPECT_EQ(parts.back()->GetPartLength(), size == 1218 ? 1218 : 1);
    EXPECT_EQ(parts.back()->GetNumberOfParts(), parts.size());
  }
  // An empty blob yields no item, so the receiver gets no message for it.
  EXPECT_TRUE(MakeTaskAreaItems(1, CVeskBlob(), 13).empty());

  // A real area of 187 points (3004 bytes) sent in parts and joined by the receiver.
  CVeskArea area;
  // An area blob is 12 bytes plus 16 per point: 12 + 187 * 16 = 3004.
  for (int k = 0; k < 187; ++k)
    area.AddPoint({k * 1.5, -k * 0.25});
  area.SetColors(0x102030, 0x405060);
  CVeskBlob areaBlob;
  areaBlob.Reserve(static_cast<std::uint16_t>(area.GetBlobSize()));
  ASSERT_TRUE(area.GetBlob(areaBlob));
  const auto sent = MakeTaskAreaItems(5, areaBlob, 13);
  ASSERT_EQ(sent.size(), 3u);
  // The payload bytes are kept for the rest of the test, because received items are built on them,
  // once here and again for the out-of-order case below.
  std::vector<std::vector<std::uint8_t>> payloads;
  for (const auto& part : sent)
    payloads.push_back(Bytes(*part));
  CTaskAreaAssembler assembler;
  CVeskArea joined;
  // Wider than 16 bits: of 0x12345 the low half 0x2345 is what the area reports at the end.
  joined.SetId(0x12345);
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    auto received = Build(106, payloads[i]);
    ASSERT_NE(received, nullptr);
    // Add returns true for the part that completes the area, here index 2, and the joined area is
    // valid from then on. False for the earlier parts means that more is expected.
    EXPECT_EQ(assembler.Add(static_cast<CWITaskArea&>(*received), joined), i == 2) << i;
  }
  EXPECT_TRUE(joined == area);
  EXPECT_EQ(joined.GetId(), 0x2345); // the receiver's id stays: it is not part of the blob

  // Parts out of order, or of another task, drop what was collected.
  auto p0 = Build(106, payloads[0]);
  auto p2 = Build(106, payloads[2]);
  // Part 0 opens a new collection, so this false means waiting, while the false for part 2 means
  // the order was broken. The result does not tell the two apart; part 1 does. Had parts 0 and 2
  // been kept, it would have completed the area and returned true.
  EXPECT_FALSE(assembler.Add(static_cast<CWITaskArea&>(*p0), joined));
  EXPECT_FALSE(assembler.Add(static_cast<CWITaskArea&>(*p2), joined));
  auto p1 = Build(106, payloads[1]);
  EXPECT_FALSE(assembler.Add(static_cast<CWITaskArea&>(*p1), joined)); // the collection was dropped
}

TEST(TaskArea, OlderFormCarriesAWholeAreaCutTo1220)
{
  CVeskArea area;
  area.AddPoint({1, 2});
  area.SetFlags(3);
  CVeskBlob areaBlob;
  areaBlob.Reserve(28);
  ASSERT_TRUE(area.GetBlob(areaBlob));
  // Protocol 11 gets form 69, which has no part fields: 4 bytes of task id and 2 of blob length,
  // then the blob. One point makes a blob of 12 + 16 = 28 bytes and a message of 34.
  auto items = MakeTaskAreaItems(0x44, areaBlob, 11);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->GetType(), 69);
  EXPECT_EQ(items[0]->GetLength(), 34);
  const auto payload = Bytes(*items[0]);
  EXPECT_EQ(std::vector<std::uint8_t>(payload.begin(), payload.begin() + 6),
            (std::vector<std::uint8_t>{0, 0, 0, 0x44, 0, 28}));
  auto item = Build(69, payload);
  ASSERT_NE(item, nullptr);
  auto& received = static_cast<CWITaskArea&>(*item);
  CVeskTaskDetail wrong(0x45);
  EXPECT_FALSE(received.ReadArea(wrong));
  CVeskTaskDetail detail(0x44);
  ASSERT_TRUE(received.ReadArea(detail));
  ASSERT_EQ(detail.Areas().size(), 1u);
  EXPECT_TRUE(detail.Areas()[0] == area);

  // An area blob claiming more points than it holds is not appended.
  std::vector<std::uint8_t> claim = payload;
  // Past the 6-byte message header, byte 11 of the blob is the low byte of the point count. Two
  // points would need 12 + 32 = 44 bytes where 28 are present. The message length still agrees
  // with itself, so the item is built, and the mismatch comes to light in ReadArea.
  claim[6 + 11] = 2;
  auto hostile = Build(69, claim);
  ASSERT_NE(hostile, nullptr);
  EXPECT_FALSE(static_cast<CWITaskArea&>(*hostile).ReadArea(detail));
  EXPECT_EQ(detail.Areas().size(), 1u);

  const auto big = Pattern(3000);
  CWITaskArea cut(11);
  // SetBlob reports success although it keeps only the first 1220 of 3000 bytes, so a caller that
  // needs to know about the cut must compare GetPartLength with the blob size.
  ASSERT_TRUE(cut.SetBlob(7, CVeskBlob(big.data(), 3000)));
  EXPECT_EQ(cut.GetPartLength(), 1220);
  EXPECT_EQ(cut.GetLength(), 1226);
  EXPECT_FALSE(cut.SetPart(10, 7, 1, 0, big.data())); // parts belong to the newer form
  CWITaskArea part(12);
  // One byte over the part limit is refused, not cut, and the item stays at its bare 8-byte
  // header.
  EXPECT_FALSE(part.SetPart(1219, 7, 1, 0, big.data()));
  EXPECT_EQ(part.GetLength(), 8);
}

TEST(TaskBlob, ChunksCompleteTheDetailsBlob)
{
  const auto bytes = Pattern(1500);
  CVeskTaskDetail detail(0x21);
  // Takes the place of a detail message that announced a blob of 1500 bytes.
  detail.GetBlob().Reserve(1500);
  std::vector<std::vector<std::uint8_t>> payloads;
  for (std::uint16_t offset = 0; offset < 1500;) {
    CWITaskBlob chunk;
    // SetChunk returns how many bytes it took, at most 1024, and the loop moves on by that amount:
    // 1024, then the remaining 476. The first chunk names the task and the second carries id 0.
    const std::uint16_t length = chunk.SetChunk(bytes.data(), offset == 0 ? 0x21 : 0, 1500, offset);
    EXPECT_EQ(length, offset == 0 ? 1024 : 476);
    payloads.push_back(Bytes(chunk));
    offset = static_cast<std::uint16_t>(offset + length);
  }
  // The 11-byte chunk header: a zero byte, the task id, the total 0x05DC = 1500, the chunk length
  // 0x01DC = 476 and the offset 0x0400 = 1024.
  EXPECT_EQ(std::vector<std::uint8_t>(payloads[1].begin(), payloads[1].begin() + 11),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0x05, 0xDC, 0x01, 0xDC, 0x04, 0x00}));
  CVeskTaskDetail other(0x22);
  auto first = Build(67, payloads[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(static_cast<CWITaskBlob&>(*first).Read(other)); // another task's chunk
  ASSERT_TRUE(static_cast<CWITaskBlob&>(*first).Read(detail));
  EXPECT_FALSE(detail.IsComplete());
  auto second = Build(67, payloads[1]); // task id 0: whatever task is being assembled
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(static_cast<CWITaskBlob&>(*second).Read(detail));
  EXPECT_TRUE(detail.IsComplete());
  EXPECT_EQ(std::vector<std::uint8_t>(detail.GetBlob().Get(), detail.GetBlob().Get() + 1500), bytes);

  // A blob of exactly 1024 bytes needs the empty closing chunk.
  CVeskTaskDetail whole(3);
  CWITaskBlob a, b;
  EXPECT_EQ(a.SetChunk(bytes.data(), 3, 1024, 0), 1024);
  EXPECT_EQ(b.SetChunk(bytes.data(), 3, 1024, 1024), 0);
  EXPECT_EQ(b.GetLength(), 11);
  EXPECT_TRUE(a.Read(whole));
  // All 1024 bytes are there, but a full chunk does not end a blob. A sender that leaves out the
  // empty chunk would keep the receiver waiting.
  EXPECT_FALSE(whole.IsComplete());
  EXPECT_TRUE(b.Read(whole));
  EXPECT_TRUE(whole.IsComplete());

  // A received chunk reaching past its total is refused.
  std::vector<std::uint8_t> beyond = payloads[1];
  beyond[6] = 0x10; // total 1296, chunk 1024 + 476
  auto hostile = Build(67, beyond);
  ASSERT_NE(hostile, nullptr);
  // The altered chunk carries task id 0, which suits any detail, so the refusal comes from the
  // range and not from the id. The blob of the detail must stay untouched.
  CVeskTaskDetail fresh(0x21);
  EXPECT_FALSE(static_cast<CWITaskBlob&>(*hostile).Read(fresh));
  EXPECT_EQ(fresh.GetBlob().Size(), 0);
}

TEST(TaskMessages, FixedLayouts)
{
  CWITaskComplete complete;
  complete.SetSuccess(true);
  complete.SetTaskId(0x0102);
  complete.SetMessageCount(6);
  EXPECT_EQ(Bytes(complete), (std::vector<std::uint8_t>{1, 0, 0, 1, 2, 0, 0, 0, 6}));
  const auto completePayload = Bytes(complete);
  auto received = Build(70, completePayload);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(static_cast<CWITaskComplete&>(*received).GetMessageCount(), 6u);

  CWITaskAssign assign;
  assign.SetTaskId(5);
  assign.SetAssigneeId(0x0A0B);
  EXPECT_EQ(Bytes(assign), (std::vector<std::uint8_t>{0, 0, 0, 5, 0, 0, 0x0A, 0x0B}));

  CWITaskListRequest request;
  // A new request is zero in all three fields, so a field left unset travels as 0.
  EXPECT_EQ(Bytes(request), std::vector<std::uint8_t>(12, 0));
  request.SetHeldVersion(1);
  request.SetTargetVersion(2);
  request.SetFilter(3);
  EXPECT_EQ(Bytes(request), (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}));

  CWITaskDetailsRequest details;
  CWITaskDelete erase;
  CWITaskGetAssigned assigned;
  details.SetId(1);
  erase.SetId(2);
  assigned.SetId(3);
  EXPECT_EQ(details.GetType(), 65);
  EXPECT_EQ(erase.GetType(), 71);
  EXPECT_EQ(assigned.GetType(), 73);
  EXPECT_EQ(Bytes(erase), (std::vector<std::uint8_t>{0, 0, 0, 2}));
  EXPECT_EQ(CWITaskGetAssignmentHistory().GetLength(), 5);
}

TEST(AssignmentHistory, EntriesArePairedByKindAndStoredAtTheirIndex)
{
  // History of id 0x10, kind 1, 3 entries in all, 2 here from index 1.
  std::vector<std::uint8_t> payload = {0, 0, 0, 0x10, 1, 0, 3, 0, 2, 0, 0, 0, 1};
  const std::vector<std::uint8_t> entry1 = {0, 0, 0, 7, 0, 0, 0, 0, 0, 0,   0,   1,  0,
                                            0, 0, 0, 0, 0, 0, 2, 2, 1, 'a', 'b', 'c'};
  const std::vector<std::uint8_t> entry2 = {0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0};
  payload.insert(payload.end(), entry1.begin(), entry1.end());
  payload.insert(payload.end(), entry2.begin(), entry2.end());
  auto item = Build(75, payload);
  ASSERT_NE(item, nullptr);
  auto& h = static_cast<CWITaskAssignmentHistory&>(*item);
  EXPECT_EQ(h.GetId(), 0x10u);
  EXPECT_EQ(h.GetTotalEntries(), 3);
  EXPECT_EQ(h.GetEntryCount(), 2);
  EXPECT_EQ(h.GetFirstIndex(), 1u);
  CVeskAssignmentHistory history(0x10, VeskHistory_EntryFirst);
  ASSERT_EQ(h.ReadEntries(history), 2u);
  // The size follows the announced total and not the 2 entries received, so index 0 exists as a
  // gap that a later message can fill.
  ASSERT_EQ(history.Size(), 3u);
  EXPECT_FALSE(history.IsComplete()); // entry 0 has not arrived
  EXPECT_EQ(history[1].firstId, 7u);  // (entry id, history id)
  EXPECT_EQ(history[1].secondId, 0x10u);
  EXPECT_EQ(history[1].firstTime, 1u);
  EXPECT_EQ(history[1].secondTime, 2u);
  EXPECT_EQ(history[1].firstText, L"ab");
  EXPECT_EQ(history[1].secondText, L"c");
  EXPECT_EQ(history[2].firstId, 8u);

  // Kind 2 pairs the other way round; other kinds are ignored.
  payload[4] = 2;
  CVeskAssignmentHistory second(0x10, VeskHistory_HistoryFirst);
  ASSERT_EQ(h.ReadEntries(second), 2u);
  EXPECT_EQ(second[1].firstId, 0x10u);
  EXPECT_EQ(second[1].secondId, 7u);
  payload[4] = 3;
  // An unknown kind is turned away before the history is sized: it stays at 0 entries, unlike the
  // history with the far index below.
  CVeskAssignmentHistory ignored;
  EXPECT_EQ(h.ReadEntries(ignored), 0u);
  EXPECT_EQ(ignored.Size(), 0u);
  payload[4] = 1;

  // An entry cut short is not read; indexes beyond the history's size are refused.
  std::vector<std::uint8_t> cut(payload.begin(), payload.end() - 1);
  auto shortItem = Build(75, cut);
  ASSERT_NE(shortItem, nullptr);
  CVeskAssignmentHistory partial;
  EXPECT_EQ(static_cast<CWITaskAssignmentHistory&>(*shortItem).ReadEntries(partial), 1u);
  payload[9] = 0xFF; // first index 0xFF000001
  CVeskAssignmentHistory far;
  EXPECT_EQ(h.ReadEntries(far), 0u);
  // The total is applied before the indexes are checked, so the history has its 3 slots although
  // no entry was stored.
  EXPECT_EQ(far.Size(), 3u);

  // Any length builds the item; what is missing reads as 0.
  for (std::size_t n = 0; n <= 13; ++n) {
    const std::vector<std::uint8_t> few(n, 0x01);
    auto any = Build(75, few);
    ASSERT_NE(any, nullptr) << n;
    CVeskAssignmentHistory none;
    EXPECT_EQ(static_cast<CWITaskAssignmentHistory&>(*any).ReadEntries(none), 0u);
  }
}

TEST(ReceiveFactories, TaskFamilyAtItsAcceptLimits)
{
  // Each message type is tried at its largest length, one byte over it, below its header, or with
  // a length field that claims more than arrived. The full detail is 110 + 1150 + 255 = 1515
  // bytes.
  std::vector<std::uint8_t> detailFull(1515, 0);
  detailFull[75] = 0x04;
  detailFull[76] = 0x7E;
  detailFull[77] = 255;
  std::vector<std::uint8_t> detailOver = detailFull;
  detailOver.push_back(0);
  std::vector<std::uint8_t> detailClaim(200, 0);
  detailClaim[76] = 91; // 110 + 91 = 201 claimed
  // The total stays 0 here while the chunk claims 1024 bytes. The factory accepts that, because it
  // compares the chunk with the message length; the range within the total is checked later by
  // Read.
  std::vector<std::uint8_t> blobFull(1035, 0);
  blobFull[7] = 0x04; // 1024
  std::vector<std::uint8_t> blobOver = blobFull;
  blobOver.push_back(0);
  // Dependencies fill the list storage to the last byte: 8 + 250 * 6 = 1508.
  std::vector<std::uint8_t> listsFull(1508, 0);
  listsFull[5] = 3;
  listsFull[7] = 250;
  std::vector<std::uint8_t> listsClaim(1400, 0);
  listsClaim[5] = 1;
  listsClaim[7] = 187; // 1504 claimed
  std::vector<std::uint8_t> areaFull(1226, 0);
  areaFull[6] = 0x04;
  areaFull[7] = 0xC2; // 1218
  std::vector<std::uint8_t> areaClaim(100, 0);
  areaClaim[7] = 93; // 8 + 93 claimed
  std::vector<std::uint8_t> areaOld(1226, 0);
  areaOld[4] = 0x04;
  areaOld[5] = 0xC4; // 1220
  // Type, payload and whether an item is built. Bytes beyond the claimed length do no harm: the
  // same 200 bytes are too short for form 105, which claims 201, but pass as form 66, which claims
  // 169.
  test::ExpectAccepted({
      {105, detailFull, true},
      {105, detailOver, false},
      {105, std::vector<std::uint8_t>(109, 0), false},
      {105, detailClaim, false},
      {66, detailClaim, true}, // 78 + 91 = 169
      {66, std::vector<std::uint8_t>(77, 0), false},
      {101, std::vector<std::uint8_t>(90, 0), false}, // forms the client only sends
      {104, std::vector<std::uint8_t>(94, 0), false},
      {67, blobFull, true},
      {67, blobOver, false},
      {67, std::vector<std::uint8_t>(10, 0), false},
      {103, listsFull, true},
      {103, listsClaim, false},
      {103, std::vector<std::uint8_t>(1509, 0), false},
      {106, areaFull, true},
      {106, areaClaim, false},
      {106, std::vector<std::uint8_t>(1227, 0), false},
      {69, areaOld, true},
      {69, std::vector<std::uint8_t>(1227, 0), false},
      {70, std::vector<std::uint8_t>(9, 1), true},
      {70, std::vector<std::uint8_t>(10, 1), false},
      {72, std::vector<std::uint8_t>(8, 1), true},
      {72, std::vector<std::uint8_t>(7, 1), false},
      {75, std::vector<std::uint8_t>(3000, 0xFF), true},
      {64, std::vector<std::uint8_t>(12, 0), false},
      {74, std::vector<std::uint8_t>(5, 0), false},
  });
}

// Messages that outgrow one datagram item are not split: the engine refuses them and they stay
// with the caller.
TEST(TaskMessages, MessagesLongerThanOneDatagramItemAreRefused)
{
  // The engine holds pointers to the transport and the behavior, so both are declared before it
  // and are destroyed after it.
  qelv_vesk::test::NullTransport transport;
  vesk_test::RecordingBehavior behavior;
  CProtocolEngine engine(&transport, &behavior);
  ASSERT_EQ(engine.QueueWorkItem(new vesk_test::TestItem(108, 0, 0, 5, false)), VESK_S_OK); // opens peer 5

  CVeskTaskDetail d(1);
  // Enough entries to fill both lists to their storage: 187 allocations make 1504 bytes and 250
  // dependencies 1508. The detail with its cut texts reaches 1515.
  for (std::uint32_t i = 0; i < 300; ++i) {
    d.Allocations().push_back({i, 1});
    d.Dependencies().push_back({i, 1});
  }
  d.SetDescription(std::wstring(1200, L'x'));
  d.SetDesignSurface(std::wstring(255, L'y'));
  auto detail = std::make_unique<CWITaskDetail>(13);
  detail->Write(d);
  auto allocations = std::make_unique<CWITaskLists>();
  allocations->Write(TaskList_Allocations, d);
  auto dependencies = std::make_unique<CWITaskLists>();
  dependencies->Write(TaskList_Dependencies, d);
  auto request = std::make_unique<CWIFileTransferRequest>();
  request->SetRecipients(std::vector<std::uint32_t>(255, 9));
  request->SetFileName(std::string(300, 'f').c_str());
  auto listOp = std::make_unique<CWIListOperation>();
  listOp->SetBodyLength(1300);
  // The items are passed with get() and not released: a refused item still belongs to its
  // unique_ptr, which frees it at the end of the test.
  for (CProtoWorkItem* item : std::initializer_list<CProtoWorkItem*>{
           detail.get(), allocations.get(), dependencies.get(), request.get(), listOp.get()}) {
    item->SetDestination(5)->SetReliable(1);
    EXPECT_GT(item->GetLength(), kMaxItemPayload) << item->GetType();
    EXPECT_EQ(engine.QueueWorkItem(item), VESK_E_ITEM_TOO_LONG) << item->GetType();
  }

  // The same messages within one item are queued: 158 allocations, 211 dependencies.
  CVeskTaskDetail fits(1);
  for (std::uint32_t i = 0; i < 158; ++i)
    fits.Allocations().push_back({i, 1});
  for (std::uint32_t i = 0; i < 211; ++i)
    fits.Dependencies().push_back({i, 1});
  auto fitAllocations = std::make_unique<CWITaskLists>();
  fitAllocations->Write(TaskList_Allocations, fits);
  auto fitDependencies = std::make_unique<CWITaskLists>();
  fitDependencies->Write(TaskList_Dependencies, fits);
  // 8 + 158 * 8 = 1272 and 8 + 211 * 6 = 1274; one more entry would bring either list to 1280.
  EXPECT_EQ(fitAllocations->GetLength(), 1272);
  EXPECT_EQ(fitDependencies->GetLength(), 1274);
  fitAllocations->SetDestination(5)->SetReliable(1);
  fitDependencies->SetDestination(5)->SetReliable(1);
  EXPECT_EQ(engine.QueueWorkItem(fitAllocations.get()), VESK_S_OK);
  fitAllocations.release(); // the engine owns it
  EXPECT_EQ(engine.QueueWorkItem(fitDependencies.get()), VESK_S_OK);
  fitDependencies.release();
}
