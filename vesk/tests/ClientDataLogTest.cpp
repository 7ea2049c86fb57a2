// The client data log on real files in a scratch folder: file format, naming and rollover,
// reading and acknowledging records, rebuilding from the folder and purging.
#include "vesk/data/ClientDataLog.h"
#include "vesk/protocol/ProtoWorkItem.h"
#include "vesk/tests/support/FuzzSeeds.h"

#include "platform/base/File.h"
#include "platform/base/Path.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace qelv_vesk;
namespace fs = std::filesystem;

namespace {

// A work item of a given type whose payload is the given bytes.
class RawItem : public CProtoWorkItem {
public:
  RawItem(std::uint16_t type, std::vector<std::uint8_t> bytes)
      : CProtoWorkItem(nullptr, 0), m_type(type), m_bytes(std::move(bytes))
  {
    AttachReceived(m_bytes.data(), static_cast<std::uint16_t>(m_bytes.size()));
  }
  std::uint16_t GetType() const override { return m_type; }
  std::uint16_t GetLength() const override { return static_cast<std::uint16_t>(m_bytes.size()); }

private:
  std::uint16_t m_type;
  std::vector<std::uint8_t> m_bytes;
};

std::vector<std::uint8_t> Payload(std::size_t n, std::uint8_t seed)
{
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i)
    bytes[i] = static_cast<std::uint8_t>(seed + i);
  return bytes;
}

std::uint32_t Be32(const std::vector<std::uint8_t>& b, std::size_t at)
{
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

std::string ToName(const std::wstring& name)
{
  return std::string(name.begin(), name.end());
}

class ClientDataLogTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char templ[] = "/tmp/velmora-datalog-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    root = templ;
    env.localNow = [this] { return today; };
    env.utcNowMillis = [this] { return utcNow; };
    env.freeSpace = [this](const std::wstring&, std::uint64_t& bytes) {
      bytes = freeBytes;
      return true;
    };
  }
  void TearDown() override
  {
    qelv_vesk::test::SaveDataLogSeeds(root);
    fs::remove_all(root);
  }

  std::wstring Folder() const { return platform::PathFromUtf8(root) + L"\\"; }
  std::vector<std::string> Files() const
  {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The files of the folder other than a log's write file.
  std::vector<std::string> OtherFiles(const CClientDataLog& log) const
  {
    std::vector<std::string> names = Files();
    names.erase(std::remove(names.begin(), names.end(), ToName(log.WriteFileName())), names.end());
    return names;
  }
  std::vector<std::uint8_t> Read(const std::string& name) const
  {
    std::ifstream in(root + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
  {
    std::ofstream(root + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void SetAge(const std::string& name, std::uint64_t ageMillis) const
  {
    const auto when = fs::file_time_type::clock::now() - std::chrono::milliseconds(ageMillis);
    fs::last_write_time(root + "/" + name, when);
  }
  std::unique_ptr<CClientDataLog> NewLog()
  {
    auto log = std::make_unique<CClientDataLog>(env);
    log->SetFolder(Folder());
    return log;
  }

  std::string root;
  DataLogEnvironment env;
  DataLogLocalTime today{2024, 1, 5, 10, 0, 0};
  std::uint64_t utcNow = 0;
  std::uint64_t freeBytes = 1ULL << 40;
};

} // namespace

TEST_F(ClientDataLogTest, HeaderAndRecordBytes)
{
  utcNow = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
  auto log = NewLog();
  ASSERT_TRUE(log->OpenLog(L"Dozer", L"abc", L"defgh")); // kind of 5 bytes: 14 + 6 + 13 = 33 -> 40
  ASSERT_EQ(Files(), (std::vector<std::string>{"20240105_0001.dat"}));
  EXPECT_EQ(fs::file_size(root + "/20240105_0001.dat"), 0u); // nothing is written before the first record
  RawItem item(100, Payload(10, 1));
  ASSERT_TRUE(log->WriteItem(0x0102030405060708ULL, item));
  ASSERT_EQ(Files(), (std::vector<std::string>{"20240105_0001.dat"}));
  const auto bytes = Read("20240105_0001.dat");
  ASSERT_EQ(bytes.size(), 40u + 32u);
  EXPECT_EQ(bytes[1], 3);         // version 3
  EXPECT_EQ(Be32(bytes, 2), 40u); // header length
  EXPECT_EQ(Be32(bytes, 6), 40u); // first unacknowledged record
  EXPECT_EQ(Be32(bytes, 10), 1u); // pending
  EXPECT_EQ(bytes[14], 0);
  EXPECT_EQ(bytes[15], 3);
  EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 19), "abc");
  EXPECT_EQ(bytes[40], 1); // kind
  EXPECT_EQ(bytes[41], 1); // written
  EXPECT_EQ(Be32(bytes, 42), 0x01020304u);
  EXPECT_EQ(bytes[50], 0);
  EXPECT_EQ(bytes[51], 100);
  EXPECT_EQ(bytes[53], 10);
  EXPECT_EQ(bytes[54], 1);
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(crc32(0, Z_NULL, 0), &bytes[42], 22));
  EXPECT_EQ(Be32(bytes, 64), crc);
  EXPECT_EQ(bytes[68], 0);
}

