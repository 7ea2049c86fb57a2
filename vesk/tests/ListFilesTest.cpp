// The site client's list files: record layouts, the frame and its checksum, what a reader
// refuses, and a client that starts offline with the lists of its last session.
#include "vesk/client/ListFiles.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/ClientBehavior.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/data/Strings.h"
#include "vesk/data/Tasks.h"
#include "vesk/protocol/ConnectionItems.h"
#include "vesk/protocol/Packet.h"
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/protocol/TextItems.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/NullTransport.h"
#include "vesk/tests/support/SitePeer.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace qelv_vesk;
using namespace qelv_vesk::listfile;
using namespace vesk_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Body(const std::string& framed)
{
  return std::vector<std::uint8_t>(framed.begin() + 6, framed.end());
}

std::vector<std::uint8_t> Bytes(const std::string& s)
{
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

TEST(ListFileRecords, GoldenBytesOfEachKind)
{
  struct Case {
    const char* kind;
    std::function<void(Writer&)> write;
    std::vector<std::uint8_t> body;
  };
  CVeskMachine machine(0x0A0B0C0D, L"D6");
  machine.secondText = L"dz";
  machine.entryValue = 0x0102;
  std::fill(std::begin(machine.uuid), std::end(machine.uuid), 0xEE);
  std::vector<std::uint8_t> machineBody = {0x0D, 0x0C, 0x0B, 0x0A, 2,   0,    'D',
                                           '6',  2,    0,    'd',  'z', 0x02, 0x01};
  machineBody.insert(machineBody.end(), 16, 0xEE);
  CVeskClient client(1, L"a");
  client.addressText = L"b";
  client.SetClientType(VeskClientType_Site);
  client.SetClientSubType(L"c");
  client.SetMachineId(3);
  client.SetProjectSettings(L"p", L"d", 0.5, L"", L"");
  std::vector<std::uint8_t> clientBody = {1, 0, 0, 0, 1, 0, 'a', 1, 0, 'b', 2, 0, 0, 0, 1, 0, 'c', 3, 0, 0, 0};
  clientBody.insert(clientBody.end(), sizeof(VeskMachinePosition), 0); // the position as held
  clientBody.insert(clientBody.end(), {0xFF, 0xFF, 0xFF, 0xFF});        // not announced
  clientBody.insert(clientBody.end(), 16 + 4 + 16, 0);                  // digest, held size, digest
  clientBody.insert(clientBody.end(), {1, 0, 'p', 1, 0, 'd', 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0, 0, 0});
  CVeskMachineSubType subType(7, L"truck");
  subType.CapacityRate(1.0f);
  subType.CapacityRateUnitId(834);
  const Case cases[] = {
      {"named",
       [](Writer& w) { WriteNamed(w, CVeskActivity(0x01020304, L"ab")); },
       {0x04, 0x03, 0x02, 0x01, 0x02, 0x00, 'a', 'b'}},
      {"camera",
       [](Writer& w) { WriteCamera(w, CVeskCamera(5, L"c", 9, "1.2.3.4:5")); },
       {5, 0, 0, 0, 1, 0, 'c', 9, 0, 0, 0, 9, 0, '1', '.', '2', '.', '3', '.', '4', ':', '5'}},
      {"material factor",
       [](Writer& w) { WriteMaterialFactor(w, CVeskMaterialFactor(3, 1.0f, 2.0f)); },
       {3, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40}},
      {"machine sub-type",
       [&](Writer& w) { WriteMachineSubType(w, subType); },
       {7, 0, 0, 0, 5, 0, 't', 'r', 'u', 'c', 'k', 0x00, 0x00, 0x80, 0x3F, 0x42, 0x03}},
      {"machine", [&](Writer& w) { WriteMachine(w, machine); }, machineBody},
      {"client", [&](Writer& w) { WriteClient(w, client); }, clientBody},
  };
  for (const Case& c : cases) {
    Writer w;
    c.write(w);
    ASSERT_TRUE(w.Ok()) << c.kind;
    EXPECT_EQ(Body(w.Framed(2)), c.body) << c.kind;
    testsupport::LeaveFuzzSeed("vesk-listfile", c.kind, w.Framed(2));
  }
}

TEST(ListFileRecords, FrameHoldsTheVersionAndTheComplementOfTheCrc)
{
  Writer w;
  w.U32(9).U32(1);
  WriteNamed(w, CVeskDelay(1, L"rain"));
  const std::string file = w.Framed(2);
  const auto body = Body(file);
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
  const std::uint32_t stored = std::uint8_t(file[2]) | std::uint8_t(file[3]) << 8 |
                               std::uint8_t(file[4]) << 16 | std::uint32_t(std::uint8_t(file[5])) << 24;
  EXPECT_EQ(file[0], 2);
  EXPECT_EQ(file[1], 0);
  EXPECT_EQ(stored, ~crc);
}

TEST(ListFileRecords, ClientRecordReadsBackAndWritesTheSameBytes)
{
  CVeskClient client(101, L"grader 3");
  client.addressText = L"10.0.0.7:20211";
  client.SetClientType(VeskClientType_Machine);
  client.SetClientSubType(L"grader");
  client.SetMachineId(44);
  VeskMachinePosition position{};
  position.clientId = 101;
  position.timeStamp = 1700000000123ull;
  position.materialId = 55;
  position.easting = 12.5;
  client.SetPosition(position);
  client.SetProjectSettings(L"north", L"final grade", 0.25, L"as built", L"CL-1");
  Writer first;
  WriteClient(first, client);
  const std::string bytes = first.Framed(kClientVersion);
  const auto file = Bytes(bytes);
  Reader body(nullptr, 0);
  ASSERT_TRUE(Reader::Unframe(file, kClientVersion, body));
  const CVeskClient read = ReadClient(body);
  ASSERT_TRUE(body.Ok());
  EXPECT_TRUE(read.projectSettingsChanged);
  EXPECT_EQ(read.GetDesignSurfaceOffset(), 0.25);
  Writer second;
  WriteClient(second, read);
  EXPECT_EQ(second.Framed(kClientVersion), bytes);
}

// The project settings another client told, as long as its message can carry them (an 80-byte
// project name, 140-byte surface and alignment names), go into the client list file and come
// back: the list of every client is not refused for them.
TEST(ListFileRecords, ClientRecordKeepsTheLongestProjectSettingsAMessageCarries)
{
  CWIProjectSettings told;
  told.SetProjectName(std::string(200, 'p').c_str());
  told.SetDesignSurface(std::string(200, 'd').c_str());
  told.SetAsBuiltSurface(std::string(100, 'a').append(100, 'b').c_str());
  told.SetAlignment(std::string(200, 'c').c_str());
  ASSERT_EQ(std::strlen(told.GetProjectName()), 80u);
  ASSERT_EQ(std::strlen(told.GetDesignSurface()), 140u);

  CVeskClient client(102, L"dozer 1");
  client.SetProjectSettings(Utf8ToString(told.GetProjectName()), Utf8ToString(told.GetDesignSurface()), 0.5,
                            Utf8ToString(told.GetAsBuiltSurface()), Utf8ToString(told.GetAlignment()));
  Writer w;
  WriteClient(w, client);
  ASSERT_TRUE(w.Ok());
  const auto file = Bytes(w.Framed(kClientVersion));
  Reader body(nullptr, 0);
  ASSERT_TRUE(Reader::Unframe(file, kClientVersion, body));
  const CVeskClient read = ReadClient(body);
  ASSERT_TRUE(body.Ok());
  EXPECT_EQ(read.GetProjectName(), client.GetProjectName());
  EXPECT_EQ(read.GetDesignSurface(), client.GetDesignSurface());
  EXPECT_EQ(read.GetAsBuiltSurface(), client.GetAsBuiltSurface());
  EXPECT_EQ(read.GetAlignment(), client.GetAlignment());
}

TEST(ListFileRecords, ReaderRefusesChangedBytesZeroChecksumAndWrongVersion)
{
  Writer w;
  w.U32(3).U32(1);
  WriteNamed(w, CVeskOperator(1, L"anna"));
  const auto good = Bytes(w.Framed(2));
  Reader body(nullptr, 0);
  ASSERT_TRUE(Reader::Unframe(good, 2, body));
  auto changed = good;
  changed.back() ^= 1;
  auto zero = good;
  std::fill(zero.begin() + 2, zero.begin() + 6, 0);
  EXPECT_FALSE(Reader::Unframe(changed, 2, body));
  EXPECT_FALSE(Reader::Unframe(zero, 2, body));
  EXPECT_FALSE(Reader::Unframe(good, 3, body));
  EXPECT_FALSE(Reader::Unframe(std::vector<std::uint8_t>(good.begin(), good.begin() + 5), 2, body));
}

TEST(ListFileRecords, ANameOf65BytesFailsTheWriter)
{
  Writer w;
  WriteNamed(w, CVeskMaterial(1, std::wstring(64, L'm')));
  EXPECT_TRUE(w.Ok());
  WriteNamed(w, CVeskMaterial(2, std::wstring(65, L'm')));
  EXPECT_FALSE(w.Ok());
}

// The site's client, machine and camera lists carry names (and a client's sub-type, a machine's
// second text) longer than the 64 bytes their file records hold, as a site names its machines in
// CJK (three bytes a character): the record takes the text cut after its last whole character, so
// the list is saved and read back, by this reader and by one that takes no more than 64 bytes.
TEST(ListFileRecords, ASiteTextLongerThanItsRecordIsCutOnAWholeCharacter)
{
  const std::wstring cjk(1, L'\u6E2F'), camera(1, L'\U0001F4F7');
  auto times = [](const std::wstring& text, int n) {
    std::wstring out;
    for (int i = 0; i < n; ++i)
      out += text;
    return out;
  };
  struct Text {
    const char* what;
    std::wstring sent, kept;
  };
  const Text texts[] = {
      {"22 CJK characters", times(cjk, 22), times(cjk, 21)},
      {"one letter and 22 CJK", L"a" + times(cjk, 22), L"a" + times(cjk, 21)},
      {"17 four-byte characters", times(camera, 17), times(camera, 16)},
      {"70 letters", std::wstring(70, L'm'), std::wstring(64, L'm')},
      {"64 letters fit", std::wstring(64, L'm'), std::wstring(64, L'm')},
      {"21 CJK characters fit", times(cjk, 21), times(cjk, 21)},
  };
  struct Field {
    const char* what;
    std::function<void(Writer&, const std::wstring&)> write;
    std::function<std::wstring(Reader&)> read;
  };
  const Field fields[] = {
      {"client name", [](Writer& w, const std::wstring& t) { WriteClient(w, CVeskClient(1, t)); },
       [](Reader& r) { return ReadClient(r).GetName(); }},
      {"client sub-type",
       [](Writer& w, const std::wstring& t) {
         CVeskClient client(1, L"grader");
         client.SetClientSubType(t);
         WriteClient(w, client);
       },
       [](Reader& r) { return ReadClient(r).GetClientSubType(); }},
      {"machine name", [](Writer& w, const std::wstring& t) { WriteMachine(w, CVeskMachine(2, t)); },
       [](Reader& r) { return ReadMachine(r).GetName(); }},
      {"machine second text",
       [](Writer& w, const std::wstring& t) {
         CVeskMachine machine(2, L"D6");
         machine.secondText = t;
         WriteMachine(w, machine);
       },
       [](Reader& r) { return ReadMachine(r).secondText; }},
      {"camera name",
       [](Writer& w, const std::wstring& t) { WriteCamera(w, CVeskCamera(3, t, 1, "10.0.0.9:80")); },
       [](Reader& r) { return ReadCamera(r).GetName(); }},
  };
  for (const Field& field : fields)
    for (const Text& text : texts) {
      Writer w;
      field.write(w, text.sent);
      EXPECT_TRUE(w.Ok()) << field.what << ", " << text.what;
      const auto bytes = Body(w.Framed(kListVersion));
      Reader r(bytes.data(), bytes.size());
      EXPECT_EQ(field.read(r), text.kept) << field.what << ", " << text.what;
      EXPECT_TRUE(r.Ok()) << field.what << ", " << text.what;
    }
}

// A short active task with one entry in every list, one area and a two-byte blob.
CVeskTaskDetail ShortTask()
{
  CVeskTaskDetail d(5);
  d.SetDescription(L"ab");
  d.SetDesignSurface(L"s");
  d.SetUtcStartDate(1);
  d.SetDuration(2);
  d.SetActualUtcStartDate(3);
  d.SetMaterialId(4);
  d.SetActivityId(5);
  d.SetAsbuiltLayerId(6);
  d.SetDesignSurfaceFileId(7);
  d.SetTotalVolume(1.0f);
  d.SetPercentComplete(2.0f);
  d.SetSurfaceOffset(0.5);
  d.SetStatus(CVeskTaskDetail::TaskStatus(1));
  VeskGuid_t uuid;
  std::memset(&uuid, 0x11, sizeof(uuid));
  d.SetTypeUuid(uuid);
  const std::uint8_t blob[] = {9, 8};
  d.SetBlob(blob, 2);
  d.Allocations().push_back({3, 1.0f});
  d.Reservations().push_back({4, 2.0f});
  d.Dependencies().push_back({6, 0x0102});
  CVeskArea area;
  area.SetColors(0x010203, 0x040506);
  area.SetRegionTypeId(static_cast<TaskRegionTypeId>(7));
  area.SetFlags(8);
  area.AddPoint({1.0, 2.0});
  d.Areas().push_back(area);
  return d;
}

// The framed "ActiveTask.dat" of the task, left as a seed of the list-file fuzz target.
std::string ActiveTaskFile(std::uint32_t id, const CVeskTaskDetail* detail)
{
  Writer w;
  WriteActiveTask(w, id, detail);
  if (!w.Ok())
    return std::string();
  const std::string file = w.Framed(kActiveTaskVersion);
  testsupport::LeaveFuzzSeed("vesk-listfile", "ActiveTask-" + std::to_string(id) + "-" + std::to_string(file.size()),
                             file);
  return file;
}

TEST(ActiveTaskRecord, GoldenBytes)
{
  const CVeskTaskDetail task = ShortTask();
  std::vector<std::uint8_t> want = {
      5,    0,    0,    0,                                      // task id
      2,    0,    'a',  'b',  1,    0,    's',                  // description, design surface
      1,    0,    0,    0,    0,    0,    0,    0,              // UTC start date
      2,    0,    0,    0,                                      // duration
      3,    0,    0,    0,    0,    0,    0,    0,              // actual UTC start date
      4,    0,    0,    0,    5,    0,    0,    0,              // material, activity
      6,    0,    0,    0,    7,    0,    0,    0,              // as-built layer, surface file
      0,    0,    0x80, 0x3F, 0,    0,    0,    0x40,           // volume 1, percent 2
      0,    0,    0,    0,    0,    0,    0xE0, 0x3F,           // surface offset 0.5
      1,    0,    0,    0};                                     // status
  want.insert(want.end(), 16, 0x11);                            // type UUID
  const std::vector<std::uint8_t> rest = {
      2,    0,    9,    8,                                      // blob
      1,    0,    0,    0,    0,    0,    0x80, 0x3F, 3, 0, 0, 0, // allocation: amount, id
      1,    0,    0,    0,    4,    0,    0,    0,    0, 0, 0, 0x40, // reservation: id, amount
      1,    0,    0,    0,    6,    0,    0,    0,    2, 1,       // dependency: task, kind
      1,    0,    0,    0,    28,   0,                            // one area of 28 bytes
      0,    1,    2,    3,    0,    4,    5,    6,    7, 8, 0, 1, // colours, type, flags, count
      0x3F, 0xF0, 0,    0,    0,    0,    0,    0,                // 1.0
      0x40, 0,    0,    0,    0,    0,    0,    0};               // 2.0
  want.insert(want.end(), rest.begin(), rest.end());
  const std::string file = ActiveTaskFile(5, &task);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file[0], 8); // version
  EXPECT_EQ(file[1], 0);
  EXPECT_EQ(Body(file), want);
  EXPECT_EQ(Body(ActiveTaskFile(0, nullptr)), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(ActiveTaskRecord, WriteReadWriteGivesTheSameBytes)
{
  CVeskTaskDetail longText = ShortTask();
  longText.SetDescription(std::wstring(1500, L'\u00e9')); // 3000 UTF-8 bytes
  CVeskTaskDetail bare(77);
  struct Case {
    const char* name;
    std::uint32_t id;
    const CVeskTaskDetail* detail;
  } cases[] = {{"no active task", 0, nullptr},
               {"empty details", 77, &bare},
               {"every field", 5, nullptr},
               {"a description over a kilobyte", 5, &longText}};
  const CVeskTaskDetail task = ShortTask();
  cases[2].detail = &task;
  for (const Case& c : cases) {
    const std::string first = ActiveTaskFile(c.id, c.detail);
    ASSERT_FALSE(first.empty()) << c.name;
    const auto file = Bytes(first);
    Reader body(nullptr, 0);
    ASSERT_TRUE(Reader::Unframe(file, kActiveTaskVersion, body)) << c.name;
    std::uint32_t id = 99;
    CVeskTaskDetail read;
    ASSERT_TRUE(ReadActiveTask(body, id, read)) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
    EXPECT_EQ(ActiveTaskFile(id, id ? &read : nullptr), first) << c.name;
  }
}

TEST(ActiveTaskRecord, ShortOrMalformedRecordsAreRefused)
{
  const CVeskTaskDetail task = ShortTask();
  Writer w;
  WriteActiveTask(w, 5, &task);
  const std::string whole = w.Framed(kActiveTaskVersion);
  const auto body = Body(whole);
  for (std::size_t cut : {std::size_t(2), std::size_t(20), body.size() - 1}) {
    Reader r(body.data(), cut);
    std::uint32_t id = 0;
    CVeskTaskDetail read;
    EXPECT_FALSE(ReadActiveTask(r, id, read)) << cut;
  }
  auto badArea = body;
  badArea[badArea.size() - 28 + 11] = 2; // the area claims two points but holds one
  Reader r(badArea.data(), badArea.size());
  std::uint32_t id = 0;
  CVeskTaskDetail read;
  EXPECT_FALSE(ReadActiveTask(r, id, read));

  CVeskTaskDetail huge(6); // an area beyond a 16-bit length is not saved
  CVeskArea area;
  for (int i = 0; i < 4096; ++i)
    area.AddPoint({0, 0});
  huge.Areas().push_back(area);
  EXPECT_TRUE(ActiveTaskFile(6, &huge).empty());
}

std::vector<std::uint8_t> SiteFileBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void PutSiteFileBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A client that synchronised once, then a new client over the same data folder that reaches
// no server: its lists come from the files.
class SiteClientFiles : public ::testing::Test {
protected:
  fs::path root;
  void SetUp() override
  {
    root = fs::temp_directory_path() / ("vesk-lists-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // A client over the test's data folder, its notifications going to `log`, connected to the
  // server on `port`; null when the connection did not come.
  std::unique_ptr<CVesk> Connect(std::uint16_t port, const std::wstring& name, NotificationLog& log)
  {
    auto client = std::make_unique<CVesk>(FastClientSettings(), L"unit-" + name);
    client->RegisterInterest(&log);
    client->SetOrvanPath(root.wstring());
    client->ConnectToServer(name, name, L"", L"127.0.0.1", port);
    if (!log.WaitForIndex(1)) {
      client->LoseInterest(&log);
      return nullptr;
    }
    return client;
  }

  fs::path SiteFolder()
  {
    for (const auto& entry : fs::directory_iterator(root / "Tarvello"))
      if (entry.is_directory() && entry.path().filename().string().size() == 32)
        return entry.path();
    return {};
  }
  void SyncOnce()
  {
    SiteServer server;
    server.SetMachine(1, "dozer D6");
    server.SetGenericEntry(2, 11, "ripping");
    server.SetGenericEntry(7, 71, "gravel");
    CVesk client(FastClientSettings(), L"unit-f");
    client.SetOrvanPath(root.wstring());
    client.ConnectToServer(L"grader", L"grader", L"", L"127.0.0.1", server.Port());
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          CVeskListsLock lock(&client);
          return client.Machines()->size() == 1 && client.Activities()->size() == 1 &&
                 client.Materials()->size() == 1 && client.Clients()->size() == 1;
        },
        10s));
    ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(SiteFolder() / "Material.dat"); }, 10s));
  }
};

