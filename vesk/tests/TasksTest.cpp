// Tasks, task details, work areas and blobs.
#include "vesk/data/Tasks.h"
#include "vesk/data/JavaTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qelv_vesk;

namespace {

CVeskArea TwoPointArea()
{
  CVeskArea area;
  area.SetPolygon({{1.5, -2.25}, {1e6, 4e-3}}, 0x112233, 0xABCDEF);
  area.SetRegionTypeId(static_cast<TaskRegionTypeId>(7));
  area.SetFlags(0x80);
  area.SetId(0x00020009);
  return area;
}

std::vector<std::uint8_t> Pattern(std::size_t length, std::uint8_t seed)
{
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
  return bytes;
}

} // namespace

TEST(TaskArea, TwoPointsMake44BytesAndReadBackEqual)
{
  const CVeskArea area = TwoPointArea();
  ASSERT_EQ(area.GetBlobSize(), 44u);
  CVeskBlob blob;
  blob.Reserve(static_cast<std::uint16_t>(area.GetBlobSize()));
  ASSERT_TRUE(area.GetBlob(blob));
  const std::vector<std::uint8_t> bytes(blob.Get(), blob.Get() + blob.Size());
  const std::vector<std::uint8_t> golden = {0x00, 0x11, 0x22, 0x33, 0x00, 0xAB, 0xCD, 0xEF,
                                            0x07, 0x80, 0x00, 0x02, // header
                                            0x3F, 0xF8, 0,    0,    0,    0,    0,    0,
                                            0xC0, 0x02, 0,    0,    0,    0,    0,    0, // 1.5, -2.25
                                            0x41, 0x2E, 0x84, 0x80, 0,    0,    0,    0,
                                            0x3F, 0x70, 0x62, 0x4D, 0xD2, 0xF1, 0xA9, 0xFC}; // 1e6, 4e-3
  EXPECT_EQ(bytes, golden);

  CVeskArea back;
  back.SetId(77);
  ASSERT_TRUE(back.Set(blob));
  EXPECT_TRUE(back == TwoPointArea()); // equal whatever the id
  EXPECT_EQ(back.GetId(), 77);

  // The region type travels as its low byte.
  CVeskArea wide = TwoPointArea();
  wide.SetRegionTypeId(static_cast<TaskRegionTypeId>(0x1207));
  ASSERT_TRUE(wide.GetBlob(blob));
  ASSERT_TRUE(back.Set(blob));
  EXPECT_EQ(static_cast<std::uint32_t>(back.GetRegionTypeId()), 0x07u);
  EXPECT_EQ(TwoPointArea().GetId(), 9); // the id's low 16 bits
}

TEST(TaskArea, HostileOrShortBlobsAreRefused)
{
  CVeskArea area = TwoPointArea();
  CVeskBlob blob;
  blob.Reserve(44);
  ASSERT_TRUE(area.GetBlob(blob));
  struct Case {
    std::uint16_t length;
    std::uint8_t count;
    bool taken;
  };
  // The first 12 + 16k bytes of the blob with a point count of `count`.
  const Case cases[] = {{44, 2, true}, {43, 2, false}, {44, 3, false}, {28, 1, true},
                        {12, 0, true}, {11, 0, false}, {0, 0, false},  {44, 0xFF, false}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes(blob.Get(), blob.Get() + c.length);
    if (c.length >= 12)
      bytes[11] = c.count;
    CVeskArea read = TwoPointArea();
    read.AddPoint({9, 9});
    EXPECT_EQ(read.Set(bytes.data(), bytes.size()), c.taken) << c.length << " bytes, count " << int(c.count);
    EXPECT_EQ(read.GetSizeOfPolygon(), c.taken ? c.count : 3u); // a refused blob leaves the area as it was
  }

  // A blob smaller than the area takes as many points as fit, and says so in its count.
  CVeskBlob small;
  small.Reserve(12 + 16 + 15);
  ASSERT_TRUE(area.GetBlob(small));
  EXPECT_EQ(small.Get()[11], 1);
  CVeskBlob tiny;
  tiny.Reserve(11);
  EXPECT_FALSE(area.GetBlob(tiny));
  CVeskBlob empty;
  EXPECT_FALSE(area.GetBlob(empty));
}

