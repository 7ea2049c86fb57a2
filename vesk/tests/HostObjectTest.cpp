// Host objects between site clients through a scripted site server: publishing, fetching,
// caching as "<client id>.mx3", dropping on an announcement of size 0, a changed cache file
// fetched again, and an announcement that arrives before its client is listed.
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace qelv_vesk;
using namespace vesk_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> CachedBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class HostObjects : public ::testing::Test {
protected:
  SiteServer server;
  fs::path root;
  NotificationLog logA, logB;
  std::unique_ptr<CVesk> a, b;
  std::vector<std::uint8_t> object;

  void SetUp() override
  {
    // The site protocol's upload: a server below version 13 leaves the data logger off.
    server.SetProtocolVersion(12);
    root = fs::temp_directory_path() / ("vesk-host-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    for (int i = 0; i < 3000; ++i)
      object.push_back(static_cast<std::uint8_t>(i * 13));
    a = std::make_unique<CVesk>(FastClientSettings(), L"unit-a");
    a->RegisterInterest(&logA);
    a->ConnectToServer(L"dozer", L"dozer", L"", L"127.0.0.1", server.Port());
    ASSERT_TRUE(logA.WaitForIndex(1));
    StartB();
  }
  void StartB()
  {
    b = std::make_unique<CVesk>(FastClientSettings(), L"unit-b");
    b->RegisterInterest(&logB);
    b->SetOrvanPath(root.wstring());
    b->ConnectToServer(L"office", L"Velmora office", L"", L"127.0.0.1", server.Port());
    ASSERT_TRUE(logB.WaitForIndex(1));
    // A restarted B may come back under a new id while the server still lists the old one.
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          CVeskListsLock lock(b.get());
          return b->GetVeskMachineFromClientId(a->ClientId()) && b->GetVeskMachineFromClientId(b->ClientId());
        },
        10s));
  }
  void StopB()
  {
    b->LoseInterest(&logB);
    b.reset();
  }
  void TearDown() override
  {
    a->LoseInterest(&logA);
    if (b)
      StopB();
    a.reset();
    fs::remove_all(root);
  }
  fs::path Cache() { return fs::path(b->GetSitePath()) / (std::to_string(a->ClientId()) + ".mx3"); }
  bool Configured(int count)
  {
    const auto id = static_cast<std::intptr_t>(a->ClientId());
    return logB.WaitFor([&](const VeskNotificationRecord& r) { return r.index == 9 && r.lParam == id; }) &&
           logB.WaitForCount(9, count);
  }
};

TEST_F(HostObjects, PublishedObjectReachesTheOtherClientAndItsCache)
{
  ASSERT_EQ(a->SetHostObject(object.data(), static_cast<std::uint32_t>(object.size())), 0);
  ASSERT_TRUE(Configured(1));
  EXPECT_EQ(CachedBytes(Cache()), object);
  {
    CVeskListsLock lock(b.get());
    const CVeskClient* held = b->GetVeskMachineFromClientId(a->ClientId());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->heldHostObject, object);
    EXPECT_EQ(held->heldHostObjectSize, 3000u);
  }
  // An announcement of size 0 drops the held object and its cache.
  server.SendTo(static_cast<std::int32_t>(b->ClientId()), 21,
                vesk_test::Payload().U32(a->ClientId()).U32(0).Raw(std::vector<std::uint8_t>(16, 0)).bytes);
  ASSERT_TRUE(Configured(2));
  EXPECT_FALSE(fs::exists(Cache()));
  CVeskListsLock lock(b.get());
  EXPECT_TRUE(b->GetVeskMachineFromClientId(a->ClientId())->heldHostObject.empty());
}

TEST_F(HostObjects, SameBytesTwiceArePublishedOnce)
{
  ASSERT_EQ(a->SetHostObject(object.data(), static_cast<std::uint32_t>(object.size())), 0);
  ASSERT_EQ(a->SetHostObject(object.data(), static_cast<std::uint32_t>(object.size())), 0);
  ASSERT_TRUE(Configured(1));
  ASSERT_TRUE(server.Ping(static_cast<std::int32_t>(a->ClientId())));
  unsigned announcements = 0;
  for (const Received& r : server.Recorder().ReceivedItems())
    announcements += r.type == 21 && r.peerId == static_cast<std::int32_t>(a->ClientId());
  EXPECT_EQ(announcements, 1u);
  EXPECT_EQ(a->SetHostObject(nullptr, 3), static_cast<long>(0x80070057u));
  EXPECT_EQ(a->SetHostObject(object.data(), 0), static_cast<long>(0x80070057u));
}

TEST_F(HostObjects, AChangedCacheFileIsFetchedAgain)
{
  ASSERT_EQ(a->SetHostObject(object.data(), static_cast<std::uint32_t>(object.size())), 0);
  ASSERT_TRUE(Configured(1));
  const fs::path cache = Cache();
  ASSERT_EQ(CachedBytes(cache), object);
  StopB();
  {
    std::fstream change(cache, std::ios::binary | std::ios::in | std::ios::out);
    change.seekp(100);
    change.put('\x7F');
  }
  ASSERT_EQ(fs::file_size(cache), object.size());
  StartB(); // the same log: its first notification 9 came from the first client
  ASSERT_TRUE(Configured(2));
  EXPECT_EQ(CachedBytes(cache), object);
}

// A client that joins a site after another published its host object hears of it as soon as it
// connects, before the client list that names the publisher has come down; it still fetches it.
TEST_F(HostObjects, AnObjectAnnouncedBeforeItsClientIsListedIsFetched)
{
  StopB();
  fs::remove_all(root); // no saved client list: B learns of A from the server's list only
  fs::create_directories(root);
  ASSERT_EQ(a->SetHostObject(object.data(), static_cast<std::uint32_t>(object.size())), 0);
  const auto from = static_cast<std::int32_t>(a->ClientId());
  ASSERT_TRUE(server.Recorder().WaitFor(
      [&] {
        for (const Received& r : server.Recorder().received())
          if (r.type == 21 && r.peerId == from)
            return true;
        return false;
      },
      10000));
  StartB();
  ASSERT_TRUE(Configured(1));
  EXPECT_EQ(CachedBytes(Cache()), object);
  CVeskListsLock lock(b.get());
  EXPECT_EQ(b->GetVeskMachineFromClientId(a->ClientId())->heldHostObject, object);
}

} // namespace