TEST_F(SiteClientFiles, AClientStartingOfflineHasTheListsOfItsLastSession)
{
  SyncOnce();
  ASSERT_FALSE(SiteFolder().empty());
  // The session records: the site, then server version 13, client id 100, role 1, and the
  // data logger's tunnel in use (version 13 switches it on).
  std::vector<std::uint8_t> site(16);
  for (int i = 0; i < 16; ++i)
    site[i] = static_cast<std::uint8_t>(0xA0 + i);
  const std::vector<std::uint8_t> state = {13, 0, 100, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  const struct {
    fs::path path;
    std::uint16_t version;
    std::vector<std::uint8_t> body;
  } records[] = {{root / "Tarvello" / "ActiveSite.dat", 1, site}, {SiteFolder() / "ActiveState.dat", 1, state}};
  for (const auto& record : records) {
    const auto file = SiteFileBytes(record.path);
    Reader body(nullptr, 0);
    EXPECT_TRUE(Reader::Unframe(file, record.version, body)) << record.path;
    ASSERT_GE(file.size(), 6u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 6, file.end()), record.body) << record.path;
  }
  // "Connect.dat" has no frame: each server address as a 16-bit count and its bytes.
  const auto connect = SiteFileBytes(SiteFolder() / "Connect.dat");
  ASSERT_GE(connect.size(), 12u);
  EXPECT_EQ(std::size_t(connect[0] | connect[1] << 8), connect.size() - 2);
  EXPECT_EQ(std::string(connect.begin() + 2, connect.begin() + 12), "127.0.0.1:");

  SitePeer silent; // takes datagrams, answers nothing
  CVesk offline(FastClientSettings(), L"unit-f");
  offline.SetOrvanPath(root.wstring());
  offline.ConnectToServer(L"grader", L"grader", L"", L"127.0.0.1", silent.Port());
  CVeskListsLock lock(&offline);
  ASSERT_EQ(offline.Machines()->size(), 1u);
  EXPECT_EQ(offline.Machines()->Find(1)->GetName(), L"dozer D6");
  EXPECT_EQ(offline.Activities()->Find(11)->GetName(), L"ripping");
  EXPECT_EQ(offline.Materials()->Find(71)->GetName(), L"gravel");
  EXPECT_EQ(offline.Clients()->size(), 1u);
  EXPECT_EQ(offline.ClientId(), 100u);
  EXPECT_EQ(offline.GetSitePath(), SiteFolder().wstring());
}

