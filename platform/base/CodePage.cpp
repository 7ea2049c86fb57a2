// Code-page conversion, UTF-16/UTF-8 helpers and the C-runtime text functions.
#include "platform/base/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// Converts text between byte encodings and wide text, and supplies the Win32 and Microsoft
// C-runtime string, number and bounded-copy functions built on plain loops and the C library. The
// conversion calls check their arguments, resolve the code page, convert the whole input into a
// temporary string through Decode or Encode, and only then copy to the caller's buffer. The
// platform helpers use the same two routines without strict checking, so bad input turns into
// replacement characters. Narrow and wide variants share templates, and the exported functions
// mostly choose a character type, a limit or a flag. A wchar_t is taken to hold a full code point,
// so surrogate pairs are joined on the way in.
constexpr wchar_t kReplacement = 0xFFFD;
constexpr UINT kCodePage1252 = 1252;
constexpr UINT kCodePageLatin1 = 28591;

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the
// C1 control with the same value, as Windows maps them.
constexpr wchar_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The code page a request means, or 0 when it is not supported.
UINT ResolveCodePage(UINT codePage)
{
  // The placeholders all collapse to 1252 here, so the code after this call sees just three real
  // values. A page added here also needs its own branch in DecodeSingleByte and EncodeSingleByte
  // and an entry in IsValidCodePage.
  switch (codePage) {
  case CP_ACP:
  case CP_OEMCP:
  case CP_THREAD_ACP:
  case kCodePage1252:
    return kCodePage1252;
  case kCodePageLatin1:
    return kCodePageLatin1;
  case CP_UTF8:
    return CP_UTF8;
  default:
    return 0;
  }
}

// Outside the 1252 range 0x80..0x9F a byte is its own code point, which is also the whole of
// Latin-1. Byte 0x80 gives U+20AC in 1252 but U+0080 in Latin-1.
wchar_t DecodeSingleByte(UINT codePage, unsigned char b)
{
  if (codePage == kCodePage1252 && b >= 0x80 && b < 0xA0)
    return k1252High[b - 0x80];
  return static_cast<wchar_t>(b);
}

// The byte for a character, or -1 when the code page has none.
int EncodeSingleByte(UINT codePage, wchar_t c)
{
  // Where wchar_t is signed, a negative value would pass the `<= 0xFF` and `< 0x80` tests below
  // and be returned as a byte.
  if (c < 0)
    return -1;
  if (codePage == kCodePageLatin1)
    return c <= 0xFF ? static_cast<int>(c) : -1;
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
    return static_cast<int>(c);
  // Characters U+0080..U+009F come here too, since they are not identity-mapped in 1252. U+0081 is
  // in the table and encodes as 0x81, while U+0085 is not and yields -1. U+20AC is entry 0 and
  // yields 0x80.
  for (int i = 0; i < 32; ++i)
    if (k1252High[i] == c)
      return 0x80 + i;
  return -1;
}

// Decodes one UTF-8 sequence at s[i]; an invalid sequence consumes its maximal valid prefix
// (at least one byte) and yields U+FFFD with valid = false.
wchar_t DecodeUtf8(const unsigned char* s, std::size_t n, std::size_t& i, bool& valid)
{
  // The lead byte is consumed at once, so every call advances and Decode's loop must end.
  const unsigned char b0 = s[i++];
  if (b0 < 0x80)
    return static_cast<wchar_t>(b0);
  int need = 0;
  std::uint32_t cp = 0;
  // These bounds apply to the next continuation byte. Some lead bytes narrow them for the first
  // one, which rejects bad sequences before any value is built.
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0Fu;
    // After 0xE0 a byte below 0xA0 would be an overlong form of a value under U+0800. After 0xED a
    // byte above 0x9F would encode a surrogate.
    lo = b0 == 0xE0 ? 0xA0 : 0x80;
    hi = b0 == 0xED ? 0x9F : 0xBF;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07u;
    // After 0xF0 a byte below 0x90 would be an overlong form of a value under U+10000. After 0xF4
    // a byte above 0x8F would pass U+10FFFF.
    lo = b0 == 0xF0 ? 0x90 : 0x80;
    hi = b0 == 0xF4 ? 0x8F : 0xBF;
  } else {
    valid = false;
    return kReplacement;
  }
  for (int k = 0; k < need; ++k) {
    // The offending byte is not consumed, so it is decoded again as a possible start. E2 82 41
    // gives one U+FFFD and then 'A'.
    if (i >= n || s[i] < lo || s[i] > hi) {
      valid = false;
      return kReplacement;
    }
    // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC. The
    // narrowed bounds are then reset, because they concern the first continuation byte alone.
    cp = (cp << 6) | (s[i++] & 0x3Fu);
    lo = 0x80;
    hi = 0xBF;
  }
  // A code point above U+FFFF is stored in one wchar_t, which therefore has to be wider than 16
  // bits.
  return static_cast<wchar_t>(cp);
}

