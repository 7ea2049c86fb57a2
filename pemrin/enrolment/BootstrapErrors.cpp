#include "pemrin/enrolment/BootstrapErrors.h"

#include "pemrin/PemrinStrings.h"

namespace bootstrap {

std::wstring ErrorCodeToString(int code)
{
  constexpr unsigned kFirstText = 10280; // code n has the text 10280 + n
  constexpr unsigned kUnidentified = 10291;
  const bool known = code >= ClientEnrolmentNoPermanentAdapter && code <= ClientEnrolmentVpnConfigNotInstalled;
  const CString text = PemrinString(known ? kFirstText + static_cast<unsigned>(code) : kUnidentified);
  return std::wstring(text.GetString());
}

} // namespace bootstrap