TEST_F(SiteClientFiles, BrokenFilesLeaveTheListsEmpty)
{
  SyncOnce();
  const fs::path site = SiteFolder();
  auto rewrite = [](const fs::path& path, const std::function<void(std::vector<std::uint8_t>&)>& change) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    in.close();
    change(bytes);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  rewrite(site / "Machine.dat", [](auto& b) { b.back() ^= 0x40; }); // a changed byte
  rewrite(site / "Activity.dat",
          [](auto& b) { std::fill(b.begin() + 2, b.begin() + 6, 0); }); // zero checksum
  rewrite(site / "Material.dat", [](auto& b) { b[0] = 3; });            // another version
  {
    Writer w; // a whole file of count 0
    w.U32(4).U32(0);
    const std::string empty = w.Framed(kListVersion);
    std::ofstream out(site / "Delay.dat", std::ios::binary | std::ios::trunc);
    out.write(empty.data(), static_cast<std::streamsize>(empty.size()));
  }
  SitePeer silent;
  CVesk offline(FastClientSettings(), L"unit-f");
  offline.SetOrvanPath(root.wstring());
  offline.ConnectToServer(L"grader", L"grader", L"", L"127.0.0.1", silent.Port());
  CVeskListsLock lock(&offline);
  EXPECT_EQ(offline.Clients()->size(), 1u); // the untouched file still loads
  EXPECT_EQ(offline.Machines()->size(), 0u);
  EXPECT_EQ(offline.Activities()->size(), 0u);
  EXPECT_EQ(offline.Materials()->size(), 0u);
  EXPECT_EQ(offline.Delays()->size(), 0u);
  EXPECT_EQ(offline.Delays()->GetVersion(), 0u);
}

