#include "tessam/DesignFileBytes.h"

#include "platform/base/CodePage.h"

#include <algorithm>

namespace designfile {

void PutText(std::uint8_t* at, std::size_t fieldChars, const CString& text, std::size_t maxChars)
{
  const std::u16string units = platform::ToUtf16(text);
  std::size_t n = std::min({units.size(), maxChars, fieldChars > 0 ? fieldChars - 1 : 0});
  if (n > 0 && n < units.size() && units[n - 1] >= 0xD800 && units[n - 1] < 0xDC00)
    --n; // never keep half of a surrogate pair
  for (std::size_t i = 0; i < fieldChars; ++i)
    PutU16(at + 2 * i, i < n ? static_cast<std::uint16_t>(units[i]) : 0);
}

CString TextOf(const char16_t* units, std::size_t maxChars)
{
  std::size_t n = 0;
  while (n < maxChars && units[n])
    ++n;
  return platform::FromUtf16(units, n);
}

CString GetText(const std::uint8_t* at, std::size_t fieldChars, std::size_t maxChars)
{
  std::u16string units;
  const std::size_t limit = std::min(fieldChars, maxChars);
  for (std::size_t i = 0; i < limit; ++i) {
    const char16_t c = static_cast<char16_t>(GetU16(at + 2 * i));
    if (!c)
      break;
    units.push_back(c);
  }
  return platform::FromUtf16(units.data(), units.size());
}

} // namespace designfile
