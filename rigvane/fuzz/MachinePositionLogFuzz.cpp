// Fuzz target for reading a machine position log: any bytes are a log file, opened read-only as
// playback and the log lists open it; every read and seek then runs on it: the file's head and
// machine, each record to the end, the first and last record, and both seeks from every origin
// to times around and beyond the records. Nothing may fault, hang or throw, whatever the head
// claims (lengths, versions, record sizes) or the records hold.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/machinepositionlog_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the files `VELMORA_FUZZ_SEEDS=corpus rigvane_tests` leaves in
// corpus/machinepositionlog.
#include "rigvane/machine/MachinePositionLogFile.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/base/File.h"
#include "platform/base/Process.h"
#include "zentha/Paths.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

// Records read at most: the fuzzer's inputs are far smaller.
constexpr int kMaxReads = 100000;

CString InputPath()
{
  CString path;
  path.Format(L"%smachinepositionlog_fuzz_%u.ml3", _tempFilePath().GetString(),
              unsigned(::GetCurrentProcessId()));
  return path;
}

void ReadEverything(CMachinePositionLogFile& log)
{
  CString name;
  std::uint64_t first = 0;
  log.GetFileInfo(name, first);
  std::string xml;
  log.GetMachineInfo(xml);
  CXMLMachineFile machine;
  log.GetMachineXML(machine);
  log.SeekToFirstPosition();
  mblog_Position position;
  for (int i = 0; i < kMaxReads && log.ReadPosition(position); ++i) {
  }
  log.SeekToLastPosition();
  log.ReadPosition(position);
  const std::uint64_t start = log.GetFirstPosRecordTime();
  for (std::uint64_t offset : {0ull, 1ull, 59999ull, 60001ull, 1000000ull, 0xFFFFFFFFull, 0x100000000ull}) {
    for (UINT origin : {0u, 1u, 2u, 7u}) {
      log.SeekToPosition(start + offset, origin);
      log.ReadPosition(position);
      log.SeekToPositionBinarySearch(start + offset, origin);
      log.ReadPosition(position);
    }
  }
  log.SeekToPosition(start > 0 ? start - 1 : 0, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const CString path = InputPath();
  {
    std::ofstream out(std::string(CStringA(path).GetString()), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CMachinePositionLogFile log;
  if (log.Open(path, CFile::modeRead | CFile::shareDenyWrite))
    ReadEverything(log);
  log.Close();
  ::DeleteFileW(path.GetString());
  return 0;
}