TEST_F(ClientDataLogTest, NoLoggingForOfficeAndPhoneKinds)
{
  for (const wchar_t* kind : {L"MyOfficeTool", L"OFFICE", L"iPhone", L"Plenvar", L"Default"}) {
    auto log = NewLog();
    EXPECT_FALSE(log->OpenLog(kind, L"a", L"b")) << ToName(kind);
    RawItem item(100, Payload(4, 0));
    EXPECT_FALSE(log->WriteItem(1, item));
  }
  CClientDataLog noFolder(env);
  EXPECT_FALSE(noFolder.OpenLog(L"Dozer", L"a", L"b"));
  EXPECT_TRUE(Files().empty());
}

TEST_F(ClientDataLogTest, DayCounterFollowsTheLargestAndRollsOver)
{
  Write("20240105_0001.dat", {});
  Write("20240105_0003.dat", {});
  auto log = NewLog();
  ASSERT_TRUE(log->OpenLog(L"Dozer", L"a", L"b"));
  EXPECT_EQ(log->WriteFileName(), L"20240105_0004.dat");
  RawItem item(100, Payload(10, 0));
  ASSERT_TRUE(log->WriteItem(1, item));

  // Past midnight the next record starts the new day's first file.
  today = {2024, 1, 6, 0, 0, 1};
  ASSERT_TRUE(log->WriteItem(2, item));
  EXPECT_EQ(log->WriteFileName(), L"20240106_0001.dat");

  // Past 1048575 bytes the next record starts the day's next file.
  RawItem big(63, Payload(1000, 0));
  while (fs::file_size(root + "/20240106_0001.dat") <= CClientDataLog::kRolloverSize)
    ASSERT_TRUE(log->WriteItem(3, big));
  ASSERT_TRUE(log->WriteItem(4, item));
  EXPECT_EQ(log->WriteFileName(), L"20240106_0002.dat");
}

// A record written on a later date whose day of the month is the write file's (a month or a year
// on, after the log stayed open without a record) starts that date's file as well.
TEST_F(ClientDataLogTest, SameDayOfAnotherMonthOrYearStartsItsOwnFile)
{
  struct Case {
    DataLogLocalTime later;
    const wchar_t* file;
  };
  const Case cases[] = {
      {{2024, 2, 5, 9, 0, 0}, L"20240205_0001.dat"},
      {{2025, 1, 5, 10, 0, 0}, L"20250105_0001.dat"},
      {{2025, 2, 5, 0, 0, 0}, L"20250205_0001.dat"},
  };
  for (const Case& c : cases) {
    today = {2024, 1, 5, 10, 0, 0};
    auto log = NewLog();
    ASSERT_TRUE(log->OpenLog(L"Dozer", L"a", L"b"));
    RawItem item(100, Payload(10, 0));
    ASSERT_TRUE(log->WriteItem(1, item));
    const std::wstring first = log->WriteFileName();
    today = c.later;
    ASSERT_TRUE(log->WriteItem(2, item));
    EXPECT_EQ(log->WriteFileName(), c.file) << ToName(c.file);
    EXPECT_NE(log->WriteFileName(), first) << ToName(c.file);
    log.reset();
    for (const auto& e : fs::directory_iterator(root))
      fs::remove(e.path());
  }
}

