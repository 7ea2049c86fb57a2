// Fuzz target for the inserter points reader: the file comes from any flash drive, so any bytes
// are a file. They are written to a private temporary file and read back through the file
// reader, and also parsed from memory. Nothing may fault, hang or throw; the file and the memory
// give the same inserts, every station is a finite number and there is never more than one
// insert per line.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/inserterpoints_fuzz -max_total_time=600 corpus/ rigvane/fuzz/seeds/inserterpoints
#include "rigvane/pavers/DualPaver.h"

#include "platform/base/File.h"
#include "platform/base/Process.h"
#include "zentha/Paths.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

CString InputPath()
{
  CString path;
  path.Format(L"%sinserterpoints_fuzz_%u.txt", _tempFilePath().GetString(), unsigned(::GetCurrentProcessId()));
  return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::vector<InserterPoint> parsed = CDualPaver::ParseInserterPoints(bytes, size);
  // One insert a line at most: a line ends at a carriage return, and a last line without one
  // counts too.
  std::size_t lines = 0;
  for (std::size_t i = 0; i < size; ++i)
    lines += data[i] == '\r';
  if (size > 0 && data[size - 1] != '\r')
    ++lines;
  if (parsed.size() > lines)
    std::abort();
  for (const InserterPoint& point : parsed) {
    if (!std::isfinite(point.station))
      std::abort();
  }

  const CString path = InputPath();
  {
    std::ofstream out(CStringA(path).GetString(), std::ios::binary | std::ios::trunc);
    out.write(bytes, std::streamsize(size));
  }
  std::vector<InserterPoint> read{{1.0, 1}};
  const bool ok = CDualPaver::ReadInserterPointsFromFile(path, read);
  ::DeleteFileW(path.GetString());
  if (!ok)
    std::abort();
  if (read.size() != parsed.size())
    std::abort();
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i].code != parsed[i].code || read[i].station != parsed[i].station)
      std::abort();
  }
  return 0;
}
