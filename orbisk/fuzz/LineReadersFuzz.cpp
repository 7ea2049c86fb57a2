// Fuzz target for the line readers: any bytes, stored as a file, are read to their end as UTF-16
// lines, as 8-bit lines and as CR-ended 8-bit lines (odd byte counts, lone surrogates, NUL bytes
// and endless lines included); every reader must end and never touch memory it does not own. The
// UTF-16 reader, which takes plain code units a word at a time, must also give the characters and
// leave the file where a reader of one code unit at a time over the same bytes does; and every
// reader must give the same lines and positions over a plain file as over a file of another class.
//
// Built with -DVELMORA_FUZZ=ON; run as `linereaders_fuzz corpus/orbisk-linereaders/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus orbisk_tests`.
#include "orbisk/ieObjects/IEFileText.h"
#include "testsupport/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// ReadUnicodeString's rules one code unit at a time, over the bytes themselves.
class UnitByUnit {
public:
  UnitByUnit(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::size_t Position() const { return m_pos; }

  std::wstring Read(int n, bool skipBlankLines, bool& any)
  {
    std::wstring out;
    bool ended = false;
    unsigned unit = 0;
    while (static_cast<int>(out.size()) < n && Unit(unit)) {
      if (unit == L'\r' || unit == L'\n') {
        ended = true;
        break;
      }
      out.push_back(static_cast<wchar_t>(Character(unit)));
    }
    if (ended)
      TakeLineEnd(skipBlankLines);
    any = !out.empty();
    return out;
  }

private:
  bool Unit(unsigned& unit)
  {
    if (m_pos + 2 > m_size) {
      m_pos = m_size; // an odd last byte is taken and dropped
      return false;
    }
    unit = m_data[m_pos] | (static_cast<unsigned>(m_data[m_pos + 1]) << 8);
    m_pos += 2;
    return true;
  }
  unsigned Character(unsigned unit)
  {
    if (unit >= 0xDC00 && unit <= 0xDFFF)
      return 0xFFFD;
    if (unit < 0xD800 || unit > 0xDBFF)
      return unit;
    unsigned low = 0;
    if (!Unit(low))
      return 0xFFFD;
    if (low >= 0xDC00 && low <= 0xDFFF)
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    m_pos -= 2;
    return 0xFFFD;
  }
  void TakeLineEnd(bool skipBlankLines)
  {
    bool lf = false, cr = false;
    unsigned unit = 0;
    while (Unit(unit)) {
      const bool end = unit == L'\r' || unit == L'\n';
      if (skipBlankLines && end)
        continue;
      if (!skipBlankLines && unit == L'\n' && !lf) {
        lf = true;
        continue;
      }
      if (!skipBlankLines && unit == L'\r' && !cr) {
        cr = true;
        continue;
      }
      m_pos -= 2;
      return;
    }
  }

  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// Reads the file with ReadUnicodeString at a room of `n` and checks each call against the
// reference.
void CompareUnicode(const std::wstring& scratch, const std::uint8_t* data, std::size_t size, int n, bool skip)
{
  CFile file;
  if (!file.Open(scratch.c_str(), CFile::modeRead))
    return;
  UnitByUnit reference(data, size);
  wchar_t buffer[40];
  for (std::size_t guard = 0; guard <= size + 1; ++guard) {
    bool any = false;
    const std::wstring expected = reference.Read(n, skip, any);
    const wchar_t* got = IEUtils::ReadUnicodeString(file, buffer, n, skip);
    // The buffer is a C string: a NUL unit ends what it shows.
    if ((got != nullptr) != any || (got && std::wstring(expected.c_str()) != got) ||
        file.GetPosition() != reference.Position())
      __builtin_trap();
    if (!got && reference.Position() >= size)
      break;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::wstring scratch = fuzz::WriteScratch(L"linereadersfuzz", L"txt", data, size);
  if (scratch.empty())
    return 0;

  // Each mode reads a plain file (scanned in its own read-ahead block) and a file of another
  // class (read through the reader's block): the lines and the positions after each must agree.
  for (int mode = 0; mode < 4; ++mode) {
    CFile plain;
    CStdioFile other;
    if (!plain.Open(scratch.c_str(), CFile::modeRead | CFile::shareDenyNone) ||
        !other.Open(scratch.c_str(), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
      return 0;
    const bool utf16 = mode < 2 ? IEUtils::IsUTF16File(plain) || mode == 0 : false;
    IEUtils::IsUTF16File(other); // the same seeks on both
    auto read = [&](CFile& file, IEUtils::Text& line) {
      return mode == 3 ? IEUtils::Read1Line(file, line) : IEUtils::ReadLine(file, line, utf16, mode == 1);
    };
    // Every call consumes at least one byte or reports the end, so the file's size bounds it.
    for (std::size_t guard = 0; guard <= size + 1; ++guard) {
      IEUtils::Text a, b;
      const bool more = read(plain, a);
      if (more != read(other, b) || a != b || plain.GetPosition() != other.GetPosition())
        __builtin_trap();
      if (!more)
        break;
    }
  }
  CompareUnicode(scratch, data, size, 5, false);
  CompareUnicode(scratch, data, size, 37, true);
  fuzz::RemoveScratch(scratch);
  return 0;
}
