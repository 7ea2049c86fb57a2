// Fuzz target for the data-log file reader: any file in the log folder, however damaged, is
// opened, walked record by record, read and marked without a fault or a read beyond the file
// (header texts and records that run past the end are stepped over, never read).
//
// Built by `make fuzz` (clang, libFuzzer) as datalogfile_fuzz; seeded from the inputs the
// tests leave with VELMORA_FUZZ_SEEDS=<folder> (vesk/tests/support/FuzzSeeds.h), for example:
//   VELMORA_FUZZ_SEEDS=corpus build/bin/vesk_tests && build-fuzz/bin/datalogfile_fuzz -max_total_time=300 corpus/vesk-datalog
// The log folder is a folder of the process's own in $TMPDIR, removed when the process ends.
#include "vesk/data/ClientDataLog.h"

#include "platform/base/Path.h"
#include "testsupport/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace qelv_vesk;

namespace {

const std::string& Folder()
{
  return fuzz::ScratchFolder("datalogfuzz");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string path = Folder() + "/20240101_0001.dat";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  const std::wstring folder = platform::PathFromUtf8(Folder());
  CClientDataLogFile file;
  if (file.OpenExisting(folder, L"20240101_0001.dat")) {
    std::uint32_t at = file.FirstUnacknowledged();
    for (int steps = 0; steps < 4096 && at != 0 && at != CClientDataLogFile::kNone; ++steps) {
      std::uint16_t type = 0, length = 0;
      std::uint64_t time = 0;
      std::vector<std::uint8_t> payload;
      if (file.ReadRecord(at, type, length, time, payload) && payload.size() != length)
        __builtin_trap();
      if (file.IsUnacknowledged(at) && (steps & 1))
        file.MarkAcknowledged(at);
      at = file.NextRecord(at);
    }
    file.Close();
  }
  // The whole log over the same folder: rebuild, hand out and acknowledge.
  DataLogEnvironment env = DataLogEnvironment::System();
  CClientDataLog log(env);
  log.SetFolder(folder);
  if (log.OpenLog(L"Dozer", L"", L"")) {
    std::uint16_t type = 0, length = 0;
    std::uint64_t time = 0;
    std::vector<std::uint8_t> payload;
    std::uint32_t id = 0;
    for (int i = 0; i < 64 && log.GetNextRecord(type, length, time, payload, id); ++i)
      log.Acknowledge(id);
  }
  ::unlink(path.c_str());
  return 0;
}
