/*
 * Converts text between wide strings and UTF-8, maps paths through the platform layer, and trims,
 * splits and compares catalogue text. The functions share no state; Split passes its fields
 * through Trim.
 */
#include "morvath/geodetic/CsText.h"
#include "platform/base/Path.h"
#include "platform/base/Utf8.h"

#include <algorithm>
#include <cwctype>

namespace qelv::csx {

std::string ToUtf8(const std::wstring& text)
{
  return platform::ToUtf8(text.data(), text.size());
}

std::wstring FromUtf8(const std::string& text)
{
  std::wstring out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many continuation bytes follow and which of its own bits count: E2
    // 82 AC has two more bytes and becomes 0x20AC.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
    // A continuation byte without a lead becomes one replacement character, and decoding resumes
    // at the next byte.
    if (b >= 0x80 && extra == 0) {
      out += L'\uFFFD';
      ++i;
      continue;
    }
    ++i;
    for (; extra > 0 && i < text.size(); --extra, ++i)
      c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    out += static_cast<wchar_t>(c);
  }
  return out;
}

std::string ToFilePath(const std::wstring& path)
{
  return platform::MapPath(path);
}

std::wstring Trim(const std::wstring& text)
{
  size_t first = 0, last = text.size();
  while (first < last && std::iswspace(static_cast<wint_t>(text[first])))
    ++first;
  while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1])))
    --last;
  return text.substr(first, last - first);
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
  std::vector<std::wstring> fields;
  size_t start = 0;
  for (;;) {
    // Empty fields are kept: "a;;b" split at ';' gives three fields, and empty text gives one
    // empty field.
    const size_t end = text.find(separator, start);
    fields.push_back(Trim(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start)));
    if (end == std::wstring::npos)
      return fields;
    start = end + 1;
  }
}

int CompareNames(const std::wstring& a, const std::wstring& b)
{
  auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const wchar_t x = lower(a[i]), y = lower(b[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  // When the common part is equal, the shorter name sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace qelv::csx
