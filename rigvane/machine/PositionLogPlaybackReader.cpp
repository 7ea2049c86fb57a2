// A position log file read by the playback thread.
#include "rigvane/machine/PositionLogPlaybackReader.h"

// Both conditions are tested before the private constructor runs, so m_file is never null and the
// other methods use it unchecked.
std::unique_ptr<CPositionLogPlaybackReader> CPositionLogPlaybackReader::Over(
    std::unique_ptr<CMachinePositionLogFile> file, CMachine* machine)
{
  if (!file || !file->IsOpen())
    return nullptr;
  return std::unique_ptr<CPositionLogPlaybackReader>(new CPositionLogPlaybackReader(std::move(file), machine));
}

CPositionLogPlaybackReader::CPositionLogPlaybackReader(std::unique_ptr<CMachinePositionLogFile> file,
                                                       CMachine* machine)
    : m_file(std::move(file)), m_machine(machine)
{
}

ULONGLONG CPositionLogPlaybackReader::StartTime() { return m_file->GetFirstPosRecordTime(); }

bool CPositionLogPlaybackReader::SeekToFirstPosition() { return m_file->SeekToFirstPosition() == 1; }

bool CPositionLogPlaybackReader::SeekToLastPosition() { return m_file->SeekToLastPosition() == 1; }

bool CPositionLogPlaybackReader::SeekToRecord(std::uint64_t index)
{
  try {
    // With 100-byte records starting at offset 40, index 3 gives 40 + 300 = 340.
    m_file->Seek(static_cast<LONGLONG>(m_file->GetFirstRecordOffset() + index * m_file->GetRecordSize()),
                 CFile::begin);
    return true;
  } catch (CException* failure) {
    // An MFC exception caught by pointer has to be released with Delete; the caller sees only
    // false.
    failure->Delete();
    return false;
  }
}

bool CPositionLogPlaybackReader::SeekToPosition(ULONGLONG time)
{
  const std::uint64_t count = m_file->GetRecordCount();
  // The count test also keeps count - 1 at the end from wrapping round.
  if (m_file->GetFirstPosRecordTime() == 0 || count == 0)
    return false;
  // The first record at or after the time.
  std::uint64_t low = 0;
  std::uint64_t high = count;
  // Records before low are earlier than the time; those from high on are not. For times 10, 20,
  // 30, 40 and time 25, mid 2 sets high to 2, mid 1 sets low to 2, and record 2 is found.
  while (low < high) {
    const std::uint64_t mid = low + (high - low) / 2;
    mblog_Position record;
    if (!SeekToRecord(mid) || !m_file->ReadPosition(record))
      return false;
    if (record.time < time)
      low = mid + 1;
    else
      high = mid;
  }
  // The probes moved the file position, so the record found has to be sought again.
  return SeekToRecord(low < count ? low : count - 1);
}

bool CPositionLogPlaybackReader::ReadPosition(mblog_Position& record)
{
  return m_file->ReadPosition(record, m_machine) == 1;
}
