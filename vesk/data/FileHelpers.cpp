#include "vesk/data/FileHelpers.h"

#include "platform/base/File.h"

#include <cstring>

namespace qelv_vesk {

bool WriteFileExact(const void* buffer, HANDLE file, std::uint16_t count)
{
  if (count == 0)
    return true;
  if (!buffer)
    return false;
  DWORD written = 0;
  return WriteFile(file, buffer, count, &written, nullptr) && written == count;
}

bool ReadFileExact(void* buffer, HANDLE file, std::uint16_t count)
{
  if (count == 0)
    return true;
  if (!buffer)
    return false;
  DWORD read = 0;
  return ReadFile(file, buffer, count, &read, nullptr) && read == count;
}

bool WriteFileString(std::uint16_t maxLength, const char* text, HANDLE file)
{
  const std::size_t length = text ? std::strlen(text) : 0;
  if (length > maxLength)
    return false;
  const std::uint8_t count[2] = {static_cast<std::uint8_t>(length & 0xFF),
                                 static_cast<std::uint8_t>(length >> 8)};
  return WriteFileExact(count, file, 2) && WriteFileExact(text, file, static_cast<std::uint16_t>(length));
}

bool ReadFileString(char* buffer, HANDLE file, std::uint16_t maxLength)
{
  std::uint8_t count[2];
  if (!buffer || !ReadFileExact(count, file, 2))
    return false;
  const std::uint16_t length = static_cast<std::uint16_t>(count[0] | (count[1] << 8));
  if (length > maxLength)
    return false;
  if (!ReadFileExact(buffer, file, length))
    return false;
  buffer[length] = '\0';
  return true;
}

} // namespace qelv_vesk
