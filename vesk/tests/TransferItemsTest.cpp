// File, data, laser-scan and host-object transfer messages, and the transfer records the site
// client fills from them.
#include "vesk/protocol/TransferItems.h"
#include "vesk/data/FileTransfers.h"
#include "vesk/protocol/Packet.h"
#include "vesk/tests/support/ItemBytes.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

using namespace qelv_vesk;
using qelv_vesk::test::Build;
using qelv_vesk::test::Bytes;

namespace {

// The checksum as the protocol defines it, byte by byte, to hold the library's against.
std::uint32_t Adler(const std::uint8_t* bytes, std::size_t length)
{
  std::uint32_t a = 1, b = 0;
  for (std::size_t i = 0; i < length; ++i) {
    a = (a + bytes[i]) % 65521;
    b = (b + a) % 65521;
  }
  return b * 65536 + a;
}

std::uint32_t Be32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

std::vector<std::uint8_t> Pattern(std::size_t length)
{
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

const std::uint8_t kDigest[16] = {0xD0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xDF};

} // namespace

TEST(DataTransfer, A3000ByteBlockGoesInChunksOf1224_1224And552)
{
  const std::vector<std::uint8_t> block = Pattern(3000);
  struct Chunk {
    std::uint32_t offset;
    std::uint16_t length;
  };
  const Chunk expected[] = {{0, 1224}, {1224, 1224}, {2448, 552}};
  std::uint32_t offset = 0;
  for (const Chunk& chunk : expected) {
    CWIDataTransfer item;
    ASSERT_EQ(item.SetChunk(block.data(), 3000, offset, 0x0A0B0C0D, 0x1122334455667788ULL), chunk.length);
    EXPECT_EQ(item.GetLength(), 26 + chunk.length);
    const auto bytes = Bytes(item);
    const std::uint32_t sum = Adler(block.data() + chunk.offset, chunk.length);
    std::vector<std::uint8_t> head = {0x0A,
                                      0x0B,
                                      0x0C,
                                      0x0D,
                                      0,
                                      0,
                                      0x0B,
                                      0xB8,
                                      static_cast<std::uint8_t>(chunk.length >> 8),
                                      static_cast<std::uint8_t>(chunk.length),
                                      static_cast<std::uint8_t>(chunk.offset >> 24),
                                      static_cast<std::uint8_t>(chunk.offset >> 16),
                                      static_cast<std::uint8_t>(chunk.offset >> 8),
                                      static_cast<std::uint8_t>(chunk.offset),
                                      0x11,
                                      0x22,
                                      0x33,
                                      0x44,
                                      0x55,
                                      0x66,
                                      0x77,
                                      0x88,
                                      static_cast<std::uint8_t>(sum >> 24),
                                      static_cast<std::uint8_t>(sum >> 16),
                                      static_cast<std::uint8_t>(sum >> 8),
                                      static_cast<std::uint8_t>(sum)};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 26), head)
        << "chunk at " << chunk.offset;
    EXPECT_TRUE(std::equal(bytes.begin() + 26, bytes.end(), block.begin() + chunk.offset));
    EXPECT_LE(item.GetLength(), kMaxItemPayload); // every chunk travels in one datagram item
    offset += chunk.length;
  }
  EXPECT_EQ(offset, 3000u);

  CWIDataTransfer none;
  EXPECT_EQ(none.SetChunk(nullptr, 3000, 0, 1, 1), 0);
  EXPECT_EQ(none.SetChunk(block.data(), 0, 0, 1, 1), 0);
  EXPECT_EQ(none.SetChunk(block.data(), 3000, 3000, 1, 1), 0); // nothing left to send
  EXPECT_EQ(none.GetLength(), 26);
  EXPECT_EQ(Bytes(none), std::vector<std::uint8_t>(26, 0));
}

TEST(DataTransfer, ChecksumIsAdler32)
{
  const std::string wiki = "Wikipedia";
  EXPECT_EQ(ChunkChecksum(reinterpret_cast<const std::uint8_t*>(wiki.data()), 9), 0x11E60398u);
  EXPECT_EQ(ChunkChecksum(nullptr, 0), 1u);
  const auto big = Pattern(5000);
  EXPECT_EQ(ChunkChecksum(big.data(), 5000), Adler(big.data(), 5000)); // past the 5552-byte-free path too
  std::vector<std::uint8_t> ones(1250, 0xFF);
  EXPECT_EQ(ChunkChecksum(ones.data(), 1250), Adler(ones.data(), 1250));
}

