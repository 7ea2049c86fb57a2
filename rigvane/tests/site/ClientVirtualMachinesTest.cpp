// The office's virtual machines of other site clients, on a test tick clock with a loader that
// counts its reads: entries per host object, the retry pause after a failed read, changed host
// objects and a new site folder.
#include "rigvane/site/ClientVirtualMachines.h"

#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "vesk/data/SiteClients.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class VirtualMachineCache : public ::testing::Test {
protected:
  DWORD now = 0;
  int reads = 0;
  bool readable = true;
  CClientVirtualMachines cache;
  const CString folder = L"/site/a";

  void SetUp() override
  {
    cache.SetClock([this] { return now; });
    cache.SetLoader([this](const CString&, DWORD) -> CVirtualMachine* {
      ++reads;
      if (!readable)
        return nullptr;
      auto file = rigvanetest::PlainMachineFile();
      return CMachineFactory::Instance()->CreateVirtualMachine(CString(), file.get());
    });
  }
  void TearDown() override
  {
    cache.Clear();
    CMachineFactory::DestroyInstance();
  }

  static qelv_vesk::CVeskClient Client(DWORD id, DWORD size, std::uint8_t digestByte = 1)
  {
    qelv_vesk::CVeskClient client(id, L"client");
    client.heldHostObjectSize = size;
    std::memset(client.heldHostObjectDigest, digestByte, sizeof client.heldHostObjectDigest);
    return client;
  }
};

TEST_F(VirtualMachineCache, AClientWithoutHostObjectNeverGetsAnEntry)
{
  const auto client = Client(7, 0);
  EXPECT_EQ(cache.Get(folder, client), nullptr);
  EXPECT_EQ(cache.Get(folder, client), nullptr);
  EXPECT_EQ(reads, 0);
  EXPECT_FALSE(cache.Contains(7));
  // Without a site folder nothing is looked at.
  EXPECT_EQ(cache.Get(CString(), Client(8, 100)), nullptr);
  EXPECT_EQ(reads, 0);
}

TEST_F(VirtualMachineCache, AnUnreadableHostObjectIsReadAgainOnlyAfterTheRetryPause)
{
  // The first failure at tick 0 counts as a failure too.
  struct Step {
    DWORD at;
    bool readable;
    int readsAfter;
    bool machine;
  };
  const Step steps[] = {
      {0, false, 1, false},   {1, false, 1, false},   {9999, true, 1, false},
      {10000, true, 2, true}, {30000, true, 2, true}, // a machine once made stays
  };
  const auto client = Client(7, 100);
  for (const Step& step : steps) {
    now = step.at;
    readable = step.readable;
    CVirtualMachine* machine = cache.Get(folder, client);
    EXPECT_EQ(reads, step.readsAfter) << "at " << step.at;
    EXPECT_EQ(machine != nullptr, step.machine) << "at " << step.at;
  }
  // The clock may wrap between the failure and the retry.
  const auto other = Client(9, 100);
  now = 0xFFFFF000u;
  readable = false;
  EXPECT_EQ(cache.Get(folder, other), nullptr);
  readable = true;
  now = 0xFFFFF000u + CClientVirtualMachines::kRetryPause - 1;
  EXPECT_EQ(cache.Get(folder, other), nullptr);
  now += 1;
  EXPECT_NE(cache.Get(folder, other), nullptr);
}

TEST_F(VirtualMachineCache, AChangedHostObjectMakesANewMachineAndSizeZeroDropsIt)
{
  struct Case {
    const char* what;
    DWORD size;
    std::uint8_t digest;
  };
  const Case cases[] = {{"other size", 200, 1}, {"other digest", 100, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cache.Clear();
    reads = 0;
    CVirtualMachine* first = cache.Get(folder, Client(7, 100, 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.Get(folder, Client(7, 100, 1)), first);
    EXPECT_EQ(reads, 1);
    CVirtualMachine* second = cache.Get(folder, Client(7, c.size, c.digest));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(reads, 2);
    // The new host object is now the known one.
    EXPECT_EQ(cache.Get(folder, Client(7, c.size, c.digest)), second);
    EXPECT_EQ(reads, 2);
  }
  EXPECT_EQ(cache.Get(folder, Client(7, 0)), nullptr);
  EXPECT_FALSE(cache.Contains(7));
}

TEST_F(VirtualMachineCache, AFailedReadOfAChangedHostObjectIsRetriedOnTheNextCall)
{
  ASSERT_NE(cache.Get(folder, Client(7, 100)), nullptr);
  readable = false;
  EXPECT_EQ(cache.Get(folder, Client(7, 200)), nullptr);
  EXPECT_EQ(reads, 2);
  // The entry still holds the old size, so the changed object is read again at once.
  readable = true;
  EXPECT_NE(cache.Get(folder, Client(7, 200)), nullptr);
  EXPECT_EQ(reads, 3);
}

TEST_F(VirtualMachineCache, ANewSiteFolderEmptiesTheMapAndRemoveDropsOneClient)
{
  ASSERT_NE(cache.Get(folder, Client(7, 100)), nullptr);
  ASSERT_NE(cache.Get(folder, Client(8, 100)), nullptr);
  EXPECT_EQ(cache.Size(), 2u);
  cache.Remove(7);
  cache.Remove(99); // unknown: nothing happens
  EXPECT_FALSE(cache.Contains(7));
  EXPECT_TRUE(cache.Contains(8));
  // Folders compare case-sensitively.
  ASSERT_NE(cache.Get(L"/site/A", Client(9, 100)), nullptr);
  EXPECT_EQ(cache.Size(), 1u);
  EXPECT_FALSE(cache.Contains(8));
  EXPECT_TRUE(cache.Contains(9));
}

} // namespace

namespace {

TEST_F(VirtualMachineCache, FindGivesOnlyAMachineAlreadyMadeAndReadsNothing)
{
  const auto client = Client(7, 100);
  readable = false;
  EXPECT_EQ(cache.Find(7), nullptr);
  EXPECT_EQ(reads, 0) << "no entry: nothing read";
  EXPECT_EQ(cache.Get(folder, client), nullptr);
  EXPECT_EQ(cache.Find(7), nullptr) << "a failed read leaves an entry without a machine";
  now = CClientVirtualMachines::kRetryPause;
  readable = true;
  CVirtualMachine* machine = cache.Get(folder, client);
  ASSERT_NE(machine, nullptr);
  const int before = reads;
  EXPECT_EQ(cache.Find(7), machine);
  EXPECT_EQ(reads, before);
}

} // namespace