// A list that cannot be saved (a material name longer than its record) leaves a file that the next
// start does not load, as a write that fails part-way does: the client starting offline has no
// materials instead of those of an earlier session, and the lists saved whole still load.
TEST_F(SiteClientFiles, AListRefusedForAnOverLongNameIsNotLoadedNextTime)
{
  SyncOnce();
  const fs::path materials = SiteFolder() / "Material.dat";
  const auto earlier = SiteFileBytes(materials);
  {
    // The same site, with one more material: its name's 40 bytes are no UTF-8, each read as a
    // character that takes more bytes than one, so that it no longer fits its file record.
    SiteServer server;
    server.SetMachine(1, "dozer D6");
    server.SetGenericEntry(7, 71, "gravel");
    server.SetGenericEntry(7, 72, std::string(40, '\xff'));
    CVesk client(FastClientSettings(), L"unit-f");
    client.SetOrvanPath(root.wstring());
    client.ConnectToServer(L"grader", L"grader", L"", L"127.0.0.1", server.Port());
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          CVeskListsLock lock(&client);
          return client.Materials()->size() == 2;
        },
        10s));
    ASSERT_TRUE(testsupport::WaitFor([&] { return SiteFileBytes(materials) != earlier; }, 10s));
  }
  const auto refused = SiteFileBytes(materials);
  ASSERT_GE(refused.size(), 6u);
  EXPECT_EQ(refused[0] | refused[1] << 8, kListVersion);
  EXPECT_EQ(std::vector<std::uint8_t>(refused.begin() + 2, refused.begin() + 6),
            std::vector<std::uint8_t>(4, 0));
  Reader body(nullptr, 0);
  EXPECT_FALSE(Reader::Unframe(refused, kListVersion, body));

  SitePeer silent;
  CVesk offline(FastClientSettings(), L"unit-f");
  offline.SetOrvanPath(root.wstring());
  offline.ConnectToServer(L"grader", L"grader", L"", L"127.0.0.1", silent.Port());
  CVeskListsLock lock(&offline);
  EXPECT_EQ(offline.Materials()->size(), 0u);
  EXPECT_EQ(offline.Materials()->Find(71), nullptr);
  EXPECT_EQ(offline.Machines()->size(), 1u);
}