TEST(TaskArea, PointAccessAndClear)
{
  CVeskArea area = TwoPointArea();
  EXPECT_EQ(area.GetPoint(1).first, 1e6);
  EXPECT_EQ(area.GetPoint(2).first, 0.0); // out of range: a zero point
  area.RemovePoint(5);
  EXPECT_EQ(area.GetSizeOfPolygon(), 2u);
  area.RemovePoint(0);
  EXPECT_EQ(area.GetPoint(0).second, 4e-3);
  std::vector<VeskPoint> points = {{7, 7}, {8, 8}, {9, 9}};
  area.GetPoints(points);
  EXPECT_EQ(points.size(), 1u);

  CVeskArea copy = area;
  EXPECT_TRUE(copy == area);
  copy.AddPoint({0, 0});
  EXPECT_FALSE(copy == area);
  std::unique_ptr<CVeskArea> clone(area.Clone());
  EXPECT_TRUE(*clone == area);
  EXPECT_EQ(clone->GetId(), area.GetId());

  area.Clear();
  std::uint32_t first = 1, second = 1;
  area.GetColors(first, second);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 0u);
  EXPECT_EQ(area.GetSizeOfPolygon(), 0u);
  EXPECT_EQ(area.GetFlags(), 0);
  EXPECT_EQ(area.GetId(), 9); // the id stays
  EXPECT_TRUE(area == CVeskArea());
}

TEST(TaskBlob, CompletenessByPieces)
{
  const auto bytes = Pattern(1500, 3);
  CVeskBlob blob;
  EXPECT_TRUE(blob.IsComplete()); // empty
  ASSERT_TRUE(blob.Set(bytes.data(), 1500, 1024, 0));
  EXPECT_EQ(blob.Size(), 1500);
  EXPECT_FALSE(blob.IsComplete());
  ASSERT_TRUE(blob.Set(bytes.data() + 1024, 1500, 476, 1024));
  EXPECT_TRUE(blob.IsComplete());
  EXPECT_EQ(std::vector<std::uint8_t>(blob.Get(), blob.Get() + 1500), bytes);

  // A size that is a whole multiple of 1024 needs an empty piece at its end.
  CVeskBlob whole;
  ASSERT_TRUE(whole.Set(bytes.data(), 1024, 1024, 0));
  EXPECT_FALSE(whole.IsComplete());
  ASSERT_TRUE(whole.Set(nullptr, 1024, 0, 1024));
  EXPECT_TRUE(whole.IsComplete());

  // A piece of another total starts the blob afresh.
  ASSERT_TRUE(blob.Set(bytes.data(), 2000, 1024, 0));
  EXPECT_EQ(blob.Size(), 2000);
  EXPECT_EQ(blob.PieceMask(), 1u);
  EXPECT_FALSE(blob.IsComplete());

  // The largest blob: 64 pieces.
  const auto big = Pattern(65535, 1);
  CVeskBlob largest;
  for (std::uint32_t offset = 0; offset < 65535; offset += 1024) {
    const auto length = static_cast<std::uint16_t>(std::min<std::uint32_t>(1024, 65535 - offset));
    ASSERT_TRUE(largest.Set(big.data() + offset, 65535, length, static_cast<std::uint16_t>(offset)));
    EXPECT_EQ(largest.IsComplete(), offset + length == 65535) << offset;
  }
  EXPECT_TRUE(largest.IsComplete());
  EXPECT_EQ(largest.PieceMask(), ~std::uint64_t{0});
}

