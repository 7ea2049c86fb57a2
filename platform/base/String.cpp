// CStringT and the printf/FormatMessage engines with Windows argument sizes.
#include "platform/base/String.h"
#include "platform/base/TrimmedSpace.h"

#include "platform/base/CodePage.h"
#include "platform/base/Module.h"

#include <pthread.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <ostream>
#include <string>

namespace platform {
namespace {

// Ends the process for errors the string interface has no way to return: a failed allocation, an
// index out of range, a text that is too long. Callers rely on it not returning and do not handle
// the case afterwards.
[[noreturn]] void Fatal(const char* what)
{
  std::fprintf(stderr, "fatal: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

// Upper limit for a width or precision, whether written in the format or passed for a star.
// ParseNumber applies it after each digit, so the next step is at most 1048576 * 10 + 9, which
// fits an int. It also bounds the buffers that are sized from a precision.
constexpr int kMaxFieldWidth = 1 << 20;

// ---------------------------------------------------------------------------------------------
// Argument readers
// ---------------------------------------------------------------------------------------------
class ArgReader {
public:
  virtual ~ArgReader() = default;
  // Each call takes the next argument, so the printer has to ask in format order and with the size
  // the caller passed. The printer works through this interface alone and does not know whether
  // slots or a va_list lie behind it.
  virtual std::uint32_t Int32() = 0;
  virtual std::uint64_t Int64() = 0;
  virtual std::uintptr_t Pointer() = 0;
  virtual double Double() = 0;
  // A string argument; the va_list reader also accepts a string object passed by value.
  virtual std::uintptr_t StringPointer() { return Pointer(); }
};

// Reads arguments that were already stored as 64-bit slots. The start index lets the message
// engine begin at the slot of a numbered insert.
class SlotReader final : public ArgReader {
public:
  SlotReader(const FormatSlot* slots, std::size_t count, std::size_t first = 0)
      : m_slots(slots), m_count(count), m_next(first)
  {
  }
  std::uint32_t Int32() override { return static_cast<std::uint32_t>(Next()); }
  std::uint64_t Int64() override { return Next(); }
  std::uintptr_t Pointer() override { return static_cast<std::uintptr_t>(Next()); }
  // The slot holds the bit pattern of the double, not its value converted to an integer, so the
  // bits are reinterpreted.
  double Double() override { return std::bit_cast<double>(Next()); }

private:
  FormatSlot Next()
  {
    // Reading past the end gives 0. A format with more conversions than arguments therefore prints
    // 0 or "(null)" and does not touch memory beyond the array.
    const std::size_t i = m_next++;
    return (m_slots && i < m_count) ? m_slots[i] : 0;
  }
  const FormatSlot* m_slots;
  std::size_t m_count;
  std::size_t m_next;
};

// Bounds of a thread's stack, low included and high excluded. Both stay 0 when the system call
// fails; then no address is inside and UnwrapStringObject returns its input unchanged.
struct StackRange {
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
};

StackRange CurrentStack()
{
  // Stack bounds differ from thread to thread, so each thread asks once and keeps its own answer.
  thread_local const StackRange range = [] {
    StackRange r;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* address = nullptr;
      std::size_t size = 0;
      if (pthread_attr_getstack(&attr, &address, &size) == 0) {
        r.low = reinterpret_cast<std::uintptr_t>(address);
        r.high = r.low + size;
      }
      // Once pthread_getattr_np has succeeded the attribute must be destroyed, even when reading
      // the stack from it fails.
      pthread_attr_destroy(&attr);
    }
    return r;
  }();
  return range;
}

// A string object passed by value through `...` arrives as the address of a temporary copy
// on the caller's stack: the text pointer followed by the object tag. Anything else is
// taken as the text pointer it is. Only words on this thread's stack are looked at.
__attribute__((no_sanitize_address)) std::uintptr_t UnwrapStringObject(std::uintptr_t p)
{
  const StackRange stack = CurrentStack();
  // All tests come before the first read: the address must be aligned for a 64-bit word, and both
  // words, 16 bytes in total, must lie on the stack. Without the range test a pointer near the end
  // of a mapped area could fault.
  if (p == 0 || p % alignof(std::uint64_t) != 0 || p < stack.low || p + 16 > stack.high)
    return p;
  const volatile std::uint64_t* words = reinterpret_cast<const volatile std::uint64_t*>(p);
  // A plain char array on the stack gets this far too. Its second word is then ordinary text, and
  // unless that equals the tag the address is returned as a text pointer.
  if (words[1] == CString::kObjectTag)
    return static_cast<std::uintptr_t>(words[0]);
  return p;
}

// Reads from its own copy of the list, so the caller's va_list is not moved on, and the destructor
// ends that copy. Small integers arrive promoted to int and floats to double, which is why no
// narrower reads exist.
class VaReader final : public ArgReader {
public:
  explicit VaReader(va_list args) { va_copy(m_args, args); }
  ~VaReader() override { va_end(m_args); }
  std::uint32_t Int32() override { return va_arg(m_args, unsigned int); }
  std::uint64_t Int64() override { return va_arg(m_args, unsigned long long); }
  std::uintptr_t Pointer() override { return reinterpret_cast<std::uintptr_t>(va_arg(m_args, void*)); }
  double Double() override { return va_arg(m_args, double); }
  std::uintptr_t StringPointer() override { return UnwrapStringObject(Pointer()); }

private:
  va_list m_args;
};

// ---------------------------------------------------------------------------------------------
// printf engine
// ---------------------------------------------------------------------------------------------
enum class Size { None, H, HH, L, LL, I, I32, I64, W, BigL };

// One parsed conversion. "%-08.3lld" gives left, zero, width 8, precision 3, size LL and conv 'd'.
// Precision -1 means none was given, which differs from 0: the integer 0 prints "0" with the first
// and nothing with the second.
struct FieldFormat {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alt = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
  Size size = Size::None;
  char conv = 0;
};

template <class Ch> bool IsDigit(Ch c)
{
  return c >= Ch('0') && c <= Ch('9');
}

std::string FixedText(double a, int precision)
{
  // The largest double has 309 digits before the point, so 330 plus the precision holds any finite
  // value and to_chars cannot run out of room. Callers pass a finite, non-negative number and a
  // precision of at least 0.
  std::string buf(static_cast<std::size_t>(330 + precision), '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, precision);
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  return buf;
}

std::string ScientificText(double a, int precision)
{
  // Besides the fraction digits the text needs one digit, the point, the "e", a sign and up to
  // three exponent digits, well within the extra 40. With precision 2, 1234.5 gives "1.23e+03".
  std::string buf(static_cast<std::size_t>(40 + precision), '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific, precision);
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  return buf;
}

// Inserts the decimal point a '#' flag asks for when the text has none.
void ForcePoint(std::string& s, char exponentChar)
{
  if (s.find('.') != std::string::npos)
    return;
  // The point goes in front of the exponent: "5e+00" becomes "5.e+00". Fixed text has no exponent,
  // so "3" becomes "3.".
  const std::size_t e = s.find(exponentChar);
  s.insert(e == std::string::npos ? s.size() : e, 1, '.');
}

// Drops zeros at the end of the fraction but keeps the exponent: "1.500e+10" becomes "1.5e+10".
// When no fraction digit is left the point goes as well, so "2.000" becomes "2". Text without a
// point is left alone, or "100" would lose its zeros.
void StripFractionZeros(std::string& s)
{
  const std::size_t point = s.find('.');
  if (point == std::string::npos)
    return;
  std::size_t e = s.find('e');
  if (e == std::string::npos)
    e = s.size();
  std::size_t end = e;
  while (end > point + 1 && s[end - 1] == '0')
    --end;
  if (end == point + 1)
    end = point;
  s.erase(end, e - end);
}

// Implements %g: the precision counts significant digits, with 6 as the default and 0 taken as 1.
// Small and moderate exponents use fixed notation, the others scientific.
std::string GeneralText(double a, int precision, bool alt)
{
  const int p = precision < 0 ? 6 : (precision == 0 ? 1 : precision);
  int exponent = 0;
  if (a != 0) {
    // The exponent is read from the rounded text, because rounding can raise it. With 6 digits
    // 999999.7 becomes "1.00000e+06", so the exponent is 6 and not 5, and scientific form is
    // chosen.
    const std::string sci = ScientificText(a, p - 1);
    exponent = std::atoi(sci.c_str() + sci.find('e') + 1);
  }
  // The fraction length is set so that p significant digits come out in total. For 1234.5 with p =
  // 6 the exponent is 3, leaving 2 fraction digits: "1234.50", and after stripping "1234.5".
  std::string s =
      (p > exponent && exponent >= -4) ? FixedText(a, p - 1 - exponent) : ScientificText(a, p - 1);
  if (alt)
    ForcePoint(s, 'e');
  else
    StripFractionZeros(s);
  return s;
}

std::string HexFloatText(double a, int precision, bool alt)
{
  // 13 hex digits cover the 52 fraction bits of a double, so the default is exact. to_chars writes
  // no "0x"; Floating puts it into the prefix, ahead of any zero padding.
  std::string buf(static_cast<std::size_t>(40 + std::max(precision, 13)), '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::hex,
                         precision < 0 ? 13 : precision);
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  if (alt)
    ForcePoint(buf, 'p');
  return buf;
}

// The printf formatter for narrow and wide output. It holds references to the output string and
// the argument reader, so both must outlive it, and it appends without clearing. Numbers are built
// as ASCII text and widened at the end; strings and characters are converted to the output type
// first.
template <class Ch> class Printer {
public:
  using String = std::basic_string<Ch>;
  Printer(String& out, ArgReader& args) : m_out(out), m_args(args) {}

  // Copies plain text in whole runs and gives each '%' to Conversion, which returns where to go
  // on. A null format appends nothing.
  void Run(const Ch* format)
  {
    if (!format)
      return;
    const Ch* p = format;
    while (*p) {
      if (*p != Ch('%')) {
        const Ch* start = p;
        while (*p && *p != Ch('%'))
          ++p;
        m_out.append(start, p);
        continue;
      }
      p = Conversion(p);
    }
  }

private:
  // Formats the conversion at `p` (pointing at '%') and returns the position after it.
  const Ch* Conversion(const Ch* p)
  {
    const Ch* start = p++;
    if (*p == Ch('%')) {
      m_out += Ch('%');
      return p + 1;
    }
    FieldFormat s;
    p = ParseFlags(p, s);
    p = ParseWidth(p, s);
    p = ParsePrecision(p, s);
    p = ParseSize(p, s);
    // The format ended inside a conversion, as in "100%". The text is copied as it stands, and
    // returning the position of the terminator makes Run stop.
    if (*p == 0) {
      m_out.append(start, p);
      return p;
    }
    const Ch c = *p++;
    // An unknown letter prints the whole conversion unchanged, so "%5y" stays "%5y". The range
    // test must come before the cast: a wide character such as 0x164 would be cut to 0x64, which
    // is 'd', and would take an argument.
    if (c > 0x7F || !Dispatch(static_cast<char>(c), s))
      m_out.append(start, p);
    return p;
  }

  // Flags may come in any order and may repeat. A zero is a flag only at this point, so in "%08d"
  // the 0 is consumed here and the 8 is left for the width.
  const Ch* ParseFlags(const Ch* p, FieldFormat& s)
  {
    for (;; ++p) {
      switch (*p) {
      case Ch('-'):
        s.left = true;
        continue;
      case Ch('+'):
        s.plus = true;
        continue;
      case Ch(' '):
        s.space = true;
        continue;
      case Ch('#'):
        s.alt = true;
        continue;
      case Ch('0'):
        s.zero = true;
        continue;
      default:
        return p;
      }
    }
  }

  // Returns 0 when there is no digit, which makes "%.f" a precision of 0, and moves the caller's
  // pointer past the digits it read.
  static int ParseNumber(const Ch*& p)
  {
    int v = 0;
    while (IsDigit(*p)) {
      v = std::min(kMaxFieldWidth, v * 10 + static_cast<int>(*p - Ch('0')));
      ++p;
    }
    return v;
  }

  const Ch* ParseWidth(const Ch* p, FieldFormat& s)
  {
    if (*p == Ch('*')) {
      const auto w = static_cast<std::int32_t>(m_args.Int32());
      if (w < 0) {
        // A negative star width means left alignment with the positive amount: -8 acts like
        // "%-8d". INT32_MIN has no positive counterpart in an int, so it is replaced by the limit
        // and not negated.
        s.left = true;
        s.width = w == INT32_MIN ? kMaxFieldWidth : std::min(kMaxFieldWidth, -w);
      } else {
        s.width = std::min(kMaxFieldWidth, w);
      }
      return p + 1;
    }
    s.width = ParseNumber(p);
    return p;
  }

  const Ch* ParsePrecision(const Ch* p, FieldFormat& s)
  {
    if (*p != Ch('.'))
      return p;
    ++p;
    if (*p == Ch('*')) {
      const auto v = static_cast<std::int32_t>(m_args.Int32());
      // A negative star precision counts as not given, so the conversion uses its default.
      s.precision = v < 0 ? -1 : std::min(kMaxFieldWidth, v);
      return p + 1;
    }
    s.precision = ParseNumber(p);
    return p;
  }

  static const Ch* ParseSize(const Ch* p, FieldFormat& s)
  {
    // Two-letter and three-letter sizes are tested before their shorter forms, so "I64" is not
    // taken as "I" followed by stray digits. Each further character is looked at only when the one
    // before it matched, which keeps the reads inside the terminated format.
    switch (*p) {
    case Ch('h'):
      s.size = p[1] == Ch('h') ? Size::HH : Size::H;
      return p + (s.size == Size::HH ? 2 : 1);
    case Ch('l'):
      s.size = p[1] == Ch('l') ? Size::LL : Size::L;
      return p + (s.size == Size::LL ? 2 : 1);
    case Ch('L'):
      s.size = Size::BigL;
      return p + 1;
    case Ch('w'):
      s.size = Size::W;
      return p + 1;
    case Ch('j'):
      s.size = Size::LL;
      return p + 1;
    case Ch('z'):
    case Ch('t'):
      s.size = Size::I;
      return p + 1;
    case Ch('I'):
      if (p[1] == Ch('6') && p[2] == Ch('4')) {
        s.size = Size::I64;
        return p + 3;
      }
      if (p[1] == Ch('3') && p[2] == Ch('2')) {
        s.size = Size::I32;
        return p + 3;
      }
      s.size = Size::I;
      return p + 1;
    default:
      return p;
    }
  }

  // Sends the conversion to its formatter. A false result means that the letter is unknown and
  // took no argument; the caller then prints the source text.
  bool Dispatch(char c, FieldFormat& s)
  {
    s.conv = c;
    switch (c) {
    case 'd':
    case 'i':
      Integer(s, ReadInteger(s.size, true), true);
      return true;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      Integer(s, ReadInteger(s.size, false), false);
      return true;
    case 'c':
    case 'C':
      Character(s);
      return true;
    case 's':
    case 'S':
      Text(s);
      return true;
    case 'p':
      PointerValue(s);
      return true;
    case 'n':
      // The argument is still consumed, so the conversions after it keep reading the right ones.
      m_args.Pointer();
      return true; // refused: never writes through the pointer
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      Floating(s);
      return true;
    default:
      return false;
    }
  }

  // Reads an integer of the given size and widens it to 64 bits, with sign extension for the
  // signed conversions. For "%hhu" the value 300 is cut to 44, and for "%hd" 65535 becomes -1.
  std::uint64_t ReadInteger(Size size, bool isSigned)
  {
    switch (size) {
    case Size::HH: {
      const std::uint32_t v = m_args.Int32();
      return isSigned ? static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(v)))
                      : static_cast<std::uint8_t>(v);
    }
    case Size::H: {
      const std::uint32_t v = m_args.Int32();
      return isSigned ? static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(v)))
                      : static_cast<std::uint16_t>(v);
    }
    case Size::LL:
    case Size::I64:
    case Size::I:
      return m_args.Int64();
    // "l" lands here together with no size at all and "I32": a long is 32 bits, as on Windows. A
    // 64-bit value needs "ll", "I64", "I", "j", "z" or "t", or its upper half is lost.
    default: {
      const std::uint32_t v = m_args.Int32();
      return isSigned ? static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(v)))
                      : v;
    }
    }
  }

  void Integer(const FieldFormat& s, std::uint64_t bits, bool isSigned)
  {
    const bool negative = isSigned && static_cast<std::int64_t>(bits) < 0;
    // Subtracting from 0 in unsigned arithmetic also works for the smallest 64-bit value, whose
    // positive form does not fit a signed integer.
    const std::uint64_t magnitude = negative ? 0 - bits : bits;
    const int base = (s.conv == 'o') ? 8 : (s.conv == 'x' || s.conv == 'X') ? 16 : 10;
    std::string digits;
    // Zero with an explicit precision of 0 prints no digits. The buffer is large enough for the
    // longest case, 22 octal digits.
    if (!(s.precision == 0 && magnitude == 0)) {
      char buf[32];
      auto r = std::to_chars(buf, buf + sizeof buf, magnitude, base);
      digits.assign(buf, r.ptr);
      if (s.conv == 'X')
        std::transform(digits.begin(), digits.end(), digits.begin(),
                       [](char ch) { return std::toupper(ch); });
    }
    // The precision is a minimum number of digits. The sign is kept apart in the prefix, so "%.5d"
    // with -42 gives "-00042".
    if (s.precision > static_cast<int>(digits.size()))
      digits.insert(0, static_cast<std::size_t>(s.precision) - digits.size(), '0');
    // This follows the precision step so that zeros added there count: "%#.3o" with 8 gives "010"
    // and not "0010".
    if (s.alt && s.conv == 'o' && (digits.empty() || digits[0] != '0'))
      digits.insert(0, 1, '0');
    std::string prefix;
    if (negative)
      prefix = "-";
    else if (isSigned && s.plus)
      prefix = "+";
    else if (isSigned && s.space)
      prefix = " ";
    if (s.alt && magnitude != 0 && (s.conv == 'x' || s.conv == 'X'))
      prefix += s.conv == 'x' ? "0x" : "0X";
    // A precision switches zero padding off: "%08.3d" with 5 gives five spaces and "005".
    Pad(s, prefix, digits, s.precision < 0);
  }

  // Tells whether a string or character argument is wide. An explicit "h" or "l"/"w" decides.
  // Otherwise lower-case letters take the type of the format and upper-case ones the opposite:
  // "%s" is wide and "%S" narrow in a wide format, and the reverse in a narrow one.
  bool WideArgument(const FieldFormat& s) const
  {
    if (s.size == Size::H)
      return false;
    if (s.size == Size::L || s.size == Size::W)
      return true;
    const bool upper = s.conv == 'C' || s.conv == 'S';
    return std::is_same_v<Ch, wchar_t> != upper;
  }

  void Character(const FieldFormat& s)
  {
    const std::uint32_t v = m_args.Int32();
    String text;
    // A zero character is handled apart from the conversion, so "%c" with 0 puts exactly one NUL
    // into the output in both character types.
    if (WideArgument(s)) {
      const wchar_t w = static_cast<wchar_t>(v);
      if constexpr (std::is_same_v<Ch, wchar_t>)
        text.assign(1, w);
      else
        text = w == 0 ? std::string(1, '\0') : ToAnsi(&w, 1);
    } else {
      const char a = static_cast<char>(static_cast<std::uint8_t>(v));
      if constexpr (std::is_same_v<Ch, char>)
        text.assign(1, a);
      else
        text = a == 0 ? std::wstring(1, L'\0') : FromAnsi(&a, 1);
    }
    PadText(s, text);
  }

  template <class T> static std::size_t BoundedLength(const T* p, int precision)
  {
    std::size_t n = 0;
    // The limit is tested before the character is read, so "%.4s" may be given a buffer of four
    // characters with no terminator.
    while ((precision < 0 || n < static_cast<std::size_t>(precision)) && p[n])
      ++n;
    return n;
  }

  void Text(const FieldFormat& s)
  {
    const std::uintptr_t address = m_args.StringPointer();
    String text;
    if (address == 0) {
      const char* null = "(null)";
      // The replacement text obeys the precision as well: "%.3s" with a null pointer prints "(nu".
      const std::size_t n = BoundedLength(null, s.precision);
      text.assign(null, null + n);
    } else if (WideArgument(s)) {
      const auto* w = reinterpret_cast<const wchar_t*>(address);
      // The precision counts units of the argument, before conversion. The width, applied in
      // PadText, counts units of the output, so the two can differ for text beyond ASCII.
      const std::size_t n = BoundedLength(w, s.precision);
      if constexpr (std::is_same_v<Ch, wchar_t>)
        text.assign(w, n);
      else
        text = ToAnsi(w, n);
    } else {
      const auto* a = reinterpret_cast<const char*>(address);
      const std::size_t n = BoundedLength(a, s.precision);
      if constexpr (std::is_same_v<Ch, char>)
        text.assign(a, n);
      else
        text = FromAnsi(a, n);
    }
    PadText(s, text);
  }

  void PointerValue(const FieldFormat& s)
  {
    char buf[32];
    // Sixteen upper-case hex digits with no "0x", as Windows prints pointers: 0x1234 gives
    // 0000000000001234. A precision has no effect.
    std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(m_args.Pointer()));
    Pad(s, std::string(), buf, true);
  }

  // Formats the absolute value and keeps the sign in the prefix. The sign comes from the sign bit,
  // so -0.0 prints as "-0.000000", which a comparison with zero would miss.
  void Floating(const FieldFormat& s)
  {
    const double v = m_args.Double();
    const char lower = static_cast<char>(std::tolower(s.conv));
    const bool upper = s.conv != lower;
    const double a = std::fabs(v);
    std::string body;
    const bool finite = std::isfinite(v);
    if (std::isinf(v))
      body = "inf";
    else if (std::isnan(v))
      body = "nan";
    else if (lower == 'f')
      body = FixedText(a, s.precision < 0 ? 6 : s.precision);
    else if (lower == 'e')
      body = ScientificText(a, s.precision < 0 ? 6 : s.precision);
    else if (lower == 'g')
      body = GeneralText(a, s.precision, s.alt);
    else
      body = HexFloatText(a, s.precision, s.alt);
    // The general and hex formatters deal with '#' themselves. This has to run before the
    // upper-casing below, since it looks for a lower-case 'e'.
    if (finite && s.alt && (lower == 'f' || lower == 'e'))
      ForcePoint(body, 'e');
    std::string prefix = std::signbit(v) ? "-" : s.plus ? "+" : s.space ? " " : "";
    if (lower == 'a' && finite)
      prefix += "0x";
    if (upper) {
      std::transform(body.begin(), body.end(), body.begin(), [](char ch) { return std::toupper(ch); });
      std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](char ch) { return std::toupper(ch); });
    }
    // Infinity and NaN are padded with spaces even under a '0' flag. A finite value gets its zeros
    // after the sign: "%08.2f" with -3.5 gives "-0003.50".
    Pad(s, prefix, body, finite);
  }

  // Pads ASCII prefix+body to the field width; zeros go between prefix and body.
  void Pad(const FieldFormat& s, const std::string& prefix, const std::string& body, bool allowZero)
  {
    const std::size_t length = prefix.size() + body.size();
    const std::size_t width = static_cast<std::size_t>(s.width);
    const std::size_t fill = width > length ? width - length : 0;
    // Left alignment wins over the '0' flag, because zeros after the digits would change the
    // number: "%-05d" with 42 gives "42" and three spaces.
    if (s.left) {
      AppendAscii(prefix);
      AppendAscii(body);
      m_out.append(fill, Ch(' '));
    } else if (s.zero && allowZero) {
      AppendAscii(prefix);
      m_out.append(fill, Ch('0'));
      AppendAscii(body);
    } else {
      m_out.append(fill, Ch(' '));
      AppendAscii(prefix);
      AppendAscii(body);
    }
  }

  // Strings and characters: a '0' flag pads with zeros, as the Windows run-time does.
  void PadText(const FieldFormat& s, const String& text)
  {
    const std::size_t width = static_cast<std::size_t>(s.width);
    const std::size_t fill = width > text.size() ? width - text.size() : 0;
    if (s.left) {
      m_out += text;
      m_out.append(fill, Ch(' '));
    } else {
      m_out.append(fill, s.zero ? Ch('0') : Ch(' '));
      m_out += text;
    }
  }

  void AppendAscii(const std::string& text)
  {
    // The plain cast is enough because only ASCII text that was built here reaches this point.
    for (char c : text)
      m_out += static_cast<Ch>(c);
  }

  String& m_out;
  ArgReader& m_args;
};

