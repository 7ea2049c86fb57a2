#include "rigvane/dialogs/MachineLogFiles.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/machine/MachinePositionLogFile.h"

namespace {

// The open flags the dialogs open logs with: shared for reading, denying writers.
constexpr UINT kLogOpenFlags = 32;

bool ReadPositionTime(CMachinePositionLogFile& log, bool last, std::uint64_t& time)
{
  if ((last ? log.SeekToLastPosition() : log.SeekToFirstPosition()) == 0)
    return false;
  mblog_Position position;
  if (log.ReadPosition(position) != 1)
    return false;
  time = position.time;
  return true;
}

} // namespace

bool mlogfile_ReadInfoName(const CString& path, CString& name)
{
  CMachinePositionLogFile log;
  if (!log.Open(path, kLogOpenFlags))
    return false;
  std::uint64_t first = 0;
  const bool read = log.GetFileInfo(name, first);
  log.Close();
  return read;
}

bool mlogfile_ReadListing(const CString& path, mlogfile_Listing& listing)
{
  CMachinePositionLogFile log;
  if (!log.Open(path, kLogOpenFlags))
    return false;
  CXMLMachineFile machine;
  XMLMachine header;
  std::uint64_t first = 0, last = 0;
  const bool read = log.GetMachineXML(machine) && machine.ExtractHeader(header, 0) &&
                    ReadPositionTime(log, false, first) && ReadPositionTime(log, true, last) && last >= first;
  log.Close();
  if (!read)
    return false;
  listing.machineName = header.Name;
  listing.start = first;
  listing.duration = (last - first) / 1000;
  return true;
}