bool IsHighSurrogate(std::uint32_t c)
{
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(std::uint32_t c)
{
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Reads one code point from wide text, joining a surrogate pair; an unpaired surrogate or a
// value beyond U+10FFFF yields U+FFFD with valid = false.
std::uint32_t NextCodePoint(const wchar_t* text, std::size_t n, std::size_t& i, bool& valid)
{
  // The cast makes a negative wchar_t a huge number, which the range check below then replaces.
  const auto c = static_cast<std::uint32_t>(text[i++]);
  // The second unit is consumed only when it completes a pair. After a lone high surrogate the
  // next character is still read on its own. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
  // 0x1F600.
  if (IsHighSurrogate(c) && i < n && IsLowSurrogate(static_cast<std::uint32_t>(text[i]))) {
    const auto low = static_cast<std::uint32_t>(text[i++]);
    return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
  }
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    valid = false;
    return kReplacement;
  }
  return c;
}

// Decodes bytes; false when `strict` and the input has invalid sequences.
bool Decode(UINT codePage, const char* text, std::size_t n, bool strict, std::wstring& out)
{
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  out.clear();
  out.reserve(n);
  // Each byte has a mapping in the single-byte pages, so `strict` can't fail there.
  if (codePage != CP_UTF8) {
    for (std::size_t i = 0; i < n; ++i)
      out += DecodeSingleByte(codePage, s[i]);
    return true;
  }
  // `valid` is only ever cleared by DecodeUtf8, so one bad sequence anywhere marks the whole
  // input. `out` is complete even when the result is false.
  bool valid = true;
  for (std::size_t i = 0; i < n;)
    out += DecodeUtf8(s, n, i, valid);
  return valid || !strict;
}

// Encodes wide text; false when `strict` and the text has unpaired surrogates (UTF-8).
bool Encode(UINT codePage, const wchar_t* text, std::size_t n, bool strict, char defaultChar,
            bool& usedDefault, std::string& out)
{
  out.clear();
  out.reserve(n);
  usedDefault = false;
  if (codePage != CP_UTF8) {
    for (std::size_t i = 0; i < n; ++i) {
      // The default character is written once per wchar_t that has no byte, so the output has
      // exactly n bytes. `strict` plays no part on this path; losses are reported through
      // usedDefault.
      const int b = EncodeSingleByte(codePage, text[i]);
      usedDefault = usedDefault || b < 0;
      out += b < 0 ? defaultChar : static_cast<char>(b);
    }
    return true;
  }
  bool valid = true;
  // NextCodePoint has already replaced bad values with U+FFFD, which goes out as the three bytes
  // EF BF BD.
  for (std::size_t i = 0; i < n;)
    platform::AppendUtf8(out, NextCodePoint(text, n, i, valid));
  return valid || !strict;
}

template <class Ch> std::size_t Length(const Ch* text)
{
  std::size_t n = 0;
  while (text[n])
    ++n;
  return n;
}

// Stores the converted text. When the buffer is too small, the part that fits (whole UTF-8
// sequences only) is stored before the call fails, as Windows does.
template <class Out, class Text>
int StoreConverted(const Text& converted, Out* out, int outLength, bool utf8Output = false)
{
  // The result is an int count, so a longer text could not be reported.
  if (converted.size() > static_cast<std::size_t>(INT_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int needed = static_cast<int>(converted.size());
  // A zero length asks for the size needed and stores nothing, so `out` may be null in this case.
  // The size includes the terminator only when the caller converted it along with the text.
  if (outLength == 0)
    return needed;
  if (needed > outLength) {
    std::size_t fits = static_cast<std::size_t>(outLength);
    // Steps back while the first byte left out is a continuation byte, since the cut would then
    // split a character. For 61 E2 82 AC and room for 3, `fits` goes from 3 to 2 to 1 and just the
    // 'a' is stored. The index stays in range because needed > outLength.
    while (utf8Output && fits > 0 && (static_cast<unsigned char>(converted[fits]) & 0xC0) == 0x80)
      --fits;
    std::copy(converted.begin(), converted.begin() + static_cast<std::ptrdiff_t>(fits), out);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(converted.begin(), converted.end(), out);
  return needed;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Code-page conversion
// ---------------------------------------------------------------------------------------------
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wide,
                        int wideLength)
{
  // A length of -1 means a terminated string; other negative lengths and an empty input are
  // errors, so 0 is not a success result here.
  if (!multiByte || multiByteLength == 0 || multiByteLength < -1 || wideLength < 0 ||
      (wideLength > 0 && !wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const UINT cp = ResolveCodePage(codePage);
  if (cp == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD allowed = cp == CP_UTF8
                            ? MB_ERR_INVALID_CHARS
                            : (MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS);
  // The composition and glyph flags are accepted for the single-byte pages but change nothing in
  // the result; just MB_ERR_INVALID_CHARS is passed on.
  if ((flags & ~allowed) != 0 || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // With -1 the terminator is counted as input, so it is converted and stored like any other
  // character. With an explicit length no terminator is added.
  const std::size_t n =
      multiByteLength == -1 ? Length(multiByte) + 1 : static_cast<std::size_t>(multiByteLength);
  std::wstring converted;
  if (!Decode(cp, multiByte, n, (flags & MB_ERR_INVALID_CHARS) != 0, converted)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return StoreConverted(converted, wide, wideLength);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multiByte,
                        int multiByteLength, LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
  if (!wide || wideLength == 0 || wideLength < -1 || multiByteLength < 0 ||
      (multiByteLength > 0 && !multiByte)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const UINT cp = ResolveCodePage(codePage);
  if (cp == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cp == CP_UTF8) {
    if ((flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) != 0) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    // UTF-8 can encode every valid character, so there is no default character to choose or
    // report, and asking for either is an error.
    if (defaultChar || usedDefaultChar) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  } else if ((flags & ~static_cast<DWORD>(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                                          WC_NO_BEST_FIT_CHARS)) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const std::size_t n = wideLength == -1 ? Length(wide) + 1 : static_cast<std::size_t>(wideLength);
  std::string converted;
  bool used = false;
  // WC_ERR_INVALID_CHARS passes the flag checks for UTF-8 alone, so strict encoding never applies
  // to the single-byte pages. Just the first byte of defaultChar is used.
  if (!Encode(cp, wide, n, (flags & WC_ERR_INVALID_CHARS) != 0, defaultChar ? *defaultChar : '?', used,
              converted)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // Set before storing, so the caller learns about lost characters from a size query or a too
  // small buffer as well.
  if (usedDefaultChar)
    *usedDefaultChar = used ? TRUE : FALSE;
  return StoreConverted(converted, multiByte, multiByteLength, cp == CP_UTF8);
}

// Must name the page that ResolveCodePage gives for CP_ACP, and GetOEMCP the one for CP_OEMCP, or
// a caller passing the number would get other text than one passing the placeholder.
UINT GetACP()
{
  return kCodePage1252;
}
UINT GetOEMCP()
{
  return kCodePage1252;
}
// Only real code page numbers are valid (not the CP_ACP family of placeholders).
BOOL IsValidCodePage(UINT codePage)
{
  return codePage == kCodePage1252 || codePage == kCodePageLatin1 || codePage == CP_UTF8 ? TRUE : FALSE;
}

namespace platform {

std::u16string ToUtf16(const wchar_t* text, std::size_t length)
{
  std::u16string out;
  out.reserve(length);
  bool valid = true;
  for (std::size_t i = 0; text && i < length;) {
    const std::uint32_t cp = NextCodePoint(text, length, i, valid);
    // Splits the 20 bits above 0x10000 into two halves of ten. For 0x1F600 the rest is 0xF600,
    // giving 0xD800 + 0x3D and 0xDC00 + 0x200, that is D83D DE00. The result can be longer than
    // the input.
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::u16string ToUtf16(const CString& text)
{
  return ToUtf16(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

CString FromUtf16(const char16_t* text, std::size_t length)
{
  std::wstring out;
  out.reserve(length);
  for (std::size_t i = 0; text && i < length; ++i) {
    const std::uint32_t c = text[i];
    // Joins a pair into one wchar_t, so the string may have fewer characters than there were
    // units. The extra ++i skips the low half, which would otherwise be replaced as an unpaired
    // surrogate.
    if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
      out += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out += kReplacement;
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return CString(out);
}

CString FromUtf16(const std::u16string& text)
{
  return FromUtf16(text.data(), text.size());
}

// Low byte first whatever the host's byte order, so U+20AC becomes AC 20. Neither a byte order
// mark nor a terminator is added.
std::string ToUtf16LeBytes(const CString& text)
{
  const std::u16string units = ToUtf16(text);
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

CString FromUtf16LeBytes(const void* bytes, std::size_t byteCount)
{
  const auto* b = static_cast<const unsigned char*>(bytes);
  // An odd last byte is dropped by the division. A leading byte order mark is not removed and
  // comes out as the character U+FEFF.
  std::u16string units(byteCount / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  return FromUtf16(units);
}

void AppendUtf8(std::string& out, char32_t cp)
{
  // Repeats the check in NextCodePoint for callers that pass a code point of their own, so the
  // bytes appended are always well-formed UTF-8.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
    cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC takes this branch: 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string ToUtf8(const wchar_t* text, std::size_t length)
{
  std::string out;
  bool used = false;
  if (text)
    Encode(CP_UTF8, text, length, false, '?', used, out);
  return out;
}

std::string ToUtf8(const CString& text)
{
  return ToUtf8(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

CString FromUtf8(std::string_view text)
{
  std::wstring out;
  Decode(CP_UTF8, text.data(), text.size(), false, out);
  return CString(out);
}

std::string ToAnsi(const wchar_t* text, std::size_t length)
{
  std::string out;
  bool used = false;
  if (text)
    Encode(kCodePage1252, text, length, false, '?', used, out);
  return out;
}

std::wstring FromAnsi(const char* text, std::size_t length)
{
  std::wstring out;
  if (text)
    Decode(kCodePage1252, text, length, false, out);
  return out;
}

} // namespace platform

// ---------------------------------------------------------------------------------------------
// lstr*
// ---------------------------------------------------------------------------------------------
namespace {

// Folds A to Z only, independent of the locale. Accented letters stay as they are, so comparisons
// and case changes built on this treat É and é as different.
template <class Ch> Ch Lower(Ch c)
{
  return (c >= Ch('A') && c <= Ch('Z')) ? static_cast<Ch>(c + 32) : c;
}

template <class Ch> Ch Upper(Ch c)
{
  return (c >= Ch('a') && c <= Ch('z')) ? static_cast<Ch>(c - 32) : c;
}

// Both strings must be non-null. A count of size_t(-1) means up to the terminator. Characters are
// compared as unsigned, so bytes from 0x80 up sort after ASCII. Because letters are lowered first,
// '_' (0x5F) sorts before 'A', which compares as 0x61.
template <class Ch> int FoldCompare(const Ch* a, const Ch* b, std::size_t count)
{
  using U = std::make_unsigned_t<Ch>;
  for (std::size_t i = 0; i < count; ++i) {
    const U ca = static_cast<U>(Lower(a[i]));
    const U cb = static_cast<U>(Lower(b[i]));
    if (ca != cb)
      return ca < cb ? -1 : 1;
    if (ca == 0)
      return 0;
  }
  return 0;
}

// Null counts as an empty string. Case matters only as a tie-break between strings that are
// otherwise equal: "abc" against "ABD" is settled by the folded comparison, while "a" sorts before
// "A" through the loop below.
template <class Ch> int WordCompare(const Ch* a, const Ch* b, bool ignoreCase)
{
  static const Ch empty[1] = {0};
  a = a ? a : empty;
  b = b ? b : empty;
  const int folded = FoldCompare(a, b, static_cast<std::size_t>(-1));
  if (folded != 0 || ignoreCase)
    return folded;
  // The folded texts are equal here, so both have the same length and the terminator of `a` ends
  // the walk for `b` too. The first differing pair is one letter in two cases.
  for (std::size_t i = 0; a[i]; ++i) {
    if (a[i] != b[i])
      return (a[i] >= Ch('a') && a[i] <= Ch('z')) ? -1 : 1;
  }
  return 0;
}

// maxLength counts the terminator: "abcdef" with 4 stores "abc". A null source stores an empty
// string, and a maxLength of zero or less leaves dest untouched.
template <class Ch> Ch* CopyN(Ch* dest, const Ch* src, int maxLength)
{
  if (!dest || maxLength <= 0)
    return dest;
  int i = 0;
  for (; src && i < maxLength - 1 && src[i]; ++i)
    dest[i] = src[i];
  dest[i] = 0;
  return dest;
}

} // namespace

int lstrlenW(LPCWSTR text)
{
  return text ? static_cast<int>(Length(text)) : 0;
}
int lstrlenA(LPCSTR text)
{
  return text ? static_cast<int>(Length(text)) : 0;
}

LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR src)
{
  if (!dest)
    return nullptr;
  // The limit is the source's own length plus terminator, so nothing here bounds the copy by the
  // size of dest; the caller must provide the room.
  return CopyN(dest, src, src ? static_cast<int>(Length(src)) + 1 : 1);
}

LPSTR lstrcpyA(LPSTR dest, LPCSTR src)
{
  if (!dest)
    return nullptr;
  return CopyN(dest, src, src ? static_cast<int>(Length(src)) + 1 : 1);
}

LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR src, int maxLength)
{
  return CopyN(dest, src, maxLength);
}
LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int maxLength)
{
  return CopyN(dest, src, maxLength);
}

LPWSTR lstrcatW(LPWSTR dest, LPCWSTR src)
{
  if (!dest)
    return nullptr;
  lstrcpyW(dest + Length(dest), src);
  return dest;
}

LPSTR lstrcatA(LPSTR dest, LPCSTR src)
{
  if (!dest)
    return nullptr;
  lstrcpyA(dest + Length(dest), src);
  return dest;
}

int lstrcmpW(LPCWSTR a, LPCWSTR b)
{
  return WordCompare(a, b, false);
}
int lstrcmpA(LPCSTR a, LPCSTR b)
{
  return WordCompare(a, b, false);
}
int lstrcmpiW(LPCWSTR a, LPCWSTR b)
{
  return WordCompare(a, b, true);
}
int lstrcmpiA(LPCSTR a, LPCSTR b)
{
  return WordCompare(a, b, true);
}

// ---------------------------------------------------------------------------------------------
// C-runtime helpers
// ---------------------------------------------------------------------------------------------
int _wcsicmp(const wchar_t* a, const wchar_t* b)
{
  return FoldCompare(a, b, static_cast<std::size_t>(-1));
}
int _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count)
{
  return FoldCompare(a, b, count);
}
int _stricmp(const char* a, const char* b)
{
  return FoldCompare(a, b, static_cast<std::size_t>(-1));
}
int _strnicmp(const char* a, const char* b, std::size_t count)
{
  return FoldCompare(a, b, count);
}

namespace {

// The ASCII start of a wide text, for the narrow "C" locale parsers (positions match).
std::string AsciiPrefix(const wchar_t* text)
{
  std::string s;
  for (; text && *text > 0 && *text < 0x80; ++text)
    s += static_cast<char>(*text);
  return s;
}

// Created once and kept for the life of the process. Parsing with it keeps '.' as the decimal
// point even after setlocale has chosen a locale that uses a comma.
locale_t CLocale()
{
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

long long ParseSigned(const char* text, const char** end, int base)
{
  char* e = nullptr;
  // Cleared so that a later ERANGE belongs to this call. strtoll itself saturates at the 64-bit
  // limits, and ClampInt then narrows the value where an int is wanted.
  errno = 0;
  const long long v = std::strtoll(text, &e, base);
  if (end)
    *end = e;
  return v;
}

int ClampInt(long long v)
{
  if (v > INT_MAX) {
    errno = ERANGE;
    return INT_MAX;
  }
  if (v < INT_MIN) {
    errno = ERANGE;
    return INT_MIN;
  }
  return static_cast<int>(v);
}

template <class Ch> Ch* WriteNumber(unsigned long long magnitude, bool negative, Ch* buffer, int radix)
{
  if (!buffer)
    return buffer;
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return buffer;
  }
  // The longest number is 64 binary digits, which fits. Digits come out lowest first and are
  // copied in reverse: 26 in radix 16 yields 'a', '1' and is stored as "1a". The do loop makes
  // zero print as "0".
  char digits[72];
  int n = 0;
  do {
    const int d = static_cast<int>(magnitude % static_cast<unsigned>(radix));
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    magnitude /= static_cast<unsigned>(radix);
  } while (magnitude != 0);
  int pos = 0;
  if (negative)
    buffer[pos++] = Ch('-');
  while (n > 0)
    buffer[pos++] = static_cast<Ch>(digits[--n]);
  buffer[pos] = 0;
  return buffer;
}

template <class Ch> Ch* Write32(int value, Ch* buffer, int radix)
{
  // Only radix 10 shows a minus sign. In other radixes the 32-bit pattern is printed, so -1 in
  // radix 16 is "ffffffff"; the cast through unsigned prevents sign extension to 16 digits.
  const bool negative = value < 0 && radix == 10;
  const unsigned long long magnitude = negative
                                           ? 0ull - static_cast<long long>(value)
                                           : static_cast<unsigned long long>(static_cast<unsigned>(value));
  return WriteNumber(magnitude, negative, buffer, radix);
}

template <class Ch> Ch* Write64(long long value, Ch* buffer, int radix)
{
  const bool negative = value < 0 && radix == 10;
  // Negating in unsigned arithmetic also works for the lowest value, whose magnitude doesn't fit
  // in a long long.
  const unsigned long long magnitude =
      negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  return WriteNumber(magnitude, negative, buffer, radix);
}

template <class Ch> errno_t WriteBounded(long long value, bool is64, Ch* buffer, std::size_t size, int radix)
{
  if (!buffer || size == 0)
    return EINVAL;
  // Emptied first, so that a bad radix or a too small buffer leaves an empty string and not old
  // contents.
  buffer[0] = 0;
  if (radix < 2 || radix > 36)
    return EINVAL;
  // Formatted here in full before the length is known. The check below counts the terminator, so
  // -12 needs a size of 4.
  Ch temp[72];
  if (is64)
    Write64(value, temp, radix);
  else
    Write32(static_cast<int>(value), temp, radix);
  const std::size_t n = Length(temp);
  if (n + 1 > size)
    return ERANGE;
  std::copy(temp, temp + n + 1, buffer);
  return 0;
}

} // namespace

int _wtoi(const wchar_t* text)
{
  const std::string s = AsciiPrefix(text);
  return ClampInt(ParseSigned(s.c_str(), nullptr, 10));
}

long long _wtoi64(const wchar_t* text)
{
  const std::string s = AsciiPrefix(text);
  return ParseSigned(s.c_str(), nullptr, 10);
}

LONG _wtol(const wchar_t* text)
{
  return _wtoi(text);
}

double _wtof(const wchar_t* text)
{
  return _tcstod(text, nullptr);
}

long long _atoi64(const char* text)
{
  return text ? ParseSigned(text, nullptr, 10) : 0;
}

LONG _tcstol(const wchar_t* text, wchar_t** end, int base)
{
  const std::string s = AsciiPrefix(text);
  const char* e = nullptr;
  const long long v = ParseSigned(s.c_str(), &e, base);
  if (end)
    *end = const_cast<wchar_t*>(text) + (e - s.c_str());
  return ClampInt(v);
}

DWORD _tcstoul(const wchar_t* text, wchar_t** end, int base)
{
  const std::string s = AsciiPrefix(text);
  const char* p = s.c_str();
  // Spaces and sign are taken by hand so that the magnitude can be checked against 32 bits before
  // it is negated. strtoull would negate in 64 bits, and "-1" would then look like an overflow.
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  char* e = nullptr;
  errno = 0;
  const unsigned long long magnitude = std::strtoull(p, &e, base);
  const bool any = e != p && !(e - p == 1 && *p == '-');
  // Without digits the end pointer goes back to the start of the text, before the spaces and sign
  // skipped above.
  if (end)
    *end = const_cast<wchar_t*>(text) + (any ? e - s.c_str() : 0);
  if (!any)
    return 0;
  if (errno == ERANGE || magnitude > 0xFFFFFFFFull) {
    errno = ERANGE;
    return 0xFFFFFFFFu;
  }
  // A minus sign wraps modulo 2^32, so "-1" gives 0xFFFFFFFF without an error.
  return negative ? static_cast<DWORD>(0u - static_cast<DWORD>(magnitude)) : static_cast<DWORD>(magnitude);
}

double _tcstod(const wchar_t* text, wchar_t** end)
{
  const std::string s = AsciiPrefix(text);
  char* e = nullptr;
  const double v = strtod_l(s.c_str(), &e, CLocale());
  if (end)
    *end = const_cast<wchar_t*>(text) + (e - s.c_str());
  return v;
}

wchar_t* _itow(int value, wchar_t* buffer, int radix)
{
  return Write32(value, buffer, radix);
}
wchar_t* _ltow(LONG value, wchar_t* buffer, int radix)
{
  return Write32(value, buffer, radix);
}
wchar_t* _ultow(DWORD value, wchar_t* buffer, int radix)
{
  return WriteNumber(value, false, buffer, radix);
}
wchar_t* _i64tow(long long value, wchar_t* buffer, int radix)
{
  return Write64(value, buffer, radix);
}
wchar_t* _ui64tow(unsigned long long value, wchar_t* buffer, int radix)
{
  return WriteNumber(value, false, buffer, radix);
}
char* _itoa(int value, char* buffer, int radix)
{
  return Write32(value, buffer, radix);
}
char* _ltoa(LONG value, char* buffer, int radix)
{
  return Write32(value, buffer, radix);
}
char* _ultoa(DWORD value, char* buffer, int radix)
{
  return WriteNumber(value, false, buffer, radix);
}
char* _i64toa(long long value, char* buffer, int radix)
{
  return Write64(value, buffer, radix);
}
char* _ui64toa(unsigned long long value, char* buffer, int radix)
{
  return WriteNumber(value, false, buffer, radix);
}

errno_t _itow_s(int value, wchar_t* buffer, std::size_t size, int radix)
{
  return WriteBounded(value, false, buffer, size, radix);
}
errno_t _i64tow_s(long long value, wchar_t* buffer, std::size_t size, int radix)
{
  return WriteBounded(value, true, buffer, size, radix);
}
errno_t _itoa_s(int value, char* buffer, std::size_t size, int radix)
{
  return WriteBounded(value, false, buffer, size, radix);
}

// ---------------------------------------------------------------------------------------------
// Bounded copies
// ---------------------------------------------------------------------------------------------
namespace {

template <class Ch> std::size_t BoundedLength(const Ch* text, std::size_t max)
{
  std::size_t n = 0;
  // The limit is tested first, so text[max] is never read. A result equal to max means that no
  // terminator was found within it.
  while (n < max && text[n])
    ++n;
  return n;
}

// `size` is the whole room in dest, terminator included; `count` is the most characters to take
// from src. Except for _TRUNCATE, text that does not fit empties dest and returns ERANGE instead
// of being cut.
template <class Ch> errno_t CopyBounded(Ch* dest, std::size_t size, const Ch* src, std::size_t count)
{
  if (!dest || size == 0)
    return EINVAL;
  if (!src) {
    dest[0] = 0;
    return count == 0 ? 0 : EINVAL;
  }
  if (count == _TRUNCATE) {
    // With size 4, "abcdef" measures 4, is cut to "abc" and returns STRUNCATE; "abc" measures 3
    // and fits whole.
    const std::size_t n = BoundedLength(src, size);
    const bool cut = n >= size;
    const std::size_t copied = cut ? size - 1 : n;
    std::copy(src, src + copied, dest);
    dest[copied] = 0;
    return cut ? STRUNCATE : 0;
  }
  // Reads at most `count` characters, so src needs no terminator within them. With size 4,
  // "abcdef" and count 3 stores "abc", while count 4 leaves no room for the terminator and fails.
  const std::size_t n = BoundedLength(src, count);
  if (n >= size) {
    dest[0] = 0;
    return ERANGE;
  }
  std::copy(src, src + n, dest);
  dest[n] = 0;
  return 0;
}

template <class Ch> errno_t AppendBounded(Ch* dest, std::size_t size, const Ch* src, std::size_t count)
{
  if (!dest || size == 0)
    return EINVAL;
  const std::size_t used = BoundedLength(dest, size);
  // Without a terminator inside `size` there is no end to append to.
  if (used == size) {
    dest[0] = 0;
    return EINVAL;
  }
  const errno_t e = CopyBounded(dest + used, size - used, src, count);
  // CopyBounded empties only the place where the addition would start. On failure the existing
  // text is cleared as well, but a truncated append is kept.
  if (e != 0 && e != STRUNCATE)
    dest[0] = 0;
  return e;
}

template <class Ch, bool upper> errno_t CaseBounded(Ch* text, std::size_t size)
{
  if (!text)
    return EINVAL;
  const std::size_t n = BoundedLength(text, size);
  // Also true for a size of 0, where not even the first character may be written.
  if (n == size) {
    if (size > 0)
      text[0] = 0;
    return EINVAL;
  }
  for (std::size_t i = 0; i < n; ++i)
    text[i] = upper ? Upper(text[i]) : Lower(text[i]);
  return 0;
}

template <class Ch, bool upper> Ch* CaseAll(Ch* text)
{
  for (Ch* p = text; p && *p; ++p)
    *p = upper ? Upper(*p) : Lower(*p);
  return text;
}

} // namespace

errno_t wcscpy_s(wchar_t* dest, std::size_t size, const wchar_t* src)
{
  // size_t(-2) is a limit no string reaches, yet differs from _TRUNCATE, so an overlong source
  // fails with ERANGE rather than being cut. For a null source a count of 1 is passed because 0
  // would report success.
  return src ? CopyBounded(dest, size, src, static_cast<std::size_t>(-2)) : CopyBounded(dest, size, src, 1);
}
errno_t wcsncpy_s(wchar_t* dest, std::size_t size, const wchar_t* src, std::size_t count)
{
  return CopyBounded(dest, size, src, count);
}
errno_t wcscat_s(wchar_t* dest, std::size_t size, const wchar_t* src)
{
  return src ? AppendBounded(dest, size, src, static_cast<std::size_t>(-2))
             : AppendBounded(dest, size, src, 1);
}
errno_t wcsncat_s(wchar_t* dest, std::size_t size, const wchar_t* src, std::size_t count)
{
  return AppendBounded(dest, size, src, count);
}
errno_t strcpy_s(char* dest, std::size_t size, const char* src)
{
  return src ? CopyBounded(dest, size, src, static_cast<std::size_t>(-2)) : CopyBounded(dest, size, src, 1);
}
errno_t strncpy_s(char* dest, std::size_t size, const char* src, std::size_t count)
{
  return CopyBounded(dest, size, src, count);
}
errno_t strcat_s(char* dest, std::size_t size, const char* src)
{
  return src ? AppendBounded(dest, size, src, static_cast<std::size_t>(-2))
             : AppendBounded(dest, size, src, 1);
}
errno_t strncat_s(char* dest, std::size_t size, const char* src, std::size_t count)
{
  return AppendBounded(dest, size, src, count);
}

errno_t memcpy_s(void* dest, std::size_t destSize, const void* src, std::size_t count)
{
  if (count == 0)
    return 0;
  if (!dest)
    return EINVAL;
  // A failed copy zeroes the whole destination, so no stale bytes remain. memmove_s below leaves
  // its destination as it was on failure.
  if (!src || count > destSize) {
    std::memset(dest, 0, destSize);
    return src ? ERANGE : EINVAL;
  }
  std::memcpy(dest, src, count);
  return 0;
}

errno_t memmove_s(void* dest, std::size_t destSize, const void* src, std::size_t count)
{
  if (count == 0)
    return 0;
  if (!dest || !src)
    return EINVAL;
  if (count > destSize)
    return ERANGE;
  std::memmove(dest, src, count);
  return 0;
}

errno_t _wcsupr_s(wchar_t* text, std::size_t size)
{
  return CaseBounded<wchar_t, true>(text, size);
}
errno_t _wcslwr_s(wchar_t* text, std::size_t size)
{
  return CaseBounded<wchar_t, false>(text, size);
}
wchar_t* _wcsupr(wchar_t* text)
{
  return CaseAll<wchar_t, true>(text);
}
wchar_t* _wcslwr(wchar_t* text)
{
  return CaseAll<wchar_t, false>(text);
}
char* _strupr(char* text)
{
  return CaseAll<char, true>(text);
}
char* _strlwr(char* text)
{
  return CaseAll<char, false>(text);
}

// ---------------------------------------------------------------------------------------------
// printf into buffers
// ---------------------------------------------------------------------------------------------
namespace {

// Returns the length stored, or -1 when the text was cut or refused. With size 10 and count 3,
// "abcde" stores "abc" and returns -1. When neither the text nor `count` characters fit with a
// terminator, the buffer is left empty.
template <class Ch>
int Store(Ch* buffer, std::size_t size, std::size_t count, const std::basic_string<Ch>& text)
{
  if (!buffer || size == 0)
    return -1;
  const std::size_t n = text.size();
  if (count == _TRUNCATE) {
    const bool cut = n >= size;
    const std::size_t copied = cut ? size - 1 : n;
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(copied), buffer);
    buffer[copied] = 0;
    return cut ? -1 : static_cast<int>(n);
  }
  if (n <= count && n < size) {
    std::copy(text.begin(), text.end(), buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
  }
  if (n > count && count < size) {
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count), buffer);
    buffer[count] = 0;
    return -1;
  }
  buffer[0] = 0;
  return -1;
}

} // namespace

namespace platform {
int StoreFormatted(wchar_t* buffer, std::size_t size, std::size_t count, const std::wstring& text)
{
  return Store(buffer, size, count, text);
}
int StoreFormatted(char* buffer, std::size_t size, std::size_t count, const std::string& text)
{
  return Store(buffer, size, count, text);
}
} // namespace platform

int vswprintf_s(wchar_t* buffer, std::size_t size, const wchar_t* format, va_list args)
{
  // Passing size as the count rules out the cutting branch in Store, so a text of `size`
  // characters or more leaves an empty buffer and returns -1.
  return platform::StoreFormatted(buffer, size, size, platform::FormatVa(format, args));
}
int _vsnwprintf_s(wchar_t* buffer, std::size_t size, std::size_t count, const wchar_t* format, va_list args)
{
  return platform::StoreFormatted(buffer, size, count, platform::FormatVa(format, args));
}
int vsprintf_s(char* buffer, std::size_t size, const char* format, va_list args)
{
  return platform::StoreFormatted(buffer, size, size, platform::FormatVa(format, args));
}
int _vsnprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, va_list args)
{
  return platform::StoreFormatted(buffer, size, count, platform::FormatVa(format, args));
}