// ---------------------------------------------------------------------------------------------
// FormatMessage engine
// ---------------------------------------------------------------------------------------------
template <class Ch> struct Insert {
  int number = 0;               // 1..99
  std::basic_string<Ch> format; // "%" + printf conversion
  // Points into the caller's format, so it is usable only as long as that text is.
  const Ch* end = nullptr;      // first character after the insert
};

// Parses an insert at `p` (pointing at the first digit). False when '!' is not closed.
template <class Ch> bool ParseInsert(const Ch* p, Insert<Ch>& insert)
{
  // At most two digits are taken, so "%123" is insert 12 followed by a literal 3.
  insert.number = static_cast<int>(*p++ - Ch('0'));
  if (IsDigit(*p))
    insert.number = insert.number * 10 + static_cast<int>(*p++ - Ch('0'));
  insert.format.assign(1, Ch('%'));
  // An insert may carry its own conversion between exclamation marks: "%1!08X!" yields "%08X".
  // Without one it is a string, and "%1" yields "%s".
  if (*p == Ch('!')) {
    const Ch* close = p + 1;
    while (*close && *close != Ch('!'))
      ++close;
    if (*close != Ch('!'))
      return false;
    insert.format.append(p + 1, close);
    p = close + 1;
  } else {
    insert.format += Ch('s');
  }
  insert.end = p;
  return true;
}

