// The "CreatedBy" version parser shared by the readers that convert older machine files.
#include "pemrin/machinefile/CreatedByVersion.h"

#include <climits>
#include <vector>

namespace {

bool IsDigit(wchar_t c)
{
  return c >= L'0' && c <= L'9';
}

// The value of the digits at the start of the text, 0 when it starts with none; held below
// 10^9 so that a long run of digits cannot overflow.
int LeadingNumber(const CString& text, int start = 0)
{
  long long value = 0;
  for (int i = start; i < text.GetLength() && IsDigit(text[i]); ++i)
    if (value < 100000000)
      value = value * 10 + (text[i] - L'0');
  return static_cast<int>(value);
}

} // namespace

bool ParseCreatedByVersion(const CString& createdBy, int& major, int& minor, int& build)
{
  const int colon = createdBy.Find(L':');
  const int bracket = createdBy.Find(L'(');
  if (colon <= 0 || bracket < 0 || colon >= bracket)
    return false;
  const CString version = createdBy.Mid(colon + 1, bracket - colon - 1);
  std::vector<CString> parts;
  int start = 0;
  for (;;) {
    const int dot = version.Find(L'.', start);
    CString part = dot < 0 ? version.Mid(start) : version.Mid(start, dot - start);
    parts.push_back(part.Trim());
    if (dot < 0 || parts.size() > 3)
      break;
    start = dot + 1;
  }
  if (parts.size() != 3)
    return false;
  major = LeadingNumber(parts[0]);
  minor = LeadingNumber(parts[1]);
  // Counted in tenths, a minor part of ten digits would pass the int range: it is held at the
  // largest int, which every comparison still takes as the large number it is.
  if (parts[1].IsEmpty() || parts[1][0] != L'0')
    minor = minor > INT_MAX / 10 ? INT_MAX : minor * 10;
  build = LeadingNumber(parts[2]);
  return true;
}

bool CreatedByMajorVersion(const CString& createdBy, int& major)
{
  int minor = 0;
  int build = 0;
  if (ParseCreatedByVersion(createdBy, major, minor, build))
    return true;
  const int length = createdBy.GetLength();
  for (int i = 0; i < length;) {
    if (!IsDigit(createdBy[i])) {
      ++i;
      continue;
    }
    int end = i;
    while (end < length && IsDigit(createdBy[end]))
      ++end;
    if (end < length && createdBy[end] == L'.') {
      major = LeadingNumber(createdBy, i);
      return true;
    }
    i = end;
  }
  return false;
}