TEST(FileTransferData, ChunkOf1201BytesIsRefusedAndTheItemUnchanged)
{
  const auto chunk = Pattern(1201);
  CWIFileTransferData item;
  item.SetFileSize(0x00012345);
  item.SetDigest(kDigest);
  item.SetChunkOffset(0x2400);
  EXPECT_FALSE(item.SetChunk(chunk.data(), 1201));
  EXPECT_FALSE(item.SetChunk(chunk.data(), 0));
  EXPECT_EQ(item.GetChunkLength(), 0);
  EXPECT_EQ(item.GetLength(), 26);

  ASSERT_TRUE(item.SetChunk(chunk.data(), 3));
  std::vector<std::uint8_t> golden = {0, 1, 0x23, 0x45};
  golden.insert(golden.end(), kDigest, kDigest + 16);
  golden.insert(golden.end(), {0, 0, 0x24, 0, 0, 3, chunk[0], chunk[1], chunk[2]});
  EXPECT_EQ(Bytes(item), golden);
  ASSERT_TRUE(item.SetChunk(chunk.data(), 1200));
  EXPECT_EQ(item.GetLength(), 1226);
  EXPECT_FALSE(item.SetChunk(chunk.data(), 1201));
  EXPECT_EQ(item.GetLength(), 1226); // the earlier chunk stays
}

TEST(FileTransferData, ReceivedChunkIsCopiedOnlyWhenItFitsAndTakenOnlyInOrder)
{
  CWIFileTransferData sent;
  const auto chunk = Pattern(1200);
  sent.SetFileSize(5000);
  sent.SetDigest(kDigest);
  sent.SetChunkOffset(1200);
  ASSERT_TRUE(sent.SetChunk(chunk.data(), 1200));
  const auto payload = Bytes(sent);
  auto item = Build(22, payload);
  ASSERT_NE(item, nullptr);
  auto& data = static_cast<CWIFileTransferData&>(*item);

  std::vector<std::uint8_t> buffer(1200, 0xEE);
  EXPECT_EQ(data.GetChunk(buffer.data(), 1199), 0); // too small: nothing copied
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(1200, 0xEE));
  EXPECT_EQ(data.GetChunk(nullptr, 0), 1200); // capacity 0 asks for the length
  EXPECT_EQ(data.GetChunk(buffer.data(), 1200), 1200);
  EXPECT_EQ(buffer, chunk);

  std::uint8_t otherDigest[16] = {};
  EXPECT_TRUE(data.IsNextChunk(5000, kDigest, 1200));
  EXPECT_FALSE(data.IsNextChunk(5000, kDigest, 0));    // a chunk ahead of what arrived
  EXPECT_FALSE(data.IsNextChunk(5000, kDigest, 2400)); // a repeated chunk
  EXPECT_FALSE(data.IsNextChunk(5001, kDigest, 1200));
  EXPECT_FALSE(data.IsNextChunk(5000, otherDigest, 1200));
}