// Expands message text with numbered inserts taken from slots. It returns false for an unclosed
// insert, and for an insert when there are no slots. The output may then hold the part built so
// far, so callers must not use it after a failure.
template <class Ch>
bool MessageEngine(const Ch* format, const FormatSlot* slots, std::size_t count, std::basic_string<Ch>& out,
                   MessageOptions options)
{
  out.clear();
  if (!format)
    return false;
  const Ch* p = format;
  while (*p) {
    if (*p != Ch('%')) {
      // A CR LF pair becomes one space, and so does a lone CR or LF. Breaks written as "%n" are
      // not affected and still come out as CR LF.
      if (options.ignoreLineBreaks && (*p == Ch('\r') || *p == Ch('\n'))) {
        if (*p == Ch('\r') && p[1] == Ch('\n'))
          ++p;
        out += Ch(' ');
      } else {
        out += *p;
      }
      ++p;
      continue;
    }
    const Ch c = p[1];
    // A single '%' at the very end is dropped, and the message counts as complete.
    if (c == 0)
      break;
    // "%0" ends the message at once; whatever follows it in the format is not printed.
    if (c == Ch('0'))
      return true;
    if (IsDigit(c)) {
      Insert<Ch> insert;
      if (!ParseInsert(p + 1, insert))
        return false;
      // The insert is copied as written, including its "!...!" part, so the result can be used as
      // a format again.
      if (options.ignoreInserts) {
        out.append(p, insert.end);
      } else {
        if (!slots)
          return false;
        // A fresh reader per insert starts at that insert's own slot, so inserts may come in any
        // order and may repeat, as in "%2 %1 %2".
        SlotReader reader(slots, count, static_cast<std::size_t>(insert.number - 1));
        Printer<Ch>(out, reader).Run(insert.format.c_str());
      }
      p = insert.end;
      continue;
    }
    switch (c) {
    case Ch('n'):
      out += Ch('\r');
      out += Ch('\n');
      break;
    case Ch('r'):
      out += Ch('\r');
      break;
    case Ch('t'):
      out += Ch('\t');
      break;
    default:
      out += c;
      break; // %space %. %! %% and anything else: the character itself
    }
    p += 2;
  }
  return true;
}