TEST_F(ClientDataLogTest, RecordsAreHandedOutAndAcknowledgedOneByOne)
{
  auto log = NewLog();
  ASSERT_TRUE(log->OpenLog(L"Dozer", L"a", L"b"));
  for (std::uint8_t i = 0; i < 3; ++i) {
    RawItem item(static_cast<std::uint16_t>(100 + i), Payload(5 + i, i));
    ASSERT_TRUE(log->WriteItem(1000 + i, item));
  }
  EXPECT_TRUE(log->HasPendingRecords());
  EXPECT_EQ(log->GetPendingCount(), 3u);
  std::uint16_t type = 0, length = 0;
  std::uint64_t time = 0;
  std::vector<std::uint8_t> payload;
  std::uint32_t id = 0, again = 0;
  ASSERT_TRUE(log->GetNextRecord(type, length, time, payload, id));
  EXPECT_EQ(type, 100);
  EXPECT_EQ(time, 1000u);
  EXPECT_EQ(payload, Payload(5, 0));
  ASSERT_TRUE(log->GetNextRecord(type, length, time, payload, again));
  EXPECT_EQ(again, id); // the same record keeps its id
  EXPECT_NE(id, 0u);
  EXPECT_FALSE(log->Acknowledge(id + 100));
  ASSERT_TRUE(log->Acknowledge(id));
  EXPECT_FALSE(log->Acknowledge(id)); // gone from the sent records
  EXPECT_EQ(log->GetPendingCount(), 2u);
  ASSERT_TRUE(log->GetNextRecord(type, length, time, payload, id));
  EXPECT_EQ(type, 101);
  ASSERT_TRUE(log->Acknowledge(id));
  ASSERT_TRUE(log->GetNextRecord(type, length, time, payload, id));
  EXPECT_EQ(type, 102);
  EXPECT_EQ(log->GetOldestPendingTime(), 1002u);
  ASSERT_TRUE(log->Acknowledge(id));
  EXPECT_FALSE(log->GetNextRecord(type, length, time, payload, id));
  EXPECT_FALSE(log->HasPendingRecords());
  EXPECT_EQ(log->GetOldestPendingTime(), 0u);
  const auto bytes = Read(ToName(log->WriteFileName()));
  EXPECT_EQ(Be32(bytes, 6), 0xFFFFFFFFu);
  EXPECT_EQ(Be32(bytes, 10), 0u);
}

TEST_F(ClientDataLogTest, AcknowledgingOneRecordLeavesTheEarlierOnes)
{
  auto log = NewLog();
  ASSERT_TRUE(log->OpenLog(L"Dozer", L"a", L"b"));
  RawItem item(100, Payload(3, 0));
  ASSERT_TRUE(log->WriteItem(1, item));
  ASSERT_TRUE(log->WriteItem(2, item));
  std::uint16_t type = 0, length = 0;
  std::uint64_t time = 0;
  std::vector<std::uint8_t> payload;
  std::uint32_t first = 0;
  ASSERT_TRUE(log->GetNextRecord(type, length, time, payload, first));
  EXPECT_EQ(time, 1u);
  // A new log over the same folder hands out every unacknowledged record unchanged.
  log.reset();
  auto reopened = NewLog();
  ASSERT_TRUE(reopened->OpenLog(L"Dozer", L"a", L"b"));
  std::uint32_t id = 0;
  ASSERT_TRUE(reopened->GetNextRecord(type, length, time, payload, id));
  EXPECT_EQ(time, 1u);
  EXPECT_EQ(payload, Payload(3, 0));
  ASSERT_TRUE(reopened->Acknowledge(id));
  ASSERT_TRUE(reopened->GetNextRecord(type, length, time, payload, id));
  EXPECT_EQ(time, 2u);
  EXPECT_EQ(reopened->GetPendingCount(), 1u);
}

TEST_F(ClientDataLogTest, DamagedRecordIsSteppedOverOnTheGrid)
{
  auto log = NewLog();
  ASSERT_TRUE(log->OpenLog(L"Dozer", L"a", L"b"));
  RawItem item(100, Payload(10, 0));
  ASSERT_TRUE(log->WriteItem(1, item));
  ASSERT_TRUE(log->WriteItem(2, item));
  const std::string name = ToName(log->WriteFileName());
  log.reset(); // the files stay: they hold records
  auto bytes = Read(name);
  const std::uint32_t header = Be32(bytes, 2);
  bytes[header + 20] ^= 0xFF; // the first record's payload: its CRC no longer matches
  // A record that claims more payload than the file holds, at the end.
  std::vector<std::uint8_t> tail = {1, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 100, 0xFF, 0xFF, 0, 0};
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  Write(name, bytes);

  auto reopened = NewLog();
  ASSERT_TRUE(reopened->OpenLog(L"Dozer", L"a", L"b"));
  std::uint16_t type = 0, length = 0;
  std::uint64_t time = 0;
  std::vector<std::uint8_t> payload;
  std::uint32_t id = 0;
  ASSERT_TRUE(reopened->GetNextRecord(type, length, time, payload, id));
  EXPECT_EQ(time, 2u); // the damaged first record is skipped
  ASSERT_TRUE(reopened->Acknowledge(id));
  EXPECT_FALSE(reopened->GetNextRecord(type, length, time, payload, id));
}

