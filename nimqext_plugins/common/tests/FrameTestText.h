// Helpers the frame's tests share (they are compiled in batches, so file-local copies clash).
#pragma once

#include "platform/base/String.h"

#include <string>

namespace nimq_frame_test {

inline std::wstring Text(const CString& text)
{
  return std::wstring(text.GetString());
}

} // namespace nimq_frame_test