TEST(FileTransferRequest, TextsMoveTheRecipientsAnd300RecipientsCarry255)
{
  CWIFileTransferRequest request;
  EXPECT_EQ(request.GetLength(), 14);
  EXPECT_EQ(Bytes(request), (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  request.SetSenderId(4);
  request.SetSendOptions(SendFile_GradingSurface | SendFile_StoreOnServer);
  request.SetRecipients({7, 8});
  request.SetDescription("d");
  request.SetFileName("a.tn3");
  const std::vector<std::uint8_t> golden = {0,   0,   0,   4, 6,   2, 0, 2, 0x80, 0, 1, 0, 'a', '.',
                                            't', 'n', '3', 0, 'd', 0, 0, 0, 0,    7, 0, 0, 0,   8};
  EXPECT_EQ(Bytes(request), golden);
  EXPECT_STREQ(request.GetFileName(), "a.tn3");
  EXPECT_STREQ(request.GetDescription(), "d");

  std::vector<std::uint32_t> many(300);
  std::iota(many.begin(), many.end(), 1000u);
  request.SetRecipients(many);
  EXPECT_EQ(request.GetRecipientCount(), 255);
  EXPECT_EQ(request.GetLength(), 12 + 6 + 2 + 4 * 255);
  std::vector<std::uint32_t> carried;
  request.GetRecipients(carried);
  EXPECT_EQ(carried, std::vector<std::uint32_t>(many.begin(), many.begin() + 255));

  // Long texts are cut to 254 bytes and a NUL; the recipients move behind them.
  const std::string longName(400, 'n');
  request.SetFileName(longName.c_str());
  request.SetDescription(longName.c_str());
  EXPECT_EQ(std::string(request.GetFileName()), std::string(254, 'n'));
  EXPECT_EQ(request.GetLength(), 12 + 255 + 255 + 4 * 255); // the whole storage
  request.GetRecipients(carried);
  EXPECT_EQ(carried.front(), 1000u);
  EXPECT_EQ(carried.back(), 1254u);
  // So large a request does not travel in one datagram item: the engine refuses it.
  EXPECT_GT(request.GetLength(), kMaxItemPayload);

  request.SetRecipients({});
  EXPECT_EQ(request.GetLength(), 12 + 255 + 255);
}

TEST(FileTransferAdvice, BothFormsAreRead)
{
  std::vector<std::uint8_t> advice = {0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0x10, 0};
  advice.insert(advice.end(), kDigest, kDigest + 16);
  advice.insert(advice.end(), {4, 3, 0, 0, 0x01, 0x01, 'f', '.', 'x', 0, 'h', 'i', 0});
  auto item = Build(49, advice);
  ASSERT_NE(item, nullptr);
  auto& a = static_cast<CWIFileTransferAdvice&>(*item);
  std::uint8_t digest[16];
  a.GetDigest(digest);
  EXPECT_EQ(std::vector<std::uint8_t>(digest, digest + 16), std::vector<std::uint8_t>(kDigest, kDigest + 16));
  EXPECT_EQ(a.GetTransferId(), 9u);
  EXPECT_EQ(a.GetSecondValue(), 2u);
  EXPECT_EQ(a.GetFileSize(), 0x1000u);
  EXPECT_EQ(a.GetSendOptions(), SendFile_GradingSurface | SendFile_UpdateCurrentProject);
  EXPECT_STREQ(a.GetFileName(), "f.x");
  EXPECT_STREQ(a.GetDescription(), "hi");
  EXPECT_EQ(a.GetLength(), advice.size());

  std::vector<std::uint8_t> older(advice.begin(), advice.begin() + 30);
  older.insert(older.end(), advice.begin() + 34, advice.end());
  auto old = Build(30, older);
  ASSERT_NE(old, nullptr);
  auto& o = static_cast<CWIFileTransferAdvice&>(*old);
  EXPECT_EQ(o.GetSendOptions(), 0u);
  EXPECT_STREQ(o.GetFileName(), "f.x");
  EXPECT_STREQ(o.GetDescription(), "hi");

  EXPECT_EQ(CWIFileTransferAdvice().GetLength(), 36);
  EXPECT_EQ(CWIFileTransferAdvice(false).GetLength(), 32);
  advice[29] = 30; // a description claimed longer than what arrived
  EXPECT_EQ(Build(49, advice), nullptr);
}

TEST(FileTransferRecords, RequestListEntryAndProgressFillTheRecords)
{
  std::vector<std::uint8_t> entry = {0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 3, 2, 0, 2, 0, 0, 0, 5};
  entry.insert(entry.end(), {'p', 'q', 0, 's', 0, 0, 0, 0, 7, 0, 0, 0, 8});
  auto item = Build(50, entry);
  ASSERT_NE(item, nullptr);

  CVeskFileTransfers requests;
  CVeskCurrentFileTransfers current;
  current.AddUpdate(CVeskCurrentFileTransfer(40, 50, 0, 0));
  current[40].requestId = 12;
  current.AddUpdate(CVeskCurrentFileTransfer(41, 50, 0, 0));
  TakeRequestListEntry(static_cast<CWIFileTransferRequestListAddUpdate&>(*item), requests, current);
  ASSERT_EQ(requests.count(12), 1u);
  const CVeskFileTransfer& r = requests[12];
  EXPECT_EQ(r.firstValue, 1u);
  EXPECT_EQ(r.secondValue, 2u);
  EXPECT_EQ(r.thirdValue, 5u);
  EXPECT_EQ(r.fileName, L"pq");
  EXPECT_EQ(r.secondText, L"s");
  ASSERT_EQ(r.destinations.size(), 2u);
  EXPECT_EQ(r.destinations[1].clientId, 8u);
  EXPECT_EQ(r.destinations[1].firstTime, 0u);
  EXPECT_EQ(requests.GetVersion(), 12u);
  EXPECT_EQ(current[40].fileName, L"pq");
  EXPECT_EQ(current[41].fileName, L"");

  // The older form has no third value: its texts start at 20.
  std::vector<std::uint8_t> older(entry.begin(), entry.begin() + 20);
  older.insert(older.end(), entry.begin() + 24, entry.end());
  auto old = Build(35, older);
  ASSERT_NE(old, nullptr);
  auto& o = static_cast<CWIFileTransferRequestListAddUpdate&>(*old);
  EXPECT_EQ(o.GetThirdValue(), 0u);
  EXPECT_STREQ(o.GetSecondText(), "s");
  std::vector<std::uint32_t> ids;
  o.GetDestinations(ids);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{7, 8}));

  struct Case {
    std::uint8_t percent;
    std::int32_t shown;
    std::uint64_t completed, failed;
  };
  const Case cases[] = {{40, 40, 0, 0}, {100, 100, 777, 0}, {255, 0, 0, 777}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> progress = {9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 12, 0, 0, 0, 40, c.percent};
    auto p = Build(37, progress);
    ASSERT_NE(p, nullptr);
    TakeProgress(static_cast<CWIFileTransferProgress&>(*p), requests, current, 777);
    const CVeskCurrentFileTransfer& t = current[40];
    EXPECT_EQ(t.requestId, 12u);
    EXPECT_EQ(t.fileName, L"pq");
    EXPECT_EQ(t.percentComplete, c.shown) << int(c.percent);
    EXPECT_EQ(t.completionTime, c.completed) << int(c.percent);
    EXPECT_EQ(t.failureTime, c.failed) << int(c.percent);
  }
  // A progress for a request the list does not know keeps an empty name.
  std::vector<std::uint8_t> unknown = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 99, 0, 0, 0, 41, 10};
  auto u = Build(37, unknown);
  ASSERT_NE(u, nullptr);
  TakeProgress(static_cast<CWIFileTransferProgress&>(*u), requests, current, 1);
  EXPECT_EQ(current[41].fileName, L"");
  EXPECT_EQ(current[41].requestId, 99u);
}

