// Values of cell components read from and written to raster bytes, which need not be aligned.
#pragma once

#include <cstring>

namespace asbuilt_core {

template <typename T> T LoadValue(const unsigned char* at)
{
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

template <typename T> void StoreValue(unsigned char* at, T value)
{
  std::memcpy(at, &value, sizeof(T));
}

} // namespace asbuilt_core