// A machine the site names in 22 CJK characters (66 bytes) keeps the machine list of a client
// that starts offline: the list is saved with the name cut to the 21 characters its record holds.
TEST_F(SiteClientFiles, AMachineWithALongCjkNameKeepsTheMachineListForAClientStartingOffline)
{
  std::string longName;
  for (int i = 0; i < 22; ++i)
    longName += "\xE6\xB8\xAF"; // U+6E2F
  const fs::path machines = [&] {
    SiteServer server;
    server.SetMachine(1, "dozer D6");
    server.SetMachine(2, longName);
    CVesk client(FastClientSettings(), L"unit-f");
    client.SetOrvanPath(root.wstring());
    client.ConnectToServer(L"grader", L"grader", L"", L"127.0.0.1", server.Port());
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
          CVeskListsLock lock(&client);
          return client.Machines()->size() == 2;
        },
        10s));
    const fs::path path = SiteFolder() / "Machine.dat";
    EXPECT_TRUE(testsupport::WaitFor([&] { return fs::exists(path); }, 10s));
    return path;
  }();
  const auto saved = SiteFileBytes(machines);
  Reader body(nullptr, 0);
  EXPECT_TRUE(Reader::Unframe(saved, kListVersion, body)) << "the list file is whole";

  SitePeer silent;
  CVesk offline(FastClientSettings(), L"unit-f");
  offline.SetOrvanPath(root.wstring());
  offline.ConnectToServer(L"grader", L"grader", L"", L"127.0.0.1", silent.Port());
  CVeskListsLock lock(&offline);
  ASSERT_EQ(offline.Machines()->size(), 2u);
  EXPECT_EQ(offline.Machines()->Find(1)->GetName(), L"dozer D6");
  EXPECT_EQ(offline.Machines()->Find(2)->GetName(), std::wstring(21, L'\u6E2F'));
}