TEST(TransferMessages, FixedLayouts)
{
  CWIFileReceiveStatus status;
  status.SetFileSize(0x01020304);
  status.SetDigest(kDigest);
  status.SetBytesReceived(0x0A0B);
  std::vector<std::uint8_t> golden = {1, 2, 3, 4};
  golden.insert(golden.end(), kDigest, kDigest + 16);
  golden.insert(golden.end(), {0, 0, 0x0A, 0x0B});
  EXPECT_EQ(Bytes(status), golden);

  CWIFileTransferControl control;
  control.SetTransferId(6);
  control.SetControlCode(FileTransfer_Verified);
  control.SetFileSize(0x100);
  control.SetDigest(kDigest);
  golden = {0, 0, 0, 6, 0, 1, 0, 0, 1, 0};
  golden.insert(golden.end(), kDigest, kDigest + 16);
  EXPECT_EQ(Bytes(control), golden);

  CWIFileTransferCancel cancel;
  EXPECT_EQ(Bytes(cancel), std::vector<std::uint8_t>(8, 0));
  cancel.SetTransferId(3);
  cancel.SetSecondArgument(0xFFFFFFFF);
  EXPECT_EQ(Bytes(cancel), (std::vector<std::uint8_t>{0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF}));

  CWIHostObjectRequest request;
  request.SetClientId(0x55);
  request.SetSize(70000);
  request.SetDigest(kDigest);
  golden = {0, 0, 0, 0x55, 0, 1, 0x11, 0x70};
  golden.insert(golden.end(), kDigest, kDigest + 16);
  EXPECT_EQ(request.GetType(), 29);
  EXPECT_EQ(Bytes(request), golden);
  auto info = Build(21, golden);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(static_cast<CWIHostObjectInfo&>(*info).GetSize(), 70000u);

  const std::vector<std::uint8_t> done = {2, 0, 0, 1, 0};
  auto complete = Build(83, done);
  ASSERT_NE(complete, nullptr);
  EXPECT_EQ(static_cast<CWIDataTransferComplete&>(*complete).GetStatus(), 2);
  EXPECT_EQ(static_cast<CWIDataTransferComplete&>(*complete).GetTransferNumber(), 256u);

  EXPECT_EQ(CWIFileOperation().GetLength(), 23);
  EXPECT_EQ(CWIFileTransferProgress().GetLength(), 17);
  EXPECT_EQ(Bytes(CWIFileTransferProgress()), std::vector<std::uint8_t>(17, 0));
}

