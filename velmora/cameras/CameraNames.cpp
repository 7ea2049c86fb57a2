#include "velmora/cameras/CameraNames.h"

#include "platform/base/CodePage.h"
#include "platform/base/Path.h"

#include <string>

namespace velmora::cameras {

namespace {

bool StaysAsItIs(wchar_t c)
{
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
         c == L'_';
}

int HexDigit(wchar_t c)
{
  if (c >= L'0' && c <= L'9')
    return c - L'0';
  if (c >= L'a' && c <= L'f')
    return c - L'a' + 10;
  if (c >= L'A' && c <= L'F')
    return c - L'A' + 10;
  return -1;
}

} // namespace

CString EncodePresetName(const CString& name)
{
  static constexpr char kHex[] = "0123456789ABCDEF";
  CString out;
  for (int i = 0; i < name.GetLength(); ++i) {
    const wchar_t c = name[i];
    if (StaysAsItIs(c)) {
      out.AppendChar(c);
      continue;
    }
    // A surrogate pair goes out as the one character it forms.
    const int units = (c >= 0xD800 && c < 0xDC00 && i + 1 < name.GetLength()) ? 2 : 1;
    const std::string bytes = platform::ToUtf8(name.Mid(i, units));
    i += units - 1;
    for (unsigned char b : bytes) {
      out.AppendChar(L'%');
      out.AppendChar(static_cast<wchar_t>(kHex[b >> 4]));
      out.AppendChar(static_cast<wchar_t>(kHex[b & 15]));
    }
  }
  return out;
}

CString DecodePresetName(const CString& text)
{
  std::string bytes;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c == L'%' && i + 2 < text.GetLength()) {
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes += platform::ToUtf8(CString(c));
  }
  return platform::FromUtf8(bytes);
}

CString SafeFileNamePart(const CString& name)
{
  static constexpr wchar_t kRefused[] = L"\\/:*?\"<>|";
  CString out;
  // The file system counts a name's bytes as the file layer writes them: the part ends before the
  // first character whose bytes would take it past its share, so no character is split.
  std::size_t bytes = 0;
  for (int i = 0; i < name.GetLength() && out.GetLength() < kMaxFileNamePart; ++i) {
    wchar_t c = name[i];
    if (c < 0x20 || c == 0x7F || std::wstring_view(kRefused).find(c) != std::wstring_view::npos)
      c = L'_';
    // No run of dots: ".." is never a part of the name, whatever stands around it.
    if (c == L'.' && out.GetLength() > 0 && out[out.GetLength() - 1] == L'.')
      continue;
    bytes += platform::PathToUtf8(std::wstring_view(&c, 1)).size();
    if (bytes > kMaxFileNamePartBytes)
      break;
    out.AppendChar(c);
  }
  out.Trim();
  // Trailing dots and blanks vanish from file names on the systems the folders are shared with.
  out.TrimRight(L". ");
  if (!out.IsEmpty() && out[0] == L'.')
    out.SetAt(0, L'_');
  return out.IsEmpty() ? CString(L"camera") : out;
}

} // namespace velmora::cameras
