// Fuzz target for user-defined text formats: the input is an FD3 file, optionally followed by the
// two bytes FF FE and text lines. The file is read (a format read must write back to bytes that
// read to the same bytes again); the lines are parsed by the format read (or a comma-separated
// one when the file is refused) and every matched line is formatted again. Never a fault.
//
// Built with -DVELMORA_FUZZ=ON; run as `fd3_fuzz corpus/wendlo-fd3/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus wendlo_tests --gtest_filter='Fd3*'` and by the formats the format
// editor's tests make (`VELMORA_FUZZ_SEEDS=corpus velmora_tests --gtest_filter='CustomTextFormatDlgs*'`).
#include "testsupport/FuzzScratch.h"
#include "wendlo/3rdPartyFormat.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t marker = input.find("\xFF\xFE");
  const std::string fd3 = input.substr(0, marker);
  const std::string lines = marker == std::string::npos ? std::string() : input.substr(marker + 2);
  const std::wstring scratch =
      fuzz::WriteScratch(L"fd3fuzz", L"fd3", reinterpret_cast<const std::uint8_t*>(fd3.data()), fd3.size());
  if (scratch.empty())
    return 0;
  C3rdPartyFormat format;
  party3_Error error = party3_NoError;
  if (format.Read(scratch.c_str(), &error)) {
    const std::string once = format.ToBytes();
    const std::wstring again =
        fuzz::WriteScratch(L"fd3fuzz2", L"fd3", reinterpret_cast<const std::uint8_t*>(once.data()), once.size());
    C3rdPartyFormat reread;
    if (!reread.Read(again.c_str(), &error) || reread.ToBytes() != once)
      __builtin_trap();
    fuzz::RemoveScratch(again);
  } else {
    if (error != party3_SourceError)
      __builtin_trap();
    format.Reset();
    const char comma[13] = {'\xFF', '\xFF', '\xFF', '\x7F', 0, 0, 0, 0, ',', 3, 0, 0, 0};
    for (WORD kind : {2, 4, 5, 6, 3})
      format.AddNEZLineItem(kind, comma);
  }
  std::size_t start = 0;
  while (start <= lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos)
      end = lines.size();
    const std::string line = lines.substr(start, end - start);
    geo_nee nee{};
    geo_llh llh{};
    CString name, description, layer, attributes[6];
    party3_Error err = party3_NoError;
    if (format.ParseNEZLine(line.c_str(), nee, llh, name, description, layer, err, attributes)) {
      std::string formatted;
      const std::vector<CString> codes(attributes, attributes + 6);
      format.FormatNEZLine(formatted, name.GetString(), description.GetString(), layer.GetString(), &nee, &llh, 1,
                           &codes);
    } else if (err != party3_LineMismatch) {
      __builtin_trap();
    }
    start = end + 1;
  }
  fuzz::RemoveScratch(scratch);
  return 0;
}
