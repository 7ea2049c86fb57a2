/*
 * Converts between Unix seconds and automation dates by way of calendar fields, tm on one side and
 * SYSTEMTIME on the other, in whole seconds.
 */
#include "nimbrel/OleDate.h"

#include "platform/com/OleDate.h"

#include <ctime>

namespace Nimbrel {

cOleDate::cOleDate(const VARIANT& value)
{
  if (value.vt == VT_DATE) {
    date = value.date;
    return;
  }
  VARIANT converted;
  VariantInit(&converted);
  if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_DATE)))
    date = converted.date;
  VariantClear(&converted);
}

cOleDate::cOleDate(std::int64_t utcSeconds)
{
  const std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm parts{};
  if (!::gmtime_r(&t, &parts))
    return;
  SYSTEMTIME st{};
  // Tested before the cast because WORD holds 16 bits: year 65536 would wrap to 0.
  if (parts.tm_year + 1900 < 0 || parts.tm_year + 1900 > 0xFFFF)
    return;
  st.wYear = static_cast<WORD>(parts.tm_year + 1900);
  st.wMonth = static_cast<WORD>(parts.tm_mon + 1);
  st.wDay = static_cast<WORD>(parts.tm_mday);
  st.wHour = static_cast<WORD>(parts.tm_hour);
  st.wMinute = static_cast<WORD>(parts.tm_min);
  st.wSecond = static_cast<WORD>(parts.tm_sec);
  // For example, 86400 breaks down to 1970-01-02 00:00:00 and gives 25570.0; on failure date keeps
  // kInvalid.
  DATE d = 0;
  if (SystemTimeToVariantTime(&st, &d))
    date = d;
}

_variant_t cOleDate::ToVariant() const
{
  return _variant_t(date, VT_DATE);
}

std::int64_t cOleDate::ToTime64() const
{
  SYSTEMTIME st{};
  // The valid date 1969-12-31 23:59:59 gives -1 as well.
  if (!VariantTimeToSystemTime(date, &st))
    return -1;
  std::tm parts{};
  parts.tm_year = st.wYear - 1900;
  parts.tm_mon = st.wMonth - 1;
  parts.tm_mday = st.wDay;
  parts.tm_hour = st.wHour;
  parts.tm_min = st.wMinute;
  parts.tm_sec = st.wSecond;
  // timegm reads the fields as UTC; mktime would shift the result by the local zone.
  return static_cast<std::int64_t>(::timegm(&parts));
}

} // namespace Nimbrel
