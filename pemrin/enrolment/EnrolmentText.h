// Text conversions of the enrolment between wide strings and the narrow forms its peers use:
// the thread's ANSI code page (codes, ids, the request bodies) and UTF-8 (the service's
// answers and the file system's names).
#pragma once

#include <string>

namespace enrolment {

std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

} // namespace enrolment
