#include "zentha/EnvironmentNumber.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace qelv_util {

std::optional<long> EnvironmentNumber(const char* name, long least, long most)
{
  const char* text = std::getenv(name);
  if (text == nullptr)
    return std::nullopt;
  const char* end = text + std::strlen(text);
  long value = 0;
  const auto [at, error] = std::from_chars(text, end, value);
  if (error != std::errc() || at != end || at == text || value < least || value > most)
    return std::nullopt;
  return value;
}

} // namespace qelv_util
