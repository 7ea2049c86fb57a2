// Fuzz target for the rich edit control's readers of streamed text: any bytes are streamed into a
// control on the headless display as formatted text and as plain text, handed over in pieces of a
// few bytes as a file read would; the text that results is read back. Nothing may fault or throw.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/richeditstream_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus platform_gui_tests` leaves in
// corpus/richedit.
#include "platform/gui/CommCtrl.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Pieces {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  static DWORD CALLBACK Read(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done)
  {
    auto* self = reinterpret_cast<Pieces*>(cookie);
    const std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(count), 7, self->size - self->at});
    std::memcpy(buffer, self->data + self->at, n);
    self->at += n;
    *done = static_cast<LONG>(n);
    return 0;
  }
};

// A control of its own for each input, gone with it: no text or format carries over.
HWND MakeControl()
{
  static const bool headless = ::setenv("VELMORA_DISPLAY", "headless", 1) == 0; // never a real screen
  (void)headless;
  return CreateWindowExW(0, RICHEDIT_CLASSW, L"", WS_POPUP | ES_MULTILINE | ES_READONLY, 0, 0, 400, 300,
                         nullptr, nullptr, nullptr, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  HWND control = MakeControl();
  if (!control)
    __builtin_trap(); // the headless display makes every control
  for (UINT format : {UINT(SF_RTF), UINT(SF_TEXT)}) {
    Pieces in{data, size};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&in), 0, &Pieces::Read};
    SendMessageW(control, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
    const int length = GetWindowTextLengthW(control);
    if (length < 0)
      __builtin_trap();
  }
  DestroyWindow(control);
  return 0;
}
