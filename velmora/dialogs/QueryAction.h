// CQueryAction is everything a dozer production query needs: the production grids to compute,
// where the machine data comes from (a trajectory file, a folder of machine position logs or the
// site database), the time window, the tolerances and the update switches. It lives in the
// application profile section "Query Info", so that each query starts from the last one's
// values. The database password is kept there only in the form protected for the current user.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTime.h"

#include <vector>

class CQueryAction {
public:
  enum DataSource { kTrajectoryFile = 0, kPositionLogs = 1, kDatabase = 2 };

  CQueryAction();
  virtual ~CQueryAction();
  CQueryAction(const CQueryAction&) = delete;
  CQueryAction& operator=(const CQueryAction&) = delete;

  // Reads every stored key of the profile (a missing one gives its default or keeps the value
  // held), then derives the end time.
  bool ReadSettings();
  // Writes every stored key; the objectives themselves are only ever read.
  bool SaveSettings();
  // Writes only the start time key, with the end time: the next query starts where this one
  // ended.
  bool SaveStartTime();
  // End time = start time + time length (all zero when the start time is no valid date).
  void UpdateEndTime();
  // Every member of `other`, then the end time derived; a copy onto itself does nothing.
  void CopyFrom(const CQueryAction& other);

  // The profile's date text of a time ("%d %B %Y %H:%M:%S", month named by the runtime's
  // locale), and its reading (false leaves `time` unchanged).
  static CString FormatDateText(const SYSTEMTIME& time);
  static bool ParseDateText(const CString& text, SYSTEMTIME& time);
  // `start` plus `hours` by automation-date arithmetic (whole seconds); all zero for a start
  // that is no valid date.
  static SYSTEMTIME AddHours(const SYSTEMTIME& start, int hours);

  std::vector<CString> m_gridNames;
  CString m_workDirectory;
  int m_dataSource = kDatabase;
  CString m_trajectoryFile;
  CString m_positionLogsDirectory;
  CString m_dbServer;
  bool m_windowsAuthentication = false;
  CString m_dbLogin;
  CString m_dbPassword;
  CString m_dbDatabase;
  SYSTEMTIME m_startTime{};
  SYSTEMTIME m_endTime{};
  int m_timeInterval = 60; // minutes
  int m_timeLength = 24;   // hours
  double m_rehandleTolerance = 0.5; // metres
  double m_swellFactor = 0.0;       // percent
  bool m_recalculateTravel = false;
  bool m_useGridNameAsDirectory = false;
  bool m_updateStartModel = false;
  bool m_updateStartDate = false;
  bool m_createReports = false;
  double m_objectiveDozer = 0.0;
  bool m_objectiveDozerOn = false;
  double m_objectiveGrid = 0.0;
  bool m_objectiveGridOn = false;
  bool m_progressiveOn = false;
};
