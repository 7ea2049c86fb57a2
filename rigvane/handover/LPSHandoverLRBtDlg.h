// CLPSHandoverLRBtDlg: the hand-over dialog of a machine whose robotic total stations are reached
// over the long-range Bluetooth link. It works on the machine's one or two instruments in use
// and on the candidate instruments that may take over from them, on tabs: "Status" (every
// instrument), one rule-based hand-over page per instrument in use ("Active" on a one-sided
// machine, else "Left"/"Right" or "Main"/"Aux" by the machine's layout), "Rules" and "Report".
// Its poll timer drives the selected tab, logs the hand-overs the side pages complete and, after
// a Reset on the report, zeroes the transition corrections of every instrument.
//
// The caller sets the transition distances, the tolerances and the elevation mode from its
// stored settings, adds its stored log with AddHandoverEntry, runs the dialog modally and after
// OK reads the changed flag, the new instruments, the settings and the log (GetNextHandoverEntry).
// A hand-over acts on the instruments at once: Cancel does not undo it.
//
// UI thread only. The poll timer (69) runs from OnInitDialog to OnDestroy; its period is a
// member a test may set.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/TabbedDialogs.h"
#include "rigvane/handover/HandoverSupport.h"
#include "rigvane/handover/LPSHandoverEntry.h"

#include <memory>
#include <vector>

class CHalvexRoboticTS;
class CLPSHandoverTSDlg;
class CLPSHandoverTSReportDlg;
class CLPSHandoverTSRuleDlg;
class CLPSHandoverTSStatusDlg;
class CMachine;

class CLPSHandoverLRBtDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13200;
  static constexpr UINT kTabs = 14742;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr double kDefaultTransitionDistance = 2.0;
  static constexpr double kDefaultTolerance = 0.01;
  // The layout codes whose two sides are left and right, and the one whose are main and aux.
  static constexpr int kLayoutLeftRight = 12;
  static constexpr int kLayoutLeftRightToo = 13;
  static constexpr int kLayoutMainAux = 3;

  // `first` is never null; `second` is null on a one-sided machine. `flags` is the base
  // dialog's centring control.
  CLPSHandoverLRBtDlg(CMachine* machine, int layout, CHalvexRoboticTS* first, CHalvexRoboticTS* second,
                      const std::vector<CHalvexRoboticTS*>& candidates, CWnd* parent, UINT flags);
  ~CLPSHandoverLRBtDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Appends a copy; the side label is kept only on a two-sided machine.
  void AddHandoverEntry(const LPSHandoverEntry& entry);
  // With `restart` from the first entry; false at the end, else the entry at the cursor and on.
  bool GetNextHandoverEntry(CString& time, CString& side, CString& from, CString& to, double& northing,
                            double& easting, double& elevation, bool restart);
  // The first instrument is on standby now (it was handed over from).
  bool FirstHandoverRequested() const;
  // There is a second instrument and it is on standby now.
  bool SecondHandoverRequested() const;

  // Set on OK when a hand-over happened or a tab reports a change.
  bool m_changed = false;
  double m_firstTransitionDistance = kDefaultTransitionDistance;
  double m_secondTransitionDistance = kDefaultTransitionDistance;
  double m_elevationTolerance = kDefaultTolerance;
  double m_horizontalTolerance = kDefaultTolerance;
  // True: "Transition"; false: "Hold and Apply".
  bool m_transitionElevation = true;
  double m_prismSeparationTolerance = kDefaultTolerance;
  // After OK: the instrument each side page last had as its alternate (null when none).
  CHalvexRoboticTS* m_newFirst = nullptr;
  CHalvexRoboticTS* m_newSecond = nullptr;

  void SetPollPeriod(UINT ms) { m_pollPeriod = ms; }
  UINT PollPeriod() const { return m_pollPeriod; }

  // The tabs, null before OnInitDialog and after OnDestroy (the second without a second
  // instrument).
  CLPSHandoverTSStatusDlg* StatusTab() const { return m_status.get(); }
  CLPSHandoverTSDlg* FirstTab() const { return m_first.get(); }
  CLPSHandoverTSDlg* SecondTab() const { return m_second.get(); }
  CLPSHandoverTSRuleDlg* RulesTab() const { return m_rules.get(); }
  CLPSHandoverTSReportDlg* ReportTab() const { return m_report.get(); }
  VU21TabbedDialogs& Tabs() { return m_tabs; }
  const std::vector<LPSHandoverEntry>& Log() const { return m_log; }
  const std::vector<CHalvexRoboticTS*>& StatusList() const { return m_statusList; }

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  // Logs the side page's pending entry under `side`.
  void TakeEntry(CLPSHandoverTSDlg& page, UINT side);
  void ClearCorrections();

  CMachine* m_machine = nullptr;
  int m_layout = 0;
  CHalvexRoboticTS* m_firstInstrument = nullptr;
  CHalvexRoboticTS* m_secondInstrument = nullptr;
  std::vector<CHalvexRoboticTS*> m_statusList;
  std::vector<CHalvexRoboticTS*> m_candidates;
  std::vector<LPSHandoverEntry> m_log;
  size_t m_cursor = 0;
  VU21TabbedDialogs m_tabs;
  std::unique_ptr<CLPSHandoverTSStatusDlg> m_status;
  std::unique_ptr<CLPSHandoverTSDlg> m_first;
  std::unique_ptr<CLPSHandoverTSDlg> m_second;
  std::unique_ptr<CLPSHandoverTSRuleDlg> m_rules;
  std::unique_ptr<CLPSHandoverTSReportDlg> m_report;
  UINT m_pollPeriod = handover::kPollPeriodMs;
};