TEST(TaskBlob, PiecesBeyondTheTotalAreRefused)
{
  const auto bytes = Pattern(1024, 5);
  CVeskBlob blob;
  ASSERT_TRUE(blob.Set(bytes.data(), 1500, 1000, 0));
  const std::uint64_t mask = blob.PieceMask();
  EXPECT_FALSE(blob.Set(bytes.data(), 1500, 1000, 1024)); // would end at 2024
  EXPECT_FALSE(blob.Set(bytes.data(), 1500, 1, 1500));
  EXPECT_FALSE(blob.Set(nullptr, 1500, 10, 0));      // no bytes
  EXPECT_FALSE(blob.Set(bytes.data(), 100, 101, 0)); // of another total, and still beyond it
  EXPECT_EQ(blob.Size(), 1500);
  EXPECT_EQ(blob.PieceMask(), mask);
  EXPECT_EQ(blob.Get()[999], bytes[999]);
}

TEST(TaskBlob, WholeSetsCopiesAndFree)
{
  CVeskBlob blob(10);
  EXPECT_EQ(blob.Size(), 10);
  EXPECT_EQ(blob.Get()[9], 0);
  EXPECT_FALSE(blob.IsComplete()); // reserved, nothing received
  blob.Set(nullptr, 10);
  EXPECT_EQ(blob.Size(), 0);
  EXPECT_EQ(blob.Get(), nullptr);
  EXPECT_TRUE(blob.IsComplete());

  const auto bytes = Pattern(3000, 9);
  CVeskBlob full(bytes.data(), 3000);
  EXPECT_TRUE(full.IsComplete()); // complete at once
  CVeskBlob copy = full;
  copy.Get()[0] ^= 0xFF;
  EXPECT_EQ(full.Get()[0], bytes[0]); // a copy has its own bytes
  std::unique_ptr<CVeskBlob> clone(full.Clone());
  EXPECT_EQ(std::vector<std::uint8_t>(clone->Get(), clone->Get() + clone->Size()), bytes);
  std::unique_ptr<CVeskBlob> emptyClone(CVeskBlob().Clone());
  EXPECT_EQ(emptyClone->Size(), 0);
  full.Free();
  EXPECT_EQ(full.Size(), 0);
  EXPECT_TRUE(full.IsComplete());
}

TEST(TaskDetail, CompleteOnlyWhenEveryAnnouncedEntryArrived)
{
  CVeskTaskDetail detail(4);
  EXPECT_TRUE(detail.IsComplete()); // nothing announced
  detail.Areas().reserve(2);
  detail.Allocations().reserve(0);
  EXPECT_FALSE(detail.IsComplete());
  detail.Areas().push_back(TwoPointArea());
  EXPECT_FALSE(detail.IsComplete());
  detail.Areas().push_back(CVeskArea());
  EXPECT_TRUE(detail.IsComplete());

  detail.GetBlob().Reserve(1500);
  EXPECT_FALSE(detail.IsComplete());
  const auto bytes = Pattern(1500, 1);
  detail.GetBlob().Set(bytes.data(), 1500, 1024, 0);
  detail.GetBlob().Set(bytes.data() + 1024, 1500, 476, 1024);
  EXPECT_TRUE(detail.IsComplete());

  // A detail reused for a smaller task completes with the smaller count announced.
  detail.Reset();
  EXPECT_EQ(detail.Areas().capacity(), 2u); // room kept
  detail.Areas().reserve(1);
  detail.Areas().push_back(CVeskArea());
  EXPECT_TRUE(detail.IsComplete());
  detail.Dependencies().reserve(1);
  EXPECT_FALSE(detail.IsComplete());
  detail.Dependencies().push_back({9, 2});
  EXPECT_TRUE(detail.IsComplete());
}

