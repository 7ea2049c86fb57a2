// CPositionLogPlaybackReader: a machine position log file as the playback thread reads it
// (CMachinePlaybackLog). It owns the open file; the machine given decodes the logged component
// angles as it encoded them. A seek finds the first record at or after the time by halving the
// record area (records lie in time order), the last record when every one lies before it.
#pragma once

#include "rigvane/machine/MachinePlayback.h"
#include "rigvane/machine/MachinePositionLogFile.h"

#include <memory>

class CPositionLogPlaybackReader : public CMachinePlaybackLog {
public:
  // Null when the file is null or not open.
  static std::unique_ptr<CPositionLogPlaybackReader> Over(std::unique_ptr<CMachinePositionLogFile> file,
                                                          CMachine* machine);

  ULONGLONG StartTime() override;
  bool SeekToFirstPosition() override;
  bool SeekToLastPosition() override;
  bool SeekToPosition(ULONGLONG time) override;
  bool ReadPosition(mblog_Position& record) override;

private:
  CPositionLogPlaybackReader(std::unique_ptr<CMachinePositionLogFile> file, CMachine* machine);
  bool SeekToRecord(std::uint64_t index);

  std::unique_ptr<CMachinePositionLogFile> m_file;
  CMachine* m_machine;
};