// The active task of a client that was assigned one and then received its details comes back
// with the lists of a client starting offline; a broken file leaves no active task.
TEST_F(SiteClientFiles, TheActiveTaskIsKeptInItsFileAndReadOnlyWhenWhole)
{
  fs::path file;
  {
    SiteServer server;
    NotificationLog logA, logB;
    auto b = Connect(server.Port(), L"dozer", logB);
    ASSERT_TRUE(b);
    const auto bId = b->ClientId();
    server.SendTo(static_cast<std::int32_t>(bId), 72, vesk_test::Payload().U32(42).U32(bId).bytes);
    ASSERT_TRUE(logB.WaitFor([&](const VeskNotificationRecord& r) {
      return r.index == 27 && r.wParam == bId && r.lParam == 42;
    }));
    EXPECT_EQ(b->TaskGetAssigned(), 42u);
    auto a = ConnectedClient(server.Port(), L"office", L"Velmora office", logA);
    ASSERT_TRUE(a);
    CVeskTaskDetail detail = ShortTask();
    CVeskTaskDetail sent(42);
    sent.SetDescription(L"trim the shoulder");
    sent.Areas().push_back(detail.Areas()[0]);
    sent.Dependencies().push_back({7, 1});
    ASSERT_EQ(a->TaskAddUpdate(sent), 0);
    ASSERT_TRUE(logB.WaitFor([](const VeskNotificationRecord& r) { return r.index == 26 && r.wParam == 42; }));
    file = SiteFolder() / "ActiveTask.dat"; // saved before the notification
    ASSERT_TRUE(fs::exists(file));
    a->LoseInterest(&logA);
    b->LoseInterest(&logB);
  }
  const auto whole = SiteFileBytes(file);
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> change;
    std::uint32_t active;
  } cases[] = {
      {"whole", [](auto&) {}, 42},
      {"a changed byte", [](auto& b) { b.back() ^= 0x40; }, 0},
      {"zero checksum", [](auto& b) { std::fill(b.begin() + 2, b.begin() + 6, 0); }, 0},
      {"another version", [](auto& b) { b[0] = 7; }, 0},
  };
  for (const Case& c : cases) {
    auto bytes = whole;
    c.change(bytes);
    PutSiteFileBytes(file, bytes);
    SitePeer silent;
    CVesk offline(FastClientSettings(), L"unit-dozer");
    offline.SetOrvanPath(root.wstring());
    offline.ConnectToServer(L"dozer", L"dozer", L"", L"127.0.0.1", silent.Port());
    EXPECT_EQ(offline.TaskGetAssigned(), c.active) << c.name;
    CVeskTaskDetail held;
    if (c.active == 0) {
      EXPECT_EQ(offline.TaskDetails(42, held), 1) << c.name;
      continue;
    }
    ASSERT_EQ(offline.TaskDetails(42, held), 0) << c.name;
    EXPECT_EQ(held.GetDescription(), L"trim the shoulder");
    ASSERT_EQ(held.Areas().size(), 1u);
    EXPECT_TRUE(held.Areas()[0] == ShortTask().Areas()[0]);
    ASSERT_EQ(held.Dependencies().size(), 1u);
    EXPECT_EQ(held.Dependencies()[0].taskId, 7u);
  }
}

