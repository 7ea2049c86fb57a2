// CMineInfo is the per-user description of the mine whose dozer production is analysed: its
// number and name, the offsets, ceiling and floor applied to machine data, the machines' clock
// offset from UTC and a few processing parameters, kept in the application profile section
// "Mine Info". CMineInfoDlg edits the two values the program exposes: the name and the time
// lapse.
#pragma once

#include "platform/mfc/Afx.h"

class CMineInfo {
public:
  static constexpr int kMaxNameLength = 64;

  CMineInfo();
  virtual ~CMineInfo();

  // Reads all twelve keys (a missing one gives its default).
  void ReadSettings();
  // Writes every key but "TimeInterval", which is only read.
  void SaveSettings();

  const CString& MineName() const { return m_mineName; }
  // False (the name kept) for a text over 64 characters.
  bool SetMineName(const CString& name);

  int m_mineId = 0;
  double m_offsetEast = 0.0;
  double m_offsetNorth = 0.0;
  double m_offsetHeight = 0.0;
  double m_ceiling = 0.0;
  double m_floor = 0.0;
  int m_offsetUtc = 0;
  int m_timeLapse = 0;
  int m_slopeFactor = 0;
  int m_dbUser = 0;
  int m_timeInterval = 300;

private:
  CString m_mineName;
};

class CMineInfoDlg : public CDialog {
public:
  explicit CMineInfoDlg(CWnd* pParent = nullptr);
  ~CMineInfoDlg() override;

  // The time lapse the dialog shows for a stored one: itself from 1 to 60, else 10.
  static UINT ShownTimeLapse(int stored);

  CString m_mineName;
  UINT m_timeLapse = 10;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()
};