TEST_F(ClientDataLogTest, FileReaderRefusesHeadersThatDoNotHold)
{
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool valid;
  };
  // A version-2 header of 24 bytes with texts "a", "b", "c" and a 24-byte record (no CRC).
  std::vector<std::uint8_t> v2 = {0, 2, 0, 0, 0,   24, 0, 0,   0, 24, 0,   0,
                                  0, 1, 0, 1, 'a', 0,  1, 'b', 0, 1,  'c', 0};
  std::vector<std::uint8_t> record = {1, 1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 100, 0, 10};
  record.resize(24, 0x11);
  v2.insert(v2.end(), record.begin(), record.end());
  std::vector<std::uint8_t> longText = v2;
  longText[15] = 200; // a text running past the header
  std::vector<std::uint8_t> shortFile(v2.begin(), v2.begin() + 10);
  std::vector<std::uint8_t> badVersion = v2;
  badVersion[1] = 16;
  std::vector<std::uint8_t> hugeHeader = v2;
  hugeHeader[4] = 0x04; // 1048 bytes
  const Case cases[] = {
      {v2, true}, {longText, false}, {shortFile, false}, {badVersion, false}, {hugeHeader, false}};
  for (const Case& c : cases) {
    Write("20240101_0001.dat", c.bytes);
    CClientDataLogFile file;
    EXPECT_EQ(file.OpenExisting(Folder(), L"20240101_0001.dat"), c.valid);
    if (c.valid) {
      EXPECT_EQ(file.Version(), 2);
      EXPECT_EQ(file.KindText(), L"c");
      EXPECT_EQ(file.FirstUnacknowledged(), 24u);
      std::uint16_t type = 0, length = 0;
      std::uint64_t time = 0;
      std::vector<std::uint8_t> payload;
      ASSERT_TRUE(file.ReadRecord(24, type, length, time, payload));
      EXPECT_EQ(time, 7u);
      EXPECT_EQ(payload.size(), 10u);
      EXPECT_EQ(file.NextRecord(24), CClientDataLogFile::kNone); // 24 bytes long: nothing follows
    }
    file.Close();
  }
}

TEST_F(ClientDataLogTest, PurgeByAgeAndFreeSpace)
{
  utcNow = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
  // Old files from another log with unacknowledged records, and an empty one.
  {
    DataLogLocalTime before = today;
    before.day = 1;
    DataLogEnvironment old = env;
    old.localNow = [before] { return before; };
    CClientDataLog other(old);
    other.SetFolder(Folder());
    ASSERT_TRUE(other.OpenLog(L"Dozer", L"a", L"b"));
    RawItem item(100, Payload(3, 0));
    ASSERT_TRUE(other.WriteItem(1, item));
  }
  Write("20231230_0001.dat", {});
  SetAge("20240101_0001.dat", 2 * 86400000ULL);
  auto log = NewLog();
  ASSERT_TRUE(log->OpenLog(L"Dozer", L"a", L"b"));
  EXPECT_EQ(OtherFiles(*log),
            (std::vector<std::string>{"20240101_0001.dat"})); // kept 14 days; the empty one gone
  EXPECT_EQ(log->GetPendingCount(), 1u);

  freeBytes = CClientDataLog::kLowFreeSpace - 1; // low on space: one day only
  log.reset();
  log = NewLog();
  ASSERT_TRUE(log->OpenLog(L"Dozer", L"a", L"b"));
  EXPECT_TRUE(OtherFiles(*log).empty());
}

