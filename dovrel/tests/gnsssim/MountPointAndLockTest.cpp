// The NTRIP mount-point record as the source-table readers make it and copy it, and the scoped
// guard over a critical section: it holds the section for its scope and ends quietly when the
// section's leaving throws.
#include "dovrel/comms/GPSNTRIPMountPoint.h"
#include "dovrel/gnss/CriticalSectionLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace mount_point_lock_test {

TEST(GPSNTRIPMountPoint, ANewOneIsEmptyCMRWithoutFlagsAndCopiesWhole)
{
  CGPSNTRIPMountPoint point;
  EXPECT_EQ(point.Name[0], '\0');
  EXPECT_EQ(point.Format, 0); // CMR
  EXPECT_EQ(point.Reserved1, 1);
  EXPECT_EQ(point.Reserved2, 1);
  EXPECT_FALSE(point.NetworkSolution);
  EXPECT_FALSE(point.NMEARequired);

  CGPSNTRIPMountPoint filled;
  std::memset(filled.Name, 'M', sizeof filled.Name - 1);
  filled.Format = 3;
  filled.Reserved1 = 7;
  filled.Reserved2 = 9;
  filled.NetworkSolution = 1;
  filled.NMEARequired = 1;
  point = filled;
  EXPECT_EQ(std::memcmp(&point, &filled, sizeof point), 0);
  const CGPSNTRIPMountPoint copy(filled);
  EXPECT_EQ(std::string(copy.Name), std::string(CGPSNTRIPMountPoint::kNameSize - 1, 'M'));
  EXPECT_EQ(copy.Reserved2, 9);
  EXPECT_TRUE(copy.NMEARequired);
}

// A section whose leaving throws once it was asked to.
class ThrowingSection : public CCriticalSection {
public:
  BOOL Unlock() override
  {
    CCriticalSection::Unlock();
    unlocks.fetch_add(1);
    if (throwOnUnlock)
      throw std::runtime_error("unlock");
    return TRUE;
  }
  bool throwOnUnlock = false;
  std::atomic<int> unlocks{0};
};

TEST(CriticalSectionLock, HoldsTheSectionForItsScopeOnly)
{
  ThrowingSection section;
  std::atomic<bool> entered{false};
  std::thread other;
  {
    CCriticalSectionLock lock(&section);
    EXPECT_TRUE(lock.Acquired());
    other = std::thread([&] {
      section.Lock();
      entered.store(true);
      section.CCriticalSection::Unlock();
    });
    // The other thread cannot enter while the guard lives.
    for (int i = 0; i < 1000; ++i)
      std::this_thread::yield();
    EXPECT_FALSE(entered.load());
  }
  other.join();
  EXPECT_TRUE(entered.load());
  EXPECT_EQ(section.unlocks.load(), 1);
}

TEST(CriticalSectionLock, ASectionWhoseUnlockThrowsEndsTheGuardQuietly)
{
  ThrowingSection section;
  section.throwOnUnlock = true;
  auto scope = [&] { CCriticalSectionLock lock(&section); };
  EXPECT_NO_THROW(scope());
  EXPECT_EQ(section.unlocks.load(), 1);
  // The section was left all the same: another guard enters it.
  section.throwOnUnlock = false;
  EXPECT_NO_THROW(scope());
  EXPECT_EQ(section.unlocks.load(), 2);
  // No section: nothing to hold.
  CCriticalSectionLock none(nullptr);
  EXPECT_FALSE(none.Acquired());
}

} // namespace mount_point_lock_test