// How one argument must be fetched from a va_list. Unknown is the zero value, so a zeroed array
// marks arguments that no insert names.
enum class SlotKind { Unknown, Int32, Int64, Pointer, String, Double };

// Finds the argument type of an insert from its conversion letter. Flags, digits and size letters
// fall through the switch and the scan continues. For "%I64d" the 'I' sets the size, '6' and '4'
// are passed over and 'd' gives Int64.
template <class Ch> SlotKind KindOfInsert(const std::basic_string<Ch>& format)
{
  Size size = Size::None;
  for (std::size_t i = 1; i < format.size(); ++i) {
    const Ch c = format[i];
    if (c == Ch('I') && i + 2 < format.size() && format[i + 1] == Ch('6'))
      size = Size::I64;
    else if (c == Ch('I') && !(i + 2 < format.size() && format[i + 1] == Ch('3')))
      size = Size::I;
    else if (c == Ch('l') && i + 1 < format.size() && format[i + 1] == Ch('l'))
      size = Size::LL;
    switch (c) {
    case Ch('d'):
    case Ch('i'):
    case Ch('u'):
    case Ch('o'):
    case Ch('x'):
    case Ch('X'):
    case Ch('c'):
    case Ch('C'):
      return (size == Size::I64 || size == Size::I || size == Size::LL) ? SlotKind::Int64 : SlotKind::Int32;
    case Ch('e'):
    case Ch('E'):
    case Ch('f'):
    case Ch('F'):
    case Ch('g'):
    case Ch('G'):
    case Ch('a'):
    case Ch('A'):
      return SlotKind::Double;
    case Ch('s'):
    case Ch('S'):
      return SlotKind::String;
    case Ch('p'):
    case Ch('n'):
      return SlotKind::Pointer;
    default:
      break;
    }
  }
  return SlotKind::Unknown;
}

// A va_list can be read only front to back and with the right types, while inserts may stand in
// any order: "%2!d! %1" needs the string before the number. So one pass notes the type for each
// number, a second fetches the arguments into slots in order, and the slot engine does the
// formatting.
template <class Ch>
bool MessageEngineVa(const Ch* format, va_list* args, std::basic_string<Ch>& out, MessageOptions options)
{
  if (!format)
    return false;
  SlotKind kinds[102] = {};
  int highest = 0;
  for (const Ch* p = format; *p; ++p) {
    if (*p != Ch('%') || p[1] == 0)
      continue;
    // Skips both characters of an escape. Otherwise the second '%' of "%%1" would be taken as the
    // start of insert 1.
    if (!IsDigit(p[1]) || p[1] == Ch('0')) {
      ++p;
      continue;
    }
    Insert<Ch> insert;
    if (!ParseInsert(p + 1, insert))
      return false;
    kinds[insert.number] = KindOfInsert(insert.format);
    int stars = static_cast<int>(std::count(insert.format.begin(), insert.format.end(), Ch('*')));
    // Stars take the arguments after their insert's, up to 101 (a width and a precision of %99):
    // an insert whose stars would take more is malformed.
    if (insert.number + stars >= static_cast<int>(std::size(kinds)))
      return false;
    for (int k = 0; k < stars; ++k)
      kinds[insert.number + 1 + k] = SlotKind::Int32;
    highest = std::max(highest, insert.number + stars);
    // The loop's own ++p follows, so stepping back one makes the scan continue right at the end of
    // the insert.
    p = insert.end - 1;
  }
  // No arguments may be read in this case. The null slots make the engine fail at the first
  // insert, unless inserts are to be copied unchanged.
  if (highest > 0 && (!args || options.ignoreInserts))
    return MessageEngine(format, nullptr, 0, out, options);
  FormatSlot slots[102] = {};
  for (int i = 1; i <= highest; ++i) {
    switch (kinds[i]) {
    case SlotKind::Int32:
      slots[i - 1] = va_arg(*args, unsigned int);
      break;
    case SlotKind::Int64:
      slots[i - 1] = va_arg(*args, unsigned long long);
      break;
    case SlotKind::Double:
      slots[i - 1] = std::bit_cast<FormatSlot>(va_arg(*args, double));
      break;
    case SlotKind::String:
      // Objects passed by value are resolved here, because the slot reader used afterwards takes
      // the stored pointer as it is.
      slots[i - 1] = UnwrapStringObject(reinterpret_cast<std::uintptr_t>(va_arg(*args, void*)));
      break;
    default:
      // Also serves a number that no insert mentions: with "%1 %3" argument 2 is read as a pointer
      // just to get to argument 3.
      slots[i - 1] = reinterpret_cast<std::uintptr_t>(va_arg(*args, void*));
      break;
    }
  }
  return MessageEngine(format, slots, static_cast<std::size_t>(highest), out, options);
}

// ---------------------------------------------------------------------------------------------
// Character helpers for CStringT
// ---------------------------------------------------------------------------------------------
template <class X> std::size_t TextLength(const X* text)
{
  if (!text)
    return 0;
  std::size_t n = 0;
  while (text[n])
    ++n;
  return n;
}

template <class X> X AsciiLower(X c)
{
  // Changes ASCII letters alone and ignores the locale, so the result is the same on each system,
  // and letters with accents stay as they are.
  return (c >= X('A') && c <= X('Z')) ? static_cast<X>(c + 32) : c;
}

template <class X> X AsciiUpper(X c)
{
  return (c >= X('a') && c <= X('z')) ? static_cast<X>(c - 32) : c;
}

// Returns -1, 0 or 1 and treats null as empty. Units are compared as unsigned, so bytes from 0x80
// up sort after ASCII even where char is signed. It stops at the first NUL, so text behind an
// embedded one does not count.
template <class X> int CompareText(const X* a, const X* b, bool fold)
{
  using U = std::make_unsigned_t<X>;
  static const X empty[1] = {0};
  a = a ? a : empty;
  b = b ? b : empty;
  for (std::size_t i = 0;; ++i) {
    const U ca = static_cast<U>(fold ? AsciiLower(a[i]) : a[i]);
    const U cb = static_cast<U>(fold ? AsciiLower(b[i]) : b[i]);
    if (ca != cb)
      return ca < cb ? -1 : 1;
    if (ca == 0)
      return 0;
  }
}

template <class X> bool InSet(X c, const X* set)
{
  // A null set contains nothing. The terminator ends the loop before it is compared, so NUL is
  // never a member of a set.
  for (; set && *set; ++set)
    if (*set == c)
      return true;
  return false;
}

// Length of the leading run made up of characters in the set; SpanOut below is its complement.
// Both stop at the terminator. With a null set this one gives 0 and SpanOut the whole length.
template <class X> std::size_t SpanIn(const X* text, const X* set)
{
  std::size_t n = 0;
  while (text[n] && InSet(text[n], set))
    ++n;
  return n;
}

template <class X> std::size_t SpanOut(const X* text, const X* set)
{
  std::size_t n = 0;
  while (text[n] && !InSet(text[n], set))
    ++n;
  return n;
}

template <class X> bool IsSpace(X c)
{
  if ((c >= X(9) && c <= X(13)) || c == X(' '))
    return true;
  // Wide text has further space characters. In narrow text the meaning of a byte above ASCII
  // depends on the code page, so there just 9 to 13 and the blank count.
  if constexpr (std::is_same_v<X, wchar_t>) {
    switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
    }
  }
  return false;
}