// The site of the test server is A0 A1 ... AF in memory order.
constexpr const char* kEarlierName = "a0a1a2a3a4a5a6a7a8a9aaabacadae";
constexpr const char* kCurrentName = "a3a2a1a0a5a4a7a6a8a9aaabacadaeaf";

TEST_F(SiteClientFiles, AFolderOfAnEarlierReleaseBecomesTheSiteFolderUnlessOneExists)
{
  const fs::path earlier = root / "Tarvello" / kEarlierName;
  const fs::path current = root / "Tarvello" / kCurrentName;
  for (bool currentExists : {false, true}) {
    fs::remove_all(root / "Tarvello");
    fs::create_directories(earlier);
    PutSiteFileBytes(earlier / "marker", {1});
    if (currentExists) {
      fs::create_directories(current);
      PutSiteFileBytes(current / "marker", {2});
    }
    SiteServer server;
    NotificationLog log;
    auto client = Connect(server.Port(), L"roller", log);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->GetSitePath(), current.wstring());
    EXPECT_EQ(SiteFileBytes(current / "marker"), std::vector<std::uint8_t>{std::uint8_t(currentExists ? 2 : 1)});
    EXPECT_EQ(fs::exists(earlier), currentExists);
    client->LoseInterest(&log);
  }
}

// A server of another site: the client starts over with empty lists in a folder of its own,
// and remembers the new site as its active one.
TEST_F(SiteClientFiles, ANewSiteStartsEmptyInItsOwnFolder)
{
  SyncOnce();
  const fs::path first = SiteFolder();
  SiteServer other;
  other.SetSite(0x01);
  NotificationLog log;
  auto client = Connect(other.Port(), L"grader", log);
  ASSERT_TRUE(client);
  ASSERT_TRUE(other.Ping(static_cast<std::int32_t>(client->ClientId())));
  const fs::path second = client->GetSitePath();
  EXPECT_NE(second, first);
  EXPECT_EQ(second.filename().string().substr(0, 8), "a3a2a101");
  {
    CVeskListsLock lock(client.get());
    EXPECT_EQ(client->Machines()->size(), 0u);
    EXPECT_EQ(client->Activities()->size(), 0u);
  }
  const auto activeSite = SiteFileBytes(root / "Tarvello" / "ActiveSite.dat");
  ASSERT_EQ(activeSite.size(), 22u);
  EXPECT_EQ(activeSite[6], 0x01);
  EXPECT_TRUE(fs::exists(first / "Machine.dat")); // the first site's files stay
  client->LoseInterest(&log);
}

// The stored site is loaded before the connection is asked for: a server answering first would
// have its site replaced by the stored one, and its lists written to the stored site's folder.
// The test plays the engine (ticks by hand) and holds the lists lock, which keeps the load in
// its middle.
TEST_F(SiteClientFiles, NoConnectionIsAskedForWhileTheStoredSiteLoads)
{
  SyncOnce();
  const fs::path stored = SiteFolder();
  ASSERT_FALSE(stored.empty());
  test::NullTransport transport;
  CVeskClientBehavior behavior(FastClientSettings());
  CProtocolEngine engine(&transport, &behavior); // never started: it only takes queued items
  behavior.SetEngine(&engine);
  behavior.SetOrvanPath(root.wstring());
  CWITransportState up;
  up.SetTransportUp(1);
  up.SetText("02:00:00:00:00:01");
  behavior.OnTransportState(&up, 0);

  std::unique_lock<std::recursive_mutex> lists(behavior.ListsLock());
  std::thread connecting([&] { behavior.ConnectToServer(L"unit-g", L"grader", {L"grader", L"", {}}); });
  // The load has named the stored site's folder; it waits for the lists lock next.
  const bool loading = testsupport::WaitFor([&] { return fs::path(behavior.GetSitePath()) == stored; }, 10s);
  behavior.OnTick();
  const int whileLoading = behavior.GetState();
  lists.unlock();
  connecting.join();
  ASSERT_TRUE(loading);
  EXPECT_EQ(whileLoading, VeskState_Configuring);
  behavior.OnTick();
  EXPECT_EQ(behavior.GetState(), VeskState_ConnectSent) << "asked for once the load is done";
  {
    std::lock_guard<std::recursive_mutex> held(behavior.ListsLock());
    EXPECT_EQ(behavior.Machines()->size(), 1u) << "the stored lists are in";
  }
  engine.Stop();
}

