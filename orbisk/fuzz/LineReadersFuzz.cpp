// Fuzz target for the line readers: any bytes, stored as a file, are read to their end as UTF-16
// lines, as 8-bit lines and as CR-ended 8-bit lines (odd byte counts, lone surrogates, NUL bytes
// and endless lines included); every reader must end and never touch memory it does not own.
//
// Built with -DVELMORA_FUZZ=ON; run as `linereaders_fuzz corpus/orbisk-linereaders/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus orbisk_tests`.
#include "testsupport/FuzzScratch.h"
#include "orbisk/ieObjects/IEFileText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::wstring scratch = fuzz::WriteScratch(L"linereadersfuzz", L"txt", data, size);
  if (scratch.empty())
    return 0;

  for (int mode = 0; mode < 4; ++mode) {
    CFile file;
    if (!file.Open(scratch.c_str(), CFile::modeRead))
      return 0;
    IEUtils::Text line;
    const bool utf16 = mode < 2 ? IEUtils::IsUTF16File(file) || mode == 0 : false;
    // Every call consumes at least one byte or reports the end, so the file's size bounds it.
    for (std::size_t guard = 0; guard <= size + 1; ++guard) {
      const bool more =
          mode == 3 ? IEUtils::Read1Line(file, line) : IEUtils::ReadLine(file, line, utf16, mode == 1);
      if (!more)
        break;
    }
  }
  fuzz::RemoveScratch(scratch);
  return 0;
}
