// What the tests of the site pages share: serving the thread's queue as the program's loop does
// (each message offered to the framework's pre-translation first), a few rounds so that what a
// handled message posts is handled too.
#pragma once

#include "platform/mfc/Afx.h"

namespace velmora::test {

inline void PumpPages()
{
  MSG m;
  for (int round = 0; round < 3; ++round)
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (AfxPreTranslateMessage(&m))
        continue;
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
}

} // namespace velmora::test
