// Fuzz target for the BMP reader behind user-picked bitmaps: any bytes are read as a BMP file, in
// the file's own format and as 32-bit pixels; a bitmap that was made must report its size and is
// freed. Nothing may fault.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/bmpfile_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus platform_gui_tests` leaves in
// corpus/bmp.
#include "platform/gui/Bitmap.h"
#include "platform/gui/GdiObjects.h"

#include <cstddef>
#include <cstdint>

namespace {

void ReadOne(const std::uint8_t* data, std::size_t size, bool keepFormat)
{
  HBITMAP bitmap = platform::gui::ReadBmpMemory(data, size, keepFormat);
  if (!bitmap)
    return;
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight == 0)
    __builtin_trap(); // a bitmap that was made has a size
  DeleteObject(bitmap);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  ReadOne(data, size, true);
  ReadOne(data, size, false);
  return 0;
}