TEST(LaserScan, LongScanIsCutTo1250BytesWithItsChecksum)
{
  const auto scan = Pattern(1300);
  CWISimpleLaserScanData item;
  EXPECT_EQ(item.GetLength(), 18);
  EXPECT_EQ(item.SetData(nullptr, 10), 0);
  EXPECT_EQ(item.SetData(scan.data(), 0), 0);
  item.SetClientId(2);
  item.SetScanId(0x0102030405060708ULL);
  ASSERT_EQ(item.SetData(scan.data(), 1300), 1250);
  EXPECT_EQ(item.GetLength(), 1268);
  EXPECT_EQ(item.GetChecksum(), Adler(scan.data(), 1250));
  const auto bytes = Bytes(item);
  const std::uint32_t sum = Adler(scan.data(), 1250);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 14),
            (std::vector<std::uint8_t>{0, 0, 0, 2, 0x04, 0xE2, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Be32(bytes, 14), sum);
  ASSERT_EQ(item.SetData(scan.data(), 5), 5);
  EXPECT_EQ(item.GetLength(), 23);
}

TEST(ReceiveFactories, TransferFamilyAtItsAcceptLimits)
{
  std::vector<std::uint8_t> chunkFull(1226, 0);
  chunkFull[24] = 0x04;
  chunkFull[25] = 0xB0; // 1200 bytes
  std::vector<std::uint8_t> chunkOver = chunkFull;
  chunkOver.push_back(0);
  std::vector<std::uint8_t> chunkClaim(100, 0);
  chunkClaim[25] = 75; // 75 claimed, 74 present
  std::vector<std::uint8_t> listFull(1554, 0);
  listFull[16] = 255;
  listFull[17] = 255;
  listFull[19] = 255; // 24 + 510 + 1020
  listFull[24 + 254] = 0;
  std::vector<std::uint8_t> listOver = listFull;
  listOver.push_back(0);
  std::vector<std::uint8_t> listCounts(30, 0);
  listCounts[16] = 1;
  listCounts[17] = 1;
  listCounts[19] = 2; // 24 + 2 + 8 = 34 claimed
  std::vector<std::uint8_t> adviceFull(544, 0);
  adviceFull[28] = 255;
  adviceFull[29] = 255;
  test::ExpectAccepted({
      {20, {}, true},
      {20, {1, 2}, true}, // the request's payload is not looked at
      {21, std::vector<std::uint8_t>(24, 1), true},
      {21, std::vector<std::uint8_t>(25, 1), false},
      {21, std::vector<std::uint8_t>(23, 1), false},
      {22, chunkFull, true},
      {22, chunkOver, false},
      {22, chunkClaim, false},
      {22, std::vector<std::uint8_t>(26, 0), true},
      {22, std::vector<std::uint8_t>(25, 0), false},
      {49, adviceFull, true},
      {49, std::vector<std::uint8_t>(545, 0), false},
      {30, adviceFull, true},
      {30, std::vector<std::uint8_t>(29, 0), false},
      {37, std::vector<std::uint8_t>(17, 1), true},
      {37, std::vector<std::uint8_t>(18, 1), false},
      {50, listFull, true},
      {50, listOver, false},
      {50, listCounts, false},
      {35, listCounts, true}, // the same bytes read without the third value: 20 + 2 + 8 = 30
      {83, std::vector<std::uint8_t>(5, 1), true},
      {83, std::vector<std::uint8_t>(6, 1), false},
      {97, std::vector<std::uint8_t>(23, 1), true},
      {97, std::vector<std::uint8_t>(277, 0), true}, // length byte 0: 22 bytes claimed, 277 arrived
      {97, std::vector<std::uint8_t>(278, 1), false},
  });
}
