// Fuzz target for the two report lines of a control-box firmware upgrade: any bytes, read as
// one line of text, go through the progress-line reader and the failure-line reader. Neither may
// fault, hang or read past the line, whatever it holds; an accepted progress line names one of
// the phases or leaves the phase as it was.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/firmwareprogress_fuzz -max_total_time=600 corpus/ rigvane/fuzz/seeds/firmwareprogress
// with more seeds from the files `VELMORA_FUZZ_SEEDS=corpus rigvane_tests` leaves in
// corpus/firmwareprogress (a first byte "P" or "E" says which reader the test gave the rest to).
#include "rigvane/setup/PindlowFirmwareDlg.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // Lines of a report are short; a longer input says nothing more.
  constexpr std::size_t kMaxLine = 4096;
  if (size > kMaxLine)
    size = kMaxLine;
  CString line;
  for (std::size_t i = 0; i < size; ++i)
    line.AppendChar(static_cast<wchar_t>(data[i]));

  auto phase = static_cast<CPindlowFirmwareDlg::UpgradeState>(0);
  int percent = -1;
  if (CPindlowFirmwareDlg::ParseProgressMessage(line, phase, percent)) {
    const int p = static_cast<int>(phase);
    if (p != 0 && (p < CPindlowFirmwareDlg::Uploading || p > CPindlowFirmwareDlg::Rebooting))
      std::abort();
  } else if (phase != 0 || percent != -1) {
    std::abort(); // a refused line leaves both alone
  }
  unsigned long code = 0;
  if (!CPindlowFirmwareDlg::ParseErrorMessage(line, code))
    std::abort();
  (void)CPindlowFirmwareDlg::CalcProgress(percent < 0 ? 0 : percent > 100 ? 100 : percent, phase);
  return 0;
}
