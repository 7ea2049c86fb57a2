// The site client's list files: record layouts, the frame and its checksum, what a reader
// refuses, and a client that starts offline with the lists of its last session.
#include "vesk/client/ListFiles.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SitePeer.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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
  };
  for (const Case& c : cases) {
    Writer w;
    c.write(w);
    ASSERT_TRUE(w.Ok()) << c.kind;
    EXPECT_EQ(Body(w.Framed(2)), c.body) << c.kind;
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
  EXPECT_TRUE(fs::exists(root / "Tarvello" / "ActiveSite.dat"));
  EXPECT_TRUE(fs::exists(SiteFolder() / "ActiveState.dat"));
  EXPECT_TRUE(fs::exists(SiteFolder() / "Connect.dat"));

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

} // namespace