int CheckedLength(std::size_t n)
{
  // Lengths are kept as int. The limit of 268435455 leaves headroom, so the sum of two checked
  // lengths plus a terminator still fits.
  if (n > static_cast<std::size_t>(INT32_MAX / 8))
    Fatal("string too long");
  return static_cast<int>(n);
}

// X is the target type and the source is the other of the two character types, so one call in the
// class template serves both directions.
template <class X>
std::basic_string<X> ConvertFrom(const std::conditional_t<std::is_same_v<X, wchar_t>, char, wchar_t>* text,
                                 std::size_t length)
{
  if constexpr (std::is_same_v<X, wchar_t>)
    return FromAnsi(text, length);
  else
    return ToAnsi(text, length);
}

} // namespace

// Gives code elsewhere the same set of spaces that the Trim functions use, so the two cannot drift
// apart.
bool IsTrimmedSpace(wchar_t c)
{
  return IsSpace(c);
}

// ---------------------------------------------------------------------------------------------
// Engine entry points
// ---------------------------------------------------------------------------------------------
std::wstring FormatSlots(const wchar_t* format, const FormatSlot* slots, std::size_t count)
{
  std::wstring out;
  SlotReader reader(slots, count);
  Printer<wchar_t>(out, reader).Run(format);
  return out;
}

std::string FormatSlots(const char* format, const FormatSlot* slots, std::size_t count)
{
  std::string out;
  SlotReader reader(slots, count);
  Printer<char>(out, reader).Run(format);
  return out;
}

std::wstring FormatVa(const wchar_t* format, va_list args)
{
  std::wstring out;
  // The reader copies args, so the caller's list stays where it was and can be used again for a
  // second formatting.
  VaReader reader(args);
  Printer<wchar_t>(out, reader).Run(format);
  return out;
}

std::string FormatVa(const char* format, va_list args)
{
  std::string out;
  VaReader reader(args);
  Printer<char>(out, reader).Run(format);
  return out;
}

bool FormatMessageSlots(const wchar_t* format, const FormatSlot* slots, std::size_t count, std::wstring& out,
                        MessageOptions options)
{
  return MessageEngine(format, slots, count, out, options);
}

bool FormatMessageSlots(const char* format, const FormatSlot* slots, std::size_t count, std::string& out,
                        MessageOptions options)
{
  return MessageEngine(format, slots, count, out, options);
}

// Takes the list by pointer and reads through it, so the caller's list is moved on past the
// arguments used. FormatVa leaves it untouched.
bool FormatMessageVa(const wchar_t* format, va_list* args, std::wstring& out, MessageOptions options)
{
  return MessageEngineVa(format, args, out, options);
}

bool FormatMessageVa(const char* format, va_list* args, std::string& out, MessageOptions options)
{
  return MessageEngineVa(format, args, out, options);
}

// The framework's order: the resource module, then the program, then the libraries.
bool LoadStringResource(UINT id, std::wstring& out)
{
  return FindString(id, out);
}

} // namespace platform

// ---------------------------------------------------------------------------------------------
// CStringT
// ---------------------------------------------------------------------------------------------
using platform::CheckedLength;
using platform::Fatal;
using platform::TextLength;

// The one empty text shared by the strings of this character type that own no buffer. It has the
// layout of an allocated block, so reading the header works without a special case and gives
// length and capacity 0. It must not be written to or freed; members that write call Reserve
// first.
template <class XCHAR> typename CStringT<XCHAR>::PXSTR CStringT<XCHAR>::NilText() noexcept
{
  struct alignas(16) Nil {
    Data data;
    unsigned char pad[kHeader - sizeof(Data)];
    XCHAR text[1];
  };
  static Nil nil{{0, 0, 0}, {}, {0}};
  static_assert(offsetof(Nil, text) == kHeader);
  return nil.text;
}

template <class XCHAR> typename CStringT<XCHAR>::PXSTR CStringT<XCHAR>::Allocate(int capacity)
{
  // One block holds the header, then the characters and a terminator. The returned pointer is to
  // the text, and the header is found by stepping back kHeader bytes. The sum is done in size_t so
  // a large capacity does not overflow an int. The result is never null, since a failed allocation
  // ends the process.
  void* block = std::malloc(kHeader + (static_cast<std::size_t>(capacity) + 1) * sizeof(XCHAR));
  if (!block)
    Fatal("out of memory for a string");
  auto* data = static_cast<Data*>(block);
  data->length = 0;
  data->capacity = capacity;
  data->locked = 0;
  PXSTR text = reinterpret_cast<PXSTR>(static_cast<char*>(block) + kHeader);
  text[0] = 0;
  return text;
}

template <class XCHAR> void CStringT<XCHAR>::Release(PXSTR text) noexcept
{
  // The shared empty text is not on the heap and must not reach free. The pointer passed in is
  // dead afterwards, so callers replace m_data straight away.
  if (text != NilText())
    std::free(HeaderOf(text));
}

// Tells whether a source text lies in this string's own buffer, terminator included. SetString and
// Append ask before they free or move the buffer. The addresses are compared as integers because
// ordering unrelated pointers is not defined.
template <class XCHAR> bool CStringT<XCHAR>::PointsInside(PCXSTR text) const noexcept
{
  if (IsNil() || !text)
    return false;
  const auto p = reinterpret_cast<std::uintptr_t>(text);
  const auto begin = reinterpret_cast<std::uintptr_t>(m_data);
  return p >= begin && p <= begin + static_cast<std::uintptr_t>(Header()->capacity) * sizeof(XCHAR);
}

// Makes sure the string owns a buffer for at least this many characters. A string on the shared
// empty text gets a real buffer even for capacity 0, and GetBuffer and LockBuffer depend on that.
// Growing frees the old block, so pointers into it become invalid.
template <class XCHAR> void CStringT<XCHAR>::Reserve(int capacity)
{
  capacity = std::max(capacity, 0);
  if (!IsNil() && capacity <= Header()->capacity)
    return;
  const int length = GetLength();
  int newCapacity = capacity;
  if (!IsNil()) {
    // Growth by half keeps repeated appends from copying each time. From a capacity of 100, a
    // request for 101 gives 150, while a request for 400 gives 400. The product is taken in 64
    // bits and the growth is capped.
    const long long grown = static_cast<long long>(Header()->capacity) * 3 / 2;
    newCapacity = static_cast<int>(std::max<long long>(capacity, std::min<long long>(grown, INT32_MAX / 8)));
  }
  PXSTR text = Allocate(newCapacity);
  std::memcpy(text, m_data, (static_cast<std::size_t>(length) + 1) * sizeof(XCHAR));
  HeaderOf(text)->length = length;
  Release(m_data);
  m_data = text;
}

// Sets the length and writes the terminator. The caller must have reserved the room, except for a
// string without a buffer, which gets one here. Length 0 on such a string returns early, since the
// shared text must not be written. Characters beyond the old length are not initialised.
template <class XCHAR> void CStringT<XCHAR>::SetLength(int length)
{
  if (IsNil()) {
    if (length == 0)
      return;
    Reserve(length);
  }
  Header()->length = length;
  m_data[length] = 0;
}

template <class XCHAR> CStringT<XCHAR>::CStringT() noexcept : m_data(NilText()) {}

// Makes a full copy; buffers are not shared between strings. Starting from the empty text gives
// SetString a valid object to replace.
template <class XCHAR> CStringT<XCHAR>::CStringT(const CStringT& other) : m_data(NilText())
{
  SetString(other.m_data, other.GetLength());
}

template <class XCHAR> CStringT<XCHAR>::CStringT(CStringT&& other) noexcept : m_data(other.m_data)
{
  // The source goes back to the shared empty text. It stays usable, and its destructor does not
  // free the buffer that moved.
  other.m_data = NilText();
}

// Goes through assignment so that a small resource number passed as a pointer loads its string
// here as well.
template <class XCHAR> CStringT<XCHAR>::CStringT(PCXSTR text) : m_data(NilText())
{
  *this = text;
}

template <class XCHAR> CStringT<XCHAR>::CStringT(PCYSTR text) : m_data(NilText())
{
  *this = text;
}

template <class XCHAR> CStringT<XCHAR>::CStringT(PCXSTR text, int length) : m_data(NilText())
{
  SetString(text, length);
}

template <class XCHAR> CStringT<XCHAR>::CStringT(PCYSTR text, int length) : m_data(NilText())
{
  AssignConverted(text, length);
}

// The character is converted once and the result is repeated, so a character that converts to
// several units is repeated as a whole. A repeat of 0 or less gives an empty string.
template <class XCHAR> CStringT<XCHAR>::CStringT(char ch, int repeat) : m_data(NilText())
{
  CStringT one;
  one = ch;
  for (int i = 0; i < repeat; ++i)
    Append(one);
}