// The server's version item comes with its connect response, before the tick that takes the
// response over: it belongs to the site of that response. Going from a site whose server speaks
// protocol 12 to one that speaks 8 and back, the client speaks 12 again, and each site's session
// record keeps its own server's version and client id.
TEST_F(SiteClientFiles, TheVersionToldWithAConnectResponseIsThatSitesOwn)
{
  test::NullTransport transport;
  CVeskClientBehavior behavior(FastClientSettings());
  CProtocolEngine engine(&transport, &behavior); // never started: it only takes queued items
  behavior.SetEngine(&engine);
  behavior.SetOrvanPath(root.wstring());
  CWITransportState up;
  up.SetTransportUp(1);
  up.SetText("02:00:00:00:00:03");
  behavior.OnTransportState(&up, 0);
  behavior.ConnectToServer(L"unit-v", L"grader", {L"grader", L"", {}});
  behavior.OnTick(); // the connect request
  ASSERT_EQ(behavior.GetState(), VeskState_ConnectSent);

  auto connect = [&](std::uint8_t siteByte, std::uint32_t clientId, std::uint16_t version) {
    CPacket packet;
    packet.SetPeerId(-2); // the server
    const std::vector<std::uint8_t> site(16, siteByte);
    const vesk_test::Payload response = vesk_test::Payload().U32(clientId).U16(1).Raw(site);
    const vesk_test::Payload told = vesk_test::Payload().U16(version);
    behavior.OnWorkItem(108, static_cast<std::uint16_t>(response.bytes.size()), response.bytes.data(),
                        &packet);
    behavior.OnWorkItem(42, static_cast<std::uint16_t>(told.bytes.size()), told.bytes.data(), &packet);
    behavior.OnTick();
    return fs::path(behavior.GetSitePath());
  };
  const fs::path first = connect(0xA0, 100, 12);
  EXPECT_EQ(behavior.GetServerVersion(), 12u);
  const fs::path second = connect(0xB0, 101, 8);
  EXPECT_EQ(behavior.GetServerVersion(), 8u);
  ASSERT_NE(first, second);
  EXPECT_EQ(connect(0xA0, 102, 12), first);
  EXPECT_EQ(behavior.GetServerVersion(), 12u) << "the first site's record was given the second's version";
  engine.Stop();

  const struct {
    fs::path folder;
    std::vector<std::uint8_t> body; // version, client id, role, data logger off
  } records[] = {{first, {12, 0, 102, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
                 {second, {8, 0, 101, 0, 0, 0, 1, 0, 0, 0, 0, 0}}};
  for (const auto& record : records) {
    const auto file = SiteFileBytes(record.folder / "ActiveState.dat");
    ASSERT_GE(file.size(), 6u) << record.folder;
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 6, file.end()), record.body) << record.folder;
  }
}

// A new session whose server address list cannot be saved (the disk full) keeps the list of the
// session before: the earlier file stays whole instead of being removed ahead of the write. The
// test plays the engine, so no other thread writes while the files are limited.
TEST_F(SiteClientFiles, AServerListThatCannotBeSavedLeavesTheEarlierOne)
{
  test::NullTransport transport;
  CVeskClientBehavior behavior(FastClientSettings());
  CProtocolEngine engine(&transport, &behavior); // never started: it only takes queued items
  behavior.SetEngine(&engine);
  behavior.SetOrvanPath(root.wstring());
  CWITransportState up;
  up.SetTransportUp(1);
  up.SetText("02:00:00:00:00:04");
  behavior.OnTransportState(&up, 0);
  behavior.ConnectToServer(L"unit-c", L"grader", {L"grader", L"", {L"10.0.0.7:20211", L"10.0.0.8:20211"}});
  behavior.OnTick(); // the connect request
  ASSERT_EQ(behavior.GetState(), VeskState_ConnectSent);

  // A connect response of the site A0 A0 ... naming the client `clientId`.
  auto connect = [&](std::uint32_t clientId) {
    CPacket packet;
    packet.SetPeerId(-2); // the server
    const vesk_test::Payload response =
        vesk_test::Payload().U32(clientId).U16(1).Raw(std::vector<std::uint8_t>(16, 0xA0));
    behavior.OnWorkItem(108, static_cast<std::uint16_t>(response.bytes.size()), response.bytes.data(),
                        &packet);
    behavior.OnTick();
  };
  connect(100);
  const fs::path list = fs::path(behavior.GetSitePath()) / "Connect.dat";
  const auto saved = SiteFileBytes(list);
  ASSERT_EQ(saved.size(), 2u * (2 + 14)) << "each address as a 16-bit count and its bytes";
  {
    // Another client id on the same site is a new session, which saves the list again.
    testsupport::FileSizeLimit full(8);
    connect(101);
  }
  EXPECT_EQ(behavior.GetState(), VeskState_Connected);
  EXPECT_EQ(behavior.GetClientId(), 101u);
  EXPECT_EQ(SiteFileBytes(list), saved);
  engine.Stop();
}

} // namespace