TEST(TaskDetail, IdSetOnceResetAndCopies)
{
  CVeskTaskDetail detail;
  detail.SetId(5);
  detail.SetId(7);
  EXPECT_EQ(detail.GetId(), 5u);
  detail.SetDescription(L"trim");
  detail.SetDesignSurface(L"finish");
  detail.SetStatus(static_cast<CVeskTaskDetail::TaskStatus>(3));
  detail.SetSurfaceOffset(-0.05);
  detail.SetTotalVolume(120.5f);
  VeskGuid_t guid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  detail.SetFileGuid(guid);
  detail.SetTypeUuid(guid);
  detail.Allocations().push_back({3, 1.5f});
  detail.Reservations().push_back({4, 2.5f});
  detail.Areas().push_back(TwoPointArea());
  const auto bytes = Pattern(20, 2);
  detail.SetBlob(bytes.data(), 20);

  CVeskTaskDetail copy(detail);
  copy.Allocations()[0].amount = 9;
  copy.GetBlob().Get()[0] ^= 1;
  EXPECT_EQ(detail.Allocations()[0].amount, 1.5f);
  EXPECT_EQ(detail.GetBlob().Get()[0], bytes[0]);
  std::unique_ptr<CVeskTaskDetail> clone(detail.Clone());
  EXPECT_EQ(clone->GetDescription(), L"trim");
  EXPECT_EQ(clone->GetDesignSurface(), L"finish");
  EXPECT_EQ(clone->GetFileGuid().Data4[7], 11);
  EXPECT_TRUE(clone->Areas()[0] == TwoPointArea());
  EXPECT_EQ(clone->GetBlob().Size(), 20);

  detail.Reset();
  EXPECT_EQ(detail.GetId(), 0u);
  EXPECT_TRUE(detail.GetDescription().empty());
  EXPECT_EQ(detail.Allocations().size(), 0u);
  EXPECT_EQ(detail.Areas().size(), 0u);
  EXPECT_EQ(detail.GetBlob().Size(), 0);
  EXPECT_EQ(detail.GetSurfaceOffset(), 0.0);
  EXPECT_EQ(detail.GetFileGuid().Data1, 0u);
  EXPECT_EQ(static_cast<std::uint32_t>(detail.GetStatus()), 0u);
  detail.SetId(7);
  EXPECT_EQ(detail.GetId(), 7u);
}

TEST(TaskDetail, StartDateZeroMeansNow)
{
  CVeskTaskDetail detail;
  const std::uint64_t before = GetJavaTimeNow();
  detail.Set(L"cut", 60, 0);
  const std::uint64_t after = GetJavaTimeNow();
  EXPECT_EQ(detail.GetDuration(), 60u);
  EXPECT_EQ(detail.GetDescription(), L"cut");
  EXPECT_GE(detail.GetUtcStartDate(), before);
  EXPECT_LE(detail.GetUtcStartDate(), after);
  detail.Set(L"cut", 60, 1234);
  EXPECT_EQ(detail.GetUtcStartDate(), 1234u);
}

TEST(TaskList, TasksAreNamedEntries)
{
  CVeskActivities activities;
  CVeskTasks tasks;
  tasks = static_cast<const CVeskCollection&>(activities);
  EXPECT_EQ(tasks.GetCount(), 0u);
  std::unique_ptr<CVeskCollectionElement> clone(CVeskTask(3, L"grade").Clone());
  EXPECT_NE(dynamic_cast<CVeskTask*>(clone.get()), nullptr);
  EXPECT_EQ(clone->GetName(), L"grade");
}

TEST(AssignmentHistory, FilledByIndexAndCompleteWhenEveryEntryArrived)
{
  CVeskAssignmentHistory history(5, VeskHistory_HistoryFirst);
  EXPECT_TRUE(history.IsComplete());
  history.SizeTo(3);
  EXPECT_FALSE(history.IsComplete());
  EXPECT_TRUE(history.Store(2, {5, 9, 1, 2, L"a", L"b"}));
  EXPECT_FALSE(history.Store(3, {}));
  history.SizeTo(2); // never shrinks
  EXPECT_EQ(history.Size(), 3u);
  EXPECT_TRUE(history.Store(0, {}));
  EXPECT_FALSE(history.IsComplete());
  EXPECT_TRUE(history.Store(1, {}));
  EXPECT_TRUE(history.IsComplete());
  EXPECT_EQ(history[2].secondId, 9u);
  EXPECT_EQ(history[2].secondText, L"b");
}
