// Fuzz target for the mount table reader behind the drive types: any bytes are the mount table,
// and drive Z:, whose folder is the scratch folder, is asked for its type, which must be removable
// or fixed (the letter is mapped). Nothing may fault.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/mounttable_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the tables `VELMORA_FUZZ_SEEDS=corpus platform_base_tests` leaves in
// corpus/mounttable.
#include "platform/base/Path.h"
#include "testsupport/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const std::string folder = fuzz::TempFolder();
  static const bool mapped = ::setenv("VELMORA_DRIVE_Z", folder.c_str(), 1) == 0;
  fuzz::ScratchFile table(L"mounttable", L"txt", data, size);
  if (!mapped || !table.Written())
    return 0;
  platform::SetDriveTables(fuzz::Narrow(table.Path()), folder);
  const UINT type = GetDriveTypeW(L"Z:\\");
  if (type != DRIVE_REMOVABLE && type != DRIVE_FIXED)
    __builtin_trap();
  return 0;
}
