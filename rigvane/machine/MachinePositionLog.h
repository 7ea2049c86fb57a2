// CMachinePositionLog: the rolling set of position log files a running machine records into.
// It names and creates each file with the machine's configuration in its head, throttles the
// positions to a minimum interval, starts a new file when the current one reaches its size limit
// (or when a position lies beyond the span one file's 32-bit offsets reach, or before the last
// one after the clock was set back), and deletes the oldest log files of the folder when the
// folder goes past its size budget.
//
// Files are named "<folder>\<machine>_<local time>.ml3", the time as the unit system formats it
// (05Mar2024_141503). A machine name's path separators, characters no file name may hold and
// ".." become '_'. A name already taken (two files within one second) gets "_2", "_3" ... before
// the extension, so an earlier file is never emptied.
//
// Positions arrive on the machine's event thread while logging may be switched on or off from
// another: one lock makes open, close and write exclusive. The clock, the free-space query and
// the creation time of a listed file are seams a test sets.
#pragma once

#include "rigvane/machine/MachinePositionLogFile.h"

#include <functional>
#include <mutex>

class CQuantityUnits;

class CMachinePositionLog : public CMachinePositionLogFile {
public:
  static constexpr UINT kDefaultMaxFileSize = 1048576;
  static constexpr UINT kDefaultMaxFolderSize = 52428800;
  // An open fails when the log folder's disk has less free space than this.
  static constexpr ULONGLONG kMinFreeSpace = 2048000;
  // A file rolls when its length and this margin pass the maximum file size.
  static constexpr ULONGLONG kRollMargin = 128;
  // A position is taken this much before the interval has passed.
  static constexpr ULONGLONG kIntervalSlack = 20;

  struct Seams {
    // Milliseconds since 1970-01-01 UTC; default the system clock.
    std::function<ULONGLONG()> now;
    // The free bytes of the disk holding `folder`; false when the query fails.
    std::function<bool(const CString& folder, ULONGLONG& freeBytes)> freeSpace;
    // The creation time of a listed log file, milliseconds since 1970-01-01 UTC; false when
    // it cannot be read (the file is then never the oldest).
    std::function<bool(const CString& path, ULONGLONG& created)> creationTime;
  };

  // An empty folder logs into the user's temporary folder; a size of 0 takes its default.
  // A null unit system takes the process-wide one.
  CMachinePositionLog(CQuantityUnits* units, const CString& folder, UINT maxFileSize, UINT maxFolderSize,
                      Seams seams = {});
  ~CMachinePositionLog() override;

  // Starts a new file for the machine (closing the current one); 1 on success. Fails without a
  // machine or a name, with too little free space, or when the file cannot be created.
  int Open(CMachine* machine, UINT interval, CFileException* error = nullptr);
  using CMachinePositionLogFile::Open;
  void Close() override;
  // 1 when the position was written; 0 when it came too early or failed.
  int WritePosition(const mblog_Position& position, CMachine* machine) override;

  const CString& Folder() const { return m_folder; }
  // The path of the file being written ("" when none is open).
  CString CurrentPath();
  // The machine name a file name carries: at most 200 bytes of it, cut before a whole character.
  static CString FileNameOfMachine(const CString& name);

protected:
  // The total length of the folder's log files that can be opened and the path of the one
  // created first ("" when none).
  void CheckFolderContents(ULONGLONG& total, CString& oldest);

private:
  // Under the lock: creates the next file and writes the configuration into it.
  int OpenLocked(const std::string& xml, CFileException* error);
  void CloseLocked();
  void Roll();
  void DeleteOldFiles();
  CString NextFileName();

  CQuantityUnits* m_units = nullptr;
  CString m_folder;
  CString m_machineName;
  ULONGLONG m_maxFileSize = kDefaultMaxFileSize;
  ULONGLONG m_maxFolderSize = kDefaultMaxFolderSize;
  UINT m_interval = 0;
  ULONGLONG m_lastLogged = 0;
  Seams m_seams;
  std::mutex m_lock;
};