namespace {

// A data-log file of another day with the identity texts "a", "b" and "c": a 24-byte header of
// `version` whose first unacknowledged record is at 24, then the given records.
std::vector<std::uint8_t> OlderFile(std::uint8_t version,
                                    const std::vector<std::vector<std::uint8_t>>& records)
{
  std::vector<std::uint8_t> bytes = {0, version, 0, 0, 0,   24, 0, 0,   0, 24, 0,   0,
                                     0, 2,       0, 1, 'a', 0,  1, 'b', 0, 1,  'c', 0};
  for (const auto& record : records)
    bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

// An unacknowledged record of `kind` (1: a work item of type 100; 2: the 32-bit length form)
// with a payload of `n` bytes, its CRC from version 3 on, padded to the grid.
std::vector<std::uint8_t> Record(std::uint8_t version, std::uint8_t kind, std::uint64_t time, std::uint32_t n)
{
  std::vector<std::uint8_t> record = {kind, 1};
  for (int i = 7; i >= 0; --i)
    record.push_back(static_cast<std::uint8_t>(time >> (8 * i)));
  if (kind == 1)
    record.insert(record.end(), {0, 100, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  else
    for (int i = 3; i >= 0; --i)
      record.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  const auto payload = Payload(n, 0x40);
  record.insert(record.end(), payload.begin(), payload.end());
  if (version >= 3) {
    const auto crc = static_cast<std::uint32_t>(crc32(crc32(0, Z_NULL, 0), &record[2], 12 + n));
    for (int i = 3; i >= 0; --i)
      record.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  }
  record.resize((record.size() + 7) & ~std::size_t{7}, 0);
  return record;
}

} // namespace

TEST_F(ClientDataLogTest, RecordsOfTheOtherKindAreSteppedOverNotSent)
{
  // A kind 2 record is recognised but never sent: the work item after it goes out, then the
  // log's own records.
  for (const std::uint8_t version : {2, 3}) {
    SCOPED_TRACE(static_cast<int>(version));
    Write("20240101_0001.dat", OlderFile(version, {Record(version, 2, 5, 20), Record(version, 1, 7, 10)}));
    auto log = NewLog();
    ASSERT_TRUE(log->OpenLog(L"Dozer", L"a", L"b"));
    RawItem item(100, Payload(4, 0));
    ASSERT_TRUE(log->WriteItem(99, item));
    std::uint16_t type = 0, length = 0;
    std::uint64_t time = 0;
    std::vector<std::uint8_t> payload;
    std::uint32_t id = 0;
    ASSERT_TRUE(log->GetNextRecord(type, length, time, payload, id));
    EXPECT_EQ(time, 7u);
    EXPECT_EQ(payload, Payload(10, 0x40));
    ASSERT_TRUE(log->Acknowledge(id));
    ASSERT_TRUE(log->GetNextRecord(type, length, time, payload, id));
    EXPECT_EQ(time, 99u);
    log.reset();
    fs::remove_all(root);
    fs::create_directory(root);
  }
}

TEST_F(ClientDataLogTest, RecordRunningPastTheEndOfAnOlderFileDoesNotHoldUpTheLog)
{
  // A version 2 work item whose payload the file does not hold (cut short by a write that
  // stopped): nothing of that file follows it, and the log's own records still go out.
  std::vector<std::uint8_t> cut = Record(2, 1, 7, 100);
  cut.resize(14 + 10);
  Write("20240101_0001.dat", OlderFile(2, {cut}));
  auto log = NewLog();
  ASSERT_TRUE(log->OpenLog(L"Dozer", L"a", L"b"));
  RawItem item(100, Payload(4, 0));
  ASSERT_TRUE(log->WriteItem(99, item));
  std::uint16_t type = 0, length = 0;
  std::uint64_t time = 0;
  std::vector<std::uint8_t> payload;
  std::uint32_t id = 0;
  ASSERT_TRUE(log->GetNextRecord(type, length, time, payload, id));
  EXPECT_EQ(time, 99u);
  EXPECT_EQ(payload, Payload(4, 0));
}

TEST_F(ClientDataLogTest, RecordTakenWithLongIdentityTextsIsHandedOutAfterARestart)
{
  // Headers of 1016, 1017, 1023 and 1029 bytes before rounding to the grid (1016, 1024, 1024 and
  // 1032): the reader takes none past 1023, and a record the log takes is there when it opens
  // again.
  struct Case {
    std::size_t first;
    bool taken;
  };
  for (const Case c : {Case{990, true}, Case{991, false}, Case{997, false}, Case{1003, false}}) {
    SCOPED_TRACE(c.first);
    const std::wstring first(c.first, L'x');
    {
      auto log = NewLog();
      ASSERT_TRUE(log->OpenLog(L"Dozer", first, L"b"));
      RawItem item(100, Payload(4, 0));
      EXPECT_EQ(log->WriteItem(5, item), c.taken);
    }
    auto reopened = NewLog();
    ASSERT_TRUE(reopened->OpenLog(L"Dozer", first, L"b"));
    std::uint16_t type = 0, length = 0;
    std::uint64_t time = 0;
    std::vector<std::uint8_t> payload;
    std::uint32_t id = 0;
    EXPECT_EQ(reopened->GetNextRecord(type, length, time, payload, id), c.taken);
    reopened.reset();
    fs::remove_all(root);
    fs::create_directory(root);
  }
}