template <class XCHAR> CStringT<XCHAR>::CStringT(wchar_t ch, int repeat) : m_data(NilText())
{
  CStringT one;
  one = ch;
  for (int i = 0; i < repeat; ++i)
    Append(one);
}

template <class XCHAR> CStringT<XCHAR>::CStringT(const CStringT<YCHAR>& other) : m_data(NilText())
{
  AssignConverted(other.GetString(), other.GetLength());
}

template <class XCHAR> CStringT<XCHAR>::CStringT(const StdString& text) : m_data(NilText())
{
  // Uses the stored size and does not search for a terminator, so embedded NULs are kept.
  SetString(text.data(), CheckedLength(text.size()));
}

template <class XCHAR> CStringT<XCHAR>::CStringT(std::basic_string_view<XCHAR> text) : m_data(NilText())
{
  SetString(text.data(), CheckedLength(text.size()));
}

template <class XCHAR> CStringT<XCHAR>::CStringT(const std::basic_string<YCHAR>& text) : m_data(NilText())
{
  AssignConverted(text.data(), CheckedLength(text.size()));
}

template <class XCHAR> CStringT<XCHAR>::~CStringT()
{
  Release(m_data);
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator=(const CStringT& other)
{
  if (this != &other)
    SetString(other.m_data, other.GetLength());
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator=(CStringT&& other) noexcept
{
  // Without this test, moving a string onto itself would free the buffer and then keep pointing at
  // it.
  if (this != &other) {
    Release(m_data);
    m_data = other.m_data;
    other.m_data = NilText();
  }
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator=(PCXSTR text)
{
  // A pointer value that fits in 16 bits is a resource number and must not be read as text. If the
  // resource is not found, the string keeps its old contents.
  if (text && IS_INTRESOURCE(text)) {
    LoadString(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(text)));
    return *this;
  }
  SetString(text, CheckedLength(TextLength(text)));
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator=(PCYSTR text)
{
  if (text && IS_INTRESOURCE(text)) {
    LoadString(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(text)));
    return *this;
  }
  AssignConverted(text, -1);
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator=(char ch)
{
  const char text[2] = {ch, 0};
  // The explicit length matters: a NUL of the string's own type gives a string of length 1 and not
  // an empty one.
  if constexpr (std::is_same_v<XCHAR, char>)
    SetString(text, 1);
  else
    AssignConverted(text, 1);
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator=(wchar_t ch)
{
  const wchar_t text[2] = {ch, 0};
  if constexpr (std::is_same_v<XCHAR, wchar_t>)
    SetString(text, 1);
  else
    AssignConverted(text, 1);
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator=(const CStringT<YCHAR>& other)
{
  AssignConverted(other.GetString(), other.GetLength());
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator=(const StdString& text)
{
  SetString(text.data(), CheckedLength(text.size()));
  return *this;
}

// Converts from the other character type. A negative length means "up to the terminator", and null
// gives an empty string. The conversion is finished in a temporary before this string changes.
template <class XCHAR> void CStringT<XCHAR>::AssignConverted(PCYSTR text, int length)
{
  const std::size_t n = length < 0 ? TextLength(text) : static_cast<std::size_t>(length);
  const StdString converted = text ? platform::ConvertFrom<XCHAR>(text, n) : StdString();
  SetString(converted.data(), CheckedLength(converted.size()));
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator+=(const CStringT& text)
{
  Append(text);
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator+=(PCXSTR text)
{
  Append(text);
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator+=(PCYSTR text)
{
  Append(CStringT(text));
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator+=(const CStringT<YCHAR>& text)
{
  Append(CStringT(text));
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator+=(char ch)
{
  CStringT one;
  one = ch;
  Append(one);
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::operator+=(wchar_t ch)
{
  CStringT one;
  one = ch;
  Append(one);
  return *this;
}

template <class XCHAR> void CStringT<XCHAR>::Empty()
{
  // Gives the memory back, unlike SetLength(0) or Truncate(0), which keep the buffer for later
  // use.
  Release(m_data);
  m_data = NilText();
}

template <class XCHAR> XCHAR CStringT<XCHAR>::GetAt(int index) const
{
  // Index equal to the length is allowed and reads the terminator. SetAt below refuses it, because
  // overwriting the terminator would leave the text open, and on an empty string would damage the
  // shared text.
  if (index < 0 || index > GetLength())
    Fatal("CString index out of range");
  return m_data[index];
}

template <class XCHAR> void CStringT<XCHAR>::SetAt(int index, XCHAR ch)
{
  if (index < 0 || index >= GetLength())
    Fatal("CString::SetAt index out of range");
  m_data[index] = ch;
}

template <class XCHAR> void CStringT<XCHAR>::SetString(PCXSTR text)
{
  SetString(text, CheckedLength(TextLength(text)));
}

// Replaces the contents with exactly length characters. Null or a length of 0 or less empties the
// string but keeps its buffer.
template <class XCHAR> void CStringT<XCHAR>::SetString(PCXSTR text, int length)
{
  if (!text || length <= 0) {
    SetLength(0);
    return;
  }
  // The source may be part of this string, as when "abcdef" is set to its own text from position
  // 3. The overlap needs memmove, and the buffer must not be replaced before the copy; the result
  // "def" fits where it is.
  if (PointsInside(text)) {
    std::memmove(m_data, text, static_cast<std::size_t>(length) * sizeof(XCHAR));
    SetLength(length);
    return;
  }
  // The old text is not needed, so nothing is copied over and the new buffer has exactly the
  // requested size.
  if (IsNil() || length > Header()->capacity) {
    PXSTR fresh = Allocate(length);
    Release(m_data);
    m_data = fresh;
  }
  std::memcpy(m_data, text, static_cast<std::size_t>(length) * sizeof(XCHAR));
  SetLength(length);
}

template <class XCHAR> void CStringT<XCHAR>::Append(PCXSTR text)
{
  Append(text, CheckedLength(TextLength(text)));
}

template <class XCHAR> void CStringT<XCHAR>::Append(PCXSTR text, int length)
{
  if (!text || length <= 0)
    return;
  const int oldLength = GetLength();
  if (PointsInside(text)) {
    // Reserve may free the buffer that text points into, so the position is kept as an offset and
    // turned back into a pointer afterwards. Appending "ab" to itself has offset 0 and gives
    // "abab".
    const std::ptrdiff_t offset = text - m_data;
    Reserve(oldLength + length);
    text = m_data + offset;
  } else {
    Reserve(oldLength + length);
  }
  std::memmove(m_data + oldLength, text, static_cast<std::size_t>(length) * sizeof(XCHAR));
  SetLength(oldLength + length);
}

template <class XCHAR> void CStringT<XCHAR>::Append(const CStringT& text)
{
  Append(text.m_data, text.GetLength());
}

template <class XCHAR> void CStringT<XCHAR>::AppendChar(XCHAR ch)
{
  const int length = GetLength();
  Reserve(length + 1);
  m_data[length] = ch;
  SetLength(length + 1);
}

template <class XCHAR> typename CStringT<XCHAR>::PXSTR CStringT<XCHAR>::GetBuffer()
{
  // Not a no-op for an empty string: it swaps the shared text for a private buffer, so the caller
  // can write through the pointer.
  Reserve(GetLength());
  return m_data;
}

template <class XCHAR> typename CStringT<XCHAR>::PXSTR CStringT<XCHAR>::GetBuffer(int minBufferLength)
{
  // The caller may write up to the capacity and must then call ReleaseBuffer, because the stored
  // length still describes the old text.
  Reserve(std::max(minBufferLength, GetLength()));
  return m_data;
}

template <class XCHAR> typename CStringT<XCHAR>::PXSTR CStringT<XCHAR>::GetBufferSetLength(int length)
{
  length = std::max(length, 0);
  Reserve(length);
  // The new length holds at once, so no ReleaseBuffer is needed, but the caller has to fill the
  // characters beyond the old text.
  SetLength(length);
  return m_data;
}

template <class XCHAR> void CStringT<XCHAR>::ReleaseBuffer(int newLength)
{
  if (IsNil())
    return;
  const int capacity = Header()->capacity;
  // A negative length asks for a search for the terminator. The search stops at the capacity, so a
  // buffer the caller filled without a terminator is not overrun.
  if (newLength < 0) {
    newLength = 0;
    while (newLength < capacity && m_data[newLength])
      ++newLength;
  }
  SetLength(std::min(newLength, capacity));
}

template <class XCHAR> void CStringT<XCHAR>::ReleaseBufferSetLength(int newLength)
{
  // Raising a negative length to 0 matters here, because ReleaseBuffer would take it as a request
  // to search.
  ReleaseBuffer(std::max(newLength, 0));
}

template <class XCHAR> typename CStringT<XCHAR>::PXSTR CStringT<XCHAR>::LockBuffer()
{
  // The flag is stored in the header, so the string must leave the shared empty text first;
  // otherwise the flag would be set for all empty strings of this type.
  Reserve(GetLength());
  Header()->locked = 1;
  return m_data;
}

template <class XCHAR> void CStringT<XCHAR>::UnlockBuffer()
{
  if (!IsNil())
    Header()->locked = 0;
}

template <class XCHAR> void CStringT<XCHAR>::Preallocate(int length)
{
  Reserve(length);
}

template <class XCHAR> void CStringT<XCHAR>::FreeExtra()
{
  if (IsNil() || Header()->capacity == GetLength())
    return;
  if (GetLength() == 0) {
    Empty();
    return;
  }
  // A fresh copy is allocated at exactly the current length, and moving it in frees the larger
  // buffer.
  CStringT copy(m_data, GetLength());
  *this = std::move(copy);
}

template <class XCHAR> void CStringT<XCHAR>::Truncate(int length)
{
  // Can only shorten. A length at or above the current one changes nothing, so unfilled characters
  // are not exposed.
  if (length < GetLength())
    SetLength(std::max(length, 0));
}

template <class XCHAR> CStringT<XCHAR> CStringT<XCHAR>::Left(int count) const
{
  count = std::max(count, 0);
  return count >= GetLength() ? *this : CStringT(m_data, count);
}

template <class XCHAR> CStringT<XCHAR> CStringT<XCHAR>::Right(int count) const
{
  count = std::max(count, 0);
  const int length = GetLength();
  return count >= length ? *this : CStringT(m_data + length - count, count);
}

template <class XCHAR> CStringT<XCHAR> CStringT<XCHAR>::Mid(int first) const
{
  // The remaining length is computed in 64 bits because subtracting a very negative first would
  // overflow an int.
  return Mid(first,
             static_cast<int>(std::min<long long>(INT32_MAX, static_cast<long long>(GetLength()) - first)));
}

template <class XCHAR> CStringT<XCHAR> CStringT<XCHAR>::Mid(int first, int count) const
{
  const long long length = GetLength();
  long long f = std::max(first, 0);
  long long n = std::max(count, 0);
  // Out-of-range requests are cut down, not refused. For "abcdef" with first 4 and count 10, the
  // sum 14 exceeds 6 and n becomes 2, giving "ef". A first beyond the end makes n negative here,
  // and the next test sets it to 0.
  if (f + n > length)
    n = length - f;
  if (f > length)
    n = 0;
  if (f == 0 && n == length)
    return *this;
  return CStringT(m_data + f, static_cast<int>(n));
}

template <class XCHAR> CStringT<XCHAR> CStringT<XCHAR>::SpanIncluding(PCXSTR charSet) const
{
  return Left(static_cast<int>(platform::SpanIn(m_data, charSet)));
}

template <class XCHAR> CStringT<XCHAR> CStringT<XCHAR>::SpanExcluding(PCXSTR charSet) const
{
  return Left(static_cast<int>(platform::SpanOut(m_data, charSet)));
}

template <class XCHAR> int CStringT<XCHAR>::Find(XCHAR ch, int start) const
{
  if (start < 0 || start >= GetLength())
    return -1;
  for (PCXSTR p = m_data + start;; ++p) {
    // The match is tested before the end, so searching for NUL returns the position of the first
    // one. The search does not go past an embedded NUL.
    if (*p == ch)
      return static_cast<int>(p - m_data);
    if (*p == 0)
      return -1;
  }
}

template <class XCHAR> int CStringT<XCHAR>::Find(PCXSTR sub, int start) const
{
  // Unlike the search for a single character, start may equal the length; an empty search text is
  // then found right there.
  if (!sub || start < 0 || start > GetLength())
    return -1;
  const std::size_t subLength = TextLength(sub);
  for (PCXSTR p = m_data + start;; ++p) {
    std::size_t i = 0;
    // Characters of sub before its end are not NUL, so the comparison fails at this string's
    // terminator at the latest and does not read past it.
    while (i < subLength && p[i] == sub[i])
      ++i;
    if (i == subLength)
      return static_cast<int>(p - m_data);
    if (*p == 0)
      return -1;
  }
}

template <class XCHAR> int CStringT<XCHAR>::ReverseFind(XCHAR ch) const
{
  // Measured up to the first NUL, not by the stored length, so text behind an embedded NUL is not
  // searched. Looking for NUL itself gives that position.
  const int length = static_cast<int>(TextLength(m_data));
  if (ch == 0)
    return length;
  for (int i = length - 1; i >= 0; --i)
    if (m_data[i] == ch)
      return i;
  return -1;
}

template <class XCHAR> int CStringT<XCHAR>::FindOneOf(PCXSTR charSet) const
{
  // A null set makes the span cover the whole text, so the character reached is the terminator and
  // the result is -1.
  const std::size_t n = platform::SpanOut(m_data, charSet);
  return m_data[n] ? static_cast<int>(n) : -1;
}

template <class XCHAR> int CStringT<XCHAR>::Replace(XCHAR oldCh, XCHAR newCh)
{
  if (oldCh == newCh)
    return 0;
  int count = 0;
  // Uses the stored length, so characters behind an embedded NUL are replaced too.
  const int length = GetLength();
  for (int i = 0; i < length; ++i) {
    if (m_data[i] == oldCh) {
      m_data[i] = newCh;
      ++count;
    }
  }
  return count;
}

template <class XCHAR> int CStringT<XCHAR>::Replace(PCXSTR oldText, PCXSTR newText)
{
  const std::size_t oldLength = TextLength(oldText);
  if (oldLength == 0)
    return 0;
  const std::basic_string_view<XCHAR> source(m_data, static_cast<std::size_t>(GetLength()));
  const std::basic_string_view<XCHAR> from(oldText, oldLength);
  // A null replacement means deletion. The terminator's address stands in for it, so the view has
  // a valid pointer with length 0.
  const std::basic_string_view<XCHAR> to(newText ? newText : m_data + GetLength(), TextLength(newText));
  StdString result;
  int count = 0;
  std::size_t pos = 0;
  // The result is built apart from the source, so inserted text is not searched again and both
  // arguments may point into this string. Replacing "aa" by "a" in "aaa" finds one match at 0,
  // continues at 2 and gives "aa" with a count of 1.
  for (std::size_t hit = source.find(from); hit != source.npos; hit = source.find(from, pos)) {
    result.append(source.substr(pos, hit - pos));
    result.append(to);
    pos = hit + oldLength;
    ++count;
  }
  if (count > 0) {
    result.append(source.substr(pos));
    SetString(result.data(), CheckedLength(result.size()));
  }
  return count;
}

// Closes the gaps in place. The write position never passes the read position, so no character is
// overwritten before it has been looked at.
template <class XCHAR> int CStringT<XCHAR>::Remove(XCHAR ch)
{
  const int length = GetLength();
  int kept = 0;
  for (int i = 0; i < length; ++i)
    if (m_data[i] != ch)
      m_data[kept++] = m_data[i];
  const int removed = length - kept;
  if (removed > 0)
    SetLength(kept);
  return removed;
}

template <class XCHAR> int CStringT<XCHAR>::Insert(int index, XCHAR ch)
{
  const XCHAR text[2] = {ch, 0};
  const int length = GetLength();
  // An index outside the text is moved to the nearer end, so -1 inserts at the front and a large
  // one appends.
  index = std::clamp(index, 0, length);
  Reserve(length + 1);
  std::memmove(m_data + index + 1, m_data + index, static_cast<std::size_t>(length - index) * sizeof(XCHAR));
  m_data[index] = text[0];
  // The move above leaves the terminator out, and SetLength writes a new one.
  SetLength(length + 1);
  return length + 1;
}

template <class XCHAR> int CStringT<XCHAR>::Insert(int index, PCXSTR text)
{
  // Copied first because text may point into this string, whose buffer Reserve may free and whose
  // tail is then shifted. Null becomes an empty text and changes nothing.
  const StdString copy(text ? text : m_data + GetLength());
  const int length = GetLength();
  if (copy.empty())
    return length;
  const int n = CheckedLength(copy.size());
  index = std::clamp(index, 0, length);
  Reserve(length + n);
  std::memmove(m_data + index + n, m_data + index, static_cast<std::size_t>(length - index) * sizeof(XCHAR));
  std::memcpy(m_data + index, copy.data(), copy.size() * sizeof(XCHAR));
  SetLength(length + n);
  return length + n;
}

template <class XCHAR> int CStringT<XCHAR>::Delete(int index, int count)
{
  const int length = GetLength();
  index = std::max(index, 0);
  // 64 bits, so a very large count plus the index does not overflow. Deleting from index 4 of
  // "abcdef" with the largest count cuts n to 2 and leaves "abcd". An index beyond the end makes n
  // negative, and nothing is removed.
  long long n = std::max(count, 0);
  if (n + index > length)
    n = length - index;
  if (n > 0) {
    std::memmove(m_data + index, m_data + index + n,
                 static_cast<std::size_t>(length - index - n) * sizeof(XCHAR));
    SetLength(length - static_cast<int>(n));
  }
  return GetLength();
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::TrimLeft()
{
  // Counts first and deletes once, so the rest of the text is moved a single time however many
  // characters go.
  int n = 0;
  while (n < GetLength() && platform::IsSpace(m_data[n]))
    ++n;
  return n > 0 ? (Delete(0, n), *this) : *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::TrimLeft(XCHAR target)
{
  int n = 0;
  while (n < GetLength() && m_data[n] == target)
    ++n;
  return n > 0 ? (Delete(0, n), *this) : *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::TrimLeft(PCXSTR targets)
{
  // No targets means nothing to trim; it does not fall back to trimming spaces.
  if (!targets || !*targets)
    return *this;
  int n = 0;
  while (n < GetLength() && platform::InSet(m_data[n], targets))
    ++n;
  return n > 0 ? (Delete(0, n), *this) : *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::TrimRight()
{
  int n = GetLength();
  while (n > 0 && platform::IsSpace(m_data[n - 1]))
    --n;
  // Cutting the end moves no characters and keeps the buffer.
  Truncate(n);
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::TrimRight(XCHAR target)
{
  int n = GetLength();
  while (n > 0 && m_data[n - 1] == target)
    --n;
  Truncate(n);
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::TrimRight(PCXSTR targets)
{
  if (!targets || !*targets)
    return *this;
  int n = GetLength();
  while (n > 0 && platform::InSet(m_data[n - 1], targets))
    --n;
  Truncate(n);
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::Trim()
{
  // The right side goes first, so TrimLeft has less text to move.
  return TrimRight().TrimLeft();
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::Trim(XCHAR target)
{
  return TrimRight(target).TrimLeft(target);
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::Trim(PCXSTR targets)
{
  return TrimRight(targets).TrimLeft(targets);
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::MakeUpper()
{
  // For a string on the shared empty text the length is 0, so the loop does not write to it.
  for (int i = 0; i < GetLength(); ++i)
    m_data[i] = platform::AsciiUpper(m_data[i]);
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::MakeLower()
{
  for (int i = 0; i < GetLength(); ++i)
    m_data[i] = platform::AsciiLower(m_data[i]);
  return *this;
}

template <class XCHAR> CStringT<XCHAR>& CStringT<XCHAR>::MakeReverse()
{
  // Reverses single units, so a character stored in several units comes out with those units in
  // reverse order.
  std::reverse(m_data, m_data + GetLength());
  return *this;
}

template <class XCHAR> int CStringT<XCHAR>::Compare(PCXSTR text) const
{
  return platform::CompareText(m_data, text, false);
}

template <class XCHAR> int CStringT<XCHAR>::CompareNoCase(PCXSTR text) const
{
  return platform::CompareText(m_data, text, true);
}

// Returns the next token and moves start behind it. With "a,,b" and ",", start 0 gives "a" and
// moves to 2, then the second comma is skipped and "b" is returned with start 5, and the third
// call sets start to -1. Neighbouring separators therefore give no empty tokens.
template <class XCHAR> CStringT<XCHAR> CStringT<XCHAR>::Tokenize(PCXSTR tokens, int& start) const
{
  const int length = GetLength();
  if (start >= 0 && start < length) {
    if (!tokens || !*tokens) {
      // The rest is the one token; the next call ends (the position moves to the end so
      // that a loop over the tokens terminates).
      CStringT rest(m_data + start);
      start = length;
      return rest;
    }
    PCXSTR place = m_data + start;
    const int including = static_cast<int>(platform::SpanIn(place, tokens));
    if (start + including < length) {
      place += including;
      const int excluding = static_cast<int>(platform::SpanOut(place, tokens));
      const int from = start + including;
      // The extra 1 steps over the separator that ended the token. After the last token start may
      // lie one past the length, which the next call takes as the end.
      start = from + excluding + 1;
      return Mid(from, excluding);
    }
  }
  start = -1;
  return CStringT();
}

template <class XCHAR>
void CStringT<XCHAR>::FormatSlotsInto(bool append, PCXSTR format, const platform::FormatSlot* slots,
                                      std::size_t count)
{
  // The text is finished before this string changes, so the string may be one of its own
  // arguments. The same holds for the va_list forms below.
  const StdString text = platform::FormatSlots(format, slots, count);
  if (append)
    Append(text.data(), CheckedLength(text.size()));
  else
    SetString(text.data(), CheckedLength(text.size()));
}

template <class XCHAR> void CStringT<XCHAR>::FormatV(PCXSTR format, va_list args)
{
  const StdString text = platform::FormatVa(format, args);
  SetString(text.data(), CheckedLength(text.size()));
}

template <class XCHAR> void CStringT<XCHAR>::AppendFormatV(PCXSTR format, va_list args)
{
  const StdString text = platform::FormatVa(format, args);
  Append(text.data(), CheckedLength(text.size()));
}

template <class XCHAR>
void CStringT<XCHAR>::FormatMessageSlotsInto(PCXSTR format, const platform::FormatSlot* slots,
                                             std::size_t count)
{
  StdString text;
  // The engine can leave a partial text when it fails, so it is cleared and a malformed message
  // gives an empty string.
  if (!platform::FormatMessageSlots(format, slots, count, text))
    text.clear();
  SetString(text.data(), CheckedLength(text.size()));
}

template <class XCHAR> void CStringT<XCHAR>::FormatMessageV(PCXSTR format, va_list* args)
{
  StdString text;
  if (!platform::FormatMessageVa(format, args, text))
    text.clear();
  SetString(text.data(), CheckedLength(text.size()));
}

template <class XCHAR> BOOL CStringT<XCHAR>::LoadString(UINT id)
{
  std::wstring text;
  // Returns before the assignment when the id is not found, so the old contents survive a failure.
  if (!platform::LoadStringResource(id, text))
    return FALSE;
  *this = CStringT<wchar_t>(text);
  return TRUE;
}

template <class XCHAR> BOOL CStringT<XCHAR>::LoadString(HINSTANCE instance, UINT id)
{
  for (int size = 256; size <= 65536; size *= 2) {
    std::wstring buffer(static_cast<std::size_t>(size), L'\0');
    const int n = ::LoadStringW(instance, id, buffer.data(), size);
    if (n <= 0)
      return FALSE;
    // LoadStringW cuts a long text to fit, so a full buffer may mean that more follows and a
    // larger one is tried. A text of 300 characters returns 255 at size 256, and then 300 at size
    // 512. At 65536 the result is taken as it is.
    if (n < size - 1 || size == 65536) {
      *this = CStringT<wchar_t>(buffer.data(), n);
      return TRUE;
    }
  }
  return FALSE;
}

template <class XCHAR> CStringT<XCHAR> CStringT<XCHAR>::Concat(const CStringT& a, PCXSTR b, int bLength)
{
  // A negative length means that b ends at its terminator.
  if (bLength < 0)
    bLength = CheckedLength(TextLength(b));
  CStringT result;
  // Reserving the full size first means that both appends use one allocation.
  result.Reserve(a.GetLength() + bLength);
  result.Append(a.m_data, a.GetLength());
  result.Append(b, bLength);
  return result;
}

// The member bodies are defined in this source file, so other code can link only against the types
// instantiated here. These lines must stay below the definitions: a member defined after them
// would not be generated.
template class CStringT<wchar_t>;
template class CStringT<char>;

std::ostream& operator<<(std::ostream& out, const CString& text)
{
  // Wide text is written as UTF-8. The narrow form below writes its bytes unchanged and by length,
  // so embedded NULs go out too.
  return out << platform::ToUtf8(text);
}

std::ostream& operator<<(std::ostream& out, const CStringA& text)
{
  return out.write(text.GetString(), text.GetLength());
}

// ---------------------------------------------------------------------------------------------
// Conversion helper classes
// ---------------------------------------------------------------------------------------------
CW2A::CW2A(const wchar_t* text, UINT codePage) : m_null(text == nullptr)
{
  if (!text)
    return;
  // The first call has no buffer and just returns the size needed. A source length of -1 includes
  // the terminator, so "abc" gives 4; after the second call the text is cut to 3. If the
  // conversion fails, the text stays empty while m_null is false, which keeps it apart from null
  // input.
  const int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0)
    return;
  m_text.resize(static_cast<std::size_t>(n));
  WideCharToMultiByte(codePage, 0, text, -1, m_text.data(), n, nullptr, nullptr);
  m_text.resize(static_cast<std::size_t>(n - 1));
}

CA2W::CA2W(const char* text, UINT codePage) : m_null(text == nullptr)
{
  if (!text)
    return;
  // The same two steps in the other direction: measure with the terminator, convert, then drop the
  // terminator from the stored length.
  const int n = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (n <= 0)
    return;
  m_text.resize(static_cast<std::size_t>(n));
  MultiByteToWideChar(codePage, 0, text, -1, m_text.data(), n);
  m_text.resize(static_cast<std::size_t>(n - 1));
}
