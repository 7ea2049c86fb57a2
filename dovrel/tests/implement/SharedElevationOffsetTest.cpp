// The implement's answer whether its position sensors share one elevation offset: set on every
// implement as built, kept by the implement through its own record being read or written again,
// and read by the machine's event thread while the user interface changes it.
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace implementtest;

TEST(ImplementSharedOffset, EveryImplementAsBuiltSharesOneOffset)
{
  auto file = MachineFileWith(L"");
  CNoImplement none(*file);
  CDozerBlade blade(L"Blade", *file);
  PlainImplement plain(L"Blade", *file);
  EXPECT_TRUE(none.SharesElevationOffset());
  EXPECT_TRUE(blade.SharesElevationOffset());
  EXPECT_TRUE(plain.SharesElevationOffset());
}

TEST(ImplementSharedOffset, ReadingAndWritingTheRecordKeepsTheImplementsChoice)
{
  // The choice is the implement's own and not part of its record: neither saving nor reading
  // the record again may turn it back on.
  auto file = MachineFileWith(L"");
  PlainImplement implement(L"Blade", *file);
  implement.SetSharesElevationOffset(false);
  implement.BuildXML(*file);
  implement.UpdateParametersFromXML(*file);
  EXPECT_FALSE(implement.SharesElevationOffset());
  implement.SetSharesElevationOffset(true);
  implement.UpdateParametersFromXML(*file);
  EXPECT_TRUE(implement.SharesElevationOffset());
}

TEST(ImplementSharedOffset, TheFlagIsReadWhileAnotherThreadChangesIt)
{
  auto file = MachineFileWith(L"");
  PlainImplement implement(L"Blade", *file);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop.load())
      (void)implement.SharesElevationOffset();
  });
  for (int i = 0; i < 1000; ++i)
    implement.SetSharesElevationOffset(i % 2 == 0);
  stop = true;
  reader.join();
  EXPECT_FALSE(implement.SharesElevationOffset());
}
